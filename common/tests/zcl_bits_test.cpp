/*
 * Runs the bit, pair-table, byte-buffer and string-append calls of zcl310.h through tables of
 * inputs with the answers written beside them. Where answers are too many to write out, as for bit
 * reversal and line reversal, the test works them out one byte or bit at a time. Outputs start
 * from a value no case expects, and buffers carry spare bytes around the range, so both a missing
 * write and a write too far show up. The same statuses recur: -32502 for a null pointer that is
 * needed, -24 for a miss or a missing direction, -27 for text that does not fit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zcl310.h"

namespace {

// The seed fixes the sequence, so a length that fails once fails again with the same bytes.
std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

TEST(Bits, LowestSetBitAndSingleBit) {
  struct Case {
    DWORD value;
    INT index;
    BOOL one;
  };
  // Zero has no set bit, so its index is -1 and it is not a single bit. 0x80000100 has bits 8 and
  // 31 set: the lower one gives index 8, and having two makes the second answer 0.
  const Case cases[] = {
      {0, -1, 0},          {1, 0, 1},          {2, 1, 1},          {3, 0, 0},
      {0x80000000u, 31, 1}, {0xFFFFFFFFu, 0, 0}, {0x00010000u, 16, 1}, {0x80000100u, 8, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZCLBitToIndex(c.value), c.index) << std::hex << c.value;
    EXPECT_EQ(ZCLOneBit(c.value), c.one) << std::hex << c.value;
  }
}

// Flag 2 translates a to b, flag 4 translates b to a, and adding 1 merges all matching rows
// instead of stopping at the first. A row matches when it shares a bit with the value, not when it
// is equal: 3 shares a bit with 1, 2 and 3, so flags 3 give 0x10 | 0x20 | 0x40 = 0x70.
TEST(PairTables, CvtBitsTranslatesInTheGivenDirection) {
  const ZCLPAIR rows[] = {{1, 0x10}, {2, 0x20}, {3, 0x40}};
  const ZCLPAIR density[] = {{1, 0x400}, {2, 0}, {4, 0x200}, {7, 0x600}};
  // The columns are signed, yet bit 31 has to match and come back like any other bit, in either
  // column.
  const ZCLPAIR sign[] = {{static_cast<LONG>(0x80000000u), 1}, {1, static_cast<LONG>(0x80000000u)}};
  struct Case {
    const ZCLPAIR* table;
    INT count;
    DWORD value;
    DWORD flags;
    DWORD result;
    ZERR status;
  };
  const Case cases[] = {
      {rows, 3, 3, 2, 0x10, 0},     // first matching row only
      {rows, 3, 3, 3, 0x70, 0},     // every matching row
      {rows, 3, 3, 0, 0, -24},      // no direction
      {rows, 3, 3, 1, 0, -24},
      {rows, 3, 0x60, 4, 2, 0},     // b to a, first row
      {rows, 3, 0x60, 5, 3, 0},     // b to a, all rows
      {rows, 3, 0x40, 6, 0, 0},     // a to b wins: no a shares a bit with 0x40
      {rows, 3, 8, 3, 0, 0},        // nothing matches
      {rows, 2, 3, 3, 0x30, 0},     // the count bounds the scan
      {rows, 0, 3, 3, 0, 0},
      {rows, -4, 3, 3, 0, 0},
      {density, 4, 1, 3, 0x600, 0}, // 1 matches rows 1 and 7
      {density, 4, 2, 3, 0x600, 0}, // a zero b adds nothing
      {sign, 2, 0x80000000u, 2, 1, 0},
      {sign, 2, 1, 3, 0x80000000u, 0},
      {nullptr, 3, 3, 2, 0, -32502},
      {nullptr, 0, 3, 2, 0, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // 12345 is none of the expected statuses, so a call that forgets to store one fails, even
    // where success is expected.
    ZERR status = 12345;
    EXPECT_EQ(ZCLCvtBits(c.table, c.count, c.value, c.flags, &status), c.result) << "case " << i;
    EXPECT_EQ(status, c.status) << "case " << i;
    // The status pointer is optional: without it the result must be the same.
    EXPECT_EQ(ZCLCvtBits(c.table, c.count, c.value, c.flags, nullptr), c.result) << "case " << i;
  }
}

// Here a row matches by equality, and a miss is told by the status, since any 32-bit value could
// be a real answer. The high key 0xFFFF0000 must be found although the column is signed.
TEST(PairTables, DWORDTblLookupIsBoundedByItsCount) {
  const ZCLPAIR table[] = {{5, 50}, {6, 60}, {5, 70}, {static_cast<LONG>(0xFFFF0000u), 80}, {9, 90}};
  struct Case {
    const ZCLPAIR* table;
    INT rows;
    DWORD key;
    INT direction;
    ZERR status;
    DWORD value;  // 777 when left unchanged
  };
  const Case cases[] = {
      {table, 5, 5, 1, 0, 50},   // first match wins
      {table, 5, 6, 1, 0, 60},  {table, 5, 0xFFFF0000u, 1, 0, 80},
      {table, 5, 70, 0, 0, 5},   // direction 0 searches b
      {table, 5, 80, 0, 0, 0xFFFF0000u},
      {table, 5, 50, 7, -24, 777},  // any non-zero direction searches a
      {table, 4, 9, 1, -24, 777},   // row 5 is beyond the count
      {table, 5, 9, 1, 0, 90},
      {table, 0, 5, 1, -24, 777},   {table, -1, 5, 1, -24, 777},
      {nullptr, 5, 5, 1, -32502, 777},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // 777 is in no row, so finding it afterwards proves that a miss or a refused call left the
    // output alone.
    DWORD value = 777;
    EXPECT_EQ(ZCLDWORDTblLookup(c.table, c.rows, c.key, &value, c.direction), c.status) << "case " << i;
    EXPECT_EQ(value, c.value) << "case " << i;
  }
  // Key 5 is in the table, so only the null output can be the reason for the refusal.
  EXPECT_EQ(ZCLDWORDTblLookup(table, 5, 5, nullptr, 1), -32502);
}

// This lookup takes no count: a row with -1 in the searched column ends the table, and its other
// column is the answer for a missing key. Searching a for 5 reaches {-1, 99} and gives 99, and so
// does searching for -1 itself. A -1 in the column not searched is a plain answer, as key 3 shows.
TEST(PairTables, IntTblLookupEndRowCarriesTheMissAnswer) {
  const ZCLPAIR by_a[] = {{1, 10}, {2, 20}, {3, -1}, {-1, 99}};
  const ZCLPAIR by_b[] = {{1, 10}, {2, 20}, {-7, -1}, {4, 40}};
  struct Case {
    const ZCLPAIR* table;
    LONG key;
    INT direction;
    LONG result;
  };
  const Case cases[] = {
      {by_a, 2, 1, 20},  {by_a, 3, 1, -1},  {by_a, 5, 1, 99}, {by_a, -1, 1, 99},
      {by_b, 20, 0, 2},  {by_b, 40, 0, -7},  // the end row stops the scan before row 4
      {by_b, 11, 0, -7}, {nullptr, 1, 1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZCLIntTblLookup(c.table, c.key, c.direction), c.result) << c.key << " dir " << c.direction;
  }
}

// The caller names both the end marker, looked for in a, and the default. Key 4 with marker 0
// stops at {0, 33} and gives the default -5, not that row's 33. With marker 4 the {0, 33} row is
// an ordinary one and the scan goes past it.
TEST(PairTables, TableLookupGivesTheDefaultAtTheEndMarker) {
  const ZCLPAIR table[] = {{1, 10}, {-1, 15}, {2, 20}, {0, 33}, {4, 40}};
  struct Case {
    const ZCLPAIR* table;
    LONG key;
    LONG end;
    LONG result;
  };
  const Case cases[] = {
      {table, 2, 0, 20},   {table, -1, 0, 15},  // -1 is a key like any other here
      {table, 4, 0, -5},                        // beyond the end row
      {table, 7, 0, -5},   {table, 2, -1, -5},  // another marker ends sooner
      {table, 4, 4, 40},   // the key's own row answers before it ends the scan
      {nullptr, 1, 0, -5},
  };
  for (const auto& c : cases) EXPECT_EQ(ZCLTableLookup(c.table, c.key, c.end, -5), c.result) << c.key;
}

TEST(ByteBuffers, BitsexReversesEveryByte) {
  // 0x12 is 00010010, reversed 01001000 or 0x48. 0xA5 reads the same both ways, so it alone would
  // not show that anything had been done.
  uint8_t fixed[] = {0x01, 0x0F, 0x80, 0xA5, 0x12};
  ASSERT_EQ(ZCLBitsex(fixed, sizeof fixed), 0);
  EXPECT_EQ(std::vector<uint8_t>(fixed, fixed + 5), (std::vector<uint8_t>{0x80, 0xF0, 0x01, 0xA5, 0x48}));

  // Every length around the word size, at an odd start, with a byte each side
  // that must stay as it was.
  for (DWORD n = 0; n < 40; ++n) {
    // One byte in front and two behind the n bytes under test. The front byte also makes the start
    // odd.
    auto buf = random_bytes(n + 3, n);
    const auto before = buf;
    ASSERT_EQ(ZCLBitsex(buf.data() + 1, n), 0);
    for (DWORD i = 0; i < n; ++i) {
      uint8_t want = 0;
      // Worked out bit by bit, without the library's help, so that an error there cannot repeat
      // itself in the expected value.
      for (int bit = 0; bit < 8; ++bit) want |= ((before[i + 1] >> bit) & 1) << (7 - bit);
      ASSERT_EQ(buf[i + 1], want) << "length " << n << " byte " << i;
    }
    EXPECT_EQ(buf[0], before[0]);
    EXPECT_EQ(buf[n + 1], before[n + 1]);
    EXPECT_EQ(buf[n + 2], before[n + 2]);
  }
}

TEST(ByteBuffers, InvertAndSwapTouchOnlyTheirCount) {
  struct Case {
    const char* name;
    ZERR (*fn)(LPVOID, DWORD);
    // The swaps take a count of elements, not bytes: the six bytes for the word swap are passed as
    // 6 / 2 = 3.
    DWORD unit;  // bytes per counted element
    std::vector<uint8_t> in, out;
  };
  const Case cases[] = {
      {"invert", ZCLInvertBits, 1, {0x00, 0xFF, 0x5A, 0x01}, {0xFF, 0x00, 0xA5, 0xFE}},
      {"swapw", ZCLSwapW, 2, {1, 2, 3, 4, 5, 6}, {2, 1, 4, 3, 6, 5}},
      {"swapdw", ZCLSwapDW, 4, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}},
  };
  for (const auto& c : cases) {
    // One byte before and two after, so the buffer is unaligned and the
    // bounds are checked.
    std::vector<uint8_t> buf{0xEE};
    buf.insert(buf.end(), c.in.begin(), c.in.end());
    buf.insert(buf.end(), {0xEE, 0xEE});
    ASSERT_EQ(c.fn(buf.data() + 1, static_cast<DWORD>(c.in.size() / c.unit)), 0) << c.name;
    std::vector<uint8_t> want{0xEE};
    want.insert(want.end(), c.out.begin(), c.out.end());
    want.insert(want.end(), {0xEE, 0xEE});
    EXPECT_EQ(buf, want) << c.name;
    // A null buffer is refused only when there is something to process.
    EXPECT_EQ(c.fn(nullptr, 0), 0) << c.name;
    EXPECT_EQ(c.fn(nullptr, 1), -32502) << c.name;
  }
  EXPECT_EQ(ZCLBitsex(nullptr, 0), 0);
  EXPECT_EQ(ZCLBitsex(nullptr, 3), -32502);
}

TEST(ByteBuffers, ReverseLinesTurnsTheImageUpsideDown) {
  for (DWORD lines = 0; lines <= 5; ++lines) {
    const DWORD pitch = 3;
    std::vector<uint8_t> buf(pitch * lines + 1);
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(ZCLReverseLines(buf.data(), pitch, lines), 0);
    for (DWORD y = 0; y < lines; ++y) {
      for (DWORD x = 0; x < pitch; ++x) {
        EXPECT_EQ(buf[y * pitch + x], (lines - 1 - y) * pitch + x) << lines << " lines, line " << y;
      }
    }
    EXPECT_EQ(buf.back(), pitch * lines);  // the byte after the image is untouched
  }
  EXPECT_EQ(ZCLReverseLines(nullptr, 4, 0), 0);
  EXPECT_EQ(ZCLReverseLines(nullptr, 4, 2), -32502);
}

// Text fits when position + length is less than the size, which leaves one byte for the
// terminator. In the last case 0xFFFFFFF0 + 20 would wrap to 4 in 32 bits and seem to fit in 20.
TEST(StrAppend, AppendsOnlyWhatFitsWithItsTerminator) {
  struct Case {
    DWORD position, size;
    const char* text;
    ZERR status;
    DWORD new_position;
  };
  const Case cases[] = {
      {10, 15, "abcde", -27, 10},  // 10 + 5 reaches the size
      {10, 16, "abcde", 0, 15},    // room for the terminator too
      {0, 1, "", 0, 0},
      {0, 1, "a", -27, 0},
      {3, 3, "", -27, 3},
      {0xFFFFFFF0u, 20, "0123456789abcdefghij", -27, 0xFFFFFFF0u},  // must not wrap into a fit
  };
  for (const auto& c : cases) {
    std::string buf(20, 'x');
    DWORD pos = c.position;
    EXPECT_EQ(ZCLStrAppend(buf.data(), &pos, c.size, c.text), c.status) << c.position << "+" << c.text;
    EXPECT_EQ(pos, c.new_position);
    if (c.status == 0) {
      // Reads up to the first zero byte. The buffer was filled with x, so a missing terminator
      // would leave extra characters here.
      EXPECT_EQ(std::string(buf.data() + c.position), c.text);
    } else {
      EXPECT_EQ(buf, std::string(20, 'x'));  // nothing changed
    }
  }
}

// The pieces take 3, 1, 3 and 1 bytes, bringing the position to 8. MEM would bring it to 11, the
// whole buffer, with no byte left for the terminator, so it is refused and the list so far stays a
// valid string.
TEST(StrAppend, BuildsAListUntilTheFirstMiss) {
  char buf[11];
  DWORD pos = 0;
  buf[0] = '\0';
  const char* parts[] = {"BMP", "|", "TIF", "|", "MEM", "|"};
  ZERR st = 0;
  size_t done = 0;
  for (const char* p : parts) {
    if ((st = ZCLStrAppend(buf, &pos, sizeof buf, p)) != 0) break;
    ++done;
  }
  EXPECT_EQ(st, -27);
  EXPECT_EQ(done, 4u);
  EXPECT_STREQ(buf, "BMP|TIF|");
  EXPECT_EQ(pos, 8u);

  EXPECT_EQ(ZCLStrAppend(nullptr, &pos, 11, "a"), -32502);
  EXPECT_EQ(ZCLStrAppend(buf, nullptr, 11, "a"), -32502);
  EXPECT_EQ(ZCLStrAppend(buf, &pos, 11, nullptr), -32502);
}

}  // namespace
