// The module's settings table and its defaults.

#include "instance.h"
#include "zpm_module_entry.h"
#include "zpm_setting_rows.h"

namespace dspk {
namespace {

using namespace zpm::flags;

// Describes the module's settings as rows that tie each setting's id to a field of DspkInstance by
// byte offset. build_settings creates the table in hTable and adds the rows to it, while
// set_defaults initializes the instance and then sets the one field that has no row of its own.
#define AT(member) static_cast<DWORD>(offsetof(DspkInstance, member))

// Sizes are written out, so the 80s must follow szDescription and szVersion if those arrays
// change. The speck rows hold the default 2 and the limits 1 and 100: a height of 101 is refused
// with ZERR_BAD_VALUE.
constexpr zpm::SettingRow kRows[] = {
    {ZPM_SET_TABLE, kTable, ZCLSET_DWORD, 4, 1, AT(hTable), 0, 0, 0, nullptr, "hTable"},
    {ZPM_SET_DESCRIPTION, kReadOnly, ZCLSET_STRING, 80, 1, AT(szDescription), 0, 0, 0,
     "Despeckle Zivra Process Module DLL", "szDescription"},
    {ZPM_SET_VERSION_TEXT, kReadOnly, ZCLSET_STRING, 80, 1, AT(szVersion), 0, 0, 0, "V1.00.00", "szVersion"},
    {ZPM_SET_VERSION, kReadOnly, ZCLSET_DWORD, 4, 1, AT(dwVersion), 0, 0, 0x10000, nullptr, "dwVersion"},
    {ZPM_SET_MAX_SETTINGS, kReadOnly, ZCLSET_UINT, 4, 1, AT(uMaxSettings), 0, 0, 0, nullptr, "uMaxSettings"},
    {ZPM_SET_ACTIVE_DIALOG, 0, ZCLSET_UINT, 4, 1, AT(uActiveDialog), 0, 0, 0, nullptr, "uActiveDialog", 0, 0},
    {ZPM_SET_IMAGE, kNotInIni, ZCLSET_UINT, 4, 1, AT(hID), 0, 0, 0, nullptr, "hID"},
    {ZPM_SET_EXECUTE_TIME, kResult, ZCLSET_DWORD, 4, 1, AT(dwExecuteTime), 0, 0, 0, nullptr, "dwExecuteTime"},
    {ZPM_SET_TYPE, kType, ZCLSET_FLAGS, 4, 1, AT(dwZPMType), 0, 4, 4, nullptr, "dwZPMType"},
    {kEnable, ZCLSET_F_NORANGE, ZCLSET_BOOL, 4, 1, AT(bEnable), AT(booleanCapability), 0, 0, nullptr, "bEnable"},
    {kSpeckWidth, 0, ZCLSET_UINT, 4, 1, AT(uSpeckWidth), 0, 0, 2, nullptr, "uSpeckWidth", 1, 100},
    {kSpeckHeight, 0, ZCLSET_UINT, 4, 1, AT(uSpeckHeight), 0, 0, 2, nullptr, "uSpeckHeight", 1, 100},
    {kSpecksRemoved, kResult, ZCLSET_UINT, 4, 1, AT(uSpecksRemoved), 0, 0, 0, nullptr, "uSpecksRemoved"},
};

#undef AT

}  // namespace

ZERR build_settings(DspkInstance& self) {
  if (ZERR status = ZCLSETTableCreate(&self.hTable)) return status;
  return zpm::add_rows(self.hTable, kRows);
}

ZERR set_defaults(DspkInstance& self) {
  if (ZERR status = zpm::initialize_settings(self, self.uMaxSettings)) return status;
  // The bEnable row only refers to this field by its offset.
  self.booleanCapability = 1;
  return ZERR_OK;
}

}  // namespace dspk
