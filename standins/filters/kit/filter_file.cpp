/*
 * Wraps Win32 file handles in a movable owner and turns system errors into the filters' status
 * codes. The open functions touch the caller's File only once the new handle exists, so a failed
 * open leaves what it held in place. Reads and writes carry their own offset and count as done
 * only when whole. A writer finishes through end_written_file, which closes the file and then
 * keeps or deletes it.
 */
#include "filter_file.h"

#include "win/error.h"
#include "win/file.h"

namespace zflt {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD share_of(File::Others others) { return others == File::Others::kAll ? kShareAll : FILE_SHARE_READ; }

bool missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    owned_ = other.owned_;
    // The source gives up the handle, so that only one of the two closes it.
    other.handle_ = kNone;
  }
  return *this;
}

void File::close() {
  if (handle_ != kNone && owned_) CloseHandle(handle_);
  handle_ = kNone;
  // Back to owning, so that a File that once borrowed a handle closes the next one it opens
  // itself.
  owned_ = true;
}

File File::borrow(HANDLE handle) {
  File file;
  file.handle_ = handle;
  file.owned_ = false;
  return file;
}

ZERR File::open_read(const std::string& name, File* out) {
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, 0);
  if (h == kNone) return missing(GetLastError()) ? ZERR_FILE_NOT_FOUND : ZERR_READ;
  out->close();
  out->handle_ = h;
  return 0;
}

ZERR File::open_update(const std::string& name, File* out, Others others, bool* shared_out) {
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, share_of(others), nullptr, OPEN_EXISTING, 0, 0);
  // Both refusals below return ZERR_ACCESS; this flag alone tells another open's denial from a
  // file that may not be written.
  if (shared_out != nullptr) *shared_out = h == kNone && GetLastError() == ERROR_SHARING_VIOLATION;
  if (h == kNone) {
    const DWORD error = GetLastError();
    if (missing(error)) return ZERR_FILE_NOT_FOUND;
    // A file that may not be written, or that another open keeps from
    // being written, can still be opened to read.
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? ZERR_ACCESS : ZERR_READ;
  }
  out->close();
  out->handle_ = h;
  return 0;
}

ZERR File::create_new(const std::string& name, File* out, Others others) {
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, share_of(others), nullptr, CREATE_NEW, 0, 0);
  if (h == kNone) return GetLastError() == ERROR_FILE_EXISTS ? ZERR_EXISTS : ZERR_WRITE;
  out->close();
  out->handle_ = h;
  return 0;
}

bool File::read_at(uint64_t offset, void* buffer, size_t bytes) const {
  if (bytes == 0) return true;
  DWORD got = 0;
  // Larger counts fail before the cast could cut them: 0x100000001 would become 1.
  return bytes <= 0xFFFFFFFFu && zwin::read_file_at(handle_, offset, buffer, static_cast<DWORD>(bytes), &got) &&
         got == bytes;
}

bool File::write_at(uint64_t offset, const void* buffer, size_t bytes) const {
  if (bytes == 0) return true;
  DWORD done = 0;
  return bytes <= 0xFFFFFFFFu && zwin::write_file_at(handle_, offset, buffer, static_cast<DWORD>(bytes), &done) &&
         done == bytes;
}

uint64_t File::size() const {
  DWORD high = 0;
  SetLastError(0);
  const DWORD low = GetFileSize(handle_, &high);
  // 0xFFFFFFFF is also the low half of some real sizes, such as 4 GiB less one byte, so the error
  // code cleared above decides.
  if (low == INVALID_FILE_SIZE && GetLastError() != 0) return UINT64_MAX;
  return (uint64_t{high} << 32) | low;
}

bool file_exists(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

ZERR remove_file(const std::string& name) {
  if (DeleteFileA(name.c_str())) return 0;
  return missing(GetLastError()) ? ZERR_FILE_NOT_FOUND : ZERR_WRITE;
}

ZERR end_written_file(File& file, const std::string& name, bool started, bool complete) {
  // Closing comes first: a handle opened with Others::kReadOnly does not share deletion, and
  // remove_file would fail while it is open.
  file.close();
  if (complete) return 0;
  remove_file(name);
  return started ? ZERR_WRITE : 0;
}

}  // namespace zflt
