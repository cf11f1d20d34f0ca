// The Reset dialog (dialog 12): runs a board command script through the
// board load with a line of progress and a gauge, then reports success or
// the step that failed, and closes itself after a delay on success.

#include <algorithm>
#include <string>

#include "board/reset_describe.h"
#include "frame/frame.h"
#include "resources/resources.h"
#include "zcl310.h"
#include "zrq310.h"

namespace zvdlg {
namespace {

using namespace reset;

// Posted by init so that the load starts from the message queue, after WM_INITDIALOG has returned,
// and not inside it.
constexpr UINT kRunLoad = WM_USER + 1;
// The timer's identifier, not its interval; the interval comes from the request's delay.
constexpr UINT_PTR kCloseTimer = 600;
// Passed to the load as the size of the buffer, so each failedLine array has to be declared with
// it.
constexpr DWORD kFailedLineRoom = 80;
// A COLORREF holds blue in its high byte, then green and red: the fill is pure blue and the
// background a light blue.
constexpr COLORREF kFill = 0xFF0000;
constexpr COLORREF kBackground = 0xFF8080;

const ZDResetRequest* reset_request(const ZDDialogRequest& r) {
  return reinterpret_cast<const ZDResetRequest*>(r.callerValue);
}

// The load's result lives in the request's working-block word.
void keep_result(ZDDialogRequest& r, ZERR result) {
  // Widened through intptr_t so that a negative status keeps its sign on the way into the pointer
  // and back.
  r.workingBlock = reinterpret_cast<void*>(static_cast<intptr_t>(result));
}
ZERR kept_result(const ZDDialogRequest& r) {
  return static_cast<ZERR>(reinterpret_cast<intptr_t>(r.workingBlock));
}

ZERR board_load(const ZDDialogRequest& r, HWND dialog, ZVLoadProgress progress, char* failedLine) {
  const ZDResetRequest* reset = reset_request(r);
  if (reset == nullptr) return kNullPointer;
  // The dialog handle travels as the progress value, which ResetDialogUpdate turns back into a
  // window. `progress` is null when no window is to be shown.
  return ZVBoardLoad(r.handle, progress, static_cast<DWORD_PTR>(dialog), reset->script, reset->length, failedLine,
                     kFailedLineRoom);
}

std::string text_of(UINT id) {
  char text[256] = "";
  LoadStringA(instance(), id, text, sizeof text);
  return text;
}

// Runs the load, showing what failed in the status text.
ZERR run_load(HWND dialog, const ZDDialogRequest& r) {
  char failedLine[kFailedLineRoom] = "";
  const ZERR status = board_load(r, dialog, ResetDialogUpdate, failedLine);
  if (status == ZERR_OK) return ZERR_OK;
  std::string shown;
  // An empty line means that the load named no failing step, so the status's own text is shown.
  // Otherwise the script line is described in the same words as during progress.
  if (failedLine[0] == '\0') {
    char message[80] = "";
    ZCLGetZERRStatusText(status, message, sizeof message, nullptr);
    shown = std::string(message) + "\n";
  } else {
    shown = text_of(kAborted) + "\n" + describe_line(failedLine);
  }
  ZDSetItemText(dialog, kStatus, shown.c_str());
  return status;
}

ZERR finish(HWND dialog, ZDDialogRequest& r, ZERR result) {
  if (GetDlgItem(dialog, kGauge) == 0) {
    ZDStatusBox(kCorrupt);
    return kCorrupt;
  }
  ShowWindow(GetDlgItem(dialog, kGauge), SW_HIDE);
  if (result == ZERR_OK) ZDSetItemText(dialog, kStatus, text_of(kLoaded).c_str());
  // Only the button that fits the result is shown, enabled and focused: OK after success, Cancel
  // after a failure. On failure the status text written by run_load stays as it is.
  const HWND button = GetDlgItem(dialog, result == ZERR_OK ? IDOK : IDCANCEL);
  ShowWindow(button, SW_SHOW);
  EnableWindow(button, TRUE);
  SetFocus(button);
  const ZDResetRequest* reset = reset_request(r);
  if (reset == nullptr) return kNullPointer;
  // A negative delay keeps the dialog open until the user closes it, and so does a failed load. A
  // delay of 5 sets the timer to 5000 milliseconds; closeTimer records that `end` has a timer to
  // kill.
  if (result == ZERR_OK && reset->delay >= 0) {
    r.closeTimer = 1;
    SetTimer(dialog, kCloseTimer, static_cast<UINT>(reset->delay) * 1000u, nullptr);
  }
  return ZERR_OK;
}

ZERR prepare(HWND dialog, const ZDDialogRequest& r) {
  ZDSetWindowText(dialog, r.caption);
  ZDSetItemText(dialog, kProduct, r.product);
  ZDSetItemText(dialog, kVersion, r.version);
  ZDSetItemText(dialog, kStatus, "");
  const HWND gauge = GetDlgItem(dialog, kGauge);
  // finish and the progress updates need the gauge too, so a dialog without it ends here, before
  // any load is started.
  if (gauge == 0) return kCorrupt;
  SendMessageA(gauge, ZVG_SETORIENT, ZVG_FILL_LEFT, 0);
  SendMessageA(gauge, ZVG_SETEXTRA2, 1, 0);
  SendMessageA(gauge, ZVG_SETEXTRA1, 2, 0);
  SendMessageA(gauge, ZVG_SETFILLCOLOR, 0, static_cast<LPARAM>(kFill));
  SendMessageA(gauge, ZVG_SETBKCOLOR, 0, static_cast<LPARAM>(kBackground));
  return ZERR_OK;
}

INT_PTR init(HWND dialog, LPARAM lParam) {
  auto* r = reinterpret_cast<ZDDialogRequest*>(lParam);
  if (r == nullptr) {
    EndDialog(dialog, ZERR_OK);
    return TRUE;
  }
  // Cleared first, so that a value left in the request cannot make `end` kill a timer that was not
  // set.
  r->closeTimer = 0;
  SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  const ZDResetRequest* reset = reset_request(*r);
  // The load runs right here, without progress, and its status becomes the dialog's result. The
  // failed line is received but not shown.
  if (reset != nullptr && reset->delay == ZD_RESET_NO_WINDOW) {
    char failedLine[kFailedLineRoom] = "";
    EndDialog(dialog, board_load(*r, dialog, nullptr, failedLine));
    return TRUE;
  }
  if (ZERR status = prepare(dialog, *r)) {
    EndDialog(dialog, status);
    return TRUE;
  }
  PostMessageA(dialog, kRunLoad, 0, 0);
  ZDCenterWindow(dialog, 0);
  return TRUE;
}

INT_PTR end(HWND dialog, const ZDDialogRequest& r) {
  if (r.closeTimer != 0) KillTimer(dialog, kCloseTimer);
  // The result is the load's, whichever button closed the dialog. The low word is read as signed,
  // so -61, kept as 0xFFC3 in that word, comes back as -61.
  EndDialog(dialog, static_cast<SHORT>(LOWORD(kept_result(r))));
  return TRUE;
}

}  // namespace
}  // namespace zvdlg

