#pragma once
// A straight run of 8-bit palette indexes expanded into 3-byte pixels (blue,
// green, red), the road of a palette bitmap drawn one to one onto a 24-bit
// surface. The processor's widest byte shuffles are chosen at run time;
// every road writes the same bytes.

#include <array>
#include <cstddef>
#include <cstdint>

namespace zwin::ui {

class IndexExpander {
 public:
  enum class Road {
    plain,   // a pixel at a time
    avx2,    // 32 at a time where they lie within a window of 32 colours
    avx512,  // 64 at a time through 64-byte byte permutes, any index
  };

  // The roads this processor runs, the widest last. A build with
  // ZV_NO_AVX512 never takes the 64-byte road.
  static bool runs(Road road);
  static Road widest();

  // `rgb`: the packed 0x00RRGGBB colour of every index.
  explicit IndexExpander(const std::array<uint32_t, 256>& rgb, Road road = widest());

  // Writes the 3 x n bytes of the pixels of `index[0..n)`, and nothing past
  // them.
  void expand(const uint8_t* index, size_t n, uint8_t* out);

  // The table of the 32 colours from `base` on, a channel a 32-byte row,
  // and whether they are all grays.
  struct Window {
    alignas(32) uint8_t channel[3][32];
    int base = -1;
    bool grays = false;
  };

 private:
  void plain(const uint8_t* index, size_t n, uint8_t* out) const;
  void set_window(int base);

  const std::array<uint32_t, 256>& rgb_;
  Road road_;
  alignas(64) uint8_t channels_[3][256];  // the 64-byte road's tables
  Window window_;                         // the 32-byte road's
};

}  // namespace zwin::ui
