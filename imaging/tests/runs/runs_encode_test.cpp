// Raw lines to run-transition records and back.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bitonal_lines.h"
#include "ipl/runs.h"
#include "runs/ree.h"

namespace {

using namespace imglib::runs;
using bitonal::line_of;
using bitonal::positions_of;

// Encodes with the exported entry point into a buffer of exactly the
// documented size; checks the copies and the length word.
std::vector<uint16_t> encode_exported(const std::vector<uint8_t>& raw, uint32_t width) {
  std::vector<uint16_t> record(encoded_entries(width) + 1, 0xEEEE);
  EXPECT_EQ(IPLRAWToRLE(raw.data(), record.data() + 1, width, record.data()), 0);
  const size_t n = (record[0] - 12) / 2;
  EXPECT_EQ(record[0], 2 * n + 12);
  for (size_t k = 0; k < kEncoderCopies; ++k) EXPECT_EQ(record[1 + n + k], width) << "copy " << k;
  return std::vector<uint16_t>(record.begin() + 1, record.begin() + 1 + static_cast<std::ptrdiff_t>(n));
}

// Encodes with the internal encoder into an exact-size span.
std::vector<uint16_t> encode_internal(const std::vector<uint8_t>& raw, uint32_t width) {
  std::vector<uint16_t> out(encoded_entries(width));
  size_t count = 0;
  EXPECT_EQ(encode(raw, width, out, count), ZERR_OK);
  EXPECT_LE(count, size_t{width} + 1);
  out.resize(count);
  return out;
}

std::vector<uint8_t> expand_internal(const std::vector<uint16_t>& positions, uint32_t width) {
  std::vector<uint16_t> entries = positions;
  entries.insert(entries.end(), kMinCopies, uint16_t(width));
  std::vector<uint8_t> raw(raw_bytes(width));
  EXPECT_EQ(expand(entries, width, raw), ZERR_OK);
  return raw;
}

// The first `width` pixels of a line, the rest of its last byte cleared.
std::vector<uint8_t> pixels_only(std::vector<uint8_t> raw, uint32_t width) {
  if (width % 8 != 0 && !raw.empty()) raw.back() &= uint8_t(0xFF << (8 - width % 8));
  return raw;
}

TEST(RunsEncode, ListedLines) {
  struct Case {
    uint32_t width;
    std::vector<uint8_t> raw;
    std::vector<uint16_t> positions;
  };
  const Case cases[] = {
      {10, {0xFF, 0xC0, 0x00, 0x00}, {0, 10}},
      {10, {0xFF, 0xFF, 0x00, 0x00}, {0}},  // the change at 16 lies beyond the width
      {20, {0x0F, 0x00, 0x00, 0x00}, {4, 8}},
      {16, {0xFF, 0xFF}, {0, 16}},          // black to the edge of a whole byte
      {32, {0x00, 0x00, 0x00, 0x00}, {}},
      {32, {0x00, 0x00, 0x00, 0x01}, {31, 32}},
      {64, {0, 0, 0, 0, 0, 0, 0, 0x80}, {56, 57}},
      {65, {0, 0, 0, 0, 0, 0, 0, 0x01, 0x80}, {63, 65}},  // a run across a 64-bit word
      {8, {0x55}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width));
    std::vector<uint8_t> raw(c.raw.begin(), c.raw.begin() + static_cast<std::ptrdiff_t>(raw_bytes(c.width)));
    raw.reserve(1);  // a real address even for the empty line
    EXPECT_EQ(encode_exported(raw, c.width), c.positions);
    EXPECT_EQ(encode_internal(raw, c.width), c.positions);
  }
}

TEST(RunsExpand, ListedLines) {
  struct Case {
    uint32_t width;
    std::vector<uint16_t> positions;
    std::vector<uint8_t> raw;
  };
  const Case cases[] = {
      {16, {3, 5}, {0x18, 0x00}},
      {16, {0}, {0xFF, 0xFF}},                  // the end left to the copies
      {12, {0, 1, 11, 12}, {0x80, 0x10}},
      {16, {8, 16}, {0x00, 0xFF}},
      {16, {16, 16}, {0x00, 0x00}},             // a start at the width ends the line
      {20, {2, 4, 4, 6, 19}, {0x3C, 0x00, 0x10}},
      {72, {4, 70}, {0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC}},
      {200, {1, 199}, [] {
         std::vector<uint8_t> v(25, 0xFF);
         v[0] = 0x7F;
         v[24] = 0xFE;
         return v;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width));
    EXPECT_EQ(expand_internal(c.positions, c.width), c.raw);
    std::vector<uint16_t> entries = c.positions;
    entries.insert(entries.end(), kMinCopies, uint16_t(c.width));
    std::vector<uint8_t> raw(raw_bytes(c.width));
    EXPECT_EQ(IPLREEToRAW(raw.data(), entries.data(), c.width), 0);
    EXPECT_EQ(raw, c.raw);
  }
}

