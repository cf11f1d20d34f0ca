// Hostile coded data through the decompressor object, in every format it
// decodes: random bytes, truncations, bit flips and end-of-line codes in the
// wrong places, arriving in pieces of every size. Whatever the bytes, each
// call ends with a status the object may give, a line that is well formed
// and inside the caller's buffer, and the page ends within a bounded number
// of calls (the sanitizers watch the memory).

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ccitt_stream.h"
#include "codec_objects.h"

namespace {

using namespace codectest;
using imgtest::Page;

struct Format {
  const char* name;
  DWORD format;
  DWORD bits;
  DWORD planes;
};
constexpr Format kFormats[] = {
    {"g3_1d", ZGCOMPG31D, 1, 1},         {"g3_2d", ZGCOMPG32D, 1, 1}, {"tiff2", ZGCOMPTIFF2, 1, 1},
    {"g4", ZGCOMPG4, 1, 1},              {"raw", ZGCOMPRAW, 1, 1},    {"packbytes", ZGCOMPPACKBYTES, 1, 1},
    {"packbytes colour", ZGCOMPPACKBYTES, 8, 3}, {"rle8", ZGCOMPRLE8, 8, 1}, {"rle4", ZGCOMPRLE4, 8, 1},
};

Page busy_page(unsigned width, unsigned height, std::mt19937& rng) {
  Page p(width, height);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = rng() % 9; x < width; x += 1 + rng() % 14)
      for (unsigned i = x; i < std::min(width, x + 1 + static_cast<unsigned>(rng() % 6)); ++i) p.set(i, y);
  return p;
}

// A valid stream of the format, to damage.
Bytes valid_stream(const Format& f, unsigned width, unsigned height, std::mt19937& rng) {
  const Page page = busy_page(width, height, rng);
  if (f.format == ZGCOMPRAW) return page.bits;
  if (f.format == ZGCOMPRLE8 || f.format == ZGCOMPRLE4) {
    // Repeats, absolute runs, end-of-line and delta escapes.
    Bytes b;
    for (unsigned y = 0; y < height; ++y) {
      for (int i = 0; i < 6; ++i) {
        b.push_back(static_cast<uint8_t>(1 + rng() % (width / 6 + 1)));
        b.push_back(static_cast<uint8_t>(rng()));
      }
      b.insert(b.end(), {0, 3, 1, 2, 3, 0, 0, 2, 1, 0, 0, 0});
    }
    b.insert(b.end(), {0, 1});
    return b;
  }
  if (f.format == ZGCOMPPACKBYTES && f.planes == 3) {
    Bytes b;
    for (unsigned i = 0; i < 3 * width * height; ++i) {
      if (rng() % 3 == 0) b.push_back(static_cast<uint8_t>(0xC0 + rng() % 64));
      b.push_back(static_cast<uint8_t>(rng()));
    }
    return b;
  }
  return compress_page(page, {f.format, ZGFMT_CODED_MSB_FIRST, 2}).bytes;
}

// One of the ways data goes bad.
Bytes damage(Bytes data, std::mt19937& rng) {
  auto pick = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(rng() % n); };
  switch (rng() % 5) {
    case 0:  // random bytes
      for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
      break;
    case 1:  // cut short
      data.resize(pick(data.size() + 1));
      break;
    case 2:  // single bits flipped
      for (int i = 1 + static_cast<int>(rng() % 3); i > 0 && !data.empty(); --i)
        data[pick(data.size())] ^= static_cast<uint8_t>(1u << (rng() % 8));
      break;
    case 3: {  // end-of-line codes where they do not belong
      std::string bits = imgtest::unpack_bits(data, data.size() * 8);
      for (int i = 1 + static_cast<int>(rng() % 4); i > 0; --i)
        bits.insert(pick(bits.size() + 1), rng() % 2 ? "000000000001" : "0000000000001");
      data = imgtest::pack_bits(bits);
      break;
    }
    default:  // long stretches of zeros (fill) and of ones
      if (!data.empty()) {
        const size_t at = pick(data.size());
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), 200 + pick(40000), rng() % 2 ? 0x00 : 0xFF);
      }
      break;
  }
  return data;
}

// The rules every delivered line keeps.
void check_line(const Bytes& line, DWORD length, DWORD dest, unsigned width, size_t pitch) {
  if (dest != ZGCOMPREE) {
    ASSERT_EQ(length, pitch);
    return;
  }
  ASSERT_EQ(length % 2, 0u);
  ASSERT_GE(length, 10u);
  ASSERT_LE(length, 2 * size_t{width} + 16);
  std::vector<uint16_t> record(length / 2);
  std::memcpy(record.data(), line.data(), length);
  ASSERT_EQ(record[0], length);
  size_t i = 1;
  for (uint16_t last = 0; i < record.size() && record[i] < width; ++i) {
    if (i > 1) {
      ASSERT_GT(record[i], last) << "positions ascend";
    }
    last = record[i];
  }
  ASSERT_GE(record.size() - i, 4u) << "copies of the width close the line";
  for (; i < record.size(); ++i) ASSERT_EQ(record[i], width);
}

TEST(IplDecompHostile, DamagedStreamsInEveryFormat) {
  std::mt19937 rng(20240611);
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    for (int round = 0; round < 150; ++round) {
      const unsigned width = 1 + static_cast<unsigned>(rng() % 700);
      const unsigned height = 1 + static_cast<unsigned>(rng() % 12);
      const Bytes data = damage(valid_stream(f, width, height, rng), rng);
      const size_t piece = std::vector<size_t>{0, 1, 3, 64, 5000}[rng() % 5];
      const DWORD flags = static_cast<DWORD>(rng() % 16);
      const bool bitonal = f.bits == 1;
      const DWORD dest = bitonal && rng() % 2 ? ZGCOMPREE : ZGCOMPRAW;
      SCOPED_TRACE(testing::Message() << "round " << round << " width " << width << " flags " << flags << " pieces of "
                                      << piece << " " << data.size() << " bytes");

      Decomp d;
      d.source = PieceSource(data, piece);
      d.shape(width, height, f.format, flags, dest);
      ASSERT_EQ(set(d, IPLD_uBitsPerPixel, f.bits), 0);
      ASSERT_EQ(set(d, IPLD_uColorPlanes, f.planes), 0);
      if (rng() % 4 == 0) {
        ASSERT_EQ(set(d, IPLD_uTileLength, 1 + rng() % height), 0);
      }
      const size_t pitch = (size_t{width} * f.bits * f.planes + 7) / 8;
      Bytes line(std::max(pitch, 2 * size_t{width} + 16) + 64);
      unsigned calls = 0;
      for (; calls < height + 4; ++calls) {
        DWORD length = 0, out_flags = 0;
        const ZERR status = IPLDecompGetLine(d, line.data(), &length, &out_flags);
        ASSERT_TRUE(status == 0 || status == ZERR_BAD_DATA) << status;
        // The caller's buffer past the line is untouched.
        const size_t used = dest == ZGCOMPREE ? 2 * size_t{width} + 16 : pitch;
        for (size_t i = used; i < line.size(); ++i) ASSERT_EQ(line[i], 0) << "byte " << i;
        check_line(line, length, dest, width, pitch);
        if (status != 0) break;
        ASSERT_NE(out_flags & IPL_LINE_MADE, 0u);
        if (out_flags & IPL_LINE_LAST) break;
      }
      EXPECT_LT(calls, height + 4) << "the page never ended";
    }
  }
}

}  // namespace
