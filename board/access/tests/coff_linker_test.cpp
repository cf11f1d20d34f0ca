// The object-file linker against an in-memory board: every relocation type
// of both targets, chunks with carried fields, autoinitialisation, .bss,
// the board OS rule, the size query, messages, and hostile files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/coff_format.h"
#include "link/coff_linker.h"
#include "coff_test_board.h"
#include "link/link_load.h"
#include "coffwrite/coff_writer.h"

namespace {

using acbaccess::LoaderText;
using acbaccess::coff::link_object;
using acbaccess::coff::LinkResult;
using acbaccess::coff::MemorySource;
using acbaccess::coff::object_size;
using acbaccess::coff::ObjectSize;
using acbtest::MemoryBoard;
using coffwrite::Object;
using coffwrite::Relocation;
using coffwrite::Section;
using coffwrite::Symbol;

// The two targets differ in what an address counts: bits for kBits, bytes for kBytes. Offsets in
// these tests are therefore scaled by units() before they go into an object or a board call.
constexpr uint16_t kBits = coffwrite::kTargetBitAddressed;
constexpr uint16_t kBytes = coffwrite::kTargetBytes;
constexpr AcbStatus kInvalid = acbaccess::coff::kStatusInvalidObject;

// Board memory of 2 MB from address 0; the hostile files need less.
constexpr size_t kBoardBytes = 0x200000;
// Each call of link() builds a new board, and the bit-flip test links eight times for each byte of
// its file, so a 32 KB board keeps that loop short.
constexpr size_t kSmallBoard = 0x8000;
// Address units per byte. A byte offset of 0x100 is address 0x800 on the bit-addressed target and
// 0x100 on the other.
uint32_t units(uint16_t target) { return target == kBits ? 8 : 1; }

// What a link leaves behind, held by value so that a test can look at the board and the messages
// after the source and the text buffer are gone.
struct Linked {
  AcbStatus status;
  MemoryBoard board;
  LinkResult result;
  std::string text;
};

// Runs one link from memory onto a fresh board. The board starts out filled with fill; a value
// other than 0 lets a test tell memory that was zeroed from memory that was never written.
Linked link(const std::vector<uint8_t>& file, uint16_t target, uint32_t load, bool os_load = false, uint8_t fill = 0,
            size_t board_bytes = kBoardBytes) {
  Linked out{0, MemoryBoard(0, board_bytes, units(target), fill), {}, {}};
  MemorySource source(file);
  LoaderText text;
  text.restart(false);
  out.status = link_object(source, load, os_load, out.board, text, &out.result);
  // Copied into a string, because the buffer belongs to the local LoaderText.
  out.text = text.text();
  return out;
}

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> b(n);
  // The step of 7 alone would repeat every 256 bytes. The i >> 8 term moves each block of 256 on
  // by one, so data misplaced by 256 bytes or by a whole chunk shows up: with seed 3, byte 0 is 3,
  // byte 256 is 4 and byte 4096 is 19.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return b;
}

