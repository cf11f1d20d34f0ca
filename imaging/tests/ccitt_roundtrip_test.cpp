// Pages coded and decoded again by our own coders, in every format, with the
// coded bytes written through small buffers and read back in pieces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccitt_stream.h"
#include "ipl/formats.h"
#include "synthetic_pages.h"

namespace {

using namespace imgtest;

struct Format {
  const char* name;
  uint32_t code;
  unsigned k_factor;
};

const Format kFormats[] = {
    {"G3 1D", ZGCOMPG31D, 0}, {"G3 2D k0", ZGCOMPG32D, 0}, {"G3 2D k2", ZGCOMPG32D, 2},
    {"G3 2D k4", ZGCOMPG32D, 4}, {"TIFF2", ZGCOMPTIFF2, 0}, {"G4", ZGCOMPG4, 0},
};

void expect_round_trip(const Page& page, const Format& f, size_t buffer, size_t piece) {
  SCOPED_TRACE(testing::Message() << f.name << ", buffer " << buffer << ", pieces of " << piece);
  const std::vector<uint8_t> coded = ccitt_encode(page, f.code, f.k_factor, buffer);
  ASSERT_EQ(coded, ccitt_encode(page, f.code, f.k_factor)) << "the writer's buffer size changed the bytes";
  const Decoded d = ccitt_decode(coded, f.code, page.width, page.height, piece);
  EXPECT_TRUE(d.all_ok());
  EXPECT_EQ(first_difference(d.page, page), -1);

  // The end-of-data codes end the image for every line asked for after the
  // last one.
  const Decoded more = ccitt_decode(coded, f.code, page.width, page.height + 2, piece);
  ASSERT_EQ(more.status.size(), page.height + 2);
  EXPECT_EQ(more.status[page.height], ZERR_END_OF_IMAGE);
  EXPECT_EQ(more.status[page.height + 1], ZERR_END_OF_IMAGE);
}

TEST(CcittRoundTrip, SyntheticPagesInEveryFormat) {
  for (const NamedPage& p : synthetic_pages()) {
    SCOPED_TRACE(p.name);
    for (const Format& f : kFormats) {
      expect_round_trip(p.page, f, 32767, 0);
      // Buffers smaller than a line, and bytes arriving one or a few at a time.
      expect_round_trip(p.page, f, 4, 1);
      expect_round_trip(p.page, f, 13, 7);
    }
  }
}

TEST(CcittRoundTrip, EveryRunLengthInEveryFormat) {
  const Page page = every_run_page();
  for (const Format& f : kFormats) expect_round_trip(page, f, 32767, 4096);
}

class CcittRealPages : public testing::TestWithParam<const char*> {};

TEST_P(CcittRealPages, RoundTripInEveryFormat) {
  const Page page = fixture_page(GetParam());
  ASSERT_GT(page.height, 0u) << "fixture missing";
  size_t g31d = 0, g4 = 0;
  for (const Format& f : kFormats) {
    expect_round_trip(page, f, 32767, 0);
    expect_round_trip(page, f, 1000, 2048);
    const size_t size = ccitt_encode(page, f.code, f.k_factor).size();
    if (f.code == ZGCOMPG31D) g31d = size;
    if (f.code == ZGCOMPG4) g4 = size;
  }
  // Coding against the line above pays on a real page.
  EXPECT_LT(g4, g31d * 2 / 3);
}

INSTANTIATE_TEST_SUITE_P(Dpi, CcittRealPages, testing::Values("page-200.tif", "page-300.tif", "page-600.tif"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           return std::string("dpi") + std::string(i.param).substr(5, 3);
                         });

}  // namespace
