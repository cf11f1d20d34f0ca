#pragma once
// Memory that belongs to the kernel host (pool blocks, device windows): the
// ranges a caller's pointer must not reach.

#include <cstddef>
#include <cstdint>

namespace zwin::kernel {

void add_kernel_range(const void* begin, size_t bytes);
void remove_kernel_range(const void* begin);
bool overlaps_kernel_range(const void* begin, size_t bytes);
size_t kernel_range_count();

}  // namespace zwin::kernel
