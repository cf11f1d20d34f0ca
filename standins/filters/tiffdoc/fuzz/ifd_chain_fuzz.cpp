// Any bytes as a multi-page TIFF file: the chain of its directories is
// read without a read outside the file, and what is read holds together;
// a chain known up to a page and followed on from there is the same chain,
// and one whose walk fails is left as it was.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ifd_chain.h"

namespace {

using zflt::tiffdoc::Chain;
using zflt::tiffdoc::ChainSource;

bool same(const Chain& a, const Chain& b) {
  if (a.pages.size() != b.pages.size()) return false;
  for (size_t i = 0; i < a.pages.size(); ++i) {
    if (a.pages[i].ifd != b.pages[i].ifd || a.pages[i].next_at != b.pages[i].next_at ||
        a.pages[i].next != b.pages[i].next)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ChainSource source{size, [&](uint64_t offset, void* buffer, size_t bytes) {
                             if (offset > size || bytes > size - offset) std::abort();  // a read outside the file
                             std::memcpy(buffer, data + offset, bytes);
                             return true;
                           }};
  Chain chain;
  if (zflt::tiffdoc::read_chain(source, &chain) != 0) return 0;
  if (chain.pages.size() > zflt::tiffdoc::kMaxPages) std::abort();
  for (size_t i = 0; i < chain.pages.size(); ++i) {
    const Chain::Link& link = chain.pages[i];
    if (link.ifd >= size || link.next_at < link.ifd || link.next_at + chain.link_width() > size) std::abort();
    if (link.next != (i + 1 < chain.pages.size() ? chain.pages[i + 1].ifd : 0)) std::abort();
  }
  Chain known = chain;
  known.pages.resize(chain.pages.size() / 2);
  const Chain before = known;
  // Followed on in a file cut short by its last byte: a walk that fails
  // leaves the chain it was given as it was.
  const ChainSource cut{size - 1, [&](uint64_t offset, void* buffer, size_t bytes) {
                          if (offset > size - 1 || bytes > size - 1 - offset) std::abort();
                          std::memcpy(buffer, data + offset, bytes);
                          return true;
                        }};
  if (zflt::tiffdoc::extend_chain(cut, &known) != 0 && !same(known, before)) std::abort();
  known = before;
  if (zflt::tiffdoc::extend_chain(source, &known) != 0 || !same(known, chain)) std::abort();
  return 0;
}
