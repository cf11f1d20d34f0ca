#pragma once
// The page the enhancement hub published under "OspreyTempDibMapFile": a
// 20-byte DibMapHeader and a packed DIB, made by another process. Nothing
// of it is trusted: the header word must be 20, the DIB must lie inside the
// mapping, its header must describe an uncompressed 1-, 8- or 24-bit bitmap
// whose colour table and rows fit in the DIB size, and only then is it read.

#include <string>

#include "windows.h"

namespace zviewlib {

inline constexpr const char* kPublishedMapping = "OspreyTempDibMapFile";

enum class Published {
  kNone,  // no mapping of that name: the view shows nothing
  kRead,  // the page is in the caller's block
  kBad,   // the mapping fails a check: the view shows nothing and raises
};

// Copies the published page of `mapping_name` into a new block of global
// memory (*dib, the caller's to free): the checked DIB, header, colour
// table and rows, and nothing after them. On kBad, `why` says which check
// failed. No byte past the mapping, nor past the DIB size it declares, is
// read.
Published ReadPublishedPage(const char* mapping_name, HGLOBAL* dib, std::string* why);

// The bits a pixel of a DIB that ReadPublishedPage gave.
WORD PublishedBitCount(HGLOBAL dib);

// Writes such a DIB as a BMP file at `path` (a native path); false when the
// file cannot be written.
bool WritePublishedBmp(HGLOBAL dib, const std::string& path);

}  // namespace zviewlib
