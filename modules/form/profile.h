#pragma once
// Column profiles: the black segments that five vertical sample lines cross
// on a page or in a form's zone, and the anchor rows of a form.

#include <array>
#include <cstdint>
#include <vector>

#include "run_lines.h"

namespace frm {

constexpr uint32_t kColumns = 5;
constexpr uint32_t kEntries = 50;      // room per column
constexpr uint32_t kMaxSegments = 47;  // changes recorded per column
constexpr uint32_t kAnchorRoom = 300;
constexpr uint32_t kMaxAnchorRows = 299;
// A sample column is black on a line when a run covers it or starts within
// this many columns to its right.
constexpr uint32_t kReach = 32;

// A black segment of a sample column: its first line and its length in lines.
struct FrmSegment {
  uint32_t start;
  uint32_t length;
};

struct FrmColumn {
  uint16_t mark = 1;  // takes part in comparisons
  uint16_t capacity = kEntries - 1;
  uint16_t count = 0;
  int16_t offset = 0;  // added to every start in comparisons
  uint32_t lineCount = 0;
  std::array<FrmSegment, kEntries> entries{};
};

// Five sample columns at x_k = k × s (k = 1 to 5) with s = w / 6.
struct FrmProfile {
  uint32_t columnCount = kColumns;
  uint32_t filled = 0;
  uint32_t spacing = 0;
  std::array<FrmColumn, kColumns> columns{};
};

// A row of a form and the first black column on it; the shift is measured on
// each page.
struct FrmAnchorRow {
  uint32_t row;
  uint32_t first;
};

// The columns of `profile` over lines top to top + h - 1 of the page, which
// must hold them, for a zone of width w. Marks and offsets are left as they
// are. -22 for a damaged line record.
ZERR FrmExtractColumns(FrmProfile& profile, const RunLines& page, uint32_t top, uint32_t w, uint32_t h);

}  // namespace frm
