/*
 * Turns the printed bit strings of the facsimile codes into the encoder's code words and the
 * decoder's look-up tables, all during compilation. Each string is parsed into a code word. The
 * run lists are then merged per colour into one sequence, from which both the encoding and the
 * decoding tables are built, so the two directions cannot drift apart. A mistyped code stops the
 * build: the builders throw on malformed or clashing codes, and static assertions check list
 * sizes, code space, a decode of each run code and the mode constants written out in the header.
 */
#include "codecs/ccitt_tables.h"

#include <string_view>

namespace imglib::ccitt {
namespace {

using std::string_view;

// The code lists, written as the bit strings the recommendations print.

// White runs 0..63.
constexpr string_view kWhiteTerminatingList[] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};

// White runs 64, 128 .. 1728.
constexpr string_view kWhiteMakeUpList[] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"};

// Black runs 0..63.
constexpr string_view kBlackTerminatingList[] = {
    "0000110111",   "010",          "11",           "10",           "011",
    "0011",         "0010",         "00011",        "000101",       "000100",
    "0000100",      "0000101",      "0000111",      "00000100",     "00000111",
    "000011000",    "0000010111",   "0000011000",   "0000001000",   "00001100111",
    "00001101000",  "00001101100",  "00000110111",  "00000101000",  "00000010111",
    "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010",
    "000011010011", "000011010100", "000011010101", "000011010110", "000011010111",
    "000001101100", "000001101101", "000011011010", "000011011011", "000001010100",
    "000001010101", "000001010110", "000001010111", "000001100100", "000001100101",
    "000001010010", "000001010011", "000000100100", "000000110111", "000000111000",
    "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111"};

// Black runs 64, 128 .. 1728.
constexpr string_view kBlackMakeUpList[] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",
    "000000110100",  "000000110101",  "0000001101100", "0000001101101", "0000001001010",
    "0000001001011", "0000001001100", "0000001001101", "0000001110010", "0000001110011",
    "0000001110100", "0000001110101", "0000001110110", "0000001110111", "0000001010010",
    "0000001010011", "0000001010100", "0000001010101", "0000001011010", "0000001011011",
    "0000001100100", "0000001100101"};

// Runs 1792, 1856 .. 2560 of either colour.
constexpr string_view kExtendedMakeUpList[] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111"};

// Two-dimensional mode codes, by kind (VL3 .. V0 .. VR3, pass, horizontal,
// extension).
constexpr string_view kModeList[] = {"0000010", "000010", "010", "1", "011", "000011", "0000011",
                                     "0001",    "001",    "0000001"};

// An array declared without a size takes whatever length its list has, so a dropped or doubled
// string would silently shift each later run. These checks tie position to run length.
static_assert(std::size(kWhiteTerminatingList) == 64);
static_assert(std::size(kBlackTerminatingList) == 64);
static_assert(std::size(kWhiteMakeUpList) == 1728 / 64);
static_assert(std::size(kBlackMakeUpList) == 1728 / 64);
static_assert(std::size(kExtendedMakeUpList) == (kLargestMakeUp - 1728) / 64);
// Positions in the mode list are the `ModeKind` values, so the order of the strings matters as
// much as their number.
static_assert(std::size(kModeList) == kModeExtension + 1);

// Reads a bit string into a right-aligned word. The length has to be kept beside the bits because
// leading zeros vanish in the number: "0111" and "00111" both give 7, with lengths 4 and 5. A
// throw reached during constant evaluation is a compile error.
constexpr CodeWord parse(string_view s) {
  if (s.empty() || s.size() > kMaxCodeLength) throw "code of bad length";
  uint16_t bits = 0;
  for (char c : s) {
    if (c != '0' && c != '1') throw "code with a character that is not a bit";
    bits = static_cast<uint16_t>(bits << 1 | (c == '1'));
  }
  return {bits, static_cast<uint8_t>(s.size())};
}

// One decodable run code: its word, the run it stands for, its kind.
struct RunCode {
  CodeWord word;
  uint16_t run;
  RunKind kind;
};
// Terminating, colour-specific make-up and extended make-up codes. It must match what
// `run_code_list` appends: a larger count would leave entries of length 0 at the end, a smaller
// one would index past the array and fail the build.
constexpr size_t kRunCodeCount = 64 + 27 + 13;
using RunCodeList = std::array<RunCode, kRunCodeCount>;

