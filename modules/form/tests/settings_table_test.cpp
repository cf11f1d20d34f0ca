// formmod.zpm's settings table, row by row.

#include "ipl/image.h"
#include "settings_table_check.h"

namespace {

using modtest::ExpectedSetting;
using modtest::Range;

// Settings kept per form have one item for each slot, and 100 is also the most forms the list
// takes.
constexpr DWORD kSlots = 100;
// The two user settings hand out an address, so their item size follows the pointer size of the
// build and is not fixed at 4.
constexpr DWORD kPointer = sizeof(void*);

TEST(FormSettingsTable, EveryRowAsTheModuleDescribesIt) {
  // A row gives the id, name, type, property flags, item size, item count, range, capability,
  // default and default text, and later columns may be left out. The 10 common rows and the
  // module's 31 own rows make the 41 that uMaxSettings must report. A setting added to the module
  // needs a row here and a new count, both in this table and in the default checks of
  // module_test.cpp.
  const ExpectedSetting rows[] = {
      {0x8003, "szDescription", ZCLSET_STRING, 0x11, 80, 1, {}, {}, {}, "Form Recognition Zivra Process Module DLL"},
      {0x8004, "dwVersion", ZCLSET_DWORD, 0x11, 4, 1, {}, {}, 0x3001E},
      {0x8005, "szVersion", ZCLSET_STRING, 0x11, 80, 1, {}, {}, {}, "V3.30.30"},
      {0x8007, "dwZPMType", ZCLSET_FLAGS, 0xB1, 4, 1, {}, 2, 2},
      {0x8008, "uMaxSettings", ZCLSET_UINT, 0x1D, 4, 1, {}, {}, 41},
      {0x8009, "szHelpFile", ZCLSET_STRING, 0x11, 256, 1, {}, {}, {}, "MATCH100.HLP"},
      {0x800A, "uActiveDialog", ZCLSET_UINT, 0x00, 4, 1, Range{0, 2}, {}, 1},
      {0x800B, "hID", ZCLSET_UINT, 0x1C, 4, 1, {}, {}, 0},
      {0x800D, "hTable", ZCLSET_DWORD, 0x5D},
      {0x800E, "dwExecuteTime", ZCLSET_DWORD, 0x1D},
      {1, "bEnable", ZCLSET_BOOL, 0x10, 4, 1, {}, 1, 0},
      {2, "dwRecQuality", ZCLSET_FLAGS, 0x1B0, 4, 1, {}, 7, 4},
      {3, "bSkewCompensate", ZCLSET_BOOL, 0xB0, 4, 1, {}, 1, 1},
      {4, "bScaleCompensate", ZCLSET_BOOL, 0xB0, 4, 1, {}, 1, 0},
      {5, "bCalcHorzRegister", ZCLSET_BOOL, 0xB0, 4, 1, {}, 1, 1},
      {6, "uFormListCount", ZCLSET_UINT, 0x1D},
      // A get of 7 removes a form: its properties only.
      {7, "uFormListMod", ZCLSET_UINT, 0x0C},
      {8, "szFormFileName", ZCLSET_BINARY, 0x5C, 128, kSlots},
      {9, "uFormPageNumber", ZCLSET_UINT, 0x00, 4, kSlots, Range{1, 65535}, {}, 1},
      {10, "lpFormData", ZCLSET_DWORD, 0x1C, 4, kSlots},
      {11, "dwFormDataLength", ZCLSET_DWORD, 0x1C, 4, kSlots},
      {12, "bFormZoneEnabled", ZCLSET_BOOL, 0x10, 4, kSlots, {}, {}, 0},
      {13, "dwFormZoneTop", ZCLSET_DWORD, 0x10, 4, kSlots, {}, {}, 0},
      {14, "dwFormZoneLeft", ZCLSET_DWORD, 0x10, 4, kSlots, {}, {}, 0},
      {15, "dwFormZoneWidth", ZCLSET_DWORD, 0x10, 4, kSlots, {}, {}, 0},
      {16, "dwFormZoneHeight", ZCLSET_DWORD, 0x10, 4, kSlots, {}, {}, 0},
      {17, "ufFormZoneUnit", ZCLSET_FLAGSET, 0x1B0, 4, kSlots, {}, 7, 4},
      {18, "uNumReturnCandidates", ZCLSET_UINT, 0x00, 4, 1, Range{0, 100}, {}, 0},
      {19, "uNumResults", ZCLSET_UINT, 0x1D},
      {20, "uResultIndeces", ZCLSET_UINT, 0x1D, 4, kSlots},
      {21, "uFormConfidence", ZCLSET_UINT, 0x0D, 4, kSlots, Range{0, 1000}},
      {22, "nHorzRegister", ZCLSET_INT, 0x1D, 4, kSlots},
      {23, "nVertRegister", ZCLSET_INT, 0x1D, 4, kSlots},
      {24, "nHorzRegisterErr", ZCLSET_INT, 0x1D, 4, kSlots},
      {25, "nVertRegisterErr", ZCLSET_INT, 0x1D, 4, kSlots},
      {26, "uExecuteMethod", ZCLSET_UINT, 0x0C},
      {27, "dwFormTag", ZCLSET_DWORD, 0x00, 4, kSlots, {}, {}, 0},
      {28, "uFormPageCount", ZCLSET_UINT, 0x01, 4, kSlots, Range{1, 65535}, {}, 1},
      {29, "bEnableBack", ZCLSET_BOOL, 0x10, 4, 1, {}, 1, 0},
      {30, "mptrUser1", ZCLSET_LIST, 0x1C, kPointer, kSlots},
      {31, "mptrUser2", ZCLSET_LIST, 0x1C, kPointer, kSlots},
  };
  // The module opens the image library's storage on create.
  ztest::write_file(ztest::native("C:\\WINDOWS\\Zivra200.ini"),
                    "[Defaults]\r\nFilterPath=" + ztest::output_dir() + "\r\n");
  // The library reports its count of opens here. The test has no use for the number and only needs
  // the call to succeed.
  LONG count = 0;
  // The image library must be open before the check creates an instance, as that create opens a
  // storage session through it. It may be closed again only after the check is done with the
  // module.
  ASSERT_EQ(IPLOpen(&count, nullptr), 0);
  modtest::check_settings_table("formmod.zpm", rows);
  IPLClose(nullptr, nullptr);
}

}  // namespace
