#pragma once
// What the filter tests share: the filters loaded as the storage API loads
// them (by the lists of "Zivra200.ini" from [Defaults] FilterPath), image
// descriptors that delete themselves, moving bytes in and out, pictures,
// and libtiff as the judge of TIFF files.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "filterhub.h"
#include "win/types.h"

namespace ftest {

using Bytes = std::vector<uint8_t>;

// The filters of the INI file "Zivra200.ini" that the constructor writes:
// FilterPath is the build's output folder; StgFlt1 "TIFF" ZTIFF32.FLT and
// DocFlt1 "MTIFF" ZTIFD32.FLT with ZTIFF32.FLT; the built-in "MEM", "BMP" and
// "EMS" come besides, as the storage API adds them, and the gray writer "PCX".
class Filters {
 public:
  Filters();
  ~Filters();
  Filters(const Filters&) = delete;
  Filters& operator=(const Filters&) = delete;

  // By label; null when not loaded.
  STORAGEPROC storage(const std::string& label) const;
  DOCPROC document(const std::string& label) const;
  STORAGEPROC page(const std::string& label) const;
  // What loading reported, by label ("" when it loaded).
  std::map<std::string, std::string> problems;

 private:
  struct Loaded {
    HMODULE library = 0;
    HMODULE page_library = 0;
    STORAGEPROC storage = nullptr;
    DOCPROC document = nullptr;
  };
  void load_storage(const std::string& label, const std::string& library);
  void load_document(const std::string& label, const std::string& library, const std::string& page);
  std::string path_;
  std::map<std::string, Loaded> loaded_;
};

// The INI lists, as a storage session reads them: entries of a section up
// to the first empty key, split at commas (spaces after a comma passed over).
std::vector<std::vector<std::string>> filter_list(const char* section, const char* key_prefix);

// An image descriptor that is deleted with its holder.
class Image {
 public:
  explicit Image(STORAGEPROC proc);
  explicit Image(ImageDesc desc) : desc_(desc) {}
  Image(Image&& other) noexcept : desc_(other.desc_) { other.desc_ = 0; }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image();
  operator ImageDesc() const { return desc_; }
  ImageDesc release();

  DWORD get(DWORD id, ZERR* status = nullptr) const { return GetImageAttr(desc_, id, status); }
  ZERR set(DWORD id, LPARAM value) const;
  ZERR set_name(const std::string& name) const;

 private:
  ImageDesc desc_ = 0;
};

struct Layout {
  DWORD width;
  DWORD height;
  DWORD bits;
  DWORD samples;
  DWORD code;
  DWORD flags;
  DWORD pitch = 0;
  DWORD strip_lines = 0;
  DWORD dpi = 200;
};
// Sets the attributes a writer takes its layout from.
void set_layout(const Image& image, const Layout& layout);

// Everything an open image gives, with the offsets where strips ended.
struct Retrieved {
  Bytes bytes;
  std::vector<size_t> strip_ends;  // after each chunk that ended with -20
  ZERR status = 0;                 // the first status other than 0, -19 and -20
};
Retrieved retrieve_all(ImageDesc image, DWORD chunk = 4096);

// Stores bytes in chunks; strips end at `strip_ends`, the last chunk carries
// the end of the image. The first failing status.
ZERR store_all(ImageDesc image, const Bytes& bytes, const std::vector<size_t>& strip_ends = {}, DWORD chunk = 4096);

// Pictures: bytes of `height` lines of `pitch` bytes.
Bytes bitonal_picture(DWORD width, DWORD height);  // first pixel in the top bit, 1 black
Bytes gray_picture(DWORD width, DWORD height);
Bytes colour_picture(DWORD width, DWORD height);  // 3 bytes a pixel
DWORD line_bytes(DWORD width, DWORD bits);

// Files.
std::string temp_file(const std::string& leaf);  // a native path in the test's Windows folder
Bytes read_bytes(const std::string& path);
void write_bytes(const std::string& path, const Bytes& bytes);
std::string fixture(const std::string& leaf);

// A PGM (P5) or PPM (P6) picture: its pixels, 1 or 3 bytes each.
struct Pixmap {
  DWORD width = 0;
  DWORD height = 0;
  DWORD samples = 0;
  Bytes pixels;
};
Pixmap read_pnm(const std::string& path);

// libtiff's view of a TIFF file.
struct TiffPage {
  DWORD width = 0, height = 0, bits = 0, samples = 0, compression = 0, photometric = 0, rows_per_strip = 0;
  Bytes lines;               // decoded, scanline after scanline
  std::vector<Bytes> strips; // stored strips as they are
};
int tiff_pages(const std::string& path);
TiffPage read_tiff(const std::string& path, int page = 0, bool rgb = false);
// Writes a one-page TIFF of these lines with libtiff's own coder.
void write_tiff(const std::string& path, DWORD width, DWORD height, DWORD bits, DWORD samples, const Bytes& lines,
                int photometric, int compression = 1);
// tiffinfo -D on a file: its exit status and what it printed.
int tiffinfo(const std::string& path, std::string* output = nullptr);
// tiffcp with options (e.g. {"-c", "g4"}).
int tiffcp(const std::vector<std::string>& options, const std::string& from, const std::string& to);

}  // namespace ftest
