// Writing a file in place of another: the new image goes to a temporary
// name beside the file and takes the file's name when it closes whole, so a
// writer killed or failing part way leaves the old file as it was (and at
// worst a temporary file beside it).

#include <atomic>
#include <map>
#include <new>
#include <mutex>
#include <optional>
#include <string>

#include "image_replace.h"
#include "stgfilter.h"
#include "win/file.h"
#include "win/system.h"

namespace {

struct Replacement {
  std::string temporary;
  std::string name;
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

std::string temporary_beside(const std::string& name) {
  static std::atomic<unsigned> made{0};
  return name + ".new-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made);
}

ZERR set_name(ImageDesc image, const std::string& name) {
  ZERR status = 0;
  SetImageAttr(image, IMGATTR_FILENAME, reinterpret_cast<LPARAM>(name.c_str()), &status);
  return status;
}

bool file_there(const std::string& name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

ZEXPORT ZERR WINAPI CreateImageReplacing(ImageDesc image) {
  char name[MAX_PATH + 1] = "";
  ZERR status = 0;
  GetImageAttrString(image, IMGATTR_FILENAME, name, sizeof name, &status);
  if (status != 0 || name[0] == '\0') return status != 0 ? status : CreateImage(image);
  // A temporary name left by a writer killed before is not taken over.
  constexpr int kTries = 16;
  for (int i = 0; i < kTries; ++i) {
    const std::string temporary = temporary_beside(name);
    if ((status = set_name(image, temporary)) != 0) break;
    status = CreateImage(image);
    if (status == ZERR_EXISTS) continue;
    if (status != 0) break;
    Replacements& table = replacements();
    std::lock_guard lock(table.mutex);
    table.open[image] = {temporary, name};
    return 0;
  }
  set_name(image, name);
  return status;
}

// Until the new file takes its place, attribute 128 names the temporary
// one, so that a caller removing a failed image never removes the old file.
// An image that its filter dropped (nothing came) leaves the old file too.
ZERR finish_replacement(ImageDesc image, ZERR closed) {
  const std::optional<Replacement> replacement = take_replacement(image);
  if (!replacement) return closed;
  const char* temporary = replacement->temporary.c_str();
  if (closed != 0) {
    DeleteFileA(temporary);
    return closed;
  }
  if (!file_there(replacement->temporary)) return closed;
  if (!MoveFileExA(temporary, replacement->name.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temporary);
    return ZERR_WRITE;
  }
  return set_name(image, replacement->name);
}
