/*
 * Gives the filter tests their surroundings: it writes an INI file, loads the filter libraries
 * listed there along with four fixed ones, and hands out their entry procedures by label. Image
 * wraps a descriptor made from such a procedure, set_layout, store_all and retrieve_all move
 * pictures through it, and the libtiff helpers read and write TIFF files to compare with. The INI
 * file and libtiff's message handlers are shared by the whole process, so a new Filters object
 * replaces both. Loading failures are recorded in problems instead of raised, and the lookup for
 * that label then gives null.
 */
#include "filter_support.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "processes.h"
#include "test_files.h"
#include "win/module.h"
#include "win/profile.h"

namespace ftest {
namespace {

constexpr const char* kIni = "Zivra200.ini";

// An export that is not found comes back as null, which the loaders turn into an entry in
// problems.
template <class F>
F bound(HMODULE library, const char* name) {
  // Through void (*)(): the one cast between function types that says so.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// A missing key and an empty one both give "", which filter_list takes as the end of a list.
// Values are cut at 255 characters.
std::string profile(const char* section, const std::string& key) {
  char value[256] = "";
  GetPrivateProfileStringA(section, key.c_str(), "", value, sizeof value, kIni);
  return value;
}

void quiet(const char*, const char*, va_list) {}

}  // namespace

std::vector<std::vector<std::string>> filter_list(const char* section, const char* key_prefix) {
  std::vector<std::vector<std::string>> entries;
  for (int n = 1; n <= 15; ++n) {
    const std::string value = profile(section, key_prefix + std::to_string(n));
    if (value.empty()) break;
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
      const size_t comma = value.find(',', start);
      fields.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = value.find_first_not_of(' ', comma + 1);
      // After a trailing comma the search starts at the end of the value, so "A," gives the fields
      // "A" and "".
      if (start == std::string::npos) start = value.size();
    }
    entries.push_back(fields);
  }
  return entries;
}

Filters::Filters() {
  TIFFSetWarningHandler(quiet);
  TIFFSetErrorHandler(quiet);
  // Written before any profile call below, since both the path and the lists are read back from
  // it.
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                    "[Defaults]\r\nFilterPath=" + ztest::output_dir() +
                        "\r\n\r\n[WIN32 Storage Filters]\r\nStgFlt1=TIFF,ZTIFF32.FLT\r\n\r\n"
                        "[WIN32 Document Filters]\r\nDocFlt1=MTIFF, ZTIFD32.FLT, ZTIFF32.FLT\r\n");
  path_ = profile("Defaults", "FilterPath");
  for (const auto& entry : filter_list("WIN32 Document Filters", "DocFlt")) {
    // An entry with another number of fields is passed over without a note in problems.
    if (entry.size() == 3) load_document(entry[0], entry[1], entry[2]);
  }
  for (const auto& entry : filter_list("WIN32 Storage Filters", "StgFlt")) {
    if (entry.size() == 2) load_storage(entry[0], entry[1]);
  }
  load_storage("MEM", "ZMEM32.FLT");
  load_storage("BMP", "ZBMP32.FLT");
  load_storage("EMS", "ZEMS32.FLT");
  load_storage("PCX", "ZPCX32.FLT");
}

// The procedures handed out lie inside these libraries, so descriptors using them have to go
// first. Tests get this by declaring Filters before their Image objects, as locals are destroyed
// in reverse order.
Filters::~Filters() {
  for (auto& [label, filter] : loaded_) {
    if (filter.library != 0) FreeLibrary(filter.library);
    if (filter.page_library != 0) FreeLibrary(filter.page_library);
  }
}

void Filters::load_storage(const std::string& label, const std::string& library) {
  Loaded filter;
  filter.library = LoadLibraryA((path_ + "\\" + library).c_str());
  if (filter.library == 0) {
    problems[label] = "cannot load " + library;
    return;
  }
  filter.storage = bound<STORAGEPROC>(filter.library, "StorageProc");
  problems[label] = filter.storage != nullptr ? "" : "no StorageProc in " + library;
  // Kept even when the entry procedure is missing, so that the destructor still frees the library.
  loaded_[label] = filter;
}

