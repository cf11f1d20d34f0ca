// The lookup tables of the scanner and task code.

#include <gtest/gtest.h>

#include "tasks/board_tables.h"

namespace {

TEST(ZrqAce, EveryCellOfTheThreeTables) {
  const LONG density[5] = {1, 1, 8, 1, 32};
  const LONG function[5] = {0, 4, 0, 2048, 0};
  const LONG contrast[8][5] = {
      {-1, -1, 1, -1, -1}, {-1, -1, 2, -1, -1}, {1, 1, 4, 1, 1},         {4, 4, 8, 4, 4},
      {8, 8, 16, 8, 8},    {32, 32, 32, 32, 32}, {64, 64, 64, 64, 64}, {-1, -1, 128, -1, -1},
  };
  for (DWORD s = 0; s < 8; ++s) {
    for (DWORD f = 0; f < 5; ++f) {
      SCOPED_TRACE(testing::Message() << "function " << f << " sensitivity " << s);
      WORD d = 0xEEEE, c = 0xEEEE;
      DWORD bits = 0xEEEEEEEE;
      EXPECT_EQ(ZRQAceDensity(f, s, &d), ZERR_OK);
      EXPECT_EQ(d, density[f]);
      EXPECT_EQ(ZRQAceFunction(f, s, &bits), ZERR_OK);
      EXPECT_EQ(bits, static_cast<DWORD>(function[f]));
      if (contrast[s][f] == -1) {
        EXPECT_EQ(ZRQAceContrast(f, s, &c), kZrqAceNotAvailable);
        EXPECT_EQ(c, 0xEEEE);
      } else {
        EXPECT_EQ(ZRQAceContrast(f, s, &c), ZERR_OK);
        EXPECT_EQ(c, contrast[s][f]);
      }
    }
  }
}

TEST(ZrqAce, OutsideTheTable) {
  WORD value = 0;
  DWORD bits = 0;
  EXPECT_EQ(ZRQAceDensity(5, 0, &value), ZERR_BAD_PARAM);
  EXPECT_EQ(ZRQAceContrast(0, 8, &value), ZERR_BAD_PARAM);
  EXPECT_EQ(ZRQAceFunction(0xFFFFFFFF, 0, &bits), ZERR_BAD_PARAM);
  EXPECT_EQ(ZRQAceDensity(0, 0, nullptr), ZERR_NULL);
}

TEST(ZrqFormats, CapabilityFromScannerDataTypes) {
  const std::pair<DWORD, DWORD> rows[] = {
      {0x1, 0x1 | 0x20 | 0x80 | 0x1000000},
      {0x4, 0x8 | 0x20 | 0x80 | 0x1000000},
      {0x60, 0x4 | 0x100 | 0x20 | 0x80 | 0x1000000},
      {0x80000000, 0x20 | 0x80 | 0x1000000},  // an unknown type allows the formats of any type
  };
  for (const auto& [types, formats] : rows) {
    DWORD out = 0xEEEE;
    EXPECT_EQ(ZRQFormatCapFromScanner(types, &out), ZERR_OK) << std::hex << types;
    EXPECT_EQ(out, formats) << std::hex << types;
  }
  DWORD out = 0xEEEE;
  EXPECT_EQ(ZRQFormatCapFromScanner(0, &out), kZrqNoFormat);
  EXPECT_EQ(out, 0u);
}

TEST(ZrqFormats, BoardCodeOfTheFirstFormatBit) {
  const std::pair<DWORD, LONG> rows[] = {
      {0x1, 1},  {0x2, 2},   {0x4, 8},   {0x8, 3},   {0x10, 0},       {0x20, -1},
      {0x40, 6}, {0x80, -1}, {0x100, 9}, {0x200, 7}, {0x1000000, -1}, {0x208, 3},
  };
  for (const auto& [format, code] : rows) {
    LONG out = 99;
    EXPECT_EQ(ZRQFormatToBoardCode(format, &out), ZERR_OK) << std::hex << format;
    EXPECT_EQ(out, code) << std::hex << format;
  }
  LONG out = 99;
  EXPECT_EQ(ZRQFormatToBoardCode(0x400, &out), kZrqNoFormat);
  EXPECT_EQ(out, 0);
}

}  // namespace
