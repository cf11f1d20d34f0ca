// JPEG encoding through a data destination: the stream libjpeg itself makes
// with the same parameters, in blocks of 8192 bytes, decoding back close to
// the page.

#include <gtest/gtest.h>

#include <cmath>

#include "jpeg_test_support.h"

namespace {

using imglib::jpeg::check_quality;
using imglib::jpeg::Encoder;
using imglib::jpeg::EncoderParams;
using jpegtest::Bytes;
using jpegtest::Encoded;
using jpegtest::Image;
using jpegtest::MemoryDestination;

// Each page goes through two checks: the stream must match libjpeg's byte for byte, and our own
// decoder must then bring the pixels back near the originals.
TEST(JpegEncoder, RoundTripsWithinASmallError) {
  // The pages carry a little noise, which the fast DCT and the chroma
  // subsampling smooth away even at quality 100; a fault (planes swapped,
  // lines shifted) costs tens of levels.
  constexpr double kMaxMeanError = 5.0;
  struct Case {
    int width;
    int height;
    int planes;
    DWORD quality;
  };
  // 37x23 and 17x9 are no multiples of the 8x8 block, so they exercise the padded blocks at the
  // right and bottom edges: 17 = 2 * 8 + 1. 1x1 is almost entirely padding.
  const Case cases[] = {
      {64, 48, 1, 75}, {37, 23, 3, 90}, {300, 200, 3, 95}, {300, 200, 1, 100},
      {1, 1, 1, 75},   {17, 9, 3, 100}, {640, 40, 1, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.planes) + " q" +
                 std::to_string(c.quality));
    const Image page = jpegtest::make_page(c.width, c.height, c.planes);
    const Encoded ours = jpegtest::encode(page, c.quality);
    ASSERT_EQ(ours.status, ZERR_OK);
    // The very stream libjpeg makes with baseline tables, all tables written
    // and the fast DCT.
    EXPECT_TRUE(ours.destination.bytes == jpegtest::reference_encode(page, static_cast<int>(c.quality)));

    // The pitch equals the row length, so decoded lines lie back to back without padding and can
    // be compared with the page index by index.
    const jpegtest::Decoded back = jpegtest::decode(ours.destination.bytes, static_cast<DWORD>(c.height),
                                                    static_cast<DWORD>(page.row_bytes()));
    ASSERT_EQ(back.status, ZERR_OK);
    ASSERT_EQ(back.pixels.size(), page.pixels.size());
    double total = 0;
    // Both bytes are promoted to int before the subtraction, so 10 - 12 gives -2 and counts as 2
    // instead of wrapping to 254.
    for (std::size_t i = 0; i < page.pixels.size(); ++i) total += std::abs(back.pixels[i] - page.pixels[i]);
    // The mean is taken over bytes, not pixels: 37x23x3 is 2553 bytes, so the summed error may
    // reach 12765.
    EXPECT_LE(total / static_cast<double>(page.pixels.size()), kMaxMeanError);

    const Image decoded = jpegtest::reference_decode(ours.destination.bytes).value();
    EXPECT_EQ(decoded.components, c.planes);
  }
}

TEST(JpegEncoder, QualityIsZeroToHundredWithSeventyFiveByDefault) {
  EXPECT_EQ(check_quality(0), ZERR_OK);
  EXPECT_EQ(check_quality(100), ZERR_OK);
  EXPECT_EQ(check_quality(101), ZERR_BAD_VALUE);
  // The quality is unsigned, so a -1 passed by a caller arrives as this value and must fail the
  // upper bound.
  EXPECT_EQ(check_quality(0xFFFFFFFF), ZERR_BAD_VALUE);

  const Image page = jpegtest::make_page(40, 24, 3);
  MemoryDestination destination;
  Encoder refused;
  // A bad quality is refused by start itself, before the destination receives a block.
  EXPECT_EQ(refused.start({40, 24, 3, 101}, &MemoryDestination::callback, &destination), ZERR_BAD_VALUE);
  EXPECT_TRUE(destination.blocks.empty());

  const Encoded by_default = jpegtest::encode(page);
  ASSERT_EQ(by_default.status, ZERR_OK);
  EXPECT_TRUE(by_default.destination.bytes == jpegtest::encode(page, 75).destination.bytes);
  // Without this inequality, an encoder that ignored the quality would pass the comparison above.
  EXPECT_FALSE(by_default.destination.bytes == jpegtest::encode(page, 50).destination.bytes);
}

