// The bitmap hand-off: a DIB copied behind a small header into a named
// page-file mapping that another process opens by name.

#include <cstring>
#include <optional>

#include "dib_size.h"
#include "dibmap.h"
#include "prefault.h"
#include "win/mapping.h"
#include "win/memory.h"

namespace {

// Unlocks the DIB on every way out.
class LockedDib {
 public:
  explicit LockedDib(HGLOBAL dib) : dib_(dib), bytes_(static_cast<const uint8_t*>(GlobalLock(dib))) {}
  LockedDib(const LockedDib&) = delete;
  LockedDib& operator=(const LockedDib&) = delete;
  ~LockedDib() {
    if (bytes_ != nullptr) GlobalUnlock(dib_);
  }
  const uint8_t* bytes() const { return bytes_; }
  size_t size() const { return GlobalSize(dib_); }

 private:
  HGLOBAL dib_;
  const uint8_t* bytes_;
};

// A header whose size field is 0 counts a DIB of no bytes: nothing to hand
// over, which is the caller's mistake rather than a mapping failure.
bool counts_nothing(const LockedDib& dib) {
  uint32_t header_size = 0;
  if (dib.size() < sizeof header_size) return false;
  std::memcpy(&header_size, dib.bytes(), sizeof header_size);
  return header_size == 0;
}

// Writes the header and the DIB into the mapping; false when it cannot.
bool fill(HANDLE mapping, const DibMapHeader& header, const uint8_t* dib) {
  const SIZE_T total = sizeof header + header.dib_size;
  auto* view = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, total));
  if (view == nullptr) return false;  // also an existing mapping that is too small
  // Written whole right after: its pages are made in one call rather than
  // a fault each.
  zv::prefault(view, total, true);
  std::memcpy(view, &header, sizeof header);
  std::memcpy(view + sizeof header, dib, header.dib_size);
  return UnmapViewOfFile(view) != FALSE;
}

}  // namespace

ZEXPORT LONG WINAPI ZDibMapDIBToFile(HGLOBAL dib, LPCSTR name, SHORT width, SHORT height, LONG x_resolution,
                                     LONG y_resolution, HANDLE* mapping, DWORD* dib_size) {
  if (dib == 0) return DIBMAP_ERR_NO_DIB;
  if (name == nullptr) return DIBMAP_ERR_BAD_PARAM;
  if (mapping == nullptr) return DIBMAP_ERR_POINTER;
  if (dib_size == nullptr) return DIBMAP_ERR_BAD_PARAM;
  LockedDib locked(dib);
  if (locked.bytes() == nullptr) return DIBMAP_ERR_LOCK;
  if (counts_nothing(locked)) return DIBMAP_ERR_BAD_PARAM;
  const std::optional<uint64_t> size = dibmap::packed_dib_size(locked.bytes(), locked.size());
  if (!size || *size > 0xFFFFFFFFull - sizeof(DibMapHeader)) return DIBMAP_ERR_MAPPING;

  DibMapHeader header{};
  header.header_size = sizeof header;
  header.dib_size = static_cast<DWORD>(*size);
  header.width = static_cast<WORD>(width);
  header.height = static_cast<WORD>(height);
  header.x_resolution = static_cast<DWORD>(x_resolution);
  header.y_resolution = static_cast<DWORD>(y_resolution);
  HANDLE handle = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     static_cast<DWORD>(sizeof header + header.dib_size), name);
  if (handle == 0) return DIBMAP_ERR_MAPPING;
  if (!fill(handle, header, locked.bytes())) {
    CloseHandle(handle);
    return DIBMAP_ERR_MAPPING;
  }
  *mapping = handle;
  *dib_size = header.dib_size;
  return 0;
}