// Overwrites width bytes, at most 4, with the least significant first. The vector has to hold at +
// width bytes already; it is not grown.
void put_le(std::vector<uint8_t>& b, size_t at, uint32_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get_le(const std::vector<uint8_t>& b, size_t at, unsigned width) {
  uint32_t v = 0;
  for (unsigned i = 0; i < width; ++i) v |= uint32_t{b[at + i]} << (8 * i);
  return v;
}

// ---- relocation types ----

enum class Sym { kSectionSymbol, kAbsolute, kSelf, kRemembered };

// One relocation entry and its effect. field and after have the same length and lie at byte 4 of a
// 16-byte section whose other bytes must come through unchanged, so bytes next to a narrow field,
// such as 0x77, show a write that is too wide.
struct TypeCase {
  const char* what;
  uint16_t target;
  uint16_t type;
  bool big_endian;
  Sym sym;
  uint32_t sym_value;          // the symbol's value (absolute) or offset in section 1
  uint32_t index_field;        // the entry's index field for type 28
  std::vector<uint8_t> field;  // the bytes at offset 4 of the section before
  std::vector<uint8_t> after;  // and after the link
};

// The low byte, the low half and the high half of each load address are all nonzero and differ, so
// a wrong width or an exchanged half changes the result. Both addresses lie inside the 2 MB board.
constexpr uint32_t kLoadBits = 0x00A01230;  // bit address, byte 0x140246
constexpr uint32_t kLoadBytes = 0x00141234;

// The amount is normally the load address. Type 5: 0x10 + 0xA01230 = 0xA01240, stored as 40 12 A0.
// Type 24: 0xB00000 - 0xA01230 = 0x0FEDD0. Type 40: the low seven bits give 0x05 + 0x30 = 0x35,
// and the kept bit 7 makes it 0xB5. For PC-relative types the section's own move is taken off: the
// symbol at load + 0x20 leaves 0x20, so 0xF0 becomes 0x10. Type 25 counts that in 16-bit words, so
// 0x20 bits add 2.
const TypeCase kTypeCases[] = {
    {"5 adds to 3 bytes", kBits, 5, false, Sym::kSectionSymbol, 0, 0, {0x10, 0, 0, 0x77}, {0x40, 0x12, 0xA0, 0x77}},
    {"15 adds to 1 byte", kBits, 15, false, Sym::kSectionSymbol, 0, 0, {0x10, 0x77}, {0x40, 0x77}},
    {"16 adds to 2 bytes", kBits, 16, false, Sym::kSectionSymbol, 0, 0, {0x10, 0x00}, {0x40, 0x12}},
    {"17 adds to 4 bytes", kBits, 17, false, Sym::kSectionSymbol, 0, 0, {0x10, 0, 0, 0}, {0x40, 0x12, 0xA0, 0}},
    {"17 big-endian", kBits, 17, true, Sym::kSectionSymbol, 0, 0, {0, 0, 0, 0x10}, {0, 0xA0, 0x12, 0x40}},
    {"15 big-endian takes the unit's last byte", kBits, 15, true, Sym::kSectionSymbol, 0, 0, {0x77, 0x10}, {0x77, 0x40}},
    {"24 subtracts", kBits, 24, false, Sym::kSectionSymbol, 0, 0, {0, 0, 0xB0, 0}, {0xD0, 0xED, 0x0F, 0}},
    {"26 adds between exchanged halves", kBits, 26, false, Sym::kSectionSymbol, 0, 0, {0, 0, 0x10, 0},
     {0xA0, 0x00, 0x40, 0x12}},
    {"32 adds to 2 bytes", kBits, 32, false, Sym::kSectionSymbol, 0, 0, {0x10, 0x00}, {0x40, 0x12}},
    {"33 adds to 1 byte", kBits, 33, false, Sym::kSectionSymbol, 0, 0, {0x10, 0x77}, {0x40, 0x77}},
    {"40 keeps bit 7", kBits, 40, false, Sym::kSectionSymbol, 0, 0, {0x85, 0x77}, {0xB5, 0x77}},
    {"41 keeps bits 9-15", kBits, 41, false, Sym::kSectionSymbol, 0, 0, {0x10, 0xFE}, {0x20, 0xFE}},
    {"42 keeps bits 13-15", kBits, 42, false, Sym::kSectionSymbol, 0, 0, {0x05, 0xE0}, {0x35, 0xF2}},
    {"18 PC-relative 1 byte", kBits, 18, false, Sym::kAbsolute, kLoadBits + 0x20, 0, {0xF0, 0x77}, {0x10, 0x77}},
    {"19 PC-relative 2 bytes", kBits, 19, false, Sym::kAbsolute, kLoadBits + 0x20, 0, {0xF0, 0xFF}, {0x10, 0x00}},
    {"20 PC-relative 4 bytes", kBits, 20, false, Sym::kAbsolute, kLoadBits + 0x20, 0, {0xF0, 0xFF, 0xFF, 0xFF},
     {0x10, 0, 0, 0}},
    {"25 PC-relative in words", kBits, 25, false, Sym::kAbsolute, kLoadBits + 0x20, 0, {0xFE, 0xFF}, {0x00, 0x00}},
    {"19 to the section itself stays", kBits, 19, false, Sym::kSelf, 0, 0, {0xF0, 0xFF}, {0xF0, 0xFF}},
    {"17 to the section itself adds its amount", kBits, 17, false, Sym::kSelf, 0, 0, {0x10, 0, 0, 0},
     {0x40, 0x12, 0xA0, 0}},
    {"17 with amount 0 stays", kBits, 17, false, Sym::kAbsolute, 0, 0, {0x10, 0, 0, 0}, {0x10, 0, 0, 0}},
    {"7 is no type of the target", kBits, 7, false, Sym::kSectionSymbol, 0, 0, {0x10, 0, 0, 0}, {0x10, 0, 0, 0}},
    {"31 adds", kBytes, 31, false, Sym::kSectionSymbol, 0, 0, {0x10, 0, 0, 0}, {0x44, 0x12, 0x14, 0}},
    {"31 big-endian", kBytes, 31, true, Sym::kSectionSymbol, 0, 0, {0, 0, 0, 0x10}, {0, 0x14, 0x12, 0x44}},
    {"31 absolute symbol adds its value", kBytes, 31, false, Sym::kAbsolute, 0x300, 0, {0x10, 0, 0, 0},
     {0x10, 0x03, 0, 0}},
    {"26 adds to bytes 0 and 2", kBytes, 26, false, Sym::kSectionSymbol, 0, 0, {0x10, 0xAA, 0x00, 0xBB},
     {0x44, 0xAA, 0x12, 0xBB}},
    {"27 then 28 put the high half into bytes 0 and 2", kBytes, 28, false, Sym::kRemembered, 0x20, 0x01000000,
     {0x11, 0xAA, 0x22, 0xBB}, {0x14, 0xAA, 0x01, 0xBB}},
    {"17 is no type of the target", kBytes, 17, false, Sym::kSectionSymbol, 0, 0, {0x10, 0, 0, 0}, {0x10, 0, 0, 0}},
};

// A 16-byte section with the field at byte 4, one relocation entry (two for
// type 28: a 27 entry at byte 12 first) and the symbol the entry names.
Object type_object(const TypeCase& c) {
  // For types 27 and 28 the first entry only supplies an amount and the second uses it: 0x01000000
  // from the index field plus the load 0x141234 is 0x01141234. Its high half 0x0114 replaces bytes
  // 0 and 2 of the field with 0x14 and 0x01.
  Object o;
  o.target = c.target;
  o.big_endian = c.big_endian;
  std::vector<uint8_t> data(16, 0x5A);
  std::copy(c.field.begin(), c.field.end(), data.begin() + 4);
  Section text{".text", 0, 0, 0, data, true, {}, coffwrite::kText};
  // The field's place in the units of the target: byte 4 is bit 32.
  uint32_t field_address = c.target == kBits ? 32 : 4;
  // Symbol 0 lies in section 1 and moves with it; symbol 1 is absolute. A self entry also carries
  // index 1, but is marked by its last member as referring to the section itself.
  uint32_t symbol = c.sym == Sym::kSectionSymbol || c.sym == Sym::kRemembered ? 0 : 1;
  if (c.sym == Sym::kRemembered) text.relocations.push_back({c.target == kBits ? 96u : 12u, 0, 27, false});
  text.relocations.push_back({field_address, c.sym == Sym::kRemembered ? c.index_field : symbol, c.type, c.sym == Sym::kSelf});
  o.sections = {text};
  o.symbols = {{"_in", c.sym_value, 1, 2, 0}, {"_abs", c.sym_value, 0, 2, 0}};
  return o;
}

TEST(CoffRelocation, EveryTypeOfBothTargets) {
  // Each case compares all 16 bytes, not just the field. That also proves that a type the target
  // does not know is passed over with status 0, and that a type 27 entry writes nothing at its own
  // address.
  for (const TypeCase& c : kTypeCases) {
    Object o = type_object(c);
    uint32_t load = c.target == kBits ? kLoadBits : kLoadBytes;
    Linked r = link(coffwrite::write_object(o), c.target, load);
    ASSERT_EQ(r.status, 0u) << c.what;
    // The plain placement: the section's bytes at the load address with the
    // field replaced by the expected bytes.
    std::vector<uint8_t> expected = o.sections[0].data;
    std::copy(c.after.begin(), c.after.end(), expected.begin() + 4);
    EXPECT_EQ(r.board.at(load, 16), expected) << c.what;
  }
}

TEST(CoffRelocation, FieldInsideAByteIsWrittenBackAtItsBitPosition) {
  // A 16-bit field at bit 36: bits 4..19 of the bytes from byte 4.
  Object o;
  o.target = kBits;
  std::vector<uint8_t> data(16, 0);
  // Three bytes hold the 24 bits: 4 below the field, 16 of field, 4 above. The nibbles 0xA and 0xC
  // are there to be kept.
  uint32_t raw = 0xA << 0 | 0x0010u << 4 | 0xCu << 20;  // low nibble 0xA, field 0x0010, high nibble 0xC
  put_le(data, 4, raw, 3);
  o.sections = {{".text", 0, 0, 0, data, true, {{36, 0, 16, false}}, coffwrite::kText}};
  o.symbols = {{"_in", 0, 1, 2, 0}};
  Linked r = link(coffwrite::write_object(o), kBits, kLoadBits);
  ASSERT_EQ(r.status, 0u);
  uint32_t after = get_le(r.board.at(kLoadBits, 16), 4, 3);
  EXPECT_EQ(after & 0xF, 0xAu);
  // 0x0010 plus the low 16 bits of the load address, 0x1230.
  EXPECT_EQ((after >> 4) & 0xFFFF, 0x1240u);
  EXPECT_EQ(after >> 20, 0xCu);
}

TEST(CoffRelocation, SymbolIndexNotInTheTableRefusesTheFile) {
  // Each index here names no usable symbol. An entry marked 103 takes up a place in the numbering
  // without being kept, so index 1 in the first case falls on "_skip" between two kept symbols,
  // and a lookup must not settle for a neighbour.
  struct Case {
    const char* what;
    std::vector<Symbol> symbols;
    uint32_t index;
  };
  const Case cases[] = {
      {"index between kept symbols", {{"_a", 0, 1, 2, 0}, {"_skip", 0, 1, 103, 0}, {"_b", 0, 1, 2, 0}}, 1},
      {"index past the table", {{"_a", 0, 1, 2, 0}}, 9},
      {"no kept symbols at all", {{"_file", 0, 1, 103, 0}}, 0},
  };
  for (const Case& c : cases) {
    Object o;
    o.target = kBytes;
    o.sections = {{".text", 0, 0, 0, std::vector<uint8_t>(16, 0), true, {{4, c.index, 31, false}}, coffwrite::kText}};
    o.symbols = c.symbols;
    Linked r = link(coffwrite::write_object(o), kBytes, kLoadBytes);
    EXPECT_EQ(r.status, kInvalid) << c.what;
  }
}

// The table is read a block of entries at a time: a symbol whose auxiliary
// entries run over into the next block leaves them out of the table there
// too.
TEST(CoffRelocation, AuxiliaryEntriesAcrossTableBlocksAreNoSymbols) {
  constexpr uint32_t kStraddling = 16382;  // its three auxiliary entries cross entry 16384, where a block ends
  // Fills entries 0 to 16381, so "_long" becomes entry 16382, its auxiliary entries 16383 to
  // 16385, and "_after" 16386. Relocations count auxiliary entries too, which is why "_after" is
  // kStraddling + 4.
  std::vector<Symbol> symbols(kStraddling, Symbol{"_s", 0, 1, 2, 0});
  symbols.push_back({"_long", 0, 1, 2, 3});
  symbols.push_back({"_after", 0, 1, 2, 0});
  const struct {
    uint32_t index;
    AcbStatus status;
  } cases[] = {{kStraddling, 0}, {kStraddling + 4, 0}, {kStraddling + 1, kInvalid}, {kStraddling + 2, kInvalid}, {kStraddling + 3, kInvalid}};
  for (const auto& c : cases) {
    Object o;
    o.target = kBytes;
    o.sections = {{".text", 0, 0, 0, std::vector<uint8_t>(16, 0), true, {{4, c.index, 31, false}}, coffwrite::kText}};
    o.symbols = symbols;
    Linked r = link(coffwrite::write_object(o), kBytes, kLoadBytes);
    EXPECT_EQ(r.status, c.status) << "relocation against entry " << c.index;
    if (c.status == 0) {
      // The field was 0, so it now holds the load address 0x00141234, least significant byte
      // first.
      EXPECT_EQ(r.board.at(kLoadBytes + 4, 4), (std::vector<uint8_t>{0x34, 0x12, 0x14, 0x00})) << c.index;
    }
  }
}

// ---- chunks ----

// A section of 10,000 bytes with 4-byte "plus amount" fields at offsets
// chosen around the chunk boundaries, in the given byte orders.
struct ChunkCase {
  // swapped and big_endian are separate properties: the first is about the file's own format, the
  // second about the section contents. The rows set them independently, so code that mixes up the
  // two fails.
  const char* what;
  uint16_t target;
  bool swapped;
  bool big_endian;
};

const ChunkCase kChunkCases[] = {
    {"bytes", kBytes, false, false},
    {"bytes, swapped file", kBytes, true, false},
    {"bytes, big-endian contents", kBytes, false, true},
    {"bits", kBits, false, false},
    {"bits, swapped big-endian", kBits, true, true},
};

TEST(CoffChunks, FieldsStraddlingChunksLoadAsIfWhole) {
  // Chunks end at bytes 4096 and 8192. The field at 4089 ends just before the first boundary and
  // the one at 4093 lies across it, with 8185 and 8189 doing the same at the second. Neighbouring
  // fields touch but do not overlap, so the expected bytes do not depend on the order in which
  // entries are applied.
  const std::vector<uint32_t> offsets = {0, 100, 4089, 4093, 8185, 8189, 9990};
  for (const ChunkCase& c : kChunkCases) {
    Object o;
    o.target = c.target;
    o.swapped = c.swapped;
    o.big_endian = c.big_endian;
    std::vector<uint8_t> data = pattern(10000, 3);
    Section text{".text", 0, 0x80, 0, data, true, {}, coffwrite::kText};
    uint16_t type = c.target == kBits ? 17 : 31;
    uint32_t load = c.target == kBits ? kLoadBits : kLoadBytes;
    std::vector<uint8_t> expected = data;
    for (uint32_t off : offsets) {
      // On the bit-addressed target an entry's address includes the section's virtual address,
      // 0x80 here; on the byte target it is the offset inside the section.
      uint32_t address = c.target == kBits ? 0x80 + off * 8 : off;
      text.relocations.push_back({address, 0, type, false});
      uint32_t v = 0;
      // Bit group i of the value lies at off + i in little-endian contents and at off + 3 - i in
      // big-endian ones. The loop that stores the sum has to use the same mapping.
      for (int i = 0; i < 4; ++i) v |= uint32_t{data[off + (c.big_endian ? 3 - i : i)]} << (8 * i);
      v += load;
      for (int i = 0; i < 4; ++i) expected[off + (c.big_endian ? 3 - i : i)] = static_cast<uint8_t>(v >> (8 * i));
    }
    o.sections = {text};
    o.symbols = {{"_in", 0, 1, 2, 0}};
    Linked r = link(coffwrite::write_object(o), c.target, load);
    ASSERT_EQ(r.status, 0u) << c.what;
    std::vector<uint8_t> got = r.board.at(load + 0x80, expected.size());
    // Looking for the first difference makes a failure report its byte offset and not a dump of
    // 10,000 bytes.
    size_t first = 0;
    while (first < got.size() && got[first] == expected[first]) ++first;
    EXPECT_EQ(first, expected.size()) << c.what;
    EXPECT_NE(r.text.find(c.swapped ? " swapped format" : " unswapped format"), std::string::npos) << c.what;
    EXPECT_NE(r.text.find(c.big_endian ? "big-E" : "little-E"), std::string::npos) << c.what;
    // No write is longer than a chunk.
    for (const MemoryBoard::Write& w : r.board.writes) EXPECT_LE(w.bytes, acbaccess::coff::kChunkBytes) << c.what;
  }
}

// A section's entries are read a block at a time: a section with more
// entries than a block applies every one, in both targets, and an entry
// far past the first block that names no symbol still refuses the file.
TEST(CoffChunks, EntriesPastTheFirstBlockAreAllApplied) {
  constexpr uint32_t kEntries = 1300;  // past two block ends
  for (uint16_t target : {kBytes, kBits}) {
    for (uint32_t bad : {kEntries, 1100u}) {  // kEntries: none bad
      // Ten bytes for each entry. The last field starts at 12995 and ends at 12998, inside the
      // 13,000 bytes.
      std::vector<uint8_t> data = pattern(kEntries * 10, 5);
      Section text{".text", 0, 0, 0, data, true, {}, coffwrite::kText};
      const uint16_t type = target == kBits ? 17 : 31;
      const uint32_t load = target == kBits ? kLoadBits : kLoadBytes;
      std::vector<uint8_t> expected = data;
      for (uint32_t i = 0; i < kEntries; ++i) {
        // Odd entries sit 5 bytes further on, so fields start at even and odd offsets and never
        // overlap. Entry 409 covers bytes 4095 to 4098.
        const uint32_t off = i * 10 + (i % 2) * 5;  // entry 409's field straddles the first chunk's end
        // Index 77 names nothing, as the table holds a single symbol.
        text.relocations.push_back({target == kBits ? off * 8 : off, i == bad ? 77u : 0u, type, false});
        put_le(expected, off, get_le(expected, off, 4) + load, 4);
      }
      Object o;
      o.target = target;
      o.sections = {text};
      o.symbols = {{"_in", 0, 1, 2, 0}};
      Linked r = link(coffwrite::write_object(o), target, load);
      // For the refused file only the status is checked; what had reached the board by then is
      // left open.
      if (bad < kEntries) {
        EXPECT_EQ(r.status, kInvalid) << target;
        continue;
      }
      ASSERT_EQ(r.status, 0u) << target;
      EXPECT_TRUE(r.board.at(load, expected.size()) == expected) << target;
    }
  }
}

TEST(CoffChunks, LoadAtZeroAppliesNoRelocation) {
  // With load address 0 a section stays at its virtual address and no field needs adjusting. The
  // same kind of bad index refuses the file when the load address is not 0.
  Object o;
  o.target = kBytes;
  std::vector<uint8_t> data = pattern(64, 1);
  // The entry even names a symbol that does not exist: no relocation runs.
  o.sections = {{".text", 0, 0x1000, 0, data, true, {{4, 77, 31, false}}, coffwrite::kText}};
  Linked r = link(coffwrite::write_object(o), kBytes, 0);
  ASSERT_EQ(r.status, 0u);
  EXPECT_EQ(r.board.at(0x1000, data.size()), data);
  EXPECT_NE(r.text.find("No reloc"), std::string::npos);
}

TEST(CoffChunks, BssIsZeroedAndDummyOrNoLoadSectionsAreNot) {
  for (uint16_t target : {kBytes, kBits}) {
    Object o;
    o.target = target;
    // The .bss is 5000 bytes, longer than one chunk, so zeroing has to go on past the first write.
    // The "info" section has no flags at all and must be left out like the dummy and no-load ones.
    uint32_t u = units(target);
    o.sections = {
        {".bss", 0, 0x100 * u, 5000 * u, {}, false, {}, coffwrite::kBss},
        {"dummy", 0, 0x3000 * u, 0, pattern(32, 1), true, {}, coffwrite::kData | coffwrite::kDummy},
        {"noload", 0, 0x3100 * u, 0, pattern(32, 1), true, {}, coffwrite::kData | coffwrite::kNoLoad},
        {"info", 0, 0x3200 * u, 0, pattern(32, 1), true, {}, 0},
    };
    uint32_t load = 0x10000 * u;
    // Filled with 0xEE, since on a board of zeros a .bss that was never cleared would look right.
    Linked r = link(coffwrite::write_object(o), target, load, false, 0xEE);
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(r.board.at(load + 0x100 * u, 5000), std::vector<uint8_t>(5000, 0));
    // The byte directly after the .bss still has the fill, so zeroing stops at its end.
    EXPECT_EQ(r.board.at(load + 0x100 * u + 5000 * u, 1), std::vector<uint8_t>(1, 0xEE));
    for (uint32_t at : {0x3000u, 0x3100u, 0x3200u}) EXPECT_EQ(r.board.at(load + at * u, 32), std::vector<uint8_t>(32, 0xEE));
  }
}

// ---- autoinitialisation ----

TEST(CoffAutoinit, RecordsAcrossAChunkBoundaryAreCompleted) {
  for (uint16_t target : {kBytes, kBits}) {
    for (bool big : {false, true}) {
      uint32_t u = units(target);
      // The first record ends at byte 4092, so the second one's header lies
      // across the chunk boundary; its destination is relocated by an entry
      // that straddles the boundary too.
      std::vector<uint8_t> first = pattern(4086, 5);
      std::vector<uint8_t> second = pattern(100, 9);
      // A record is a 6-byte header and its data. The first takes 6 + 4086 = 4092 bytes; the
      // second header then covers bytes 4092 to 4097, with its destination address in the last
      // four.
      std::vector<uint8_t> records = coffwrite::init_records({{0x20000 * u, first}, {0x30000 * u, second}}, big);
      Object o;
      o.target = target;
      o.big_endian = big;
      uint16_t type = target == kBits ? 17 : 31;
      Section cinit{".cinit", 0, 0x8000 * u, 0, records, true, {}, coffwrite::kData | coffwrite::kCopy};
      // Offset 4094 is the destination of the second record, after its 2-byte length. Only this
      // destination has an entry, so the first record goes to the address as written and the
      // second to its address plus the load.
      cinit.relocations.push_back({target == kBits ? 0x8000 * u + 4094 * 8 : 4094, 0, type, false});
      Section text{".text", 0, 0, 0, pattern(16, 1), true, {}, coffwrite::kText};
      o.sections = {text, cinit};
      o.symbols = {{"_t", 0, 1, 2, 0}};
      uint32_t load = 0x1000 * u;
      Linked r = link(coffwrite::write_object(o), target, load);
      ASSERT_EQ(r.status, 0u) << target << big;
      EXPECT_EQ(r.board.at(0x20000 * u, first.size()), first) << target << big;
      EXPECT_EQ(r.board.at(0x30000 * u + load, second.size()), second) << target << big;
      // The records themselves are not written to the board.
      EXPECT_EQ(r.board.at(load + 0x8000 * u, 64), std::vector<uint8_t>(64, 0)) << target << big;
      EXPECT_NE(r.text.find("Autoinitialization from <.cinit>"), std::string::npos);
    }
  }
}

// With a block, a section or record outside it refuses the file, a section
// before anything is written; without one, a section that would wrap past
// the end of the address space does.
TEST(CoffBounds, NothingIsWrittenOutsideTheObjectsMemory) {
  using acbaccess::coff::MemoryBlock;
  // The second member is the end address, which is itself outside: the block covers 0x1000 to
  // 0x11FF.
  const MemoryBlock block{0x1000, 0x1000 + 0x200};
  struct Case {
    const char* what;
    std::vector<Section> sections;
    const MemoryBlock* block;
    AcbStatus status;
    // How many writes the board has seen when the link returns. A bad section must give 0, while a
    // bad record gives 1, because .text is already on the board when the records are carried out.
    size_t writes;
  };
  // With the load at 0x1000, text and tail end exactly at 0x1200, and past ends one byte further.
  const Section text{".text", 0, 0, 0, pattern(0x100, 1), true, {}, coffwrite::kText};
  const Section tail{".data", 0, 0x100, 0, pattern(0x100, 2), true, {}, coffwrite::kData};
  const Section past{".data", 0, 0x101, 0, pattern(0x100, 2), true, {}, coffwrite::kData};
  const Section bss{".bss", 0, 0x100, 0x200, {}, false, {}, coffwrite::kBss};
  // 0x1000 + 0x100 + 0xFFFFF000 is 0x100000100, which does not fit in 32 bits. Cut to 32 bits the
  // end would be 0x100, below the start.
  const Section wrapping{".bss", 0, 0x100, 0xFFFFF000, {}, false, {}, coffwrite::kBss};
  auto cinit = [](uint32_t destination) {
    // The section's own address, 0x4000, lies outside the block on purpose. Its records are not
    // stored there, so only their destinations are held to the block.
    return Section{".cinit", 0, 0x4000, 0, coffwrite::init_records({{destination, pattern(16, 3)}}, false), true, {},
                   coffwrite::kData | coffwrite::kCopy};
  };
  // The record at 0x11F8 starts inside the block, but its 16 bytes run to 0x1207, so the whole
  // length has to be checked and not just the start.
  const Case cases[] = {
      {"sections that fill the block", {text, tail}, &block, 0, 2},
      {"a section one byte past the block", {text, past}, &block, kInvalid, 0},
      {"a .bss past the block", {text, bss}, &block, kInvalid, 0},
      {"a record inside the block", {text, cinit(0x1100)}, &block, 0, 2},
      {"a record past the block", {text, cinit(0x11F8)}, &block, kInvalid, 1},
      {"a record below the block", {text, cinit(0x800)}, &block, kInvalid, 1},
      {"no block: a .bss that wraps the address space", {text, wrapping}, nullptr, kInvalid, 0},
  };
  for (const Case& c : cases) {
    Object o;
    o.sections = c.sections;
    const std::vector<uint8_t> file = coffwrite::write_object(o);
    MemoryBoard board(0, kSmallBoard, 1);
    MemorySource source(file);
    LoaderText text;
    text.restart(false);
    // The null result pointer also shows that a caller may leave the result out.
    EXPECT_EQ(link_object(source, block.start, false, board, text, nullptr, c.block), c.status) << c.what;
    EXPECT_EQ(board.writes.size(), c.writes) << c.what;
  }
}

TEST(CoffAutoinit, RecordsCutOffByTheSectionEndRefuseTheFile) {
  struct Case {
    const char* what;
    size_t keep;  // bytes of the records kept
  };
  // Records: header 6 bytes + 8 data bytes, then the ending zero.
  const Case cases[] = {{"half a header", 3}, {"header without its data", 6}, {"data cut short", 11}};
  for (const Case& c : cases) {
    std::vector<uint8_t> records = coffwrite::init_records({{0x2000, pattern(8, 1)}}, false);
    // The cut removes the ending zero as well, so the section end is the only limit the linker
    // has. Keeping 11 bytes leaves a whole header and 5 of its 8 data bytes.
    records.resize(c.keep);
    Object o;
    o.sections = {{".cinit", 0, 0x100, 0, records, true, {}, coffwrite::kData | coffwrite::kCopy}};
    Linked r = link(coffwrite::write_object(o), kBytes, 0);
    EXPECT_EQ(r.status, kInvalid) << c.what;
  }
}

// ---- the board OS rule, entry and size ----

TEST(CoffOsLoad, FixedSectionsStayWhereTheFilePutsThem) {
  struct Case {
    uint16_t target;
    // Indexes from 0 of the sections that stay at their own address when the file is loaded as the
    // board OS. They differ between the targets.
    std::vector<size_t> fixed;
  };
  const Case cases[] = {{kBytes, {5}}, {kBits, {2, 3}}};
  for (const Case& c : cases) {
    for (bool os_load : {false, true}) {
      uint32_t u = units(c.target);
      Object o;
      o.target = c.target;
      for (uint32_t i = 0; i < 6; ++i)
        o.sections.push_back({"s" + std::to_string(i), 0, (0x1000 + 0x100 * i) * u, 0, pattern(32, uint8_t(i)), true, {},
                              coffwrite::kData});
      // Far above the sections' own addresses, so a section that moved and one that stayed cannot
      // be mistaken for each other: in bytes, section 5 is at 0x1500 or at 0x41500.
      uint32_t load = 0x40000 * u;
      Linked r = link(coffwrite::write_object(o), c.target, load, os_load);
      ASSERT_EQ(r.status, 0u);
      for (size_t i = 0; i < 6; ++i) {
        // Without os_load even the fixed indexes move, which the first pass of the inner loop
        // checks.
        bool stays = os_load && std::find(c.fixed.begin(), c.fixed.end(), i) != c.fixed.end();
        uint32_t address = (0x1000 + 0x100 * uint32_t(i)) * u + (stays ? 0 : load);
        EXPECT_EQ(r.board.at(address, 32), o.sections[i].data) << c.target << " section " << i << " os " << os_load;
      }
    }
  }
}

TEST(CoffOsLoad, EntryIsTheOptionalHeadersPlusTheRelocationOfText) {
  Object o;
  o.entry = 0x24;
  o.sections = {{".text", 0, 0, 0, pattern(64, 1), true, {}, coffwrite::kText}};
  Linked r = link(coffwrite::write_object(o), kBytes, 0x5000);
  ASSERT_EQ(r.status, 0u);
  // The .text section is at virtual address 0, so its relocation is the load address: 0x24 +
  // 0x5000.
  EXPECT_EQ(r.result.entry, 0x5024u);
  EXPECT_EQ(r.result.target, kBytes);
}

// The size is what the linker writes: each section at its virtual address.
TEST(CoffSize, HighestSectionPlusSpare) {
  struct Case {
    const char* what;
    uint16_t target;
    std::vector<Section> sections;
    // The expected size in bytes for either target, with 0 marking an object that must be refused.
    uint32_t bytes;
  };
  // The size is the highest section end in bytes plus a spare, 32 on the byte target and 4 on the
  // bit-addressed one. Bits 4000 to 8000 end at byte 1000, giving 1004; virtual address 200 plus
  // 80 gives 312. A .bss ending at 0x100000030 has no 32-bit size and is refused.
  const Case cases[] = {
      {"bit-addressed section ending at 8000", kBits,
       {{".text", 0, 0, 4000, {}, true, {}, coffwrite::kText}, {".data", 4000, 4000, 4000, {}, true, {}, coffwrite::kData}},
       1004},
      {"the virtual address counts, not the physical one", kBytes,
       {{".a", 100, 0, 50, {}, true, {}, coffwrite::kText}, {".b", 0, 200, 80, {}, true, {}, coffwrite::kData}}, 312},
      {".bss counts though it has no raw data", kBytes,
       {{".text", 0x100, 0, 64, {}, true, {}, coffwrite::kText}, {".bss", 0, 0x40, 0x8000, {}, false, {}, coffwrite::kBss}},
       0x40 + 0x8000 + 32},
      {".cinit, empty, dummy and not-loaded sections do not count", kBytes,
       {{".text", 10, 10, 10, {}, true, {}, coffwrite::kText}, {".cinit", 900, 900, 10, {}, true, {}, coffwrite::kCopy},
        {".e", 950, 950, 0, {}, true, {}, coffwrite::kData},
        {".d", 960, 960, 10, {}, true, {}, coffwrite::kData | coffwrite::kDummy},
        {".n", 970, 970, 10, {}, true, {}, coffwrite::kData | coffwrite::kNoLoad}},
       52},
      {"a .bss that ends past 4 GB", kBytes,
       {{".text", 0x100, 0, 64, {}, true, {}, coffwrite::kText},
        {".bss", 0, 0x40, 0xFFFFFFF0, {}, false, {}, coffwrite::kBss}},
       0},
      {"no section, bytes", kBytes, {}, 32},
      {"no section, bits", kBits, {}, 4},
  };
  // Sections of raw data hold bytes, or they are not written.
  auto with_data = [](std::vector<Section> sections, uint16_t target) {
    for (Section& s : sections) {
      // Section sizes are in address units, so 4000 bits need 500 bytes. A section of size 0 stays
      // empty and a .bss, which has no raw data, is left as it is.
      if (s.raw && s.data.empty()) s.data.assign(s.size / units(target), 0x11);
    }
    return sections;
  };
  for (const Case& c : cases) {
    Object o;
    o.target = c.target;
    o.sections = with_data(c.sections, c.target);
    std::vector<uint8_t> file = coffwrite::write_object(o);
    MemorySource source(file);
    ObjectSize size;
    if (c.bytes == 0) {
      EXPECT_EQ(object_size(source, &size), kInvalid) << c.what;
      continue;
    }
    ASSERT_EQ(object_size(source, &size), 0u) << c.what;
    EXPECT_EQ(size.bytes, c.bytes) << c.what;
    EXPECT_EQ(size.target, c.target) << c.what;
  }
}

// ---- messages ----

TEST(CoffMessages, LoadReportsFormatSymbolsAndSections) {
  Object o;
  o.sections = {{".text", 0, 0x10, 0, pattern(5000, 1), true, {}, coffwrite::kText}};
  // Two symbols, but the first brings one auxiliary entry, and the message counts table entries:
  // 3.
  o.symbols = {{"_a", 0, 1, 2, 1}, {"_b", 0, 1, 2, 0}};
  Linked r = link(coffwrite::write_object(o), kBytes, 0x100);
  ASSERT_EQ(r.status, 0u);
  // The address is the virtual address plus the load, 0x10 + 0x100, and 0x1388 is 5000. Those 5000
  // bytes take two chunks, and the line ends in two dots.
  EXPECT_EQ(r.text,
            "   1 sections, unswapped format, little-E data\n   Relocatable file\n"
            "   3 symbols.  String table size=0\n"
            "   Loading <.text>, addr=0x110, size=0x1388..\n");
}

TEST(CoffMessages, TextKeepsWhatFitsUnder600AndCopiesTerminated) {
  LoaderText text;
  text.restart(false);
  for (int i = 0; i < 20; ++i) text.say("%s", std::string(100, char('a' + i)).c_str());
  // Each message is cut to 79 characters; seven fit under 600, the rest are dropped.
  EXPECT_EQ(std::strlen(text.text()), 7u * 79u);
  EXPECT_EQ(text.text()[79 * 7 - 1], 'g');

  struct Case {
    size_t size;
    size_t chars;
  };
  // The size given to copy() includes the terminator. With 553 the last of the 553 characters is
  // lost; 554 is the smallest size that takes the whole text.
  for (Case c : {Case{10, 9}, Case{1, 0}, Case{553, 552}, Case{554, 553}, Case{4000, 553}}) {
    // One byte more than copy() is told about, to catch a write past the size.
    std::vector<char> out(c.size + 1, 'X');
    text.copy(out.data(), c.size);
    EXPECT_EQ(std::strlen(out.data()), c.chars) << c.size;
    EXPECT_EQ(out[c.size], 'X') << c.size;  // nothing past the size
  }
  char untouched = 'X';
  // With size 0 there is no room even for the terminator, so nothing is written.
  text.copy(&untouched, 0);
  EXPECT_EQ(untouched, 'X');

  // Messages without conversions are cut and kept by the same rules.
  LoaderText plain;
  plain.restart(false);
  for (int i = 0; i < 8; ++i) plain.put(std::string(100, char('a' + i)).c_str());
  EXPECT_EQ(std::string(plain.text()), std::string(text.text()));
  // Dropping the eighth message does not close the buffer: a later one that is short enough is
  // still added.
  plain.put(".");
  EXPECT_EQ(std::strlen(plain.text()), 7u * 79u + 1u);
}

// ---- object files on the host ----

TEST(CoffFile, AHostFileLinksLikeTheSameBytesInMemory) {
  // ZIVRA_ROOT has to be set when the test runs, since a path cannot be built from a null pointer.
  // The folder "c" below it is what the loader sees as drive C:.
  std::filesystem::path folder = std::filesystem::path(std::getenv("ZIVRA_ROOT")) / "c" / "board";
  std::filesystem::create_directories(folder);
  Object o;
  // Byte 9000 lies in the third chunk, so the file is read for section bytes, for the entry and
  // for further bytes in turn.
  o.sections = {{".text", 0, 0, 0, pattern(20000, 4), true, {{9000, 0, 31, false}}, coffwrite::kText}};
  o.symbols = {{"_a", 0, 1, 2, 0}};
  std::vector<uint8_t> bytes = coffwrite::write_object(o);
  ASSERT_TRUE(coffwrite::save((folder / "prim.obj").string(), bytes));

  std::unique_ptr<acbaccess::coff::ObjectSource> file = acbaccess::coff::open_host_file("C:\\board\\prim.obj");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->size(), bytes.size());
  MemoryBoard from_file(0, kBoardBytes, 1);
  LoaderText text;
  ASSERT_EQ(link_object(*file, 0x1000, false, from_file, text), 0u);
  // Compares the whole board, so a stray write anywhere in the 2 MB would show. Both boards must
  // therefore have the same size.
  EXPECT_EQ(from_file.memory, link(bytes, kBytes, 0x1000).board.memory);

  EXPECT_EQ(acbaccess::coff::open_host_file("C:\\board\\missing.obj"), nullptr);
  EXPECT_EQ(acbaccess::coff::open_host_file(std::string(256, 'a').c_str()), nullptr);  // longer than a path may be
}

