// Decompressor objects: properties, start checks, the line flow with its
// refills, tiles and end statuses, the treatment of decoded lines, and the
// byte formats and JPEG through the object.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ccitt_stream.h"
#include "codec_objects.h"
#include "ipl/image.h"
#include "jpeg_test_support.h"
#include "runs/rle.h"

namespace {

using namespace codectest;
using imgtest::Page;

constexpr ZERR kNotCapable = -33, kBadSize = -95, kBadBits = -147, kBadSamples = -148, kBadFormat = -32395,
               kCorruptHeader = -4;

// A small page whose lines differ, so a reference line that is wrong shows.
Page sample_page(unsigned width, unsigned height) {
  Page p(width, height);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      if ((x / (3 + y % 5) + y) % 3 == 0) p.set(x, y);
  return p;
}

Bytes g4_of(const Page& page) { return compress_page(page, {ZGCOMPG4}).bytes; }

// A line as the caller's buffer sees it.
struct Line {
  ZERR status = 0;
  DWORD length = 0;
  DWORD flags = 0;
  Bytes bytes;
};

Line get_line(HIPLDECOMP d, size_t room = 2 * 1728 + 16) {
  Line l;
  l.bytes.assign(room, 0xA5);
  l.status = IPLDecompGetLine(d, l.bytes.data(), &l.length, &l.flags);
  return l;
}

Bytes blank_record(uint16_t width) {
  const uint16_t record[5] = {10, width, width, width, width};
  return Bytes(reinterpret_cast<const uint8_t*>(record), reinterpret_cast<const uint8_t*>(record) + 10);
}

TEST(IplDecompProperties, DefaultsAndAllowedSets) {
  Decomp d;
  const std::pair<DWORD, DWORD> defaults[] = {
      {IPLD_uWidth, 0},        {IPLD_uHeight, 0},      {IPLD_uPitch, 0},           {IPLD_uBitsPerPixel, 1},
      {IPLD_uColorPlanes, 1},  {IPLD_uKFactor, 0},     {IPLD_uTileLength, 0},      {IPLD_dwCompDataOffset, 0},
      {IPLD_dwCmpFmt, ZGCOMPG4}, {IPLD_dwFmtFlags, 0}, {IPLD_dwDestCmpFmt, ZGCOMPREE},
  };
  HIPLDECOMP fresh = 0;
  ASSERT_EQ(IPLDecompOpen(&fresh), 0);
  for (auto [id, value] : defaults) EXPECT_EQ(get(fresh, id), value) << "property " << id;
  EXPECT_EQ(get(fresh, IPLD_lpfnDataSrc), 0u);
  EXPECT_EQ(IPLDecompClose(fresh), 0);

  const struct {
    DWORD id, value;
    ZERR status;
  } sets[] = {
      {IPLD_dwCmpFmt, ZGCOMPREE, 0},          // accepted, never decoded
      {IPLD_dwCmpFmt, ZGCOMPJPEG, 0},         {IPLD_dwCmpFmt, ZGCOMPLZW, kNotCapable},
      {IPLD_dwCmpFmt, 0, kNotCapable},        {IPLD_dwFmtFlags, 0, 0},
      {IPLD_dwFmtFlags, 0x10000000, 0},       {IPLD_dwFmtFlags, 0x10, kNotCapable},
      {IPLD_dwDestCmpFmt, ZGCOMPRAW, 0},      {IPLD_dwDestCmpFmt, ZGCOMPJPEG, kNotCapable},
      {IPLD_uBitsPerPixel, 30, 0},            // stated, not enforced
      {999, 1, ZERR_BAD_ID},
  };
  for (const auto& s : sets) EXPECT_EQ(set(d, s.id, s.value), s.status) << s.id << " = 0x" << std::hex << s.value;

  EXPECT_EQ(IPLDecompOpen(nullptr), ZERR_BAD_POINTER);
  DWORD value = 0;
  EXPECT_EQ(IPLDecompGet(0x12345, IPLD_uWidth, 0, &value, 4), ZERR_BAD_HANDLE);
  EXPECT_EQ(IPLDecompClose(0x12345), ZERR_BAD_HANDLE);
}

// The generic property functions reach the new kinds.
TEST(IplDecompProperties, GenericAccessAndCopyToAnImage) {
  Decomp d;
  Comp c;
  ASSERT_EQ(set(d, IPLD_uHeight, 321), 0);
  HIPLIMAGE image = 0;
  ASSERT_EQ(IPLImageOpen(&image), 0);
  EXPECT_EQ(IPLCopy(d, image, IPLI_nHeight, 0, 4), 0);
  DWORD height = 0;
  EXPECT_EQ(IPLImageGet(image, IPLI_nHeight, 0, &height, 4), 0);
  EXPECT_EQ(height, 321u);
  EXPECT_EQ(IPLCopy(d, c, IPLC_uHeight, 0, 4), 0);
  EXPECT_EQ(get(c, IPLC_uHeight), 321u);
  IPLImageClose(image);
}

TEST(IplDecompStart, RefusesWhatItCannotDeliver) {
  struct Case {
    const char* what;
    DWORD format, dest, width, bits, planes, pitch;
    ZERR status;
  };
  const Case cases[] = {
      {"g4 to records", ZGCOMPG4, ZGCOMPREE, 1728, 1, 1, 0, 0},
      {"widest", ZGCOMPG4, ZGCOMPRAW, 32000, 1, 1, 0, 0},
      {"no width", ZGCOMPG4, ZGCOMPREE, 0, 1, 1, 0, kBadSize},
      {"too wide", ZGCOMPG4, ZGCOMPREE, 32001, 1, 1, 0, kBadSize},
      {"records are not decoded", ZGCOMPREE, ZGCOMPREE, 100, 1, 1, 0, kBadFormat},
      {"coded line format", ZGCOMPG4, ZGCOMPG4, 100, 1, 1, 0, kBadFormat},
      {"8-bit fax", ZGCOMPG4, ZGCOMPRAW, 100, 8, 1, 0, kBadBits},
      {"3-plane fax", ZGCOMPG31D, ZGCOMPRAW, 100, 1, 3, 0, kBadSamples},
      {"gray as records", ZGCOMPRAW, ZGCOMPREE, 100, 8, 1, 0, kBadBits},
      {"gray raw", ZGCOMPRAW, ZGCOMPRAW, 100, 8, 1, 0, 0},
      {"rle as records", ZGCOMPRLE8, ZGCOMPREE, 100, 1, 1, 0, kBadFormat},
      {"4-bit packbytes", ZGCOMPPACKBYTES, ZGCOMPRAW, 100, 4, 1, 0, kBadBits},
      {"1-bit 3-plane packbytes", ZGCOMPPACKBYTES, ZGCOMPRAW, 100, 1, 3, 0, kBadSamples},
      {"no bits", ZGCOMPRAW, ZGCOMPRAW, 100, 0, 1, 0, kBadBits},
      {"no planes", ZGCOMPRAW, ZGCOMPRAW, 100, 8, 0, 0, kBadSamples},
      {"huge pitch", ZGCOMPRAW, ZGCOMPRAW, 100, 8, 1, 200000, kBadSize},
      {"wide colour, plain pitch", ZGCOMPRAW, ZGCOMPRAW, 32000, 8, 3, 0, 0},
      {"24-bit pixels past the widest line", ZGCOMPRAW, ZGCOMPRAW, 32000, 24, 3, 0, kBadSize},
      {"jpeg without a pitch", ZGCOMPJPEG, ZGCOMPRAW, 0, 8, 1, 0, kBadSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decomp d;
    ASSERT_EQ(set(d, IPLD_dwCmpFmt, c.format), 0);
    ASSERT_EQ(set(d, IPLD_dwDestCmpFmt, c.dest), 0);
    ASSERT_EQ(set(d, IPLD_uWidth, c.width), 0);
    ASSERT_EQ(set(d, IPLD_uBitsPerPixel, c.bits), 0);
    ASSERT_EQ(set(d, IPLD_uColorPlanes, c.planes), 0);
    ASSERT_EQ(set(d, IPLD_uPitch, c.pitch), 0);
    EXPECT_EQ(IPLDecompStart(d), c.status);
    // The first line starts the decompressor with the same answer.
    if (c.status != 0) {
      EXPECT_EQ(get_line(d).status, c.status);
    }
  }
}

// A source with nothing at all: -22 and a blank line, in either line format.
TEST(IplDecompGetLine, EmptySourceGivesBlankLine) {
  for (DWORD dest : {DWORD{ZGCOMPREE}, DWORD{ZGCOMPRAW}}) {
    Decomp d;
    d.shape(1728, 10, ZGCOMPG4, 0, dest);
    const Line l = get_line(d);
    EXPECT_EQ(l.status, ZERR_BAD_DATA);
    if (dest == ZGCOMPREE) {
      EXPECT_EQ(l.length, 10u);
      EXPECT_EQ(Bytes(l.bytes.begin(), l.bytes.begin() + 10), blank_record(1728));
    } else {
      EXPECT_EQ(l.length, 216u);
      EXPECT_EQ(Bytes(l.bytes.begin(), l.bytes.begin() + 216), Bytes(216, 0));
    }
    EXPECT_EQ(d.source.calls, 1);
  }
}

// Flags count the lines; past the coded lines the end of the image gives
// blank lines with both flags.
TEST(IplDecompGetLine, FlagsAndTheEndOfTheImage) {
  const Page page = sample_page(100, 3);
  const Bytes coded = g4_of(page);
  struct Case {
    DWORD height;
    std::vector<DWORD> flags;
  };
  const Case cases[] = {
      {3, {8, 8, 12}},
      {5, {8, 8, 8, 12, 12}},  // the end-of-data codes end the image at line 4
      {0, {8, 8, 8, 12}},      // no height: the data ends the image
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    Decomp d;
    d.source = PieceSource(coded);
    d.shape(100, c.height, ZGCOMPG4, ZGFMT_CODED_MSB_FIRST, ZGCOMPREE);
    for (size_t i = 0; i < c.flags.size(); ++i) {
      const Line l = get_line(d);
      EXPECT_EQ(l.status, 0) << "line " << i;
      EXPECT_EQ(l.flags, c.flags[i]) << "line " << i;
      if (i >= 3) {
        EXPECT_EQ(Bytes(l.bytes.begin(), l.bytes.begin() + 10), blank_record(100)) << "line " << i;
      }
    }
  }
}

TEST(IplDecompGetLine, SourceStatuses) {
  const Bytes coded = g4_of(sample_page(100, 3));
  {
    SCOPED_TRACE("a failing source stops decoding with its status");
    Decomp d;
    d.source = PieceSource(coded);
    d.source.fail_at_call = 1;
    d.shape(100, 3, ZGCOMPG4);
    EXPECT_EQ(get_line(d).status, ZERR_READ);
  }
  {
    SCOPED_TRACE("the end of a strip without a tile length");
    Decomp d;
    d.source.strips = {coded, coded};
    d.shape(100, 6, ZGCOMPG4);
    Line l;
    for (int i = 0; i < 4 && l.status == 0; ++i) l = get_line(d);
    EXPECT_EQ(l.status, ZERR_BAD_PARAM);
  }
  {
    SCOPED_TRACE("a source with nothing yet");
    Decomp d;
    d.source = PieceSource(coded, 3);
    d.source.stall = true;
    d.shape(100, 3, ZGCOMPG4);
    EXPECT_EQ(get_line(d).status, kNotYet);
    EXPECT_EQ(get_line(d).status, kNotYet);
    d.source.stall = false;
    EXPECT_EQ(get_line(d).status, 0);
  }
  {
    SCOPED_TRACE("no source, or one whose token is gone");
    Decomp d;
    d.shape(100, 3, ZGCOMPG4);
    ASSERT_EQ(set(d, IPLD_lpfnDataSrc, 0), 0);
    EXPECT_EQ(get_line(d).status, ZERR_NO_CALLBACK);
    std::optional<PointerToken> gone;
    gone.emplace(&PieceSource::callback);
    const DWORD token = gone->get();
    gone.reset();
    ASSERT_EQ(set(d, IPLD_lpfnDataSrc, token), 0);
    EXPECT_EQ(get_line(d).status, ZERR_NO_CALLBACK);
  }
  {
    SCOPED_TRACE("null out pointers");
    Decomp d;
    DWORD length = 0, flags = 0;
    uint8_t line[64];
    EXPECT_EQ(IPLDecompGetLine(d, nullptr, &length, &flags), ZERR_BAD_POINTER);
    EXPECT_EQ(IPLDecompGetLine(d, line, &length, nullptr), ZERR_BAD_POINTER);
    EXPECT_EQ(IPLDecompGetLine(0x4321, line, &length, &flags), ZERR_BAD_HANDLE);
  }
}

// Strips coded apart, each from a white reference line, and delivered with
// -20 after each: the decompressor starts every tile afresh.
TEST(IplDecompTiles, EachTileStartsFromWhite) {
  const Page page = sample_page(120, 6);
  for (DWORD format : {DWORD{ZGCOMPG4}, DWORD{ZGCOMPG32D}}) {
    for (size_t piece : {size_t{0}, size_t{1}}) {
      SCOPED_TRACE(testing::Message() << "format " << format << " pieces of " << piece);
      Decomp d;
      d.source.piece = piece;
      for (unsigned y = 0; y < page.height; y += 2) {
        Page strip(page.width, 2);
        std::memcpy(strip.bits.data(), page.row(y), 2 * page.stride);
        Comp c;
        c.shape(page.width, 2, format, ZGFMT_CODED_MSB_FIRST, ZGCOMPRAW, 2);
        ASSERT_EQ(IPLCompLine(c, strip.row(0), IPL_COMP_START), 0);
        ASSERT_EQ(IPLCompLine(c, strip.row(1), IPL_COMP_END), 0);
        d.source.strips.push_back(c.sink.bytes);
      }
      ASSERT_EQ(set(d, IPLD_uTileLength, 2), 0);
      const Decoded out = decompress_page(d, page.width, page.height, {format});
      EXPECT_TRUE(out.all_ok());
      EXPECT_EQ(imgtest::first_difference(out.page, page), -1);
    }
  }
}

// A stream broken in the middle of the page: the lines before the break
// come out right, the broken one blank. Its status is -22, unless at most 10
// bytes were left of the data (trailing bytes: forgiven), or the coding has
// end-of-line codes to look for (G3 1D: no further one is the end of the
// image); lines asked for after a forgiven break are blank, the end of the
// image.
TEST(IplDecompGetLine, StreamBrokenMidPage) {
  Page page = sample_page(1728, 40);
  for (unsigned y = 0; y < page.height; ++y)
    for (unsigned x = y; x < page.width; x += 7 + (x * y) % 13) page.set(x, y);
  for (DWORD format : {DWORD{ZGCOMPG31D}, DWORD{ZGCOMPG32D}, DWORD{ZGCOMPTIFF2}, DWORD{ZGCOMPG4}}) {
    const Bytes coded = compress_page(page, {format, ZGFMT_CODED_MSB_FIRST, 2}).bytes;
    // Where line 20 starts: a cut a few bytes into it leaves trailing bytes.
    DWORD line20 = 0;
    {
      Decomp whole;
      whole.source = PieceSource(coded);
      whole.shape(1728, page.height, format);
      for (int y = 0; y < 20; ++y) ASSERT_EQ(get_line(whole, 216).status, 0);
      line20 = get(whole, IPLD_dwCompDataOffset);
    }
    for (size_t cut : {coded.size() / 3, coded.size() / 2, coded.size() / 2 + 3, coded.size() * 2 / 3,
                       size_t{line20} + 4}) {
      SCOPED_TRACE(testing::Message() << "format " << format << " cut at " << cut << " of " << coded.size());
      Decomp d;
      d.source = PieceSource(Bytes(coded.begin(), coded.begin() + static_cast<std::ptrdiff_t>(cut)), 100);
      d.shape(1728, page.height, format);
      unsigned y = 0;
      Line l;
      DWORD taken = 0;
      for (; y < page.height; ++y) {
        taken = get(d, IPLD_dwCompDataOffset);
        l = get_line(d, 216);
        if (l.status != 0 || std::memcmp(l.bytes.data(), page.row(y), 216) != 0) break;
      }
      ASSERT_GT(y, 5u);
      ASSERT_LT(y, page.height);
      EXPECT_EQ(Bytes(l.bytes.begin(), l.bytes.begin() + 216), Bytes(216, 0)) << "the broken line " << y;
      // Once the broken line starts, everything left is in the buffer.
      const size_t left = cut - taken;
      const bool forgiven = format == ZGCOMPG31D || left <= 10;
      EXPECT_EQ(l.status, forgiven ? 0 : ZERR_BAD_DATA) << left << " bytes left";
      if (!forgiven) continue;
      for (++y; y < page.height && !(l.flags & IPL_LINE_LAST); ++y) {
        l = get_line(d, 216);
        EXPECT_EQ(l.status, 0);
        EXPECT_EQ(Bytes(l.bytes.begin(), l.bytes.begin() + 216), Bytes(216, 0)) << "line " << y;
      }
      EXPECT_EQ(l.flags, DWORD{IPL_LINE_MADE | IPL_LINE_LAST});
    }
  }
}

// A few bytes left after the coded lines are trailing bytes: their failure
// is forgiven. More are damage.
TEST(IplDecompGetLine, TrailingBytesAreForgiven) {
  const Page page = sample_page(100, 4);
  Bytes coded = imgtest::ccitt_encode(page, ZGCOMPTIFF2);
  // The end-of-data codes go; what follows the last line is the tail.
  coded.resize(coded.size() - 9);
  ASSERT_EQ(imgtest::ccitt_decode(coded, ZGCOMPTIFF2, 100, 4).all_ok(), true);
  for (size_t tail : {size_t{3}, size_t{10}, size_t{11}, size_t{40}}) {
    SCOPED_TRACE(tail);
    Bytes data = coded;
    data.insert(data.end(), tail, 0xFF);
    Decomp d;
    d.source = PieceSource(data);
    d.shape(100, 5, ZGCOMPTIFF2);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(get_line(d).status, 0);
    const Line last = get_line(d);
    if (tail <= 10) {
      EXPECT_EQ(last.status, 0);
      EXPECT_EQ(last.flags, DWORD{IPL_LINE_MADE | IPL_LINE_LAST});
    } else {
      EXPECT_EQ(last.status, ZERR_BAD_DATA);
      EXPECT_EQ(last.flags, 0u);
    }
    EXPECT_EQ(Bytes(last.bytes.begin(), last.bytes.begin() + 13), Bytes(13, 0));
  }
}

// What the decompressor took of the data, and decoding from the bytes held.
TEST(IplDecompGetLine, DataOffsetAndLinesFromHeldBytes) {
  const Page page = sample_page(200, 8);
  const Bytes coded = imgtest::ccitt_encode(page, ZGCOMPTIFF2);
  const Decoded out = decompress_page(coded, 200, 8, {ZGCOMPTIFF2}, 5);
  EXPECT_TRUE(out.all_ok());
  // TIFF2 lines end on bytes, and the end-of-data codes are never read.
  const Bytes lines_only = [&] {
    Bytes b = coded;
    b.resize(b.size() - 9);
    return b;
  }();
  EXPECT_EQ(out.offset, lines_only.size());

  Decomp d;
  d.source = PieceSource(coded);
  d.shape(200, 8, ZGCOMPTIFF2);
  Bytes line(64);
  DWORD length = 0;
  EXPECT_EQ(IPLDecompLine(d, line.data(), &length), kNotYet) << "nothing held yet";
  ASSERT_EQ(get_line(d).status, 0);
  EXPECT_EQ(IPLDecompLine(d, line.data(), &length), 0);
  EXPECT_EQ(length, 25u);
  EXPECT_EQ(std::memcmp(line.data(), page.row(1), 25), 0);
}

// The treatment of decoded lines: bit order (0x2) and negation (0x1), for
// the facsimile formats and for raw input, in both line formats.
TEST(IplDecompGetLine, DecodedLineTreatment) {
  const Page page = sample_page(77, 6);
  const Bytes g4 = g4_of(page);
  const auto transform = [&](bool reverse, bool negate) {
    Page p = page;
    if (reverse) imgtest::reverse_bits(p.bits);
    if (negate) imgtest::invert(p.bits);
    p.clear_padding();
    return p;
  };
  struct Case {
    const char* what;
    DWORD format;
    DWORD flags;
    bool reverse, negate;
  };
  const Case cases[] = {
      {"g4 as it is", ZGCOMPG4, 0x8, false, false},
      {"g4 reversed", ZGCOMPG4, 0x8 | 0x2, true, false},
      {"g4 negated", ZGCOMPG4, 0x8 | 0x1, false, true},
      {"g4 both", ZGCOMPG4, 0x8 | 0x3, true, true},
      {"raw reversed when 0x2 is clear", ZGCOMPRAW, 0, true, false},
      {"raw as it is", ZGCOMPRAW, 0x2, false, false},
      {"raw negated", ZGCOMPRAW, 0x3, false, true},
  };
  for (const Case& c : cases) {
    for (DWORD lines : {DWORD{ZGCOMPRAW}, DWORD{ZGCOMPREE}}) {
      SCOPED_TRACE(testing::Message() << c.what << (lines == ZGCOMPREE ? " as records" : " as raw lines"));
      const Bytes& data = c.format == ZGCOMPG4 ? g4 : page.bits;
      const Decoded out = decompress_page(data, page.width, page.height, {c.format, c.flags, 0, lines}, 9);
      EXPECT_TRUE(out.all_ok());
      EXPECT_EQ(imgtest::first_difference(out.page, transform(c.reverse, c.negate)), -1);
    }
  }
}

// Gray lines keep their bytes whatever the bit-order flag; negation inverts
// them.
TEST(IplDecompGetLine, GrayRawLines) {
  // Lines of 52 bytes: 50 pixels and 2 bytes of padding.
  Bytes gray(3 * 52);
  for (size_t i = 0; i < gray.size(); ++i) gray[i] = static_cast<uint8_t>(i * 7);
  for (DWORD flags : {DWORD{0}, DWORD{0x1}}) {
    Decomp d;
    d.source = PieceSource(gray, 11);
    d.shape(50, 3, ZGCOMPRAW, flags, ZGCOMPRAW);
    ASSERT_EQ(set(d, IPLD_uBitsPerPixel, 8), 0);
    ASSERT_EQ(set(d, IPLD_uPitch, 52), 0);
    for (size_t y = 0; y < 3; ++y) {
      Line l = get_line(d, 52);
      ASSERT_EQ(l.status, 0);
      EXPECT_EQ(l.length, 52u);
      Bytes want(gray.begin() + static_cast<std::ptrdiff_t>(y * 52), gray.begin() + static_cast<std::ptrdiff_t>(y * 52 + 52));
      if (flags & 1) imgtest::invert(want);
      EXPECT_EQ(l.bytes, want) << "line " << y;
    }
  }
}

// PackBytes as PCX writes it: 1-bit lines of an even byte count with white
// as 1, colour lines plane after plane.
TEST(IplDecompGetLine, PackBytesLines) {
  {
    SCOPED_TRACE("1-bit, 20 pixels: 4 bytes a line");
    // 0xFF x 2 (white), then 0x0F, then 0xFF: black in pixels 16..19.
    const Bytes coded = {0xC2, 0xFF, 0xC1, 0xF0, 0xFF, 0xC4, 0xFF};
    Decomp d;
    d.source = PieceSource(coded, 1);
    d.shape(20, 2, ZGCOMPPACKBYTES, 0, ZGCOMPRAW);
    const Line first = get_line(d);
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(Bytes(first.bytes.begin(), first.bytes.begin() + 3), (Bytes{0x00, 0x00, 0x00}));
    const Line second = get_line(d);
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(Bytes(second.bytes.begin(), second.bytes.begin() + 3), (Bytes{0x00, 0x00, 0x00}));
  }
  {
    SCOPED_TRACE("8-bit, 3 planes");
    // Planes R = 1 1 1 1, G = 2 3 2 3, B = 0xC5 x 4.
    const Bytes coded = {0xC4, 1, 2, 3, 2, 3, 0xC4, 0xC5};
    Decomp d;
    d.source = PieceSource(coded, 2);
    d.shape(4, 1, ZGCOMPPACKBYTES, 0, ZGCOMPRAW);
    ASSERT_EQ(set(d, IPLD_uBitsPerPixel, 8), 0);
    ASSERT_EQ(set(d, IPLD_uColorPlanes, 3), 0);
    const Line l = get_line(d, 12);
    ASSERT_EQ(l.status, 0);
    EXPECT_EQ(l.bytes, (Bytes{1, 2, 0xC5, 1, 3, 0xC5, 1, 2, 0xC5, 1, 3, 0xC5}));
  }
}

struct Bitmap {
  uint32_t width = 0, height = 0, bits = 0;
  Bytes data;
};

Bitmap read_rle_bitmap(const std::string& name) {
  std::ifstream in(std::string(ZV_IMGLIB_FIXTURES) + "/rle/" + name, std::ios::binary);
  const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto u32 = [&](size_t at) {
    return uint32_t{file[at]} | uint32_t{file[at + 1]} << 8 | uint32_t{file[at + 2]} << 16 | uint32_t{file[at + 3]} << 24;
  };
  Bitmap b;
  if (file.size() < 54) return b;
  b.width = u32(18);
  b.height = u32(22);
  b.bits = file[28];
  b.data.assign(file.begin() + u32(10), file.end());
  return b;
}

// The bitmap fixtures through the object, the data arriving a few bytes at a
// time, against the line decoder run over the whole data.
TEST(IplDecompGetLine, RleBitmaps) {
  for (const char* name : {"rle8_shapes.bmp", "rle8_delta.bmp", "rle8_wide.bmp", "rle4_dither.bmp", "rle4_delta.bmp"}) {
    SCOPED_TRACE(name);
    const Bitmap bmp = read_rle_bitmap(name);
    ASSERT_GT(bmp.height, 0u);
    const uint32_t width = (bmp.width * bmp.bits + 31) / 32 * 32 / bmp.bits;
    imglib::runs::RleState state;
    size_t offset = 0;
    for (size_t piece : {size_t{1}, size_t{5}, size_t{0}}) {
      Decomp d;
      d.source = PieceSource(bmp.data, piece);
      d.shape(width, bmp.height, bmp.bits == 8 ? ZGCOMPRLE8 : ZGCOMPRLE4, ZGFMT_CODED_MSB_FIRST, ZGCOMPRAW);
      ASSERT_EQ(set(d, IPLD_uBitsPerPixel, 8), 0);
      state = {};
      offset = 0;
      for (uint32_t y = 0; y < bmp.height; ++y) {
        Bytes want(width);
        ASSERT_EQ(bmp.bits == 8 ? imglib::runs::rle8_decode_line(want, bmp.data, offset, state)
                                : imglib::runs::rle4_decode_line(want, bmp.data, offset, state),
                  0);
        const Line l = get_line(d, width);
        ASSERT_EQ(l.status, 0) << "row " << y;
        ASSERT_EQ(l.bytes, want) << "row " << y << ", pieces of " << piece;
      }
    }
  }
}

// JPEG through the object: the same lines as libjpeg's own decoder, the
// flags of the last line, and the statuses of the coder.
TEST(IplDecompJpeg, MatchesLibjpeg) {
  for (const std::string& name : jpegtest::fixture_names()) {
    SCOPED_TRACE(name);
    const jpegtest::Bytes file = jpegtest::read_fixture(name);
    const auto reference = jpegtest::reference_decode(file);
    ASSERT_TRUE(reference.has_value());
    const DWORD pitch = static_cast<DWORD>(reference->row_bytes());
    Decomp d;
    d.source = PieceSource(file, 1000);
    d.shape(reference->width, reference->height, ZGCOMPJPEG, 0, ZGCOMPRAW);
    ASSERT_EQ(set(d, IPLD_uPitch, pitch), 0);
    for (int y = 0; y < reference->height; ++y) {
      const Line l = get_line(d, pitch);
      ASSERT_EQ(l.status, 0) << "row " << y;
      EXPECT_EQ(l.flags, y + 1 < reference->height ? 9u : 12u);
      ASSERT_EQ(0, std::memcmp(l.bytes.data(), reference->pixels.data() + size_t(y) * pitch, pitch)) << "row " << y;
    }
  }
}

TEST(IplDecompJpeg, Failures) {
  {
    SCOPED_TRACE("a source that is empty from the start");
    Decomp d;
    d.shape(10, 10, ZGCOMPJPEG, 0, ZGCOMPRAW);
    ASSERT_EQ(set(d, IPLD_uPitch, 10), 0);
    EXPECT_EQ(get_line(d).status, ZERR_COMPRESSOR);
  }
  {
    SCOPED_TRACE("data that is no JPEG header");
    Decomp d;
    d.source = PieceSource(Bytes{0xFF, 0xD8, 0xFF, 0xD9});
    d.shape(10, 10, ZGCOMPJPEG, 0, ZGCOMPRAW);
    ASSERT_EQ(set(d, IPLD_uPitch, 10), 0);
    const ZERR status = get_line(d).status;
    EXPECT_TRUE(status == kCorruptHeader || status == ZERR_COMPRESSOR) << status;
  }
  {
    SCOPED_TRACE("a failing source");
    Decomp d;
    d.source = PieceSource(jpegtest::read_fixture("gray_64x48.jpg"), 100);
    d.source.fail_at_call = 2;
    d.shape(64, 48, ZGCOMPJPEG, 0, ZGCOMPRAW);
    ASSERT_EQ(set(d, IPLD_uPitch, 64), 0);
    EXPECT_EQ(get_line(d).status, ZERR_COMPRESSOR);
    EXPECT_EQ(get_line(d).status, ZERR_COMPRESSOR);
  }
}

}  // namespace
