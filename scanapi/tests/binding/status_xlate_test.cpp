// Translation of board statuses: every row of both tables, the binding
// statuses, the device reasons, and what is logged for a status without a
// translation.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "binding/status_tables.h"
#include "test_files.h"
#include "zrq310.h"

namespace {

struct Row {
  DWORD key;
  ZERR code;
};

// Rows of a fixture: a hexadecimal key, a tab and a decimal ZERR; "#" lines
// are comments.
std::vector<Row> load(const char* name) {
  std::ifstream in(std::string(ZRQ_TEST_FIXTURES) + "/" + name);
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    rows.push_back({static_cast<DWORD>(std::stoul(line.substr(0, tab), nullptr, 16)),
                    static_cast<ZERR>(std::stol(line.substr(tab + 1)))});
  }
  return rows;
}

constexpr const char* kLog = "C:\\ZIVRA\\zrq.log";

void enable_log() {
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini", std::string("[ErrorLog]\r\nFilename=") + kLog + "\r\n");
  ztest::write_file(kLog, "");
}

std::string logged() { return ztest::read_file(kLog); }

TEST(ZrqStatusXlate, EveryRowOfTheGeneralTable) {
  const std::vector<Row> rows = load("status_xlate_general.tsv");
  ASSERT_EQ(rows.size(), 243u) << "245 records less the two of status 0";
  enable_log();
  for (const Row& row : rows) {
    EXPECT_EQ(ZRQStatusXlate(row.key, 0), row.code) << std::hex << row.key;
  }
  // The three statuses with a device reason fall back to this table for
  // reason 0, which the device table lacks, and log that once each.
  const std::string text = logged();
  const std::string line = " Unable to translate ACB specific status 0x00000000\r\n";
  size_t unable = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++unable;
  EXPECT_EQ(unable, 3u);
  EXPECT_EQ(text.find("not converted"), std::string::npos);
}

TEST(ZrqStatusXlate, TheCompiledTableIsTheFixture) {
  const std::vector<Row> rows = load("status_xlate_general.tsv");
  ASSERT_EQ(rows.size() + 2, zrq::kStatusTable.size());
  size_t next = 0;
  for (const zrq::StatusRecord& record : zrq::kStatusTable) {
    if (record.status == 0) continue;
    ASSERT_LT(next, rows.size());
    EXPECT_EQ(record.status, rows[next].key) << next;
    EXPECT_EQ(record.code, rows[next].code) << next;
    ++next;
  }
  const std::vector<Row> device = load("status_xlate_device.tsv");
  ASSERT_EQ(device.size(), zrq::kDeviceTable.size());
  for (size_t i = 0; i < device.size(); ++i) {
    EXPECT_EQ(zrq::kDeviceTable[i].key, device[i].key) << i;
    EXPECT_EQ(zrq::kDeviceTable[i].code, device[i].code) << i;
  }
}

TEST(ZrqStatusXlate, EveryRowOfTheDeviceTableForTheThreeStatuses) {
  const std::vector<Row> rows = load("status_xlate_device.tsv");
  ASSERT_EQ(rows.size(), 59u);
  for (DWORD status : {0x30031003u, 0x3003101Au, 0x30041005u}) {
    for (const Row& row : rows) {
      EXPECT_EQ(ZRQStatusXlate(status, row.key), row.code) << std::hex << status << " " << row.key;
      // Only the low word of the key counts.
      EXPECT_EQ(ZRQStatusXlate(status, row.key | 0xABCD0000u), row.code) << std::hex << status << " " << row.key;
    }
  }
  // Other statuses ignore the key.
  EXPECT_EQ(ZRQStatusXlate(0x3003101B, 0x0001), -51);
}

TEST(ZrqStatusXlate, ZeroAndBindingStatuses) {
  const std::pair<DWORD, ZERR> rows[] = {
      {0, 0},
      {0xBABA8404, 0x00008404},  // not sign-extended
      {0xBABA8406, 0x00008406},
      {0xBABA0000, 0},
      {0xBABAFFFF, 0x0000FFFF},
      {0x300E2EEC, 0},  // the one table row that gives success
      {0x3003101B, -51},
  };
  enable_log();
  for (const auto& [status, code] : rows) {
    EXPECT_EQ(ZRQStatusXlate(status, 0), code) << std::hex << status;
  }
  EXPECT_EQ(logged(), "");
}

TEST(ZrqStatusXlate, AReasonWithoutTranslationIsLoggedAndTheStatusLookedUp) {
  enable_log();
  EXPECT_EQ(ZRQStatusXlate(0x30031003, 0x7777), -24);
  EXPECT_EQ(ZRQStatusXlate(0x3003101A, 0x12340000), -82) << "reason 0 after the low word";
  const std::string text = logged();
  EXPECT_NE(text.find(" Unable to translate ACB specific status 0x00007777\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" Unable to translate ACB specific status 0x00000000\r\n"), std::string::npos) << text;
}

TEST(ZrqStatusXlate, AnUnknownStatusIsLoggedAndPassedOn) {
  enable_log();
  for (DWORD status : {0x12345678u, 0x30031013u, 0xBABB0001u, 0xFFFFFFFFu}) {
    EXPECT_EQ(ZRQStatusXlate(status, 0), static_cast<ZERR>(status)) << std::hex << status;
  }
  const std::string text = logged();
  EXPECT_NE(text.find(" ACB Error (not converted to ZERR):  0x12345678\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" ACB Error (not converted to ZERR):  0x30031013\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" ACB Error (not converted to ZERR):  0xffffffff\r\n"), std::string::npos) << text;
}

}  // namespace
