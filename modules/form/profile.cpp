// Sample columns of a page: one walk along each line's runs serves all five.

#include "profile.h"

namespace frm {
namespace {

// Whether each column is black on the line: a run covers x_k or starts at
// most kReach - 1 columns to its right.
void sample_line(std::span<const uint16_t> p, uint32_t width, const uint32_t (&x)[kColumns],
                 bool (&black)[kColumns]) {
  const size_t n = p.size();
  size_t i = 0;
  for (uint32_t k = 0; k < kColumns; ++k) {
    while (i < n && (i + 1 < n ? p[i + 1] : width) <= x[k]) i += 2;
    black[k] = i < n && p[i] < x[k] + kReach;
  }
}

// A change of a column's state on line `line`, recorded while the column
// holds fewer than kMaxSegments entries.
void record_change(FrmColumn& column, bool black, uint32_t line) {
  if (column.count >= kMaxSegments) return;
  if (black) {
    column.entries[column.count++] = {line, 0};
    return;
  }
  if (column.count == 0) return;
  FrmSegment& last = column.entries[column.count - 1];
  last.length = line - last.start;
  if (last.length == 0) --column.count;
}

}  // namespace

ZERR FrmExtractColumns(FrmProfile& profile, const RunLines& page, uint32_t top, uint32_t w, uint32_t h) {
  profile.spacing = w / 6;
  uint32_t x[kColumns];
  for (uint32_t k = 0; k < kColumns; ++k) x[k] = (k + 1) * profile.spacing;
  for (FrmColumn& column : profile.columns) {
    column.count = 0;
    column.lineCount = h;
  }
  bool state[kColumns] = {};
  for (uint32_t line = top; line < top + h; ++line) {
    std::span<const uint16_t> p;
    if (ZERR status = page.line(line, p)) return status;
    bool black[kColumns];
    sample_line(p, page.width, x, black);
    for (uint32_t k = 0; k < kColumns; ++k) {
      if (black[k] == state[k]) continue;
      state[k] = black[k];
      record_change(profile.columns[k], black[k], line);
    }
  }
  // A column black at the end closes its last segment at the zone's end.
  for (uint32_t k = 0; k < kColumns; ++k) {
    FrmColumn& column = profile.columns[k];
    if (state[k] && column.count > 0) {
      FrmSegment& last = column.entries[column.count - 1];
      last.length = top + h - last.start;
    }
    if (column.count < kEntries) column.entries[column.count].length = 0;
  }
  profile.filled = kColumns;
  return ZERR_OK;
}

}  // namespace frm
