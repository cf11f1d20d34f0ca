// The module's settings table and its defaults.

#include "instance.h"
#include "zpm_module_entry.h"
#include "zpm_setting_rows.h"

namespace skw {
namespace {

using namespace zpm::flags;

// Row offsets are stored as DWORD while offsetof yields size_t, hence the cast. The macro is
// undefined after the table so that its short name doesn't spread.
#define AT(member) static_cast<DWORD>(offsetof(SkwInstance, member))

// Each row gives id, flags, type, size, count, offset, capability offset, capability, numeric
// default, text default and name, then a range where one applies. The boolean rows point at
// booleanCapability in place of a fixed capability. The angle limits are in tenths, so the default
// 120 means 12 degrees.
constexpr zpm::SettingRow kRows[] = {
    {ZPM_SET_DESCRIPTION, kReadOnly, ZCLSET_STRING, 80, 1, AT(szDescription), 0, 0, 0,
     "Deskew Zivra Process Module DLL", "szDescription"},
    {ZPM_SET_VERSION, kReadOnly, ZCLSET_DWORD, 4, 1, AT(dwVersion), 0, 0, 0x3001E, nullptr, "dwVersion"},
    {ZPM_SET_VERSION_TEXT, kReadOnly, ZCLSET_STRING, 80, 1, AT(szVersion), 0, 0, 0, "V3.30.30", "szVersion"},
    {ZPM_SET_TYPE, kType, ZCLSET_FLAGS, 4, 1, AT(dwZPMType), 0, 4, 4, nullptr, "dwZPMType"},
    {ZPM_SET_MAX_SETTINGS, kReadOnly, ZCLSET_UINT, 4, 1, AT(uMaxSettings), 0, 0, 0, nullptr, "uMaxSettings"},
    {ZPM_SET_HELP_FILE, kReadOnly, ZCLSET_STRING, 256, 1, AT(szHelpFile), 0, 0, 0, "", "szHelpFile"},
    {ZPM_SET_ACTIVE_DIALOG, ZCLSET_F_READONLY, ZCLSET_UINT, 4, 1, AT(uActiveDialog), 0, 0, 0, nullptr,
     "uActiveDialog"},
    {ZPM_SET_IMAGE, kNotInIni, ZCLSET_UINT, 4, 1, AT(hID), 0, 0, 0, nullptr, "hID"},
    {ZPM_SET_TABLE, kTable, ZCLSET_DWORD, 4, 1, AT(hTable), 0, 0, 0, nullptr, "hTable"},
    {ZPM_SET_EXECUTE_TIME, kResult, ZCLSET_DWORD, 4, 1, AT(dwExecuteTime), 0, 0, 0, nullptr, "dwExecuteTime"},
    {kDetect, ZCLSET_F_NORANGE, ZCLSET_BOOL, 4, 1, AT(bSkewDetect), AT(booleanCapability), 0, 0, nullptr,
     "bSkewDetect"},
    {kCorrect, ZCLSET_F_NORANGE, ZCLSET_BOOL, 4, 1, AT(bSkewCorrect), AT(booleanCapability), 0, 0, nullptr,
     "bSkewCorrect"},
    {kMinAngle, 0, ZCLSET_UINT, 4, 1, AT(uSkewMinAngle), 0, 0, 1, nullptr, "uSkewMinAngle", 0, 119},
    {kMaxAngle, 0, ZCLSET_UINT, 4, 1, AT(uSkewMaxAngle), 0, 0, 120, nullptr, "uSkewMaxAngle", 1, 120},
    {kDetected, kResult, ZCLSET_BOOL, 4, 1, AT(bSkewDetected), 0, 0, 0, nullptr, "bSkewDetected"},
    {kCorrected, kResult, ZCLSET_BOOL, 4, 1, AT(bSkewCorrected), 0, 0, 0, nullptr, "bSkewCorrected"},
    {kAngle, kResult, ZCLSET_INT, 4, 1, AT(nSkewAngle), 0, 0, 0, nullptr, "nSkewAngle"},
    {kLandscape, kResult, ZCLSET_BOOL, 4, 1, AT(bSkewLandscape), 0, 0, 0, nullptr, "bSkewLandscape"},
    {kPitch, kResult, ZCLSET_UINT, 4, 1, AT(uSkewPitch), 0, 0, 0, nullptr, "uSkewPitch"},
    {kOptions, kFlagSet, ZCLSET_FLAGS, 4, 1, AT(dwfSkewOptions), 0, 0x1F, 0x11, nullptr, "dwfSkewOptions"},
    {kDetectTime, kResult, ZCLSET_DWORD, 4, 1, AT(dwSkewDetectTime), 0, 0, 0, nullptr, "dwSkewDetectTime"},
    {kCorrectTime, kResult, ZCLSET_DWORD, 4, 1, AT(dwSkewCorrectTime), 0, 0, 0, nullptr, "dwSkewCorrectTime"},
    {kFill, kFlagSet, ZCLSET_FLAGS, 4, 1, AT(dwfSkewFill), 0, 7, 4, nullptr, "dwfSkewFill"},
};
// Ten common rows and the module's own thirteen. A new row changes this count, the 23 that
// uMaxSettings reports and the expected rows in the tests.
static_assert(std::size(kRows) == 23);

#undef AT

}  // namespace

// A failed creation returns before any row is added; otherwise the status of adding the rows is
// the result.
ZERR build_settings(SkwInstance& self) {
  if (ZERR status = ZCLSETTableCreate(&self.hTable)) return status;
  return zpm::add_rows(self.hTable, kRows);
}

// booleanCapability has no row of its own, so the table gives it no default and it is set by hand.
// The value 1 is the capability that bSkewDetect and bSkewCorrect then report.
ZERR set_defaults(SkwInstance& self) {
  if (ZERR status = zpm::initialize_settings(self, self.uMaxSettings)) return status;
  self.booleanCapability = 1;
  return ZERR_OK;
}

}  // namespace skw
