// The module's settings table and its defaults.

#include "instance.h"
#include "zpm_module_entry.h"
#include "zpm_setting_rows.h"

namespace pat {
namespace {

using namespace zpm::flags;

// Rows hold byte offsets and not pointers, so one constant table serves every instance.
#define AT(member) static_cast<DWORD>(offsetof(PatInstance, member))

// A string row's size must match its member's array, 80 or 256 bytes. Only uPatchXOffset ends with
// limits, 0 to 1100, so 1101 is refused on a write.
constexpr zpm::SettingRow kRows[] = {
    {ZPM_SET_TABLE, kTable, ZCLSET_DWORD, 4, 1, AT(hTable), 0, 0, 0, nullptr, "hTable"},
    {ZPM_SET_DESCRIPTION, kReadOnly, ZCLSET_STRING, 80, 1, AT(szDescription), 0, 0, 0,
     "Patchcode Zivra Process Module DLL", "szDescription"},
    {ZPM_SET_VERSION_TEXT, kReadOnly, ZCLSET_STRING, 80, 1, AT(szVersion), 0, 0, 0, "V3.30.30", "szVersion"},
    {ZPM_SET_HELP_FILE, kReadOnly, ZCLSET_STRING, 256, 1, AT(szHelpFile), 0, 0, 0, "", "szHelpFile"},
    {ZPM_SET_VERSION, kReadOnly, ZCLSET_DWORD, 4, 1, AT(dwVersion), 0, 0, 0x3001E, nullptr, "dwVersion"},
    {ZPM_SET_MAX_SETTINGS, kReadOnly, ZCLSET_UINT, 4, 1, AT(uMaxSettings), 0, 0, 0, nullptr, "uMaxSettings"},
    {ZPM_SET_ACTIVE_DIALOG, ZCLSET_F_READONLY, ZCLSET_UINT, 4, 1, AT(uActiveDialog), 0, 0, 0, nullptr,
     "uActiveDialog"},
    {ZPM_SET_IMAGE, kNotInIni, ZCLSET_UINT, 4, 1, AT(hID), 0, 0, 0, nullptr, "hID"},
    {ZPM_SET_TYPE, kType, ZCLSET_FLAGS, 4, 1, AT(dwZPMType), 0, 2, 2, nullptr, "dwZPMType"},
    {kEnable, ZCLSET_F_NORANGE, ZCLSET_BOOL, 4, 1, AT(bEnable), AT(booleanCapability), 0, 0, nullptr, "bEnable"},
    {kFound, ZCLSET_F_READONLY, ZCLSET_BOOL, 4, 1, AT(bPatchFound), 0, 0, 0, nullptr, "bPatchFound"},
    {kXOffset, 0, ZCLSET_UINT, 4, 1, AT(uPatchXOffset), 0, 0, 600, nullptr, "uPatchXOffset", 0, 1100},
    {kCode, kReadOnly, ZCLSET_UINT, 4, 1, AT(uPatchCode), 0, 0, 0, nullptr, "uPatchCode"},
    {kDetectTime, kReadOnly, ZCLSET_DWORD, 4, 1, AT(dwPatchDetectTime), 0, 0, 0, nullptr, "dwPatchDetectTime"},
    {kCodeAppend, ZCLSET_F_NORANGE, ZCLSET_UINT, 4, 1, AT(uPatchCodeAppend), 0, 0, 0, nullptr, "uPatchCodeAppend"},
};
// Nine common rows and the six of SettingId make 15, the number uMaxSettings reports.
static_assert(std::size(kRows) == 15);

#undef AT

}  // namespace

// The table has to exist before rows can be added to it. If adding them fails, the table stays in
// hTable and the status goes to the caller.
ZERR build_settings(PatInstance& self) {
  if (ZERR status = ZCLSETTableCreate(&self.hTable)) return status;
  return zpm::add_rows(self.hTable, kRows);
}

// booleanCapability has no row of its own. The bEnable row only points at it, so its 1 is written
// here, after the settings have their defaults.
ZERR set_defaults(PatInstance& self) {
  if (ZERR status = zpm::initialize_settings(self, self.uMaxSettings)) return status;
  self.booleanCapability = 1;
  return ZERR_OK;
}

}  // namespace pat
