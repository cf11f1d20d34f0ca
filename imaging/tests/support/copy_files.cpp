/*
 * Supports tests that send images through the TIFF filter. Pictures are written and read with
 * libtiff directly, or fetched line by line from a memory image, and end up in one pixel
 * convention so that they can be compared. The test fixture points the settings file at the module
 * directory, then opens the library, loads the filter and opens the settings. Desc owns one image
 * descriptor made by that filter and deletes it at the end of its life.
 */
#include "../copy_files.h"

#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "ipl/image.h"
#include "ipl/settings.h"
#include "stgfilter.h"
#include "win/module.h"
#include "win/path.h"

namespace copytest {

void write_tiff(const std::string& path, const Picture& p, Coding coding, const std::vector<uint8_t>* raw_g4,
                unsigned rows_per_strip) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (tif == nullptr) throw std::runtime_error("cannot write " + path);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Bitonal data is stored as white-is-zero, so a 1 bit is black in the file as in the picture.
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
               p.bits == 1 ? PHOTOMETRIC_MINISWHITE : p.samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, coding == Coding::g4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE);
  // Zero rows per strip means one strip for the page. A height of 100 with 30 rows gives strips of
  // 30, 30, 30 and 10.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows_per_strip != 0 ? rows_per_strip : p.height);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  if (raw_g4 != nullptr) {
    // The coded bytes go in as they stand, and only as strip 0. The tags must therefore fit them:
    // Coding::g4 and the whole page in one strip.
    TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(raw_g4->data()), static_cast<tmsize_t>(raw_g4->size()));
  } else {
    for (unsigned y = 0; y < p.height; ++y) {
      TIFFWriteScanline(tif, const_cast<uint8_t*>(p.data.data() + y * p.row_bytes()), y, 0);
    }
  }
  TIFFClose(tif);
}

Picture read_tiff(const std::string& path, uint16_t* compression) {
  Picture p;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  // A file that cannot be opened gives an empty picture and leaves *compression as it was.
  if (tif == nullptr) return p;
  uint32_t w = 0, h = 0;
  uint16_t bits = 1, samples = 1, photometric = 0, comp = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &comp);
  if (compression != nullptr) *compression = comp;
  p.width = w;
  p.height = h;
  p.bits = bits;
  p.samples = samples;
  // Makes libtiff convert JPEG colour to RGB while reading; it has to be set before the first
  // scanline is decoded.
  if (comp == COMPRESSION_JPEG && samples == 3) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  p.data.resize(p.row_bytes() * h);
  for (uint32_t y = 0; y < h; ++y) TIFFReadScanline(tif, p.data.data() + y * p.row_bytes(), y, 0);
  // Bitonal pages come back 1 black whatever their photometric.
  if (bits == 1 && photometric == PHOTOMETRIC_MINISBLACK) {
    for (auto& b : p.data) b = static_cast<uint8_t>(~b);
  }
  if (bits == 1 && w % 8) {
    // Comes after the inversion, which turns zero padding into ones. For a width of 10 the mask is
    // 0xFF00 >> 2, cut to 0xC0, which keeps the two pixels of the last byte.
    for (uint32_t y = 0; y < h; ++y) p.data[y * p.row_bytes() + p.row_bytes() - 1] &= static_cast<uint8_t>(0xFF00 >> (w % 8));
  }
  TIFFClose(tif);
  return p;
}

Picture memory_picture(ImageDesc memory) {
  ZERR s = 0;
  SetImageAttr(memory, IMGATTR_MEMKIND, 2, &s);
  const auto image = static_cast<HIPLIMAGE>(GetImageAttr(memory, IMGATTR_MEMIMAGE, &s));
  // A failure here or at any line below gives an empty picture, never a partly filled one.
  if (s != 0 || image == 0) return {};
  DWORD width = 0, height = 0, bits = 0, samples = 0;
  IPLImageGet(image, IPLI_nWidth, 0, &width, sizeof width);
  IPLImageGet(image, IPLI_nHeight, 0, &height, sizeof height);
  IPLImageGet(image, IPLI_uBitsPerSample, 0, &bits, sizeof bits);
  IPLImageGet(image, IPLI_uSamplesPerPixel, 0, &samples, sizeof samples);
  // The initialisers follow the order of the members: samples stands before bits.
  Picture p{width, height, samples, bits, {}};
  p.data.resize(p.row_bytes() * height);
  for (DWORD y = 0; y < height; ++y) {
    const uint8_t* line = nullptr;
    if (IPLImageGet(image, IPLI_LineAddress, static_cast<LONG>(y), &line, sizeof line) != 0) return {};
    uint8_t* row = p.data.data() + y * p.row_bytes();
    // Copies only the bytes that hold pixels, so any filling at the end of the library's line
    // stays out of the picture.
    std::memcpy(row, line, p.row_bytes());
    if (samples == 3) {
      // Exchanges the first and third byte of each pixel, turning blue-first into red-first order.
      // The bound keeps x + 2 inside the row: 6 bytes give x = 0 and 3.
      for (size_t x = 0; x + 2 < p.row_bytes(); x += 3) std::swap(row[x], row[x + 2]);
    }
  }
  return p;
}

