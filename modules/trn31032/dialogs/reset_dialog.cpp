// The module's Reset dialog (resource 2100): the board load of a reset with
// a line of progress and a gauge, under the module's fixed caption, product
// and version. It closes by itself after a successful load; a failed load
// shows the step that failed and waits for Cancel.

#include <algorithm>
#include <string>

#include "board/reset_describe.h"
#include "dialogs/dialogs.h"
#include "pipeline/connection.h"
#include "zcl310.h"
#include "zdhelpers.h"

// The line descriptions are the dialog library's, compiled in; they load
// their texts from the module's own string table.
namespace zvdlg {
HINSTANCE instance() { return trn::module_instance(); }
}  // namespace zvdlg

namespace trn {
namespace {

using namespace reset_dialog;

constexpr ZERR kCancelled = -52;
constexpr UINT kRunLoad = WM_USER + 1;
constexpr UINT_PTR kCloseTimer = 600;
constexpr COLORREF kFill = 0xFF0000;
constexpr COLORREF kBackground = 0xFF8080;
constexpr char kCaption[] = "Load Firmware";
constexpr char kProductText[] = "Torrent Hardware ZPM";
constexpr char kVersionText[] = "V1.03.74";

// One reset: the instance, its script and the load's result.
struct ResetRun {
  TrnInstance* self;
  const char* script;
  ZERR result;
};

ResetRun* run_of(HWND dialog) {
  const auto* r = reinterpret_cast<const ZDModuleDialogRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
  return r != nullptr ? reinterpret_cast<ResetRun*>(r->value) : nullptr;
}

std::string text_of(UINT id) {
  char text[256] = "";
  LoadStringA(module_instance(), id, text, sizeof text);
  return text;
}

ZERR WINAPI progress(DWORD_PTR value, LPCSTR line, DWORD percent) {
  const auto dialog = static_cast<HWND>(value);
  if (ZCLIsValidDataPtr(line, 0xFFFF, ZCL_PTR_STRING)) {
    const std::string shown = text_of(kResetting) + "\n" + zvdlg::describe_line(line);
    SetDlgItemTextA(dialog, kStatus, shown.c_str());
  }
  SendDlgItemMessageA(dialog, kGauge, ZVG_SETPOS, std::min<DWORD>(percent, 100), 0);
  return ZERR_OK;
}

// The load, and what the dialog shows after it.
void run_load(HWND dialog, ResetRun& run) {
  std::string failed;
  run.result = reset_work(*run.self, run.script, progress, static_cast<DWORD_PTR>(dialog), &failed);
  ShowWindow(GetDlgItem(dialog, kGauge), SW_HIDE);
  std::string shown;
  if (run.result == ZERR_OK) {
    shown = text_of(kLoaded);
  } else if (failed.empty()) {
    char message[80] = "";
    ZCLGetZERRStatusText(run.result, message, sizeof message, nullptr);
    shown = std::string(message) + "\n";
  } else {
    shown = text_of(kAborted) + "\n" + zvdlg::describe_line(failed.c_str());
  }
  SetDlgItemTextA(dialog, kStatus, shown.c_str());
  const HWND button = GetDlgItem(dialog, run.result == ZERR_OK ? IDOK : IDCANCEL);
  ShowWindow(button, SW_SHOW);
  EnableWindow(button, TRUE);
  SetFocus(button);
  if (run.result == ZERR_OK) SetTimer(dialog, kCloseTimer, 0, nullptr);
}

INT_PTR init(HWND dialog, LPARAM lParam) {
  SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  const HWND gauge = GetDlgItem(dialog, kGauge);
  if (run_of(dialog) == nullptr || gauge == 0) {
    EndDialog(dialog, ZERR_BAD_POINTER);
    return TRUE;
  }
  SetWindowTextA(dialog, kCaption);
  SetDlgItemTextA(dialog, kProduct, kProductText);
  SetDlgItemTextA(dialog, kVersion, kVersionText);
  SetDlgItemTextA(dialog, kStatus, "");
  SendMessageA(gauge, ZVG_SETORIENT, ZVG_FILL_LEFT, 0);
  SendMessageA(gauge, ZVG_SETEXTRA2, 1, 0);
  SendMessageA(gauge, ZVG_SETEXTRA1, 2, 0);
  SendMessageA(gauge, ZVG_SETFILLCOLOR, 0, static_cast<LPARAM>(kFill));
  SendMessageA(gauge, ZVG_SETBKCOLOR, 0, static_cast<LPARAM>(kBackground));
  PostMessageA(dialog, kRunLoad, 0, 0);
  ZDCenterWindow(dialog, 0);
  return TRUE;
}

INT_PTR CALLBACK ResetProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return init(dialog, lParam);
  ResetRun* run = run_of(dialog);
  if (run == nullptr) return FALSE;
  switch (message) {
    case kRunLoad:
      run_load(dialog, *run);
      return TRUE;
    case WM_TIMER:
      if (wParam != kCloseTimer) return FALSE;
      KillTimer(dialog, kCloseTimer);
      SendMessageA(dialog, WM_COMMAND, IDOK, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
      KillTimer(dialog, kCloseTimer);
      EndDialog(dialog, run->result);
      return TRUE;
    default:
      return FALSE;
  }
}

// The dialog runner asks the module for its library instance; the rest of
// the module is not reached from this dialog.
ZERR WINAPI instance_proc(void*, DWORD message, DWORD id, LONG, DWORD_PTR value, DWORD size) {
  if (message != ZPM_MSG_GET || id != ZPM_SET_PROCESS_DLL || size < sizeof(DWORD) || value == 0) {
    return ZERR_NOT_CAPABLE;
  }
  *reinterpret_cast<DWORD*>(value) = module_instance();
  return ZERR_OK;
}

}  // namespace

ZERR reset_with_dialog(TrnInstance& self, const char* script) {
  // A dialog ended before its load ran reports the cancel, never success.
  ResetRun run{&self, script, kCancelled};
  return ZDModuleDialog(&self, instance_proc, ResetProc, GetFocus(), kDialog, reinterpret_cast<LPARAM>(&run));
}

}  // namespace trn
