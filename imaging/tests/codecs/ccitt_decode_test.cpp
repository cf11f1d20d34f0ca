// The decoders on hand-made bit streams: the end-of-line search, the
// statuses of each format, damaged lines, and data that arrives in pieces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccitt_stream.h"
#include "codecs/ccitt_decode.h"
#include "ipl/formats.h"

namespace {

using namespace imglib::ccitt;
using imgtest::pack_bits;

const std::string kEolBits = "000000000001";

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

std::vector<uint16_t> white(unsigned width) { return std::vector<uint16_t>(4, static_cast<uint16_t>(width)); }

// Bits the reader has handed out since the start of the data.
long consumed(const BitReader& r) { return static_cast<long>(r.taken()) * 8 - r.bits(); }

TEST(CcittEolSearch, FindsCountsAndResynchronises) {
  struct Case {
    const char* name;
    std::string bits;
    bool two_d;
    bool final;
    int result;
    long consumed;
  };
  const std::string data = "10011";
  const Case cases[] = {
      {"end-of-line", kEolBits + data, false, true, 0, 12},
      {"fill before it", "0000" + kEolBits + data, false, true, 0, 16},
      {"resynchronise", "10110110" + kEolBits + data, false, true, 0, 20},
      {"short zero runs are no code", "1" + std::string("0000000001") + kEolBits + data, false, true, 0, 23},
      {"four in a row", repeat(kEolBits, 4) + data, false, true, 0, 48},
      {"five in a row end the page", repeat(kEolBits, 5) + data, false, true, 2, 0},
      {"six end the page", repeat(kEolBits, 6), false, true, 2, 0},
      {"six after data end the page", "1011" + repeat(kEolBits, 6), false, true, 2, 0},
      {"tag 1", kEolBits + "1" + data, true, true, 1, 13},
      {"tag 0", kEolBits + "0" + "1", true, true, 0, 13},
      {"two in a row end a 2D page", repeat(kEolBits + "1", 2) + data, true, true, 2, 0},
      {"two after other data do not", "10110110" + repeat(kEolBits + "1", 2) + data, true, true, 1, 34},
      {"no data", "", false, true, 2, 0},
      {"only zeros", "0000000000000000", false, true, 2, 0},
      {"no end-of-line before the end", "1010101010101010", false, true, 2, 0},
      {"more may come", "000000", false, false, 4, 0},
      {"more may come after other data", "1010101010101010", false, false, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = pack_bits(c.bits);
    BitReader r;
    r.attach(bytes, c.final);
    EXPECT_EQ(find_eol(r, c.two_d), c.result);
    if (c.result != 4) {
      EXPECT_EQ(consumed(r), c.consumed);
    }
  }
}

struct Line {
  ZERR status;
  std::vector<uint16_t> changes;  // before the copies of the width
};

// Decodes `lines` lines of `format` from bits, each against the one before.
std::vector<Line> decode_bits(uint32_t format, unsigned width, const std::string& bits, size_t lines,
                              std::vector<uint16_t> ref = {}) {
  const std::vector<uint8_t> bytes = pack_bits(bits);
  BitReader r;
  r.attach(bytes, true);
  if (ref.empty()) ref = white(width);
  std::vector<Line> out;
  for (size_t i = 0; i < lines; ++i) {
    std::vector<uint16_t> cur(line_capacity(width));
    unsigned length = 0;
    const ZERR s = decode_line(format, width, r, ref, cur, &length);
    cur.resize((length - 2) / 2);
    Line l{s, {}};
    for (uint16_t p : cur)
      if (p < width) l.changes.push_back(p);
    out.push_back(l);
    ref = cur;
  }
  return out;
}

TEST(CcittDecodeStatus, EachFormatEndsLinesAndDataAsItShould) {
  using V = std::vector<uint16_t>;
  struct Case {
    const char* name;
    uint32_t format;
    unsigned width;
    std::string bits;
    std::vector<Line> expected;
  };
  const std::string bad1d = kEolBits + "101010";      // white 16 in a line of 8
  const std::string good1d = kEolBits + "0111101000";  // white 2, black 3, white 3
  const Case cases[] = {
      {"G3 1D lines, then the end of the page", ZGCOMPG31D, 8, good1d + repeat(kEolBits, 6),
       {{0, V{2, 5}}, {-19, V{}}, {-19, V{}}}},
      {"G3 1D retries past bad lines", ZGCOMPG31D, 8, repeat(bad1d, 9) + good1d, {{0, V{2, 5}}}},
      {"G3 1D gives up after ten attempts", ZGCOMPG31D, 8, repeat(bad1d, 10) + good1d, {{-22, V{}}, {0, V{2, 5}}}},
      {"G3 1D without end-of-line codes", ZGCOMPG31D, 8, "", {{-19, V{}}}},
      {"G3 2D tags choose the coding", ZGCOMPG32D, 8, kEolBits + "1" + "0111101000" + kEolBits + "0" + "011 1 1",
       {{0, V{2, 5}}, {0, V{3, 5}}}},
      {"G3 2D bad line is not retried", ZGCOMPG32D, 8, kEolBits + "0" + "0000001" + good1d,
       {{-22, V{}}}},
      {"G3 2D zeros after the tag", ZGCOMPG32D, 8, kEolBits + "0" + "00000000" + "1", {{-22, V{}}}},
      {"G3 2D end of page", ZGCOMPG32D, 8, repeat(kEolBits + "1", 6), {{-19, V{}}, {-19, V{}}}},
      // A line of 10 bits with garbage after it in its last byte.
      {"TIFF2 lines start on a byte", ZGCOMPTIFF2, 8, "0111101000" "111111" "00110101000101" "11",
       {{0, V{2, 5}}, {0, V{0}}, {-19, V{}}}},
      // Ends at bit 3 of its second byte.
      {"TIFF2 line of 11 bits", ZGCOMPTIFF2, 4, "00110101011" "11111" "1011" "1111", {{0, V{0}}, {0, V{}}}},
      {"TIFF2 end-of-line codes end the data", ZGCOMPTIFF2, 8, "10011000" + repeat(kEolBits, 6),
       {{0, V{}}, {-19, V{}}}},
      {"TIFF2 bad line", ZGCOMPTIFF2, 8, "101010" "00", {{-22, V{}}}},
      {"G4 end of data after three lines", ZGCOMPG4, 8, "1 1 1" + kEolBits + kEolBits,
       {{0, V{}}, {0, V{}}, {0, V{}}, {-19, V{}}, {-19, V{}}}},
      {"G4 data that just stops", ZGCOMPG4, 8, "1 1", {{0, V{}}, {0, V{}}, {-19, V{}}}},
      {"G4 a1 right of the width", ZGCOMPG4, 8, "011", {{-22, V{}}}},
      {"G4 pass to the width", ZGCOMPG4, 8, "0001 1", {{-22, V{}}}},
      {"G4 extension code", ZGCOMPG4, 8, "0000001 111", {{-22, V{}}}},
      {"G4 zeros inside a line", ZGCOMPG4, 8, "001 1000 11" "00000000 1", {{-22, V{}}}},
      {"G4 horizontal run past the width", ZGCOMPG4, 8, "001 1100 000101", {{-22, V{}}}},
      {"G4 line that stops short", ZGCOMPG4, 8, "001 1000 11", {{-22, V{}}}},
      // An empty run inside a line joins its neighbours.
      {"empty black run", ZGCOMPTIFF2, 8, "1000 0000110111 1100", {{0, V{}}}},
      {"empty runs at the start", ZGCOMPTIFF2, 8, "00110101 0000110111 10011", {{0, V{}}}},
      {"horizontal run of 0 at the end", ZGCOMPG4, 8, "001 10011 0000110111", {{0, V{}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Line> got = decode_bits(c.format, c.width, c.bits, c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].status, c.expected[i].status);
      EXPECT_EQ(got[i].changes, c.expected[i].changes);
    }
  }
}

TEST(CcittDecodeStatus, TwoDModesAgainstAReferenceLine) {
  using V = std::vector<uint16_t>;
  const V ref = {2, 6, 8, 8, 8, 8};
  struct Case {
    const char* name;
    std::string bits;
    ZERR status;
    V changes;
  };
  const Case cases[] = {
      {"V0 twice then V0 at the edge", "1 1 1", 0, V{2, 6}},
      {"VL3 from b1 = 2 lands left of column 0", "0000010", -22, V{}},
      {"VL2 to column 0", "000010 1 1", 0, V{0, 6}},
      {"VR3 then VR2 to the edge", "0000011 000011", 0, V{5}},
      {"pass over the reference run", "0001 1", 0, V{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Line> got = decode_bits(ZGCOMPG4, 8, c.bits, 1, ref);
    EXPECT_EQ(got[0].status, c.status);
    EXPECT_EQ(got[0].changes, c.changes);
  }
}

TEST(CcittDecodeStatus, VZeroRunsFollowTheSearchOnAReferenceThatDoesNotAscend) {
  // A run of V0 codes takes the next reference entry without searching
  // only where the search would land there (eight or sixteen at a time where
  // that many entries ascend below the width); these references break that
  // ahead of a1 (the entry after it lies left of it) and behind it (the entry
  // before it lies right of it), after eight or twelve entries and within
  // them.
  using V = std::vector<uint16_t>;
  struct Case {
    const char* name;
    unsigned width;
    V ref;
    std::string bits;
    V changes;
  };
  // The even columns from..to, then four copies of `width` when it is given.
  const auto ascending = [](uint16_t from, uint16_t to, uint16_t width = 0) {
    V v;
    for (uint16_t c = from; c <= to; c += 2) v.push_back(c);
    if (width != 0) v.insert(v.end(), 4, width);
    return v;
  };
  V turning_back = ascending(2, 24);
  turning_back.push_back(13);
  for (uint16_t c : ascending(28, 40, 60)) turning_back.push_back(c);
  const Case cases[] = {
      {"the entry after a1 lies left of it", 20, V{10, 5, 20, 20, 20, 20}, "1 1", V{10}},
      // Horizontal white 1, black 4, then V0 onto entry 2 (7), whose
      // predecessor (15) is right of it: b1 is 15, not the next entry 12.
      {"the entry before a1 lies right of it", 20, V{3, 15, 7, 12, 20, 20, 20}, "001 000111 011 1 1 1",
       V{1, 5, 7, 15}},
      {"thirteen codes copy an ascending reference", 40, V{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 40, 40, 40, 40},
       "1111111111111", V{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}},
      // After 18 the entry 11 lies left: the search goes on from 16 to 24.
      {"the reference turns back after nine entries", 40,
       V{2, 4, 6, 8, 10, 12, 14, 16, 18, 11, 22, 24, 40, 40, 40, 40}, "11111111111",
       V{2, 4, 6, 8, 10, 12, 14, 16, 18, 24}},
      {"the reference turns back within the first eight", 40,
       V{2, 4, 6, 8, 10, 5, 14, 16, 18, 20, 22, 24, 40, 40, 40, 40}, "11111111111",
       V{2, 4, 6, 8, 10, 16, 18, 20, 22, 24}},
      {"twenty codes copy an ascending reference, the last lands on the width", 60, ascending(2, 40, 60),
       std::string(21, '1'), ascending(2, 40)},
      // After 24 the entry 13 lies left: the search goes on from 22 to 30.
      {"the reference turns back after twelve entries", 60, turning_back, std::string(19, '1'),
       V{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 30, 32, 34, 36, 38, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Line> got = decode_bits(ZGCOMPG4, c.width, c.bits, 1, c.ref);
    EXPECT_EQ(got[0].status, 0);
    EXPECT_EQ(got[0].changes, c.changes);
  }
}

TEST(CcittDecodeStatus, VZeroRunThatEndsTheLineLeavesTheRestToTheNextLine) {
  // Thirteen V0 codes end the first line on the width; the next thirteen 1
  // bits are the second line's.
  std::vector<uint16_t> ref;
  for (uint16_t c = 2; c <= 24; c += 2) ref.push_back(c);
  ref.insert(ref.end(), 8, 100);
  const std::vector<Line> got = decode_bits(ZGCOMPG4, 100, std::string(26, '1'), 2, ref);
  ref.resize(12);
  for (const Line& line : got) {
    EXPECT_EQ(line.status, 0);
    EXPECT_EQ(line.changes, ref);
  }
}

TEST(CcittDecodeStatus, EmptyRunsCannotOverflowTheLine) {
  // A hostile line of 20000 empty runs: without joining them, each would
  // add a column to a buffer sized for the width.
  const unsigned width = 8;
  const std::string bits = repeat("00110101" "0000110111", 20000) + "10011";
  const std::vector<uint8_t> bytes = pack_bits(bits);
  BitReader r;
  r.attach(bytes, true);
  std::vector<uint16_t> out(line_capacity(width));
  unsigned length = 0;
  EXPECT_EQ(decode_line(ZGCOMPTIFF2, width, r, white(width), out, &length), ZERR_OK);
  EXPECT_EQ(length, 12u);
  EXPECT_EQ(out[0], width);
}

TEST(CcittDecodeStatus, RejectsBadParametersWithAWhiteLine) {
  std::vector<uint16_t> out(line_capacity(8), 77);
  const std::vector<uint8_t> bytes = pack_bits("1");
  struct Case {
    const char* name;
    uint32_t format;
    unsigned width;
    std::vector<uint16_t> ref;
    size_t out_size;
  };
  const Case cases[] = {
      {"unknown format", ZGCOMPRAW, 8, white(8), line_capacity(8)},
      {"width 0", ZGCOMPG4, 0, white(0), line_capacity(0)},
      {"width past the format", ZGCOMPG4, 65536, white(8), line_capacity(8)},
      {"out too small", ZGCOMPG31D, 8, white(8), line_capacity(8) - 1},
      {"reference without copies", ZGCOMPG4, 8, {2, 6}, line_capacity(8)},
      {"reference with too few copies", ZGCOMPG32D, 8, {2, 8, 8}, line_capacity(8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitReader r;
    r.attach(bytes, true);
    std::fill(out.begin(), out.end(), 77);
    unsigned length = 0;
    EXPECT_EQ(decode_line(c.format, c.width, r, c.ref, std::span(out).first(c.out_size), &length), ZERR_BAD_PARAM);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(out[0], static_cast<uint16_t>(c.width));
    EXPECT_EQ(consumed(r), 0);
  }
}

TEST(CcittDecodePieces, ALineThatRunsOutWaitsAtItsStart) {
  // Line 1: EOL, white 2, black 3, white 3; line 2 the same. The bytes are
  // cut inside line 2.
  const std::string line = kEolBits + "0111101000";
  const std::vector<uint8_t> all = pack_bits(line + line + repeat(kEolBits, 6));
  BitReader r;
  const size_t cut = 4;
  r.attach(std::span(all).first(cut), false);
  std::vector<uint16_t> ref = white(8), out(line_capacity(8));
  unsigned length = 0;
  ASSERT_EQ(decode_line(ZGCOMPG31D, 8, r, ref, out, &length), ZERR_OK);
  const long line_start = consumed(r);
  EXPECT_EQ(line_start, 22);

  EXPECT_EQ(decode_line(ZGCOMPG31D, 8, r, ref, out, &length), kNeedData);
  EXPECT_EQ(consumed(r), line_start) << "the reader went back to the start of the line";
  EXPECT_EQ(out[0], 8) << "the line is left white";

  // The rest: what was not taken, then the bytes after the cut.
  std::vector<uint8_t> rest(all.begin() + static_cast<long>(r.taken()), all.end());
  r.attach(rest, true);
  ASSERT_EQ(decode_line(ZGCOMPG31D, 8, r, ref, out, &length), ZERR_OK);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(decode_line(ZGCOMPG31D, 8, r, ref, out, &length), ZERR_END_OF_IMAGE);
}

}  // namespace

namespace {

TEST(CcittDecodePieces, TwoStreamsDecodeSideBySide) {
  // Every bit of decoding state lives in the reader and the lines, so two
  // decoders can take turns line by line (G3 1D exercises the end-of-line
  // search, which must not share its working state).
  imgtest::Page a(40, 6), b(40, 6);
  for (unsigned y = 0; y < 6; ++y) {
    for (unsigned x = y; x < 10 + y; ++x) a.set(x, y);
    for (unsigned x = 30 - y; x < 40; ++x) b.set(x, y);
  }
  struct Side {
    std::vector<uint8_t> coded;
    BitReader reader;
    std::vector<uint16_t> ref, cur;
    imgtest::Page out{40, 6};
  };
  Side sides[2];
  const imgtest::Page* pages[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    sides[i].coded = imgtest::ccitt_encode(*pages[i], ZGCOMPG31D);
    sides[i].reader.attach(sides[i].coded, true);
    sides[i].ref = white(40);
    sides[i].cur.resize(line_capacity(40));
  }
  for (unsigned y = 0; y < 6; ++y)
    for (Side& s : sides) {
      unsigned length = 0;
      ASSERT_EQ(decode_line(ZGCOMPG31D, 40, s.reader, s.ref, s.cur, &length), ZERR_OK);
      imgtest::changes_to_raw(s.cur.data(), 40, s.out.row(y));
    }
  EXPECT_EQ(imgtest::first_difference(sides[0].out, a), -1);
  EXPECT_EQ(imgtest::first_difference(sides[1].out, b), -1);
}

}  // namespace
