// patchmod.zpm's settings table, row by row.

#include "settings_table_check.h"

namespace {

using modtest::ExpectedSetting;
using modtest::Range;

// Hands fifteen rows to the shared checker, which creates the module, compares the row count with
// the table's, then checks the properties and given defaults of each row, and last looks for ids
// that no row lists. A setting added to or dropped from the module therefore fails here until the
// rows follow.
TEST(PatchSettingsTable, EveryRowAsTheModuleDescribesIt) {
  // An empty {} is an unset optional and skips that check, so hTable's value is not compared,
  // while uPatchXOffset must report 0 to 1100 and default to 600.
  const ExpectedSetting rows[] = {
      {0x800D, "hTable", ZCLSET_DWORD, 0x5D},
      {0x8003, "szDescription", ZCLSET_STRING, 0x11, 80, 1, {}, {}, {}, "Patchcode Zivra Process Module DLL"},
      {0x8005, "szVersion", ZCLSET_STRING, 0x11, 80, 1, {}, {}, {}, "V3.30.30"},
      {0x8009, "szHelpFile", ZCLSET_STRING, 0x11, 256, 1, {}, {}, {}, ""},
      {0x8004, "dwVersion", ZCLSET_DWORD, 0x11, 4, 1, {}, {}, 0x3001E},
      {0x8008, "uMaxSettings", ZCLSET_UINT, 0x11, 4, 1, {}, {}, 15},
      {0x800A, "uActiveDialog", ZCLSET_UINT, 0x01, 4, 1, {}, {}, 0},
      {0x800B, "hID", ZCLSET_UINT, 0x1C, 4, 1, {}, {}, 0},
      {0x8007, "dwZPMType", ZCLSET_FLAGS, 0xB1, 4, 1, {}, 2, 2},
      {1, "bEnable", ZCLSET_BOOL, 0x10, 4, 1, {}, 1, 0},
      {2, "bPatchFound", ZCLSET_BOOL, 0x01, 4, 1, {}, {}, 0},
      {3, "uPatchXOffset", ZCLSET_UINT, 0, 4, 1, Range{0, 1100}, {}, 600},
      {4, "uPatchCode", ZCLSET_UINT, 0x11, 4, 1, {}, {}, 0},
      {5, "dwPatchDetectTime", ZCLSET_DWORD, 0x11, 4, 1, {}, {}, 0},
      {6, "uPatchCodeAppend", ZCLSET_UINT, 0x10, 4, 1, {}, {}, 0},
  };
  modtest::check_settings_table("patchmod.zpm", rows);
}

}  // namespace
