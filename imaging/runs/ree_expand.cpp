// Run-transition positions to a raw bitonal line.

#include "runs/big_endian.h"
#include "runs/ree.h"
#include "runs/run_reader.h"

namespace imglib::runs {

namespace {

// Sets bits [start, end) of a line of nbytes bytes; end <= nbytes x 8 and
// start < end. Short runs are one 64-bit OR; long ones fill whole bytes
// between two masked end bytes. Nothing outside the line is touched.
inline void set_bits(uint8_t* line, size_t nbytes, uint32_t start, uint32_t end) {
  const size_t first = start >> 3;
  const uint32_t reach = end - static_cast<uint32_t>(first << 3);  // 1 .. bits from `first`
  if (reach <= 64 && first + 8 <= nbytes) {
    const uint64_t mask = (~uint64_t{0} >> (start & 7)) & (~uint64_t{0} << (64 - reach));
    store_be64(line + first, load_be64(line + first) | mask);
    return;
  }
  const size_t last = (end - 1) >> 3;
  const uint8_t head = static_cast<uint8_t>(0xFF >> (start & 7));
  const uint8_t tail = static_cast<uint8_t>(0xFF << (7 - ((end - 1) & 7)));
  if (first == last) {
    line[first] |= head & tail;
    return;
  }
  line[first] |= head;
  std::memset(line + first + 1, 0xFF, last - first - 1);
  line[last] |= tail;
}

}  // namespace

ZERR expand(std::span<const uint16_t> positions, uint32_t width, std::span<uint8_t> raw) {
  const size_t nbytes = raw_bytes(width);
  if (raw.size() < nbytes) return ZERR_BUFFER_SMALL;
  RunReader reader(positions, width);
  Run run;
  while (reader.next(run)) {
    if (run.end > run.start) set_bits(raw.data(), nbytes, run.start, run.end);
  }
  return reader.broken() ? ZERR_BAD_DATA : ZERR_OK;
}

}  // namespace imglib::runs
