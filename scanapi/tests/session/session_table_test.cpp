// The session settings table against the fixture made from its description:
// every setting's type, flags, group, element count and size, capability,
// range and default, read through the library.

#include <fstream>
#include <sstream>

#include "session_fixture.h"

namespace zrqtest {
namespace {

struct FixtureRow {
  DWORD id;
  std::string name;
  DWORD type;
  DWORD flags;
  DWORD group;
  LONG minimum;
  LONG maximum;
  DWORD capability;
  std::string capKind;  // "fixed", "word" or "-"
  DWORD bit;
  DWORD count;
  DWORD element;
  std::string defaultText;
};

std::vector<FixtureRow> fixture_rows() {
  std::ifstream in(std::string(ZRQ_TEST_FIXTURES) + "/session_settings.tsv");
  std::vector<FixtureRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    if (f.size() != 13) {
      ADD_FAILURE() << "bad fixture line: " << line;
      continue;
    }
    auto n = [](const std::string& t) { return static_cast<DWORD>(std::stoul(t, nullptr, 0)); };
    auto l = [](const std::string& t) { return static_cast<LONG>(std::stol(t)); };
    rows.push_back({n(f[0]), f[1], n(f[2]), n(f[3]), n(f[4]), l(f[5]), l(f[6]), n(f[7]), f[8], n(f[9]), n(f[10]),
                    n(f[11]), f[12]});
  }
  return rows;
}

using SessionTableTest = SessionTest;

DWORD property(HANDLE s, DWORD id, LONG index) {
  DWORD value = 0;
  EXPECT_EQ(ZRQ_Get(s, id, index, sizeof value, &value), ZERR_OK) << std::hex << id << " property " << std::dec
                                                                     << index;
  return value;
}

void expect_description(HANDLE s, const FixtureRow& row) {
  EXPECT_EQ(property(s, row.id, ZCLSET_IDX_TYPE), row.type);
  EXPECT_EQ(property(s, row.id, ZCLSET_IDX_FLAGS), row.flags);
  EXPECT_EQ(property(s, row.id, ZCLSET_IDX_COUNT), row.count);
  EXPECT_EQ(property(s, row.id, ZCLSET_IDX_ELEMSIZE), row.element);
  char name[64] = {};
  EXPECT_EQ(ZRQ_Get(s, row.id, ZCLSET_IDX_NAME, sizeof name, name), ZERR_OK);
  EXPECT_EQ(name, row.name);
  if (row.capKind != "-") {
    const DWORD expected = row.type == ZCLSET_BIT ? ((row.capability & row.bit) != 0) : row.capability;
    EXPECT_EQ(property(s, row.id, ZCLSET_IDX_CAP), expected);
  }
  if (row.id == ZVS_wFujitZoomHorz || row.id == ZVS_wFujitZoomVert) {
    // Their bounds follow the scanner; without zoom capability both are 100.
    EXPECT_EQ(property(s, row.id, ZCLSET_IDX_MIN) & 0xFFFF, 100u);
    EXPECT_EQ(property(s, row.id, ZCLSET_IDX_MAX) & 0xFFFF, 100u);
  } else if (row.minimum != 0 || row.maximum != 0) {
    EXPECT_EQ(static_cast<LONG>(property(s, row.id, ZCLSET_IDX_MIN)), row.minimum);
    EXPECT_EQ(static_cast<LONG>(property(s, row.id, ZCLSET_IDX_MAX)), row.maximum);
  }
}

// The default of a row as its element reads back.
void expect_default(HANDLE s, const FixtureRow& row) {
  std::vector<BYTE> value(row.element * row.count + 8, 0xEE);
  ASSERT_EQ(ZRQ_Get(s, row.id, 0, row.element, value.data()), ZERR_OK);
  const std::string& d = row.defaultText;
  if (row.type == ZCLSET_STRING) {
    ASSERT_GE(d.size(), 2u);  // the default in its quotes
    EXPECT_EQ(std::string(reinterpret_cast<char*>(value.data())), d.substr(1, d.size() - 2));
  } else if (row.type == ZCLSET_BINARY) {
    std::vector<BYTE> expected(row.element, 0);
    if (d.starts_with("4, 0, 0, 0, 0")) expected[0] = 4;
    if (d.starts_with("0, 0, 3000, 3000")) {
      const WORD w[4] = {0, 0, 3000, 3000};
      std::memcpy(expected.data(), w, sizeof w);
    }
    EXPECT_EQ(std::vector<BYTE>(value.begin(), value.begin() + row.element), expected);
  } else {
    DWORD number = 0;
    std::memcpy(&number, value.data(), row.element);
    if (row.element == 2 && static_cast<LONG>(std::stol(d, nullptr, 0)) < 0) number |= 0xFFFF0000u;
    EXPECT_EQ(number, static_cast<DWORD>(std::stol(d, nullptr, 0)));
  }
}

TEST_F(SessionTableTest, EverySettingAsDescribed) {
  const std::vector<FixtureRow> rows = fixture_rows();
  ASSERT_EQ(rows.size(), zrq::session::kSettingCount);
  HANDLE s = open();
  DWORD count = 0;
  ASSERT_EQ(ZCLSETRecCnt(zrq::session::table(), &count), ZERR_OK);
  EXPECT_EQ(count, 296u);
  reserve(s);
  record(s).board[0].modelCode = 11;  // a scanner that keeps a document count
  record(s).board[0].bScanResv = TRUE;
  for (const FixtureRow& row : rows) {
    SCOPED_TRACE(row.name + " " + std::to_string(row.id));
    expect_description(s, row);
    if (row.id == ZVS_szFont || row.id == ZVS_szDir) continue;  // ZVOpen reads them from the main INI
    if (row.id == ZVS_bIniOpen || row.id == ZVS_board0_bScanResv) continue;  // set above
    if (row.flags & ZCLSET_F_NOREAD) continue;
    expect_default(s, row);
  }
}

TEST_F(SessionTableTest, GroupOneNeedsTheScannerReserved) {
  HANDLE s = open();
  ZVSession& r = record(s);
  DWORD value = 0;
  EXPECT_EQ(ZVGetSetting(s, ZVS_bDuplex, &value, 4), -112);
  EXPECT_EQ(set(s, ZVS_bDuplex, 0), -112);
  EXPECT_EQ(ZVGetSetting(s, ZVS_wfScanStop, &value, 2), -112);
  r.bReserved = TRUE;  // a software source with its scanner open
  EXPECT_EQ(ZVGetSetting(s, ZVS_bDuplex, &value, 4), ZERR_OK);
  r.bHardware = TRUE;  // on a board only wfScanStop passes while reserved
  EXPECT_EQ(ZVGetSetting(s, ZVS_bDuplex, &value, 4), -112);
  EXPECT_EQ(ZVGetSetting(s, ZVS_wfScanStop, &value, 2), ZERR_OK);
  r.bBoardOpen = TRUE;
  r.board[0].bScanResv = TRUE;
  EXPECT_EQ(ZVGetSetting(s, ZVS_bDuplex, &value, 4), ZERR_OK);
  r.bBoardOpen = r.bReserved = r.bHardware = FALSE;
  EXPECT_EQ(number(s, ZVS_bDuplex, ZCLSET_IDX_CAP), 0u);  // properties are never reserved
}

TEST_F(SessionTableTest, TheTableIsSharedAndGoesWithTheLastSession) {
  HANDLE a = open();
  HANDLE b = open();
  const ZCLSETTable table = zrq::session::table();
  EXPECT_NE(table, 0u);
  close(a);
  EXPECT_EQ(zrq::session::table(), table);
  EXPECT_EQ(number(b, ZVS_wTimeout), 30u);
  close(b);
  EXPECT_EQ(zrq::session::table(), 0u);
}

}  // namespace
}  // namespace zrqtest
