// ZDDialogProc: one dialog procedure for every page described by a control
// table. Each control shows one session setting: filled when the page opens,
// written back on OK.

#include "table/table_proc.h"

#include "table/control_rows.h"
#include "zcl310.h"

namespace zvdlg {
namespace {

// Runs a dialog page from its control table. ZDDialogProc passes each message to a step;
// WM_INITDIALOG stores the caller's request pointer in the dialog, and the later steps fetch it
// from there, so the request must outlive the dialog. Loading and saving walk the rows in table
// order and stop at the first nonzero status. Commands go to the row's own callback or to the
// default handling, where OK and Cancel end the dialog, and WM_DESTROY frees the request's working
// block.
template <class Visit>
ZERR each_row(const ZDControlTable& table, Visit visit) {
  // The table ends at the row whose control id is 0; a null rows pointer counts as an empty table.
  for (const ZDControlRow* row = table.rows; row != nullptr && row->controlId != 0; ++row) {
    if (ZERR status = visit(*row)) return status;
  }
  return ZERR_OK;
}

// The request and its table, or the status of what is missing.
ZERR usable(const ZDDialogRequest* request) {
  if (request == nullptr || request->table == nullptr) return ZERR_BAD_POINTER;
  if (request->handle == 0) return ZERR_BAD_SPEC;
  return ZERR_OK;
}

// A table without an end callback agrees by default. A nonzero status from the callback keeps the
// dialog open; on OK the settings have already been written by then.
ZERR end_callback(HWND dialog, const ZDDialogRequest& request, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  if (request.table->endCallback == nullptr) return ZERR_OK;
  return request.table->endCallback(dialog, WM_COMMAND, wParam, lParam, handled);
}

// The row's own handling of its pair or level combo.
void row_command(HWND dialog, const ZDControlRow& row, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  const auto* pairs = static_cast<const ZDSpinPair*>(row.data);
  switch (row.kind) {
    case ZD_CTL_SPIN: ZDSpinNotify(dialog, wParam, lParam, pairs, handled); break;
    case ZD_CTL_SPIN_EDIT: ZDEditKillFocus(dialog, wParam, lParam, pairs, handled); break;
    case ZD_CTL_RANGE_EDIT: ZDRangeKillFocus(dialog, wParam, lParam, pairs, handled); break;
    case ZD_CTL_LEVEL: {
      const auto* level = static_cast<const ZDLevelRow*>(row.data);
      LONG choice = 0;
      // If the combo gives no choice, the edit and spin keep their present state.
      if (level == nullptr || ZDGetComboChoice(instance(), dialog, row.controlId, kLevelChoices, &choice)) break;
      const BOOL percent = choice == ZD_LEVEL_PERCENT;
      ZDEnableItem(dialog, level->editId, percent);
      ZDEnableItem(dialog, level->spinId, percent);
      break;
    }
    default: break;
  }
}

}  // namespace

ZERR ZDDlgCheckVersion(const ZDControlTable* table) {
  if (table == nullptr) return ZERR_BAD_POINTER;
  return table->version == ZD_CONTROL_TABLE_VERSION ? ZERR_OK : kCorrupt;
}

ZERR ZDDlgLoad(HWND dialog) {
  const ZDDialogRequest* request = request_of(dialog);
  if (ZERR status = usable(request)) return status;
  ZDSetWindowText(dialog, request->caption);
  return each_row(*request->table, [&](const ZDControlRow& row) -> ZERR {
    // Rows of kind ZD_CTL_SPIN_EDIT or ZD_CTL_RANGE_EDIT need this flag: fill_control has no case
    // for them, and its ZERR_BAD_PARAM would end the load with the rows after them unfilled.
    if (row.flags & ZD_CTL_NO_LOAD) return ZERR_OK;
    const ZERR status = load_row(dialog, *request, row);
    if (status == ZERR_BAD_ID) {
      ZDEnableItem(dialog, row.controlId, FALSE);  // the session has no such setting
      return ZERR_OK;
    }
    return status;
  });
}

ZERR ZDDlgReload(HWND dialog) { return ZDDlgLoad(dialog); }

ZERR ZDDlgSave(HWND dialog) {
  const ZDDialogRequest* request = request_of(dialog);
  if (ZERR status = usable(request)) return status;
  return each_row(*request->table, [&](const ZDControlRow& row) -> ZERR {
    // The same edit rows need this flag as well, since read_control does not know their kinds
    // either.
    if (row.flags & ZD_CTL_NO_SAVE) return ZERR_OK;
    const ZERR status = save_row(dialog, *request, row);
    return status == ZERR_BAD_ID ? ZERR_OK : status;
  });
}

ZERR ZDDlgInit(HWND dialog, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  const auto* request = reinterpret_cast<const ZDDialogRequest*>(lParam);
  ZERR status = request == nullptr ? ZERR_BAD_POINTER : ZDDlgCheckVersion(request->table);
  if (status == ZERR_OK) {
    // ZDDlgLoad is given only the dialog, so the request must be stored before it runs. The
    // version is checked earlier still, before any row is read.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    status = ZDDlgLoad(dialog);
  }
  if (status == ZERR_OK && request->table->initCallback != nullptr) {
    status = request->table->initCallback(dialog, WM_INITDIALOG, wParam, lParam, handled);
  }
  if (status == ZERR_OK) status = ZDCenterWindow(dialog, 0);
  // The failing status becomes the dialog's result. EndDialog during WM_INITDIALOG closes the
  // dialog before it is shown.
  if (status != ZERR_OK) EndDialog(dialog, status);
  *handled = TRUE;
  return status;
}

const ZDControlRow* ZDDlgFindRow(const ZDControlTable* table, INT controlId) {
  if (table == nullptr) return nullptr;
  for (const ZDControlRow* row = table->rows; row != nullptr && row->controlId != 0; ++row) {
    if (row->controlId == controlId) return row;
  }
  return nullptr;
}

ZERR ZDDlgDispatch(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  const ZDDialogRequest* request = request_of(dialog);
  if (request == nullptr) return ZERR_BAD_POINTER;
  const ZDControlRow* row = ZDDlgFindRow(request->table, LOWORD(wParam));
  // The callback replaces the default handling completely, even for a row whose id is IDOK or
  // IDCANCEL; such a callback has to call ZDDlgCommand itself if the dialog is still to save and
  // close.
  if (row != nullptr && row->callback != nullptr) return row->callback(dialog, message, wParam, lParam, handled);
  return ZDDlgCommand(dialog, message, wParam, lParam, handled);
}

ZERR ZDDlgCommand(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  const ZDDialogRequest* request = request_of(dialog);
  if (ZERR status = usable(request)) return status;
  if (message != WM_COMMAND) return ZERR_OK;
  const auto id = static_cast<INT>(LOWORD(wParam));
  if (id == IDOK) {
    if (ZERR status = ZDDlgSave(dialog)) {
      ZDStatusBox(status);  // the dialog stays open
      return status;
    }
    if (ZERR status = end_callback(dialog, *request, wParam, lParam, handled)) return status;
    EndDialog(dialog, ZERR_OK);
    *handled = TRUE;
    return ZERR_OK;
  }
  if (id == IDCANCEL) {
    if (ZERR status = end_callback(dialog, *request, wParam, lParam, handled)) return status;
    EndDialog(dialog, kCancelled);
    *handled = TRUE;
    return ZERR_OK;
  }
  if (const ZDControlRow* row = ZDDlgFindRow(request->table, id)) row_command(dialog, *row, wParam, lParam, handled);
  return ZERR_OK;
}

ZERR ZDDlgScroll(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  const ZDDialogRequest* request = request_of(dialog);
  if (ZERR status = usable(request)) return status;
  const auto control = static_cast<HWND>(lParam);
  const ZDControlRow* row = control != 0 ? ZDDlgFindRow(request->table, GetDlgCtrlID(control)) : nullptr;
  // A scroll without a control, or from one outside the table, ends up here. ZDDlgCommand returns
  // ZERR_OK for messages other than WM_COMMAND, so nothing happens and handled stays FALSE.
  if (row == nullptr) return ZDDlgCommand(dialog, message, wParam, lParam, handled);
  if (row->kind != ZD_CTL_RANGE) return ZERR_OK;
  return ZDRangeNotify(dialog, wParam, control, static_cast<const ZDSpinPair*>(row->data), handled);
}

ZERR ZDDlgDestroy(HWND dialog, BOOL* handled) {
  ZDDialogRequest* request = request_of(dialog);
  if (request == nullptr) return ZERR_BAD_POINTER;
  if (request->workingBlock != nullptr) {
    // If the free fails, the pointer is kept and handled stays FALSE. After a successful free it
    // is cleared, so that a second call does not free the block again.
    if (ZERR status = ZCLFree(request->workingBlock)) return status;
    request->workingBlock = nullptr;
  }
  *handled = TRUE;
  return ZERR_OK;
}

}  // namespace zvdlg

using namespace zvdlg;

// The steps' statuses are not passed on to the system; for commands, scrolls and destruction only
// the handled flag decides the return value.
INT_PTR CALLBACK ZDDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      if (ZDDlgInit(dialog, wParam, lParam, &handled) == ZERR_OK) ZDDlg3DMessage(dialog, message, wParam, lParam);
      return TRUE;
    case WM_DESTROY:
      ZDDlgDestroy(dialog, &handled);
      return handled;
    case WM_COMMAND:
      ZDDlgDispatch(dialog, message, wParam, lParam, &handled);
      return handled;
    case WM_HSCROLL:
    case WM_VSCROLL:
      ZDDlgScroll(dialog, message, wParam, lParam, &handled);
      return handled;
    case kHelpRequest:
      return ZDHelpForFocus(dialog, message);
    case WM_SETTEXT:
    case WM_SYSCOLORCHANGE:
    case WM_NCPAINT:
    case WM_NCACTIVATE:
      return ZDDlg3DMessage(dialog, message, wParam, lParam);
    default:
      return FALSE;
  }
}
