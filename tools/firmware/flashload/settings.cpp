// The module's settings table: fourteen entries in a fixed order, and the
// reset that writes their defaults.

#include <iterator>

#include "instance.h"
#include "zpm_messages.h"
#include "zpm_module_entry.h"
#include "zpm_setting_rows.h"

namespace flashload {
namespace {

// Describes each setting as a row tying an id to a field of FlashLoadInstance by byte offset, so
// moving a field needs no change here. build_settings must run first, since it makes the table in
// self.hTable from these rows; reset then puts the instance back to its starting values. As an
// example of a row, dwfFWFileType allows 0x1F, one bit for each of the five FileKind values, and
// its default 1 is bit 0, kBootcode.
#define AT(member) static_cast<DWORD>(offsetof(FlashLoadInstance, member))

// id, flags, type, element size, count, offset, capability offset, second
// capability word (a flag set's allowed bits), default, default text, name.
constexpr zpm::SettingRow kRows[] = {
    {ZPM_SET_DESCRIPTION, 0x11, ZCLSET_STRING, kTextChars, 1, AT(szDescription), 0, 0, 0, "Firmware Loader ZPM",
     "szDescription"},
    {ZPM_SET_VERSION_TEXT, 0x11, ZCLSET_STRING, kTextChars, 1, AT(szVersion), 0, 0, 0, "Version 1.0", "szVersion"},
    {ZPM_SET_HELP_FILE, 0x11, ZCLSET_STRING, kHelpChars, 1, AT(szHelpFile), 0, 0, 0, "", "szHelpFile"},
    {kFirmwareVersion, 0x1D, ZCLSET_STRING, kTextChars, 1, AT(szCVNFWVer), 0, 0, 0, "", "szCVNFWVer"},
    {kFileName, 0x1C, ZCLSET_STRING, kPathChars, 1, AT(szFWFileName), 0, 0, 0, "", "szFWFileName"},
    {ZPM_SET_TABLE, 0x5D, ZCLSET_DWORD, 4, 1, AT(hTable), 0, 0, 0, nullptr, "hTable"},
    {ZPM_SET_VERSION, 0x11, ZCLSET_DWORD, 4, 1, AT(dwVersion), 0, 0, 0x10000, nullptr, "dwVersion"},
    {ZPM_SET_MAX_SETTINGS, 0x1D, ZCLSET_UINT, 4, 1, AT(uMaxSettings), 0, 0, 0, nullptr, "uMaxSettings"},
    {ZPM_SET_ACTIVE_DIALOG, 0x10, ZCLSET_UINT, 4, 1, AT(uActiveDialog), 0, 0, 0, nullptr, "uActiveDialog"},
    {ZPM_SET_EXECUTE_TIME, 0x1D, ZCLSET_DWORD, 4, 1, AT(dwExecuteTime), 0, 0, 0, nullptr, "dwExecuteTime"},
    {kScannerIndex, 0x1C, ZCLSET_DWORD, 4, 1, AT(dwScannerIndex), 0, 0, 0, nullptr, "dwScannerIndex"},
    {kScannerCount, 0x1C, ZCLSET_DWORD, 4, 1, AT(dwScannerCount), 0, 0, 0, nullptr, "dwScannerCount"},
    {ZPM_SET_TYPE, 0xBD, ZCLSET_FLAGS, 4, 1, AT(dwZPMType), 0, 0x1, 1, nullptr, "dwZPMType"},
    {kFileType, 0xBC, ZCLSET_FLAGS, 4, 1, AT(dwfFWFileType), 0, 0x1F, 1, nullptr, "dwfFWFileType"},
};
// Adding or dropping a row stops the build until this count is changed with it.
static_assert(std::size(kRows) == 14);

#undef AT

}  // namespace

ZERR build_settings(FlashLoadInstance& self) {
  // The handle lands in the instance, where stop_and_release later destroys and zeroes it; on
  // failure no row is added.
  if (ZERR status = ZCLSETTableCreate(&self.hTable)) return status;
  return zpm::add_rows(self.hTable, kRows);
}

// Runs both for command 3 and as the module's set_defaults step.
ZERR reset(FlashLoadInstance& self) {
  // A failure returns early and leaves lastResult as it was.
  if (ZERR status = zpm::initialize_settings(self, self.uMaxSettings)) return status;
  // lastResult has no row in the table, so it is cleared by hand; the status text is looked up
  // from it.
  self.lastResult = ZERR_OK;
  return ZERR_OK;
}

}  // namespace flashload
