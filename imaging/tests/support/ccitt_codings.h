#pragma once
// The codings of the facsimile coders under test, each with the TIFF tags
// that name the same coding for libtiff.

#include <cstdint>

#include "ipl/formats.h"
#include "tiff_peer.h"

namespace imgtest {

struct CcittCoding {
  const char* name;
  uint32_t format;
  unsigned k_factor;  // G3 2D: lines a group
  FaxTags tags;
};

inline constexpr CcittCoding kCcittCodings[] = {
    {"g3_1d", ZGCOMPG31D, 0, {3, 0, 1}},
    {"g3_2d", ZGCOMPG32D, 4, {3, 1, 1}},
    {"tiff2", ZGCOMPTIFF2, 0, {2, 0, 1}},
    {"g4", ZGCOMPG4, 0, {4, 0, 1}},
};

}  // namespace imgtest