// The lines whose runs sit at the edges, with their positions worked out by
// hand: all white, all black, the first pixel, the last pixel, and
// alternating pixels starting black or white.
std::vector<std::pair<std::vector<uint8_t>, std::vector<uint16_t>>> edge_lines(uint32_t width) {
  const size_t n = raw_bytes(width);
  const uint8_t tail = width % 8 ? uint8_t(0xFF << (8 - width % 8)) : 0xFF;
  const auto filled = [&](uint8_t v) {
    std::vector<uint8_t> raw(n, v);
    raw.back() &= tail;
    return raw;
  };
  const auto alternating = [&](uint32_t first) {
    std::vector<uint16_t> p;
    for (uint32_t c = first; c < width; ++c) p.push_back(uint16_t(c));
    if ((width - 1) % 2 == first % 2) p.push_back(uint16_t(width));  // the last pixel is black
    return p;
  };
  std::vector<uint8_t> first(n), last(n);
  first[0] = 0x80;
  last[(width - 1) / 8] = uint8_t(0x80 >> ((width - 1) % 8));
  return {{filled(0x00), {}},
          {filled(0xFF), {0, uint16_t(width)}},
          {first, {0, 1}},
          {last, {uint16_t(width - 1), uint16_t(width)}},
          {filled(0xAA), alternating(0)},
          {filled(0x55), alternating(1)}};
}

// Every width up to a wide page, on the edge lines.
TEST(RunsRoundTrip, EdgeLinesEveryWidth) {
  for (uint32_t width = 1; width <= 5100; ++width) {
    for (const auto& [raw, expected] : edge_lines(width)) {
      const auto positions = encode_internal(raw, width);
      ASSERT_EQ(positions, expected) << "width " << width;
      ASSERT_EQ(expand_internal(positions, width), raw) << "width " << width;
    }
  }
}

TEST(RunsRoundTrip, RandomLines) {
  std::mt19937 rng(1234);
  std::vector<uint32_t> widths;
  for (uint32_t w = 1; w <= 200; ++w) widths.push_back(w);
  for (uint32_t w = 201; w <= 5100; w += 97) widths.push_back(w);
  widths.insert(widths.end(), {2550, 5100, 32760, 65535});
  struct Texture {
    double density;
    uint32_t max_run;
  };
  const Texture textures[] = {{0.5, 1}, {0.5, 6}, {0.1, 40}, {0.9, 300}};
  for (uint32_t width : widths) {
    for (const Texture& t : textures) {
      const auto raw = bitonal::random_line(rng, width, t.density, t.max_run);
      const auto positions = encode_internal(raw, width);
      ASSERT_EQ(positions, positions_of(raw, width)) << "width " << width;
      // Past 32760 columns a busy line's length may not fit a record.
      if (width <= 32760) {
        ASSERT_EQ(encode_exported(raw, width), positions);
      }
      ASSERT_EQ(expand_internal(positions, width), raw) << "width " << width;
    }
  }
}

// Bits after the last pixel in its byte are pixels to the encoder, but they
// never reach the positions as anything but the line's end.
TEST(RunsRoundTrip, BitsAfterTheWidth) {
  std::mt19937 rng(99);
  for (uint32_t width = 1; width <= 300; ++width) {
    if (width % 8 == 0) continue;
    for (int k = 0; k < 8; ++k) {
      auto raw = bitonal::random_line(rng, width, 0.5, 5);
      raw.back() |= uint8_t(rng() & (0xFF >> (width % 8)));
      const auto positions = encode_internal(raw, width);
      ASSERT_EQ(positions, positions_of(raw, width));
      ASSERT_TRUE(std::is_sorted(positions.begin(), positions.end()));
      ASSERT_TRUE(positions.empty() || positions.back() <= width);
      ASSERT_EQ(expand_internal(positions, width), pixels_only(raw, width)) << "width " << width;
    }
  }
}

TEST(RunsEncode, RefusesWhatDoesNotFit) {
  const std::vector<uint8_t> raw(16, 0xAA);
  std::vector<uint16_t> out(encoded_entries(100), 0xEEEE);
  size_t count = 7;
  struct Case {
    const char* what;
    std::span<const uint8_t> raw;
    uint32_t width;
    size_t out_entries;
    ZERR status;
  };
  const Case cases[] = {
      {"short output", raw, 100, encoded_entries(100) - 1, ZERR_BUFFER_SMALL},
      {"short line", std::span(raw).first(12), 100, encoded_entries(100), ZERR_BUFFER_SMALL},
      {"width above 16 bits", raw, 0x10000, out.size(), ZERR_BAD_PARAM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(encode(c.raw, c.width, std::span(out).first(c.out_entries), count), c.status);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint16_t v) { return v == 0xEEEE; }));
  }
  std::vector<uint16_t> record(4, 0xEEEE);
  EXPECT_EQ(encode_record(raw, 100, record), ZERR_BUFFER_SMALL);
  EXPECT_EQ(record[0], 0xEEEE);
  // The empty line needs no line bytes at all.
  record.assign(encoded_entries(0) + 1, 0xEEEE);
  ASSERT_EQ(encode_record({}, 0, record), ZERR_OK);
  EXPECT_EQ(record, (std::vector<uint16_t>{12, 0, 0, 0, 0, 0, 0xEEEE}));
}

