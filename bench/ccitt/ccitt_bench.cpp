// Codes and decodes the 300- and 600-dpi page fixtures with our line coders
// and with libtiff's fax codec, both starting from (or ending in) raw 1-bit
// rows and keeping everything in memory, and prints one line per figure:
//   <name> ours_ms=<x> libtiff_ms=<y> ratio=<x/y>
// `ccitt_bench --once FIXTURE CODING ours|libtiff` decodes the fixture
// (page-300.tif, page-600.tif) coded that way (g4, g3_1d ...) once with
// callgrind's collection on around the decode only:
//   valgrind --tool=callgrind --collect-atstart=no ccitt_bench --once ...
// counts the instructions of the decode alone.

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ccitt_stream.h"
#include "fax_figures.h"
#include "ratio_report.h"

namespace {

using namespace imgtest;

std::vector<uint8_t> encode(const Page& page, const CcittCoding& c) { return ccitt_encode(page, c.format, c.k_factor); }

bool decode(const std::vector<uint8_t>& coded, const CcittCoding& c, Page& page) {
  return ccitt_decode_page(coded, c.format, page);
}

// One decode of one side, counted by callgrind when run under it.
int once(const std::string& fixture, const std::string& coding, const std::string& side) {
  const Page page = fixture_page(fixture);
  for (const CcittCoding& c : kCcittCodings) {
    if (page.height == 0 || coding != c.name) continue;
    const std::vector<uint8_t> ours = encode(page, c), theirs = tiff_encode(page, c.tags);
    Page out(page.width, page.height);
    std::vector<uint8_t> rows(page.bits.size());
    CALLGRIND_TOGGLE_COLLECT;
    const bool ok = side == "ours" ? decode(ours, c, out) : tiff_decode_strip(theirs, rows);
    CALLGRIND_TOGGLE_COLLECT;
    const bool same = side == "ours" ? out.bits == page.bits : rows == page.bits;
    std::printf("%s %s %s %s\n", fixture.c_str(), coding.c_str(), side.c_str(), ok && same ? "decoded" : "FAILED");
    return ok && same ? 0 : 1;
  }
  std::fprintf(stderr, "no fixture %s or coding %s\n", fixture.c_str(), coding.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--once") == 0) return once(argv[2], argv[3], argv[4]);
  zbench::register_fax_figures("page-300.tif", "page300", "", encode, decode);
  zbench::register_fax_figures("page-600.tif", "page600", "", encode, decode);
  return zbench::run_with_ratios(argc, argv);
}
