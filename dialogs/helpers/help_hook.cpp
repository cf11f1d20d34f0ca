// F1 in module dialogs: a keyboard hook of the dialog's thread turns the key
// into a help request, which opens the module's help file at the control
// that has the focus.

#include "internal.h"

using namespace zd;

namespace {

// Bit 31 of a key's data: the key is going up.
constexpr LPARAM kKeyUp = static_cast<LPARAM>(1) << 31;

// The module's text setting `id`, read through the request's procedure.
ZERR module_text(const ZDModuleDialogRequest& request, DWORD id, char (&text)[ZPM_FILENAME_SIZE]) {
  if (request.proc == nullptr) return ZERR_BAD_POINTER;
  return request.proc(request.module, ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(text), sizeof text);
}

// The child of the dialog that holds the window (the window itself, or the
// control it is part of).
HWND control_of(HWND dialog, HWND window) {
  while (window != 0 && GetParent(window) != dialog) window = GetParent(window);
  return window;
}

}  // namespace

LRESULT CALLBACK ZDHelpKeyHook(int code, WPARAM key, LPARAM keyData) {
  if (code < 0 || key != VK_F1 || (keyData & kKeyUp) != 0) return 0;
  SendMessageA(GetActiveWindow(), ZD_HELP_REQUEST, 0, 0);
  return 1;
}

ZERR ZDHelpHookInstall(ZDModuleDialogRequest* request) {
  if (request == nullptr) return ZERR_BAD_POINTER;
  char file[ZPM_FILENAME_SIZE] = "";
  if (ZERR status = module_text(*request, ZPM_SET_FILENAME, file)) return status;
  DWORD thread = 0;
  ZCLGetProcessInfo(nullptr, &thread);
  HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, ZDHelpKeyHook, GetModuleHandleA(file), thread);
  if (hook == 0) return ZERR_GENERAL;
  request->helpHook = hook;
  return ZERR_OK;
}

ZERR ZDHelpHookRemove(ZDModuleDialogRequest* request) {
  if (request == nullptr) return ZERR_BAD_POINTER;
  if (request->helpHook == 0) return ZERR_BAD_HANDLE;
  UnhookWindowsHookEx(request->helpHook);
  request->helpHook = 0;
  return ZERR_OK;
}

ZERR ZDHelpRequest(HWND dialog, UINT message, WPARAM, LPARAM, BOOL* handled) {
  if (handled == nullptr) return ZERR_BAD_POINTER;
  *handled = FALSE;
  if (message != ZD_HELP_REQUEST) return ZERR_OK;
  const auto* request = reinterpret_cast<const ZDModuleDialogRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (request == nullptr) return ZERR_BAD_POINTER;
  *handled = TRUE;
  HWND focus = control_of(dialog, GetFocus());
  if (focus == 0) return ZERR_OK;
  DWORD context = static_cast<DWORD>(GetDlgCtrlID(focus));
  if (context == IDOK || context == IDCANCEL) context = request->resourceId;
  char file[ZPM_FILENAME_SIZE] = "";
  if (ZERR status = module_text(*request, ZPM_SET_HELP_FILE, file)) return status;
  WinHelpA(dialog, file, HELP_CONTEXT, context);
  return ZERR_OK;
}
