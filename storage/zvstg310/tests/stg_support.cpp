/*
 * Prepares the input of the storage tests and reads the results back without going through the
 * storage API. A test writes the INI file, makes a Session that points at it, refreshes to load
 * the filters and then picks one with activate. Pictures are written by write_bitonal_tiff and
 * read by read_page in one layout, rows padded to whole bytes with 1 for black, so line buffers
 * can be compared byte for byte. The TIFF helpers report failure through gtest or through an empty
 * or negative result.
 */
#include "stg_support.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include "processes.h"
#include "test_files.h"

namespace stgtest {
namespace {

// Drops libtiff's messages. Failures still show in the return values, which is what the helpers
// look at.
void quiet(const char*, const char*, va_list) {}

}  // namespace

// The key lines are pasted in as they are, so each must bring its own "\r\n". An empty string
// gives a section without filters.
void write_ini(const std::string& storage_lines, const std::string& document_lines, const std::string& filter_path) {
  const std::string path = filter_path.empty() ? ztest::output_dir() : filter_path;
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[Defaults]\r\nFilterPath=" + path +
                                                     "\r\n\r\n[WIN32 Storage Filters]\r\n" + storage_lines +
                                                     "\r\n[WIN32 Document Filters]\r\n" + document_lines);
}

// libtiff's handlers are process-wide and stay replaced after the session ends. The checks are
// EXPECT because gtest's ASSERT macros cannot be used in a constructor, so a failed open is
// recorded and the calls after it still run.
Session::Session() {
  TIFFSetWarningHandler(quiet);
  TIFFSetErrorHandler(quiet);
  EXPECT_EQ(STG_Open(&handle_), 0);
  EXPECT_EQ(set_text(STG_SET_szIniFilename, "Zivra200.ini"), 0);
  EXPECT_EQ(set_text(STG_SET_szStgSection, "WIN32 Storage Filters"), 0);
  EXPECT_EQ(set_text(STG_SET_szDocSection, "WIN32 Document Filters"), 0);
}

Session::~Session() {
  // Closing a zero handle would return ZERR_BAD_HANDLE and add a second failure to that of the
  // open.
  if (handle_ != 0) {
    EXPECT_EQ(STG_Close(handle_), 0);
  }
}

// The value starts at 0, so a caller that must tell a real 0 from a failed read has to pass
// status.
DWORD Session::number(DWORD id, ZERR* status) const {
  DWORD value = 0;
  const ZERR s = STG_GetSetting(handle_, id, 0, sizeof value, &value);
  if (status != nullptr) *status = s;
  return value;
}

std::string Session::text(DWORD id, DWORD size, ZERR* status) const {
  std::string value(size, '\0');
  const ZERR s = STG_GetSetting(handle_, id, 0, size, value.data());
  if (status != nullptr) *status = s;
  // Going through c_str() ends the result at the first zero byte; returning value itself would
  // give a string of size characters with the zeros included.
  return value.c_str();
}

ZERR Session::set_text(DWORD id, const std::string& text) const {
  // The size counts the terminator: 13 for "Zivra200.ini". The text travels as an integer holding
  // its address.
  return STG_SetSetting(handle_, id, 0, static_cast<DWORD>(text.size() + 1), reinterpret_cast<DWORD_PTR>(text.c_str()));
}

// The label read is that of the active filter, so each candidate has to be made active before it
// can be compared. A match ends the loop with that filter still active; without one, the last
// filter tried stays active.
bool Session::activate(const std::string& label) const {
  const DWORD count = number(STG_SET_uActiveFilterMax);
  for (DWORD i = 0; i < count; ++i) {
    if (set(STG_SET_uActiveFilter, i) != 0) return false;
    if (text(STG_SET_szLabel, 12) == label) return true;
  }
  return false;
}

std::string temp_path(const std::string& leaf) { return ztest::native("C:\\DATA\\" + leaf); }

// Rounds up to whole bytes: 8 pixels give 15 / 8 = 1, 9 pixels give 16 / 8 = 2.
uint32_t line_bytes(uint32_t width) { return (width + 7) / 8; }

Bytes bitonal_lines(uint32_t width, uint32_t height, int seed) {
  const uint32_t pitch = line_bytes(width);
  Bytes lines(size_t{pitch} * height, 0);
  for (uint32_t y = 0; y < height; ++y) {
    // With seed 1 a bar is 4 pixels wide. In row 0, x = 8 to 11 gives 2 + 0 + 1 = 3, which divides
    // by 3, so these pixels are black; every 7 rows the pattern shifts by one bar.
    for (uint32_t x = 0; x < width; ++x) {
      // Bars whose width and phase follow the seed, and a diagonal.
      const bool black = ((x / (3 + seed)) + (y / 7) + seed) % 3 == 0 || x == (y * 2 + seed) % width;
      // Pixel 10 falls in byte 1 with mask 0x80 >> 2 = 0x20.
      if (black) lines[size_t{y} * pitch + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return lines;
}

// lines must hold line_bytes(width) * height bytes, as bitonal_lines returns them, because the
// rows are copied without a size check.
void write_bitonal_tiff(const std::string& path, uint32_t width, uint32_t height, const Bytes& lines) {
  ztest::write_file(path, "");
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  // TIFFWriteScanline takes a non-const buffer, so each row goes through a copy.
  Bytes line(line_bytes(width));
  for (uint32_t y = 0; y < height; ++y) {
    std::copy_n(lines.begin() + static_cast<std::ptrdiff_t>(y * line.size()), line.size(), line.begin());
    ASSERT_EQ(TIFFWriteScanline(tif, line.data(), y, 0), 1);
  }
  TIFFClose(tif);
}

int tiff_pages(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) return -1;
  const int pages = TIFFNumberOfDirectories(tif);
  TIFFClose(tif);
  return pages;
}

// page counts from 0, as libtiff's directories do. A file or page that cannot be opened gives a
// Page of size 0.
Page read_page(const std::string& path, int page) {
  Page out;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) return out;
  if (TIFFSetDirectory(tif, static_cast<tdir_t>(page)) == 1) {
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &out.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &out.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &out.compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const uint32_t pitch = line_bytes(out.width);
    out.lines.resize(size_t{pitch} * out.height);
    for (uint32_t y = 0; y < out.height; ++y) {
      if (TIFFReadScanline(tif, out.lines.data() + size_t{y} * pitch, y, 0) != 1) {
        // One unreadable row empties the picture, so a partly decoded page cannot pass for a whole
        // one; width and height stay set.
        out.lines.clear();
        break;
      }
    }
    // The inversion comes before the masking below, because it also turns the padding bits from 0
    // to 1.
    if (photometric == PHOTOMETRIC_MINISBLACK) {
      for (uint8_t& b : out.lines) b = static_cast<uint8_t>(~b);
    }
    // Bits beyond the width are not part of the picture.
    if (out.width % 8 != 0 && !out.lines.empty()) {
      // For a width of 10 the remainder is 2, and 0xFF << 6 cut to a byte is 0xC0, which keeps the
      // two pixels of the last byte.
      const auto mask = static_cast<uint8_t>(0xFF << (8 - out.width % 8));
      for (uint32_t y = 0; y < out.height; ++y) out.lines[size_t{y} * pitch + pitch - 1] &= mask;
    }
  }
  TIFFClose(tif);
  return out;
}

int tiffinfo(const std::string& path) {
  // The single quotes let a path with spaces through; the path itself must not contain one.
  return ztest::run_program({"/bin/sh", "-c", "tiffinfo -D '" + path + "' >/dev/null 2>&1"});
}

}  // namespace stgtest
