// Small code objects, font files, programmable-logic bit files and the board
// OS image.

#include <algorithm>
#include <cstdio>

#include "coffwrite/coff_writer.h"

namespace coffwrite {
namespace {

// Builds the board's files in memory from seeded filler, then sets the header fields, marks and
// pointers that give a file its kind. The two program images come back as Object descriptions that
// the caller passes to write_object; the small code object is already written out, and font and
// logic files are plain bytes. Only save touches the disk.
constexpr uint32_t kFontHeader = 60;
constexpr uint16_t kFontMagic = 0xABCD;

// A linear congruential sequence wrapping at 32 bits, so equal seeds give equal bytes; bits 16 to
// 23 are taken because the low bits repeat quickly.
std::vector<uint8_t> pattern(size_t bytes, uint8_t seed) {
  std::vector<uint8_t> b(bytes);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& v : b) {
    x = x * 1103515245u + 12345u;
    v = static_cast<uint8_t>(x >> 16);
  }
  return b;
}

void put_be16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
void put_be32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  put_be16(b, at, uint16_t(v >> 16));
  put_be16(b, at + 2, uint16_t(v));
}

}  // namespace

std::vector<uint8_t> code_object(uint8_t seed, size_t code_bytes) {
  Object o;
  std::vector<uint8_t> code(code_bytes);
  for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(seed + i);
  o.sections = {{".text", 0, 0, 0, code, true, {}, kText}};
  o.symbols = {{"_start", 0, 1, 2, 0}};
  return write_object(o);
}

std::vector<uint8_t> font_file(uint32_t length, uint8_t seed) {
  // A length under 60 still yields a full header, though the length field keeps the smaller
  // number.
  std::vector<uint8_t> f = pattern(std::max<uint32_t>(length, kFontHeader), seed);
  for (uint32_t i = 0; i < kFontHeader; ++i) f[i] = 0;
  f[0] = uint8_t(kFontMagic);
  f[1] = uint8_t(kFontMagic >> 8);
  for (int i = 0; i < 4; ++i) f[4 + i] = uint8_t(length >> (8 * i));
  return f;
}

std::vector<uint8_t> lca_file(size_t bytes, uint8_t seed) { return pattern(bytes, seed); }

Object os_image(uint16_t version, const OsImageLayout& l) {
  Object o;
  o.target = kTargetBytes;
  o.big_endian = true;
  o.entry = 4;
  Section text{".text", 0, 0, 0, pattern(256, 1), true, {}, kText};
  // The relocation's address, 8, is the offset of the pointer stored below, so the two must change
  // together.
  Section data{".data", 0x100, 0x100, 0, pattern(64, 2), true, {{8, 0, 31}}, kData};
  put_be32(data.data, 8, 0x10);  // a pointer into .text, relocated to the load address
  Section bss{".bss", 0x140, 0x140, 0x40, {}, false, {}, kBss};
  Section consts{".const", 0x180, 0x180, 0, pattern(32, 3), true, {}, kData};
  Section stack{".stack", 0x1A0, 0x1A0, 0x60, {}, false, {}, kBss};

  // The control blocks, from the SCB to the end of the HRB's common part.
  std::vector<uint8_t> blocks(l.hrb + 32 - l.scb, 0);
  // Offsets are distances from the SCB, which must therefore be the lowest address: by default the
  // buffer is 0x140 bytes and the HRB mark lands at 0x120.
  put_be16(blocks, 0, 0xAAAA);
  put_be16(blocks, 2, version);
  put_be32(blocks, 20, l.options);
  put_be32(blocks, 24, l.hcb);
  put_be32(blocks, 28, l.hrb);
  put_be16(blocks, l.options - l.scb, 0xABAB);
  put_be16(blocks, l.hcb - l.scb, 0xABCD);
  put_be16(blocks, l.hrb - l.scb, 0xABCE);
  Section fixed{"blocks", l.scb, l.scb, 0, blocks, true, {}, kData};

  o.sections = {text, data, bss, consts, stack, fixed};
  o.symbols = {{"_start", 0, 1, 2, 0}};
  return o;
}

Object diag_program() {
  Object o;
  o.target = kTargetBitAddressed;
  o.entry = 0;
  std::vector<uint8_t> code = pattern(120, 5);
  // The minus one drops the terminating zero, so eight characters replace the first filler bytes.
  std::copy(kDiagMarker, kDiagMarker + sizeof kDiagMarker - 1, code.begin());
  Section text{".text", 0, 0, 0, code, true, {}, kText};
  Section data{".data", 0x400, 0x400, 0, pattern(16, 6), true, {}, kData};
  o.sections = {text, data};
  o.symbols = {{"_diag", 0, 1, 2, 0}};
  return o;
}

bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close runs even after a short write, and its result counts because buffered bytes may fail
  // only when flushed.
  return std::fclose(f) == 0 && ok;
}

}  // namespace coffwrite
