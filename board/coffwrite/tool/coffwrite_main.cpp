// coffwrite: makes the board's files for tests and for loader scripts.
//   coffwrite os <out> [version]       the board OS image
//   coffwrite primitive <out> <0090|017A>  a small relocatable primitive
//   coffwrite font <out> <length>      a font file of that whole length
//   coffwrite lca <out> <bytes>        a programmable-logic bit file
//   coffwrite diag <out>               the older boards' onboard diagnostic program

#include <cstdio>
#include <cstdlib>
#include <string>

#include "coffwrite/coff_writer.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: coffwrite os <out> [version] | primitive <out> <0090|017A> | font <out> <length> | "
               "lca <out> <bytes> | diag <out>\n");
  return 2;
}

coffwrite::Object primitive(uint16_t target) {
  using namespace coffwrite;
  bool bits = target == kTargetBitAddressed;
  Object o;
  o.target = target;
  o.entry = 0;
  std::vector<uint8_t> code(64, 0);
  Section text{".text", 0, 0, 0, code, true, {}, kText};
  Section data{".data", bits ? 0x200u : 0x40u, bits ? 0x200u : 0x40u, 0, std::vector<uint8_t>(16, 0), true, {}, kData};
  data.relocations.push_back({data.virtual_address, 0, uint16_t(bits ? 17 : 31), false});
  o.sections = {text, data};
  o.symbols = {{"_entry", 0, 1, 2, 0}};
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string kind = argv[1];
  std::string out = argv[2];
  std::vector<uint8_t> bytes;
  if (kind == "os") {
    bytes = coffwrite::write_object(coffwrite::os_image(uint16_t(argc > 3 ? std::strtoul(argv[3], nullptr, 0) : 0x0100)));
  } else if (kind == "primitive" && argc > 3) {
    std::string t = argv[3];
    if (t != "0090" && t != "017A") return usage();
    bytes = coffwrite::write_object(primitive(t == "0090" ? coffwrite::kTargetBitAddressed : coffwrite::kTargetBytes));
  } else if (kind == "font" && argc > 3) {
    bytes = coffwrite::font_file(uint32_t(std::strtoul(argv[3], nullptr, 0)), 7);
  } else if (kind == "diag") {
    bytes = coffwrite::write_object(coffwrite::diag_program());
  } else if (kind == "lca" && argc > 3) {
    bytes = coffwrite::lca_file(std::strtoul(argv[3], nullptr, 0), 9);
  } else {
    return usage();
  }
  if (!coffwrite::save(out, bytes)) {
    std::fprintf(stderr, "coffwrite: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
