// The barcode test pages of one seed written as P4 files, with pages.tsv
// (file, the peer's format) and truth.tsv (file, form, symbology, then the
// module's and the peer's text of each symbol).
// Usage: barcode_pages FOLDER [SEED [DPI]]  (DPI 200, 300 or 400)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "symbol_pages.h"

int main(int argc, char** argv) {
  const int dpi = argc == 4 ? std::atoi(argv[3]) : 300;
  if (argc < 2 || argc > 4 || (dpi != 200 && dpi != 300 && dpi != 400)) {
    std::fprintf(stderr, "usage: barcode_pages FOLDER [SEED [DPI]]  (DPI 200, 300 or 400)\n");
    return 2;
  }
  const std::string folder = argv[1];
  const unsigned seed = argc >= 3 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 1;
  const auto pages = barpages::make_pages(seed, dpi);
  if (pages.empty()) return 1;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !barpages::write_folder(pages, folder)) {
    std::fprintf(stderr, "barcode_pages: cannot write the pages into %s\n", folder.c_str());
    return 1;
  }
  std::printf("%zu pages in %s\n", pages.size(), folder.c_str());
  return 0;
}