void Filters::load_document(const std::string& label, const std::string& library, const std::string& page) {
  Loaded filter;
  filter.library = LoadLibraryA((path_ + "\\" + library).c_str());
  filter.page_library = LoadLibraryA((path_ + "\\" + page).c_str());
  if (filter.library == 0 || filter.page_library == 0) {
    problems[label] = "cannot load " + library + " or " + page;
    return;
  }
  filter.document = bound<DOCPROC>(filter.library, "DocProc");
  // The page procedure goes in the storage field. A non-null document field is what marks the
  // entry as a document filter for storage() and page().
  filter.storage = bound<STORAGEPROC>(filter.page_library, "StorageProc");
  problems[label] = filter.document != nullptr && filter.storage != nullptr ? "" : "entry missing";
  loaded_[label] = filter;
}

// Document entries are hidden here: "MTIFF" gives null, and its StorageProc is reached through
// page() instead.
STORAGEPROC Filters::storage(const std::string& label) const {
  auto it = loaded_.find(label);
  return it == loaded_.end() || it->second.document != nullptr ? nullptr : it->second.storage;
}

DOCPROC Filters::document(const std::string& label) const {
  auto it = loaded_.find(label);
  return it == loaded_.end() ? nullptr : it->second.document;
}

STORAGEPROC Filters::page(const std::string& label) const {
  auto it = loaded_.find(label);
  return it == loaded_.end() || it->second.document == nullptr ? nullptr : it->second.storage;
}

Image::Image(STORAGEPROC proc) {
  ZERR status = 0;
  desc_ = CreateImageDesc(proc, &status);
  EXPECT_EQ(status, 0);
}

Image::~Image() {
  // Zero after release() or a move, when the descriptor belongs to someone else.
  if (desc_ != 0) DeleteImageDesc(desc_);
}

ImageDesc Image::release() {
  ImageDesc desc = desc_;
  desc_ = 0;
  return desc;
}

ZERR Image::set(DWORD id, LPARAM value) const {
  ZERR status = 0;
  SetImageAttr(desc_, id, value, &status);
  return status;
}

// The attribute value is the address of the characters, so it is good only as long as the string
// lives.
ZERR Image::set_name(const std::string& name) const { return set(IMGATTR_FILENAME, reinterpret_cast<LPARAM>(name.c_str())); }

void set_layout(const Image& image, const Layout& l) {
  EXPECT_EQ(image.set(IMGATTR_COMPFORMAT, l.code), 0);
  EXPECT_EQ(image.set(IMGATTR_FORMATFLAGS, l.flags), 0);
  EXPECT_EQ(image.set(IMGATTR_WIDTH, l.width), 0);
  EXPECT_EQ(image.set(IMGATTR_HEIGHT, l.height), 0);
  EXPECT_EQ(image.set(IMGATTR_BITSPERSAMPLE, l.bits), 0);
  EXPECT_EQ(image.set(IMGATTR_SAMPLESPERPIXEL, l.samples), 0);
  EXPECT_EQ(image.set(IMGATTR_PITCH, l.pitch), 0);
  EXPECT_EQ(image.set(IMGATTR_STRIPLINES, l.strip_lines), 0);
  EXPECT_EQ(image.set(IMGATTR_XRES, l.dpi), 0);
  EXPECT_EQ(image.set(IMGATTR_YRES, l.dpi), 0);
}

// Reads until the end of the image, which leaves status at 0; any other ending sets it, and the
// bytes read so far are returned too.
Retrieved retrieve_all(ImageDesc image, DWORD chunk) {
  Retrieved out;
  Bytes buffer(chunk);
  for (int guard = 0; guard < 1000000; ++guard) {
    DWORD got = 0;
    const ZERR status = ImageDataRetrieve(image, buffer.data(), chunk, &got);
    // Appended before the status is judged, because a call that ends a strip can bring bytes as
    // well, and the recorded offset has to count them.
    out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + got);
    if (status == ZERR_END_OF_STRIP) out.strip_ends.push_back(out.bytes.size());
    if (status == ZERR_END_OF_IMAGE) return out;
    if (status != 0 && status != ZERR_END_OF_STRIP) {
      out.status = status;
      return out;
    }
    if (got == 0 && status == 0) {
      out.status = -1;  // no progress and no end
      return out;
    }
  }
  out.status = -1;
  return out;
}

