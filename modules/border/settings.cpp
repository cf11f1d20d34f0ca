// The module's settings table, its defaults and those it writes into an
// attribute store.

#include "instance.h"
#include "zpm_module_entry.h"
#include "zpm_setting_rows.h"

namespace bdr {
namespace {

using namespace zpm::flags;

// Rows hold byte offsets into BdrInstance rather than pointers, so one constant table serves every
// instance; renaming a member breaks the build here instead of shifting a setting silently.
#define AT(member) static_cast<DWORD>(offsetof(BdrInstance, member))

// The three switches are the rows that also give the offset of booleanCapability, so they share
// that one field, which set_defaults() fills with 1.
constexpr zpm::SettingRow kRows[] = {
    {ZPM_SET_DESCRIPTION, kReadOnly, ZCLSET_STRING, 80, 1, AT(szDescription), 0, 0, 0,
     "Border Removal Zivra Process Module DLL", "szDescription"},
    {ZPM_SET_VERSION, kReadOnly, ZCLSET_DWORD, 4, 1, AT(dwVersion), 0, 0, 0x3001E, nullptr, "dwVersion"},
    {ZPM_SET_VERSION_TEXT, kReadOnly, ZCLSET_STRING, 80, 1, AT(szVersion), 0, 0, 0, "V3.30.30", "szVersion"},
    {ZPM_SET_TYPE, kType, ZCLSET_FLAGS, 4, 1, AT(dwZPMType), 0, 2, 2, nullptr, "dwZPMType"},
    {ZPM_SET_MAX_SETTINGS, kReadOnly, ZCLSET_UINT, 4, 1, AT(uMaxSettings), 0, 0, 0, nullptr, "uMaxSettings"},
    {ZPM_SET_HELP_FILE, kReadOnly, ZCLSET_STRING, 256, 1, AT(szHelpFile), 0, 0, 0, "", "szHelpFile"},
    {ZPM_SET_ACTIVE_DIALOG, ZCLSET_F_READONLY, ZCLSET_UINT, 4, 1, AT(uActiveDialog), 0, 0, 0, nullptr,
     "uActiveDialog"},
    {ZPM_SET_IMAGE, kNotInIni, ZCLSET_UINT, 4, 1, AT(hID), 0, 0, 0, nullptr, "hID"},
    {ZPM_SET_TABLE, kTable, ZCLSET_DWORD, 4, 1, AT(hTable), 0, 0, 0, nullptr, "hTable"},
    {ZPM_SET_EXECUTE_TIME, kResult, ZCLSET_DWORD, 4, 1, AT(dwExecuteTime), 0, 0, 0, nullptr, "dwExecuteTime"},
    {kEnable, ZCLSET_F_NORANGE, ZCLSET_BOOL, 4, 1, AT(bEnable), AT(booleanCapability), 0, 0, nullptr, "bEnable"},
    {kNoiseGap, 0, ZCLSET_UINT, 4, 1, AT(uBorderNoiseGap), 0, 0, 3, nullptr, "uBorderNoiseGap", 0, 10},
    {kCropEnable, ZCLSET_F_NORANGE, ZCLSET_BOOL, 4, 1, AT(bImageCropEnable), AT(booleanCapability), 0, 0, nullptr,
     "bImageCropEnable"},
    {kCroppedAndDeskewed, ZCLSET_F_NORANGE, ZCLSET_BOOL, 4, 1, AT(bCroppedAndDeskewed), AT(booleanCapability), 0, 0,
     nullptr, "bCroppedAndDeskewed"},
    {kQuality, 0, ZCLSET_UINT, 4, 1, AT(nQualitySetting), 0, 0, 0, nullptr, "nQualitySetting", 0, 21},
};
// Adding or removing a row stops the build until this count is changed with it.
static_assert(std::size(kRows) == 15);

#undef AT

}  // namespace

// Creates the table in self.hTable, then fills it from kRows. When adding the rows fails, that
// status is returned and the handle stays in self.hTable.
ZERR build_settings(BdrInstance& self) {
  if (ZERR status = ZCLSETTableCreate(&self.hTable)) return status;
  return zpm::add_rows(self.hTable, kRows);
}

// Reads self.uMaxSettings, so the caller must have set it before. If the initialization fails,
// neither the private base nor booleanCapability is set.
ZERR set_defaults(BdrInstance& self) {
  if (ZERR status = zpm::initialize_settings(self, self.uMaxSettings)) return status;
  // The frame keeps where the private ids start; its answer changes nothing.
  ZPM_DefProcessProc(&self, ZPM_MSG_SET, ZPM_SET_PRIVATE_SET_BASE, 0, kPrivateSetBase, sizeof(DWORD));
  // Set after the initialization, so the 1 stands whatever that call wrote to the instance.
  self.booleanCapability = 1;
  return ZERR_OK;
}

ZERR store_defaults(ZASStore store) {
  struct Default {
    const char* group;
    DWORD value;
  };
  // This list is separate from kRows: the gap of 3 appears here and in the kNoiseGap row, and
  // changing one does not change the other.
  constexpr Default kDefaults[] = {
      {"BlackBorder.SaveImage", 0},
      {"BlackBorder.white_noise_gap", 3},
      {"BlackBorder.img_crop_enable", 0},
  };
  for (const Default& d : kDefaults) {
    const ZERR status = ZAS_SetSettingDword(store, d.group, "Attribute.Value", d.value);
    // Only a negative status stops the loop, leaving the groups already written in the store; a
    // positive one is dropped and the result is still ZERR_OK.
    if (status < 0) return status;
  }
  return ZERR_OK;
}

}  // namespace bdr