void point_filter_path() {
  // Opening the stream truncates the file, so settings already in it are replaced by this one
  // section.
  std::ofstream(zwin::windows_directory_native() + "/Zivra200.ini")
      << "[Defaults]\nFilterPath=" << zwin::module_directory_native() << "\n";
}

void CopyTest::SetUp() {
  // The order matters to a reader of failures: an ASSERT that fails leaves SetUp at once, and the
  // later steps are not run.
  point_filter_path();
  LONG count = 0;
  ASSERT_EQ(IPLOpen(&count, nullptr), 0);
  ASSERT_NE(tiff_filter(), nullptr);
  ASSERT_EQ(IPLSettingsOpen(&settings_), 0);
}

void CopyTest::TearDown() {
  // Closes in the reverse order of SetUp, the settings before the library.
  IPLSettingsClose(settings_);
  IPLClose(nullptr, nullptr);
}

// A failed ASSERT marks the test as failed but returns only from set(); the calling test goes on.
void CopyTest::set(DWORD id, DWORD v) { ASSERT_EQ(IPLSettingsSet(settings_, id, 0, v, sizeof v), 0); }

DWORD CopyTest::get(DWORD id) {
  DWORD v = 0;
  IPLSettingsGet(settings_, id, 0, &v, sizeof v);
  return v;
}

STORAGEPROC tiff_filter() {
  // The module is loaded on the first call and stays loaded, so the pointer remains valid. A null
  // result is kept as well: a failed load is not tried again.
  static STORAGEPROC proc = [] {
    HMODULE m = LoadLibraryA((zwin::module_directory_native() + "/ZTIFF32.FLT").c_str());
    return m == 0 ? nullptr : reinterpret_cast<STORAGEPROC>(reinterpret_cast<void*>(GetProcAddress(m, "StorageProc")));
  }();
  return proc;
}

Desc::Desc() {
  ZERR s = 0;
  d_ = CreateImageDesc(tiff_filter(), &s);
}

Desc::~Desc() {
  // The descriptor is 0 when creation failed, and then there is nothing to delete.
  if (d_ != 0) DeleteImageDesc(d_);
}

void Desc::set(DWORD id, DWORD value) {
  ZERR s = 0;
  SetImageAttr(d_, id, static_cast<LPARAM>(value), &s);
}

DWORD Desc::attr(DWORD id) const {
  ZERR s = 0;
  return GetImageAttr(d_, id, &s);
}

ZERR Desc::open(const std::string& path) {
  // The attribute is passed as a bare pointer, so the text is kept in path_, which outlives this
  // call, and not left to the caller's string.
  path_ = path;
  ZERR s = 0;
  SetImageAttr(d_, IMGATTR_FILENAME, reinterpret_cast<LPARAM>(path_.c_str()), &s);
  // An error from setting the name is returned as it is, and the file is not opened.
  return s != 0 ? s : OpenImage(d_);
}

ZERR Desc::create(const std::string& path, DWORD format, DWORD flags) {
  path_ = path;
  ZERR s = 0;
  SetImageAttr(d_, IMGATTR_FILENAME, reinterpret_cast<LPARAM>(path_.c_str()), &s);
  set(IMGATTR_COMPFORMAT, format);
  set(IMGATTR_FORMATFLAGS, flags);
  // s tells only about the file name; set() keeps its own status for the format and the flags and
  // does not pass it on.
  return s != 0 ? s : CreateImage(d_);
}

}  // namespace copytest
