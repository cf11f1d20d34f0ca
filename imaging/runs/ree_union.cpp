// The union and the intersection of the black pixels of two records.

#include <algorithm>

#include "runs/ree.h"
#include "runs/run_reader.h"

namespace imglib::runs {

ZERR unite(std::span<const uint16_t> a, std::span<const uint16_t> b, std::span<uint16_t> out, uint32_t width,
           std::span<uint8_t> work) {
  if (width > kMaxWidth) return ZERR_BAD_PARAM;
  const size_t nbytes = raw_bytes(width);
  if (work.size() < nbytes) return ZERR_BUFFER_SMALL;
  const auto ea = record_entries(a);
  const auto eb = record_entries(b);
  if (!ea || !eb) return ZERR_BAD_DATA;
  const auto line = work.first(nbytes);
  std::fill(line.begin(), line.end(), 0);
  ZERR status = expand(*ea, width, line);
  if (status == ZERR_OK) status = expand(*eb, width, line);
  if (status != ZERR_OK) return status;
  return encode_record(line, width, out);
}

ZERR intersect(std::span<const uint16_t> a, std::span<const uint16_t> b, std::span<uint16_t> out, uint32_t width) {
  if (width > kMaxWidth) return ZERR_BAD_PARAM;
  if (out.size() < encoded_entries(width) + 1) return ZERR_BUFFER_SMALL;
  const auto ea = record_entries(a);
  const auto eb = record_entries(b);
  if (!ea || !eb) return ZERR_BAD_DATA;
  RunReader ra(*ea, width);
  RunReader rb(*eb, width);
  Run x{}, y{};
  bool more = ra.next(x) && rb.next(y);
  // Positions go strictly up: an output run starts no earlier than the last
  // one ended (touching runs join), even when a line's runs do not ascend,
  // so at most width + 1 are written.
  size_t n = 1;
  uint32_t last_end = 0;
  while (more) {
    const uint32_t start = std::max({x.start, y.start, last_end});
    const uint32_t end = std::min(x.end, y.end);
    if (start < end) {
      if (n > 1 && start == last_end) {
        out[n - 1] = static_cast<uint16_t>(end);  // joins the run before
      } else {
        out[n++] = static_cast<uint16_t>(start);
        out[n++] = static_cast<uint16_t>(end);
      }
      last_end = end;
    }
    more = x.end < y.end ? ra.next(x) : rb.next(y);
  }
  // Both lines are read to their end, so a broken one is refused whichever
  // ended first.
  while (ra.next(x)) {
  }
  while (rb.next(y)) {
  }
  if (ra.broken() || rb.broken()) return ZERR_BAD_DATA;
  // As the encoder writes it, an end at the width counts as a position.
  std::fill_n(out.begin() + n, kEncoderCopies, static_cast<uint16_t>(width));
  out[0] = static_cast<uint16_t>(2 * (n - 1) + 2 * kEncoderCopies + 2);
  return ZERR_OK;
}

}  // namespace imglib::runs
