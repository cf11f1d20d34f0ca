// Compressor objects: properties, start checks, the coded bytes and their
// treatment, delivery in blocks (also inside a line), destination failures,
// PackBytes and JPEG through the object.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ccitt_stream.h"
#include "codec_objects.h"
#include "jpeg_test_support.h"

namespace {

using namespace codectest;
using imgtest::Page;

constexpr ZERR kNotCapable = -33, kReadOnly = -11, kBadSize = -95, kBadBits = -147, kBadSamples = -148,
               kBadFormat = -32395;

// The defaults are read from a bare handle because Comp comes with a destination already set,
// which other tests here have to clear by hand. The rules are then tried on a Comp.
TEST(IplCompProperties, DefaultsAndRules) {
  HIPLCOMP fresh = 0;
  ASSERT_EQ(IPLCompOpen(&fresh), 0);
  const std::pair<DWORD, DWORD> defaults[] = {
      {IPLC_uWidth, 0},           {IPLC_uHeight, 0},        {IPLC_uKFactor, 0},        {IPLC_uBitsPerPixel, 1},
      {IPLC_uColorPlanes, 1},     {IPLC_uTileLength, 0},    {IPLC_uQuality, 75},       {IPLC_lpfnDataDst, 0},
      {IPLC_dwUserContext, 0},    {IPLC_dwCmpFmt, ZGCOMPG4}, {IPLC_dwFmtFlags, 0},     {IPLC_dwSrcCmpFmt, ZGCOMPREE},
  };
  for (auto [id, value] : defaults) EXPECT_EQ(get(fresh, id), value) << "property " << id;
  EXPECT_EQ(IPLCompClose(fresh), 0);

  Comp c;
  // The rows run in order on one object, so an accepted value is still in place for the rows after
  // it. Quality runs from 0 to 100 inclusive. A facsimile coding is refused as the format of the
  // source lines, though it is a valid target.
  const struct {
    DWORD id, value;
    ZERR status;
  } sets[] = {
      {IPLC_uQuality, 101, ZERR_BAD_VALUE},      {IPLC_uQuality, 100, 0},
      {IPLC_uQuality, 0, 0},                     {IPLC_dwOptSrcFmt, ZGCOMPRAW, kReadOnly},
      {IPLC_dwSrcCmpFmt, ZGCOMPG4, kNotCapable}, {IPLC_dwSrcCmpFmt, ZGCOMPPACKDIB, 0},
      {IPLC_dwCmpFmt, ZGCOMPRLE8, kNotCapable},  {IPLC_dwCmpFmt, ZGCOMPJPEG, 0},
      {IPLC_dwFmtFlags, 0x10000000, kNotCapable}, {IPLC_dwFmtFlags, 0x0F, 0},
  };
  for (const auto& s : sets) EXPECT_EQ(set(c, s.id, s.value), s.status) << s.id << " = 0x" << std::hex << s.value;
  EXPECT_EQ(IPLCompOpen(nullptr), ZERR_BAD_POINTER);
  EXPECT_EQ(IPLCompStart(0x7777), ZERR_BAD_HANDLE);
}

// The line format each codec takes without a conversion.
TEST(IplCompProperties, OptimalSourceFormat) {
  // The answer depends on coding and depth together: PackBytes takes raw lines at 1 bit but packed
  // bitmap lines at 8, while the facsimile codings take run records. Both properties are therefore
  // set before the answer is read.
  const struct {
    DWORD format, bits, expected;
  } cases[] = {
      {ZGCOMPPACKBYTES, 1, ZGCOMPRAW}, {ZGCOMPPACKBYTES, 8, ZGCOMPPACKDIB}, {ZGCOMPRAW, 1, ZGCOMPRAW},
      {ZGCOMPJPEG, 8, ZGCOMPPACKDIB},  {ZGCOMPG4, 1, ZGCOMPREE},            {ZGCOMPG31D, 1, ZGCOMPREE},
      {ZGCOMPTIFF2, 1, ZGCOMPREE},
  };
  for (const auto& c : cases) {
    Comp comp;
    ASSERT_EQ(set(comp, IPLC_dwCmpFmt, c.format), 0);
    ASSERT_EQ(set(comp, IPLC_uBitsPerPixel, c.bits), 0);
    EXPECT_EQ(get(comp, IPLC_dwOptSrcFmt), c.expected) << "format 0x" << std::hex << c.format;
  }
}

TEST(IplCompStart, RefusesWhatItCannotCode) {
  struct Case {
    const char* what;
    DWORD format, source, width, bits, planes;
    bool destination;
    ZERR status;
  };
  // The limits show in pairs of rows. Facsimile lines may be 32000 pixels wide, so 32001 is the
  // first width refused. PackBytes takes one plane at 1 bit and one or three at 8 bits, and run
  // records only describe 1-bit lines. A facsimile coding starts without a destination, but JPEG
  // needs one at the start.
  const Case cases[] = {
      {"g4", ZGCOMPG4, ZGCOMPREE, 1728, 1, 1, true, 0},
      {"no destination yet", ZGCOMPG4, ZGCOMPREE, 1728, 1, 1, false, 0},
      {"no width", ZGCOMPG4, ZGCOMPREE, 0, 1, 1, true, kBadSize},
      {"too wide", ZGCOMPG31D, ZGCOMPREE, 32001, 1, 1, true, kBadSize},
      {"8-bit fax", ZGCOMPG4, ZGCOMPRAW, 100, 8, 1, true, kBadBits},
      {"3-plane fax", ZGCOMPTIFF2, ZGCOMPRAW, 100, 1, 3, true, kBadSamples},
      {"4-bit packbytes", ZGCOMPPACKBYTES, ZGCOMPRAW, 100, 4, 1, true, kBadBits},
      {"2-plane packbytes", ZGCOMPPACKBYTES, ZGCOMPRAW, 100, 8, 2, true, kBadSamples},
      {"1-bit 3-plane packbytes", ZGCOMPPACKBYTES, ZGCOMPRAW, 100, 1, 3, true, kBadSamples},
      {"gray records", ZGCOMPPACKBYTES, ZGCOMPREE, 100, 8, 1, true, kBadBits},
      {"colour packbytes", ZGCOMPPACKBYTES, ZGCOMPPACKDIB, 100, 8, 3, true, 0},
      {"1-bit jpeg", ZGCOMPJPEG, ZGCOMPRAW, 100, 1, 1, true, kBadBits},
      {"2-plane jpeg", ZGCOMPJPEG, ZGCOMPRAW, 100, 8, 2, true, kBadSamples},
      {"jpeg without a destination", ZGCOMPJPEG, ZGCOMPPACKDIB, 100, 8, 3, false, ZERR_NO_CALLBACK},
      {"raw is no target", ZGCOMPRAW, ZGCOMPRAW, 100, 1, 1, true, kBadFormat},
      {"records are no target", ZGCOMPREE, ZGCOMPRAW, 100, 1, 1, true, kBadFormat},
      {"packed bitmaps are no target", ZGCOMPPACKDIB, ZGCOMPRAW, 100, 8, 1, true, kBadFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Comp comp;
    // Each property is accepted by itself, even a width of 32001 or a target of raw lines. Only
    // the start looks at the combination, so a status expected in the table must come from
    // IPLCompStart and not from a setter.
    ASSERT_EQ(set(comp, IPLC_dwCmpFmt, c.format), 0);
    ASSERT_EQ(set(comp, IPLC_dwSrcCmpFmt, c.source), 0);
    ASSERT_EQ(set(comp, IPLC_uWidth, c.width), 0);
    ASSERT_EQ(set(comp, IPLC_uHeight, 10), 0);
    ASSERT_EQ(set(comp, IPLC_uBitsPerPixel, c.bits), 0);
    ASSERT_EQ(set(comp, IPLC_uColorPlanes, c.planes), 0);
    if (!c.destination) {
      ASSERT_EQ(set(comp, IPLC_lpfnDataDst, 0), 0);
    }
    EXPECT_EQ(IPLCompStart(comp), c.status);
  }
}

// The code words of a few lines as they leave the object, with end-of-line
// codes before each line and six after the last.
TEST(IplCompress, CodeWordsOfOneLine) {
  struct Case {
    const char* what;
    unsigned width;
    std::vector<std::pair<unsigned, unsigned>> black;  // runs [from, to)
    std::string bits;
  };
  const std::string eol = "000000000001";
  // 1728 is a make-up code followed by the terminating code for 0. 2700 is 2560 + 128 + 12, hence
  // three white codes before the black run of 1. A line always opens with a white run, so one that
  // starts black gets the code for white 0 first, then black 5 and white 3.
  const Case cases[] = {
      {"white line of 1728", 1728, {}, "010011011 00110101"},
      {"white run of 2700", 2701, {{2700, 2701}}, "000000011111 10010 001000 010"},
      {"starts black", 8, {{0, 5}}, "00110101 0011 1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page page(c.width, 1);
    for (auto [from, to] : c.black)
      for (unsigned x = from; x < to; ++x) page.set(x, 0);
    const Coded coded = compress_page(page, {ZGCOMPG31D});
    ASSERT_EQ(coded.status, 0);
    std::string want = eol + c.bits;
    for (int i = 0; i < 6; ++i) want += eol;
    // The spaces in the table only keep the code words apart. The coded data ends on a whole byte
    // filled up with zero bits: the 8-pixel line has 12 + 16 + 72 = 100 bits, so 4 zeros follow
    // and 13 bytes are expected.
    std::string clean;
    for (char ch : want)
      if (ch != ' ') clean += ch;
    while (clean.size() % 8 != 0) clean += '0';
    EXPECT_EQ(imgtest::unpack_bits(coded.bytes, coded.bytes.size() * 8), clean);
  }
}

// dwFmtFlags on the way out: bit order unless 0x8, then inversion with 0x4;
// PackBytes is never reversed.
TEST(IplCompress, CodedByteTreatment) {
  // Start column and spacing both change with the line, so the two-dimensional codings meet lines
  // that differ from the one above.
  Page page(200, 12);
  for (unsigned y = 0; y < page.height; ++y)
    for (unsigned x = y * 3; x < page.width; x += 11 + y) page.set(x, y);
  for (DWORD format : {DWORD{ZGCOMPG4}, DWORD{ZGCOMPG32D}, DWORD{ZGCOMPPACKBYTES}}) {
    SCOPED_TRACE(format);
    // With only the bit order flag set, neither treatment applies, so these bytes are the base for
    // the other three. Reversing the bits of a byte and inverting them give the same result in
    // either order, so the order used for the fourth does not matter.
    const Bytes plain = compress_page(page, {format, ZGFMT_CODED_MSB_FIRST, 2}).bytes;
    ASSERT_FALSE(plain.empty());
    Bytes reversed = plain, inverted = plain, both = plain;
    if (format != ZGCOMPPACKBYTES) {
      imgtest::reverse_bits(reversed);
      imgtest::reverse_bits(both);
    }
    imgtest::invert(inverted);
    imgtest::invert(both);
    EXPECT_EQ(compress_page(page, {format, 0, 2}).bytes, reversed);
    EXPECT_EQ(compress_page(page, {format, ZGFMT_CODED_MSB_FIRST | ZGFMT_INVERT_CODED, 2}).bytes, inverted);
    EXPECT_EQ(compress_page(page, {format, ZGFMT_INVERT_CODED, 2}).bytes, both);
    // The decoded-line bits are not the compressor's business.
    EXPECT_EQ(compress_page(page, {format, ZGFMT_CODED_MSB_FIRST | 0x3, 2}).bytes, plain);
  }
}

// Output that passes the buffer inside a line: lines that code small until
// the buffer holds almost the flush threshold, then one that codes large.
// The buffer goes out in the middle of that line; no block is larger than
// the buffer, every block but the last holds at least the flush threshold,
// and the bytes decode to the lines given.
TEST(IplCompress, OutputFlushedInsideALine) {
  struct Case {
    const char* what;
    DWORD format, bits, planes;
    unsigned small_lines;  // lines of runs of 3, then lines of runs of 1
  };
  // In G3 1D a line of runs of 3 takes about 4000 bytes, so four make about 16010, just under the
  // threshold of 16383. The next line, with runs of 1, adds about 18000 and passes the buffer's
  // end. In G4 the first small line takes about 6000 bytes and each repeat about 1333, so eight
  // make about 15300. A change to the width or to small_lines must keep the sum below the
  // threshold, or the buffer goes out between lines instead.
  const Case cases[] = {
      {"g3 1d", ZGCOMPG31D, 1, 1, 4},
      {"g4", ZGCOMPG4, 1, 1, 8},
      {"packbytes colour, no two bytes alike", ZGCOMPPACKBYTES, 8, 3, 0},
  };
  const DWORD width = 32000;
  const unsigned height = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The width in bits rounded up to bytes: 4000 for the bitonal lines, 96000 for the colour
    // ones, which double to 192000 when coded and so fill the buffer several times in one line.
    const size_t pitch = (size_t{width} * c.bits * c.planes + 7) / 8;
    Bytes rows(pitch * height);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (c.bits == 1)
        rows[i] = 0x55;  // runs of 1
      else
        rows[i] = static_cast<uint8_t>(0xC0 + (i * 7 + i / 3) % 63);  // each byte written as two
    }
    if (c.bits == 1) {
      // Runs of 3: black, white, black ... at columns 0, 3, 6 ...
      for (unsigned y = 0; y < c.small_lines; ++y) {
        uint8_t* row = rows.data() + pitch * y;
        std::memset(row, 0, pitch);
        for (unsigned x = 0; x < width; ++x)
          if (x / 3 % 2 == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }

    Comp comp;
    comp.shape(width, height, c.format, ZGFMT_CODED_MSB_FIRST, c.bits == 1 ? ZGCOMPRAW : ZGCOMPPACKDIB);
    ASSERT_EQ(set(comp, IPLC_uBitsPerPixel, c.bits), 0);
    ASSERT_EQ(set(comp, IPLC_uColorPlanes, c.planes), 0);
    for (unsigned y = 0; y < height; ++y) {
      const DWORD options = (y == 0 ? DWORD{IPL_COMP_START} : 0) | (y + 1 == height ? DWORD{IPL_COMP_END} : 0);
      ASSERT_EQ(IPLCompLine(comp, rows.data() + pitch * y, options), 0) << "line " << y;
    }
    const Bytes coded = comp.sink.bytes;
    // The limit is 32767 bytes, but the bit writer stores whole 4-byte words, so a buffer filled
    // by it goes out at 32764. The last block holds what is left at the end and may be smaller
    // than the threshold.
    for (size_t i = 0; i < comp.sink.blocks.size(); ++i) {
      EXPECT_LE(comp.sink.blocks[i], 32767u) << "block " << i;
      if (i + 1 < comp.sink.blocks.size()) {
        EXPECT_GE(comp.sink.blocks[i], 16383u) << "block " << i;
      }
    }
    // A full buffer (whole 32-bit words) went out: after a line less than
    // the threshold stays, so only a line filled it.
    EXPECT_NE(std::find(comp.sink.blocks.begin(), comp.sink.blocks.end(), 32764u), comp.sink.blocks.end());

    // The pieces of 5000 bytes do not line up with the blocks that were delivered, so the decoder
    // has to carry its state across boundaries of its own.
    Decomp d;
    d.source = PieceSource(coded, 5000);
    d.shape(width, height, c.format, ZGFMT_CODED_MSB_FIRST, ZGCOMPRAW);
    ASSERT_EQ(set(d, IPLD_uBitsPerPixel, c.bits), 0);
    ASSERT_EQ(set(d, IPLD_uColorPlanes, c.planes), 0);
    Bytes line(pitch);
    for (unsigned y = 0; y < height; ++y) {
      DWORD length = 0, flags = 0;
      ASSERT_EQ(IPLDecompGetLine(d, line.data(), &length, &flags), 0) << "line " << y;
      ASSERT_EQ(0, std::memcmp(line.data(), rows.data() + pitch * y, pitch)) << "line " << y;
    }
  }
}

TEST(IplCompLine, DestinationFailuresAndOrder) {
  // Runs of 1 make each line about 950 to 970 bytes in G3 1D. The threshold is then passed about
  // every 17 lines, so the second delivery, the one told to fail, comes before the 40 lines run
  // out.
  Page page(1728, 40);
  for (unsigned y = 0; y < page.height; ++y)
    for (unsigned x = y; x < page.width; x += 2) page.set(x, y);
  {
    SCOPED_TRACE("a destination that fails stops the coding");
    Comp comp;
    comp.sink.fail_at_call = 2;
    comp.shape(page.width, page.height, ZGCOMPG31D);
    ZERR status = 0;
    unsigned y = 0;
    for (; y < page.height && status == 0; ++y) status = IPLCompLine(comp, page.row(y), y == 0 ? DWORD{IPL_COMP_START} : 0);
    EXPECT_EQ(status, ZERR_WRITE);
    // The refused block is counted by the sink as well, so one accepted and one refused make two.
    // The loop has already stepped y past the failing line, and that next row is used below.
    EXPECT_EQ(comp.sink.blocks.size(), 2u);
    // Nothing more goes out, and every call says why.
    EXPECT_EQ(IPLCompLine(comp, page.row(y), 0), ZERR_WRITE);
    EXPECT_EQ(IPLCompLine(comp, nullptr, IPL_COMP_END), ZERR_WRITE);
    EXPECT_EQ(comp.sink.blocks.size(), 2u);
    // A new start clears it.
    EXPECT_EQ(IPLCompLine(comp, page.row(0), IPL_COMP_START | IPL_COMP_END), 0);
  }
  {
    SCOPED_TRACE("no destination");
    Comp comp;
    comp.shape(100, 1, ZGCOMPG4);
    // G4 starts without a destination, so the missing callback is reported only when the end of
    // the image has bytes to deliver.
    ASSERT_EQ(set(comp, IPLC_lpfnDataDst, 0), 0);
    EXPECT_EQ(IPLCompLine(comp, page.row(0), IPL_COMP_START | IPL_COMP_END), ZERR_NO_CALLBACK);
  }
  {
    SCOPED_TRACE("lines before the start and after the end");
    Comp comp;
    comp.shape(100, 2, ZGCOMPG4);
    // IPLCompress carries no options and cannot start the coding itself, so it is refused until
    // IPLCompLine has done so, and again after the end. A null line is fine when it only brings
    // the end, even with fewer lines than the height. IPLCompress refuses a null line before it
    // looks at whether coding has started.
    EXPECT_EQ(IPLCompress(comp, page.row(0)), kNotYet);
    EXPECT_EQ(IPLCompLine(comp, page.row(0), IPL_COMP_START), 0);
    EXPECT_EQ(IPLCompLine(comp, nullptr, IPL_COMP_END), 0);
    EXPECT_EQ(IPLCompress(comp, page.row(1)), kNotYet);
    EXPECT_EQ(IPLCompress(comp, nullptr), ZERR_BAD_POINTER);
    EXPECT_EQ(IPLCompLine(0x5555, nullptr, IPL_COMP_END), ZERR_BAD_HANDLE);
  }
  {
    SCOPED_TRACE("small output stays until the end");
    Comp comp;
    // Three lines of 100 pixels stay far below the flush threshold, so only the end sends them
    // out.
    comp.shape(100, 3, ZGCOMPG4);
    EXPECT_EQ(IPLCompLine(comp, page.row(0), IPL_COMP_START), 0);
    EXPECT_EQ(IPLCompLine(comp, page.row(1), 0), 0);
    EXPECT_TRUE(comp.sink.blocks.empty());
    EXPECT_EQ(IPLCompLine(comp, page.row(2), IPL_COMP_END), 0);
    EXPECT_EQ(comp.sink.blocks.size(), 1u);
  }
}

// PackBytes: each plane coded apart, 1-bit lines inverted and even, and the
// decompressor reads them back, from every line format.
TEST(IplCompress, PackBytesRoundTrips) {
  struct Case {
    const char* what;
    DWORD bits, planes, source;
  };
  const Case cases[] = {
      {"bitonal raw", 1, 1, ZGCOMPRAW},
      {"bitonal records", 1, 1, ZGCOMPREE},
      {"gray", 8, 1, ZGCOMPPACKDIB},
      {"colour", 8, 3, ZGCOMPPACKDIB},
  };
  const unsigned width = 53, height = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t pitch = (size_t{width} * c.bits * c.planes + 7) / 8;
    Page page(width, height);  // for the bitonal cases
    Bytes rows(pitch * height);
    // In every 9 bytes, 4 equal ones are followed by 5 that change, so each line has both repeats
    // and single bytes. The line number is added to make the lines differ.
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>((i % 9 < 4 ? 0x11 : i * 37) + i / pitch);
    if (c.bits == 1) {
      // 53 pixels leave 3 unused bits in the seventh byte. Run records cannot carry them, so they
      // are cleared and the rows are taken back from the page before anything is compared.
      std::memcpy(page.bits.data(), rows.data(), rows.size());
      page.clear_padding();
      rows = page.bits;
    }
    Coded coded;
    if (c.bits == 1) {
      coded = compress_page(page, {ZGCOMPPACKBYTES, 0, 0, c.source});
    } else {
      Comp comp;
      comp.shape(width, height, ZGCOMPPACKBYTES, 0, c.source);
      ASSERT_EQ(set(comp, IPLC_uBitsPerPixel, c.bits), 0);
      ASSERT_EQ(set(comp, IPLC_uColorPlanes, c.planes), 0);
      for (unsigned y = 0; y < height; ++y)
        ASSERT_EQ(IPLCompLine(comp, rows.data() + y * pitch, (y == 0 ? 1 : 0) | (y + 1 == height ? 2 : 0)), 0);
      coded.bytes = comp.sink.bytes;
    }
    ASSERT_FALSE(coded.bytes.empty());

    // Pieces of 3 bytes separate a count from the value it repeats, so the decompressor must
    // remember the count until the next piece arrives.
    Decomp d;
    d.source = PieceSource(coded.bytes, 3);
    d.shape(width, height, ZGCOMPPACKBYTES, 0, ZGCOMPRAW);
    ASSERT_EQ(set(d, IPLD_uBitsPerPixel, c.bits), 0);
    ASSERT_EQ(set(d, IPLD_uColorPlanes, c.planes), 0);
    // The room past the pitch allows for the even byte count of 1-bit lines, where 7 bytes of
    // pixels are coded as 8. Only the pitch is compared.
    Bytes line(pitch + 16);
    for (unsigned y = 0; y < height; ++y) {
      DWORD length = 0, flags = 0;
      ASSERT_EQ(IPLDecompGetLine(d, line.data(), &length, &flags), 0) << "line " << y;
      ASSERT_EQ(0, std::memcmp(line.data(), rows.data() + pitch * y, pitch)) << "line " << y;
    }
  }

  // A white 1-bit line of 20 pixels: 4 bytes of 0xFF, coded as one run.
  Page white(20, 1);
  // 20 pixels need 3 bytes, made even as 4. White is 0 and comes out as 0xFF after the inversion,
  // and 0xC4 is 0xC0 plus the count of 4.
  EXPECT_EQ(compress_page(white, {ZGCOMPPACKBYTES, 0}).bytes, (Bytes{0xC4, 0xFF}));
}

// JPEG through the object: the same bytes as libjpeg with the same
// parameters, the default quality, and what the decompressor makes of them.
TEST(IplCompJpeg, MatchesLibjpeg) {
  for (int components : {1, 3}) {
    for (DWORD quality : {DWORD{0}, DWORD{75}, DWORD{100}}) {
      SCOPED_TRACE(testing::Message() << components << " planes, quality " << quality);
      // Neither 97 nor 41 is a multiple of 8, so the image ends in partial blocks on both sides
      // and their filling must match libjpeg's too.
      const jpegtest::Image image = jpegtest::make_page(97, 41, components);
      Comp comp;
      comp.shape(97, 41, ZGCOMPJPEG, 0, ZGCOMPPACKDIB);
      ASSERT_EQ(set(comp, IPLC_uBitsPerPixel, 8), 0);
      ASSERT_EQ(set(comp, IPLC_uColorPlanes, components), 0);
      // Quality 75 is left unset on purpose: the comparison then also shows that the object's
      // default codes like an explicit 75.
      if (quality != 75) {
        ASSERT_EQ(set(comp, IPLC_uQuality, quality), 0);
      }
      const size_t pitch = image.row_bytes();
      for (int y = 0; y < image.height; ++y) {
        const DWORD options = (y == 0 ? 1 : 0) | (y + 1 == image.height ? 2 : 0);
        ASSERT_EQ(IPLCompLine(comp, image.pixels.data() + pitch * size_t(y), options), 0);
      }
      EXPECT_EQ(comp.sink.bytes, jpegtest::reference_encode(image, static_cast<int>(quality)));
      // JPEG output goes out in full buffers of 8192 bytes, and only the last block may be
      // shorter.
      for (size_t i = 0; i + 1 < comp.sink.blocks.size(); ++i) EXPECT_EQ(comp.sink.blocks[i], 8192u);
    }
  }
}

TEST(IplCompJpeg, DestinationFailure) {
  const jpegtest::Image image = jpegtest::make_page(300, 300, 3);
  Comp comp;
  comp.sink.fail_at_call = 1;
  comp.shape(300, 300, ZGCOMPJPEG, 0, ZGCOMPPACKDIB);
  ASSERT_EQ(set(comp, IPLC_uBitsPerPixel, 8), 0);
  ASSERT_EQ(set(comp, IPLC_uColorPlanes, 3), 0);
  // The failure shows on whichever line first fills the output buffer, so the loop stops at the
  // first bad status. The end is sent only if no line failed, since it delivers what is left. JPEG
  // reports the failure as ZERR_COMPRESSOR, where the facsimile coding above passes on ZERR_WRITE.
  ZERR status = IPLCompLine(comp, image.pixels.data(), IPL_COMP_START);
  for (int y = 1; y < 300 && status == 0; ++y) status = IPLCompLine(comp, image.pixels.data() + 900 * y, 0);
  if (status == 0) status = IPLCompLine(comp, nullptr, IPL_COMP_END);
  EXPECT_EQ(status, ZERR_COMPRESSOR);
}

}  // namespace
