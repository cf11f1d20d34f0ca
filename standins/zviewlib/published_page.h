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
  kNone,     // no mapping of that name: the view shows nothing
  kWritten,  // the page is in the file
  kBad,      // the mapping fails a check: the view shows nothing and raises
};

// Writes the published page of `mapping_name` as a BMP file at `path` (a
// native path); on kBad, `why` says which check failed. No byte past the
// mapping, nor past the DIB size it declares, is read.
Published WritePublishedPage(const char* mapping_name, const std::string& path, std::string* why);

}  // namespace zviewlib
