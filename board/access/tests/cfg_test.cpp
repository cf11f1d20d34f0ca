// Configuration strings: the parser on its own, then the strings as the
// driver keeps them, read and replaced through the board devices.

#include <cstring>
#include <string>

#include "access_fixture.h"
#include "loads/cfg_parse.h"

namespace acbtest {
namespace {

using acbaccess::CfgRecord;
using acbaccess::kBadConfiguration;
using acbaccess::kBadParameter;
using acbaccess::kNoBoard;

// One row of the parser test. The members after status have defaults because they are compared
// only when status is 0, so a refused row gives just its text and status.
struct ParseCase {
  const char* text;
  AcbStatus status;
  const char* engine = nullptr;
  DWORD io_base = 0;
  LONG irq = 0;
  DWORD type = 0;
};

// The I/O base is read as hexadecimal and the IRQ as signed decimal: "2a0" gives 0x2A0 and "59"
// gives 59. Engine names come out in upper case and model names match in either case. A minus may
// be followed by a plus, so "-+5" is -5, but "+-5" is refused.
constexpr ParseCase kParseCases[] = {
    {"engine1 TX3000 2a0 -1", 0, "ENGINE1", 0x2A0, -1, 1},
    {"  engine2\tTX3095\r\n12E \t 59\n", 0, "ENGINE2", 0x12E, 59, 12},
    {"Engine3 tx6020 FfFf +7", 0, "ENGINE3", 0xFFFF, 7, 10},
    {"engine0 TX1600 1 -+5", 0, "ENGINE0", 1, -5, 9},
    {"engine123456 TX2050 300 5", 0, "ENGINE12", 0x300, 5, 5},  // the name's first 8 characters
    {"engine1 TX3000 2a0 0", kBadConfiguration},                 // IRQ 0 is refused
    {"engine1 TX3000 0 -1", kBadConfiguration},                  // so is I/O base 0
    {"engine1 TX3000 0x2a0 -1", kBadConfiguration},              // no prefix
    {"engine1 TX3000 2g0 -1", kBadConfiguration},
    {"engine1 TX3000 100000000 -1", kBadConfiguration},          // past 32 bits
    {"engine1 TX3000 2a0 5a", kBadConfiguration},
    {"engine1 TX3000 2a0 +-5", kBadConfiguration},
    {"engine1 TX3000 2a0 -", kBadConfiguration},
    {"engine1 TX3000 2a0", kBadConfiguration},                   // a token missing
    {"engine1 TX9999 2a0 -1", kBadConfiguration},                // no such model
    {"engine1 TX30000 2a0 -1", kBadConfiguration},
    {"", kBadParameter},                                         // no string at the index
};

TEST(CfgParse, TokensValuesAndModels) {
  for (const ParseCase& c : kParseCases) {
    CfgRecord r;
    // The marker shows that a refused text leaves the engine name in the record alone.
    r.engine = "untouched";
    EXPECT_EQ(acbaccess::parse_cfg_text(c.text, false, r), c.status) << c.text;
    if (c.status != 0) {
      EXPECT_EQ(r.engine, "untouched") << c.text;
      // A refused row has a null engine, which must not reach the string comparison below.
      continue;
    }
    EXPECT_EQ(r.engine, c.engine) << c.text;
    EXPECT_EQ(r.io_base, c.io_base) << c.text;
    EXPECT_EQ(r.irq, c.irq) << c.text;
    EXPECT_EQ(r.board_type, c.type) << c.text;
  }
}

TEST(CfgParse, EveryModelHasItsTypeCode) {
  // The order is the rule here: a model's type code is its position plus one. TX3090 stands at
  // index 10 and so has code 11, the board type the driver's own strings give in the tests below.
  const char* models[] = {"TX3000", "TX6000", "TX3060", "TX2000", "TX2050", "TX3080",
                          "TX3010", "TX1200", "TX1600", "TX6020", "TX3090", "TX3095"};
  for (DWORD i = 0; i < 12; ++i) EXPECT_EQ(acbaccess::model_type(models[i]), i + 1) << models[i];
  EXPECT_EQ(acbaccess::model_type("tx3095"), 12u);
  // Code 0 means no such model. "TX30" begins several names, so this also shows that a name has to
  // match to its end.
  EXPECT_EQ(acbaccess::model_type("TX30"), 0u);
}

// One row of the option test. File, bytes and level count only when log is true; environment is
// compared in each row.
struct OptionCase {
  const char* options;
  bool log;
  const char* file = nullptr;  // null: the default file
  DWORD bytes = 0;
  WORD level = 0;
  bool environment = false;
};

// The log size is a hexadecimal count of 1024-byte units: "40" is 64 units, or 65536 bytes.
// FFFFFFFF units do not fit in 32 bits, so the result stops at 0xFFFFFC00, the highest multiple of
// 1024 that does. The level keeps its low 16 bits, ABCDE becoming BCDE, and a file name that
// starts with 0 selects the default file.
constexpr OptionCase kOptionCases[] = {
    {"L 0 0 1", true, nullptr, 0, 1, false},
    {"T L f 40 0", true, "f", 64 * 1024, 0, true},
    {"L f 40 0 T", true, "f", 64 * 1024, 0, false},  // options end after L
    {"l 0trace 10 ABCDE", true, nullptr, 16 * 1024, 0xBCDE, false},
    {"t", false, nullptr, 0, 0, true},
    {"L f", false, nullptr, 0, 0, false},            // incomplete: no log
    {"L f 40", false, nullptr, 0, 0, false},
    {"X T", false, nullptr, 0, 0, false},            // anything else ends them
    {"T T L c:\\acb.log 1 2", true, "c:\\acb.log", 1024, 2, true},
    {"L f FFFFFFFF 1", true, "f", 0xFFFFFC00, 1, false},  // the size in bytes saturates
};

TEST(CfgParse, OptionsTAndL) {
  for (const OptionCase& c : kOptionCases) {
    std::string text = std::string("engine1 TX3000 2a0 -1 ") + c.options;
    CfgRecord r;
    ASSERT_EQ(acbaccess::parse_cfg_text(text, true, r), 0u) << text;
    EXPECT_EQ(r.options.log, c.log) << text;
    // Compared before the early continue, since a T option can stand without a log, as in the row
    // "t".
    EXPECT_EQ(r.options.environment, c.environment) << text;
    if (!c.log) continue;
    acbaccess::LogStart start = acbaccess::log_start_of(r.options);
    // A null file is turned into a marker text on both sides, because a std::string cannot be
    // built from a null pointer.
    EXPECT_EQ(start.file == nullptr ? std::string("<default>") : std::string(start.file),
              c.file == nullptr ? std::string("<default>") : std::string(c.file))
        << text;
    EXPECT_EQ(start.bytes, c.bytes) << text;
    EXPECT_EQ(r.options.log_level, c.level) << text;
  }
  // Options are read only when a board is opened.
  CfgRecord r;
  // The options are still in the text; with the flag off they are neither applied nor treated as
  // an error.
  ASSERT_EQ(acbaccess::parse_cfg_text("engine1 TX3000 2a0 -1 T L 0 0 1", false, r), 0u);
  EXPECT_FALSE(r.options.log);
  EXPECT_FALSE(r.options.environment);
}

TEST(CfgParse, LogNamesKeepNinetyNineCharacters) {
  CfgRecord r;
  std::string text = "e1 TX3000 1 1 L " + std::string(120, 'n') + " 1 1";
  ASSERT_EQ(acbaccess::parse_cfg_text(text, true, r), 0u);
  EXPECT_EQ(r.options.log_name, std::string(99, 'n'));
}

// --- Through the driver.

TEST_F(AccessTest, WithoutABoardDeviceTheStringsCannotBeRead) {
  // The strings are kept by the driver and reached through a board device. With an empty bus each
  // call below therefore answers kNoBoard, and the out values keep what the caller put there.
  zwin::kernel::configure_bus({});
  char text[71] = "untouched";
  EXPECT_EQ(AcbGetCfgString(0, text), kNoBoard);
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(AcbPutCfgString(0, "engine1 TX3000 2a0 -1"), kNoBoard);
  char engine[9] = {};
  AcbGspDefinition record{};
  EXPECT_EQ(AcbGetCFGRecord(0, engine, &record), kNoBoard);
  DWORD board = 99;
  EXPECT_EQ(AcbOpen("engine1", &board), kNoBoard);
  EXPECT_EQ(board, 99u);
}

TEST_F(AccessTest, TheDriversStringsReadAndReplaced) {
  boards(2);
  char text[71] = {};
  ASSERT_EQ(AcbGetCfgString(0, text), 0u);
  // String indexes count from 0 but engine names from 1, so index 0 holds the string of board 1,
  // "engine1 TX3090 12D 59".
  EXPECT_EQ(std::string(text), driver_string(1));
  ASSERT_EQ(AcbGetCfgString(1, text), 0u);
  EXPECT_EQ(std::string(text), driver_string(2));
  ASSERT_EQ(AcbPutCfgString(1, "engine2 TX3000 2a0 -1 L 0 0 1"), 0u);
  ASSERT_EQ(AcbGetCfgString(1, text), 0u);
  EXPECT_STREQ(text, "engine2 TX3000 2a0 -1 L 0 0 1");
  // Past the table: an empty string.
  ASSERT_EQ(AcbGetCfgString(2, text), 0u);
  EXPECT_STREQ(text, "");
  // The configuration calls leave no board open.
  AcbGspDefinition record{};
  // Reading and replacing strings goes through a board device, so a board left open by those calls
  // would answer here with 0.
  EXPECT_EQ(AcbGetGSPDefinition(1, &record), kBadParameter);
}

TEST_F(AccessTest, RecordOfAConfigurationString) {
  boards(2);
  ASSERT_EQ(AcbPutCfgString(1, "engine1 TX3000 2a0 -1"), 0u);
  // Room for the 8 characters an engine name can keep and the terminator.
  char engine[9];
  AcbGspDefinition record{77, 0, 0, 0, 0xFFFF};
  ASSERT_EQ(AcbGetCFGRecord(1, engine, &record), 0u);
  EXPECT_STREQ(engine, "ENGINE1");
  EXPECT_EQ(record.boardNumber, 77u);  // left as the caller had it
  EXPECT_EQ(record.ioBase, 0x2A0u);
  EXPECT_EQ(record.irq, -1);
  EXPECT_EQ(record.boardType, 1u);
  EXPECT_EQ(record.reserved, 0u);
  ASSERT_EQ(AcbGetCFGRecord(0, engine, &record), 0u);  // the driver's own
  EXPECT_STREQ(engine, "ENGINE1");
  // driver_string gives board n the base 0x12C + n, so board 1 has 0x12D.
  EXPECT_EQ(record.ioBase, 0x12Du);
  EXPECT_EQ(record.irq, 59);
  EXPECT_EQ(record.boardType, 11u);
  EXPECT_EQ(AcbGetCFGRecord(2, engine, &record), kBadParameter);  // no string there
  EXPECT_EQ(AcbGetCFGRecord(0, nullptr, &record), kBadParameter);
  EXPECT_EQ(AcbGetCFGRecord(0, engine, nullptr), kBadParameter);
}

TEST_F(AccessTest, StringsThatDoNotParseArePassedOverByOpen) {
  const char* bad[] = {"engine1 TX3000 2a0 0", "engine1 TX3000 0 -1", "engine1 TX9999 2a0 -1"};
  // Four boards give the driver four strings: three to spoil and one good one behind them.
  boards(4);
  char engine[9];
  AcbGspDefinition record{};
  for (DWORD i = 0; i < 3; ++i) {
    ASSERT_EQ(AcbPutCfgString(i, bad[i]), 0u);
    EXPECT_EQ(AcbGetCFGRecord(i, engine, &record), kBadConfiguration) << bad[i];
  }
  ASSERT_EQ(AcbPutCfgString(3, "engine1 TX3000 2a0 -1"), 0u);
  DWORD board = 99;
  EXPECT_EQ(AcbOpen("engine1", &board), 0u);
  // The board number comes from the last character of the engine name, not from the string's
  // index, which is 3 here.
  EXPECT_EQ(board, 1u);
  // Index 4 is past the four strings and reads as an empty one, hence kBadParameter and not
  // kBadConfiguration.
  EXPECT_EQ(AcbGetCFGRecord(4, engine, &record), kBadParameter);
}

}  // namespace
}  // namespace acbtest
