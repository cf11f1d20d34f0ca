#pragma once
// The chain of image file directories (pages) of a TIFF file, classic or
// BigTIFF, read and relinked in place: the document filter takes a page out
// of its file or puts a new one at its place by changing links only.

#include <cstdint>
#include <functional>
#include <vector>

#include "filter_file.h"
#include "zerr.h"

namespace zflt::tiffdoc {

struct Chain {
  bool big_endian = false;
  bool big_tiff = false;
  struct Link {
    uint64_t ifd;      // offset of the directory
    uint64_t next_at;  // offset of its link to the next one
    uint64_t next;     // that link as stored
  };
  std::vector<Link> pages;

  int link_width() const { return big_tiff ? 8 : 4; }
  uint64_t first_link_at() const { return big_tiff ? 8 : 4; }
};

// Where a chain is read from: the file's size and reads of exact byte
// ranges of it.
struct ChainSource {
  uint64_t size = 0;
  std::function<bool(uint64_t offset, void* buffer, size_t bytes)> read;
};

// The most pages a document holds.
inline constexpr size_t kMaxPages = 65535;

// Reads the chain: -136 when the file is no TIFF file, -14 when a link
// leaves the file, a directory is empty or runs past the file's end, or the
// chain loops or holds more than kMaxPages pages; -12 when it cannot be
// read.
ZERR read_chain(const File& file, Chain* chain);
ZERR read_chain(const ChainSource& source, Chain* chain);

// Follows a chain read before on from its last page (from the header when
// it has none), as a page added after the last one leaves it: only the new
// pages are read. Statuses as read_chain.
ZERR extend_chain(const File& file, Chain* chain);
ZERR extend_chain(const ChainSource& source, Chain* chain);

// Links the directories in `order` (indexes into chain.pages), the first
// from the header; only the links that change are written. -13 on failure.
ZERR link_chain(const File& file, const Chain& chain, const std::vector<size_t>& order);

// The header of a little-endian classic TIFF file without pages.
ZERR write_empty_header(const File& file);

}  // namespace zflt::tiffdoc
