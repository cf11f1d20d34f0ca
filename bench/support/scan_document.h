#pragma once
// The document of the scan benchmarks: a storage session writing G4 pages
// with the document filter "MTIFF", each side appended after the last page,
// and the document read back with libtiff, every page compared with the
// side the scanner delivered.

#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "acbboard/page_stack.h"
#include "filterhub.h"
#include "ipl/formats.h"
#include "scan_feeder.h"
#include "stgfilter.h"
#include "zrq310.h"

namespace zbench {

// A storage session whose active filter is the document filter, writing G4
// pages; false (said on stderr) when that fails.
inline bool open_storage(ZVStorageHandle* stg) {
  if (ZERR status = ZVStorageOpen(stg)) {
    std::fprintf(stderr, "storage: status %d\n", status);
    return false;
  }
  DWORD count = 0;
  ZVStorageGetSetting(*stg, STG_SET_uActiveFilterMax, 0, sizeof count, &count);
  for (DWORD i = 0; i < count; ++i) {
    char label[12] = "";
    ZVStorageSetSetting(*stg, STG_SET_uActiveFilter, 0, sizeof i, i);
    ZVStorageGetSetting(*stg, STG_SET_szLabel, 0, sizeof label, label);
    if (std::strcmp(label, "MTIFF") != 0) continue;
    ZERR status = ZVStorageSetSetting(*stg, STG_SET_dwfCompression, 0, 4, ZGCOMPG4);
    if (status == ZERR_OK) status = ZVStorageSetSetting(*stg, STG_SET_dwfCompFormat, 0, 4, ZGFMT_CODED_MSB_FIRST);
    if (status != ZERR_OK) std::fprintf(stderr, "storage settings: status %d\n", status);
    return status == ZERR_OK;
  }
  std::fprintf(stderr, "no document filter\n");
  return false;
}

// The side after the last page of the document; a page that fails is
// taken out again.
inline ZERR append_side(ZVStorageHandle stg, const std::string& document, ImageDesc side) {
  DocDesc doc = 0;
  ImageDesc page = 0;
  DWORD pages = 0;
  if (ZERR status = ZVCreateDoc(stg, document.c_str(), 0, STG_WRITE_APPEND, &doc, &page, &pages)) return status;
  ZERR status = ZERR_OK;
  SetImageAttr(page, IMGATTR_COMPFORMAT, ZGCOMPG4, &status);
  if (status == ZERR_OK) SetImageAttr(page, IMGATTR_FORMATFLAGS, ZGFMT_CODED_MSB_FIRST, &status);
  if (status == ZERR_OK) status = ZVStorageImageCopy(stg, side, page);
  if (status != ZERR_OK) {
    ZVStorageDocRemoveImage(stg, doc, page);
    ZVStorageDocClose(stg, doc);
    return status;
  }
  return ZVCloseDoc(stg, &doc, &page);
}

inline void tiff_quiet(const char*, const char*, va_list) {}

// One page of a document as written: its tags and its coded strip.
struct CodedPage {
  uint32_t width = 0, height = 0;
  uint16_t photometric = 0, fill = 1, unit = RESUNIT_INCH;
  float xres = 0, yres = 0;
  uint32_t rows = 0;
  std::vector<uint8_t> strip;
};

namespace scan_document_detail {

inline bool read_coded_page(TIFF* t, CodedPage* p) {
  uint16_t compression = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &p->width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &p->height);
  TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &p->photometric);
  TIFFGetFieldDefaulted(t, TIFFTAG_FILLORDER, &p->fill);
  TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &p->unit);
  TIFFGetField(t, TIFFTAG_XRESOLUTION, &p->xres);
  TIFFGetField(t, TIFFTAG_YRESOLUTION, &p->yres);
  TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &p->rows);
  if (compression != COMPRESSION_CCITTFAX4 || TIFFNumberOfStrips(t) != 1) return false;
  const tmsize_t size = TIFFRawStripSize(t, 0);
  if (size <= 0) return false;
  p->strip.resize(static_cast<size_t>(size));
  return TIFFReadRawStrip(t, 0, p->strip.data(), static_cast<tmsize_t>(p->strip.size())) >= 0;
}

// The page's lines decoded, equal to the side's page (1 black).
inline bool same_as_sent(TIFF* t, const CodedPage& p, const acbboard::PageImage& sent) {
  // The page's size is checked before the lines are made room for.
  if (p.width == 0 || p.width != sent.width || p.height != sent.height) return false;
  const size_t line = (p.width + 7) / 8;
  std::vector<uint8_t> lines(line * p.height, 0);
  if (TIFFReadEncodedStrip(t, 0, lines.data(), static_cast<tmsize_t>(lines.size())) < 0) return false;
  const uint8_t black = p.photometric == PHOTOMETRIC_MINISWHITE ? 0x00 : 0xFF;
  const uint8_t last = static_cast<uint8_t>(0xFFu << (7 - (p.width - 1) % 8));  // pixels of the last byte
  bool same = true;
  for (uint32_t y = 0; y < p.height && same; ++y) {
    const uint8_t* got = lines.data() + y * line;
    const uint8_t* want = sent.data.data() + y * sent.stride;
    for (size_t x = 0; x + 1 < line; ++x) same &= (got[x] ^ black) == want[x];
    same &= ((got[line - 1] ^ black) & last) == (want[line - 1] & last);
  }
  return same;
}

}  // namespace scan_document_detail

// Every page of a G4 document in one strip, each decoded and compared with
// its side's page (side_page); false at the first that differs or does not
// read, said on stderr.
inline bool read_document(const std::string& path, const std::vector<acbboard::PageImage>& pages,
                          std::vector<CodedPage>* out) {
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (t == nullptr) return false;
  bool same = true;
  do {
    CodedPage p;
    const int side = static_cast<int>(out->size());
    same = scan_document_detail::read_coded_page(t, &p) &&
           scan_document_detail::same_as_sent(t, p, side_page(pages, side));
    if (!same) std::fprintf(stderr, "%s: side %d differs from the page scanned\n", path.c_str(), side);
    if (same) out->push_back(std::move(p));
  } while (same && TIFFReadDirectory(t));
  TIFFClose(t);
  return same;
}

// The sides in the document, each equal to its page; -1 when one differs
// or does not read.
inline int document_sides(const std::string& path, const std::vector<acbboard::PageImage>& pages) {
  std::vector<CodedPage> coded;
  return read_document(path, pages, &coded) ? static_cast<int>(coded.size()) : -1;
}

}  // namespace zbench
