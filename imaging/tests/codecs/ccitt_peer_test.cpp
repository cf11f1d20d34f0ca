// Our coded data against libtiff's fax codec, both ways: what we code,
// libtiff decodes to the same pixels, and what libtiff codes, we decode to
// the same pixels; with the coded bytes bit-reversed and inverted as the
// format flags ask.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccitt_codings.h"
#include "ccitt_stream.h"
#include "ipl/formats.h"
#include "synthetic_pages.h"
#include "tiff_peer.h"

namespace {

using namespace imgtest;

// libtiff's codings, with and without fill bits before end-of-line codes.
std::vector<CcittCoding> theirs() {
  std::vector<CcittCoding> all(std::begin(kCcittCodings), std::end(kCcittCodings));
  all.push_back({"g3_1d fill", ZGCOMPG31D, 0, {3, 4, 1}});
  all.push_back({"g3_2d fill", ZGCOMPG32D, 0, {3, 5, 1}});
  return all;
}

const uint32_t kFlagSets[] = {ZGFMT_CODED_MSB_FIRST, 0, ZGFMT_CODED_MSB_FIRST | ZGFMT_INVERT_CODED,
                              ZGFMT_INVERT_CODED};

std::vector<NamedPage> peer_pages() {
  std::vector<NamedPage> pages = synthetic_pages();
  pages.push_back({"every run", every_run_page()});
  for (const char* name : {"page-200.tif", "page-300.tif", "page-600.tif"}) pages.push_back({name, fixture_page(name)});
  return pages;
}

void expect_libtiff_reads_ours(const Page& page, const CcittCoding& f, uint32_t flags) {
  SCOPED_TRACE(testing::Message() << f.name << ", flags 0x" << std::hex << flags);
  // The bytes as the compressor delivers them ...
  const std::vector<uint8_t> delivered = treat_coded(ccitt_encode(page, f.format, f.k_factor), flags);
  // ... stored in a TIFF: reversed bytes are FillOrder 2, inversion has no
  // tag and is undone.
  std::vector<uint8_t> stored = delivered;
  if (flags & ZGFMT_INVERT_CODED) invert(stored);
  FaxTags tags = f.tags;
  tags.fill_order = flags & ZGFMT_CODED_MSB_FIRST ? 1 : 2;
  Page theirs;
  std::string error;
  ASSERT_TRUE(tiff_decode(tiff_with_raw_strip(page.width, page.height, tags, stored), &theirs, &error)) << error;
  EXPECT_EQ(first_difference(theirs, page), -1);
}

void expect_we_read_libtiffs(const Page& page, const CcittCoding& f, uint32_t flags) {
  SCOPED_TRACE(testing::Message() << f.name << ", flags 0x" << std::hex << flags);
  FaxTags tags = f.tags;
  tags.fill_order = flags & ZGFMT_CODED_MSB_FIRST ? 1 : 2;
  std::vector<uint8_t> strip = tiff_raw_strip(tiff_encode(page, tags));
  ASSERT_FALSE(strip.empty());
  // A source that holds its bytes inverted says so with the flag; the
  // decompressor undoes both treatments on the way in.
  if (flags & ZGFMT_INVERT_CODED) invert(strip);
  const Decoded ours = ccitt_decode(treat_coded(strip, flags), f.format, page.width, page.height);
  EXPECT_TRUE(ours.all_ok());
  EXPECT_EQ(first_difference(ours.page, page), -1);
}

// libtiff's one-dimensional decoders keep room for as many runs as the width
// rounded up to 32, one short of a valid line of 1-pixel runs that starts
// black (a white run of 0 first).
bool too_many_runs_for_libtiff_1d(const Page& page) {
  std::vector<uint16_t> line(line_entries(page.width));
  for (unsigned y = 0; y < page.height; ++y) {
    const size_t changes = raw_to_changes(page.row(y), page.width, line.data()) - 5;
    // The runs between the changes, the first of them empty when the line
    // starts black.
    if (changes + 1 > (page.width + 31) / 32 * 32) return true;
  }
  return false;
}

TEST(CcittPeer, LibtiffDecodesWhatWeCode) {
  for (const NamedPage& p : peer_pages()) {
    SCOPED_TRACE(p.name);
    ASSERT_GT(p.page.height, 0u);
    const bool skip_1d = too_many_runs_for_libtiff_1d(p.page);
    for (const CcittCoding& f : kCcittCodings) {
      if (skip_1d && (f.format == ZGCOMPG31D || f.format == ZGCOMPTIFF2)) continue;
      for (uint32_t flags : kFlagSets) expect_libtiff_reads_ours(p.page, f, flags);
    }
  }
}

TEST(CcittPeer, WeDecodeWhatLibtiffCodes) {
  for (const NamedPage& p : peer_pages()) {
    SCOPED_TRACE(p.name);
    ASSERT_GT(p.page.height, 0u);
    for (const CcittCoding& f : theirs())
      for (uint32_t flags : kFlagSets) expect_we_read_libtiffs(p.page, f, flags);
  }
}

TEST(CcittPeer, G4CodesTheSameBitsAsLibtiff) {
  // T.6 leaves the coder no choice, so two correct coders agree bit for bit
  // (up to the end-of-data codes, which libtiff also writes).
  for (const NamedPage& p : peer_pages()) {
    SCOPED_TRACE(p.name);
    const std::vector<uint8_t> theirs = tiff_raw_strip(tiff_encode(p.page, {4, 0, 1}));
    EXPECT_EQ(ccitt_encode(p.page, ZGCOMPG4), theirs);
  }
}

}  // namespace
