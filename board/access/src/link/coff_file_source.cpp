// Object files read from the host's file system through the platform's
// file calls, with read-ahead windows for the many small reads of headers,
// relocation entries and symbols.

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "coff_source.h"
#include "win/error.h"
#include "win/file.h"
#include "win/path.h"

namespace acbaccess::coff {
namespace {

constexpr size_t kWindowBytes = 131072;
constexpr size_t kMaxPath = 255;

// Two windows: a link reads a section's bytes and its relocation entries in
// turn, two runs through the file that would evict each other from one
// window. A miss refills the window whose run it continues, else the one
// read least recently.
class FileSource : public ObjectSource {
 public:
  // A window holds at most the whole file.
  FileSource(HANDLE file, uint64_t bytes) : file_(file), bytes_(bytes) {
    // Left uncleared: a window's bytes are read before they are used.
    const size_t window = static_cast<size_t>(std::min<uint64_t>(kWindowBytes, bytes));
    for (Window& w : windows_) w.data.reset(new uint8_t[window]);
  }
  ~FileSource() override { CloseHandle(file_); }
  uint64_t size() const override { return bytes_; }

  bool read(uint64_t offset, void* out, size_t bytes) override {
    if (offset > bytes_ || bytes > bytes_ - offset) return false;
    if (bytes == 0) return true;
    for (Window& w : windows_) {
      if (offset >= w.at && offset + bytes <= w.at + w.bytes) {
        std::memcpy(out, w.data.get() + (offset - w.at), bytes);
        w.last_use = ++uses_;
        return true;
      }
    }
    if (bytes >= kWindowBytes) return read_direct(offset, out, bytes);
    Window& w = window_to_fill(offset);
    size_t fill = static_cast<size_t>(std::min<uint64_t>(kWindowBytes, bytes_ - offset));
    w.bytes = 0;
    if (!read_direct(offset, w.data.get(), fill)) return false;
    w.at = offset;
    w.bytes = fill;
    w.last_use = ++uses_;
    std::memcpy(out, w.data.get(), bytes);
    return true;
  }

 private:
  struct Window {
    std::unique_ptr<uint8_t[]> data;
    uint64_t at = 0;
    size_t bytes = 0;
    uint64_t last_use = 0;
  };

  // The window whose run the read continues (it starts inside the window or
  // just past it), else the one read least recently.
  Window& window_to_fill(uint64_t offset) {
    for (Window& w : windows_)
      if (w.bytes != 0 && offset >= w.at && offset <= w.at + w.bytes) return w;
    return windows_[0].last_use <= windows_[1].last_use ? windows_[0] : windows_[1];
  }

  // Reads at `offset`; the file pointer is moved only when the last read did
  // not end there.
  bool read_direct(uint64_t offset, void* out, size_t bytes) {
    if (!at_known_ || offset != at_) {
      at_known_ = false;
      LONG high = static_cast<LONG>(offset >> 32);
      if (SetFilePointer(file_, static_cast<LONG>(offset & 0xFFFFFFFF), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
          GetLastError() != 0)
        return false;
    }
    at_known_ = false;
    auto* to = static_cast<uint8_t*>(out);
    const uint64_t end = offset + bytes;
    while (bytes > 0) {
      DWORD got = 0;
      DWORD ask = static_cast<DWORD>(std::min<size_t>(bytes, 1u << 30));
      if (!ReadFile(file_, to, ask, &got, nullptr) || got == 0) return false;
      to += got;
      bytes -= got;
    }
    at_ = end;
    at_known_ = true;
    return true;
  }

  HANDLE file_;
  uint64_t bytes_;
  std::array<Window, 2> windows_;
  uint64_t uses_ = 0;
  uint64_t at_ = 0;  // the file pointer, when at_known_
  bool at_known_ = false;
};

}  // namespace

std::unique_ptr<ObjectSource> open_host_file(const char* name) {
  if (name == nullptr || std::strlen(name) > kMaxPath) return nullptr;
  // Names come from scripts and configurations: none reaches past the root.
  const std::string native = zwin::native_path_inside_root(name);
  if (native.empty()) return nullptr;
  HANDLE file = CreateFileA(native.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != 0) {
    CloseHandle(file);
    return nullptr;
  }
  try {
    return std::make_unique<FileSource>(file, uint64_t{high} << 32 | low);
  } catch (const std::bad_alloc&) {
    CloseHandle(file);  // no room for the read-ahead: the file does not open
    return nullptr;
  }
}

}  // namespace acbaccess::coff
