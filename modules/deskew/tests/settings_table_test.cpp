// deskewmod.zpm's settings table, row by row.

#include "settings_table_check.h"

namespace {

using modtest::ExpectedSetting;
using modtest::Range;

// Compares the built module's table with values written out here, so a changed row in the settings
// source has to be changed here too.
TEST(DeskewSettingsTable, EveryRowAsTheModuleDescribesIt) {
  // Order: id, name, type, flags, size, count, range, capability, default, text. Flags are plain
  // numbers, so a redefined flag constant shows up as a difference. The booleans expect capability
  // 1, which comes from booleanCapability, and uMaxSettings expects 23 although its row holds 0.
  // Rows that end at the flags leave the other members at their defaults.
  const ExpectedSetting rows[] = {
      {0x8003, "szDescription", ZCLSET_STRING, 0x11, 80, 1, {}, {}, {}, "Deskew Zivra Process Module DLL"},
      {0x8004, "dwVersion", ZCLSET_DWORD, 0x11, 4, 1, {}, {}, 0x3001E},
      {0x8005, "szVersion", ZCLSET_STRING, 0x11, 80, 1, {}, {}, {}, "V3.30.30"},
      {0x8007, "dwZPMType", ZCLSET_FLAGS, 0xB1, 4, 1, {}, 4, 4},
      {0x8008, "uMaxSettings", ZCLSET_UINT, 0x11, 4, 1, {}, {}, 23},
      {0x8009, "szHelpFile", ZCLSET_STRING, 0x11, 256, 1, {}, {}, {}, ""},
      {0x800A, "uActiveDialog", ZCLSET_UINT, 0x01, 4, 1, {}, {}, 0},
      {0x800B, "hID", ZCLSET_UINT, 0x1C, 4, 1, {}, {}, 0},
      {0x800D, "hTable", ZCLSET_DWORD, 0x5D},
      {0x800E, "dwExecuteTime", ZCLSET_DWORD, 0x1D, 4, 1, {}, {}, 0},
      {1, "bSkewDetect", ZCLSET_BOOL, 0x10, 4, 1, {}, 1, 0},
      {2, "bSkewCorrect", ZCLSET_BOOL, 0x10, 4, 1, {}, 1, 0},
      {3, "uSkewMinAngle", ZCLSET_UINT, 0, 4, 1, Range{0, 119}, {}, 1},
      {4, "uSkewMaxAngle", ZCLSET_UINT, 0, 4, 1, Range{1, 120}, {}, 120},
      {5, "bSkewDetected", ZCLSET_BOOL, 0x1D},
      {6, "bSkewCorrected", ZCLSET_BOOL, 0x1D},
      {7, "nSkewAngle", ZCLSET_INT, 0x1D},
      {8, "bSkewLandscape", ZCLSET_BOOL, 0x1D},
      {9, "uSkewPitch", ZCLSET_UINT, 0x1D},
      {10, "dwfSkewOptions", ZCLSET_FLAGS, 0xB0, 4, 1, {}, 0x1F, 0x11},
      {11, "dwSkewDetectTime", ZCLSET_DWORD, 0x1D},
      {12, "dwSkewCorrectTime", ZCLSET_DWORD, 0x1D},
      {13, "dwfSkewFill", ZCLSET_FLAGS, 0xB0, 4, 1, {}, 7, 4},
  };
  // The module is named by file, so the check works on the built module and not on kRows.
  modtest::check_settings_table("deskewmod.zpm", rows);
}

}  // namespace
