#pragma once
// The "Segment" method of the dynamic thresholding: a diagnostic that writes
// the mean and the deviation of blocks of the gray page as 8-bit gray
// images ("avgmat.pcx", "stdevmat.pcx") and an empty "imgstats.dat" into
// the log directory, and leaves the page white.

#include <cstdint>
#include <string>
#include <vector>

#include "core/image_object.h"

namespace imglib::threshold {

// A table of rows x columns signed values.
struct Matrix {
  DWORD rows = 0;
  DWORD columns = 0;
  std::vector<int32_t> values;
  int32_t& at(DWORD r, DWORD c) { return values[size_t{r} * columns + c]; }
  int32_t at(DWORD r, DWORD c) const { return values[size_t{r} * columns + c]; }
};

// The means and deviations of the blocks of `width` x `height` pixels
// (the last row and column of blocks hold what is left), deviations
// scaled to 0 to 255.
void block_stats(const IPLImage& gray, DWORD width, DWORD height, Matrix& means, Matrix& deviations);

// The log directory: "Zivra200.ini" [Defaults] LogDirectory, else
// [Defaults] Directory, with a backslash added; empty for the current
// directory.
std::string log_directory();

// Writes the table's low bytes as an 8-bit gray image to `path` + ".pcx"
// through the storage filter with identifier 3.
ZERR DumpMatrixImage(const Matrix& table, const std::string& path);

// The whole method on the gray page: reads and writes back "Region Stats"
// SubRegionWidth and SubRegionHeight (-1 each by default); -1 for a block
// side below 1 or a statistics file that cannot be made.
ZERR region_stats_dump(const IPLImage& gray);

}  // namespace imglib::threshold
