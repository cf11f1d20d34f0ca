// One read-only view of the page mapping: the header first, then exactly the
// bytes it declares, each part of the DIB checked against them.

#include "page_mapping.h"

#include <cstring>
#include <optional>

#include "dib_size.h"

namespace zvpage {

namespace {

// Takes a page out of a named file mapping in two steps: the constructor maps the header alone and
// copies it, then Check maps again for the DIB size it gives and fills page_ from the layout found
// there. The first check that fails sets error_ and ends the work, so page_ can be partly filled
// and error_ must be looked at first.
constexpr DWORD kHeaderSize = sizeof(DibMapHeader);
constexpr DWORD kInfoHeaderSize = 40;

}  // namespace

PageMapping::PageMapping(const char* name) : mapping_(OpenFileMappingA(FILE_MAP_READ, FALSE, name)) {
  if (mapping_ == 0 || !Map(kHeaderSize)) {
    error_ = "no mapping";
    return;
  }
  // Copied because Check's call to Map unmaps the view this header lies in.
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
  // After a failure view_ is null, so the destructor has nothing to unmap.
  return view_ != nullptr;
}

void PageMapping::Check() {
  const DibMapHeader& header = page_.header;
  if (header.header_size != kHeaderSize) {
    error_ = "a header of " + std::to_string(header.header_size) + " bytes";
    return;
  }
  // Added as size_t: in 32 bits, 20 + 0xFFFFFFF0 would wrap to 4 and map a tiny view.
  if (header.dib_size < kInfoHeaderSize || !Map(size_t{kHeaderSize} + header.dib_size)) {
    error_ = "a DIB of " + std::to_string(header.dib_size) + " bytes that the mapping does not hold";
    return;
  }
  page_.dib = view_ + kHeaderSize;
  page_.dib_size = header.dib_size;
  BITMAPINFOHEADER& h = page_.info;
  std::memcpy(&h, page_.dib, sizeof h);
  const std::optional<dibmap::DibLayout> layout = dibmap::dib_layout(page_.dib, page_.dib_size);
  if (!layout) {
    error_ = "a DIB whose bitmap header, colours or rows do not fit its " + std::to_string(page_.dib_size) + " bytes";
    return;
  }
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) {
    error_ = "a DIB whose bitmap header is not one of an uncompressed page";
    return;
  }
  page_.colours = layout->colours;
  page_.pixel_offset = static_cast<DWORD>(layout->pixel_offset);
  page_.pitch = static_cast<size_t>(layout->pitch);
  page_.height = layout->rows;
  page_.bottom_up = layout->bottom_up;
}

bool MappingExists(const char* name) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
  if (mapping == 0) return false;
  // Closed at once, so the probe does not keep the mapping alive.
  CloseHandle(mapping);
  return true;
}

}  // namespace zvpage
