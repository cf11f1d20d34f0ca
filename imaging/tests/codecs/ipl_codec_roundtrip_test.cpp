// Pages through the compressor and the decompressor objects: every facsimile
// coding, raw and run-transition lines, the coded bytes treated as the
// format flags say, delivered in blocks and read back in pieces; and
// libtiff's fax codec as the peer both ways.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccitt_codings.h"
#include "ccitt_stream.h"
#include "codec_objects.h"
#include "synthetic_pages.h"
#include "tiff_peer.h"

namespace {

using namespace codectest;
using imgtest::Page;

// Every facsimile coding, G3 2D with groups of 1, 2 and 4 lines.
struct FaxCoding {
  const char* name;
  DWORD format;
  DWORD k_factor;
  imgtest::FaxTags tags;
};
constexpr FaxCoding kFaxCodings[] = {
    {"g3_1d", ZGCOMPG31D, 0, {3, 0, 1}},   {"g3_2d_k1", ZGCOMPG32D, 1, {3, 1, 1}},
    {"g3_2d_k2", ZGCOMPG32D, 2, {3, 1, 1}}, {"g3_2d_k4", ZGCOMPG32D, 4, {3, 1, 1}},
    {"tiff2", ZGCOMPTIFF2, 0, {2, 0, 1}},  {"g4", ZGCOMPG4, 0, {4, 0, 1}},
};

// The byte treatments of coded data: bit order and inversion.
constexpr DWORD kCodedFlags[] = {ZGFMT_CODED_MSB_FIRST, 0, ZGFMT_CODED_MSB_FIRST | ZGFMT_INVERT_CODED,
                                 ZGFMT_INVERT_CODED};

void expect_round_trip(const Page& page, const FaxCoding& f, DWORD flags, DWORD lines, size_t piece) {
  SCOPED_TRACE(testing::Message() << f.name << " flags 0x" << std::hex << flags << " lines 0x" << lines << std::dec
                                  << " pieces of " << piece);
  const Coding c{f.format, flags, f.k_factor, lines};
  const Coded coded = compress_page(page, c);
  ASSERT_EQ(coded.status, ZERR_OK);
  // The objects deliver the line coders' own bytes, treated as the flags say.
  EXPECT_EQ(coded.bytes, imgtest::treat_coded(imgtest::ccitt_encode(page, f.format, f.k_factor), flags));

  const Decoded d = decompress_page(coded.bytes, page.width, page.height, c, piece);
  EXPECT_TRUE(d.all_ok());
  ASSERT_FALSE(d.flags.empty());
  EXPECT_EQ(d.flags.back(), DWORD{IPL_LINE_MADE | IPL_LINE_LAST});
  EXPECT_EQ(imgtest::first_difference(d.page, page), -1);
}

TEST(IplCompRoundTrip, SyntheticPagesEveryCodingAndTreatment) {
  for (const imgtest::NamedPage& p : imgtest::synthetic_pages()) {
    SCOPED_TRACE(p.name);
    // The widest synthetic lines pass what the objects take.
    if (p.page.width > 32000) continue;
    for (const FaxCoding& f : kFaxCodings) {
      for (DWORD flags : kCodedFlags) {
        expect_round_trip(p.page, f, flags, ZGCOMPRAW, 0);
        expect_round_trip(p.page, f, flags, ZGCOMPREE, 7);
      }
      expect_round_trip(p.page, f, ZGFMT_CODED_MSB_FIRST, ZGCOMPRAW, 1);
    }
  }
}

TEST(IplCompRoundTrip, EveryRunLength) {
  const Page page = imgtest::every_run_page();
  for (const FaxCoding& f : kFaxCodings) expect_round_trip(page, f, 0, ZGCOMPREE, 0);
}

class RealPages : public testing::TestWithParam<const char*> {};

TEST_P(RealPages, RoundTripEveryCoding) {
  const Page page = imgtest::fixture_page(GetParam());
  ASSERT_GT(page.height, 0u);
  for (const FaxCoding& f : kFaxCodings) expect_round_trip(page, f, ZGFMT_CODED_MSB_FIRST, ZGCOMPRAW, 4096);
}

INSTANTIATE_TEST_SUITE_P(IplComp, RealPages, testing::Values("page-200.tif", "page-300.tif", "page-600.tif"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string("dpi") + std::string(info.param).substr(5, 3);
                         });

// libtiff knows the bit order (FillOrder) but not inverted data, which the
// test undoes (or does) on its side.
imgtest::FaxTags tags_for(const FaxCoding& f, DWORD flags) {
  imgtest::FaxTags tags = f.tags;
  tags.fill_order = (flags & ZGFMT_CODED_MSB_FIRST) ? 1 : 2;
  return tags;
}

Bytes undo_inversion(Bytes bytes, DWORD flags) {
  if (flags & ZGFMT_INVERT_CODED) imgtest::invert(bytes);
  return bytes;
}

TEST(IplCompPeer, LibtiffDecodesOurStrips) {
  const Page page = imgtest::fixture_page("page-200.tif");
  ASSERT_GT(page.height, 0u);
  for (const FaxCoding& f : kFaxCodings) {
    for (DWORD flags : kCodedFlags) {
      SCOPED_TRACE(testing::Message() << f.name << " flags 0x" << std::hex << flags);
      const Coded coded = compress_page(page, {f.format, flags, f.k_factor, ZGCOMPRAW});
      ASSERT_EQ(coded.status, ZERR_OK);
      const Bytes file = imgtest::tiff_with_raw_strip(page.width, page.height, tags_for(f, flags),
                                                      undo_inversion(coded.bytes, flags));
      Page theirs;
      std::string error;
      ASSERT_TRUE(imgtest::tiff_decode(file, &theirs, &error)) << error;
      EXPECT_EQ(imgtest::first_difference(theirs, page), -1);
    }
  }
}

TEST(IplDecompPeer, OursDecodesLibtiffStrips) {
  const Page page = imgtest::fixture_page("page-200.tif");
  ASSERT_GT(page.height, 0u);
  for (const FaxCoding& f : kFaxCodings) {
    for (DWORD flags : kCodedFlags) {
      SCOPED_TRACE(testing::Message() << f.name << " flags 0x" << std::hex << flags);
      const Bytes strip = imgtest::tiff_raw_strip(imgtest::tiff_encode(page, tags_for(f, flags)));
      ASSERT_FALSE(strip.empty());
      for (DWORD lines : {DWORD{ZGCOMPRAW}, DWORD{ZGCOMPREE}}) {
        const Decoded d =
            decompress_page(undo_inversion(strip, flags), page.width, page.height, {f.format, flags, 0, lines}, 1000);
        EXPECT_TRUE(d.all_ok());
        EXPECT_EQ(imgtest::first_difference(d.page, page), -1);
      }
    }
  }
}

}  // namespace