using namespace zvdlg;

ZERR WINAPI ResetDialogUpdate(DWORD_PTR value, LPCSTR line, DWORD percent) {
  const auto dialog = static_cast<HWND>(value);
  // Without a readable line the status text stays as it was and only the gauge moves.
  if (ZCLIsValidDataPtr(line, 0xFFFF, ZCL_PTR_STRING)) {
    const std::string shown = text_of(kResetting) + "\n" + describe_line(line);
    ZDSetItemText(dialog, kStatus, shown.c_str());
  }
  // Values above 100 are held at 100, so 130 shows a full gauge.
  SendDlgItemMessageA(dialog, kGauge, ZVG_SETPOS, std::min<DWORD>(percent, 100), 0);
  return ZERR_OK;
}

INT_PTR CALLBACK ResetProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ZDDialogRequest* r = request_of(dialog);
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      return init(dialog, lParam);
    case kRunLoad:
      if (r == nullptr) break;
      // The result is stored before finish enables a button or starts the timer, since `end` reads
      // it from the request when either closes the dialog.
      keep_result(*r, run_load(dialog, *r));
      finish(dialog, *r, kept_result(*r));
      handled = TRUE;
      break;
    case WM_TIMER:
      if (wParam != kCloseTimer) break;
      // Takes the same path as a press of OK, so `end` also kills the timer, which would otherwise
      // keep firing.
      SendMessageA(dialog, WM_COMMAND, IDOK, 0);
      handled = TRUE;
      break;
    case WM_COMMAND:
      if (r != nullptr && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) handled = end(dialog, *r);
      break;
    default:
      break;
  }
  // The single | evaluates both sides, so ZDDefaultMessage also sees the messages handled above;
  // with || it would be skipped for them.
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}
