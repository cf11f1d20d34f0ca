// coffwrite: makes the board's files for tests and for loader scripts.
//   coffwrite os <out> [version]       the board OS image
//   coffwrite primitive <out> <0090|017A>  a small relocatable primitive
//   coffwrite font <out> <length>      a font file of that whole length
//   coffwrite lca <out> <bytes>        a programmable-logic bit file
//   coffwrite diag <out>               the older boards' onboard diagnostic program

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "coffwrite/coff_writer.h"
#include "command_line.h"
#include "win/file_replacement.h"

namespace {

constexpr zvcli::Usage kUsage{
    "coffwrite",
    "coffwrite os <out> [version] | primitive <out> <0090|017A> | font <out> <length> | lca <out> <bytes> | "
    "diag <out>\n"
    "  os <out> [version]             the board OS image, of that version (default 0x0100)\n"
    "  primitive <out> <0090|017A>    a small relocatable primitive for the bit-addressed (0090) or the\n"
    "                                 byte-addressed (017A) processor\n"
    "  font <out> <length>            a font file of that whole length in bytes\n"
    "  lca <out> <bytes>              a programmable-logic bit file of that many bytes\n"
    "  diag <out>                     the older boards' onboard diagnostic program\n"
    "  Numbers are decimal, or hexadecimal after 0x."};

// A whole number of the command line (decimal, or hexadecimal after 0x).
bool number(const char* text, unsigned long max, unsigned long& value) {
  if (*text == '\0' || *text == '-' || *text == '+') return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoul(text, &end, 0);
  return errno == 0 && *end == '\0' && value <= max;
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

// The file's bytes for the kind and its arguments; empty with the reason in
// `wrong` for a command line that names none.
std::vector<uint8_t> make(int argc, char** argv, std::string& wrong) {
  const std::string kind = argv[1];
  const int extra = argc - 3;
  unsigned long value = 0;
  if (kind == "os" && extra <= 1) {
    if (extra == 1 && !number(argv[3], 0xFFFF, value)) {
      wrong = std::string("not a version: ") + argv[3];
      return {};
    }
    return coffwrite::write_object(coffwrite::os_image(uint16_t(extra == 1 ? value : 0x0100)));
  }
  if (kind == "primitive" && extra == 1) {
    const std::string t = argv[3];
    if (t != "0090" && t != "017A") {
      wrong = "the processor is 0090 or 017A, not " + t;
      return {};
    }
    return coffwrite::write_object(primitive(t == "0090" ? coffwrite::kTargetBitAddressed : coffwrite::kTargetBytes));
  }
  if (kind == "font" && extra == 1) {
    if (!number(argv[3], 0xFFFFFFFF, value)) {
      wrong = std::string("not a length: ") + argv[3];
      return {};
    }
    return coffwrite::font_file(uint32_t(value), 7);
  }
  if (kind == "lca" && extra == 1) {
    if (!number(argv[3], 0xFFFFFFFF, value)) {
      wrong = std::string("not a byte count: ") + argv[3];
      return {};
    }
    return coffwrite::lca_file(value, 9);
  }
  if (kind == "diag" && extra == 0) return coffwrite::write_object(coffwrite::diag_program());
  wrong = "unknown file kind or wrong arguments: " + kind;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  if (argc < 3) return zvcli::bad_usage(kUsage, "a file kind and an output file are needed");
  std::string wrong;
  const std::vector<uint8_t> bytes = make(argc, argv, wrong);
  if (!wrong.empty()) return zvcli::bad_usage(kUsage, wrong);
  const std::string out = argv[2];
  // The file takes its place whole, or the old one stays.
  const std::string_view whole(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!zwin::WriteFileReplacing(out.c_str(), whole)) return zvcli::output_failed(kUsage, out);
  return 0;
}
