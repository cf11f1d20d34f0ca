// Board statuses into ZERR codes with the module's own tables, and the lines
// the misses leave in the error log.

#include "pipeline/status.h"
#include "pipeline/status_tables.h"
#include "trn_fixture.h"

namespace {

using namespace trntest;

DWORD hex(const std::string& text) { return static_cast<DWORD>(std::stoul(text, nullptr, 16)); }

// The compiled tables hold the fixture's rows in its order.
TEST(TrnStatusTables, HoldTheFixturesRowsInOrder) {
  const auto general = fixture_rows("status_general.tsv");
  ASSERT_EQ(general.size(), 253u);
  for (size_t i = 0; i < general.size(); ++i) {
    EXPECT_EQ(trn::kGeneralTable[i].status, hex(general[i][0])) << i;
    EXPECT_EQ(trn::kGeneralTable[i].code, std::stol(general[i][1])) << general[i][0];
  }
  EXPECT_EQ(trn::kGeneralTable[253].status, 0u);
  EXPECT_EQ(trn::kGeneralTable[254].status, 0u);
  const auto specific = fixture_rows("status_specific.tsv");
  ASSERT_EQ(specific.size(), 56u);
  for (size_t i = 0; i < specific.size(); ++i) {
    EXPECT_EQ(trn::kSpecificTable[i].key, hex(specific[i][0])) << i;
    EXPECT_EQ(trn::kSpecificTable[i].code, std::stol(specific[i][1])) << specific[i][0];
  }
}

// Every row translates to its code. The three statuses with a reason fall
// back to the general table for reason 0, which the reasons lack.
TEST(TrnStatusXlate, EveryRowOfBothTables) {
  main_ini();
  for (const auto& row : fixture_rows("status_general.tsv")) {
    EXPECT_EQ(trn::status_xlate(hex(row[0]), 0), std::stol(row[1])) << row[0];
  }
  for (const auto& row : fixture_rows("status_specific.tsv")) {
    for (DWORD status : {0x30031003u, 0x30041005u, 0x3003101Au}) {
      EXPECT_EQ(trn::status_xlate(status, 0xABCD0000u | hex(row[0])), std::stol(row[1])) << row[0];
    }
  }
  EXPECT_EQ(logged().find("not converted"), std::string::npos);
}

TEST(TrnStatusXlate, TheStatusesThatMatter) {
  main_ini();
  struct Case {
    DWORD status, specific;
    ZERR code;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0xBABA8204u, 0, 0x8204},  // the binding's own: its low word, not a negative code
      {0x3003101Au, 0x0017, -157},
      {0x30031027u, 0, -254},
      {0x3003103Au, 0, -610},
      {0x5000000Au, 0, -32378},
      {0x300E2EECu, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(trn::status_xlate(c.status, c.specific), c.code) << std::hex << c.status;
  EXPECT_EQ(logged(), "") << "nothing missed";
}

TEST(TrnStatusXlate, MissesAreLoggedAndPassOn) {
  main_ini();
  EXPECT_EQ(trn::status_xlate(0x3003101Au, 0x7777), -82) << "the specific miss goes on to the general table";
  std::string text = logged();
  EXPECT_NE(text.find(" Unable to translate ACB specific status 0x00007777\r\n"), std::string::npos) << text;
  EXPECT_EQ(trn::status_xlate(0x1234ABCDu, 0), static_cast<ZERR>(0x1234ABCDu));
  text = logged();
  EXPECT_NE(text.find(" ACB Error (not converted to ZERR):  0x1234abcd\r\n"), std::string::npos) << text;
}

TEST(TrnStatusXlate, NoLogFileNamedLogsNothing) {
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[ErrorLog]\r\nFilename=\r\n");
  ztest::write_file(kLog, "");
  EXPECT_EQ(trn::status_xlate(0x1234ABCDu, 0), static_cast<ZERR>(0x1234ABCDu));
  EXPECT_EQ(trn::log_message("a line"), ZERR_OK);
  EXPECT_EQ(logged(), "");
}

TEST(TrnStatusLog, AValueLineEndsInEightLowerCaseDigits) {
  main_ini();
  EXPECT_EQ(trn::log_status("Board", 0xAB), ZERR_OK);
  EXPECT_NE(logged().find(" Board 0x000000ab\r\n"), std::string::npos) << logged();
}

}  // namespace
