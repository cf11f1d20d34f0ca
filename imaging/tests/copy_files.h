#pragma once
// Files and descriptors of the copy tests: TIFF pages written and read by
// libtiff, and descriptors of the TIFF filter that delete themselves.

#include <cstdint>
#include <string>
#include <vector>

#include "filterhub.h"
#include "win/types.h"

namespace copytest {

// A page as libtiff gives it: 1 bit (first pixel in the top bit, 1 black),
// 8-bit gray or 3 bytes a pixel in red, green, blue.
struct Picture {
  unsigned width = 0, height = 0, samples = 1, bits = 1;
  std::vector<uint8_t> data;  // rows of row_bytes()
  size_t row_bytes() const { return (size_t{width} * samples * bits + 7) / 8; }
  bool operator==(const Picture&) const = default;
};

enum class Coding { none, g4 };

// Writes a single-strip TIFF page (bitonal pages min-is-white); `raw_g4`
// stores those coded bytes as the strip instead of coding the picture.
void write_tiff(const std::string& path, const Picture& picture, Coding coding,
                const std::vector<uint8_t>* raw_g4 = nullptr, unsigned rows_per_strip = 0);
Picture read_tiff(const std::string& path, uint16_t* compression = nullptr);

// The TIFF filter, loaded once from the output folder.
STORAGEPROC tiff_filter();

class Desc {
 public:
  Desc();
  ~Desc();
  Desc(const Desc&) = delete;
  Desc& operator=(const Desc&) = delete;
  ImageDesc get() const { return d_; }
  operator ImageDesc() const { return d_; }
  void set(DWORD id, DWORD value);
  DWORD attr(DWORD id) const;
  // Opens `path` for reading, or creates it for writing.
  ZERR open(const std::string& path);
  ZERR create(const std::string& path, DWORD format, DWORD flags);

 private:
  ImageDesc d_ = 0;
  std::string path_;
};

}  // namespace copytest
