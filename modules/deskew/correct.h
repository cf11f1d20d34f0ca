#pragma once
// Straightening a bitonal page by two shears: a vertical shear of column
// bands, then a horizontal shear of whole lines, both on raw lines.

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "detect.h"
#include "ipl/context.h"
#include "zerr.h"

namespace skw {

// Which shear steps of a 30-step cycle take one column (or line) more,
// indexed by abs(P) mod 10; bits are used from the top down.
constexpr std::array<uint32_t, 10> kFractionPattern = {
    0x00000000, 0x00401004, 0x08421084, 0x22448924, 0x294A5294,
    0x55555554, 0x5AD6B5AC, 0xB76DB76C, 0xBF6DF77C, 0xF7FDFF7C,
};
constexpr bool patterns_hold_tenths() {
  for (size_t k = 0; k < kFractionPattern.size(); ++k) {
    if (std::popcount(kFractionPattern[k]) != static_cast<int>(3 * k) || (kFractionPattern[k] & 3) != 0) return false;
  }
  return true;
}
static_assert(patterns_hold_tenths(), "pattern k takes 3k of 30 steps");

// Bit t (0 to 29, repeating) of a pattern.
inline bool pattern_bit(uint32_t pattern, uint32_t t) { return (pattern >> (31 - t % 30)) & 1; }

// The shear's figures for a page and a pitch.
struct Shear {
  int sign = 1;
  uint32_t a = 0;        // abs(P), 64000 for P = 0
  uint32_t pattern = 0;
  uint32_t n = 0;        // the whole step
  long v = 0;            // half the horizontal shear, columns
  long hs = 0;           // half the vertical shear in lines, negative for P >= 0
};
// The image turned into raw lines, and those lines.
ZERR raw_page(HIPLIMAGE image, RawPage& page);

// -24 for |P| of 1 to 9 or V above W.
ZERR plan(int pitch, uint32_t width, uint32_t height, Shear& out);

// Whether the page's corners show a black border.
bool corner_border(const RawPage& page);

// The vertical shear in place: byte bands (bits = false) or bit bands.
ZERR shear_vertical(RawPage& page, const Shear& s, bool black, bool bits);

// Moves a raw line's pixels by `shift` columns within [0, width); black
// brings in a black margin. Bits past the width come out 0.
void shift_line(uint8_t* line, long shift, uint32_t width, bool black);

// The bytes of the run-transition record the image library keeps for a
// raw line: two for each colour change along it, and twelve.
uint32_t record_bytes(const uint8_t* line, uint32_t width);

// The line near `nominal` (within half_range / 2 either way) whose record
// is shortest, when clearly shorter than the nominal one's.
uint32_t quiet_line(const std::vector<uint32_t>& record_bytes, uint32_t nominal, uint32_t half_range);

// The horizontal shear of the page's lines in place; markers and quiet
// lines per options.
ZERR shear_horizontal(RawPage& page, const Shear& s, DWORD options, bool black);

// The whole correction of an image, which is left as raw lines: -24 as
// plan(), else the library's status. `pitch_step` is n.
ZERR correct(HIPLIMAGE image, int pitch, DWORD options, DWORD fill, uint32_t& pitch_step);

}  // namespace skw
