// Share modes between the opens of this process.

#include <sys/stat.h>

#include <mutex>
#include <unordered_map>
#include <vector>

#include "file_object.h"
#include "win/file.h"

namespace zwin {
namespace {

// One successful claim. The serial tells apart opens of the same file that have equal access and
// share modes.
struct Open {
  uint64_t serial;
  DWORD access;
  DWORD share;
};

struct FileIdHash {
  size_t operator()(const FileId& id) const { return std::hash<uint64_t>()(uint64_t(id.device) * 31 + id.inode); }
};

// The mutex guards both the map and the counter. Serials start at 1 because 0 marks a ShareClaim
// that holds nothing.
struct ShareTable {
  std::mutex mutex;
  std::unordered_map<FileId, std::vector<Open>, FileIdHash> opens;
  uint64_t next_serial = 1;
};

ShareTable& table() {
  static auto* t = new ShareTable;  // files may close during exit
  return *t;
}

// Only the generic rights are looked at, and GENERIC_ALL counts as both reading and writing.
bool reads(DWORD access) { return (access & (GENERIC_READ | GENERIC_ALL)) != 0; }
bool writes(DWORD access) { return (access & (GENERIC_WRITE | GENERIC_ALL)) != 0; }

// Opens without data access neither hold nor meet share rules.
bool conflicts(const Open& a, DWORD access, DWORD share) {
  if (!(reads(access) || writes(access)) || !(reads(a.access) || writes(a.access))) return false;
  // The check runs both ways: each side's access must be allowed by the other's share mode. If the
  // first open shares only reading, a second asking for GENERIC_WRITE conflicts, whatever it
  // shares itself.
  return (reads(access) && !(a.share & FILE_SHARE_READ)) || (writes(access) && !(a.share & FILE_SHARE_WRITE)) ||
         (reads(a.access) && !(share & FILE_SHARE_READ)) || (writes(a.access) && !(share & FILE_SHARE_WRITE));
}

}  // namespace

ShareClaim& ShareClaim::operator=(ShareClaim&& other) noexcept {
  if (this != &other) {
    // Gives up the claim held so far before taking the other's; without the self-assignment test
    // this would drop the very claim being kept.
    release();
    id_ = other.id_;
    serial_ = other.serial_;
    // Leaves the source empty, so its own release() does not remove the entry that now belongs
    // here.
    other.serial_ = 0;
  }
  return *this;
}

void ShareClaim::release() {
  if (serial_ == 0) return;
  ShareTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto found = t.opens.find(id_);
  if (found != t.opens.end()) {
    std::erase_if(found->second, [this](const Open& o) { return o.serial == serial_; });
    // Files without opens leave the map, so it does not grow with each file ever opened.
    if (found->second.empty()) t.opens.erase(found);
  }
  serial_ = 0;
}

// Checking and recording happen under one lock, so two threads cannot both pass with conflicting
// modes.
std::optional<ShareClaim> claim_share(FileId id, DWORD access, DWORD share) {
  ShareTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto& opens = t.opens[id];
  for (const Open& open : opens) {
    // No empty entry is left behind here: a conflict means the list already held an open.
    if (conflicts(open, access, share)) return std::nullopt;
  }
  uint64_t serial = t.next_serial++;
  opens.push_back(Open{serial, access, share});
  return ShareClaim(id, serial);
}

bool share_allows_delete(FileId id) {
  ShareTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto found = t.opens.find(id);
  if (found == t.opens.end()) return true;
  for (const Open& open : found->second) {
    // Opens without data access do not block deletion, matching conflicts().
    if ((reads(open.access) || writes(open.access)) && !(open.share & FILE_SHARE_DELETE)) return false;
  }
  return true;
}

std::optional<FileId> file_id(const std::string& native) {
  // stat follows symbolic links, so different names of one file, hard links included, share one id
  // and one set of claims.
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

}  // namespace zwin
