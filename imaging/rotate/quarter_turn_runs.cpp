// A clockwise quarter turn of run-transition lines, without pixels.
//
// Line x of the result is source column x read from the bottom line up, so
// its colour changes at position H - 1 - y wherever source lines y and
// y + 1 differ in column x. Sweeping the source from the bottom line up, the
// runs in which two neighbouring lines differ give every transition of the
// result in ascending order: they are gathered once, counted per result line
// (so each record is allocated once, at its exact size), then written. The
// cost follows the number of transitions of the result, not the pixels.

#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "rotate/rotate.h"
#include "runs/line_positions.h"

namespace imglib::rotate {
namespace {

// The runs of columns in which each source line differs from the line below
// it (white below the last line), from the bottom line up, as run edges:
// the runs of line position k (result column k, source line H - 1 - k) are
// [edges[i], edges[i + 1]) for even i from first[k] to first[k + 1] - 2.
struct Differences {
  std::unique_ptr<uint16_t[]> edges;
  std::vector<size_t> first;
};

void differences(const IPLImage& source, Differences& out) {
  const DWORD width = source.nWidth;
  const DWORD height = source.nHeight;
  // The lines bottom up, and room for the edges of every pair of them: each
  // pair gives at most the positions of both lines and the width.
  std::vector<std::span<const uint16_t>> lines(height);
  size_t positions = 0;
  for (DWORD k = 0; k < height; ++k) {
    lines[k] = runs::line_positions(source.lines.line(height - 1 - k), width);
    positions += lines[k].size();
  }
  out.edges = std::make_unique_for_overwrite<uint16_t[]>(2 * positions + height);
  out.first.resize(size_t{height} + 1);
  size_t at = 0;
  std::span<const uint16_t> below;
  for (DWORD k = 0; k < height; ++k) {
    out.first[k] = at;
    at += runs::difference_edges(lines[k], below, width, out.edges.get() + at);
    below = lines[k];
  }
  out.first[height] = at;
}

ZERR turn(const IPLImage& source, const LineShape& shape, ImageLines& out) {
  const DWORD columns = source.nWidth;
  Differences diff;
  differences(source, diff);
  // Transitions per result line, as differences then summed.
  std::vector<int32_t> counts(size_t{columns} + 1, 0);
  const uint16_t* edges = diff.edges.get();
  for (size_t i = 0; i < diff.first[source.nHeight]; i += 2) {
    ++counts[edges[i]];
    --counts[edges[i + 1]];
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
    for (size_t i = diff.first[k]; i < diff.first[k + 1]; i += 2) {
      for (uint32_t x = edges[i]; x < edges[i + 1]; ++x) *cursor[x]++ = position;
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

}  // namespace

ZERR quarter_turn_runs(const IPLImage& source, const LineShape& shape, ImageLines& out) {
  // The work blocks grow with the page's transitions: a page too busy for
  // memory ends the call with a status, as a short line buffer does.
  try {
    return turn(source, shape, out);
  } catch (const std::bad_alloc&) {
    return ZERR_NO_MEMORY;
  }
}

}  // namespace imglib::rotate
