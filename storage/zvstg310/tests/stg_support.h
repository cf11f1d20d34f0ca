#pragma once
// What the storage API's tests share: the INI file a session lists its
// filters from, a session that closes itself, and libtiff as the judge of
// the files written.

#include <cstdint>
#include <string>
#include <vector>

#include "zvstg310.h"

namespace stgtest {

using Bytes = std::vector<uint8_t>;

// The filter lists of the INI file most tests use: the TIFF file filter and
// the multi-page TIFF document filter.
inline constexpr const char* kStorageList = "StgFlt1=TIFF,ZTIFF32.FLT\r\n";
inline constexpr const char* kDocumentList = "DocFlt1=MTIFF, ZTIFD32.FLT, ZTIFF32.FLT\r\n";

// Writes "Zivra200.ini" in the Windows folder: [Defaults] FilterPath (the
// build's output folder unless given) and the two filter sections with the
// given key lines.
void write_ini(const std::string& storage_lines, const std::string& document_lines,
               const std::string& filter_path = "");

// A session pointed at "Zivra200.ini" and its two sections, closed with its
// holder. refresh() loads the filters.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  operator ZVStorageHandle() const { return handle_; }

  ZERR refresh() const { return STG_Refresh(handle_); }
  DWORD number(DWORD id, ZERR* status = nullptr) const;
  std::string text(DWORD id, DWORD size = 256, ZERR* status = nullptr) const;
  ZERR set(DWORD id, DWORD_PTR value) const { return STG_SetSetting(handle_, id, 0, 4, value); }
  ZERR set_text(DWORD id, const std::string& text) const;
  // Makes the filter of that label active; false when none has it.
  bool activate(const std::string& label) const;

 private:
  ZVStorageHandle handle_ = 0;
};

// A native path in the test's own root.
std::string temp_path(const std::string& leaf);

// A bitonal picture of `height` lines of `width` pixels, first pixel in the
// top bit, 1 black; `seed` makes pages tell apart.
Bytes bitonal_lines(uint32_t width, uint32_t height, int seed);
uint32_t line_bytes(uint32_t width);

// Writes a one-page bitonal TIFF (uncompressed, min-is-white) with libtiff.
void write_bitonal_tiff(const std::string& path, uint32_t width, uint32_t height, const Bytes& lines);

// libtiff's view of a page: its size, compression and decoded lines (1 black,
// whatever the photometric).
struct Page {
  uint32_t width = 0, height = 0;
  uint16_t compression = 0;
  Bytes lines;
};
int tiff_pages(const std::string& path);  // -1 when libtiff cannot open it
Page read_page(const std::string& path, int page);

// tiffinfo -D on a file: its exit status.
int tiffinfo(const std::string& path);

}  // namespace stgtest
