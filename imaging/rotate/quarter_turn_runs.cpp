// A clockwise quarter turn of run-transition lines, without pixels.
//
// Line x of the result is source column x read from the bottom line up, so
// its colour changes at position H - 1 - y wherever source lines y and
// y + 1 differ in column x. Sweeping the source from the bottom line up, the
// runs in which two neighbouring lines differ give every transition of the
// result in ascending order: they are gathered once, counted per result line
// (so each record is allocated once, at its exact size), then written. The
// cost follows the number of transitions of the result, not the pixels.

#include <utility>
#include <vector>

#include "rotate/rotate.h"
#include "runs/line_positions.h"

namespace imglib::rotate {
namespace {

// The runs of columns in which each source line differs from the line below
// it (white below the last line), from the bottom line up: runs of line
// position k (result column k, source line H - 1 - k) are
// runs[first[k]] to runs[first[k + 1]] - 1.
struct Differences {
  std::vector<std::pair<uint16_t, uint16_t>> runs;
  std::vector<size_t> first;
};

void differences(const IPLImage& source, Differences& out) {
  const DWORD width = source.nWidth;
  const DWORD height = source.nHeight;
  out.first.assign(size_t{height} + 1, 0);
  std::span<const uint16_t> below;
  for (DWORD k = 0; k < height; ++k) {
    out.first[k] = out.runs.size();
    const auto line = runs::line_positions(source.lines.line(height - 1 - k), width);
    runs::for_each_difference(line, below, width, [&](uint32_t start, uint32_t end) {
      out.runs.emplace_back(static_cast<uint16_t>(start), static_cast<uint16_t>(end));
    });
    below = line;
  }
  out.first[height] = out.runs.size();
}

}  // namespace

ZERR quarter_turn_runs(const IPLImage& source, const LineShape& shape, ImageLines& out) {
  const DWORD columns = source.nWidth;
  Differences diff;
  differences(source, diff);
  // Transitions per result line, as differences then summed.
  std::vector<int32_t> counts(size_t{columns} + 1, 0);
  for (const auto& [start, end] : diff.runs) {
    ++counts[start];
    --counts[end];
  }
  ImageLines lines;
  if (ZERR status = ImageLines::make(shape, lines)) return status;
  std::vector<uint16_t*> cursor(columns);
  int32_t running = 0;
  for (DWORD x = 0; x < columns; ++x) {
    running += counts[x];
    const size_t bytes = size_t(running) * 2 + runs::kEmptyRecordBytes;
    if (!lines.record_fits(bytes)) return ZERR_BAD_DATA;
    if (ZERR status = lines.append(nullptr, bytes)) return status;
    auto* record = static_cast<uint16_t*>(lines.line(x));
    record[0] = static_cast<uint16_t>(bytes);
    cursor[x] = record + 1;
  }
  for (DWORD k = 0; k < source.nHeight; ++k) {
    const auto position = static_cast<uint16_t>(k);
    for (size_t i = diff.first[k]; i < diff.first[k + 1]; ++i) {
      for (uint32_t x = diff.runs[i].first; x < diff.runs[i].second; ++x) *cursor[x]++ = position;
    }
  }
  const auto turned_width = static_cast<uint16_t>(shape.width);
  for (DWORD x = 0; x < columns; ++x) {
    for (size_t copy = 0; copy < runs::kMinCopies; ++copy) *cursor[x]++ = turned_width;
  }
  if (ZERR status = lines.finish()) return status;
  out = std::move(lines);
  return ZERR_OK;
}

}  // namespace imglib::rotate
