// Records: a length word in front of the positions and the copies.

#include <algorithm>

#include "runs/ree.h"

namespace imglib::runs {

// Views and rewrites records whose first word gives their length in bytes, itself included.
// record_entries checks that length against the span and returns the entries behind it, and
// copy_record and negate_record both start from that check. A length word of 8 means four words,
// so three entries.
std::optional<std::span<const uint16_t>> record_entries(std::span<const uint16_t> record) {
  if (record.empty()) return std::nullopt;
  const size_t words = record[0] / 2;
  if (words < 1 || words > record.size()) return std::nullopt;
  return record.subspan(1, words - 1);
}

ZERR copy_record(std::span<const uint16_t> record, std::vector<uint16_t>& out) {
  const auto entries = record_entries(record);
  if (!entries) return ZERR_BAD_DATA;
  // Ten spare bytes let an edit add a run without moving the line again.
  const size_t bytes = size_t{record[0]} + 10;
  out.assign((bytes + 1) / 2, 0);
  std::copy_n(record.begin(), entries->size() + 1, out.begin());
  return ZERR_OK;
}

ZERR negate_record(std::span<const uint16_t> record, std::span<uint16_t> out) {
  const auto entries = record_entries(record);
  if (!entries || entries->empty()) return ZERR_BAD_DATA;
  // Swapping the colours only toggles a leading 0: 0, 5, 9 becomes 5, 9, while 3, 7 becomes 0, 3,
  // 7. The later positions stay as they are.
  const bool starts_black = (*entries)[0] == 0;
  const size_t keep = entries->size() - (starts_black ? 1 : 0);
  const size_t needed = 1 + keep + (starts_black ? 0 : 1);
  if (out.size() < needed) return ZERR_BUFFER_SMALL;
  if (!starts_black && record[0] > kMaxRecordBytes - 2) return ZERR_BAD_PARAM;
  out[0] = static_cast<uint16_t>(starts_black ? record[0] - 2 : record[0] + 2);
  size_t at = 1;
  if (!starts_black) out[at++] = 0;
  std::copy_n(entries->end() - static_cast<std::ptrdiff_t>(keep), keep, out.begin() + static_cast<std::ptrdiff_t>(at));
  return ZERR_OK;
}

}  // namespace imglib::runs
