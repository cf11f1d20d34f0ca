#pragma once
// Code words of the facsimile line codings (modified Huffman runs, the
// two-dimensional mode codes, end-of-line) and the look-up tables that
// decode them. The tables are built at compile time from the code lists in
// ccitt_tables.cpp and checked there.

#include <array>
#include <cstdint>

namespace imglib::ccitt {

enum Colour : int { kWhite = 0, kBlack = 1 };

// The widest line the run-transition format can carry.
inline constexpr unsigned kMaxWidth = 65535;

// A code word: its bits right-aligned, first bit of the stream highest.
struct CodeWord {
  uint16_t bits;
  uint8_t length;
};

// The longest run code (a black make-up code) and the longest run a single
// make-up code covers.
inline constexpr int kMaxCodeLength = 13;
inline constexpr int kLargestMakeUp = 2560;

// Encoding: the code of every run length 0..63 and of every multiple of 64
// up to 2560 (make-up index run / 64; index 0 is unused). Make-up codes above
// 1728 are the extended ones, shared by both colours.
struct RunCodes {
  std::array<CodeWord, 64> terminating;
  std::array<CodeWord, kLargestMakeUp / 64 + 1> makeup;
};
extern const std::array<RunCodes, 2> kRunCodes;  // [Colour]

inline constexpr CodeWord kEol{0x001, 12};
inline constexpr CodeWord kPassCode{0x1, 4};
inline constexpr CodeWord kHorizontalCode{0x1, 3};
// Vertical mode codes by a1 - b1 + 3 (VL3 .. V0 .. VR3).
inline constexpr std::array<CodeWord, 7> kVerticalCodes{{
    {0x02, 7}, {0x02, 6}, {0x2, 3}, {0x1, 1}, {0x3, 3}, {0x03, 6}, {0x03, 7}}};

// Decoding of run codes: the first table is indexed by the next 9 bits; an
// entry of kind `longer` sends the decoder to the second table, indexed by
// the 9 bits that follow the next 4 (every longer code starts with 4 zeros).
enum class RunKind : uint8_t { invalid, terminating, makeup, longer };
struct RunEntry {
  uint16_t run;
  uint8_t length;
  RunKind kind;
};
inline constexpr int kFirstBits = 9;
inline constexpr int kSecondSkip = 4;
inline constexpr int kSecondBits = kMaxCodeLength - kSecondSkip;
struct RunTables {
  std::array<RunEntry, 1u << kFirstBits> first;
  std::array<RunEntry, 1u << kSecondBits> second;
};
extern const std::array<RunTables, 2> kRunTables;  // [Colour]

// Decoding of the two-dimensional mode codes, indexed by the next 8 bits.
// Kinds 0..6 are the vertical modes (a1 = b1 + kind - 3).
enum ModeKind : uint8_t {
  kModeV0 = 3,
  kModePass = 7,
  kModeHorizontal = 8,
  kModeExtension = 9,  // extension or uncompressed mode: never accepted
  kModeZeros = 10,     // eight 0 bits: an end-of-line code or fill
};
struct ModeEntry {
  uint8_t kind;
  uint8_t length;
};
inline constexpr int kModeBits = 8;
extern const std::array<ModeEntry, 1u << kModeBits> kModeTable;

}  // namespace imglib::ccitt