// Low qualities scale the tables beyond a byte; baseline streams keep them
// at 8 bits, so every decoder reads them.
TEST(JpegEncoder, LowQualitiesKeepBaselineTables) {
  const Image page = jpegtest::make_page(24, 16, 3);
  // libjpeg treats 0 as 1 and scales by 5000 / quality percent below 50. At 10 that is 500%,
  // taking the largest standard entry, 121, to 605, which is clamped to 255. At 24 it is 208%,
  // giving 252, which still fits.
  for (DWORD quality : {0u, 1u, 10u, 24u}) {
    SCOPED_TRACE("quality " + std::to_string(quality));
    const Encoded ours = jpegtest::encode(page, quality);
    ASSERT_EQ(ours.status, ZERR_OK);
    EXPECT_TRUE(ours.destination.bytes == jpegtest::reference_encode(page, static_cast<int>(quality)));
    const Bytes& jpeg = ours.destination.bytes;
    int tables = 0;
    // The walk ends at the start-of-scan marker FF DA, since tables precede the compressed data.
    // The bound i + 4 keeps the precision byte read below inside the stream.
    for (std::size_t i = 0; i + 4 < jpeg.size() && !(jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA); ++i) {
      if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDB) {
        // FF DB is followed by two length bytes, then a byte holding the precision in its high
        // half and the table number in its low half: 0x01 is an 8-bit table 1, 0x11 a 16-bit one.
        EXPECT_EQ(jpeg[i + 4] >> 4, 0) << "16-bit quantisation table";
        ++tables;
      }
    }
    EXPECT_GT(tables, 0);
  }
}

TEST(JpegEncoder, MissingDestinationIsRefused) {
  for (DWORD planes : {1u, 3u}) {
    Encoder encoder;
    EXPECT_EQ(encoder.start({16, 16, planes, 75}, nullptr, nullptr), ZERR_NO_CALLBACK);
    const Bytes line(48);
    // The refused start leaves the encoder as if not started, so the line gets the invalid-state
    // status and not a compressor failure.
    EXPECT_EQ(encoder.write_line(line), imglib::jpeg::kStatusInvalidState);
  }
}

// Full blocks of 8192 bytes, then one block of exactly what is left.
TEST(JpegEncoder, DeliversFullBlocksThenTheRest) {
  const Image page = jpegtest::make_page(300, 200, 3, 7);
  const Encoded ours = jpegtest::encode(page, 100);
  ASSERT_EQ(ours.status, ZERR_OK);
  const std::vector<std::size_t>& blocks = ours.destination.blocks;
  ASSERT_GE(blocks.size(), 3u);
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i) EXPECT_EQ(blocks[i], 8192u);
  const std::size_t total = ours.destination.bytes.size();
  // With 20000 bytes in three blocks, the last must hold 20000 - 2 * 8192 = 3616.
  EXPECT_EQ(blocks.back(), total - 8192 * (blocks.size() - 1));
  // The sum alone would accept an empty closing block: 16384 bytes in three blocks leaves 0.
  EXPECT_GT(blocks.back(), 0u);
  EXPECT_TRUE(ours.destination.bytes == jpegtest::reference_encode(page, 100));
}

