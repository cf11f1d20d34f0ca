// Arbitrary data given as run-transition lines and PackBytes streams: every
// reader keeps to the memory it was given (the sanitizers watch) and answers
// with a status.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ipl/runs.h"
#include "runs/packbytes.h"
#include "runs/ree.h"

namespace {

using namespace imglib::runs;

bool known(ZERR status) {
  return status == ZERR_OK || status == ZERR_BAD_DATA || status == ZERR_BUFFER_SMALL || status == ZERR_BAD_PARAM;
}

// Entries around the width, so that lines end, run on and go backwards.
std::vector<uint16_t> arbitrary_entries(std::mt19937& rng, uint32_t width, size_t n) {
  std::vector<uint16_t> v(n);
  for (uint16_t& e : v) {
    switch (rng() % 4) {
      case 0: e = uint16_t(width); break;
      case 1: e = uint16_t(rng()); break;
      default: e = uint16_t(rng() % (width + 2));
    }
  }
  return v;
}

TEST(RunsArbitraryData, Readers) {
  std::mt19937 rng(77);
  for (int round = 0; round < 3000; ++round) {
    const uint32_t width = 1 + rng() % 80;
    auto entries = arbitrary_entries(rng, width, rng() % 24);
    // As a record, its length word anything up to a little past the buffer.
    std::vector<uint16_t> record{uint16_t(rng() % (2 * entries.size() + 8))};
    record.insert(record.end(), entries.begin(), entries.end());

    std::vector<uint8_t> raw(raw_bytes(width));
    ASSERT_TRUE(known(expand(entries, width, raw)));
    (void)last_run(entries, width);
    (void)find_black_run(entries, rng() % 100, rng() % 100, width);

    std::vector<uint16_t> out(rng() % (entries.size() + 12));
    ASSERT_TRUE(known(mirror(record, out, width)));
    ASSERT_TRUE(known(unite(record, record, out, width)));
    ASSERT_TRUE(known(intersect(record, record, out, width)));
    std::vector<uint16_t> copy;
    ASSERT_TRUE(known(copy_record(record, copy)));

    std::vector<uint16_t> table(width);
    for (uint16_t& t : table) t = uint16_t(rng() % 200);
    const uint32_t dst_width = 1 + rng() % 150;
    ASSERT_TRUE(known(map_positions(table, entries, out, width, dst_width, rng() % width,
                                    rng() % 2 ? ShortRuns::keep : ShortRuns::drop)));
    std::vector<uint8_t> sums((width + 3) / 4);
    ASSERT_TRUE(known(accumulate_gray(sums, entries, width, 1 + rng() % 2)));

    // The exported readers get exactly what they may read.
    std::vector<uint16_t> line = arbitrary_entries(rng, width, reader_entries(width));
    ASSERT_TRUE(known(IPLREEToRAW(raw.data(), line.data(), width)));
    std::vector<uint16_t> exported_record{uint16_t(rng())};
    const auto more = arbitrary_entries(rng, width, reader_entries(width));
    exported_record.insert(exported_record.end(), more.begin(), more.end());
    WORD* last = IPLRLEGetLastRun(exported_record.data(), width);
    ASSERT_TRUE(last == nullptr ||
                (last > exported_record.data() && last < exported_record.data() + exported_record.size()));
  }
}

TEST(PackBytesDecode, ArbitraryData) {
  std::mt19937 rng(78);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> coded(rng() % 40);
    for (uint8_t& b : coded) b = uint8_t(rng() % 3 ? 0xC0 | rng() : rng());
    std::vector<uint8_t> line(rng() % 100);
    const PackResult r = packbytes_decode(line, coded);
    ASSERT_TRUE(r.status == ZERR_OK || r.status == ZERR_BAD_DATA);
    ASSERT_LE(r.bytes, coded.size());
  }
}

}  // namespace