// Reads from a host file in the order a link makes them (a section's bytes
// and its entries in turn, small and large, up to the last byte) give the
// file's bytes; reads reaching past the end fail and leave later reads whole.
TEST(CoffFile, ReadsInTurnFromTwoPlacesGiveTheFilesBytes) {
  std::filesystem::path folder = std::filesystem::path(std::getenv("ZIVRA_ROOT")) / "c" / "board";
  std::filesystem::create_directories(folder);
  const std::vector<uint8_t> bytes = pattern(200000, 9);
  ASSERT_TRUE(coffwrite::save((folder / "reads.bin").string(), bytes));
  std::unique_ptr<acbaccess::coff::ObjectSource> file = acbaccess::coff::open_host_file("C:\\board\\reads.bin");
  ASSERT_NE(file, nullptr);
  // Two runs of reads are interleaved: 4096-byte steps from offset 20 and 5120-byte steps from
  // offset 150000. An empty read is allowed exactly at the end, 200000, but not beyond it, and 11
  // bytes from 199990 pass the end by one. Good reads follow the failed ones to show that the file
  // still works.
  const struct {
    uint64_t offset;
    size_t bytes;
    bool ok;
  } reads[] = {
      {0, 20, true},          {150000, 5120, true},   {20, 4096, true},      {155120, 5120, true},
      {4116, 4096, true},     {32760, 16, true},      {160240, 39760, true}, {8212, 4096, true},
      {199990, 10, true},     {199990, 11, false},    {200000, 0, true},     {200001, 0, false},
      {12308, 4096, true},    {100000, 70000, true},  {16404, 4096, true},   {150000, 10, true},
  };
  for (const auto& r : reads) {
    std::vector<uint8_t> got(r.bytes, 0xEE);
    const bool ok = file->read(r.offset, got.data(), r.bytes);
    EXPECT_EQ(ok, r.ok) << r.offset << "+" << r.bytes;
    // Contents are compared only after a read that succeeded and was meant to, because the refused
    // offset 200001 would form an iterator past the end of the vector.
    if (ok && r.ok) {
      EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + static_cast<ptrdiff_t>(r.offset)))
          << r.offset << "+" << r.bytes;
    }
  }
}

