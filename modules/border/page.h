#pragma once
// A bitonal page's run-transition lines as the border removal edits them.
//
// Every line is a record of 16-bit words: its length in bytes (the length
// word included), then one (start, end) pair per black run, end exclusive
// and W for a run that reaches the right edge, then four copies of the
// width W. Edits rewrite the pairs in place and never add one, so a line
// keeps the room it was loaded with. A run whose start equals its end holds
// no black; edits may leave such runs between steps, and writing the page
// back drops them.

#include <cstddef>
#include <cstring>
#include <cstdint>
#include <span>
#include <vector>

#include "ipl/context.h"
#include "zerr.h"

namespace bdr {

struct Run {
  uint16_t start;
  uint16_t end;
};
static_assert(sizeof(Run) == 4 && offsetof(Run, end) == 2, "a run is a pair of positions");

// The runs of one line, in the page's own memory.
using Line = std::span<Run>;
using ConstLine = std::span<const Run>;

class Page {
 public:
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  bool empty() const { return height_ == 0; }

  Line line(uint32_t y) { return {runs_.data() + first_[y], count_[y]}; }
  // The same runs as the run-line library reads lines: (start, end) pairs.
  std::span<const uint16_t> pairs(uint32_t y) const {
    return {reinterpret_cast<const uint16_t*>(runs_.data() + first_[y]), size_t{count_[y]} * 2};
  }
  ConstLine line(uint32_t y) const { return {runs_.data() + first_[y], count_[y]}; }

  // Keeps the first n runs of line y (n at most its count).
  void keep(uint32_t y, size_t n) { count_[y] = static_cast<uint32_t>(n); }
  // Drops `n` runs of line y from run `at` on; the later runs move down.
  void erase(uint32_t y, size_t at, size_t n);
  // Drops the first n runs of line y (in place: the line starts later).
  void drop_front(uint32_t y, size_t n) {
    first_[y] += static_cast<uint32_t>(n);
    count_[y] -= static_cast<uint32_t>(n);
  }
  // Drops every zero-length run of line y.
  void remove_empty_runs(uint32_t y);

  // Starts an empty page of `height` lines, each added by add_record().
  ZERR begin(uint32_t width, uint32_t height);
  // Appends the next line from a run-transition record (its length word
  // first, at most `words` words readable): -22 when the record fails the
  // library's check (strictly ascending columns below the width, closed by a
  // column at or beyond it within its length).
  ZERR add_record(const uint16_t* record, size_t words);
  // The lines of `counts.size()` checked records: counts[y] positions of
  // records[y] (after its length word), `total` runs in all.
  ZERR fill(const uint16_t* const* records, std::span<const uint32_t> counts, size_t total);
  void width_for(uint32_t width) { width_ = width; }
  // The runs of all lines, and room for `runs` of them before the block
  // moves.
  size_t run_total() const { return runs_.size(); }
  ZERR reserve_runs(size_t runs);
  // Appends the next line from `count` ascending positions, every run
  // closed (as the run-line library's merges write them).
  ZERR add_pairs(const uint16_t* positions, size_t count);

  // The bytes the page takes.
  size_t bytes() const { return runs_.capacity() * sizeof(Run) + (first_.capacity() + count_.capacity()) * 4; }

  // The line as a record for the run-line library: the non-empty runs, joined
  // where they touch, then four copies of the width. `out` is reused.
  std::span<const uint16_t> record(uint32_t y, std::vector<uint16_t>& out) const;
  // The length word record() writes for line y.
  size_t record_bytes(uint32_t y) const;

 private:
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  std::vector<Run> runs_;
  std::vector<uint32_t> first_;
  std::vector<uint32_t> count_;
};

// The image's properties the pages need.
struct ImageShape {
  uint32_t width = 0;
  uint32_t height = 0;
  DWORD bits = 0;
  DWORD samples = 0;
  DWORD hdpi = 0;
  DWORD vdpi = 0;
};
ZERR shape_of(HIPLIMAGE image, ImageShape& out);

// Reads the lines of a bitonal image, first turned into run-transition
// lines: -147 / -148 for an image that is not 1 bit 1 sample, -22 for a line
// that fails the record check (the image is then unchanged), -9 when memory
// is short, or the library's status.
ZERR load(HIPLIMAGE image, Page& out);

// Writes the page back into `image`, whose lines it was loaded from: each
// line over its record when it fits there, else the whole page into a new
// image that replaces the old one.
ZERR store(const Page& page, HIPLIMAGE image);

// A new bitonal run-transition image of that size and those resolutions,
// its line storage made, its lines to be stored; the caller closes it.
// Nothing is left on failure.
ZERR new_image(uint32_t width, uint32_t height, DWORD hdpi, DWORD vdpi, HIPLIMAGE* out);

// A new run-transition image of the page with the given resolutions; the
// caller closes it. Nothing is left on failure.
ZERR make_image(const Page& page, DWORD hdpi, DWORD vdpi, HIPLIMAGE* out);

}  // namespace bdr
