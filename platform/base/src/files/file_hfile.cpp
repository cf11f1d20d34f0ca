// The HFILE functions: small numbers that name file objects through a table
// of their own, so a closed or made-up number never reaches a descriptor.

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "file_object.h"
#include "search_path.h"
#include "win/error.h"
#include "win/file.h"
#include "win/path.h"

namespace zwin {
namespace {

// Gives files small positive numbers, each standing for a kernel handle in one table shared by the
// process. Opening turns the style bits into access and share flags, opens the file object, wraps
// it in a handle and enters that in the table. Reads, writes and seeks look the number up anew on
// each call, and _lclose takes it out of the table before closing the handle. OpenFile adds the
// folder search and the parse, delete and exist requests on top of the same path.
constexpr size_t kMaxFiles = 32767;
// Closed numbers wait this long before reuse, so a stale HFILE keeps failing.
constexpr size_t kReuseAfter = 256;

// Stores handles without closing them: whoever takes one out must close it. A slot holding 0 is
// closed, and one mutex guards the slots and the queue of closed numbers together.
class HfileTable {
 public:
  HFILE add(HANDLE handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t index;
    // The number closed longest ago is reused first. With 256 waiting the table still grows, with
    // 257 it reuses one; a full table reuses whatever is waiting.
    if (free_.size() > kReuseAfter || (slots_.size() > kMaxFiles && !free_.empty())) {
      index = free_.front();
      free_.pop_front();
    } else if (slots_.size() <= kMaxFiles) {
      index = slots_.size();
      slots_.push_back(0);
    } else {
      return HFILE_ERROR;
    }
    slots_[index] = handle;
    return static_cast<HFILE>(index);
  }

  HANDLE get(HFILE file) {
    std::lock_guard<std::mutex> lock(mutex_);
    return valid(file) ? slots_[static_cast<size_t>(file)] : 0;
  }

  HANDLE take(HFILE file) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The test for 0 stops a second close from queueing the number twice, which would later give
    // it to two files at once.
    if (!valid(file) || slots_[static_cast<size_t>(file)] == 0) return 0;
    HANDLE handle = std::exchange(slots_[static_cast<size_t>(file)], 0);
    free_.push_back(static_cast<size_t>(file));
    return handle;
  }

 private:
  // The sign is tested before the cast, so HFILE_ERROR cannot turn into a huge index.
  bool valid(HFILE file) const { return file > 0 && static_cast<size_t>(file) < slots_.size(); }

  std::mutex mutex_;
  std::vector<HANDLE> slots_ = std::vector<HANDLE>(1, 0);  // 0 is never issued
  std::deque<size_t> free_;
};

HfileTable& hfiles() {
  static auto* table = new HfileTable;  // files may close during exit
  return *table;
}

// The shared pointer keeps the object and its descriptor alive through a call even if another
// thread closes the number meanwhile.
std::shared_ptr<FileObject> file_of(HFILE file) {
  HANDLE handle = hfiles().get(file);
  if (handle == 0) return fail(ERROR_INVALID_HANDLE), nullptr;
  return kernel_object_as<FileObject>(handle, ZWIN_KIND_FILE);
}

DWORD access_of(int style) {
  switch (style & 3) {
    case OF_READ:
      return GENERIC_READ;
    case OF_WRITE:
      return GENERIC_WRITE;
    case OF_READWRITE:
      return GENERIC_READ | GENERIC_WRITE;
    default:
      return 0;
  }
}

DWORD share_of(int style) {
  // The styles say what is denied, the result what is allowed: OF_SHARE_DENY_WRITE leaves others
  // FILE_SHARE_READ. Since 0 is a valid answer (exclusive), a bad mode needs another value.
  switch (style & 0x70) {
    case OF_SHARE_EXCLUSIVE:
      return 0;
    case OF_SHARE_DENY_WRITE:
      return FILE_SHARE_READ;
    case OF_SHARE_DENY_READ:
      return FILE_SHARE_WRITE;
    case OF_SHARE_DENY_NONE:
    case OF_SHARE_COMPAT:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default:
      return ~DWORD{0};  // not a share mode
  }
}

HFILE open_hfile(const std::string& native, int style, DWORD disposition, DWORD attributes) {
  DWORD access = access_of(style), share = share_of(style);
  if (access == 0 || share == ~DWORD{0}) return fail(ERROR_INVALID_PARAMETER), HFILE_ERROR;
  auto file = open_file(native, access, share, disposition, attributes);
  if (file == nullptr) return HFILE_ERROR;
  HANDLE handle = open_kernel_handle(ZWIN_KIND_FILE, file);
  // No handle owns the file yet, so it is closed directly to give up its share claim. Once there
  // is a handle, closing goes through that.
  if (handle == 0) return file->close(), HFILE_ERROR;
  HFILE number = hfiles().add(handle);
  if (number == HFILE_ERROR) {
    close_kernel_handle(handle, ZWIN_KIND_FILE);
    // Set after the close, so that this is the error the caller finds.
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
  }
  return number;
}

// Where OpenFile looks for a bare name.
std::vector<std::string> open_file_folders() {
  char cwd[4096];
  // The order decides which of several files with the same name is opened: current folder,
  // program's folder, SYSTEM32, Windows folder, then the path.
  std::vector<std::string> folders{::getcwd(cwd, sizeof cwd) ? cwd : ".", executable_directory_native(),
                                   windows_directory_native() + "/SYSTEM32", windows_directory_native()};
  std::vector<std::string> path = path_folders();
  folders.insert(folders.end(), path.begin(), path.end());
  return folders;
}

}  // namespace
}  // namespace zwin

