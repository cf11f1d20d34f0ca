// Object files read from the host's file system through the platform's
// file calls, with a read-ahead window for the many small reads of headers,
// relocation entries and symbols.

#include <algorithm>
#include <array>
#include <cstring>

#include "coff_source.h"
#include "win/error.h"
#include "win/file.h"
#include "win/path.h"

namespace acbaccess::coff {
namespace {

constexpr size_t kWindowBytes = 8192;
constexpr size_t kMaxPath = 255;

class FileSource : public ObjectSource {
 public:
  FileSource(HANDLE file, uint64_t bytes) : file_(file), bytes_(bytes) {}
  ~FileSource() override { CloseHandle(file_); }
  uint64_t size() const override { return bytes_; }

  bool read(uint64_t offset, void* out, size_t bytes) override {
    if (offset > bytes_ || bytes > bytes_ - offset) return false;
    if (bytes == 0) return true;
    if (offset >= window_at_ && offset + bytes <= window_at_ + window_bytes_) {
      std::memcpy(out, window_.data() + (offset - window_at_), bytes);
      return true;
    }
    if (bytes >= kWindowBytes) return read_direct(offset, out, bytes);
    size_t fill = static_cast<size_t>(std::min<uint64_t>(kWindowBytes, bytes_ - offset));
    window_bytes_ = 0;
    if (!read_direct(offset, window_.data(), fill)) return false;
    window_at_ = offset;
    window_bytes_ = fill;
    std::memcpy(out, window_.data(), bytes);
    return true;
  }

 private:
  bool read_direct(uint64_t offset, void* out, size_t bytes) {
    LONG high = static_cast<LONG>(offset >> 32);
    if (SetFilePointer(file_, static_cast<LONG>(offset & 0xFFFFFFFF), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != 0)
      return false;
    auto* at = static_cast<uint8_t*>(out);
    while (bytes > 0) {
      DWORD got = 0;
      DWORD ask = static_cast<DWORD>(std::min<size_t>(bytes, 1u << 30));
      if (!ReadFile(file_, at, ask, &got, nullptr) || got == 0) return false;
      at += got;
      bytes -= got;
    }
    return true;
  }

  HANDLE file_;
  uint64_t bytes_;
  std::array<uint8_t, kWindowBytes> window_{};
  uint64_t window_at_ = 0;
  size_t window_bytes_ = 0;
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
  return std::make_unique<FileSource>(file, uint64_t{high} << 32 | low);
}

}  // namespace acbaccess::coff
