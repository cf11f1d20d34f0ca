/*
 * Relinks the directories of a TIFF file in place and lets the chain parser read from an open file
 * through a ChainSource. Directories never move: page order is changed by overwriting links at the
 * positions the chain recorded, so the chain must match the file.
 */
#include "ifd_chain.h"

#include "filter_kit.h"

namespace zflt::tiffdoc {
namespace {

// Stores the low `width` bytes: 0x1234 in four becomes 34 12 00 00, or 00 00 12 34 when
// big-endian.
void encode(uint64_t value, uint8_t* bytes, int width, bool big_endian) {
  for (int i = 0; i < width; ++i) {
    const int at = big_endian ? width - 1 - i : i;
    bytes[at] = static_cast<uint8_t>(value >> (8 * i));
  }
}

ChainSource source_of(const File& file, uint64_t size) {
  return {size, [&file](uint64_t offset, void* buffer, size_t bytes) { return file.read_at(offset, buffer, bytes); }};
}

}  // namespace

ZERR read_chain(const File& file, Chain* chain) {
  const uint64_t size = file.size();
  return size == UINT64_MAX ? ZERR_READ : read_chain(source_of(file, size), chain);
}

ZERR extend_chain(const File& file, Chain* chain) {
  const uint64_t size = file.size();
  return size == UINT64_MAX ? ZERR_READ : extend_chain(source_of(file, size), chain);
}

// With three pages and order {0, 2}, page 0 is linked to page 2, whose link stays 0. `chain`
// itself keeps the old links.
ZERR link_chain(const File& file, const Chain& chain, const std::vector<size_t>& order) {
  const int width = chain.link_width();
  uint8_t bytes[8];
  const uint64_t first = order.empty() ? 0 : chain.pages[order.front()].ifd;
  encode(first, bytes, width, chain.big_endian);
  if (!file.write_at(chain.first_link_at(), bytes, width)) return ZERR_WRITE;
  for (size_t i = 0; i < order.size(); ++i) {
    const Chain::Link& link = chain.pages[order[i]];
    const uint64_t next = i + 1 < order.size() ? chain.pages[order[i + 1]].ifd : 0;
    if (next == link.next) continue;
    encode(next, bytes, width, chain.big_endian);
    if (!file.write_at(link.next_at, bytes, width)) return ZERR_WRITE;
  }
  return 0;
}

ZERR write_empty_header(const File& file) {
  const uint8_t header[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
  return file.write_at(0, header, sizeof header) ? 0 : ZERR_WRITE;
}

}  // namespace zflt::tiffdoc