// Past 32760 columns a busy line no longer fits a 16-bit length: refused,
// and nothing is written; a quiet line of that width is fine.
TEST(RunsEncode, WideLinesAndTheLengthWord) {
  const uint32_t width = 40000;
  std::vector<uint16_t> record(encoded_entries(width) + 1, 0xEEEE);
  const std::vector<uint8_t> busy(raw_bytes(width), 0x55);
  EXPECT_EQ(encode_record(busy, width, record), ZERR_BAD_PARAM);
  EXPECT_TRUE(std::all_of(record.begin(), record.end(), [](uint16_t v) { return v == 0xEEEE; }));
  EXPECT_EQ(IPLRAWToRLE(busy.data(), record.data() + 1, width, record.data()), ZERR_BAD_PARAM);
  EXPECT_EQ(record[0], 0xEEEE);

  std::vector<uint8_t> quiet(raw_bytes(width), 0);
  quiet[4000] = 0x0F;
  ASSERT_EQ(encode_record(quiet, width, record), ZERR_OK);
  EXPECT_EQ(record[0], 16);
  EXPECT_EQ(record[1], 32004);
  EXPECT_EQ(record[2], 32008);
  EXPECT_EQ(record[3], width);
}

TEST(RunsExports, NullPointersAndBadWidths) {
  std::vector<uint8_t> raw(8);
  std::vector<uint16_t> record(encoded_entries(64) + 1);
  EXPECT_EQ(IPLRAWToRLE(nullptr, record.data() + 1, 64, record.data()), ZERR_BAD_POINTER);
  EXPECT_EQ(IPLRAWToRLE(raw.data(), nullptr, 64, record.data()), ZERR_BAD_POINTER);
  EXPECT_EQ(IPLRAWToRLE(raw.data(), record.data() + 1, 64, nullptr), ZERR_BAD_POINTER);
  EXPECT_EQ(IPLREEToRAW(nullptr, record.data() + 1, 64), ZERR_BAD_POINTER);
  EXPECT_EQ(IPLREEToRAW(raw.data(), nullptr, 64), ZERR_BAD_POINTER);
  EXPECT_EQ(IPLREEToRAW(raw.data(), record.data() + 1, 0x10000), ZERR_BAD_PARAM);
  EXPECT_EQ(IPLRLEGetLastRun(nullptr, 64), nullptr);
  EXPECT_EQ(IPLRLEValidate(nullptr, 0), 0);
  EXPECT_EQ(IPLRLEValidate(record.data(), 64), 0);
}

// A line must end with a run start at or beyond the width within what the
// reader may look at; otherwise the expansion stops there with -22 and
// writes nothing outside the line.
TEST(RunsExpand, RefusesUnendedLines) {
  struct Case {
    const char* what;
    uint32_t width;
    std::vector<uint16_t> entries;
    std::vector<uint8_t> raw;  // what is set before the positions run out
  };
  const Case cases[] = {
      {"no copy", 16, {2, 4}, {0x30, 0x00}},
      {"open last run", 16, {2, 4, 8}, {0x30, 0x00}},
      {"nothing", 16, {}, {0x00, 0x00}},
      {"descending garbage", 16, {9, 3, 9, 3, 9}, {0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> raw(raw_bytes(c.width));
    EXPECT_EQ(expand(c.entries, c.width, raw), ZERR_BAD_DATA);
    EXPECT_EQ(raw, c.raw);
  }
  // The exported expansion reads width + 3 entries at most.
  std::vector<uint16_t> endless(reader_entries(16), 1);
  std::vector<uint8_t> raw(2);
  EXPECT_EQ(IPLREEToRAW(raw.data(), endless.data(), 16), ZERR_BAD_DATA);
  // A run end beyond the width stops at the width.
  const std::vector<uint16_t> overlong{12, 500, 500};
  EXPECT_EQ(expand(overlong, 14, raw), ZERR_OK);
  EXPECT_EQ(raw, (std::vector<uint8_t>{0x00, 0x0C}));
  EXPECT_EQ(expand(overlong, 14, std::span(raw).first(1)), ZERR_BUFFER_SMALL);
}

}  // namespace
