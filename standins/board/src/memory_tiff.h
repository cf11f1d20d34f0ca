#pragma once
// A TIFF file in memory for libtiff: read from given bytes or written into
// a growing buffer.

#include <tiffio.h>

#include <cstdint>
#include <vector>

namespace acbboard {

class MemoryTiff {
 public:
  MemoryTiff() = default;
  explicit MemoryTiff(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  MemoryTiff(const MemoryTiff&) = delete;
  MemoryTiff& operator=(const MemoryTiff&) = delete;

  // "r" or "w"; the handle stays valid while this object lives.
  TIFF* open(const char* mode);
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  void reserve(size_t bytes) { bytes_.reserve(bytes); }

 private:
  static tmsize_t read(thandle_t h, void* buffer, tmsize_t size);
  static tmsize_t write(thandle_t h, void* buffer, tmsize_t size);
  static toff_t seek(thandle_t h, toff_t offset, int whence);
  static int close(thandle_t);
  static toff_t size(thandle_t h);
  static int map(thandle_t, void**, toff_t*) { return 0; }
  static void unmap(thandle_t, void*, toff_t) {}

  std::vector<uint8_t> bytes_;
  uint64_t at_ = 0;
};

}  // namespace acbboard
