// The dialog procedure of table-driven module dialogs.

#include "table_rows.h"

using namespace zd;

namespace {

// Null until start has stored the pointer, since the slot begins as zero. Messages can reach a
// dialog before WM_INITDIALOG, so each caller tests for it.
const ZDModuleDialogRequest* request_of(HWND dialog) {
  return reinterpret_cast<const ZDModuleDialogRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// A row with control id 0 ends the table, and a null row pointer counts as an empty one. If two
// rows share an id, only the first is found.
const ZDModuleTableRow* row_of(const ZDModuleDialogRequest& r, INT controlId) {
  for (const ZDModuleTableRow* row = r.table->rows; row != nullptr && row->controlId != 0; ++row) {
    if (row->controlId == controlId) return row;
  }
  return nullptr;
}

// Loads the controls; the first failure ends the dialog with its status.
INT_PTR start(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const auto* r = reinterpret_cast<const ZDModuleDialogRequest*>(lParam);
  ZERR status = ZERR_OK;
  // The version is checked before a row is read, because the layout of the rows depends on it. The
  // null tests come first so that the table can be looked into at all.
  if (r == nullptr || r->table == nullptr) {
    status = ZERR_BAD_POINTER;
  } else if (r->table->version != ZD_MODULE_TABLE_VERSION) {
    status = kCorrupt;
  }
  if (status == ZERR_OK) {
    // Only the address is kept, so the caller's request must live as long as the dialog. It is
    // stored before the rows are loaded because filling a control can already send WM_COMMAND back
    // here, and command needs the request.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    status = load_rows(dialog, *r);
  }
  INT_PTR answer = TRUE;
  // Runs after the rows are loaded, so the callback finds filled controls and may change them. A
  // failure it returns ends the dialog just as a failed row does.
  if (status == ZERR_OK && r->table->initCallback != nullptr) {
    status = r->table->initCallback(dialog, WM_INITDIALOG, wParam, lParam, &answer);
  }
  if (status == ZERR_OK) status = ZDCenterWindow(dialog, 0);
  if (status != ZERR_OK) {
    EndDialog(dialog, status);
    return TRUE;
  }
  BOOL handled = FALSE;
  ZDDlgDefaultMessage(dialog, WM_INITDIALOG, wParam, lParam, &handled);
  return TRUE;
}

// The row's own handling of its command: the pair routines follow spins,
// trackbars and their edits, a level combo switches its custom number on
// and off.
void row_command(HWND dialog, const ZDModuleDialogRequest& r, const ZDModuleTableRow& row, WPARAM wParam,
                 LPARAM lParam) {
  BOOL handled = FALSE;
  // What data points to depends on the row's kind. The cast holds only for the spin, trackbar and
  // level kinds, so the pointer must not be used in a case for another kind.
  const auto* pairs = static_cast<const ZDSpinPair*>(row.data);
  switch (row.kind) {
    case ZD_ROW_SPIN: ZDSpinNotify(dialog, wParam, lParam, pairs, &handled); break;
    case ZD_ROW_SPIN_EDIT: ZDEditKillFocus(dialog, wParam, lParam, pairs, &handled); break;
    case ZD_ROW_TRACKBAR: ZDRangeNotify(dialog, wParam, static_cast<HWND>(lParam), pairs, &handled); break;
    case ZD_ROW_TRACKBAR_EDIT: ZDRangeKillFocus(dialog, wParam, lParam, pairs, &handled); break;
    case ZD_ROW_LEVEL: {
      LONG choice = 0;
      // Any status but zero leaves the number's controls as they are, for example when the choice
      // can't be read.
      if (pairs == nullptr || ZDGetComboChoice(r.instance, dialog, row.controlId, kLevelChoices, &choice)) break;
      const BOOL custom = choice == ZD_LEVEL_CUSTOM;
      ZDEnableItem(dialog, pairs->editId, custom);
      ZDEnableItem(dialog, pairs->spinId, custom);
      break;
    }
    default: break;
  }
}

INT_PTR command(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const ZDModuleDialogRequest* r = request_of(dialog);
  if (r == nullptr) return FALSE;
  const auto id = static_cast<INT>(LOWORD(wParam));
  const ZDModuleTableRow* row = row_of(*r, id);
  // Looked at before IDOK and IDCANCEL: a row with one of those ids and a callback takes over the
  // button completely, including saving and closing. A row without a callback gives way to the
  // standard handling.
  if (row != nullptr && row->callback != nullptr) {
    INT_PTR answer = FALSE;
    row->callback(dialog, WM_COMMAND, wParam, lParam, &answer);
    return answer;
  }
  if (id == IDOK) {
    // A failed save keeps the dialog open.
    if (save_rows(dialog, *r) == ZERR_OK) EndDialog(dialog, ZERR_OK);
    return TRUE;
  }
  if (id == IDCANCEL) {
    // Nothing is saved here, and kCancelled lets the caller tell this end from a successful OK.
    EndDialog(dialog, kCancelled);
    return TRUE;
  }
  if (row != nullptr) row_command(dialog, *r, *row, wParam, lParam);
  return TRUE;
}

// A trackbar tells its dialog with WM_HSCROLL or WM_VSCROLL, never with
// WM_COMMAND: the row of the trackbar follows it, so that what the user
// drags reaches the edit and, on OK, the module.
INT_PTR scroll(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const ZDModuleDialogRequest* r = request_of(dialog);
  const auto trackbar = static_cast<HWND>(lParam);
  // A scroll message without a window handle comes from a standard scroll bar of the dialog
  // itself. The handle is tested before use, and only direct children of this dialog are followed.
  if (r == nullptr || lParam == 0 || !IsWindow(trackbar) || GetParent(trackbar) != dialog) return FALSE;
  const ZDModuleTableRow* row = row_of(*r, GetDlgCtrlID(trackbar));
  if (row == nullptr || row->kind != ZD_ROW_TRACKBAR) return FALSE;
  BOOL handled = FALSE;
  ZDRangeNotify(dialog, wParam, trackbar, static_cast<const ZDSpinPair*>(row->data), &handled);
  return TRUE;
}

// Gives back the request's working block when the window goes. The const is cast away to clear the
// field, so the request must be a writable object. Clearing it keeps the caller from freeing the
// block a second time.
INT_PTR destroy(HWND dialog) {
  if (const ZDModuleDialogRequest* r = request_of(dialog); r != nullptr && r->workingBlock != nullptr) {
    auto* request = const_cast<ZDModuleDialogRequest*>(r);
    if (ZERR status = ZCLFree(request->workingBlock)) return status;
    request->workingBlock = nullptr;
  }
  EndDialog(dialog, ZERR_OK);
  return TRUE;
}

}  // namespace

// Routes each message to its helper. Answering FALSE leaves a message to the dialog manager, so a
// new message has no effect until it gets a case of its own here.
INT_PTR CALLBACK ZDTableDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      return start(dialog, wParam, lParam);
    case WM_COMMAND:
      return command(dialog, wParam, lParam);
    case WM_HSCROLL:
    case WM_VSCROLL:
      return scroll(dialog, wParam, lParam);
    case ZD_HELP_REQUEST:
      ZDHelpRequest(dialog, message, wParam, lParam, &handled);
      return handled;
    // These are passed on to the shared default routine, and its handled flag decides whether the
    // dialog manager still does its own work.
    case WM_SETTEXT:
    case WM_SYSCOLORCHANGE:
    case WM_NCPAINT:
    case WM_NCACTIVATE:
      ZDDlgDefaultMessage(dialog, message, wParam, lParam, &handled);
      return handled;
    case WM_DESTROY:
      return destroy(dialog);
    default:
      return FALSE;
  }
}

// Saves without closing the dialog, through the same rows as OK. It fails with ZERR_BAD_POINTER as
// long as no request is stored.
ZERR ZDModuleTableSave(HWND dialog) {
  const ZDModuleDialogRequest* r = request_of(dialog);
  if (r == nullptr) return ZERR_BAD_POINTER;
  return save_rows(dialog, *r);
}
