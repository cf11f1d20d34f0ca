// The module's settings table and its defaults.

#include "instance.h"
#include "zpm_module_entry.h"
#include "zpm_setting_rows.h"

namespace frm {
namespace {

// Describes the module's settings as constant rows that tie an id to a FrmInstance member by its
// offset, together with flags, type, size and default. FrmBuildSettings creates the table in
// self.hTable and adds the rows to it; FrmSetDefaults has the instance initialised and then fills
// in the one capability that two rows refer to by offset. Because the rows reach the members
// through raw offsets, a member whose type or array length changes needs its row changed too.
#define AT(member) static_cast<DWORD>(offsetof(FrmInstance, member))

// The flag values can be read off these sums: NORANGE alone is 0x10, as kNoRange shows, so
// READONLY is 0x01.
constexpr DWORD kReadOnly = ZCLSET_F_READONLY | ZCLSET_F_NORANGE;                         // 0x11
constexpr DWORD kNotInIni = ZCLSET_F_NOINILOAD | ZCLSET_F_NOINISAVE | ZCLSET_F_NORANGE;  // 0x1C
// 0x11 plus FIXEDCAP and ZEROOK, which together make 0xA0.
constexpr DWORD kType = kReadOnly | ZCLSET_F_FIXEDCAP | ZCLSET_F_ZEROOK;                 // 0xB1
// 0x1C + 0x01 + NOINIT, 0x40. The row of the file names carries NOINIT as well, but stays
// writable.
constexpr DWORD kTable = kNotInIni | ZCLSET_F_READONLY | ZCLSET_F_NOINIT;                // 0x5D
constexpr DWORD kResult = kNotInIni | ZCLSET_F_READONLY;                                 // 0x1D
constexpr DWORD kFixedCap = ZCLSET_F_NORANGE | ZCLSET_F_FIXEDCAP | ZCLSET_F_ZEROOK;      // 0xB0
// For a mask of which one bit is chosen. Both rows using it have capability 7, so the choices are
// 1, 2 and 4, and both default to 4.
constexpr DWORD kOneOf = kFixedCap | ZCLSET_F_SINGLE;                                    // 0x1B0
// kNotInIni without NORANGE: 0x1C - 0x10 = 0x0C.
constexpr DWORD kCommand = ZCLSET_F_NOINILOAD | ZCLSET_F_NOINISAVE;                      // 0x0C
constexpr DWORD kNoRange = ZCLSET_F_NORANGE;                                             // 0x10
// The two user lists hold pointers, so their element size follows the platform: 4 bytes on 32
// bits, 8 on 64.
constexpr DWORD kPtr = sizeof(void*);

// The columns are id, flags, type, element size, element count, member offset, capability offset,
// capability, default number, default text and name, then a minimum and maximum where given.
// uFormPageNumber, for example, is kSlots elements of 4 bytes, each 1 by default and ranging from
// 1 to 65535. bEnable and bEnableBack default to 0, so FrmProcessPage recognises neither side
// until a host switches one on. hID is writable because the host puts its page there and reads
// back the descriptor that recognition left. The per-form defaults are repeated in FrmClearSlot,
// so change both together.
constexpr zpm::SettingRow kRows[] = {
    {ZPM_SET_DESCRIPTION, kReadOnly, ZCLSET_STRING, 80, 1, AT(szDescription), 0, 0, 0,
     "Form Recognition Zivra Process Module DLL", "szDescription"},
    {ZPM_SET_VERSION, kReadOnly, ZCLSET_DWORD, 4, 1, AT(dwVersion), 0, 0, 0x3001E, nullptr, "dwVersion"},
    {ZPM_SET_VERSION_TEXT, kReadOnly, ZCLSET_STRING, 80, 1, AT(szVersion), 0, 0, 0, "V3.30.30", "szVersion"},
    {ZPM_SET_TYPE, kType, ZCLSET_FLAGS, 4, 1, AT(dwZPMType), 0, 2, 2, nullptr, "dwZPMType"},
    {ZPM_SET_MAX_SETTINGS, kResult, ZCLSET_UINT, 4, 1, AT(uMaxSettings), 0, 0, 0, nullptr, "uMaxSettings"},
    {ZPM_SET_HELP_FILE, kReadOnly, ZCLSET_STRING, 256, 1, AT(szHelpFile), 0, 0, 0, "MATCH100.HLP", "szHelpFile"},
    {ZPM_SET_ACTIVE_DIALOG, 0, ZCLSET_UINT, 4, 1, AT(uActiveDialog), 0, 0, 1, nullptr, "uActiveDialog", 0, 2},
    {ZPM_SET_IMAGE, kNotInIni, ZCLSET_UINT, 4, 1, AT(hID), 0, 0, 0, nullptr, "hID"},
    {ZPM_SET_TABLE, kTable, ZCLSET_DWORD, 4, 1, AT(hTable), 0, 0, 0, nullptr, "hTable"},
    {ZPM_SET_EXECUTE_TIME, kResult, ZCLSET_DWORD, 4, 1, AT(dwExecuteTime), 0, 0, 0, nullptr, "dwExecuteTime"},
    {kEnable, kNoRange, ZCLSET_BOOL, 4, 1, AT(bEnable), AT(enableCapability), 0, 0, nullptr, "bEnable"},
    {kRecQuality, kOneOf, ZCLSET_FLAGS, 4, 1, AT(dwRecQuality), 0, 7, 4, nullptr, "dwRecQuality"},
    {kSkewCompensate, kFixedCap, ZCLSET_BOOL, 4, 1, AT(bSkewCompensate), 0, 1, 1, nullptr, "bSkewCompensate"},
    {kScaleCompensate, kFixedCap, ZCLSET_BOOL, 4, 1, AT(bScaleCompensate), 0, 1, 0, nullptr, "bScaleCompensate"},
    {kCalcHorzRegister, kFixedCap, ZCLSET_BOOL, 4, 1, AT(bCalcHorzRegister), 0, 1, 1, nullptr,
     "bCalcHorzRegister"},
    {kFormListCount, kResult, ZCLSET_UINT, 4, 1, AT(uFormListCount), 0, 0, 0, nullptr, "uFormListCount", 0, 100},
    {kFormListMod, kCommand, ZCLSET_UINT, 4, 1, AT(uFormListMod), 0, 0, 0, nullptr, "uFormListMod"},
    {kFormFileName, kNotInIni | ZCLSET_F_NOINIT, ZCLSET_BINARY, kNameSize, kSlots, AT(szFormFileName), 0, 0, 0,
     nullptr, "szFormFileName"},
    {kFormPageNumber, 0, ZCLSET_UINT, 4, kSlots, AT(uFormPageNumber), 0, 0, 1, nullptr, "uFormPageNumber", 1,
     65535},
    {kFormData, kNotInIni, ZCLSET_DWORD, 4, kSlots, AT(lpFormData), 0, 0, 0, nullptr, "lpFormData"},
    {kFormDataLength, kNotInIni, ZCLSET_DWORD, 4, kSlots, AT(dwFormDataLength), 0, 0, 0, nullptr,
     "dwFormDataLength"},
    {kFormZoneEnabled, kNoRange, ZCLSET_BOOL, 4, kSlots, AT(bFormZoneEnabled), 0, 0, 0, nullptr,
     "bFormZoneEnabled"},
    {kFormZoneTop, kNoRange, ZCLSET_DWORD, 4, kSlots, AT(dwFormZoneTop), 0, 0, 0, nullptr, "dwFormZoneTop"},
    {kFormZoneLeft, kNoRange, ZCLSET_DWORD, 4, kSlots, AT(dwFormZoneLeft), 0, 0, 0, nullptr, "dwFormZoneLeft"},
    {kFormZoneWidth, kNoRange, ZCLSET_DWORD, 4, kSlots, AT(dwFormZoneWidth), 0, 0, 0, nullptr, "dwFormZoneWidth"},
    {kFormZoneHeight, kNoRange, ZCLSET_DWORD, 4, kSlots, AT(dwFormZoneHeight), 0, 0, 0, nullptr,
     "dwFormZoneHeight"},
    {kFormZoneUnit, kOneOf, ZCLSET_FLAGSET, 4, kSlots, AT(ufFormZoneUnit), 0, 7, 4, nullptr, "ufFormZoneUnit"},
    {kNumReturnCandidates, 0, ZCLSET_UINT, 4, 1, AT(uNumReturnCandidates), 0, 0, 0, nullptr,
     "uNumReturnCandidates", 0, 100},
    {kNumResults, kResult, ZCLSET_UINT, 4, 1, AT(uNumResults), 0, 0, 0, nullptr, "uNumResults"},
    {kResultIndeces, kResult, ZCLSET_UINT, 4, kSlots, AT(uResultIndeces), 0, 0, 0, nullptr, "uResultIndeces"},
    {kFormConfidence, ZCLSET_F_READONLY | ZCLSET_F_NOINILOAD | ZCLSET_F_NOINISAVE, ZCLSET_UINT, 4, kSlots,
     AT(uFormConfidence), 0, 0, 0, nullptr, "uFormConfidence", 0, 1000},
    {kHorzRegister, kResult, ZCLSET_INT, 4, kSlots, AT(nHorzRegister), 0, 0, 0, nullptr, "nHorzRegister"},
    {kVertRegister, kResult, ZCLSET_INT, 4, kSlots, AT(nVertRegister), 0, 0, 0, nullptr, "nVertRegister"},
    {kHorzRegisterErr, kResult, ZCLSET_INT, 4, kSlots, AT(nHorzRegisterErr), 0, 0, 0, nullptr,
     "nHorzRegisterErr"},
    {kVertRegisterErr, kResult, ZCLSET_INT, 4, kSlots, AT(nVertRegisterErr), 0, 0, 0, nullptr,
     "nVertRegisterErr"},
    {kExecuteMethod, kCommand, ZCLSET_UINT, 4, 1, AT(uExecuteMethod), 0, 0, 0, nullptr, "uExecuteMethod"},
    {kFormTag, 0, ZCLSET_DWORD, 4, kSlots, AT(dwFormTag), 0, 0, 0, nullptr, "dwFormTag", 0, -1},
    {kFormPageCount, ZCLSET_F_READONLY, ZCLSET_UINT, 4, kSlots, AT(uFormPageCount), 0, 0, 1, nullptr,
     "uFormPageCount", 1, 65535},
    {kEnableBack, kNoRange, ZCLSET_BOOL, 4, 1, AT(bEnableBack), AT(enableCapability), 0, 0, nullptr,
     "bEnableBack"},
    {kUser1, kNotInIni, ZCLSET_LIST, kPtr, kSlots, AT(mptrUser1), 0, 0, 0, nullptr, "mptrUser1"},
    {kUser2, kNotInIni, ZCLSET_LIST, kPtr, kSlots, AT(mptrUser2), 0, 0, 0, nullptr, "mptrUser2"},
};
// Adding or dropping a row must change this number as well, which catches a row lost by accident
// in an edit.
static_assert(std::size(kRows) == 41);

#undef AT

}  // namespace

ZERR FrmBuildSettings(FrmInstance& self) {
  // The handle has to exist before the rows, which are added to it; when it cannot be created, no
  // row is tried.
  if (ZERR status = ZCLSETTableCreate(&self.hTable)) return status;
  return zpm::add_rows(self.hTable, kRows);
}

ZERR FrmSetDefaults(FrmInstance& self) {
  if (ZERR status = zpm::initialize_settings(self, self.uMaxSettings)) return status;
  // No row describes this member, so it is set by hand. The bEnable and bEnableBack rows name its
  // offset as their capability, where other rows carry a fixed mask.
  self.enableCapability = 1;
  return ZERR_OK;
}

}  // namespace frm
