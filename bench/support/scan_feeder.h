#pragma once
// The paper of the scan benchmarks: a few distinct generated pages that a
// stack cycles through, and a folder of netpbm files made of them that the
// scanner stand-in reads as its feeder (slot key ScannerPages).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "acbboard/page_stack.h"

namespace zbench {

// Pages 1 to `count` of the stand-in's generator, one sample a pixel.
inline std::vector<acbboard::PageImage> distinct_pages(int count, uint32_t width, uint32_t height, uint16_t bits) {
  std::vector<acbboard::PageImage> pages;
  for (int n = 0; n < count; ++n) pages.push_back(acbboard::generated_page(n + 1, width, height, bits, 1));
  return pages;
}

// The page of a side of the stack: sheet n (from 0) carries sides 2n and
// 2n + 1, the pages cycling.
inline const acbboard::PageImage& side_page(const std::vector<acbboard::PageImage>& pages, int side) {
  return pages[static_cast<size_t>(side) % pages.size()];
}

// A page as a netpbm file: P4 (1 bit) or P5 (8 bits).
inline void write_netpbm(const std::string& path, const acbboard::PageImage& page) {
  std::ofstream out(path, std::ios::binary);
  const bool bitonal = page.bits == 1;
  out << (bitonal ? "P4\n" : "P5\n") << page.width << ' ' << page.height << (bitonal ? "\n" : "\n255\n");
  const size_t line = bitonal ? (page.width + 7) / 8 : page.width;
  for (uint32_t y = 0; y < page.height; ++y)
    out.write(reinterpret_cast<const char*>(page.data.data()) + size_t{y} * page.stride, std::streamsize(line));
}

// The folder of a stack of `sheets` sheets with backs: "sheet-001.pbm" and
// "sheet-001-back.pbm" ... (".pgm" for gray pages), sheet n (from 1) holding
// sides 2n - 2 and 2n - 1 (side_page). Each distinct page is written once;
// the sheets are hard links to it.
inline std::string write_feeder(const std::string& folder, const std::vector<acbboard::PageImage>& pages,
                                int sheets) {
  std::filesystem::create_directories(folder);
  const char* ext = pages.front().bits == 1 ? ".pbm" : ".pgm";
  std::vector<std::string> files;
  for (size_t n = 0; n < pages.size(); ++n) {
    files.push_back(folder + "/page-" + std::to_string(n) + ext);
    write_netpbm(files.back(), pages[n]);
  }
  for (int sheet = 1; sheet <= sheets; ++sheet) {
    char front[32], back[32];
    std::snprintf(front, sizeof front, "/sheet-%03d%s", sheet, ext);
    std::snprintf(back, sizeof back, "/sheet-%03d-back%s", sheet, ext);
    std::filesystem::create_hard_link(files[size_t(2 * sheet - 2) % files.size()], folder + front);
    std::filesystem::create_hard_link(files[size_t(2 * sheet - 1) % files.size()], folder + back);
  }
  for (const std::string& file : files) std::filesystem::remove(file);
  return folder;
}

}  // namespace zbench
