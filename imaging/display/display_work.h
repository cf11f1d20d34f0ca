#pragma once
// The work buffers and tables that the display keeps with an image between
// calls: the band buffer, the column tables of the bitonal and multi-bit
// roads with the values each was built for, and the rows the bitonal road
// counts gray into. They are made on the image's first display and freed
// with the image.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace imglib {

struct DisplayCache {
  // Bytes of the band buffer: no band is ever larger.
  static constexpr size_t kBandBytes = 50000;
  std::vector<uint8_t> band;

  // Bitonal road: the display position (in sub-pixels) of every source
  // column 0 to width, for (width, N, M).
  std::vector<uint32_t> run_columns;
  uint32_t run_key[3] = {0, 0, 0};
  // Sub-pixel counts of the display line being built in gray, and mirrored
  // runs.
  std::vector<uint16_t> counts;
  std::vector<uint32_t> runs;

  // Multi-bit road: the source byte offset of every band column, for
  // (width, band width, N, M, left, bytes a pixel).
  std::vector<uint32_t> source_columns;
  uint32_t column_key[6] = {0, 0, 0, 0, 0, 0};
};

// The owner of an image's display cache, kept in the image object.
class DisplayWork {
 public:
  DisplayWork() = default;
  ~DisplayWork();
  DisplayWork(DisplayWork&& other) noexcept : cache_(std::exchange(other.cache_, nullptr)) {}
  DisplayWork& operator=(DisplayWork&& other) noexcept;
  DisplayWork(const DisplayWork&) = delete;
  DisplayWork& operator=(const DisplayWork&) = delete;

  // The cache, made on first use with its band buffer; null when memory is
  // short.
  DisplayCache* get();

 private:
  DisplayCache* cache_ = nullptr;
};

}  // namespace imglib
