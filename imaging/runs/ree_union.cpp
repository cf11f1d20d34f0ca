// The union of the black pixels of two records.

#include <algorithm>

#include "runs/ree.h"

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

}  // namespace imglib::runs
