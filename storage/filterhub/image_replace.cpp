// Writing a file in place of another: the new image goes to a temporary
// file beside the file (the platform's file replacement), which takes the
// file's name when the image closes whole, so a writer killed or failing
// part way leaves the old file as it was.

#include "image_replace.h"

#include <limits.h>

#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "stgfilter.h"
#include "win/error.h"
#include "win/file.h"
#include "win/file_replacement.h"

namespace {

struct Replacement {
  zwin::FileReplacement file;
  std::string name;       // the caller's, given back once the file is in place
  bool failed = false;    // a store failed: the image cannot be whole
  bool given_up = false;  // the caller gave the image up
};

// The images created in place of a file, until they close. Never destroyed:
// a descriptor may close from another static's destructor. The table lies in
// the library's own storage, not on the heap, so unloading the library leaves
// no block behind (its entries go as their images close).
struct Replacements {
  std::mutex mutex;
  std::map<ImageDesc, Replacement> open;
};

Replacements& replacements() {
  alignas(Replacements) static unsigned char storage[sizeof(Replacements)];
  static Replacements* table = new (storage) Replacements;
  return *table;
}

std::optional<Replacement> take_replacement(ImageDesc image) {
  Replacements& table = replacements();
  std::lock_guard lock(table.mutex);
  auto it = table.open.find(image);
  if (it == table.open.end()) return std::nullopt;
  Replacement taken = std::move(it->second);
  table.open.erase(it);
  return taken;
}

// Marks the image's replacement, when it has one.
template <class Mark>
void mark_replacement(ImageDesc image, Mark mark) {
  Replacements& table = replacements();
  std::lock_guard lock(table.mutex);
  if (auto it = table.open.find(image); it != table.open.end()) mark(it->second);
}

ZERR set_name(ImageDesc image, const std::string& name) {
  ZERR status = 0;
  SetImageAttr(image, IMGATTR_FILENAME, reinterpret_cast<LPARAM>(name.c_str()), &status);
  return status;
}

bool file_there(const std::string& name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

ZEXPORT ZERR WINAPI CreateImageReplacing(ImageDesc image) {
  // The name as a filter takes it: a native path may be longer than a
  // Windows one.
  char name[PATH_MAX + 1] = "";
  ZERR status = 0;
  GetImageAttrString(image, IMGATTR_FILENAME, name, sizeof name, &status);
  if (status != 0 || name[0] == '\0') return status != 0 ? status : CreateImage(image);
  // The filter creates the temporary file the replacement made, by its name.
  zwin::FileReplacement file(name);
  if (!file.ok()) return GetLastError() == ERROR_ACCESS_DENIED ? ZERR_ACCESS : ZERR_WRITE;
  if ((status = set_name(image, file.temporary())) == 0 && (status = CreateImage(image)) == 0) {
    Replacements& table = replacements();
    std::lock_guard lock(table.mutex);
    table.open.insert_or_assign(image, Replacement{std::move(file), name});
    return 0;
  }
  set_name(image, name);
  return status;
}

ZEXPORT void WINAPI DiscardImageReplacement(ImageDesc image) {
  mark_replacement(image, [](Replacement& r) { r.given_up = true; });
}

void note_store(ImageDesc image, ZERR status) {
  if (status == 0 || status == ZERR_END_OF_IMAGE || status == ZERR_END_OF_STRIP) return;
  mark_replacement(image, [](Replacement& r) { r.failed = true; });
}

// Until the new file takes its place, attribute 128 names the temporary one,
// so that a caller removing a failed image never removes the old file. An
// image that its filter dropped (nothing came) leaves the old file too.
ZERR finish_replacement(ImageDesc image, ZERR closed) {
  std::optional<Replacement> replacement = take_replacement(image);
  if (!replacement) return closed;
  if (closed != 0 || replacement->failed || replacement->given_up) {
    replacement->file.Discard();
    return closed != 0 || !replacement->failed ? closed : ZERR_WRITE;
  }
  if (!file_there(replacement->file.temporary())) return closed;
  if (!replacement->file.Commit()) return ZERR_WRITE;
  return set_name(image, replacement->name);
}
