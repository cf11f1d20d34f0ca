// The scheduler's own settings table and its defaults.

#include <vector>

#include "scheduler.h"
#include "zpm_setting_rows.h"

namespace sched {
namespace {

// The rows hold byte offsets, not pointers, so one description fits whichever Instance is handed
// to ZCLSETTableInitialize. SLOT works out its offset by hand because the kind is only known while
// the loop in rows_of runs: kDeskew is 3, so its slot lies three handles past the start of slots.
#define AT(member) static_cast<DWORD>(offsetof(Instance, member))
#define SLOT(kind) static_cast<DWORD>(offsetof(Instance, slots) + sizeof(ZPMHandle) * (kind))

// Both flag sets switch the range test off, which is why their rows carry no limits. The
// uActiveDialog row has no flags and therefore ends with its limits, 0 and 1.
constexpr DWORD kReadOnly = ZCLSET_F_READONLY | ZCLSET_F_NORANGE;
// 0x1C: no range test, never read from or written to the INI file.
constexpr DWORD kNotInIni = ZCLSET_F_NOINILOAD | ZCLSET_F_NOINISAVE | ZCLSET_F_NORANGE;

// A kind slot's setting number and name.
struct SlotRow {
  // Low 16 bits only; Variant::id adds the module's group above them.
  DWORD number;
  // Chooses the place in slots independently of the number. The numbers jump from 9 to 13 because
  // 10 to 12 belong to the list, the count and the list operation, so kFormRec is setting 13 but
  // slot 8.
  Kind kind;
  const char* name;
};
constexpr SlotRow kSlotRows[] = {
    {2, kBarcode, "hBarcode"},   {3, kPatchcode, "hPatchcode"},     {4, kDespeckle, "hDespeckle"},
    {5, kDeskew, "hDeskew"},     {6, kLineRemoval, "hLineRemoval"}, {7, kBorder, "hBorder"},
    {8, kDeshade, "hDeshade"},   {9, kFilter, "hFilter"},           {13, kFormRec, "hFormRec"},
    {14, kRotate, "hRotate"},    {15, kClip, "hClip"},              {0x10, kSource, "hSource"},
};
// Stops the build when a kind is added without a row. It compares counts only, so a kind listed
// twice has to be spotted by eye.
static_assert(std::size(kSlotRows) == kKindCount);

std::vector<zpm::SettingRow> rows_of(const Variant& v) {
  using zpm::SettingRow;
  // The hTable row needs ZCLSET_F_NOINIT: its default is 0, and writing that would lose the handle
  // of the very table being used. The hProcess row covers all 20 chain entries with one id.
  std::vector<SettingRow> rows = {
      {v.id(kEnable), ZCLSET_F_NORANGE, ZCLSET_BOOL, 4, 1, AT(bEnable), AT(bEnableCapability), 1, 0, nullptr,
       "bEnable"},
      {v.id(kProcessList), kNotInIni, ZCLSET_DWORD, 4, kMaxChain, AT(hProcess), 0, 0, 0, nullptr, "hProcess"},
      {v.id(kProcessCount), kNotInIni, ZCLSET_UINT, 4, 1, AT(uProcessCount), 0, 0, 0, nullptr, "uProcessCount"},
      {ZPM_SET_DESCRIPTION, kReadOnly, ZCLSET_STRING, 80, 1, AT(szDescription), 0, 0, 0, v.description,
       "szDescription"},
      {ZPM_SET_VERSION, kReadOnly, ZCLSET_DWORD, 4, 1, AT(dwVersion), 0, 0, v.version, nullptr, "dwVersion"},
      {ZPM_SET_VERSION_TEXT, kReadOnly, ZCLSET_STRING, 80, 1, AT(szVersion), 0, 0, 0, v.versionText, "szVersion"},
      // The capability of the module type is the entry's own value.
      {ZPM_SET_TYPE, kReadOnly | ZCLSET_F_FIXEDCAP | ZCLSET_F_ZEROOK, ZCLSET_FLAGS, 4, 1, AT(dwZPMType), 0, 4, 4,
       nullptr, "dwZPMType"},
      {ZPM_SET_MAX_SETTINGS, kReadOnly, ZCLSET_UINT, 4, 1, AT(uMaxSettings), 0, 0, 0, nullptr, "uMaxSettings"},
      {ZPM_SET_HELP_FILE, kReadOnly, ZCLSET_STRING, 256, 1, AT(szHelpFile), 0, 0, 0, "", "szHelpFile"},
      {ZPM_SET_ACTIVE_DIALOG, 0, ZCLSET_UINT, 4, 1, AT(uActiveDialog), 0, 0, 1, nullptr, "uActiveDialog", 0, 1},
      {ZPM_SET_IMAGE, kNotInIni, ZCLSET_UINT, 4, 1, AT(hID), 0, 0, 0, nullptr, "hID"},
      {ZPM_SET_TABLE, kNotInIni | ZCLSET_F_READONLY | ZCLSET_F_NOINIT, ZCLSET_DWORD, 4, 1, AT(hTable), 0, 0, 0,
       nullptr, "hTable"},
  };
  for (const SlotRow& slot : kSlotRows) {
    // Without the board module its setting id has no row at all, which gives 23 rows instead of
    // 24.
    if (slot.kind == kSource && !v.boardModule) continue;
    rows.push_back({v.id(slot.number), kNotInIni, ZCLSET_DWORD, 4, 1, SLOT(slot.kind), 0, 0, 0, nullptr, slot.name});
  }
  return rows;
}

#undef AT
#undef SLOT

}  // namespace

// The table must exist before rows go in, and the rows before defaults can be written. When a
// later step fails the table stays in self.hTable, where destroy() finds it.
ZERR build_table(const Variant& variant, Instance& self) {
  if (ZERR status = ZCLSETTableCreate(&self.hTable)) return status;
  const std::vector<zpm::SettingRow> rows = rows_of(variant);
  if (ZERR status = zpm::add_rows(self.hTable, rows)) return status;
  return write_defaults(self);
}

// Every default into the instance: the chain and the kind slots are
// forgotten, not destroyed.
ZERR write_defaults(Instance& self) {
  if (ZERR status = ZCLSETTableInitialize(self.hTable, &self)) return status;
  DWORD count = 0;
  if (ZERR status = ZCLSETRecCnt(self.hTable, &count)) return status;
  // Must follow the initialization, which puts the row's default of 0 here.
  self.uMaxSettings = count;
  // Set by hand because this field has no row of its own; the bEnable row merely points to it.
  self.bEnableCapability = 1;
  return ZERR_OK;
}

}  // namespace sched
