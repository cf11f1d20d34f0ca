// The three clean-up passes of a thresholded page. Each pass runs down the
// page a line at a time, deciding every pixel of a line from its eight
// neighbours at once on 64-bit words: the line above as this pass left it,
// the line itself and the line below as they were. That is the same as
// deciding pixel after pixel in place, because within a line no decision
// turns on the change of its left neighbour: a removed dot had only white
// neighbours, so the pixel right of it is white and stays so; a filled
// notch whose right neighbour is white, or a removed bump whose right
// neighbour is black, had that neighbour's upper and lower neighbours of
// the same colour, and whites (or blacks) above and below never make one
// side, before the change or after it.

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/word_rows.h"
#include "threshold/dynamic_threshold.h"

namespace imglib::threshold {
namespace {

// Whether the white (or black) neighbours are exactly one side: the three
// above, below, on the left or on the right.
uint64_t one_side(const Around& n) {
  return (n.ul & n.u & n.ur & ~(n.l | n.r | n.dl | n.d | n.dr)) | (n.dl & n.d & n.dr & ~(n.ul | n.u | n.ur | n.l | n.r)) |
         (n.ul & n.l & n.dl & ~(n.u | n.ur | n.r | n.d | n.dr)) | (n.ur & n.r & n.dr & ~(n.ul | n.u | n.l | n.dl | n.d));
}

// A black pixel without a black neighbour goes.
uint64_t without_dots(const Around& n) { return n.p & (n.ul | n.u | n.ur | n.l | n.r | n.dl | n.d | n.dr); }
// A white pixel whose white neighbours are one side is filled.
uint64_t with_notches_filled(const Around& n) { return n.p | (~n.p & one_side(inverted(n))); }
// A black pixel whose black neighbours are one side goes.
uint64_t without_bumps(const Around& n) { return n.p & ~one_side(n); }

// Runs `rule` over rows 1 to H - 2 and columns 1 to W - 2.
template <class Rule>
void pass(IPLImage& page, Rule rule) {
  const DWORD width = page.nWidth, height = page.nHeight, pitch = page.nPitch;
  if (width < 3 || height < 3) return;
  auto* const* rows = reinterpret_cast<uint8_t* const*>(page.lines.table());
  const size_t words = (size_t{pitch} + 7) / 8;
  std::vector<uint64_t> work(words * 5), inside(words);
  mask_columns(inside.data(), words, 1, width - 1);
  uint64_t* ring[4] = {work.data(), work.data() + words, work.data() + 2 * words, work.data() + 3 * words};
  uint64_t* bytes = work.data() + 4 * words;
  auto load = [&](DWORD y, uint64_t* line) {
    line[words - 1] = 0;
    std::memcpy(line, rows[y], pitch);
    for (size_t k = 0; k < words; ++k) line[k] = from_big_endian(line[k]);
  };
  load(0, ring[0]);
  load(1, ring[1]);
  for (DWORD y = 1; y + 1 < height; ++y) {
    uint64_t* up = ring[(y - 1) % 3];
    uint64_t* row = ring[y % 3];
    uint64_t* down = ring[(y + 1) % 3];
    load(y + 1, down);
    uint64_t* out = ring[3];
    for (size_t k = 0; k < words; ++k) {
      if ((up[k] | row[k] | down[k]) == 0 && (k == 0 || (up[k - 1] | row[k - 1] | down[k - 1]) == 0) &&
          (k + 1 == words || (up[k + 1] | row[k + 1] | down[k + 1]) == 0)) {
        out[k] = row[k];  // no black near: no pass changes a pixel here
        continue;
      }
      out[k] = (rule(around(up, row, down, k, words)) & inside[k]) | (row[k] & ~inside[k]);
    }
    // The line as decided is the next line's line above.
    std::swap(ring[3], ring[y % 3]);
    for (size_t k = 0; k < words; ++k) bytes[k] = from_big_endian(ring[y % 3][k]);
    std::memcpy(rows[y], bytes, pitch);
  }
}

}  // namespace

void remove_isolated_dots(IPLImage& page) { pass(page, without_dots); }
void fill_edge_notches(IPLImage& page) { pass(page, with_notches_filled); }
void remove_edge_bumps(IPLImage& page) { pass(page, without_bumps); }

}  // namespace imglib::threshold
