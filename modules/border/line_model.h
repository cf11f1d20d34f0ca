#pragma once
// The line model both removal paths share: white runs, border lines, the
// left and right chains of runs joined to an edge across white runs of at
// most g pixels, the content lines and the modal edges of a border.
//
// Sums with g or half are made in 64 bits: a gap from the attribute store is
// taken unchecked, and nothing may wrap.

#include <cstdint>

#include "page.h"

namespace bdr {

// g as the module keeps it (a 32-bit setting), widened.
using Gap = int64_t;

struct LeftChain {
  bool exists = false;   // the first run starts at a column no greater than g
  uint32_t end = 0;      // the end of its last run; 0 without a chain
  size_t next = 0;       // the first run after the chain
  bool to_edge = false;  // no white run longer than g follows it
};
LeftChain left_chain(ConstLine line, Gap g, uint32_t width);

struct RightChain {
  bool exists = false;  // the white run after the last run is at most g
  uint32_t start = 0;   // the start of its first run; the width without a chain
  size_t first = 0;     // the chain's first run
};
RightChain right_chain(ConstLine line, Gap g, uint32_t width);

// Every white run, the margins included, at most g pixels long.
bool border_line(ConstLine line, Gap g, uint32_t width);

// The first (last) line that is no border line; the height when all are.
int64_t first_content_line(const Page& page, Gap g);
int64_t last_content_line(const Page& page, Gap g);

struct EdgeMode {
  int64_t column = 0;
  uint32_t support = 0;
};
// The column at which the left border most often ends (the right border
// most often begins) over lines first to last (clipped to the page), summed
// over `window` neighbouring columns. -9 when the counter table cannot be
// had.
ZERR left_edge_mode(const Page& page, Gap g, int64_t first, int64_t last, uint32_t window, EdgeMode& out);
ZERR right_edge_mode(const Page& page, Gap g, int64_t first, int64_t last, uint32_t window, EdgeMode& out);

}  // namespace bdr
