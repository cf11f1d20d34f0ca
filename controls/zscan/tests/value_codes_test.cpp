// The custom command's hexadecimal codec and the value codes of the
// settings transfer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/hex_codec.h"
#include "settings/value_codes.h"

namespace {

// Checks the conversions that scan settings go through: hexadecimal text to bytes and back, and
// control values to setting codes and back. The larger groups of cases sit in tables run by one
// loop, which names the case when a check fails. Some functions return a status, 0 for success and
// a negative number for a null pointer, a short buffer or a value outside its table. The others
// return the converted value itself.
struct DecodeCase {
  const char* name;
  const char* text;
  std::vector<BYTE> first;  // the leading bytes; the rest of the 80 are 0
};

TEST(HexCodec, TextToBytes) {
  const DecodeCase cases[] = {
      {"pairs of either case", "0A1b", {0x0A, 0x1B}},
      {"a last single digit alone", "0A1", {0x0A, 0x01}},
      {"a pair without a leading digit is 0", "G1FF", {0x00, 0xFF}},
      {"a digit then a non-digit", "1G", {0x01}},
      {"empty", "", {}},
  };
  for (const DecodeCase& c : cases) {
    BYTE bytes[80];
    // Filling with 0xEE first shows that the decoder clears the unused tail itself: a byte it left
    // alone would differ from the zeros in expected.
    std::fill(std::begin(bytes), std::end(bytes), 0xEE);
    ASSERT_EQ(zscan::HexTextToBytes(c.text, bytes, sizeof bytes), 0) << c.name;
    std::vector<BYTE> expected(80, 0);
    std::copy(c.first.begin(), c.first.end(), expected.begin());
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 80), expected) << c.name;
  }
  // A text longer than the buffer fills it and stops.
  const std::string long_text(200, 'F');
  // The 81st byte is a guard: it starts as 0 and would turn 0xFF if the decoder wrote past the 80
  // bytes it was given.
  BYTE bytes[81] = {};
  ASSERT_EQ(zscan::HexTextToBytes(long_text.c_str(), bytes, 80), 0);
  EXPECT_EQ(bytes[79], 0xFF);
  EXPECT_EQ(bytes[80], 0) << "nothing past the buffer";
  EXPECT_EQ(zscan::HexTextToBytes(nullptr, bytes, 80), -32502);
  EXPECT_EQ(zscan::HexTextToBytes("00", nullptr, 80), -32502);
}

TEST(HexCodec, BytesToText) {
  const BYTE bytes[3] = {0x0A, 0xFF, 0x00};
  // Three bytes need two digits each and a NUL, 3 * 2 + 1 = 7, so the size of 6 below has to fail.
  char text[7];
  ASSERT_EQ(zscan::BytesToHexText(bytes, 3, text, sizeof text), 0);
  EXPECT_STREQ(text, "0AFF00");
  EXPECT_EQ(zscan::BytesToHexText(bytes, 3, text, 6), -32504) << "no room for the NUL";
  EXPECT_EQ(zscan::BytesToHexText(nullptr, 3, text, sizeof text), -32502);
  EXPECT_EQ(zscan::BytesToHexText(bytes, 3, nullptr, 7), -32502);
}

TEST(ValueCodes, KodakCodesBothWaysAndOutsideTheirTables) {
  using zscan::KodakCode;
  struct Case {
    KodakCode code;
    LONG value;
    DWORD setting;
  };
  // The pairs follow no single formula: screening 1 is 16 while screening 2 is 2.
  const Case cases[] = {{KodakCode::kImageFilter, 3, 8}, {KodakCode::kNoiseFilter, 2, 4},
                        {KodakCode::kScreening, 1, 16},  {KodakCode::kScreening, 2, 2},
                        {KodakCode::kScreening, 9, 512}, {KodakCode::kPreset, 0, 1},
                        {KodakCode::kPreset, 17, 18}};
  for (const Case& c : cases) {
    DWORD setting = 0;
    ASSERT_EQ(zscan::KodakToSetting(c.code, c.value, &setting), 0) << c.value;
    EXPECT_EQ(setting, c.setting);
    // Starts at -1 because 0 is a valid answer, that of preset setting 1, and an unwritten result
    // must not pass for it.
    LONG back = -1;
    ASSERT_EQ(zscan::SettingToKodak(c.code, c.setting, &back), 0) << c.setting;
    EXPECT_EQ(back, c.value);
  }
  DWORD setting = 0;
  LONG value = 0;
  EXPECT_EQ(zscan::KodakToSetting(KodakCode::kNoiseFilter, 3, &setting), -26);
  EXPECT_EQ(zscan::KodakToSetting(KodakCode::kPreset, 18, &setting), -26);
  EXPECT_EQ(zscan::KodakToSetting(KodakCode::kImageFilter, -1, &setting), -26);
  EXPECT_EQ(zscan::SettingToKodak(KodakCode::kScreening, 3, &value), -26);
  EXPECT_EQ(zscan::SettingToKodak(KodakCode::kPreset, 0, &value), -26);
}

TEST(ValueCodes, ScanModeRotationAndColourMode) {
  EXPECT_EQ(zscan::ScanModeToCode(1), 0x8000u);
  EXPECT_EQ(zscan::ScanModeToCode(4 | 2), 0x1u) << "photo before line";
  EXPECT_EQ(zscan::ScanModeToCode(0), 0u);
  EXPECT_EQ(zscan::CodeToScanMode(0x8000 | 0x2), 1);
  EXPECT_EQ(zscan::CodeToScanMode(0x4), 8);
  // Four code bits, 0x8000, 4, 2 and 1, give the four mode bits 8 + 4 + 2 + 1 = 15.
  EXPECT_EQ(zscan::ScanModeCapsOfCodes(0x8007), 15);
  EXPECT_EQ(zscan::RotationToFlag(3), 8u);
  EXPECT_EQ(zscan::FlagToRotation(8), 3);
  // 3 is two bits at once, not a single flag such as 8 = 1 << 3, and comes back as rotation 0.
  EXPECT_EQ(zscan::FlagToRotation(3), 0);
  ASSERT_NE(zscan::ColorModeRowOf(4), nullptr);
  EXPECT_EQ(zscan::ColorModeRowOf(4)->color, 1u);
  EXPECT_EQ(zscan::ColorModeRowOf(3), nullptr);
}

// Boards without I/O base and interrupt (bit 0x1000) are never a slave;
// only two of them can lead.
TEST(ValueCodes, BoardTypesOfTheEngineLists) {
  struct Case {
    DWORD code;
    bool master, slave;
  };
  const Case cases[] = {{0x0111, true, true},  {0x0309, true, true},  {0x1001, false, false},
                        {0x1303, true, false}, {0x910F, true, false}, {0x1204, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(zscan::EngineListed(c.code, true), c.master) << std::hex << c.code;
    EXPECT_EQ(zscan::EngineListed(c.code, false), c.slave) << std::hex << c.code;
  }
}

}  // namespace
