#pragma once
// Physical pages of locked caller memory, as the bus's DMA reaches them.

#include <cstddef>
#include <cstdint>

namespace zwin::kernel {

// Copies between host memory at a physical address and `data`; false, with
// nothing moved, when any byte is not in a locked page.
bool physical_copy(uint64_t physical, void* data, size_t bytes, bool to_host);

}  // namespace zwin::kernel
