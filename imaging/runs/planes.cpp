// Planar and interleaved three-sample lines.

#include "runs/planes.h"

#include <algorithm>

namespace imglib::runs {

// Both directions treat the planar side as three planes of n bytes and move one pixel a step, with
// n taken from the smaller span.
void planar_to_interleaved(std::span<const uint8_t> planar, std::span<uint8_t> interleaved) {
  const size_t n = std::min(planar.size(), interleaved.size()) / 3;
  const uint8_t* a = planar.data();
  const uint8_t* b = a + n;
  const uint8_t* c = b + n;
  uint8_t* out = interleaved.data();
  for (size_t i = 0; i < n; ++i, out += 3) {
    out[0] = a[i];
    out[1] = b[i];
    out[2] = c[i];
  }
}

void interleaved_to_planar(std::span<const uint8_t> interleaved, std::span<uint8_t> planar) {
  // For 7 bytes n is 2: the planes start at 0, 2 and 4, and byte 6 is not written.
  const size_t n = std::min(planar.size(), interleaved.size()) / 3;
  const uint8_t* in = interleaved.data();
  uint8_t* a = planar.data();
  uint8_t* b = a + n;
  uint8_t* c = b + n;
  for (size_t i = 0; i < n; ++i, in += 3) {
    a[i] = in[0];
    b[i] = in[1];
    c[i] = in[2];
  }
}

}  // namespace imglib::runs
