// ZDPresentDialog: a dialog by its number, shown by the process module that
// owns it or by the library, once the source is capable of the feature.

#include <cstring>

#include "frame/dialog_table.h"
#include "session/session_reads.h"
#include "sources/source_pages.h"
#include "zcl310.h"
#include "zpm310.h"
#include "zrq/session_settings.h"

using namespace zvdlg;

namespace {


constexpr LONG kScannerAdvanced = 17;
constexpr LONG kPrinterSetup = 28;
constexpr LONG kMaximum = -4;  // selector of a module setting's upper limit

// Copies at most room - 1 characters of a caller's text; a null text is empty.
template <size_t N>
void copy_text(char (&field)[N], LPCSTR text) {
  if (text == nullptr) return;
  std::strncpy(field, text, N - 1);
  field[N - 1] = '\0';
}

void fill(ZDDialogRequest& r, HANDLE handle, LONG number, LPCSTR caption, LPCSTR version, LPCSTR product,
          DWORD units) {
  r = ZDDialogRequest{};
  r.number = number;
  r.reserved3 = 1;
  r.handle = handle;
  copy_text(r.caption, caption);
  copy_text(r.version, version);
  copy_text(r.product, product);
  r.units = units;
}

DWORD source_mask(LONG number) {
  switch (number) {
    case 33: return 0x500;
    case 34: return 0x400;
    case 35: return 0x100;
    default: return 0;
  }
}

ZERR module_dialog(HANDLE module, DWORD dialog, HWND parent) {
  if (ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_SET, ZPM_SET_ACTIVE_DIALOG, 0, dialog, sizeof(DWORD))) {
    return status;
  }
  return ZPM_CallProcessProc(module, ZPM_MSG_DIALOG, 0, 0, static_cast<DWORD_PTR>(parent), 0);
}

// A software source's engine module gets the first chance at dialogs 1 and
// 17. Sets *done when its answer is the result.
ZERR software_engine(HANDLE handle, LONG number, HWND parent, bool* done) {
  *done = false;
  DWORD hardware = 0;
  if (read_number(handle, ZVS_bHardware, &hardware) != ZERR_OK) return ZERR_OK;  // counts as hardware
  if (hardware != 0 || (number != 1 && number != kScannerAdvanced)) return ZERR_OK;
  DWORD engine = 0;
  if (ZERR status = read_number(handle, ZVS_hSweng, &engine)) return status;
  if (engine == 0) return ZERR_OK;
  const DWORD dialog = number == 1 ? 1 : 2;
  ZERR status = ZPM_CallProcessProc(engine, ZPM_MSG_SET, ZPM_SET_ACTIVE_DIALOG, 0, dialog, sizeof(DWORD));
  if (status == ZERR_NOT_CAPABLE) return ZERR_OK;  // the module has no such dialog
  *done = true;
  if (status != ZERR_OK) return status;
  return ZPM_CallProcessProc(engine, ZPM_MSG_DIALOG, 0, 0, static_cast<DWORD_PTR>(parent), 0);
}

// Dialog 17: the make-specific advanced page of the scanner type.
ZERR scanner_page(HANDLE handle, LONG* page) {
  DWORD hardware = 0, type = 0;
  if (ZERR status = read_number(handle, ZVS_bHardware, &hardware)) return status;
  if (ZERR status = read_number(handle, ZVS_srGet_type, &type)) return status;
  const ScannerPage& row = scanner_page_of(type);
  DWORD on = 1;
  if (row.switchId != 0) {
    if (ZERR status = read_number(handle, row.switchId, &on)) return status;
  }
  *page = on != 0 ? row.on : row.off;
  return ZERR_OK;
}

// The module that owns the feature shows its own dialog when it has one.
// Sets *done when its answer is the result.
ZERR owning_module(HANDLE handle, const DialogEntry& entry, HWND parent, bool* done) {
  *done = false;
  if (entry.moduleSetting == 0) return ZERR_OK;
  DWORD module = 0;
  if (ZERR status = read_number(handle, entry.moduleSetting, &module)) return status;
  if (module == 0) return ZERR_OK;
  DWORD most = 0;
  if (ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_GET, ZPM_SET_ACTIVE_DIALOG, kMaximum,
                                        reinterpret_cast<DWORD_PTR>(&most), sizeof most)) {
    return status;
  }
  if (most == 0) return ZERR_OK;
  *done = true;
  return module_dialog(module, 1, parent);
}

ZERR capable(HANDLE handle, const DialogEntry& entry) {
  if (entry.capabilitySetting == 0) return ZERR_OK;
  DWORD capability = 0;
  if (ZERR status = read_capability(handle, entry.capabilitySetting, &capability)) return status;
  return capability == 0 ? kNotCapable : ZERR_OK;
}

ZERR run(ZDDialogRequest& request, const DialogEntry& entry, HWND parent, LPARAM callerValue) {
  if (entry.procedure == nullptr) {
    ZDStatusBox(kCannotRun);
    return kCannotRun;
  }
  return ZDRunModal(&request, parent, entry.procedure, entry.resourceId, callerValue);
}

}  // namespace

ZERR WINAPI ZDPresentDialog(HWND parent, HANDLE handle, LONG number, LPARAM callerValue, LPCSTR caption,
                            LPCSTR version, LPCSTR product, DWORD units) {
  ZDDialogRequest request;
  fill(request, handle, number, caption, version, product, units);
  request.presentation = 0;
  if (number == kPrinterSetup) {
    request.callerValue = callerValue;
    return ZDPrinterSetup(parent, &request);
  }
  request.sourceMask = source_mask(number);
  bool done = false;
  ZERR status = software_engine(handle, number, parent, &done);
  if (done || status != ZERR_OK) return status;
  LONG page = number;
  if (number == kScannerAdvanced && (status = scanner_page(handle, &page)) != ZERR_OK) return status;
  const DialogEntry* entry = find_dialog(page);
  if (entry == nullptr) return kCannotRun;
  status = owning_module(handle, *entry, parent, &done);
  if (done || status != ZERR_OK) return status;
  request.table = entry->table;
  if ((status = capable(handle, *entry)) != ZERR_OK) return status;
  return run(request, *entry, parent, callerValue);
}

ZERR WINAPI ZDGetVersion(ZDVersionInfo* info) {
  if (!ZCLIsValidDataPtr(info, sizeof *info, ZCL_PTR_WRITE)) return ZERR_BAD_POINTER;
  info->version = 0x031E;
  std::memset(info->name, 0, sizeof info->name);
  std::strncpy(info->name, "ZVDLG.DLL", sizeof info->name - 1);
  return ZERR_OK;
}
