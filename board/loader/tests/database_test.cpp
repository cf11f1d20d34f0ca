// The driver database lookups, the engine bits of each board type with the
// TX3080's module probe, and the log driver's name and mask rules.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "database.h"
#include "engine_bits.h"
#include "loader_fixture.h"
#include "log_driver.h"

namespace loadertest {
namespace {

using acbloader::Database;

class DatabaseTest : public testing::Test {
 public:
  // Each call uses the same path, so a test finishes with one Database before it asks for the
  // next.
  Database with(const std::string& text) {
    write_host_file("DB/bpdriver.dat", text);
    return Database("C:\\DB\\bpdriver.dat");
  }
};

TEST_F(DatabaseTest, EngineIdsByModelName) {
  Database db = with(kDatabase);
  struct Case {
    const char* model;
    AcbStatus status;
    WORD id;
  } cases[] = {
      {"TX3090", 0, 0x0400},
      {"tx3000", 0, 0x0004},               // without regard to case
      {"TX3095", 0x70001017, 0},           // runs past the last engine section
  };
  for (const Case& c : cases) {
    WORD id = 0;
    EXPECT_EQ(db.engine_id(c.model, &id), c.status) << c.model;
    EXPECT_EQ(id, c.id) << c.model;
  }
  WORD id = 0;
  EXPECT_EQ(with("[Engine1]\nProcessor=TX3090\n").engine_id("TX3090", &id), 0x70001017u) << "no Id";
  EXPECT_EQ(with("").engine_id("TX3090", &id), 0x70001017u);
}

// One family resolves to different files by engine bits: TIMER gives timer.o for 0x0400 and
// timer3k.o for 0x0004, with the same base and id. Two failures are kept apart: no matching
// section (0x70001018) and a match without a file (0x70001017).
TEST_F(DatabaseTest, PrimitiveFamiliesByEngineBits) {
  Database db = with(kDatabase);
  struct Case {
    const char* family;
    DWORD bits;
    AcbStatus status;
    WORD base;
    DWORD id;
    const char* file;
  } cases[] = {
      {"TIMER", 0x0400, 0, 120, 0x80400001, "timer.o"},
      {"TIMER", 0x0004, 0, 120, 0x80400001, "timer3k.o"},
      {"ACBOS", 0x0200, 0, 0, 0, "acbos.out"},                   // NotUsed reads as 0
      {"TIMER", 0x0001, 0x70001018, 0, 0, ""},                   // first missing section ends it
      {"NOSUCH", 0x0400, 0x70001018, 0, 0, ""},
      {"NOFILE", 0x0400, 0x70001017, 0, 0, ""},                  // matched, but no DriverFile
  };
  for (const Case& c : cases) {
    // A new entry for each case, so failed lookups are compared with untouched defaults.
    acbloader::PrimitiveEntry entry;
    EXPECT_EQ(db.primitive(c.family, c.bits, &entry), c.status) << c.family << " " << c.bits;
    EXPECT_EQ(entry.base, c.base) << c.family;
    EXPECT_EQ(entry.id, c.id) << c.family;
    EXPECT_EQ(entry.file, c.file) << c.family;
  }
  EXPECT_EQ(db.text("TIMER_2", "NoSuchKey"), "NoEntry");
  EXPECT_EQ(db.text("NoSuchSection", "DriverFile"), "NoEntry");
}

// Fixes the search limit from both sides. None of the 10000 WIDE sections carries 0x2, and the
// search ends with 0x70001019, not with the 0x70001018 of a numbering that stops. In LAST only
// number 9999 matches, so success there shows the limit is not one lower.
TEST_F(DatabaseTest, NineThousandNineHundredNinetyNineSectionsWithoutAMatch) {
  std::string text;
  for (int n = 1; n <= 10000; ++n)
    text += "[WIDE_" + std::to_string(n) + "]\nEngines=0x1\nDriverFile=f" + std::to_string(n) + ".o\n";
  // Stands ahead of LAST_1 to LAST_9998 in the text, so it has to be found by its number, not by
  // its place.
  text += "[LAST_9999]\nEngines=0x2\nDriverFile=last.o\n";
  for (int n = 1; n < 9999; ++n) text += "[LAST_" + std::to_string(n) + "]\nEngines=0x1\n";
  Database db = with(text);
  acbloader::PrimitiveEntry entry;
  EXPECT_EQ(db.primitive("WIDE", 0x2, &entry), 0x70001019u);
  EXPECT_EQ(db.primitive("LAST", 0x2, &entry), 0u) << "the 9999th section is still read";
  EXPECT_EQ(entry.file, "last.o");
}

// Only the digits at the end count up, with a carry that may lengthen the name (A_99 to A_100); a
// name without digits gets a 1.
TEST(SectionNames, NextSectionCountsTheNumberAtTheEnd) {
  std::map<std::string, std::string> cases{
      {"Engine1", "Engine2"}, {"Scanner9", "Scanner10"}, {"Group", "Group1"}, {"A_99", "A_100"}, {"", "1"}};
  for (const auto& [name, next] : cases) EXPECT_EQ(acbloader::next_section(name), next) << name;
}

TEST(EngineBits, ByBoardTypeWithTheIoModulesOfATx3080) {
  struct Case {
    WORD type;
    int first;   // module identification word, -1 unreadable
    int second;
    WORD bits;
  } cases[] = {
      {1, -1, -1, 0x0004},   {2, -1, -1, 0x0001},  {3, -1, -1, 0x0080},  {4, -1, -1, 0x0001},
      {5, -1, -1, 0x0002},   {7, -1, -1, 0x0008},  {8, -1, -1, 0x0010},  {9, -1, -1, 0x0020},
      {10, -1, -1, 0x0040},  {11, -1, -1, 0x0400}, {12, -1, -1, 0x0400}, {13, -1, -1, 12},
      {6, 0x00F0, 0x0011, 0x0200 | 0x8000 | 0x4000},  // low four bits only: video, SCSI
      {6, 0x0006, 0x0006, 0x0200 | 0x2000},           // a printer module counts in the first position only
      {6, 0x0001, 0x0000, 0x0200 | 0x4000 | 0x8000},
      {6, -1, -1, 0x0200},                            // nothing read, no module bits
  };
  // Type 13 expects 12, which is 0x0004 | 0x0008, the bits of types 1 and 7 together.
  for (const Case& c : cases) {
    // The two words a TX3080 is asked for, by address. 0x00F0 and 0x0011 count as 0 and 1, and the
    // row with 1 and 0 expects the same two bits, so these modules may sit in either position.
    std::map<DWORD, int> words{{0x10380, c.first}, {0x103C0, c.second}};
    int reads = 0;
    auto reader = [&](DWORD address, WORD* value) {
      // Counts failed reads too: the row with -1 twice must still show 2, so a first failure may
      // not stop the second read.
      ++reads;
      if (!words.count(address) || words[address] < 0) return false;
      *value = static_cast<WORD>(words[address]);
      return true;
    };
    EXPECT_EQ(acbloader::engine_bits(c.type, reader), c.bits) << c.type;
    EXPECT_EQ(reads, c.type == 6 ? 2 : 0) << "only a TX3080 is probed";
  }
}

TEST(LogDriver, DebugBuildNamesAndMasks) {
  std::map<std::string, std::string> names{{"\\ACB\\BIN\\TIMER.OUT", "\\ACB\\BIN\\TIMER.dbT"},
                                           {"A.B.OBJ", "A.B.dbJ"},
                                           {"X.O", "X.db"},
                                           {".\\NODOT", ".\\NODOT"},
                                           {"..\\A.B\\C", "..\\A.B\\C"}};
  for (const auto& [file, debug] : names) EXPECT_EQ(acbloader::debug_build_name(file), debug) << file;
  // Both ends of the range 0x80300190 to 0x80300197 are tried, then the id just past it;
  // 0x80400007 lies in a gap between entries.
  std::map<DWORD, DWORD> masks{{0x8030001A, 0x0200}, {0x80300190, 0x0800}, {0x80300197, 0x0800},
                               {0x80300198, 0},      {0x80400005, 0x0040}, {0x8040002B, 0x2000},
                               {0x80400007, 0}};
  for (const auto& [id, mask] : masks) EXPECT_EQ(acbloader::log_mask(id), mask) << std::hex << id;
}

}  // namespace
}  // namespace loadertest
