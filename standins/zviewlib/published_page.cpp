// The hub's published page, checked and copied out of the mapping for the
// view to hold as its page.

#include "published_page.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "dib_size.h"
#include "dibmap.h"
#include "ipl/formats.h"

namespace zviewlib {
namespace {

constexpr WORD kHeaderWord = 20;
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

// Whether the view takes a page of this header: an uncompressed 1-, 8- or
// 24-bit bitmap no larger than an image of the library holds.
bool shown_kind(const BITMAPINFOHEADER& h) {
  if (h.biPlanes != 1 || h.biCompression != BI_RGB) return false;
  if (h.biBitCount != 1 && h.biBitCount != 8 && h.biBitCount != 24) return false;
  return h.biWidth <= 65535 && h.biHeight >= -65535 && h.biHeight <= 65535;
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

// The image's layout and palette from the DIB's header and colour table.
ZERR describe_image(HIPLIMAGE image, const BITMAPINFOHEADER& h, const dibmap::DibLayout& layout,
                    const uint8_t* table) {
  const bool colour = h.biBitCount == 24;
  const DWORD rows = layout.rows;
  const DWORD colours = colour ? 0 : layout.colours;
  const std::pair<DWORD, DWORD> properties[] = {
      {IPLI_uBitsPerSample, 8},   {IPLI_uSamplesPerPixel, colour ? 3u : 1u},
      {IPLI_nWidth, static_cast<DWORD>(h.biWidth)}, {IPLI_nHeight, rows},
      {IPLI_dwCmpFmt, ZGCOMPRAW}, {IPLI_uNumColors, colours},
  };
  ZERR status = 0;
  for (auto [property, value] : properties)
    if (status == 0) status = IPLImageSet(image, property, 0, value, sizeof value);
  // The table's entries (blue, green, red, 0) are the image's palette as they are.
  if (status == 0 && colours != 0)
    status = IPLImageSet(image, IPLI_Palette, 0, reinterpret_cast<DWORD_PTR>(table), 4 * colours);
  return status;
}

// The DIB's rows, top row first, stored as the image's lines.
ZERR store_rows(HIPLIMAGE image, const dibmap::DibLayout& layout, const uint8_t* rows) {
  const DWORD count = layout.rows;
  const size_t pitch = static_cast<size_t>(layout.pitch);
  DWORD line_bytes = 0;
  ZERR status = IPLImageGet(image, IPLI_nPitch, 0, &line_bytes, sizeof line_bytes);
  if (status == 0 && line_bytes != pitch) status = ZERR_BAD_PARAM;  // both are the aligned pitch of the width
  if (!layout.bottom_up && status == 0)
    return IPLImageDataStore(image, rows, line_bytes, count, IPL_STORE_LAST);
  for (DWORD y = 0; y < count && status == 0; ++y) {
    const uint8_t* row = rows + pitch * (count - 1 - y);
    status = IPLImageDataStore(image, row, line_bytes, 1, y + 1 == count ? DWORD(IPL_STORE_LAST) : DWORD(0));
  }
  return status;
}

// A new image of raw lines holding the DIB (8 or 24 bits, checked) as a
// file's page of it is held.
ZERR image_of_dib(const uint8_t* dib, const BITMAPINFOHEADER& h, const dibmap::DibLayout& layout, HIPLIMAGE* out) {
  const uint8_t* table = dib + layout.header_bytes + layout.mask_bytes;
  HIPLIMAGE image = 0;
  ZERR status = IPLImageOpen(&image);
  if (status == 0) status = describe_image(image, h, layout, table);
  if (status == 0) status = IPLImageAllocate(image, 0);
  if (status == 0) status = store_rows(image, layout, dib + layout.pixel_offset);
  if (status != 0) {
    if (image != 0) IPLImageClose(image);
    return status;
  }
  *out = image;
  return 0;
}

}  // namespace

Published ReadPublishedPage(const char* mapping_name, PublishedContent* content, std::string* why) {
  *content = PublishedContent{};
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
  const std::optional<dibmap::DibLayout> layout = dibmap::dib_layout(dib, header.dib_size);
  if (!layout) return *why = "the bitmap header describes no bitmap within the DIB size", Published::kBad;
  if (!shown_kind(info)) return *why = "the bitmap header describes no 1-, 8- or 24-bit bitmap", Published::kBad;
  if (info.biBitCount != 1) {
    const ZERR made = image_of_dib(dib, info, *layout, &content->image);
    if (made != 0) return *why = "no image of the page (" + std::to_string(made) + ")", Published::kBad;
    return Published::kRead;
  }
  content->dib = copy_dib(dib, layout->size);
  if (content->dib == 0) return *why = "no memory for the page", Published::kBad;
  return Published::kRead;
}

}  // namespace zviewlib
