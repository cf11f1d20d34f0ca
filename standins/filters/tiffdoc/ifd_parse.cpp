// Reading the chain of directories of a TIFF file from its bytes.

#include <algorithm>
#include <unordered_set>

#include "filter_kit.h"
#include "ifd_chain.h"

namespace zflt::tiffdoc {
namespace {

uint64_t decode(const uint8_t* bytes, int width, bool big_endian) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) {
    const int at = big_endian ? i : width - 1 - i;
    value = (value << 8) | bytes[at];
  }
  return value;
}

// The chain is read through a window of the file. A directory's count and
// link come in one read; where the pages are small, so that the next
// directory lies close after this one, the read reaches on over several
// directories.
constexpr size_t kDirectoryRead = 512;
constexpr uint64_t kNearDirectory = 16 * 1024;
constexpr size_t kMostRead = 64 * 1024;

class Window {
 public:
  explicit Window(const ChainSource& source) : source_(source) {}

  // The bytes [at, at + count) (count at most 8), read with `ahead` bytes
  // after them where the file has them; null when they cannot be read.
  const uint8_t* get(uint64_t at, size_t count, size_t ahead) {
    if (at >= start_ && at - start_ + count <= bytes_.size()) return bytes_.data() + (at - start_);
    bytes_.resize(static_cast<size_t>(std::min<uint64_t>(std::max(count, ahead), source_.size - at)));
    if (!source_.read(at, bytes_.data(), bytes_.size())) {
      bytes_.clear();
      return nullptr;
    }
    start_ = at;
    return bytes_.data();
  }

 private:
  const ChainSource& source_;
  uint64_t start_ = 0;
  std::vector<uint8_t> bytes_;
};

// Follows the chain from `next` to its end, adding its pages to `out`.
ZERR follow(const ChainSource& source, uint64_t next, Chain& out) {
  const uint64_t size = source.size;
  const int count_width = out.big_tiff ? 8 : 2;
  const uint64_t entry = out.big_tiff ? 20 : 12;
  const int link_width = out.link_width();
  // The directories met on this walk. One that links back into the pages
  // known before leads on to the last of them, whose link leads here
  // again: a loop is found among these alone.
  std::unordered_set<uint64_t> seen;
  Window window(source);
  size_t ahead = kDirectoryRead;
  while (next != 0) {
    if (out.pages.size() >= kMaxPages || !seen.insert(next).second) return kBadHeader;
    if (next > size || size - next < static_cast<uint64_t>(count_width)) return kBadHeader;
    const uint8_t* bytes = window.get(next, count_width, ahead);
    if (bytes == nullptr) return ZERR_READ;
    const uint64_t count = decode(bytes, count_width, out.big_endian);
    // A directory without entries describes no page: a page added after it
    // would be one no reader finds.
    if (count == 0 || count > (size - next) / entry) return kBadHeader;
    const uint64_t next_at = next + count_width + count * entry;
    if (next_at > size || size - next_at < static_cast<uint64_t>(link_width)) return kBadHeader;
    if ((bytes = window.get(next_at, link_width, kDirectoryRead)) == nullptr) return ZERR_READ;
    const uint64_t following = decode(bytes, link_width, out.big_endian);
    out.pages.push_back({next, next_at, following});
    const bool near = following > next && following - next <= kNearDirectory;
    ahead = near ? static_cast<size_t>(std::min<uint64_t>(16 * (following - next) + kDirectoryRead, kMostRead))
                 : kDirectoryRead;
    next = following;
  }
  return 0;
}

}  // namespace

ZERR read_chain(const ChainSource& source, Chain* chain) {
  const uint64_t size = source.size;
  uint8_t header[16];
  if (size < 8 || !source.read(0, header, size < 16 ? 8 : 16)) return size < 8 ? kUnknownFormat : ZERR_READ;
  Chain out;
  if (header[0] == 'I' && header[1] == 'I') {
    out.big_endian = false;
  } else if (header[0] == 'M' && header[1] == 'M') {
    out.big_endian = true;
  } else {
    return kUnknownFormat;
  }
  const uint64_t version = decode(header + 2, 2, out.big_endian);
  uint64_t next = 0;
  if (version == 42) {
    next = decode(header + 4, 4, out.big_endian);
  } else if (version == 43 && size >= 16 && decode(header + 4, 2, out.big_endian) == 8) {
    out.big_tiff = true;
    next = decode(header + 8, 8, out.big_endian);
  } else {
    return kUnknownFormat;
  }
  if (ZERR status = follow(source, next, out); status != 0) return status;
  *chain = std::move(out);
  return 0;
}

ZERR extend_chain(const ChainSource& source, Chain* chain) {
  const uint64_t size = source.size;
  const int width = chain->link_width();
  const uint64_t link_at = chain->pages.empty() ? chain->first_link_at() : chain->pages.back().next_at;
  uint8_t link[8];
  if (link_at > size || size - link_at < static_cast<uint64_t>(width)) return kBadHeader;
  if (!source.read(link_at, link, width)) return ZERR_READ;
  // The chain grows in place; a failure leaves it as it was.
  const size_t known = chain->pages.size();
  const uint64_t last_next = known != 0 ? chain->pages.back().next : 0;
  const uint64_t next = decode(link, width, chain->big_endian);
  if (known != 0) chain->pages.back().next = next;
  if (ZERR status = follow(source, next, *chain); status != 0) {
    chain->pages.resize(known);
    if (known != 0) chain->pages.back().next = last_next;
    return status;
  }
  return 0;
}

}  // namespace zflt::tiffdoc