// ---- fonts ----

TEST(FontPieces, AFontGoesToTheBoardInPiecesOf512Bytes) {
  struct Case {
    uint32_t length;
    uint32_t units;
    // The expected length of each write in bytes. Only the last piece may be shorter, as in 1300 =
    // 512 + 512 + 276; 1024 divides evenly and must not produce an empty third write.
    std::vector<uint32_t> pieces;
  };
  const Case cases[] = {{1300, 1, {512, 512, 276}}, {1024, 8, {512, 512}}, {60, 1, {60}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> font = coffwrite::font_file(c.length, 3);
    MemorySource source(font);
    MemoryBoard board(0, 0x10000, c.units);
    ASSERT_EQ(acbaccess::copy_font_pieces(source, board, 0x100 * c.units, c.length, c.units), 0u);
    ASSERT_EQ(board.writes.size(), c.pieces.size()) << c.length;
    uint32_t address = 0x100 * c.units;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(board.writes[i].address, address) << c.length << " piece " << i;
      EXPECT_EQ(board.writes[i].bytes, c.pieces[i]) << c.length << " piece " << i;
      // Pieces are measured in bytes but addresses in the target's units, so 512 bytes advance a
      // bit address by 4096.
      address += c.pieces[i] * c.units;
    }
    EXPECT_EQ(board.at(0x100 * c.units, font.size()), font);
  }
  // A file shorter than the length its header gives.
  std::vector<uint8_t> font = coffwrite::font_file(1300, 3);
  // The call below still asks for 1300 bytes. The second piece would need bytes 512 to 1023, and
  // the file now ends after 999.
  font.resize(1000);
  MemorySource source(font);
  MemoryBoard board(0, 0x10000, 1);
  EXPECT_EQ(acbaccess::copy_font_pieces(source, board, 0, 1300, 1), acbaccess::coff::kStatusBadFont);
}

