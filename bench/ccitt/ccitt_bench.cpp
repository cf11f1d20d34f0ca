// Codes and decodes the 300- and 600-dpi page fixtures with our line coders
// and with libtiff's fax codec, both starting from (or ending in) raw 1-bit
// rows and keeping everything in memory, and prints one line per figure:
//   <name> ours_ms=<x> libtiff_ms=<y> ratio=<x/y>

#include "ccitt_stream.h"
#include "fax_figures.h"
#include "ratio_report.h"

namespace {

using namespace imgtest;

std::vector<uint8_t> encode(const Page& page, const CcittCoding& c) { return ccitt_encode(page, c.format, c.k_factor); }

bool decode(const std::vector<uint8_t>& coded, const CcittCoding& c, Page& page) {
  return ccitt_decode_page(coded, c.format, page);
}

}  // namespace

int main(int argc, char** argv) {
  zbench::register_fax_figures("page-300.tif", "page300", "", encode, decode);
  zbench::register_fax_figures("page-600.tif", "page600", "", encode, decode);
  return zbench::run_with_ratios(argc, argv);
}
