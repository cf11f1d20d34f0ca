// Storage Properties (dialog 11, resource 2500): the file type (a disk
// storage filter of the storage session) and its compression. The chosen
// filter becomes active at once, so the compressions offered follow it;
// Cancel leaves it so.

#include <array>
#include <iterator>

#include "resources/resources_sources.h"
#include "session/session_reads.h"
#include "zrq/settings.h"
#include "zvstg310.h"

namespace zvdlg {
namespace {

using namespace storage;

constexpr DWORD kLabelSize = 80;

// The compressions in the order the combo offers them (string ids follow
// the order from kFirstCompression).
constexpr LONG kCompressionValues[] = {0x8,   0x10,  0x1,   0x2,    0x20,   0x4,    0x40,   0x80,
                                       0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x1000000};
constexpr size_t kCompressionCount = std::size(kCompressionValues);
static_assert(kCompressionCount == 16);

constexpr auto make_compressions() {
  std::array<ZDChoice, kCompressionCount + 1> table{};
  for (size_t i = 0; i < kCompressionCount; ++i) {
    table[i] = {kCompressionValues[i], static_cast<UINT>(kFirstCompression + i)};
  }
  table[kCompressionCount] = {ZD_END, 0};
  return table;
}
constexpr auto kCompressions = make_compressions();

// The value of the combo's entry at `position` when it was filled with the
// rows of `mask` (ZDFillComboMasked keeps the table's order). Two rows share
// the text "Uncompressed", so the position decides, not the text.
ZERR compression_at(LRESULT position, DWORD mask, DWORD* value) {
  LRESULT at = 0;
  for (size_t i = 0; i < kCompressionCount; ++i) {
    const auto row = static_cast<DWORD>(kCompressionValues[i]);
    if ((row & mask) == 0) continue;
    if (at++ == position) {
      *value = row;
      return ZERR_OK;
    }
  }
  return ZERR_BAD_VALUE;
}

ZERR file_type_rule(HWND dialog, HANDLE h) {
  LONG filter = 0;
  if (ZERR status = ZDGetComboData(dialog, kFileType, &filter)) return status;
  if (ZERR status = ZVSetSetting(h, STG_SET_uActiveFilter, static_cast<DWORD>(filter), sizeof(DWORD))) return status;
  DWORD capability = 0, current = 0;
  if (ZERR status = read_capability(h, STG_SET_dwfCompression, &capability)) return status;
  if (ZERR status = read_number(h, STG_SET_dwfCompression, &current)) return status;
  return ZDFillComboMasked(instance(), dialog, kCompression, kCompressions.data(), capability,
                           static_cast<LONG>(current));
}

// Adds every disk filter with its index as item data, each made active in
// turn to be asked; selects the current one.
ZERR add_disk_filters(HWND combo, HANDLE h, DWORD current, DWORD count) {
  for (DWORD filter = 0; filter < count; ++filter) {
    if (ZERR status = ZVSetSetting(h, STG_SET_uActiveFilter, filter, sizeof filter)) return status;
    DWORD disk = 0;
    if (ZERR status = read_number(h, STG_SET_bDiskFilter, &disk)) return status;
    if (disk == 0) continue;
    char label[kLabelSize] = "";
    if (ZERR status = read_text(h, STG_SET_szLabel, label, sizeof label)) return status;
    const auto at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
    if (at < 0) return kCorrupt;
    SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), filter);
    if (filter == current) SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  return ZERR_OK;
}

ZERR load(HWND dialog, ZDDialogRequest& r) {
  const HANDLE h = r.handle;
  ZDSetWindowText(dialog, r.caption);
  DWORD compression = 0, capability = 0, disk = 0;
  char label[kLabelSize] = "";
  if (ZERR status = read_number(h, STG_SET_dwfCompression, &compression)) return status;
  if (ZERR status = read_text(h, STG_SET_szLabel, label, sizeof label)) return status;
  if (ZERR status = read_capability(h, STG_SET_dwfCompression, &capability)) return status;
  if (ZERR status = read_number(h, STG_SET_bDiskFilter, &disk)) return status;
  HWND combo = GetDlgItem(dialog, kFileType);
  if (combo == 0) return kCorrupt;
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  DWORD current = 0, count = 0;
  if (ZERR status = read_number(h, STG_SET_uActiveFilter, &current)) return status;
  if (ZERR status = read_number(h, STG_SET_uActiveFilterMax, &count)) return status;
  ZERR status = add_disk_filters(combo, h, current, count);
  const ZERR restored = ZVSetSetting(h, STG_SET_uActiveFilter, current, sizeof current);
  if (status == ZERR_OK) status = restored;
  if (status != ZERR_OK) return status;
  if (SendMessageA(combo, CB_GETCURSEL, 0, 0) < 0) SendMessageA(combo, CB_SETCURSEL, 0, 0);
  return file_type_rule(dialog, h);
}

ZERR save(HWND dialog, ZDDialogRequest& r) {
  DWORD capability = 0, compression = 0;
  if (ZERR status = read_capability(r.handle, STG_SET_dwfCompression, &capability)) return status;
  const LRESULT position = SendDlgItemMessageA(dialog, kCompression, CB_GETCURSEL, 0, 0);
  if (ZERR status = compression_at(position, capability, &compression)) return status;
  LONG filter = 0;
  if (ZERR status = ZDGetComboData(dialog, kFileType, &filter)) return status;
  if (ZERR status = ZVSetSetting(r.handle, STG_SET_uActiveFilter, static_cast<DWORD>(filter), sizeof(DWORD))) {
    return status;
  }
  return ZVSetSetting(r.handle, STG_SET_dwfCompression, compression, sizeof compression);
}

BOOL file_type_changed(HWND dialog, WPARAM wParam) {
  if (LOWORD(wParam) != kFileType || HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
  if (const ZDDialogRequest* r = request_of(dialog)) {
    if (ZERR status = file_type_rule(dialog, r->handle)) ZDStatusBox(status);
  }
  return TRUE;
}

}  // namespace
}  // namespace zvdlg

using namespace zvdlg;

INT_PTR CALLBACK StorageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG: handled = start(dialog, lParam, load); break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) handled = finish_ok(dialog, save);
      else if (LOWORD(wParam) == IDCANCEL) handled = finish_cancel(dialog);
      else handled = file_type_changed(dialog, wParam);
      break;
  }
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}
