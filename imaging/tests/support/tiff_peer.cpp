/*
 * Lets libtiff code and decode fax strips in TIFF files that exist only in memory. Every operation
 * sets up a MemFile, opens a handle on it through the client procedures below and works on strip 0
 * or on scanlines. The bytes of a written file are complete only after the handle is closed, as
 * libtiff writes the directory then. Error text goes to one string shared by all handles, which
 * the decoders clear before they open.
 */
#include "tiff_peer.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace imgtest {
namespace {

// A growable file in memory behind libtiff's client procedures.
struct MemFile {
  std::vector<uint8_t> data;
  size_t pos = 0;
};

tmsize_t mem_read(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemFile*>(h);
  // The inner min keeps the subtraction from wrapping when the position is past the end: in a file
  // of 10 bytes, position 8 yields 2 of 4 bytes asked for, position 12 yields none.
  const size_t n = std::min(static_cast<size_t>(size), f->data.size() - std::min(f->pos, f->data.size()));
  if (n) std::memcpy(buf, f->data.data() + f->pos, n);
  f->pos += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t mem_write(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemFile*>(h);
  const size_t end = f->pos + static_cast<size_t>(size);
  // Grows the file only when the write passes its end, so libtiff can go back and patch the header
  // without losing what follows. A gap left by a seek is filled with zeros.
  if (f->data.size() < end) f->data.resize(end);
  std::memcpy(f->data.data() + f->pos, buf, static_cast<size_t>(size));
  f->pos = end;
  return size;
}
toff_t mem_seek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemFile*>(h);
  switch (whence) {
    case SEEK_SET: f->pos = off; break;
    // The offset is unsigned; a step backwards works through wrap-around.
    case SEEK_CUR: f->pos += off; break;
    case SEEK_END: f->pos = f->data.size() + off; break;
  }
  return f->pos;
}
// Nothing to release: the MemFile belongs to the calling function, which still needs its data
// after the close.
int mem_close(thandle_t) { return 0; }
toff_t mem_size(thandle_t h) { return static_cast<MemFile*>(h)->data.size(); }
// Returning 0 says that mapping is not possible, and libtiff falls back on mem_read.
int mem_map(thandle_t, void**, toff_t*) { return 0; }
void mem_unmap(thandle_t, void*, toff_t) {}

std::string g_last_error;
void error_handler(const char* module, const char* fmt, va_list ap) {
  char buf[512];
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  // Keeps the latest message only, cut to the 511 characters that fit in buf.
  g_last_error = std::string(module ? module : "") + ": " + buf;
}
void quiet(const char*, const char*, va_list) {}

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr open(MemFile& f, const char* mode) {
  // The handlers are global to libtiff, so opening here also replaces those of other users in the
  // process.
  TIFFSetErrorHandler(error_handler);
  TIFFSetWarningHandler(quiet);
  return TiffPtr(TIFFClientOpen("mem", mode, &f, mem_read, mem_write, mem_seek, mem_close, mem_size, mem_map, mem_unmap));
}

void set_tags(TIFF* t, unsigned width, unsigned height, const FaxTags& tags) {
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // One strip takes the whole page, which is why the functions below deal with strip 0 alone.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(t, TIFFTAG_COMPRESSION, tags.compression);
  TIFFSetField(t, TIFFTAG_FILLORDER, tags.fill_order);
  // This tag belongs to the Group 3 codec and is known to libtiff only once that compression has
  // been set.
  if (tags.compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, tags.t4options);
}

}  // namespace

std::vector<uint8_t> tiff_encode_rows(unsigned width, unsigned height, std::vector<uint8_t>& rows,
                                      const FaxTags& tags) {
  MemFile f;
  f.data.reserve(rows.size() / 4);
  {
    TiffPtr t = open(f, "w");
    if (!t) return {};
    set_tags(t.get(), width, height, tags);
    if (TIFFWriteEncodedStrip(t.get(), 0, rows.data(), static_cast<tmsize_t>(rows.size())) < 0) return {};
  }
  // The inner block has ended and closed the handle, so the directory is in the data by now.
  return f.data;
}

std::vector<uint8_t> tiff_encode(const Page& page, const FaxTags& tags) {
  // libtiff wants a writable buffer; the copy keeps the caller's page untouched.
  std::vector<uint8_t> copy = page.bits;
  return tiff_encode_rows(page.width, page.height, copy, tags);
}

bool tiff_decode_strip(const std::vector<uint8_t>& file, std::vector<uint8_t>& rows) {
  MemFile f{file, 0};
  g_last_error.clear();
  TiffPtr t = open(f, "r");
  // rows must have exactly the size of the decoded strip, as a shorter result is a failure. The
  // error text is looked at after the read, so damage that libtiff reports without failing the
  // call counts too.
  return t && TIFFReadEncodedStrip(t.get(), 0, rows.data(), static_cast<tmsize_t>(rows.size())) ==
                  static_cast<tmsize_t>(rows.size()) && g_last_error.empty();
}

std::vector<uint8_t> tiff_with_raw_strip(unsigned width, unsigned height, const FaxTags& tags,
                                         const std::vector<uint8_t>& strip) {
  MemFile f;
  {
    TiffPtr t = open(f, "w");
    if (!t) return {};
    set_tags(t.get(), width, height, tags);
    std::vector<uint8_t> copy = strip;
    if (TIFFWriteRawStrip(t.get(), 0, copy.data(), static_cast<tmsize_t>(copy.size())) < 0) return {};
  }
  return f.data;
}

bool tiff_decode(const std::vector<uint8_t>& file, Page* page, std::string* error) {
  MemFile f{file, 0};
  g_last_error.clear();
  TiffPtr t = open(f, "r");
  bool ok = t != nullptr;
  if (ok) {
    uint32_t w = 0, h = 0;
    TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &h);
    *page = Page(w, h);
    // Stops at the first scanline that fails; the rows after it stay white. The rows are sized for
    // 1 bit a pixel, so the file has to be bitonal.
    for (uint32_t y = 0; ok && y < h; ++y) ok = TIFFReadScanline(t.get(), page->row(y), y, 0) >= 0;
    ok = ok && g_last_error.empty();
  }
  // Also set on success, when it is empty.
  if (error) *error = g_last_error;
  return ok;
}

std::vector<uint8_t> tiff_raw_strip(const std::vector<uint8_t>& file) {
  MemFile f{file, 0};
  TiffPtr t = open(f, "r");
  if (!t) return {};
  const tmsize_t size = TIFFRawStripSize(t.get(), 0);
  if (size <= 0) return {};
  std::vector<uint8_t> strip(static_cast<size_t>(size));
  const tmsize_t got = TIFFReadRawStrip(t.get(), 0, strip.data(), size);
  // Cuts the buffer to what was read; a failed read returns -1 and gives an empty strip.
  strip.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return strip;
}

std::vector<uint8_t> read_binary_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, not an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace imgtest