// Cuts pieces at the chunk size or the next strip end, whichever comes first. With 25000 bytes,
// ends {100, 12000} and chunk 3000 the pieces are 100, three of 3000, 2900, four of 3000 and 1000.
// Strip ends must ascend and lie within the bytes, or limit - at wraps around. Empty input makes
// no call at all, so no end of image is sent.
ZERR store_all(ImageDesc image, const Bytes& bytes, const std::vector<size_t>& strip_ends, DWORD chunk) {
  size_t at = 0;
  size_t next_end = 0;
  while (at < bytes.size()) {
    size_t limit = bytes.size();
    if (next_end < strip_ends.size()) limit = strip_ends[next_end];
    const auto n = static_cast<DWORD>(std::min<size_t>(chunk, limit - at));
    DWORD end = 0;
    // Tested first, so a strip end that falls on the last byte is sent as the end of the image
    // only.
    if (at + n == bytes.size()) {
      end = STG_END_OF_IMAGE;
    } else if (next_end < strip_ends.size() && at + n == strip_ends[next_end]) {
      end = STG_END_OF_STRIP;
      ++next_end;
    }
    DWORD written = 0;
    const ZERR status = ImageDataStore(image, bytes.data() + at, n, &written, end);
    if (status != 0) return status;
    // A short write reported as success still counts as a failure.
    if (written != n) return -1;
    at += n;
  }
  return 0;
}

// Rounds up to whole bytes: 77 pixels of 1 bit take 84 / 8 = 10.
DWORD line_bytes(DWORD width, DWORD bits) { return (width * bits + 7) / 8; }