extern "C" {

HFILE _lopen(LPCSTR name, int style) {
  if (name == nullptr || *name == '\0') return zwin::fail(ERROR_PATH_NOT_FOUND), HFILE_ERROR;
  return zwin::open_hfile(zwin::native_path(name), style, OPEN_EXISTING, 0);
}

HFILE _lcreat(LPCSTR name, int attribute) {
  if (name == nullptr || *name == '\0') return zwin::fail(ERROR_PATH_NOT_FOUND), HFILE_ERROR;
  // The style has no share bits, which is OF_SHARE_COMPAT, so others may read and write too. A new
  // read-only file can still be written through this number, as its mode only affects later opens.
  return zwin::open_hfile(zwin::native_path(name), OF_READWRITE, CREATE_ALWAYS,
                          (attribute & 1) ? FILE_ATTRIBUTE_READONLY : 0);
}

HFILE _lclose(HFILE file) {
  // Taking the number first means that of two threads closing it only one gets the handle.
  HANDLE handle = zwin::hfiles().take(file);
  if (handle == 0) return zwin::fail(ERROR_INVALID_HANDLE), HFILE_ERROR;
  return zwin::close_kernel_handle(handle, ZWIN_KIND_FILE) ? 0 : HFILE_ERROR;
}

UINT _lread(HFILE file, LPVOID buffer, UINT bytes) {
  auto object = zwin::file_of(file);
  DWORD done = 0;
  if (object == nullptr || !object->read(buffer, bytes, &done)) return static_cast<UINT>(HFILE_ERROR);
  return done;
}

UINT _lwrite(HFILE file, LPCSTR buffer, UINT bytes) {
  auto object = zwin::file_of(file);
  DWORD done = 0;
  // A failure partway returns HFILE_ERROR, not the count already written.
  if (object == nullptr || !object->write(buffer, bytes, &done)) return static_cast<UINT>(HFILE_ERROR);
  return done;
}

LONG _llseek(HFILE file, LONG offset, int origin) {
  auto object = zwin::file_of(file);
  if (object == nullptr) return HFILE_ERROR;
  std::optional<int64_t> target = object->position_after(offset, static_cast<DWORD>(origin));
  if (!target) return HFILE_ERROR;
  // The result is a LONG, so a position above 2147483647 is refused before the file pointer moves.
  if (*target > 0x7FFFFFFF) return zwin::fail(ERROR_INVALID_PARAMETER), HFILE_ERROR;
  return object->move_to(*target) ? static_cast<LONG>(*target) : HFILE_ERROR;
}

HFILE OpenFile(LPCSTR name, LPOFSTRUCT info, UINT style) {
  OFSTRUCT scratch{};
  if (info == nullptr) info = &scratch;
  std::memset(info, 0, sizeof *info);
  info->cBytes = sizeof *info;
  auto finish = [info](HFILE result, const std::string& path) {
    size_t n = std::min(path.size(), sizeof info->szPathName - 1);
    std::memcpy(info->szPathName, path.data(), n);
    info->szPathName[n] = '\0';
    // Reads the last error, so fail has to run before finish, as the comma expressions below
    // ensure.
    info->nErrCode = result == HFILE_ERROR ? static_cast<WORD>(GetLastError()) : 0;
    return result;
  };
  if (name == nullptr || *name == '\0') return zwin::fail(ERROR_PATH_NOT_FOUND), finish(HFILE_ERROR, "");

  if (style & OF_REOPEN) return zwin::fail(ERROR_INVALID_PARAMETER), finish(HFILE_ERROR, "");
  std::string path = zwin::native_path(name);
  // Only the path is wanted here: no file is searched for or opened, and 0 means success.
  if (style & OF_PARSE) return finish(0, path);
  // Only a bare name of an existing file is searched for. If no folder has it, path stays as it
  // was and the open or delete reports the failure.
  if (!(style & OF_CREATE) && !zwin::has_directory(name)) {
    std::string found = zwin::find_in_folders(name, zwin::open_file_folders());
    if (!found.empty()) path = found;
  }
  if (style & OF_DELETE) {
    if (!DeleteFileA(path.c_str())) return finish(HFILE_ERROR, path);
    return finish(1, path);
  }
  HFILE file = zwin::open_hfile(path, static_cast<int>(style), (style & OF_CREATE) ? CREATE_ALWAYS : OPEN_EXISTING, 0);
  if (file != HFILE_ERROR && (style & OF_EXIST)) {
    _lclose(file);
    // 1 only reports success here; the file is already closed and the caller has nothing to close.
    file = 1;
  }
  return finish(file, path);
}

}  // extern "C"
