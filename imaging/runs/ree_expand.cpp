// Run-transition positions to a raw bitonal line.

#include <cstring>

#include "runs/ree.h"
#include "runs/run_reader.h"

namespace imglib::runs {

namespace {

// Sets bits [start, end) of a line; start < end <= the line's bits. Byte
// operations only: runs of a page lie close together, and a wide
// read-modify-write over bytes that the run before has just written waits
// for that store. Nothing outside the line is touched.
inline void set_bits(uint8_t* line, uint32_t start, uint32_t end) {
  const uint32_t first = start >> 3;
  const uint32_t last = (end - 1) >> 3;
  const uint8_t head = static_cast<uint8_t>(0xFF >> (start & 7));
  const uint8_t tail = static_cast<uint8_t>(0xFF << (7 - ((end - 1) & 7)));
  if (first == last) {
    line[first] |= head & tail;
    return;
  }
  line[first] |= head;
  uint8_t* middle = line + first + 1;
  const uint32_t count = last - first - 1;
  if (count <= 8) {
    for (uint32_t i = 0; i < count; ++i) middle[i] = 0xFF;
  } else {
    std::memset(middle, 0xFF, count);
  }
  line[last] |= tail;
}

}  // namespace

ZERR expand(std::span<const uint16_t> positions, uint32_t width, std::span<uint8_t> raw) {
  const size_t nbytes = raw_bytes(width);
  if (raw.size() < nbytes) return ZERR_BUFFER_SMALL;
  RunReader reader(positions, width);
  Run run;
  while (reader.next(run)) {
    if (run.end > run.start) set_bits(raw.data(), run.start, run.end);
  }
  return reader.broken() ? ZERR_BAD_DATA : ZERR_OK;
}

}  // namespace imglib::runs
