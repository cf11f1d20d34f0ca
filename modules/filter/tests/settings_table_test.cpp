// filtermod.zpm's settings table, row by row.

#include "settings_table_check.h"

namespace {

using modtest::ExpectedSetting;
using modtest::Range;

// Compares the settings table of filtermod.zpm with a list of expected rows, one per setting, in a
// single call to the shared checker. A row that stops early leaves its remaining fields at their
// initial values, as hTable does after its fourth.
TEST(FilterSettingsTable, EveryRowAsTheModuleDescribesIt) {
  // uMaxSettings expects 13, which is also the number of rows listed here, so keep the two in
  // step.
  const ExpectedSetting rows[] = {
      {0x800D, "hTable", ZCLSET_DWORD, 0x5D},
      {0x8003, "szDescription", ZCLSET_STRING, 0x11, 80, 1, {}, {}, {}, "Image Filter Zivra Process Module DLL"},
      {0x8005, "szVersion", ZCLSET_STRING, 0x11, 80, 1, {}, {}, {}, "V3.30.30"},
      {0x8009, "szHelpFile", ZCLSET_STRING, 0x11, 256, 1, {}, {}, {}, "SIEVE100.HLP"},
      {0x8004, "dwVersion", ZCLSET_DWORD, 0x11, 4, 1, {}, {}, 0x3001E},
      {0x8008, "uMaxSettings", ZCLSET_UINT, 0x11, 4, 1, {}, {}, 13},
      {0x800A, "uActiveDialog", ZCLSET_UINT, 0x00, 4, 1, Range{0, 1}, {}, 1},
      {0x800B, "hID", ZCLSET_UINT, 0x1C, 4, 1, {}, {}, 0},
      {0x800E, "dwExecuteTime", ZCLSET_DWORD, 0x1D, 4, 1, {}, {}, 0},
      {0x8007, "dwZPMType", ZCLSET_FLAGS, 0xB1, 4, 1, {}, 4, 4},
      {0x999A, "bEnable", ZCLSET_BOOL, 0x10, 4, 1, {}, 1, 0},
      {0x999C, "dwFilterTime", ZCLSET_DWORD, 0x1D, 4, 1, {}, {}, 0},
      {0x999B, "dwfFilterAlgorithm", ZCLSET_FLAGS, 0xB0, 4, 1, {}, 0x1FF, 1},
  };
  modtest::check_settings_table("filtermod.zpm", rows);
}

}  // namespace
