// The hub's published page, checked and copied out of the mapping for the
// view to hold as its page.

#include "published_page.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dibmap.h"

namespace zviewlib {
namespace {

constexpr WORD kHeaderWord = 20;
constexpr size_t kFileHeaderBytes = 14;
constexpr DWORD kMaxDibBytes = 512u * 1024 * 1024;  // more than any page the hub publishes

// A mapped view that is given back however the reading ends.
class View {
 public:
  View(HANDLE mapping, SIZE_T bytes) : base_(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, bytes)) {}
  ~View() {
    if (base_ != nullptr) UnmapViewOfFile(base_);
  }
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  const uint8_t* bytes() const { return static_cast<const uint8_t*>(base_); }

 private:
  LPVOID base_;
};

class Mapping {
 public:
  explicit Mapping(const char* name) : handle_(OpenFileMappingA(FILE_MAP_READ, FALSE, name)) {}
  ~Mapping() {
    if (handle_ != 0) CloseHandle(handle_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
};

// The bytes a DIB of this header needs (header, colour table, rows); 0 when
// the header describes nothing this reader takes.
uint64_t needed_bytes(const BITMAPINFOHEADER& h) {
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 256 || h.biPlanes != 1) return 0;
  if (h.biCompression != BI_RGB) return 0;
  if (h.biBitCount != 1 && h.biBitCount != 8 && h.biBitCount != 24) return 0;
  if (h.biWidth <= 0 || h.biWidth > 65535 || h.biHeight == 0 || h.biHeight < -65535 || h.biHeight > 65535) return 0;
  uint64_t colours = h.biClrUsed;
  if (h.biBitCount <= 8) {
    const uint64_t full = uint64_t{1} << h.biBitCount;
    if (colours == 0) colours = full;
    if (colours > full) return 0;
  } else if (colours > 256) {
    return 0;
  }
  const uint64_t rows = static_cast<uint64_t>(h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight);
  const uint64_t pitch = ((static_cast<uint64_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  return h.biSize + 4 * colours + pitch * rows;
}

// A new global block holding `bytes` of the DIB; 0 when there is no memory.
HGLOBAL copy_dib(const uint8_t* dib, uint64_t bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes));
  if (block == 0) return 0;
  void* to = GlobalLock(block);
  if (to == nullptr) {
    GlobalFree(block);
    return 0;
  }
  std::memcpy(to, dib, static_cast<size_t>(bytes));
  GlobalUnlock(block);
  return block;
}

}  // namespace

Published ReadPublishedPage(const char* mapping_name, HGLOBAL* dib_block, std::string* why) {
  *dib_block = 0;
  Mapping mapping(mapping_name);
  if (mapping.handle() == 0) return Published::kNone;
  DibMapHeader header{};
  {
    View head(mapping.handle(), sizeof header);
    if (head.bytes() == nullptr) return *why = "the mapping is shorter than its header", Published::kBad;
    std::memcpy(&header, head.bytes(), sizeof header);
  }
  if (header.header_size != kHeaderWord) return *why = "the header word is not 20", Published::kBad;
  if (header.dib_size < sizeof(BITMAPINFOHEADER) || header.dib_size > kMaxDibBytes)
    return *why = "the DIB size is out of range", Published::kBad;
  // A view of exactly header and DIB fails when the mapping is shorter.
  View whole(mapping.handle(), sizeof header + header.dib_size);
  if (whole.bytes() == nullptr) return *why = "the DIB runs past the mapping", Published::kBad;
  const uint8_t* dib = whole.bytes() + sizeof header;
  BITMAPINFOHEADER info{};
  std::memcpy(&info, dib, sizeof info);
  const uint64_t needed = needed_bytes(info);
  if (needed == 0) return *why = "the bitmap header describes no 1-, 8- or 24-bit bitmap", Published::kBad;
  if (needed > header.dib_size) return *why = "the bitmap needs more than the DIB size", Published::kBad;
  *dib_block = copy_dib(dib, needed);
  if (*dib_block == 0) return *why = "no memory for the page", Published::kBad;
  return Published::kRead;
}

// Reads the locked block's header.
BITMAPINFOHEADER block_header(HGLOBAL dib) {
  BITMAPINFOHEADER h{};
  if (const void* p = GlobalLock(dib)) {
    std::memcpy(&h, p, sizeof h);
    GlobalUnlock(dib);
  }
  return h;
}

WORD PublishedBitCount(HGLOBAL dib) { return block_header(dib).biBitCount; }

bool WritePublishedBmp(HGLOBAL dib, const std::string& path) {
  const BITMAPINFOHEADER h = block_header(dib);
  const uint64_t size = needed_bytes(h);
  if (size == 0 || size > GlobalSize(dib)) return false;
  const uint64_t pitch = ((static_cast<uint64_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  const uint64_t rows = static_cast<uint64_t>(h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight);
  uint8_t file_header[kFileHeaderBytes] = {'B', 'M'};
  const auto total = static_cast<uint32_t>(kFileHeaderBytes + size);
  const auto bits = static_cast<uint32_t>(kFileHeaderBytes + size - pitch * rows);
  std::memcpy(file_header + 2, &total, 4);
  std::memcpy(file_header + 10, &bits, 4);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const void* data = GlobalLock(dib);
  const bool ok = data != nullptr && std::fwrite(file_header, 1, sizeof file_header, f) == sizeof file_header &&
                  std::fwrite(data, 1, static_cast<size_t>(size), f) == size;
  if (data != nullptr) GlobalUnlock(dib);
  return std::fclose(f) == 0 && ok;
}

}  // namespace zviewlib
