#pragma once
// The page the enhancement hub published under "OspreyTempDibMapFile": a
// 20-byte DibMapHeader and a packed DIB, made by another process. Nothing
// of it is trusted: the header word must be 20, the DIB must lie inside the
// mapping, its header must describe an uncompressed 1-, 8- or 24-bit bitmap
// whose colour table and rows fit in the DIB size, and only then is it read.

#include <string>

#include "ipl/image.h"
#include "windows.h"
#include "zerr.h"

namespace zviewlib {

inline constexpr const char* kPublishedMapping = "OspreyTempDibMapFile";

enum class Published {
  kNone,  // no mapping of that name: the view shows nothing
  kRead,  // the page is in the caller's content
  kBad,   // the mapping fails a check: the view shows nothing and raises
};

// What a refresh reads of the page: a bitonal page as its DIB (header,
// colour table, rows, nothing after them) in a block of global memory; a
// page of 8 or 24 bits as an image of raw lines made as a file's page of it
// is made (rows top first, a colour row's bytes in the DIB's own order, the
// colour table as its palette). Either is the caller's.
struct PublishedContent {
  HGLOBAL dib = 0;
  HIPLIMAGE image = 0;
};

// Reads the published page of `mapping_name` into *content. On kBad, `why`
// says which check failed. No byte past the mapping, nor past the DIB size
// it declares, is read.
Published ReadPublishedPage(const char* mapping_name, PublishedContent* content, std::string* why);

}  // namespace zviewlib