constexpr RunCodeList run_code_list(Colour c) {
  RunCodeList list{};
  size_t n = 0;
  const auto& term = c == kWhite ? kWhiteTerminatingList : kBlackTerminatingList;
  const auto& makeup = c == kWhite ? kWhiteMakeUpList : kBlackMakeUpList;
  // In the terminating list the index is the run itself. Make-up entry i stands for 64 * (i + 1),
  // so entry 26 is 1728.
  for (size_t i = 0; i < 64; ++i) list[n++] = {parse(term[i]), static_cast<uint16_t>(i), RunKind::terminating};
  for (size_t i = 0; i < std::size(makeup); ++i)
    list[n++] = {parse(makeup[i]), static_cast<uint16_t>(64 * (i + 1)), RunKind::makeup};
  // The extended list carries on where the colour's own list stops: entry 0 is 1792 and entry 12
  // is 1792 + 768 = 2560.
  for (size_t i = 0; i < std::size(kExtendedMakeUpList); ++i)
    list[n++] = {parse(kExtendedMakeUpList[i]), static_cast<uint16_t>(1792 + 64 * i), RunKind::makeup};
  return list;
}

// Make-up words are stored at run / 64, so 2560 lands at index 40. Index 0 stays zeroed, since no
// make-up code stands for a run of 0.
constexpr RunCodes build_run_codes(Colour c) {
  RunCodes codes{};
  for (const RunCode& rc : run_code_list(c)) {
    if (rc.kind == RunKind::terminating)
      codes.terminating[rc.run] = rc.word;
    else
      codes.makeup[rc.run / 64] = rc.word;
  }
  return codes;
}

// Fills every entry of `table` (indexed by `bits` bits taken after `skip`
// leading bits of a `skip + bits` window) that begins with `word`. Throws
// (and so fails the build) when two codes claim one entry.
template <size_t N>
constexpr void place(std::array<RunEntry, N>& table, int skip, int bits, const RunCode& rc) {
  const int len = rc.word.length;
  if (len > skip + bits) throw "code longer than the table reaches";
  // The second table is indexed without the skipped bits, so a code with a 1 among them would be
  // stored under the wrong index.
  if (skip > 0 && (rc.word.bits >> (len - skip)) != 0) throw "code without the leading zeros";
  // The bits of the window that the code leaves open; each of their values gets its own entry.
  // White run 2, "0111", in the 9-bit first table has tail 5 and fills 224..255. Black run 0,
  // "0000110111", in the second table has tail 13 - 10 = 3 and fills 440..447.
  const int tail = skip + bits - len;
  const uint32_t base = (static_cast<uint32_t>(rc.word.bits) << tail) & ((1u << bits) - 1);
  for (uint32_t i = 0; i < (1u << tail); ++i) {
    RunEntry& e = table[base | i];
    if (e.kind != RunKind::invalid) throw "two codes share a prefix";
    // The length stored is that of the whole code, skipped zeros included, in both tables.
    e = {rc.run, static_cast<uint8_t>(len), rc.kind};
  }
}

// Short codes must be placed before the `longer` marks are set, because `place` accepts only
// entries that are still `invalid`. Some short codes also start with four zeros, such as black run
// 10, "0000100", and they keep their entries among the 32 examined.
constexpr RunTables build_run_tables(Colour c) {
  RunTables t{};
  for (const RunCode& rc : run_code_list(c)) {
    if (rc.word.length <= kFirstBits)
      place(t.first, 0, kFirstBits, rc);
    else
      place(t.second, kSecondSkip, kSecondBits, rc);
  }
  // A 9-bit window that starts with the 4 zeros of a longer code and is no
  // code of its own needs the second table.
  for (uint32_t i = 0; i < (1u << (kFirstBits - kSecondSkip)); ++i)
    if (t.first[i].kind == RunKind::invalid) t.first[i].kind = RunKind::longer;
  return t;
}

// Expands each mode code over the 8-bit windows that begin with it: "010" has tail 5 and fills
// 64..95. The codes claim 254 entries; 0 and 1 keep the default.
constexpr std::array<ModeEntry, 1u << kModeBits> build_mode_table() {
  std::array<ModeEntry, 1u << kModeBits> t{};
  // The default also marks an entry as free for the clash test below, so it has to be set before
  // any code is placed.
  for (auto& e : t) e = {kModeZeros, 8};
  for (uint8_t kind = 0; kind < std::size(kModeList); ++kind) {
    const CodeWord w = parse(kModeList[kind]);
    const int tail = kModeBits - w.length;
    for (uint32_t i = 0; i < (1u << tail); ++i) {
      ModeEntry& e = t[(static_cast<uint32_t>(w.bits) << tail) | i];
      if (e.kind != kModeZeros) throw "two mode codes share a prefix";
      e = {kind, w.length};
    }
  }
  return t;
}

