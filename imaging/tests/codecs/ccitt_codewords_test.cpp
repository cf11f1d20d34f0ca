// The bits the line encoders write, checked code word by code word, and the
// same bits read back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccitt_stream.h"
#include "codecs/ccitt_decode.h"
#include "codecs/ccitt_encode.h"
#include "ipl/formats.h"

namespace {

using namespace imglib::ccitt;
using imgtest::pack_bits;
using imgtest::unpack_bits;

// Everything the writer took, as text.
std::string written(BitWriter& w) {
  const size_t bits = w.size() * 8 + static_cast<size_t>(w.pending_bits());
  w.align();
  w.flush();
  return unpack_bits(w.bytes(), bits);
}

std::string strip_spaces(std::string s) {
  std::erase(s, ' ');
  return s;
}

std::vector<uint16_t> line(std::initializer_list<uint16_t> changes, unsigned width) {
  std::vector<uint16_t> l(changes);
  l.insert(l.end(), 5, static_cast<uint16_t>(width));
  return l;
}

struct OneDCase {
  const char* name;
  unsigned width;
  std::vector<uint16_t> changes;
  const char* bits;
};

void PrintTo(const OneDCase& c, std::ostream* os) { *os << c.name; }

class CcittOneDCodes : public testing::TestWithParam<OneDCase> {};

TEST_P(CcittOneDCodes, WritesTheCodeWordsAndReadsThemBack) {
  const OneDCase& c = GetParam();
  std::vector<uint8_t> buffer(64);
  BitWriter w(buffer);
  encode_1d(c.changes, c.width, w);
  const std::string expected = strip_spaces(c.bits);
  EXPECT_EQ(written(w), expected);

  BitReader r;
  const std::vector<uint8_t> coded = pack_bits(expected);
  r.attach(coded, true);
  std::vector<uint16_t> out(line_capacity(c.width));
  unsigned length = 0;
  ASSERT_EQ(decode_1d(r, out, c.width, &length), LineResult::ok);
  const size_t positions = c.changes.size() - 5;
  EXPECT_EQ(length, 2 * positions + 12);
  for (size_t i = 0; i < positions + 5; ++i) EXPECT_EQ(out[i], c.changes[i]) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CcittOneDCodes,
    testing::Values(
        // White make-up 1728, then the white terminating code of 0.
        OneDCase{"white1728", 1728, line({}, 1728), "010011011 00110101"},
        // A line that starts black codes a white run of 0 first.
        OneDCase{"black0to5", 8, line({0, 5}, 8), "00110101 0011 1000"},
        // Make-up 2560, make-up 128, terminating 12.
        OneDCase{"white2700", 2700, line({}, 2700), "000000011111 10010 001000"},
        OneDCase{"black2700", 2701, line({1}, 2701),
                 "000111 000000011111 000011001000 0000111"},
        // 2623 still takes one make-up code; 2624 repeats 2560.
        OneDCase{"white2623", 2623, line({}, 2623), "000000011111 00110100"},
        OneDCase{"white2624", 2624, line({}, 2624), "000000011111 11011 00110101"},
        OneDCase{"white5200", 5200, line({}, 5200),
                 "000000011111 000000011111 11011 101010"},
        // Extended make-up codes serve both colours above 1728.
        OneDCase{"black1800", 1801, line({1}, 1801), "000111 00000001000 000101"},
        OneDCase{"white64black63", 127, line({64}, 127),
                 "11011 00110101 000001100111"}),
    [](const testing::TestParamInfo<OneDCase>& i) { return i.param.name; });

TEST(CcittTwoDCodes, ChoosesPassVerticalAndHorizontalModes) {
  struct Case {
    const char* name;
    std::vector<uint16_t> ref, cur;
    const char* bits;
  };
  const unsigned w = 40;
  const Case cases[] = {
      {"same line", line({10, 20}, w), line({10, 20}, w), "1 1 1"},
      {"vertical shifts", line({10, 20}, w), line({13, 17}, w), "0000011 0000010 1"},
      {"vertical one", line({10, 20}, w), line({11, 19}, w), "011 010 1"},
      // b2 (20) left of a1 (30): pass, then horizontal for the far change.
      {"pass", line({10, 20}, w), line({30, 35}, w), "0001 001 00111 0011 1"},
      {"horizontal", line({}, w), line({5, 9}, w), "001 1100 011 1"},
      // A line that starts black: V0 from the black reference.
      {"starts black", line({0, 40}, w), line({0, 40}, w), "1 1"},
      {"starts black from white", line({}, w), line({0, 40}, w), "001 00110101 000001101100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> buffer(64);
    BitWriter bw(buffer);
    encode_2d(c.ref, c.cur, w, bw);
    const std::string got = written(bw);
    EXPECT_EQ(got, strip_spaces(c.bits));

    BitReader r;
    const std::vector<uint8_t> coded = pack_bits(got);
    r.attach(coded, true);
    std::vector<uint16_t> out(line_capacity(w));
    unsigned length = 0;
    ASSERT_EQ(decode_2d(c.ref, out, w, r, &length), LineResult::ok);
    for (size_t i = 0; c.cur[i] < w; ++i) EXPECT_EQ(out[i], c.cur[i]) << "entry " << i;
  }
}

// Lines that end with copies of the width are read without bounds checks;
// the same lines given without their copies (ended by the span), or with
// columns past the width, code the same bits, and nothing past a span is
// read (the sanitizer build sees each span in a block of its own size).
TEST(CcittTwoDCodes, LinesCodeAlikeWhateverTheirEnding) {
  const unsigned w = 40;
  const std::vector<uint16_t> ref = line({10, 20, 30, 33}, w), cur = line({8, 21, 36}, w);
  auto coded = [&](const std::vector<uint16_t>& r, const std::vector<uint16_t>& c) {
    std::vector<uint8_t> buffer(64);
    BitWriter bw(buffer);
    encode_2d(r, c, w, bw);
    return written(bw);
  };
  const std::string expected = coded(ref, cur);
  auto cut = [](const std::vector<uint16_t>& l, size_t n) { return std::vector<uint16_t>(l.begin(), l.begin() + n); };
  struct Case {
    const char* name;
    std::vector<uint16_t> ref, cur;
  };
  const Case cases[] = {
      {"no copies", cut(ref, 4), cut(cur, 3)},
      {"one copy", cut(ref, 5), cut(cur, 4)},
      {"three copies", cut(ref, 7), cut(cur, 6)},
      {"closed reference, open line", ref, cut(cur, 3)},
      {"columns past the width", {10, 20, 30, 33, 90, 90, 90, 90}, {8, 21, 36, 41, 41, 41, 41}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(coded(c.ref, c.cur), expected);
  }
}

TEST(CcittFraming, GroupsOfKFactorLinesStartWithATaggedOneDLine) {
  // White lines of width 8: 1D code "10011", 2D code V0 "1".
  const std::string eol = "000000000001";
  const std::string one_d = eol + "1" + "10011";
  const std::string two_d = eol + "0" + "1";
  std::string rtc;
  for (int i = 0; i < 6; ++i) rtc += eol + "1";
  struct Case {
    unsigned k;
    std::vector<bool> tags;  // true: tag 1 and 1D
  };
  const Case cases[] = {
      {0, {true, true, true}},
      {1, {true, true, true}},
      {2, {true, false, true, false, true}},
      {4, {true, false, false, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    std::vector<uint8_t> buffer(256);
    BitWriter w(buffer);
    LineEncoder enc(ZGCOMPG32D, 8, c.k);
    enc.start();
    const std::vector<uint16_t> white = line({}, 8);
    std::string expected;
    for (bool tag : c.tags) {
      ASSERT_EQ(enc.encode(white, white, w), ZERR_OK);
      expected += tag ? one_d : two_d;
    }
    ASSERT_EQ(enc.finish(w), ZERR_OK);
    expected += rtc;
    expected.resize((expected.size() + 7) / 8 * 8, '0');
    EXPECT_EQ(unpack_bits(w.bytes(), w.size() * 8), expected);

    // A new image starts a new group.
    w.reset();
    enc.start();
    enc.encode(white, white, w);
    EXPECT_EQ(w.size(), 0u);
    EXPECT_EQ(w.pending_bits(), static_cast<int>(one_d.size()));
  }
}

TEST(CcittFraming, EachFormatFramesLinesAndEndsTheData) {
  // One white line of width 8 ("10011" in 1D, "1" in 2D).
  const std::string eol = "000000000001";
  struct Case {
    uint32_t format;
    std::string bits;
  };
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  const Case cases[] = {
      {ZGCOMPG31D, eol + "10011" + repeat(eol, 6)},
      {ZGCOMPG32D, eol + "1" + "10011" + repeat(eol + "1", 6)},
      {ZGCOMPTIFF2, "10011000" + repeat(eol, 6)},
      {ZGCOMPG4, "1" + repeat(eol, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::vector<uint8_t> buffer(64);
    BitWriter w(buffer);
    LineEncoder enc(c.format, 8, 4);
    const std::vector<uint16_t> white = line({}, 8);
    ASSERT_EQ(enc.encode(white, white, w), ZERR_OK);
    ASSERT_EQ(enc.finish(w), ZERR_OK);
    std::string expected = c.bits;
    expected.resize((expected.size() + 7) / 8 * 8, '0');
    EXPECT_EQ(unpack_bits(w.bytes(), w.size() * 8), expected);
    EXPECT_EQ(w.pending_bits(), 0);
  }
}

TEST(CcittFraming, RejectsUnknownFormatsAndWidths) {
  std::vector<uint8_t> buffer(64);
  BitWriter w(buffer);
  const std::vector<uint16_t> white = line({}, 8);
  EXPECT_EQ(LineEncoder(ZGCOMPRAW, 8).encode(white, white, w), ZERR_BAD_PARAM);
  EXPECT_EQ(LineEncoder(ZGCOMPG4, 0).encode(white, white, w), ZERR_BAD_PARAM);
  EXPECT_EQ(LineEncoder(ZGCOMPG4, 65536).finish(w), ZERR_BAD_PARAM);
  EXPECT_EQ(w.size(), 0u);
  EXPECT_EQ(w.pending_bits(), 0);
}

}  // namespace