Bytes bitonal_picture(DWORD width, DWORD height) {
  const DWORD pitch = line_bytes(width, 1);
  Bytes lines(size_t{pitch} * height, 0);
  for (DWORD y = 0; y < height; ++y) {
    for (DWORD x = 0; x < width; ++x) {
      // Slanted stripes, a solid block and scattered dots together give both long and short runs.
      const bool black = ((x / 3 + y / 2) % 5 == 0) || (x > width / 3 && x < width / 2 && y > height / 4) ||
                         ((x * 7 + y * 13) % 23 == 0);
      // Pixel 10 sets 0x80 >> 2 = 0x20 in byte 1. Padding bits past the width stay 0.
      if (black) lines[size_t{y} * pitch + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
  }
  return lines;
}

Bytes gray_picture(DWORD width, DWORD height) {
  Bytes lines(size_t{width} * height);
  for (DWORD y = 0; y < height; ++y) {
    // The division binds tighter than the XOR, and the cast keeps the low 8 bits. With width 4, x
    // = 2 and y = 1 give 127 ^ 3 = 124.
    for (DWORD x = 0; x < width; ++x) lines[size_t{y} * width + x] = static_cast<uint8_t>((x * 255) / width ^ (y * 3));
  }
  return lines;
}

Bytes colour_picture(DWORD width, DWORD height) {
  Bytes lines(size_t{width} * height * 3);
  for (DWORD y = 0; y < height; ++y) {
    for (DWORD x = 0; x < width; ++x) {
      uint8_t* p = &lines[(size_t{y} * width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / width);
      p[1] = static_cast<uint8_t>(y * 255 / height);
      // Bands 32 pixels wide along the diagonals put hard edges beside the two smooth ramps.
      p[2] = static_cast<uint8_t>((x + y) % 64 < 32 ? 40 : 220);
    }
  }
  return lines;
}

std::string temp_file(const std::string& leaf) { return ztest::native("C:\\WINDOWS\\" + leaf); }

Bytes read_bytes(const std::string& path) {
  const std::string text = ztest::read_file(path);
  return Bytes(text.begin(), text.end());
}

void write_bytes(const std::string& path, const Bytes& bytes) {
  ztest::write_file(path, std::string(bytes.begin(), bytes.end()));
}

std::string fixture(const std::string& leaf) { return std::string(ZV_FILTER_FIXTURES) + "/" + leaf; }

Pixmap read_pnm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  Pixmap map;
  in >> magic >> map.width >> map.height >> max;
  // Exactly one whitespace byte separates the header from the pixels; left in place, it would
  // shift every sample by one.
  in.get();
  map.samples = magic == "P6" ? 3 : 1;
  map.pixels.resize(size_t{map.width} * map.height * map.samples);
  in.read(reinterpret_cast<char*>(map.pixels.data()), static_cast<std::streamsize>(map.pixels.size()));
  return map;
}

int tiff_pages(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) return -1;
  const int pages = TIFFNumberOfDirectories(tif);
  TIFFClose(tif);
  return pages;
}

// When the file or the page cannot be opened, the result is a default TiffPage, recognisable by
// its zero width.
TiffPage read_tiff(const std::string& path, int page, bool rgb) {
  TiffPage out;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) return out;
  if (page > 0 && !TIFFSetDirectory(tif, static_cast<tdir_t>(page))) {
    TIFFClose(tif);
    return out;
  }
  uint16_t bits = 1, samples = 1, compression = 1, photometric = 0;
  uint32_t width = 0, height = 0, rows = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  // Filled by position, so this list has to follow the member order of TiffPage.
  out = {width, height, bits, samples, compression, photometric, rows, {}, {}};
  for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
    Bytes strip(TIFFGetStrileByteCount(tif, s));
    // Raw reads skip the decoder, so these are the coded bytes as they stand in the file.
    TIFFReadRawStrip(tif, s, strip.data(), static_cast<tmsize_t>(strip.size()));
    out.strips.push_back(std::move(strip));
  }
  if (rgb) {
    // Colour as libtiff's RGBA reader gives it, top line first, alpha dropped.
    std::vector<uint32_t> rgba(size_t{width} * height);
    if (TIFFReadRGBAImageOriented(tif, width, height, rgba.data(), ORIENTATION_TOPLEFT, 0)) {
      for (uint32_t p : rgba) {
        out.lines.push_back(static_cast<uint8_t>(TIFFGetR(p)));
        out.lines.push_back(static_cast<uint8_t>(TIFFGetG(p)));
        out.lines.push_back(static_cast<uint8_t>(TIFFGetB(p)));
      }
    }
  } else {
    if (compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR) {
      // Has to come before the size queries below, since libtiff's scanline and strip sizes depend
      // on the colour mode.
      TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    const tmsize_t pitch = TIFFScanlineSize(tif);
    Bytes strip(static_cast<size_t>(TIFFStripSize(tif)));
    for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
      const tmsize_t got = TIFFReadEncodedStrip(tif, s, strip.data(), -1);
      if (got < 0) {
        // Drops the strips already decoded, so that a damaged page does not pass for a short one.
        out.lines.clear();
        break;
      }
      out.lines.insert(out.lines.end(), strip.begin(), strip.begin() + got);
    }
    out.lines.resize(std::min<size_t>(out.lines.size(), static_cast<size_t>(pitch) * height));
  }
  TIFFClose(tif);
  return out;
}

void write_tiff(const std::string& path, DWORD width, DWORD height, DWORD bits, DWORD samples, const Bytes& lines,
                int photometric, int compression) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  // A failed assertion returns from this function only; the calling test runs on.
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // One strip holds the whole page.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 200.0f);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 200.0f);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  // The lines must be packed to this pitch, with no further padding: 10 pixels of 3 samples at 8
  // bits take 30 bytes.
  const DWORD pitch = line_bytes(width, bits * samples);
  for (DWORD y = 0; y < height; ++y) {
    TIFFWriteScanline(tif, const_cast<uint8_t*>(lines.data()) + size_t{y} * pitch, y, 0);
  }
  TIFFClose(tif);
}

// The shell merges the error stream into the output, so libtiff's complaints can be examined too.
// The quoting means a path must hold no single quote.
int tiffinfo(const std::string& path, std::string* output) {
  return ztest::run_program({"/bin/sh", "-c", "tiffinfo -D '" + path + "' 2>&1"}, output);
}

int tiffcp(const std::vector<std::string>& options, const std::string& from, const std::string& to) {
  std::vector<std::string> args = {"/bin/sh", "-c", "tiffcp"};
  // Options go in unquoted and the shell splits them, so {"-c", "g4"} becomes " -c g4".
  for (const std::string& o : options) args[2] += " " + o;
  args[2] += " '" + from + "' '" + to + "' 2>&1";
  return ztest::run_program(args);
}

}  // namespace ftest
