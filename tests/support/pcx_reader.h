#pragma once
// netpbm's pcxtoppm as the judge of PCX files: the gray picture a file
// holds, when every pixel it reads has equal red, green and blue.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "processes.h"

namespace ztest {

struct GrayPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // line after line
  std::string problem;          // empty when the file read as a gray picture
};

inline GrayPicture read_pcx_gray(const std::string& path) {
  GrayPicture out;
  std::string ppm;
  if (run_program({"/bin/sh", "-c", "pcxtoppm '" + path + "' 2>/dev/null"}, &ppm) != 0) {
    out.problem = "pcxtoppm refused the file";
    return out;
  }
  std::istringstream in(ppm);
  std::string magic;
  int max = 0;
  in >> magic >> out.width >> out.height >> max;
  in.get();
  if (magic != "P6" || max != 255) {
    out.problem = "pcxtoppm gave no 8-bit P6 picture";
    return out;
  }
  const size_t start = static_cast<size_t>(in.tellg());
  const size_t count = size_t{out.width} * out.height;
  if (ppm.size() - start != count * 3) {
    out.problem = "pcxtoppm gave " + std::to_string(ppm.size() - start) + " bytes of pixels";
    return out;
  }
  out.pixels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const auto* rgb = reinterpret_cast<const uint8_t*>(ppm.data() + start + 3 * i);
    if (rgb[0] != rgb[1] || rgb[1] != rgb[2]) {
      out.problem = "pixel " + std::to_string(i) + " is not gray";
      return out;
    }
    out.pixels[i] = rgb[0];
  }
  return out;
}

}  // namespace ztest
