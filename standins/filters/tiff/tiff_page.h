#pragma once
// Attributes of ZTIFF32.FLT of its own, by which the document filter makes
// it a page of a multi-page file.

#include "win/types.h"

enum : DWORD {
  ZTIFF_ATTR_DIRECTORY = 0x7401,  // the page (directory, from 0) that an open reads; default 0
  ZTIFF_ATTR_APPEND = 0x7402,     // non-zero: a create adds a page to the end of the existing file
  ZTIFF_ATTR_DISCARD = 0x7403,    // non-zero: a created page is dropped at close instead of kept
  // An append to a classic TIFF file: where its last directory lies, as the
  // document knows it, so that the new page is linked after it without the
  // chain being followed from the start; 0 (the default), or a directory
  // that is not the last, follows the chain.
  ZTIFF_ATTR_LAST_DIRECTORY = 0x7404,
  // An append through a file handle the document holds open for writing
  // (it keeps other writers out), instead of an open of the file by name;
  // the page does not close it. 0 (the default): the file is opened.
  ZTIFF_ATTR_FILE = 0x7405,
};

// The filter's identifier (attribute 152).
#define ZTIFF_FILTER_ID 5u
