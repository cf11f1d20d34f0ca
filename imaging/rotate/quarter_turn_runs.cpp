// A clockwise quarter turn of run-transition lines, without pixels.
//
// Line x of the result is source column x read from the bottom line up, so
// its colour changes at position H - 1 - y wherever source lines y and
// y + 1 differ in column x. Sweeping the source from the bottom line up, the
// runs in which two neighbouring lines differ give every transition of the
// result in ascending order: one sweep counts them per result line (so each
// record is allocated once, at its exact size), a second writes them. The
// cost follows the number of transitions of the result, not the pixels.

#include <vector>

#include "rotate/rotate.h"
#include "runs/line_positions.h"

namespace imglib::rotate {
namespace {

// Calls run(start, end, position) for each run of columns in which source
// line y differs from the line below it (white below the last line), from
// the bottom line up; position is the result column of line y.
template <class Run>
void sweep(const IPLImage& source, Run&& run) {
  const DWORD width = source.nWidth;
  const DWORD height = source.nHeight;
  std::span<const uint16_t> below;
  for (DWORD k = 0; k < height; ++k) {
    const DWORD y = height - 1 - k;
    const auto line = runs::line_positions(source.lines.line(y), width);
    runs::for_each_difference(line, below, width, [&](uint32_t start, uint32_t end) { run(start, end, k); });
    below = line;
  }
}

}  // namespace

ZERR quarter_turn_runs(const IPLImage& source, const LineShape& shape, ImageLines& out) {
  const DWORD columns = source.nWidth;
  // Transitions per result line, as differences then summed.
  std::vector<int32_t> counts(size_t{columns} + 1, 0);
  sweep(source, [&](uint32_t start, uint32_t end, DWORD) {
    ++counts[start];
    --counts[end];
  });
  ImageLines lines;
  if (ZERR status = ImageLines::make(shape, lines)) return status;
  std::vector<uint16_t*> cursor(columns);
  int32_t running = 0;
  for (DWORD x = 0; x < columns; ++x) {
    running += counts[x];
    counts[x] = running;
    const size_t bytes = size_t(running) * 2 + runs::kEmptyRecordBytes;
    if (!lines.record_fits(bytes)) return ZERR_BAD_DATA;
    if (ZERR status = lines.append(nullptr, bytes)) return status;
    auto* record = static_cast<uint16_t*>(lines.line(x));
    record[0] = static_cast<uint16_t>(bytes);
    cursor[x] = record + 1;
  }
  sweep(source, [&](uint32_t start, uint32_t end, DWORD position) {
    for (uint32_t x = start; x < end; ++x) *cursor[x]++ = static_cast<uint16_t>(position);
  });
  const auto turned_width = static_cast<uint16_t>(shape.width);
  for (DWORD x = 0; x < columns; ++x) {
    for (size_t copy = 0; copy < runs::kMinCopies; ++copy) *cursor[x]++ = turned_width;
  }
  if (ZERR status = lines.finish()) return status;
  out = std::move(lines);
  return ZERR_OK;
}

}  // namespace imglib::rotate