// Looks a code up the way the decoder does.
constexpr RunEntry lookup(const RunTables& t, uint32_t window13) {
  // The top 9 of the 13 bits select the first entry. The second index is the low 9 bits, which
  // leaves out the 4 leading zeros already seen.
  RunEntry e = t.first[window13 >> (kMaxCodeLength - kFirstBits)];
  if (e.kind == RunKind::longer) e = t.second[window13 & ((1u << kSecondBits) - 1)];
  return e;
}

// Every code decodes to itself, from any bits that follow it.
constexpr bool decodes_back(Colour c, const RunTables& t) {
  for (const RunCode& rc : run_code_list(c)) {
    const int tail = kMaxCodeLength - rc.word.length;
    // All zeros and all ones are the two ends of the block of windows a code covers. For a 13-bit
    // code the tail is 0 and both are the same window.
    for (uint32_t follow : {0u, (1u << tail) - 1}) {
      const RunEntry e = lookup(t, (static_cast<uint32_t>(rc.word.bits) << tail) | follow);
      if (e.kind != rc.kind || e.run != rc.run || e.length != rc.word.length) return false;
    }
  }
  return true;
}

// The run codes of each colour fill the whole code space except the windows
// that start with eight zeros (end-of-line codes and fill): in units of one
// 13-bit window, 2^13 - 2^5.
constexpr uint32_t code_space(Colour c) {
  uint32_t sum = 0;
  // A code of length n covers 2^(13 - n) windows, so a 4-bit code counts 512. As `place` rejects
  // overlaps, a sum of 8160 leaves exactly 32 windows without a code.
  for (const RunCode& rc : run_code_list(c)) sum += 1u << (kMaxCodeLength - rc.word.length);
  return sum;
}
static_assert(code_space(kWhite) == (1u << 13) - (1u << 5));
static_assert(code_space(kBlack) == (1u << 13) - (1u << 5));

// The encoder's constants agree with the list.
static_assert(parse(kModeList[kModePass]).bits == kPassCode.bits &&
              parse(kModeList[kModePass]).length == kPassCode.length);
// Comparing lengths is essential here: pass "0001" and horizontal "001" both have the value 1.
static_assert(parse(kModeList[kModeHorizontal]).bits == kHorizontalCode.bits &&
              parse(kModeList[kModeHorizontal]).length == kHorizontalCode.length);
// The list and `kVerticalCodes` share the index a1 - b1 + 3, so a swapped pair would make the
// encoder write a different offset from the one decoded.
constexpr bool vertical_codes_match() {
  for (int k = 0; k < 7; ++k) {
    const CodeWord w = parse(kModeList[k]);
    if (w.bits != kVerticalCodes[k].bits || w.length != kVerticalCodes[k].length) return false;
  }
  return true;
}
static_assert(vertical_codes_match());

}  // namespace

// Elements follow the `Colour` values, white first. The initialisers are constant expressions, so
// the tables are ready before any run-time initialisation.
extern constexpr std::array<RunCodes, 2> kRunCodes{build_run_codes(kWhite), build_run_codes(kBlack)};
extern constexpr std::array<RunTables, 2> kRunTables{build_run_tables(kWhite), build_run_tables(kBlack)};
extern constexpr std::array<ModeEntry, 1u << kModeBits> kModeTable = build_mode_table();

static_assert(decodes_back(kWhite, kRunTables[kWhite]));
static_assert(decodes_back(kBlack, kRunTables[kBlack]));
// Window 0x80 starts with the one-bit code "1", and 0x20 with the three-bit "001".
static_assert(kModeTable[0x80].kind == kModeV0 && kModeTable[0].kind == kModeZeros);
static_assert(kModeTable[0x80].length == 1 && kModeTable[0x20].length == 3 && kModeTable[0].length == 8);
// Samples both sides of the seam between make-up lists: index 27 is the last of white's own codes,
// and index 40 the last extended one.
static_assert(kRunCodes[kWhite].makeup[1728 / 64].length == 9 && kRunCodes[kBlack].makeup[40].length == 12);

}  // namespace imglib::ccitt
