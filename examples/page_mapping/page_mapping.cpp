// One read-only view of the page mapping: the header first, then exactly the
// bytes it declares, each part of the DIB checked against them.

#include "page_mapping.h"

#include <cstring>

namespace zvpage {

namespace {

constexpr DWORD kHeaderSize = sizeof(DibMapHeader);
constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kBitFields = 3;

}  // namespace

PageMapping::PageMapping(const char* name) : mapping_(OpenFileMappingA(FILE_MAP_READ, FALSE, name)) {
  if (mapping_ == 0 || !Map(kHeaderSize)) {
    error_ = "no mapping";
    return;
  }
  std::memcpy(&page_.header, view_, kHeaderSize);
  Check();
}

PageMapping::~PageMapping() {
  if (view_ != nullptr) UnmapViewOfFile(view_);
  if (mapping_ != 0) CloseHandle(mapping_);
}

// Maps the first `bytes` of the mapping; false when they are not there.
bool PageMapping::Map(size_t bytes) {
  if (view_ != nullptr) UnmapViewOfFile(view_);
  view_ = static_cast<const uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, bytes));
  return view_ != nullptr;
}

void PageMapping::Check() {
  const DibMapHeader& header = page_.header;
  if (header.header_size != kHeaderSize) {
    error_ = "a header of " + std::to_string(header.header_size) + " bytes";
    return;
  }
  if (header.dib_size < kInfoHeaderSize || !Map(size_t{kHeaderSize} + header.dib_size)) {
    error_ = "a DIB of " + std::to_string(header.dib_size) + " bytes that the mapping does not hold";
    return;
  }
  page_.dib = view_ + kHeaderSize;
  page_.dib_size = header.dib_size;
  BITMAPINFOHEADER& h = page_.info;
  std::memcpy(&h, page_.dib, sizeof h);
  const bool bits_known = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24 ||
                          h.biBitCount == 32;
  if (h.biSize < kInfoHeaderSize || h.biSize > page_.dib_size || h.biWidth <= 0 || h.biHeight == 0 || !bits_known ||
      (h.biCompression != BI_RGB && h.biCompression != kBitFields)) {
    error_ = "a DIB whose bitmap header is not one of an uncompressed page";
    return;
  }
  uint64_t colours = h.biClrUsed;
  if (colours == 0 && h.biBitCount <= 8) colours = uint64_t{1} << h.biBitCount;
  uint64_t offset = h.biSize + colours * 4;
  if (h.biCompression == kBitFields && h.biSize == kInfoHeaderSize) offset += 12;
  const uint64_t pitch = (uint64_t{static_cast<uint32_t>(h.biWidth)} * h.biBitCount + 31) / 32 * 4;
  const uint64_t rows = h.biHeight < 0 ? uint64_t{0} - static_cast<int64_t>(h.biHeight) : uint64_t(h.biHeight);
  if (colours > 256 || offset + pitch * rows > page_.dib_size) {
    error_ = "a DIB whose colours or rows do not fit";
    return;
  }
  page_.colours = static_cast<DWORD>(colours);
  page_.pixel_offset = static_cast<DWORD>(offset);
  page_.pitch = static_cast<size_t>(pitch);
  page_.height = static_cast<uint32_t>(rows);
  page_.bottom_up = h.biHeight > 0;
}

bool MappingExists(const char* name) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
  if (mapping == 0) return false;
  CloseHandle(mapping);
  return true;
}

}  // namespace zvpage
