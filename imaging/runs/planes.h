#pragma once
// Three-sample lines between planar order (all first samples, then all
// second, then all third) and interleaved order (the three samples of each
// pixel together). With n = bytes / 3, interleaved byte 3i + k is planar byte
// k x n + i; a remainder of bytes / 3 is left alone.

#include <cstdint>
#include <span>

namespace imglib::runs {

// Both spans have the same size and do not overlap.
void planar_to_interleaved(std::span<const uint8_t> planar, std::span<uint8_t> interleaved);
void interleaved_to_planar(std::span<const uint8_t> interleaved, std::span<uint8_t> planar);

}  // namespace imglib::runs