// ---- hostile files ----

std::vector<uint8_t> sample_file(uint16_t target) {
  // A small object that still has one of each thing the linker walks through: a relocation, an
  // autoinitialisation record, a .bss, and a symbol with an auxiliary entry. Its size sets the
  // cost of the tests below, which link it again for each length and each bit.
  Object o;
  o.target = target;
  uint32_t u = units(target);
  std::vector<uint8_t> records = coffwrite::init_records({{0x2000 * u, pattern(8, 2)}}, false);
  o.sections = {
      {".text", 0, 0, 0, pattern(48, 1), true, {{8 * u, 0, uint16_t(target == kBits ? 17 : 31), false}}, coffwrite::kText},
      {".cinit", 0, 0x100 * u, 0, records, true, {}, coffwrite::kData | coffwrite::kCopy},
      {".bss", 0, 0x200 * u, 64 * u, {}, false, {}, coffwrite::kBss},
  };
  o.symbols = {{"_a", 0, 1, 2, 1}, {"_b", 4, 1, 3, 0}};
  return coffwrite::write_object(o);
}

TEST(CoffHostile, TruncatedAndBitFlippedFilesGiveStatuses) {
  for (uint16_t target : {kBytes, kBits}) {
    std::vector<uint8_t> good = sample_file(target);
    // The untouched file has to link first, or the refusals below would prove nothing.
    ASSERT_EQ(link(good, target, 0x1000 * units(target)).status, 0u);
    for (size_t n = 0; n < good.size(); ++n) {
      std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
      AcbStatus s = link(cut, target, 0x1000 * units(target), false, 0, kSmallBoard).status;
      // A file cut inside the string table still loads.
      if (n < good.size() - 4) {
        // Not asked of the last four lengths, where the cut falls in the string table at the end
        // of the file.
        EXPECT_EQ(s, kInvalid) << n;
      }
    }
    for (size_t byte = 0; byte < good.size(); ++byte) {
      for (int bit = 0; bit < 8; ++bit) {
        std::vector<uint8_t> flipped = good;
        flipped[byte] ^= uint8_t(1 << bit);
        AcbStatus s = link(flipped, target, 0x1000 * units(target), false, 0, kSmallBoard).status;
        // A flipped bit may be harmless, may make the file invalid, or may give a well-formed
        // address that this small board does not have. No other status may come back, and the link
        // has to return at all.
        EXPECT_TRUE(s == 0 || s == kInvalid || s == acbtest::kOutsideBoard) << byte << ":" << bit << " " << std::hex << s;
      }
    }
  }
}

