// Whole-record operations: last run, mirror, union, intersection, record
// check, copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bitonal_lines.h"
#include "ipl/runs.h"
#include "runs/ree.h"
#include "runs/run_search.h"

namespace {

using namespace imglib::runs;
using bitonal::record_of;

// Gives the entries after the length word, positions and closing copies alike. A record that is
// refused fails the test here and comes back as an empty vector, so the empty optional is not
// dereferenced.
std::vector<uint16_t> entries_of(const std::vector<uint16_t>& record) {
  const auto e = record_entries(record);
  EXPECT_TRUE(e.has_value());
  return e ? std::vector<uint16_t>(e->begin(), e->end()) : std::vector<uint16_t>{};
}

// Turns a record back into raw pixels, so that two records of different length can be compared as
// lines. When the record is refused the result is the zero-filled buffer, next to the recorded
// failure.
std::vector<uint8_t> expanded(const std::vector<uint16_t>& record, uint32_t width) {
  std::vector<uint8_t> raw(raw_bytes(width));
  const auto e = record_entries(record);
  EXPECT_TRUE(e.has_value());
  if (e) {
    EXPECT_EQ(expand(*e, width, raw), ZERR_OK);
  }
  return raw;
}

std::vector<uint16_t> encoded(const std::vector<uint8_t>& raw, uint32_t width) {
  // One word more than encoded_entries, for the length word in front.
  std::vector<uint16_t> record(encoded_entries(width) + 1);
  EXPECT_EQ(encode_record(raw, width, record), ZERR_OK);
  // The length word counts bytes and includes itself, so half of it is the number of 16-bit words
  // in use. Cutting the spare room lets callers compare whole vectors with ==.
  record.resize(record[0] / 2);
  return record;
}

// The entry looked for is the one that ends the last run, not the one that starts it: for {10, 20}
// it is index 1, the 20. An open run such as the 30 in {10, 20, 30} ends at the first closing
// copy, index 3, and an empty line gives index 0, its first copy.
TEST(RunsLastRun, ListedLines) {
  struct Case {
    const char* what;
    std::vector<uint16_t> record;
    uint32_t width;
    size_t entry;  // index among the positions
  };
  const Case cases[] = {
      {"black to the edge", record_of({10}, 100), 100, 1},
      {"one run", record_of({10, 20}, 100), 100, 1},
      {"empty line", record_of({}, 100, 4), 100, 0},
      {"two runs, the last to the edge", record_of({10, 20, 30}, 100), 100, 3},
      {"end written as the width", record_of({90, 100}, 100), 100, 1},
      {"three runs", record_of({0, 1, 5, 6, 98, 99}, 100), 100, 5},
      {"four copies", record_of({3, 4}, 8, 4), 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(last_run(entries_of(c.record), c.width), c.entry);
    // The cases are const, so the exported search gets a writable copy, and the pointer it returns
    // is compared with an address in that copy.
    std::vector<uint16_t> record = c.record;
    // The exported search returns a pointer into the whole record, so the index moves on by one
    // for the length word.
    EXPECT_EQ(IPLRLEGetLastRun(record.data(), c.width), record.data() + 1 + c.entry);
  }
}

TEST(RunsLastRun, LinesWithoutCopies) {
  const std::vector<uint16_t> positions{10, 20, 30};
  EXPECT_FALSE(last_run(positions, 100).has_value());
  EXPECT_FALSE(last_run({}, 100).has_value());
  // The exported search starts no further than width + 3 entries in, even
  // when the length word says more.
  std::vector<uint16_t> record{0xFFFE, 2, 4, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
  // The length word claims 32767 words, far more than the vector holds. With a width of 8 the
  // search starts at most 11 entries in, which is still inside it, and the result is the 4 that
  // ends the run from 2.
  EXPECT_EQ(IPLRLEGetLastRun(record.data(), 8), record.data() + 2);
  std::vector<uint16_t> unclosed{12, 1, 2, 3, 4, 5};
  // The length of 12 bytes matches the six words, but no entry reaches the width 8, so the line is
  // not closed and has no last run to give.
  EXPECT_EQ(IPLRLEGetLastRun(unclosed.data(), 8), nullptr);
  std::vector<uint16_t> bare{2};
  EXPECT_EQ(IPLRLEGetLastRun(bare.data(), 8), nullptr);
}

// A run from s up to but not including e becomes one from width - e to width - s, and the order of
// the runs turns round. In the last case 97 to 99 comes first as 1 to 3, and 1 to 2 comes last as
// 98 to 99. An end at the right edge, which the source may leave open, becomes a written start at
// 0.
TEST(RunsMirror, ListedLines) {
  struct Case {
    const char* what;
    std::vector<uint16_t> positions;
    std::vector<uint16_t> mirrored;
  };
  const Case cases[] = {
      {"inner run", {10, 20}, {80, 90}},
      {"run to the right edge", {10}, {0, 90}},
      {"run to the edge, end written", {10, 100}, {0, 90}},
      {"run from the left edge", {0, 10}, {90, 100}},
      {"whole line", {0}, {0, 100}},
      {"three runs", {1, 2, 50, 60, 97, 99}, {1, 3, 40, 50, 98, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto record = record_of(c.positions, 100);
    // Room for one entry more than the source, filled with a pattern that is no column of these
    // lines, so an entry left unwritten shows up in the checks below.
    std::vector<uint16_t> out(record.size() + 1, 0xEEEE);
    ASSERT_EQ(mirror(record, out, 100), ZERR_OK);
    // The length grows by one entry, two bytes, for all the listed lines. For {10} the new entry
    // is the start at 0 that was not written before; for {10, 20} it is one more copy of the
    // width.
    EXPECT_EQ(out[0], record[0] + 2);
    const auto e = entries_of(out);
    // This has to stop the test: the two checks below step mirrored.size() entries into e and
    // would run past its end if it were shorter.
    ASSERT_GE(e.size(), c.mirrored.size() + kMinCopies);
    EXPECT_TRUE(std::equal(c.mirrored.begin(), c.mirrored.end(), e.begin()));
    EXPECT_TRUE(std::all_of(e.begin() + static_cast<std::ptrdiff_t>(c.mirrored.size()), e.end(),
                            [](uint16_t v) { return v == 100; }));
  }
  // The empty line is copied as it is.
  const auto empty = record_of({}, 100, 4);
  // An empty line has no run whose end might need writing, so here the output gets no spare entry
  // and the record must come back word for word.
  std::vector<uint16_t> out(empty.size(), 0xEEEE);
  ASSERT_EQ(mirror(empty, out, 100), ZERR_OK);
  EXPECT_EQ(out, empty);
}

// Mirroring a line reverses its pixels, and mirroring twice gives the line
// back (with a longer record).
TEST(RunsMirror, ReversesRandomLines) {
  std::mt19937 rng(5);
  for (uint32_t width : {1u, 7u, 8u, 63u, 64u, 65u, 333u, 2550u}) {
    for (int k = 0; k < 20; ++k) {
      const auto raw = bitonal::random_line(rng, width, 0.5, 1 + k % 9);
      const auto record = encoded(raw, width);
      // A mirrored record may be one entry longer than its source, so the second pass needs room
      // for two more than the first record had.
      std::vector<uint16_t> once(record.size() + 1), twice(record.size() + 2);
      ASSERT_EQ(mirror(record, once, width), ZERR_OK);
      ASSERT_EQ(mirror(once, twice, width), ZERR_OK);
      const auto flipped = expanded(once, width);
      for (uint32_t c = 0; c < width; ++c)
        ASSERT_EQ(bitonal::pixel(flipped, c), bitonal::pixel(raw, width - 1 - c)) << width << " column " << c;
      // Compared as pixels, since the records themselves may differ in their number of closing
      // copies.
      EXPECT_EQ(expanded(twice, width), raw);
    }
  }
}

TEST(RunsMirror, RefusesBadRecords) {
  const auto record = record_of({10, 20}, 100);
  // Exactly the room the good record needs. Only the first case cuts it, so the other refusals
  // come from the record and not from the output.
  std::vector<uint16_t> out(record.size() + 1);
  struct Case {
    const char* what;
    std::vector<uint16_t> record;
    size_t out_entries;
    ZERR status;
  };
  const Case cases[] = {
      {"output one entry short", record, record.size(), ZERR_BUFFER_SMALL},
      {"length beyond the buffer", {40, 10, 20, 100}, out.size(), ZERR_BAD_DATA},
      {"no copy", {6, 10, 20}, out.size(), ZERR_BAD_DATA},
      {"no entries", {2}, out.size(), ZERR_BAD_DATA},
      {"length below the length word", {0, 100}, out.size(), ZERR_BAD_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mirror(c.record, std::span(out).first(c.out_entries), 100), c.status);
  }
  // The largest even length a 16-bit word can hold, 0xFFFE bytes in 0x7FFF words. Two bytes more
  // would be 0x10000 and wrap to 0.
  std::vector<uint16_t> full(0x7FFF, 100);
  full[0] = 0xFFFE;
  // Without this 10 the line would be empty, and empty lines are copied without growing. With it
  // there is a run, and the mirror needs the extra entry.
  full[1] = 10;
  // One entry more than the source, so a lack of room cannot be the reason for the refusal.
  std::vector<uint16_t> big(0x8000);
  EXPECT_EQ(mirror(full, big, 100), ZERR_BAD_PARAM);  // L + 2 no longer fits
}

// The result is compared word for word with what the encoder makes of the combined pixels. Runs
// that overlap or touch must therefore be joined, and the number of closing copies must be the
// encoder's own.
TEST(RunsUnion, IsTheOrOfTheLines) {
  std::mt19937 rng(17);
  for (uint32_t width : {1u, 9u, 64u, 100u, 1000u, 2550u}) {
    for (int k = 0; k < 20; ++k) {
      const auto a = bitonal::random_line(rng, width, 0.3, 1 + k);
      const auto b = bitonal::random_line(rng, width, 0.3, 1 + k);
      std::vector<uint16_t> out(encoded_entries(width) + 1, 0xEEEE);
      ASSERT_EQ(unite(encoded(a, width), encoded(b, width), out, width), ZERR_OK);
      std::vector<uint8_t> both(a.size());
      for (size_t i = 0; i < a.size(); ++i) both[i] = a[i] | b[i];
      out.resize(out[0] / 2);
      EXPECT_EQ(out, encoded(both, width)) << "width " << width;  // the encoder's own form
    }
  }
  const auto line = record_of({1, 2}, 16);
  std::vector<uint16_t> out(encoded_entries(16) + 1);
  // A length of 40 bytes claims 20 words where the vector has two. The bad record is passed second
  // here and the unclosed one first below, so both operands are seen to be checked.
  const std::vector<uint16_t> overlong{40, 1};
  EXPECT_EQ(unite(line, overlong, out, 16), ZERR_BAD_DATA);
  const std::vector<uint16_t> unclosed{6, 1, 2};
  EXPECT_EQ(unite(unclosed, line, out, 16), ZERR_BAD_DATA);
  // One entry short of the full room for width 16 is refused, although the union {1, 2} has only
  // two positions. The room asked for follows from the width, not from the result.
  EXPECT_EQ(unite(line, line, std::span(out).first(encoded_entries(16)), 16), ZERR_BUFFER_SMALL);
}

TEST(RunsIntersection, IsTheAndOfTheLines) {
  std::mt19937 rng(23);
  for (uint32_t width : {1u, 9u, 64u, 100u, 1000u, 2550u}) {
    for (int k = 0; k < 20; ++k) {
      const auto a = bitonal::random_line(rng, width, 0.5, 1 + k);
      const auto b = bitonal::random_line(rng, width, 0.5, 1 + k);
      std::vector<uint16_t> out(encoded_entries(width) + 1, 0xEEEE);
      ASSERT_EQ(intersect(encoded(a, width), encoded(b, width), out, width), ZERR_OK);
      std::vector<uint8_t> both(a.size());
      for (size_t i = 0; i < a.size(); ++i) both[i] = a[i] & b[i];
      out.resize(out[0] / 2);
      EXPECT_EQ(out, encoded(both, width)) << "width " << width;  // the encoder's own form
    }
  }
}

TEST(RunsIntersection, ListedLines) {
  struct Case {
    const char* what;
    std::vector<uint16_t> a, b;
    std::vector<uint16_t> want;  // positions
  };
  const Case cases[] = {
      {"runs that only touch give nothing", record_of({0, 5}, 20), record_of({5, 9}, 20), {}},
      {"touching overlaps join", record_of({0, 10}, 20), record_of({0, 5, 5, 10}, 20), {0, 10}},
      {"open runs stay open", record_of({4}, 20), record_of({2, 6, 8}, 20), {4, 6, 8, 20}},
      {"an empty line", record_of({}, 20, 4), record_of({0}, 20), {}},
      {"a run to the edge", record_of({3, 20}, 20), record_of({0}, 20), {3, 20}},
      {"zero-length runs hold nothing", record_of({3, 3, 6, 9}, 20), record_of({0}, 20), {6, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint16_t> out(encoded_entries(20) + 1);
    ASSERT_EQ(intersect(c.a, c.b, out, 20), ZERR_OK);
    out.resize(out[0] / 2);
    EXPECT_EQ(entries_of(out), [&] {
      std::vector<uint16_t> e = c.want;
      // The expected positions write an end at the edge as an entry of its own, so {3, 20} is
      // followed by kEncoderCopies further entries of 20.
      e.insert(e.end(), kEncoderCopies, 20);
      return e;
    }());
  }
  const auto line = record_of({1, 2}, 16);
  std::vector<uint16_t> out(encoded_entries(16) + 1);
  EXPECT_EQ(intersect(line, line, std::span(out).first(encoded_entries(16)), 16), ZERR_BUFFER_SMALL);
  const std::vector<uint16_t> overlong{40, 1};
  EXPECT_EQ(intersect(line, overlong, out, 16), ZERR_BAD_DATA);
  const std::vector<uint16_t> unclosed{6, 1, 2};
  EXPECT_EQ(intersect(unclosed, line, out, 16), ZERR_BAD_DATA);
}

TEST(RunsPairs, LinesWithoutClosingCopies) {
  // Pairs as an editor keeps them: every end written, empty runs between.
  const std::vector<uint16_t> a{0, 4, 6, 6, 8, 12}, b{3, 9, 12, 20};
  // The union and the intersection of these lines have no more runs than the two inputs together,
  // so the sum of their sizes is enough. The pair functions write bare positions, without a length
  // word or closing copies, and return how many they wrote.
  std::vector<uint16_t> out(a.size() + b.size());
  out.resize(unite_pairs(a, b, out.data(), 20));
  // The run 0 to 4 overlaps 3 to 9, that one overlaps 8 to 12, and 12 to 20 touches its end, so
  // one run is left.
  EXPECT_EQ(out, (std::vector<uint16_t>{0, 20}));
  // The resize above shrank the vector to the two entries of the union, so the full room has to be
  // set up again before the next call.
  out.assign(a.size() + b.size(), 0);
  out.resize(intersect_pairs(a, b, out.data(), 20));
  EXPECT_EQ(out, (std::vector<uint16_t>{3, 4, 8, 9}));
  // Runs that fall back never make the output fall.
  const std::vector<uint16_t> falling{10, 12, 2, 5};
  out.assign(falling.size() + b.size(), 0);
  out.resize(unite_pairs(falling, b, out.data(), 20));
  // With input out of order only the order of the output is checked, not which columns it covers.
  EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
}

// The count is the number of positions before the first entry that reaches the width, and -1 means
// refused. In {6, 1, 5, 50, 50} the length covers only the 1 and the 5, so the 50s behind it do
// not close the line. Lengths 0 and 1 both halve to zero words, less than the length word itself.
TEST(RunsRecordCheck, ListedRecords) {
  struct Case {
    const char* what;
    std::vector<uint16_t> record;
    long count;
  };
  const Case cases[] = {
      {"empty line", {10, 50, 50, 50, 50}, 0},
      {"two runs", {14, 1, 5, 7, 50, 50, 50}, 3},
      {"columns that repeat", {14, 5, 5, 7, 50, 50, 50}, -1},
      {"columns that fall", {14, 6, 5, 7, 50, 50, 50}, -1},
      {"no width within the length", {6, 1, 5, 50, 50}, -1},
      {"length word 0", {0, 50}, -1},
      {"length word 1", {1, 50}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(checked_count(c.record.data(), 50), c.count);
  }
}

// Long records, where the check weighs many entries at once: the count or
// the refusal is the one an entry-by-entry walk gives, with the width that
// closes the line, a repeat, a fall or a missing width at every place of a
// record, columns on both sides of 0x8000 and widths of 16 bits and more.
TEST(RunsRecordCheck, LongRecordsAsTheWalkEntryByEntry) {
  const auto walk = [](const std::vector<uint16_t>& record, uint32_t width) {
    // The test for 0 keeps the unsigned subtraction from wrapping to a huge count when the length
    // word is 0 or 1.
    const size_t entries = record[0] / 2 > 0 ? record[0] / 2 - 1 : 0;
    // Starting below 0 lets a first column of 0 pass the check for rising columns.
    long previous = -1;
    for (size_t i = 0; i < entries; ++i) {
      // The width is tested before the order, or the closing copies, which are equal to one
      // another, would count as repeats. With a width of 0x10000 no 16-bit entry gets here, and
      // the walk ends in -1.
      if (record[1 + i] >= width) return long(i);
      if (record[1 + i] <= previous) return -1L;
      previous = record[1 + i];
    }
    return -1L;
  };
  enum Fault { none, repeat, fall, missing_width, early_width };
  std::mt19937 random(79);
  for (const uint32_t width : {40u, 1000u, 0x8001u, 0xFFFFu, 0x10000u}) {
    // Counts on both sides of 8, 16 and 32, so that faults fall inside a full group of entries as
    // well as in what is left over.
    for (const size_t positions : {7u, 8u, 9u, 16u, 17u, 31u, 33u}) {
      for (size_t at = 0; at < positions; ++at) {
        for (const Fault fault : {none, repeat, fall, missing_width, early_width}) {
          // Ascending columns below the width, spread over it.
          std::vector<uint16_t> record{0};
          const uint32_t top = std::min<uint32_t>(width, 0x10000) - 1;
          // Wide lines start just below 0x8000 and climb past it where the width allows. A signed
          // 16-bit comparison would take 0x8000 for less than 0x7FFF and get the order wrong.
          uint32_t column = width > 0x8000 ? 0x7FF0 : 0;
          // The columns may run out first: from 0x7FF0 to the top 0x8000 of width 0x8001 there are
          // 16, so 17, 31 and 33 positions all give 16.
          for (size_t i = 0; i < positions && column < top; ++i) {
            record.push_back(uint16_t(column));
            // The step is at least 1, so the columns rise, and is otherwise limited to a small
            // part of the room left, so that the line is not used up early.
            column += 1 + random() % std::max<uint32_t>(1, (top - column) / uint32_t(2 * positions));
          }
          // A width of 0x10000 does not fit an entry and is written as 0xFFFF. That is still below
          // the width, so the walk refuses these records.
          record.insert(record.end(), 4, uint16_t(std::min<uint32_t>(width, 0xFFFF)));
          // With n columns the record has n + 5 words here, so the place lies between 1 and n and
          // hits a column, not the length word or a closing copy.
          const size_t place = 1 + std::min(at, record.size() - 6);
          if (fault == repeat && place > 1) record[place] = record[place - 1];
          // A column before of 0 wraps to 0xFFFF. For widths 40 and 1000 that reaches the width,
          // so the walk closes the line there with a count of 1 instead of refusing it.
          if (fault == fall && place > 1) record[place] = uint16_t(record[place - 1] - 1);
          if (fault == early_width) record[place] = uint16_t(std::min<uint32_t>(width, 0xFFFF));
          if (fault == missing_width) record.resize(record.size() - 4);
          // Set last, because taking the closing copies away has just changed the size.
          record[0] = uint16_t(record.size() * 2);
          SCOPED_TRACE(testing::Message() << "width " << width << " positions " << positions << " place " << place
                                          << " fault " << int(fault));
          EXPECT_EQ(checked_count(record.data(), width), walk(record, width));
        }
      }
    }
  }
}

TEST(RunsCopy, GivesTenBytesOfRoom) {
  const auto record = record_of({3, 9, 12}, 40);
  std::vector<uint16_t> copy;
  ASSERT_EQ(copy_record(record, copy), ZERR_OK);
  // The length word is copied unchanged and does not count the extra room, which is five zero
  // words after the record.
  EXPECT_EQ(copy.size() * 2, record[0] + 10u);
  EXPECT_TRUE(std::equal(record.begin(), record.end(), copy.begin()));
  EXPECT_TRUE(std::all_of(copy.begin() + static_cast<std::ptrdiff_t>(record.size()), copy.end(),
                          [](uint16_t v) { return v == 0; }));
  const std::vector<uint16_t> overlong{30, 3, 9};
  EXPECT_EQ(copy_record(overlong, copy), ZERR_BAD_DATA);
}

}  // namespace
