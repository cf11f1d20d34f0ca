// Board configuration records: the reader over the stand-in access library,
// and the writer's rewrites of a real file under the test's root, each
// leaving every other line byte for byte and the file whole on failure.

#include <stdlib.h>

#include <cstring>
#include <optional>
#include <string>

#include "acb_stub_fixture.h"
#include "zrq310.h"

namespace zrqtest {
namespace {

using AcbConfigReadTest = AcbStubTest;

TEST_F(AcbConfigReadTest, RecordsOfTheStartedBoards) {
  install(AccessStub::kFull, true);
  ::setenv("ACB_STUB_BOARDS", "ENGINE0,6,300,10;ENGINE1,65536,2A0,-1;ENGINE2,13,280,5;ENGINE3,1,310,11", 1);
  struct Case {
    LONG index;
    ZERR status;
    DWORD ioBase;
    LONG irq;
    DWORD modelCode;
    const char* engine;
    const char* model;
  };
  const Case cases[] = {
      {0, ZERR_OK, 0x300, 10, 0x030C, "ENGINE0", "TX3080"},
      {1, ZERR_OK, 0x2A0, -1, 0x1001, "ENGINE1", "TX450"},  // the low 16 bits of the type: 0, the first row
      {2, -32440, 0x280, 5, 0, "ENGINE2", ""},              // a type of no model
      {3, ZERR_OK, 0x310, 11, 0x0309, "ENGINE3", "TX3000"},
      {4, ZERR_END_OF_FILE, 0, 0, 0, "", ""},
      {-1, ZERR_BAD_PARAM, 0, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    AcbCfgRecord record;
    std::memset(&record, 0x5A, sizeof record);
    EXPECT_EQ(ZRQ_ParseAcbCFGRecord(c.index, &record), c.status);
    EXPECT_EQ(record.ioBase, c.ioBase);
    EXPECT_EQ(record.irq, c.irq);
    EXPECT_EQ(record.modelCode, c.modelCode);
    EXPECT_STREQ(record.szEngine, c.engine);
    EXPECT_STREQ(record.szModel, c.model);
    EXPECT_STREQ(record.szOptions, "");
    EXPECT_EQ(zrq::acb::use_count(), 0);
  }
  EXPECT_EQ(ZRQ_ParseAcbCFGRecord(0, nullptr), ZERR_BAD_PARAM);
  ::unsetenv("ACB_STUB_BOARDS");
}

TEST_F(AcbConfigReadTest, BoardLibrariesThatDoNotBindGiveBadValue) {
  install(AccessStub::kFull, false);
  AcbCfgRecord record{};
  EXPECT_EQ(ZRQ_ParseAcbCFGRecord(0, &record), ZERR_BAD_VALUE);
  EXPECT_EQ(zrq::acb::use_count(), 0);
}

AcbCfgRecord record_of(const char* engine, DWORD model, DWORD io, LONG irq, const char* options = "") {
  AcbCfgRecord record{};
  record.ioBase = io;
  record.irq = irq;
  record.modelCode = model;
  std::strncpy(record.szEngine, engine, sizeof record.szEngine - 1);
  std::strncpy(record.szOptions, options, sizeof record.szOptions - 1);
  return record;
}

const std::string kThree = "ENGINE0 TX3000 300 10\r\nENGINE1 TX450\r\nENGINE2 TX3080 280 -1 L\r\n";

class AcbConfigWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ACBCFG", "C:\\ACB\\ACB.CFG", 1);
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
  }
  void TearDown() override { ::unsetenv("ACBCFG"); }
  const std::string path_ = ztest::native("C:\\ACB\\ACB.CFG");
};

TEST_F(AcbConfigWriteTest, Rewrites) {
  const AcbCfgRecord tx3000 = record_of("ENGINE0", 0x0309, 0x300, 10);
  const AcbCfgRecord options = record_of("ENGINE5", 0x0309, 0xA0, 9, "L T");
  const AcbCfgRecord tx450 = record_of("ENGINE7", 0x1001, 0, 0);
  struct Case {
    const char* what;
    std::optional<std::string> before;  // none: no file
    LONG index;
    const AcbCfgRecord* record;
    DWORD flags;
    ZERR status;
    std::optional<std::string> after;
  };
  const std::string longLine(600, 'x');
  constexpr char kNulText[] = "ENGINE0 TX3000 300 10\r\nENGINE1 TX450 \0LOST\r\n";
  const std::string kNul(kNulText, sizeof kNulText - 1);
  const Case cases[] = {
      {"append creates", std::nullopt, 0, &tx3000, 0x1008, ZERR_OK, "ENGINE0 TX3000 300 10\r\n"},
      {"options end the line", "", 0, &options, 0x0008, ZERR_OK, "ENGINE5 TX3000 A0 9 L T\r\n"},
      {"no I/O fields", kThree, 0, &tx450, 0x0008, ZERR_OK, kThree + "ENGINE7 TX450\r\n"},
      {"insert first", kThree, 0, &tx450, 0x0001, ZERR_OK, "ENGINE7 TX450\r\n" + kThree},
      {"insert at 2", kThree, 2, &tx450, 0x0001, ZERR_OK,
       "ENGINE0 TX3000 300 10\r\nENGINE1 TX450\r\nENGINE7 TX450\r\nENGINE2 TX3080 280 -1 L\r\n"},
      {"replace 1", kThree, 1, &options, 0x0002, ZERR_OK,
       "ENGINE0 TX3000 300 10\r\nENGINE5 TX3000 A0 9 L T\r\nENGINE2 TX3080 280 -1 L\r\n"},
      {"delete 1", kThree, 1, nullptr, 0x0004, ZERR_OK, "ENGINE0 TX3000 300 10\r\nENGINE2 TX3080 280 -1 L\r\n"},
      {"delete the only line", "ENGINE0 TX450\r\n", 0, nullptr, 0x0004, ZERR_END_OF_FILE, ""},
      {"blank lines dropped, bare LF kept as a line", "A B\n\r\n\r\nC D\r\n", 0, &tx450, 0x0008, ZERR_OK,
       "A B\r\nC D\r\nENGINE7 TX450\r\n"},
      {"a long line of another engine stays whole", longLine + "\r\n", 0, &tx450, 0x0008, ZERR_OK,
       longLine + "\r\nENGINE7 TX450\r\n"},
      {"a line too long to copy", std::string(5000, 'y') + "\r\n", 0, &tx450, 0x0008, ZERR_BUFFER_SMALL,
       std::string(5000, 'y') + "\r\n"},
      {"insert past the end", kThree, 5, &tx450, 0x0001, ZERR_END_OF_FILE, kThree},
      // A line is copied byte for byte or not at all: one with a NUL byte
      // would be cut there, so the rewrite is refused.
      {"a NUL byte in another engine's line", kNul, 0, &tx450, 0x0008, ZERR_READ, kNul},
      {"a NUL byte in the line replaced", kNul, 1, &tx450, 0x0002, ZERR_READ, kNul},
      {"delete from a missing file", std::nullopt, 0, nullptr, 0x1004, -61, std::nullopt},
      {"append to a missing file without create", std::nullopt, 0, &tx450, 0x0008, -61, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path_);
    if (c.before) ztest::write_file(path_, *c.before);
    EXPECT_EQ(ZRQ_WriteAcbCFGRecord(c.index, c.record, c.flags), c.status);
    EXPECT_EQ(ztest::file_exists(path_), c.after.has_value());
    if (c.after) {
      EXPECT_EQ(ztest::read_file(path_), *c.after);
    }
  }
}

TEST_F(AcbConfigWriteTest, BadRecordsLeaveTheFileUntouched) {
  struct Case {
    const char* what;
    LONG index;
    std::optional<AcbCfgRecord> record;
    DWORD flags;
    ZERR status;
  };
  const Case cases[] = {
      {"unknown model code", 0, record_of("ENGINE3", 0x0999, 0x300, 10), 0x0008, -32440},
      {"no I/O base", 0, record_of("ENGINE3", 0x0309, 0, 10), 0x0008, ZERR_BAD_VALUE},
      {"no IRQ", 0, record_of("ENGINE3", 0x0309, 0x300, 0), 0x0008, ZERR_BAD_VALUE},
      {"negative index", -1, record_of("ENGINE3", 0x1001, 0, 0), 0x0001, ZERR_BAD_PARAM},
      {"no operation", 0, record_of("ENGINE3", 0x1001, 0, 0), 0x1000, ZERR_BAD_PARAM},
      {"null record", 0, std::nullopt, 0x0002, ZERR_BAD_PARAM},
      {"empty engine", 0, record_of("", 0x1001, 0, 0), 0x0008, -201},
      {"engine with a blank", 0, record_of("ENG 3", 0x1001, 0, 0), 0x0008, -201},
      {"engine with =", 0, record_of("E=3", 0x1001, 0, 0), 0x0008, -201},
      {"engine with a line end", 0, record_of("E\r\nX", 0x1001, 0, 0), 0x0008, -201},
      {"options with a line end", 0, record_of("ENGINE3", 0x1001, 0, 0, "L\r\nENGINE9 TX450"), 0x0008,
       ZERR_BAD_PARAM},
      {"options with [", 0, record_of("ENGINE3", 0x1001, 0, 0, "[x]"), 0x0008, ZERR_BAD_PARAM},
      {"options with |", 0, record_of("ENGINE3", 0x1001, 0, 0, "a|b"), 0x0008, ZERR_BAD_PARAM},
      {"options with a leading ;", 0, record_of("ENGINE3", 0x1001, 0, 0, ";x"), 0x0008, ZERR_BAD_PARAM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ztest::write_file(path_, kThree);
    EXPECT_EQ(ZRQ_WriteAcbCFGRecord(c.index, c.record ? &*c.record : nullptr, c.flags), c.status);
    EXPECT_EQ(ztest::read_file(path_), kThree);
  }
  // An engine name that fills its field without a terminator.
  AcbCfgRecord unterminated = record_of("ENGINE3", 0x1001, 0, 0);
  std::memset(unterminated.szEngine, 'E', sizeof unterminated.szEngine);
  EXPECT_EQ(ZRQ_WriteAcbCFGRecord(0, &unterminated, 0x0008), -201);
  EXPECT_EQ(ztest::read_file(path_), kThree);
}

// Without ACBCFG the file is "ACB.CFG", found by the search for a bare name.
TEST_F(AcbConfigWriteTest, TheDefaultNameIsFoundInTheWindowsFolder) {
  ::unsetenv("ACBCFG");
  const std::string windows = ztest::native("C:\\WINDOWS\\ACB.CFG");
  ztest::write_file(windows, kThree);
  const AcbCfgRecord tx450 = record_of("ENGINE7", 0x1001, 0, 0);
  EXPECT_EQ(ZRQ_WriteAcbCFGRecord(3, &tx450, 0x0001), ZERR_OK);
  EXPECT_EQ(ztest::read_file(windows), kThree + "ENGINE7 TX450\r\n");
}

// Created under its default name, the file goes to the Windows folder of
// the machine root, not into the folder the program runs in.
TEST_F(AcbConfigWriteTest, ACreatedDefaultFileGoesToTheWindowsFolder) {
  ::unsetenv("ACBCFG");
  const std::string windows = ztest::native("C:\\WINDOWS\\ACB.CFG");
  std::filesystem::remove(windows);
  const std::filesystem::path here = std::filesystem::path(ztest::native("C:\\WORK"));
  std::filesystem::create_directories(here);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(here);
  const AcbCfgRecord tx450 = record_of("ENGINE7", 0x1001, 0, 0);
  EXPECT_EQ(ZRQ_WriteAcbCFGRecord(0, &tx450, 0x1008), ZERR_OK);
  std::filesystem::current_path(before);
  EXPECT_FALSE(std::filesystem::exists(here / "ACB.CFG"));
  EXPECT_EQ(ztest::read_file(windows), "ENGINE7 TX450\r\n");
}

}  // namespace
}  // namespace zrqtest
