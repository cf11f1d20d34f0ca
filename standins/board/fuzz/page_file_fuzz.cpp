// Any bytes as a page image file: the readers give a page of the shape
// they claim, or nothing.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "acbboard/page_stack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::optional<acbboard::PageImage> page = acbboard::read_page_bytes(bytes);
  if (page) {
    if (page->data.size() != size_t{page->stride} * page->height) std::abort();
    if (page->stride != acbboard::page_stride(page->width, page->bits, page->samples)) std::abort();
  }
  return 0;
}
