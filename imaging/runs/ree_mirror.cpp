// A record reversed left to right.

#include <algorithm>

#include "runs/ree.h"

namespace imglib::runs {

ZERR mirror(std::span<const uint16_t> record, std::span<uint16_t> out, uint32_t width) {
  if (width > kMaxWidth) return ZERR_BAD_PARAM;
  const auto entries = record_entries(record);
  if (!entries || entries->empty()) return ZERR_BAD_DATA;
  const size_t words = entries->size() + 1;
  if ((*entries)[0] >= width) {
    if (out.size() < words) return ZERR_BUFFER_SMALL;
    std::copy_n(record.begin(), words, out.begin());
    return ZERR_OK;
  }
  const auto last = last_run(*entries, width);
  if (!last) return ZERR_BAD_DATA;
  // A run that reached the right edge now starts at 0, which may add one
  // position: the record grows by one entry, the rest stays copies.
  const size_t out_bytes = size_t{record[0]} + 2;
  if (out_bytes > kMaxRecordBytes) return ZERR_BAD_PARAM;
  const size_t out_words = out_bytes / 2;
  if (out.size() < out_words) return ZERR_BUFFER_SMALL;
  out[0] = static_cast<uint16_t>(out_bytes);
  const uint16_t w = static_cast<uint16_t>(width);
  for (size_t k = 0; k <= *last; ++k) out[1 + k] = static_cast<uint16_t>(w - std::min((*entries)[*last - k], w));
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(*last + 2), out.begin() + static_cast<std::ptrdiff_t>(out_words), w);
  return ZERR_OK;
}

}  // namespace imglib::runs
