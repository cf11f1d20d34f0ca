#pragma once
// The eight pages of the tabbed settings: their captions and descriptions
// (the library's string table 1 to 16), the image-processing dialog each
// opens and the properties that switch its function.

#include <array>
#include <string_view>

#include "windows.h"

namespace ztabbed {

inline constexpr int kPages = 8;

// String n of the string table (1 to 16), "" for any other n.
std::string_view string_of(int n);

struct Page {
  SHORT dialog;                     // ActiveDialog of the image-processing control
  std::array<const char*, 2> on;    // the properties that switch it (the second may be null)
};
// The page of tab tag n (1 to 8).
const Page& page_of(int n);

}  // namespace ztabbed
