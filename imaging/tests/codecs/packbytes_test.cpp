// PackBytes line coding.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runs/packbytes.h"

namespace {

using namespace imglib::runs;
using Bytes = std::vector<uint8_t>;

// Checks the PackBytes line coder from both sides. Hand-written tables fix the exact bytes the
// encoder must give and how the decoder treats good, cut and missing data, and random lines are
// then coded and decoded again. Encoder and decoder share a result with a status and a byte count:
// coded bytes written for the one, coded bytes read for the other.
Bytes repeat(size_t n, uint8_t v) { return Bytes(n, v); }

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(PackBytesEncode, Runs) {
  struct Case {
    const char* what;
    Bytes line;
    Bytes coded;
  };
  // A byte with both top bits set is a count in its low 6 bits, so a repeat holds at most 63
  // pixels: 70 equal bytes become 0xFF (63) and 0xC7 (7). A single pixel of 0xC0 or more needs a
  // count of one, as it would read as a count itself.
  const Case cases[] = {
      {"70 equal bytes", repeat(70, 0x41), {0xFF, 0x41, 0xC7, 0x41}},
      {"single high byte", {0xC5}, {0xC1, 0xC5}},
      {"literals", {0x01, 0x02, 0xBF}, {0x01, 0x02, 0xBF}},
      {"pair", {0x07, 0x07}, {0xC2, 0x07}},
      {"63", repeat(63, 0), {0xFF, 0x00}},
      {"64", repeat(64, 0), {0xFF, 0x00, 0xC1, 0x00}},
      {"126", repeat(126, 0xC0), {0xFF, 0xC0, 0xFF, 0xC0}},
      {"127", repeat(127, 0xC0), {0xFF, 0xC0, 0xFF, 0xC0, 0xC1, 0xC0}},
      {"mixed", Bytes{0x10} + repeat(3, 0xFF) + Bytes{0xC0, 0x20}, {0x10, 0xC3, 0xFF, 0xC1, 0xC0, 0x20}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes coded(c.coded.size());  // exactly what it needs
    const PackResult r = packbytes_encode(c.line, coded);
    EXPECT_EQ(r.status, ZERR_OK);
    EXPECT_EQ(r.bytes, c.coded.size());
    EXPECT_EQ(coded, c.coded);
    // One byte less than needed must be refused. The empty line is left out because its size minus
    // one would wrap round.
    if (!c.coded.empty()) {
      Bytes short_out(c.coded.size() - 1);
      EXPECT_EQ(packbytes_encode(c.line, short_out).status, ZERR_BUFFER_SMALL);
    }
  }
}

TEST(PackBytesDecode, Streams) {
  struct Case {
    const char* what;
    Bytes coded;
    size_t line_bytes;
    ZERR status;
    Bytes line;
    size_t consumed;
  };
  // A repeat longer than the line is cut and its rest dropped: 0xFF, 0x07 stands for 63 pixels, a
  // line of 4 takes four, and 2 coded bytes count as read.
  const Case cases[] = {
      {"literals", {0x01, 0xBF, 0x00, 0x55}, 3, ZERR_OK, {0x01, 0xBF, 0x00}, 3},
      {"repeat", {0xC4, 0xAA, 0x01}, 5, ZERR_OK, {0xAA, 0xAA, 0xAA, 0xAA, 0x01}, 3},
      {"repeat cut to the line", {0xFF, 0x07, 0x09}, 4, ZERR_OK, {0x07, 0x07, 0x07, 0x07}, 2},
      {"zero count", {0xC0, 0x33, 0x01}, 1, ZERR_OK, {0x01}, 3},
      {"high byte as a repeat of one", {0xC1, 0xC5}, 1, ZERR_OK, {0xC5}, 2},
      {"empty line reads nothing", {0x01}, 0, ZERR_OK, {}, 0},
      {"data ends early", {0x01, 0x02}, 4, ZERR_BAD_DATA, {0x01, 0x02, 0x00, 0x00}, 2},
      {"count without its byte", {0x01, 0xC3}, 4, ZERR_BAD_DATA, {0x01, 0x00, 0x00, 0x00}, 2},
      {"no data", {}, 2, ZERR_BAD_DATA, {0x00, 0x00}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The filler shows that the decoder itself clears the pixels that the data does not reach.
    Bytes line(c.line_bytes, 0xEE);
    const PackResult r = packbytes_decode(line, c.coded);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.bytes, c.consumed);
    EXPECT_EQ(line, c.line);
  }
}

TEST(PackBytesRoundTrip, RandomLines) {
  std::mt19937 rng(8);
  for (size_t n : {1u, 2u, 3u, 63u, 64u, 65u, 200u, 1000u, 5100u}) {
    for (int k = 0; k < 20; ++k) {
      Bytes line(n);
      // Round k draws runs of 1 to 1 + 10k pixels: single pixels at k = 0, up to 191 at k = 19,
      // well past the 63 of one count.
      std::uniform_int_distribution<int> run(1, 1 + k * 10);
      for (size_t i = 0; i < n;) {
        // About a third of the values are 0xC0 or more, which need a count byte even when they
        // stand alone.
        const uint8_t v = uint8_t(rng() % 3 == 0 ? 0xC0 + rng() % 64 : rng() % 0xC0);
        for (int r = run(rng); r > 0 && i < n; --r) line[i++] = v;
      }
      Bytes coded(packbytes_max_encoded(n));
      const PackResult e = packbytes_encode(line, coded);
      ASSERT_EQ(e.status, ZERR_OK);
      // Trimmed to the bytes written, so the decoder must manage with exactly those and read them
      // all.
      coded.resize(e.bytes);
      Bytes back(n);
      const PackResult d = packbytes_decode(back, coded);
      ASSERT_EQ(d.status, ZERR_OK);
      EXPECT_EQ(d.bytes, coded.size());
      ASSERT_EQ(back, line) << "length " << n;
    }
  }
}

}  // namespace
