// Several profile changes of one file made in memory under the file's lock
// and written as one replacement.

#include "profile_transaction.h"

#include <optional>

#include "profile_cache.h"
#include "win/profile.h"
#include "win/profile_update.h"

namespace zwin::profile {

// Holds one file's pending changes for the current thread, from construction of a
// ProfileTransaction until Commit or destruction. A thread-local pointer leads transaction_read
// and transaction_edit to the open copy; both return false for a different file, leaving it to the
// caller. Edits pile up in memory, and Commit alone replaces the file.
struct Transaction {
  explicit Transaction(std::string path) : native(std::move(path)), file(native, kMostProfileBytes) {}

  // Declared before file, which is constructed from it.
  std::string native;
  files::LockedFile file;
  std::optional<std::string> text;  // the copy once changed
  std::shared_ptr<const Document> document;  // the copy parsed, made on demand

  std::string_view current() const { return text ? std::string_view(*text) : std::string_view(file.text()); }
};

namespace {

Transaction*& active() {
  thread_local Transaction* open = nullptr;
  return open;
}

}  // namespace

bool transaction_read(const char* file, std::shared_ptr<const Document>& document) {
  Transaction* t = active();
  if (t == nullptr || file == nullptr || *file == '\0' || native_file(file) != t->native) return false;
  if (!t->text && !t->file.exists()) {
    document = nullptr;
    return true;
  }
  // Parsed once and shared until the next edit; documents handed out earlier stay valid through
  // their own references.
  if (t->document == nullptr) t->document = std::make_shared<const Document>(std::string(t->current()));
  document = t->document;
  return true;
}

bool transaction_edit(const std::string& native, const files::Edit& edit, bool& ok) {
  Transaction* t = active();
  if (t == nullptr || native != t->native) return false;
  std::optional<std::string> edited = edit(t->current());
  // No result means nothing needed changing, which still counts as success.
  if (edited) {
    t->text = std::move(edited);
    t->document = nullptr;
  }
  ok = true;
  return true;
}

}  // namespace zwin::profile

namespace zwin {

ProfileTransaction::ProfileTransaction(LPCSTR file) {
  using namespace zwin::profile;
  // One transaction per thread: a nested one holds nothing, so Locked() is false and Commit()
  // fails.
  if (active() != nullptr) return;
  const std::string native = native_file(file != nullptr ? file : kWinIni);
  if (native.empty()) return;
  held_ = std::make_unique<Transaction>(native);
  if (held_->file.ok()) {
    active() = held_.get();
  } else {
    held_.reset();
  }
}

ProfileTransaction::~ProfileTransaction() {
  // Without a Commit the edited copy is simply dropped.
  if (held_ != nullptr && profile::active() == held_.get()) profile::active() = nullptr;
}

bool ProfileTransaction::Locked() const { return held_ != nullptr; }

BOOL ProfileTransaction::Commit() {
  if (held_ == nullptr) return FALSE;
  profile::active() = nullptr;
  bool ok = true;
  // With no edits the file is left untouched and Commit still succeeds.
  if (held_->text) {
    ok = held_->file.replace(*held_->text);
    profile::forget(held_->native);
  }
  held_.reset();
  return ok ? TRUE : FALSE;
}

}  // namespace zwin
