// Pages coded and decoded again by our own coders, in every format, with the
// coded bytes written through small buffers and read back in pieces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccitt_codings.h"
#include "ccitt_stream.h"
#include "synthetic_pages.h"

namespace {

using namespace imgtest;

// Every coding, and G3 2D with groups of other sizes.
std::vector<CcittCoding> codings() {
  std::vector<CcittCoding> all(std::begin(kCcittCodings), std::end(kCcittCodings));
  for (unsigned k : {0u, 1u, 2u}) all.push_back({"g3_2d other k", ZGCOMPG32D, k, {}});
  return all;
}

void expect_round_trip(const Page& page, const CcittCoding& f, size_t buffer, size_t piece) {
  SCOPED_TRACE(testing::Message() << f.name << " k" << f.k_factor << ", buffer " << buffer << ", pieces of " << piece);
  const std::vector<uint8_t> coded = ccitt_encode(page, f.format, f.k_factor, buffer);
  ASSERT_EQ(coded, ccitt_encode(page, f.format, f.k_factor)) << "the writer's buffer size changed the bytes";
  const Decoded d = ccitt_decode(coded, f.format, page.width, page.height, piece);
  EXPECT_TRUE(d.all_ok());
  EXPECT_EQ(first_difference(d.page, page), -1);

  // The end-of-data codes end the image for every line asked for after the
  // last one.
  const Decoded more = ccitt_decode(coded, f.format, page.width, page.height + 2, piece);
  ASSERT_EQ(more.status.size(), page.height + 2);
  EXPECT_EQ(more.status[page.height], ZERR_END_OF_IMAGE);
  EXPECT_EQ(more.status[page.height + 1], ZERR_END_OF_IMAGE);
}

TEST(CcittRoundTrip, SyntheticPagesInEveryFormat) {
  for (const NamedPage& p : synthetic_pages()) {
    SCOPED_TRACE(p.name);
    for (const CcittCoding& f : codings()) {
      expect_round_trip(p.page, f, 32767, 0);
      // Buffers smaller than a line, and bytes arriving one or a few at a time.
      expect_round_trip(p.page, f, 4, 1);
      expect_round_trip(p.page, f, 13, 7);
    }
  }
}

TEST(CcittRoundTrip, EveryRunLengthInEveryFormat) {
  const Page page = every_run_page();
  for (const CcittCoding& f : codings()) expect_round_trip(page, f, 32767, 4096);
}

class CcittRealPages : public testing::TestWithParam<const char*> {};

TEST_P(CcittRealPages, RoundTripInEveryFormat) {
  const Page page = fixture_page(GetParam());
  ASSERT_GT(page.height, 0u) << "fixture missing";
  size_t g31d = 0, g4 = 0;
  for (const CcittCoding& f : codings()) {
    expect_round_trip(page, f, 32767, 0);
    expect_round_trip(page, f, 1000, 2048);
    const size_t size = ccitt_encode(page, f.format, f.k_factor).size();
    if (f.format == ZGCOMPG31D) g31d = size;
    if (f.format == ZGCOMPG4) g4 = size;
  }
  // Coding against the line above pays on a real page.
  EXPECT_LT(g4, g31d * 2 / 3);
}

INSTANTIATE_TEST_SUITE_P(Dpi, CcittRealPages, testing::Values("page-200.tif", "page-300.tif", "page-600.tif"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           return std::string("dpi") + std::string(i.param).substr(5, 3);
                         });

}  // namespace
