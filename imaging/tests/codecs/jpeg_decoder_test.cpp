// JPEG decoding through a data source, checked against libjpeg's own decoder.

#include <gtest/gtest.h>

#include <cstring>

#include "jpeg_test_support.h"

namespace {

using imglib::jpeg::Decoder;
using imglib::jpeg::DecoderLimits;
using imglib::jpeg::kFlagLast;
using imglib::jpeg::kFlagLine;
using imglib::jpeg::kFlagMore;
using jpegtest::Bytes;
using jpegtest::Decoded;
using jpegtest::Image;
using jpegtest::MemorySource;

constexpr DWORD kMore = kFlagLine | kFlagMore;  // 9
constexpr DWORD kLast = kFlagLine | kFlagLast;  // 12

// Our decoding of `jpeg` must equal the reference: the same lines when it
// decodes, a failure when it fails.
void expect_same_as_reference(const Bytes& jpeg, MemorySource source) {
  source.data = jpeg;
  const std::optional<Image> reference = jpegtest::reference_decode(jpeg);
  if (!reference) {
    const Decoded ours = jpegtest::decode(source, 1, 64);
    EXPECT_TRUE(ours.status == ZERR_COMPRESSOR || ours.status == -4) << ours.status;
    return;
  }
  const auto pitch = static_cast<DWORD>(reference->row_bytes());
  const auto height = static_cast<DWORD>(reference->height);
  const Decoded ours = jpegtest::decode(source, height, pitch);
  ASSERT_EQ(ours.status, ZERR_OK);
  ASSERT_EQ(ours.lines, height);
  EXPECT_TRUE(ours.pixels == reference->pixels) << "decoded lines differ from libjpeg's";
  for (DWORD y = 0; y < height; ++y) {
    EXPECT_EQ(ours.lengths[y], pitch);
    EXPECT_EQ(ours.flags[y], y + 1 < height ? kMore : kLast) << "line " << y;
  }
}

// How the source hands out the data.
struct SourceMode {
  const char* name;
  std::size_t chunk;
  ZERR end_status;
  bool end_with_last_bytes;
  bool never_ends;
};

constexpr SourceMode kSourceModes[] = {
    {"whole buffers, -83 after", 4096, ZERR_END_OF_FILE, false, false},
    {"single bytes, -83 after", 1, ZERR_END_OF_FILE, false, false},
    {"odd chunks, -19 with the last", 1000, ZERR_END_OF_IMAGE, true, false},
    {"-83 with the last bytes", 333, ZERR_END_OF_FILE, true, false},
    {"never says the end", 4096, ZERR_OK, false, true},
};

MemorySource source_for(const SourceMode& mode) {
  MemorySource source;
  source.chunk = mode.chunk;
  source.end_status = mode.end_status;
  source.end_with_last_bytes = mode.end_with_last_bytes;
  source.never_ends = mode.never_ends;
  return source;
}

// Every committed fixture, every way of delivering it.
class JpegDecoderFixtures : public testing::TestWithParam<std::string> {};

TEST_P(JpegDecoderFixtures, EqualsLibjpegLineForLine) {
  const Bytes jpeg = jpegtest::read_fixture(GetParam());
  ASSERT_FALSE(jpeg.empty());
  ASSERT_TRUE(jpegtest::reference_decode(jpeg).has_value());
  for (const SourceMode& mode : kSourceModes) {
    SCOPED_TRACE(mode.name);
    expect_same_as_reference(jpeg, source_for(mode));
  }
}

// Cut anywhere, a file decodes as libjpeg decodes it: finished with the
// end marker when the cut is in the scan data, refused when it is in the
// header.
TEST_P(JpegDecoderFixtures, TruncatedEqualsLibjpeg) {
  const Bytes jpeg = jpegtest::read_fixture(GetParam());
  const std::size_t step = std::max<std::size_t>(1, jpeg.size() / 40);
  for (std::size_t cut = 1; cut < jpeg.size(); cut += step) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    expect_same_as_reference(Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(cut)),
                             source_for(kSourceModes[2]));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, JpegDecoderFixtures, testing::ValuesIn(jpegtest::fixture_names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(0, info.param.find('.'));
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(JpegDecoder, TruncatedInScanDataDecodesWithoutError) {
  const Bytes jpeg = jpegtest::read_fixture("rgb_420_300x200.jpg");
  const Bytes half(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2));
  const Decoded ours = jpegtest::decode(half, 200, 900);
  EXPECT_EQ(ours.status, ZERR_OK);
  EXPECT_EQ(ours.lines, 200u);
  EXPECT_EQ(ours.flags.back(), kLast);
}

// The caller's pitch decides what is copied: the row cut to the pitch, or the
// row followed by zeros.
TEST(JpegDecoder, LineIsTheRowCutOrPaddedToThePitch) {
  struct Case {
    const char* file;
    DWORD pitch;
  };
  const Case cases[] = {
      {"gray_64x48.jpg", 64},   {"gray_64x48.jpg", 40},      {"gray_64x48.jpg", 100},   {"gray_64x48.jpg", 1},
      {"rgb_420_37x23.jpg", 111}, {"rgb_420_37x23.jpg", 112}, {"rgb_420_37x23.jpg", 50}, {"rgb_420_37x23.jpg", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " pitch " + std::to_string(c.pitch));
    const Bytes jpeg = jpegtest::read_fixture(c.file);
    const Image reference = jpegtest::reference_decode(jpeg).value();
    const Decoded ours = jpegtest::decode(jpeg, static_cast<DWORD>(reference.height), c.pitch);
    ASSERT_EQ(ours.status, ZERR_OK);
    const std::size_t copied = std::min<std::size_t>(c.pitch, reference.row_bytes());
    for (int y = 0; y < reference.height; ++y) {
      const uint8_t* line = ours.pixels.data() + std::size_t{c.pitch} * static_cast<std::size_t>(y);
      const uint8_t* row = reference.pixels.data() + reference.row_bytes() * static_cast<std::size_t>(y);
      ASSERT_TRUE(std::equal(line, line + copied, row)) << "line " << y;
      for (std::size_t x = copied; x < c.pitch; ++x) ASSERT_EQ(line[x], 0) << "line " << y << " byte " << x;
      EXPECT_EQ(ours.lengths[static_cast<std::size_t>(y)], c.pitch);
    }
  }
}

// Flags follow the height the caller expects, not the image's.
TEST(JpegDecoder, FlagsFollowTheExpectedHeight) {
  const Image page = jpegtest::make_page(16, 10, 1);
  const Bytes jpeg = jpegtest::reference_encode(page, 90);
  const Image reference = jpegtest::reference_decode(jpeg).value();
  struct Case {
    DWORD expected_height;
    DWORD lines_read;
    DWORD first_last;  // 1-based line that first carries flag 12
  };
  const Case cases[] = {{10, 10, 10}, {5, 8, 5}, {0, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("expected height " + std::to_string(c.expected_height));
    MemorySource source;
    source.data = jpeg;
    Decoder decoder(&MemorySource::callback, &source);
    for (DWORD y = 1; y <= c.lines_read; ++y) {
      Bytes line(16, 0x77);
      DWORD length = 0;
      DWORD flags = 0;
      ASSERT_EQ(decoder.read_line(line, c.expected_height, &length, &flags), ZERR_OK);
      EXPECT_EQ(flags, y < c.first_last ? kMore : kLast) << "line " << y;
      EXPECT_EQ(length, 16u);
      EXPECT_TRUE(std::equal(line.begin(), line.end(), reference.pixels.begin() + (y - 1) * 16)) << "line " << y;
    }
    EXPECT_EQ(decoder.lines(), c.lines_read);
  }
}

// A page in strips is complete streams one after another: each goes on
// where the one before ended. Lines past the last stream, or a stream that
// is no strip of the same image, are broken data (-22), never blank lines.
TEST(JpegDecoder, StripsFollowOneAnotherAndTheEndIsNoBlank) {
  const Image page = jpegtest::make_page(40, 40, 3);
  auto strip = [&](int first, int rows, int width) {
    Image part{width, rows, 3, {}};
    for (int y = first; y < first + rows; ++y) {
      const auto* row = page.pixels.data() + page.row_bytes() * static_cast<size_t>(y);
      part.pixels.insert(part.pixels.end(), row, row + static_cast<size_t>(width) * 3);
    }
    return jpegtest::reference_encode(part, 90);
  };
  auto joined = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const Bytes a = strip(0, 16, 40), b = strip(16, 16, 40), c = strip(32, 8, 40);
  Bytes expected;
  for (const Bytes* s : {&a, &b, &c}) {
    const Bytes pixels = jpegtest::reference_decode(*s).value().pixels;
    expected.insert(expected.end(), pixels.begin(), pixels.end());
  }
  struct Case {
    const char* what;
    Bytes data;
    DWORD good_lines;  // lines before -22; 40: the whole page
  } cases[] = {
      {"three strips", joined({a, b, c}), 40},
      {"the last strip missing", joined({a, b}), 32},
      {"a strip of another width", joined({a, strip(16, 16, 32), c}), 16},
      {"bytes that are no stream after a strip", joined({a, Bytes(100, 0x55)}), 16},
  };
  for (const Case& k : cases) {
    for (const SourceMode& mode : kSourceModes) {
      SCOPED_TRACE(std::string(k.what) + ", " + mode.name);
      MemorySource source;
      source.chunk = mode.chunk;
      source.end_status = mode.end_status;
      source.end_with_last_bytes = mode.end_with_last_bytes;
      source.never_ends = mode.never_ends;
      source.data = k.data;
      const Decoded ours = jpegtest::decode(source, 40, 120);
      EXPECT_EQ(ours.lines, k.good_lines);
      EXPECT_EQ(ours.status, k.good_lines == 40 ? ZERR_OK : ZERR_BAD_DATA);
      EXPECT_TRUE(std::equal(ours.pixels.begin(), ours.pixels.end(), expected.begin()));
    }
  }
  // Once broken, every further line is too.
  MemorySource source;
  source.data = a;
  Decoder again(&MemorySource::callback, &source);
  Bytes line(120);
  DWORD length = 0, flags = 0;
  for (int y = 0; y < 16; ++y) ASSERT_EQ(again.read_line(line, 40, &length, &flags), ZERR_OK);
  EXPECT_EQ(again.read_line(line, 40, &length, &flags), ZERR_BAD_DATA);
  EXPECT_EQ(again.read_line(line, 40, &length, &flags), ZERR_BAD_DATA);
}

// What the source says decides: the end of the data is no error once bytes
// came; an empty start, any other status or a broken count is.
TEST(JpegDecoder, SourceFailuresGiveCompressorFailed) {
  const Bytes jpeg = jpegtest::read_fixture("rgb_420_300x200.jpg");
  struct Case {
    const char* name;
    MemorySource source;
    DWORD good_lines;  // lines delivered before the failure
  };
  auto with = [&](auto change) {
    MemorySource source;
    source.data = jpeg;
    source.chunk = 1000;
    change(source);
    return source;
  };
  const Case cases[] = {
      {"-83 with no bytes at the start", with([](MemorySource& s) { s.data.clear(); }), 0},
      {"-19 with no bytes at the start",
       with([](MemorySource& s) {
         s.data.clear();
         s.end_status = ZERR_END_OF_IMAGE;
       }),
       0},
      {"read failure on the first call", with([](MemorySource& s) { s.fail_at_call = 1; }), 0},
      {"end of strip on the first call",
       with([](MemorySource& s) {
         s.fail_at_call = 1;
         s.fail_status = ZERR_END_OF_STRIP;
       }),
       0},
      {"more bytes than the room", with([](MemorySource& s) { s.overclaim = true; }), 0},
      // The header takes the first call; the scan data the following ones.
      {"read failure inside the scan data", with([](MemorySource& s) { s.fail_at_call = 4; }), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySource source = c.source;
    Decoder decoder(&MemorySource::callback, &source);
    Bytes line(900);
    DWORD length = 7;
    DWORD flags = 7;
    DWORD good = 0;
    ZERR status = ZERR_OK;
    while (good < 200 && (status = decoder.read_line(line, 200, &length, &flags)) == ZERR_OK) ++good;
    EXPECT_EQ(status, ZERR_COMPRESSOR);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(flags, 0u);
    if (c.good_lines == 0) {
      EXPECT_EQ(good, 0u);
    } else {
      EXPECT_GE(good, c.good_lines);
      EXPECT_LT(good, 200u);
    }
    const int calls = source.calls;
    const ZERR again = decoder.read_line(line, 200, &length, &flags);
    // A failure inside the scan data sticks, and a source that said the data
    // ended is not asked again; other failed starts start afresh.
    if (c.good_lines > 0 || c.source.data.empty()) {
      EXPECT_EQ(again, ZERR_COMPRESSOR);
      EXPECT_EQ(source.calls, calls);
    }
  }
}

// Patches the frame header (SOF0, SOF1, SOF2) of `jpeg` to declare another size.
Bytes with_size(Bytes jpeg, uint16_t width, uint16_t height) {
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// Hostile headers are refused, or decoded within bounded memory.
TEST(JpegDecoder, HostileHeaders) {
  const Bytes gray = jpegtest::read_fixture("gray_64x48.jpg");
  const Bytes colour = jpegtest::read_fixture("rgb_420_37x23.jpg");
  const Bytes progressive = jpegtest::read_fixture("rgb_progressive_48x32.jpg");
  DecoderLimits narrow;
  narrow.max_row_bytes = 100;
  DecoderLimits few_scans;
  few_scans.max_scans = 2;
  struct Case {
    const char* name;
    Bytes jpeg;
    DecoderLimits limits;
    ZERR status;  // of the first line
  };
  const Case cases[] = {
      {"random bytes", Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}, {}, ZERR_COMPRESSOR},
      {"start and end markers only", Bytes{0xFF, 0xD8, 0xFF, 0xD9}, {}, ZERR_COMPRESSOR},
      {"start marker only", Bytes{0xFF, 0xD8}, {}, ZERR_COMPRESSOR},
      {"header cut before the scan", Bytes(gray.begin(), gray.begin() + 200), {}, ZERR_COMPRESSOR},
      {"zero width", with_size(gray, 0, 48), {}, ZERR_COMPRESSOR},
      {"65500 x 65500 colour rows beyond the cap", with_size(colour, 65500, 65500), {}, -4},
      {"row beyond a narrow cap", colour, narrow, -4},
      {"row within a narrow cap", gray, narrow, ZERR_OK},
      {"65500 x 65500 gray, one row at a time", with_size(gray, 65500, 65500), {}, ZERR_OK},
      {"progressive 30000 x 65500 beyond the memory cap", with_size(progressive, 30000, 65500), {}, ZERR_COMPRESSOR},
      {"more scans than allowed", progressive, few_scans, ZERR_COMPRESSOR},
      {"scans within the cap", progressive, {}, ZERR_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySource source;
    source.data = c.jpeg;
    const Decoded ours = jpegtest::decode(source, 3, 256, c.limits);
    EXPECT_EQ(ours.status, c.status);
    EXPECT_EQ(ours.lines, c.status == ZERR_OK ? 3u : 0u);
  }
}

// A marker that declares more bytes than the data holds is skipped to the
// end of the data and no further: a source that keeps answering without
// bytes is not asked once for every two bytes of the declared length.
TEST(JpegDecoder, SkipStopsAtTheEndOfTheData) {
  MemorySource source;
  source.data = Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF, 'E', 'x', 'i', 'f'};
  source.never_ends = true;
  const Decoded ours = jpegtest::decode(source, 1, 16);
  EXPECT_EQ(ours.status, ZERR_COMPRESSOR);
  EXPECT_LT(source.calls, 10);
}

// A start that fails leaves nothing behind: the next call starts afresh on
// whatever the source delivers next.
TEST(JpegDecoder, StartsAfreshAfterAFailedStart) {
  const Bytes jpeg = jpegtest::read_fixture("gray_21x10.jpg");
  MemorySource source;
  source.data = Bytes(8, 0x00);  // garbage first
  source.data.insert(source.data.end(), jpeg.begin(), jpeg.end());
  source.chunk = 8;
  Decoder decoder(&MemorySource::callback, &source);
  Bytes line(21);
  DWORD length = 0;
  DWORD flags = 0;
  EXPECT_EQ(decoder.read_line(line, 10, &length, &flags), ZERR_COMPRESSOR);
  source.chunk = 4096;
  ASSERT_EQ(decoder.read_line(line, 10, &length, &flags), ZERR_OK);
  const Image reference = jpegtest::reference_decode(jpeg).value();
  EXPECT_TRUE(std::equal(line.begin(), line.end(), reference.pixels.begin()));
}

}  // namespace
