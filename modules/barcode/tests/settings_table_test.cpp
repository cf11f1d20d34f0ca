// barmod.zpm's settings table, row by row.

#include "settings_table_check.h"

namespace {

using modtest::ExpectedSetting;
using modtest::Range;

// Holds the expected table as plain data and leaves every comparison to check_settings_table, so a
// changed setting is a change to one row here. Some facts sit in two places and have to move
// together: uMaxSettings expects 31, which is the number of rows listed, 10 with ids from 0x8003
// up and 21 with small ids.
TEST(BarcodeSettingsTable, EveryRowAsTheModuleDescribesIt) {
  // Columns are filled by position, so {} holds the place of one with nothing given and a row may
  // stop early, as hTable does after four. Ids are neither sorted nor gapless: 14 stands between 5
  // and 6, and 12 is absent. In dwVersion, 0x3001E is 3 in the high word and 30 in the low,
  // agreeing with the start of "V3.30.30".
  const ExpectedSetting rows[] = {
      {0x8003, "szDescription", ZCLSET_STRING, 0x11, 80, 1, {}, {}, {}, "Barcode Zivra Process Module DLL"},
      {0x8004, "dwVersion", ZCLSET_DWORD, 0x11, 4, 1, {}, {}, 0x3001E},
      {0x8005, "szVersion", ZCLSET_STRING, 0x11, 80, 1, {}, {}, {}, "V3.30.30"},
      {0x8007, "dwZPMType", ZCLSET_FLAGS, 0xB1, 4, 1, {}, 2, 2},
      {0x8008, "uMaxSettings", ZCLSET_UINT, 0x11, 4, 1, {}, {}, 31},
      {0x8009, "szHelpFile", ZCLSET_STRING, 0x11, 256, 1, {}, {}, {}, ""},
      {0x800A, "uActiveDialog", ZCLSET_UINT, 0x01, 4, 1, {}, {}, 0},
      {0x800B, "hID", ZCLSET_UINT, 0x1C, 4, 1, {}, {}, 0},
      {0x800D, "hTable", ZCLSET_DWORD, 0x5D},
      {0x800E, "dwExecuteTime", ZCLSET_DWORD, 0x1D, 4, 1, {}, {}, 0},
      {1, "bBarReadEnable", ZCLSET_BOOL, 0x10, 4, 1, {}, 1, 0},
      {2, "bBarLearnEnable", ZCLSET_BOOL, 0x10, 4, 1, {}, 1, 0},
      {3, "uBarType", ZCLSET_FLAGSET, 0xB0, 4, 1, {}, 0x3FF, 1},
      {4, "uBarWidth", ZCLSET_UINT, 0, 4, 1, Range{10, 50}, {}, 14},
      {5, "uBarHeight", ZCLSET_UINT, 0, 4, 1, Range{15, 125}, {}, 50},
      {14, "uBarLength", ZCLSET_UINT, 0, 4, 1, Range{0, 256}, {}, 0},
      {6, "uBarMinNumChar", ZCLSET_UINT, 0, 4, 1, Range{0, 256}, {}, 0},
      {7, "bBarRatio2To1", ZCLSET_BOOL, 0x10, 4, 1, {}, {}, 0},
      {8, "uBarAngle", ZCLSET_FLAGSET, 0xB0, 4, 1, {}, 0xFF, 1},
      {9, "uBarPerPageMax", ZCLSET_UINT, 0, 4, 1, Range{1, 64}, {}, 5},
      {10, "uBarPerLineMax", ZCLSET_UINT, 0, 4, 1, Range{1, 64}, {}, 1},
      {11, "uBarNumFound", ZCLSET_UINT, 0x1C, 4, 1, {}, {}, 0},
      {13, "dwBarReadTime", ZCLSET_DWORD, 0x1D, 4, 1, {}, {}, 0},
      {15, "uBarcodeX", ZCLSET_UINT, 0x1D, 4, 64, {}, {}, 0},
      {16, "uBarcodeY", ZCLSET_UINT, 0x1D, 4, 64, {}, {}, 0},
      {17, "uBarcodeType", ZCLSET_UINT, 0x1D, 4, 64, {}, {}, 0},
      {18, "uBarcodeAngle", ZCLSET_UINT, 0x1D, 4, 64, {}, {}, 0},
      {19, "szBarcodeText", ZCLSET_BINARY, 0x5D, 258, 64},
      {20, "uBarQuality", ZCLSET_UINT, 0, 4, 1, Range{1, 3}, {}, 1},
      {21, "ufBarQualifiers", ZCLSET_FLAGSET, 0xB0, 4, 1, {}, 0x20, 0},
      {22, "szBarcodeAppend", ZCLSET_BINARY, 0x5C, 1, 258},
  };
  // The array is passed without a count; its length follows from the initialiser.
  modtest::check_settings_table("barmod.zpm", rows);
}

}  // namespace