// Where the destination fails decides which call reports it; the failure
// sticks.
TEST(JpegEncoder, FailingDestinationGivesCompressorFailed) {
  const Image page = jpegtest::make_page(300, 200, 3, 7);
  // A run without failures counts the blocks first. The same page and quality give the same
  // stream, so this count is also the number of the call that delivers the last block.
  const std::size_t blocks = jpegtest::encode(page, 100).destination.blocks.size();
  struct Case {
    const char* name;
    int fail_at_call;
    bool fails_in_finish;
  };
  const Case cases[] = {
      {"first block", 1, false},
      {"second block", 2, false},
      {"last block, delivered by finish", static_cast<int>(blocks), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDestination destination;
    destination.fail_at_call = c.fail_at_call;
    Encoder encoder;
    ASSERT_EQ(encoder.start({300, 200, 3, 100}, &MemoryDestination::callback, &destination), ZERR_OK);
    ZERR status = ZERR_OK;
    int y = 0;
    for (; y < 200 && status == ZERR_OK; ++y) {
      status = encoder.write_line(std::span<const BYTE>(page.pixels.data() + page.row_bytes() * y, page.row_bytes()));
    }
    // In the other cases finish is not called yet, so the failure has to come from write_line. If
    // 200 lines passed with ZERR_OK, the check below would fail.
    if (c.fails_in_finish) {
      EXPECT_EQ(status, ZERR_OK);
      status = encoder.finish();
    }
    EXPECT_EQ(status, ZERR_COMPRESSOR);
    EXPECT_EQ(encoder.finish(), ZERR_COMPRESSOR);
    // 900 bytes is a correct line, 300 * 3, so the refusal comes from the earlier failure and not
    // from the length.
    EXPECT_EQ(encoder.write_line(Bytes(900)), ZERR_COMPRESSOR);
  }
}

TEST(JpegEncoder, ImagesLibjpegRefuses) {
  struct Case {
    const char* name;
    EncoderParams params;
  };
  // 65501 is one beyond libjpeg's largest dimension. 0xFFFFFFFF would turn into -1 in libjpeg's
  // signed component count.
  const Case cases[] = {
      {"no width", {0, 10, 1, 75}},          {"no height", {10, 0, 1, 75}},
      {"two planes", {10, 10, 2, 75}},       {"four planes", {10, 10, 4, 75}},
      {"no planes", {10, 10, 0, 75}},        {"huge planes", {10, 10, 0xFFFFFFFF, 75}},
      {"wider than 65500", {65501, 10, 1, 75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDestination destination;
    Encoder encoder;
    EXPECT_EQ(encoder.start(c.params, &MemoryDestination::callback, &destination), ZERR_COMPRESSOR);
    // Unlike a missing callback, a refused image leaves the encoder in the failed state, so lines
    // report ZERR_COMPRESSOR too.
    EXPECT_EQ(encoder.write_line(Bytes(100)), ZERR_COMPRESSOR);
    EXPECT_TRUE(destination.bytes.empty());
  }
}

TEST(JpegEncoder, LinesOutOfStep) {
  const Image page = jpegtest::make_page(8, 2, 1);
  const auto row = [&](int y) { return std::span<const BYTE>(page.pixels.data() + 8 * y, 8); };
  MemoryDestination destination;
  Encoder encoder;
  EXPECT_EQ(encoder.write_line(row(0)), imglib::jpeg::kStatusInvalidState) << "before start";
  EXPECT_EQ(encoder.finish(), imglib::jpeg::kStatusInvalidState) << "before start";
  ASSERT_EQ(encoder.start({8, 2, 1, 75}, &MemoryDestination::callback, &destination), ZERR_OK);
  // A short line uses up no row and does not break the encoder: both real rows are still accepted
  // afterwards.
  EXPECT_EQ(encoder.write_line(row(0).first(7)), ZERR_BAD_PARAM) << "short line";
  EXPECT_EQ(encoder.write_line(row(0)), ZERR_OK);
  EXPECT_EQ(encoder.write_line(row(1)), ZERR_OK);
  // Here ZERR_COMPRESSOR does not stick, in contrast to a failing destination: finish still
  // completes the image.
  EXPECT_EQ(encoder.write_line(row(1)), ZERR_COMPRESSOR) << "beyond the height";
  EXPECT_EQ(encoder.finish(), ZERR_OK);
  EXPECT_EQ(encoder.finish(), imglib::jpeg::kStatusInvalidState) << "after finish";
  EXPECT_EQ(encoder.write_line(row(0)), imglib::jpeg::kStatusInvalidState) << "after finish";
  // Equality with the reference shows that the refused calls left no trace in the stream.
  EXPECT_TRUE(destination.bytes == jpegtest::reference_encode(page, 75));

  // Starting again makes a new image, the same one for the same lines.
  MemoryDestination again;
  ASSERT_EQ(encoder.start({8, 2, 1, 75}, &MemoryDestination::callback, &again), ZERR_OK);
  EXPECT_EQ(encoder.write_line(row(0)), ZERR_OK);
  EXPECT_EQ(encoder.finish(), ZERR_COMPRESSOR) << "a line short";
  MemoryDestination third;
  // start also works after a finish that failed, and the abandoned image must not leak into the
  // next one.
  ASSERT_EQ(encoder.start({8, 2, 1, 75}, &MemoryDestination::callback, &third), ZERR_OK);
  EXPECT_EQ(encoder.write_line(row(0)), ZERR_OK);
  EXPECT_EQ(encoder.write_line(row(1)), ZERR_OK);
  EXPECT_EQ(encoder.finish(), ZERR_OK);
  EXPECT_TRUE(third.bytes == destination.bytes);
}

}  // namespace
