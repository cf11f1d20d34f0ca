// The module's settings table, its defaults and the store's defaults.

#include "instance.h"
#include "zpm_module_entry.h"
#include "zpm_setting_rows.h"

namespace flt {
namespace {

using namespace zpm::flags;

// The rows name fields by byte offset, so code that knows nothing of FltInstance can read and
// write them through the table.
#define AT(member) static_cast<DWORD>(offsetof(FltInstance, member))

// A row carries its setting's limits and default: uActiveDialog runs from 0 to 1 and starts at 1,
// while dwfFilterAlgorithm accepts the bits in 0x1FF and starts at 0x1. A set of 0x102 therefore
// passes and one of 0x200 is refused.
constexpr zpm::SettingRow kRows[] = {
    {ZPM_SET_TABLE, kTable, ZCLSET_DWORD, 4, 1, AT(hTable), 0, 0, 0, nullptr, "hTable"},
    {ZPM_SET_DESCRIPTION, kReadOnly, ZCLSET_STRING, 80, 1, AT(szDescription), 0, 0, 0,
     "Image Filter Zivra Process Module DLL", "szDescription"},
    {ZPM_SET_VERSION_TEXT, kReadOnly, ZCLSET_STRING, 80, 1, AT(szVersion), 0, 0, 0, "V3.30.30", "szVersion"},
    {ZPM_SET_HELP_FILE, kReadOnly, ZCLSET_STRING, 256, 1, AT(szHelpFile), 0, 0, 0, "SIEVE100.HLP", "szHelpFile"},
    {ZPM_SET_VERSION, kReadOnly, ZCLSET_DWORD, 4, 1, AT(dwVersion), 0, 0, 0x3001E, nullptr, "dwVersion"},
    {ZPM_SET_MAX_SETTINGS, kReadOnly, ZCLSET_UINT, 4, 1, AT(uMaxSettings), 0, 0, 0, nullptr, "uMaxSettings"},
    {ZPM_SET_ACTIVE_DIALOG, 0, ZCLSET_UINT, 4, 1, AT(uActiveDialog), 0, 0, 1, nullptr, "uActiveDialog", 0, 1},
    {ZPM_SET_IMAGE, kNotInIni, ZCLSET_UINT, 4, 1, AT(hID), 0, 0, 0, nullptr, "hID"},
    {ZPM_SET_EXECUTE_TIME, kResult, ZCLSET_DWORD, 4, 1, AT(dwExecuteTime), 0, 0, 0, nullptr, "dwExecuteTime"},
    {ZPM_SET_TYPE, kType, ZCLSET_FLAGS, 4, 1, AT(dwZPMType), 0, 4, 4, nullptr, "dwZPMType"},
    {kEnable, ZCLSET_F_NORANGE, ZCLSET_BOOL, 4, 1, AT(bEnable), AT(booleanCapability), 0, 0, nullptr, "bEnable"},
    {kFilterTime, kResult, ZCLSET_DWORD, 4, 1, AT(dwFilterTime), 0, 0, 0, nullptr, "dwFilterTime"},
    {kAlgorithm, kFlagSet, ZCLSET_FLAGS, 4, 1, AT(dwfFilterAlgorithm), 0, 0x1FF, 0x1, nullptr,
     "dwfFilterAlgorithm"},
};
// The tests expect uMaxSettings to report this same count, so a row added here changes what hosts
// read.
static_assert(std::size(kRows) == 13);

#undef AT

constexpr char kValue[] = "Attribute.Value";

}  // namespace

ZERR build_settings(FltInstance& self) {
  if (ZERR status = ZCLSETTableCreate(&self.hTable)) return status;
  return zpm::add_rows(self.hTable, kRows);
}

ZERR set_defaults(FltInstance& self) {
  if (ZERR status = zpm::initialize_settings(self, self.uMaxSettings)) return status;
  // FltInstance has no field for the base, so it goes in through the default procedure.
  if (ZERR status = ZPM_DefProcessProc(&self, ZPM_MSG_SET, ZPM_SET_PRIVATE_SET_BASE, 0, kPrivateSetBase,
                                       sizeof(DWORD))) {
    return status;
  }
  // The capability word is only a second offset in bEnable's row and has no row or default of its
  // own, so it is set here by hand.
  self.booleanCapability = 1;
  return ZERR_OK;
}

// Runs when a store other than 0 is set. The writes go in table order and stop at the first
// failure, leaving the earlier ones in place.
ZERR store_defaults(ZASStore store) {
  const std::pair<const char*, DWORD> values[] = {{"Filter.SaveImage", 0}, {"Filter.enable", 1}, {"Filter.capable", 1}};
  for (auto [group, value] : values) {
    const ZERR status = ZAS_SetSettingDword(store, group, kValue, value);
    // Only negative statuses are failures; a positive one is information and does not stop the
    // loop.
    if (status < 0) return status;
  }
  return ZERR_OK;
}

}  // namespace flt
