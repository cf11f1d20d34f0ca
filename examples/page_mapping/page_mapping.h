#pragma once
// The page the scanning server hands over under a mapping name ("ZIVRAXXX"):
// a 20-byte DibMapHeader and the packed DIB, as the page result collection
// writes it. The example programs that take it (zvtakepage, relay_client)
// read it through this one reader. Nothing in the mapping is trusted: the
// header word, the DIB's size, its bitmap header, colour table and rows must
// lie inside the mapping before a byte of the rows is read.

#include <cstddef>
#include <cstdint>
#include <string>

#include "dibmap.h"
#include "windows.h"

namespace zvpage {

// A page checked inside a read-only view of its mapping; valid while the
// PageMapping that found it lives.
struct DibPage {
  DibMapHeader header{};
  BITMAPINFOHEADER info{};
  const uint8_t* dib = nullptr;  // the DIB (its bitmap header first)
  DWORD dib_size = 0;
  DWORD colours = 0;        // entries of the colour table
  DWORD pixel_offset = 0;   // where the rows start, from the DIB's start
  size_t pitch = 0;         // bytes of a row
  uint32_t height = 0;      // rows (the bitmap header's height without its sign)
  bool bottom_up = true;    // a positive height: the last row first
};

class PageMapping {
 public:
  // Opens the mapping `name` read-only and checks the page in it.
  explicit PageMapping(const char* name);
  ~PageMapping();
  PageMapping(const PageMapping&) = delete;
  PageMapping& operator=(const PageMapping&) = delete;

  // "" when the page is whole; "no mapping" when none has the name; else
  // what is wrong with it.
  const std::string& error() const { return error_; }
  // The mapping's header is filled once it could be read, the rest only
  // when error() is "".
  const DibPage& page() const { return page_; }

 private:
  bool Map(size_t bytes);
  void Check();

  HANDLE mapping_ = 0;
  const uint8_t* view_ = nullptr;
  DibPage page_;
  std::string error_;
};

// Whether a mapping of that name exists now.
bool MappingExists(const char* name);

}  // namespace zvpage