TEST(CoffHostile, LyingCountsAndOffsetsAreRefused) {
  struct Case {
    const char* what;
    size_t offset;  // in the file
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> good = sample_file(kBytes);
  // The first section header follows the 20-byte file header and the 28-byte optional header, so
  // it starts at byte 48. The offsets in the cases count from there and have to change if the
  // writer's layout does.
  const size_t section0 = 20 + 28;
  const Case cases[] = {
      {"section count past the file", 2, {0xFF, 0xFF}},
      {"symbol count past the file", 12, {0xFF, 0xFF, 0xFF, 0x0F}},
      {"symbol table offset past the file", 8, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"raw data offset past the file", section0 + 20, {0xF0, 0xFF, 0, 0}},
      {"section size past the file", section0 + 16, {0xFF, 0xFF, 0xFF, 0}},
      {"relocation entries past the file", section0 + 24, {0xF0, 0xFF, 0xFF, 0}},
      {"relocation count past the file", section0 + 32, {0xFF, 0xFF}},
      {"optional header size past the file", 16, {0xFF, 0xFF}},
      {"wrong magic", 0, {0x91, 0x00}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    // Each case overwrites one field of an otherwise good file, least significant byte first, so
    // the refusal can come only from that field.
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<ptrdiff_t>(c.offset));
    EXPECT_EQ(link(bad, kBytes, 0x1000).status, kInvalid) << c.what;
  }
  // A destination outside the board gives the board's own status; one that
  // would wrap around the address space refuses the file.
  Object o;
  // 0x7FFFFF00 + 0x1000 is 0x80000F00, a proper 32-bit address that lies beyond the 2 MB board, so
  // the linker passes the write on and hands back the board's answer.
  o.sections = {{".text", 0, 0x7FFFFF00, 0, pattern(64, 1), true, {}, coffwrite::kText}};
  EXPECT_EQ(link(coffwrite::write_object(o), kBytes, 0x1000).status, acbtest::kOutsideBoard);
  // 0xFFFFFF00 + 0x1000 wraps to 0xF00, which the board does have. The board would accept such a
  // write, so the linker itself has to notice the wrap.
  o.sections[0].virtual_address = 0xFFFFFF00;
  EXPECT_EQ(link(coffwrite::write_object(o), kBytes, 0x1000).status, kInvalid);
}

}  // namespace
