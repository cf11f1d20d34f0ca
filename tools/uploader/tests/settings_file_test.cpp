// The key table, the settings file's place and the file the wizard writes
// from its pages.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "settings_file.h"
#include "uploader_fixture.h"

namespace uploadertest {
namespace {

using uploader::BuildKeyTable;
using uploader::FindRow;
using uploader::SettingsKeyTable;

// A fresh table for each caller, apart from the program's shared key_table(), so no values from a
// wizard run can leak into these tests.
SettingsKeyTable built() {
  SettingsKeyTable table;
  BuildKeyTable(table);
  return table;
}

// Splits at CR LF and drops the line ends. An empty line comes back as "", so the positions of
// lines in the result match those in the file.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  // After the loop `at` stands just past the last CR LF, so any text left over is a line without
  // its end.
  EXPECT_EQ(at, text.size()) << "every line ends in CR LF";
  return lines;
}

TEST(KeyTable, SectionsAndTheirKeyCounts) {
  const auto table = built();
  // In slot order, with the unused slot 3 as an empty name. The counts are rows, so an entry that
  // names two keys counts as two.
  const std::pair<const char*, size_t> expected[] = {
      {"SPP_INI_INVALID", 0}, {"SPP_INI_GSL", 112}, {"SPP_INI_HCL", 3}, {"", 0},
      {"SPP_INI_IIL", 3},     {"SPP_INI_IOL", 1},   {"SPP_INI_DPL", 22}, {"SPP_INI_I2C", 4},
      {"SPP_INI_LED", 3},     {"SPP_INI_IHE", 23},  {"SPP_INI_MISC", 1}, {"SPP_INI_UART", 23}};
  for (size_t slot = 0; slot < 12; ++slot) {
    EXPECT_EQ(table.sections[slot].name, expected[slot].first) << slot;
    // The code picks sections by using an id as the index, as with kGslSection, which holds only
    // while id and slot agree.
    EXPECT_EQ(table.sections[slot].id, slot);
    EXPECT_EQ(table.sections[slot].rows.size(), expected[slot].second) << slot;
  }
  // Slot 3's own name is empty, so a plain comparison would find it.
  EXPECT_EQ(uploader::FindSection(table, ""), nullptr) << "slot 3 never matches";
  EXPECT_EQ(uploader::FindSection(table, "spp_ini_gsl"), nullptr) << "names match in their letter case only";
}

// Rows as the scanner spells them, slips included, with their ids and widths.
TEST(KeyTable, RowsKeepTheScannersSpellingsIdsAndWidths) {
  const auto table = built();
  struct Row {
    size_t section;
    const char* key;
    uint16_t id, width;
  };
  // The region 2 pair shows why keys cannot be derived from each other: the front key says
  // BRIGTHNESS, the back key BRIGHTNESS.
  const Row rows[] = {
      {1, "SPP_INI_GSL_WARNINGMODE", 1, 4},
      {1, "SPP_INI_GSL_GAMMA_BACK", 8, 4},
      {1, "SPP_INI_GSL_MAX_CORNER", 37, 2},
      {1, "SPP_INI_GSL_BRIGHTNESS_FRONT", 70, 2},
      {1, "SPP_INI_GSL_CONTRAST_BACK", 73, 2},
      {1, "SPP_INI_GSL_DROPOUT_COLOR_FRONT", 76, 4},
      {1, "SPP_INI_GSL_BRIGTHNESS_REGION2_FRONT", 86, 2},
      {1, "SPP_INI_GSL_BRIGHTNESS_REGION2_BACK", 87, 2},
      {1, "SPP_INI_GSL_SCALEX_FRONT", 109, 2},
      {1, "SPP_INI_GSL_BLACK_BACKGROUND_FLATBED", 115, 4},
      {2, "SPP_INI_HCL_AUTOPRESCANS", 3, 2},
      {4, "SPP_INI_IIL_SCANNER_PAD_LINES", 3, 5},
      {6, "SPP_INI_DPL_BRIGHTNESSAGGRESIVENESS_FRONT", 19, 2},
      {6, "SPP_INI_DPL_CONTRASTAGGRESIVENESS_BACK", 22, 2},
      {7, "SPP_INI_I2C_IRQVECTOR", 4, 1},
      {9, "SPP_INI_IHE_ROTATERAMSIZE", 3, 2},
      {9, "SPP_INI_IHE_DCLOCKPERIOD_BACK", 23, 4},
      {10, "SPP_INI_MISC_ADAPTERCODE", 1, 4},
      {11, "SPP_INI_UART_WRITE_OVERRUN_CHECK_UART2", 23, 4},
  };
  for (const Row& r : rows) {
    const auto* row = FindRow(table.sections[r.section], r.key);
    ASSERT_NE(row, nullptr) << r.key;
    EXPECT_EQ(row->id, r.id) << r.key;
    EXPECT_EQ(row->width, r.width) << r.key;
  }
  // The well-spelled form of a misspelled key, a key in lower case and an empty key must all find
  // nothing.
  for (const char* missing : {"SPP_INI_GSL_BRIGHTNESS_REGION2_FRONT", "spp_ini_gsl_warningmode", ""}) {
    EXPECT_EQ(FindRow(table.sections[1], missing), nullptr) << missing;
  }
}

TEST(KeyTable, ThirtyNineKeysAreLeftToTheAdvancedFile) {
  const auto table = built();
  size_t advanced = 0;
  // The ranges 42-49, 56-69 and 94-107 give 8, 14 and 14 ids; 52, 53 and 115 make it 39. Of the
  // section's 112 rows that leaves 73 for the pages.
  for (const auto& row : table.sections[1].rows) advanced += uploader::IsAdvancedKey(row.id) ? 1 : 0;
  EXPECT_EQ(advanced, 39u);
}

TEST(KeyTable, ARebuildKeepsThePlacedValues) {
  auto table = built();
  auto* row = FindRow(table.sections[1], "SPP_INI_GSL_GAMMA_FRONT");
  row->kind = uploader::ValueKind::kText;
  row->text = "-5";
  BuildKeyTable(table);
  // The row is looked up again, not read through `row`, because a rebuild may resize the vector
  // and move its rows.
  EXPECT_EQ(FindRow(table.sections[1], "SPP_INI_GSL_GAMMA_FRONT")->text, "-5");
}

class SettingsPlaces : public ::testing::Test {};

TEST_F(SettingsPlaces, TheModuleFolderComesFromTheMainIni) {
  // Must run before write_main_ini(), as it checks the default folder.
  EXPECT_EQ(uploader::MakeZPMPath("FlashLoad.zpm"), "c:\\winnt\\FlashLoad.zpm") << "no main INI file";
  write_main_ini();
  EXPECT_EQ(uploader::MakeZPMPath("fuj_409x.ini"), "C:\\ZPM\\fuj_409x.ini");
}

TEST_F(SettingsPlaces, FileCanBeOpenedOnlyForAReadableFile) {
  write_root_file("c/DATA/a.ini", "[x]\r\n");
  EXPECT_TRUE(uploader::FileCanBeOpened("C:\\DATA\\a.ini"));
  EXPECT_FALSE(uploader::FileCanBeOpened("C:\\DATA\\missing.ini"));
  // A folder exists but does not open as a file, so a path to one counts as unreadable.
  EXPECT_FALSE(uploader::FileCanBeOpened("C:\\DATA"));
  EXPECT_FALSE(uploader::FileCanBeOpened(""));
  // Only a regular file: opening a FIFO or a device must not wait or read forever.
  ASSERT_EQ(::mkfifo(root_path("fifo").c_str(), 0600), 0);
  // The FIFO has no writer, so a plain blocking open for reading would hang the test here.
  EXPECT_FALSE(uploader::FileCanBeOpened(root_path("fifo").string()));
  EXPECT_FALSE(uploader::FileCanBeOpened("/dev/zero"));
}

// With every page at its defaults: section 1's header, 73 key lines, an
// empty line and the closing section's header.
TEST_F(WizardTest, TheDefaultSettingsFile) {
  start();
  program().CollectPageValues();
  // Runs after the values are collected, so it also relies on a rebuild leaving placed values
  // alone.
  BuildKeyTable();
  std::string path = "C:\\ZPM\\fuj_409x.ini";
  ASSERT_TRUE(uploader::WriteSettingsFile(uploader::key_table(), path));
  const std::string text = read_root_file("c/ZPM/fuj_409x.ini");
  const auto lines = lines_of(text);
  // One header, 73 key lines, the empty line and the closing header: 1 + 73 + 1 + 1 = 76. The
  // empty line therefore has index 74.
  ASSERT_EQ(lines.size(), 76u);
  EXPECT_EQ(lines.front(), "[SPP_INI_GSL]");
  EXPECT_EQ(lines[74], "");
  EXPECT_EQ(lines.back(), "[SPP_INI_INVALID]");
  const std::vector<std::string> some = {"SPP_INI_GSL_WARNINGMODE=3", "SPP_INI_GSL_BRIGHTNESS_FRONT=128",
                                         "SPP_INI_GSL_GAMMA_BACK=0", "SPP_INI_GSL_AUTO_BRIGHTNESS_FRONT=1",
                                         "SPP_INI_GSL_MAX_CORNER=", "SPP_INI_GSL_CAMERA_OFFSET_BACK=-282",
                                         "SPP_INI_GSL_GRAY_FORMAT_FRONT=1", "SPP_INI_GSL_TOP_OVERSCAN_BACK=60",
                                         "SPP_INI_GSL_BRIGTHNESS_REGION2_FRONT=128", "SPP_INI_GSL_SCALEY_BACK=100"};
  // Whole lines are compared, so "SPP_INI_GSL_MAX_CORNER=" matches only if nothing follows the
  // equals sign.
  for (const auto& line : some) EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  const auto table = built();
  for (const auto& row : table.sections[1].rows) {
    if (!uploader::IsAdvancedKey(row.id)) continue;
    // The leading line feed ties the match to the start of a line, so a key that ends another
    // key's name is not mistaken for it. The first key line has one too, from the header above it.
    EXPECT_EQ(text.find("\n" + row.name + "="), std::string::npos) << row.name;
  }
  // The fixture the translation's tests read is this file.
  EXPECT_EQ(text, read_fixture("default_fuj_409x.ini"));
}

TEST_F(WizardTest, AnEmptiedTextBoxDropsItsKey) {
  to_first_page();
  // An emptied box holds text that is no number, so the writer leaves the line out altogether
  // instead of writing "NAME=".
  clear(row(0, "SPP_INI_GSL_CONTRAST_BACK").edit);
  tick(2);
  EXPECT_EQ(automation::text(row(0, "SPP_INI_GSL_CONTRAST_BACK").edit), "");
  EXPECT_EQ(automation::position(row(0, "SPP_INI_GSL_CONTRAST_BACK").slider), 128) << "the slider stays";
  program().CollectPageValues();
  const std::string text = uploader::SettingsFileText(uploader::key_table());
  EXPECT_EQ(text.find("SPP_INI_GSL_CONTRAST_BACK="), std::string::npos);
  // The front twin shows that only the emptied key is lost, not the pair.
  EXPECT_NE(text.find("SPP_INI_GSL_CONTRAST_FRONT=128\r\n"), std::string::npos);
}

TEST_F(WizardTest, ASettingsFileThatCannotBeWrittenReportsFalseAndLeavesNothing) {
  start();
  write_main_ini();
  // The main INI file names this same folder, so the fallback path of WriteSettingsFile fails just
  // as the given one does.
  fs::remove_all(root_path("c/ZPM"));
  std::string path = "C:\\ZPM\\fuj_409x.ini";
  EXPECT_FALSE(uploader::WriteSettingsFile(uploader::key_table(), path));
  // Neither the settings file nor part of it may appear when the write fails.
  EXPECT_FALSE(fs::exists(root_path("c/ZPM/fuj_409x.ini")));
}

}  // namespace
}  // namespace uploadertest
