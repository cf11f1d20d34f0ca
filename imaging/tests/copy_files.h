#pragma once
// Files and descriptors of the copy tests: TIFF pages written and read by
// libtiff, and descriptors of the TIFF filter that delete themselves.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "filterhub.h"
#include "ipl/context.h"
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

// The image of an in-memory descriptor as a Picture: the descriptor is
// first asked for raw lines; colour comes back red, green, blue. An empty
// picture when there is no image.
Picture memory_picture(ImageDesc memory);

// The TIFF filter, loaded once from the output folder.
STORAGEPROC tiff_filter();

// Points [Defaults] FilterPath of "Zivra200.ini" at the build's output
// folder, where the filters are.
void point_filter_path();

// A test with the library open, the TIFF filter loaded and one settings
// object.
class CopyTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void set(DWORD id, DWORD v);
  DWORD get(DWORD id);
  HIPLSETTINGS settings_ = 0;
};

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
