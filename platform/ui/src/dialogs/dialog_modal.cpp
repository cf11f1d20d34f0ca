// Modal dialogs: the loop that runs until EndDialog.

#include <algorithm>

#include "dialog_internal.h"
#include "win/error.h"

namespace zwin::ui {
namespace {

// Creates a dialog, then pumps the calling thread's messages until the dialog is marked as ended,
// is gone, or a quit message arrives. DialogBoxParamA looks up a template and passes it to
// DialogBoxIndirectParamA, which creates the window and enters run_modal. EndDialog leaves its
// flag and result in the DialogState; the loop tests the flag and reads the result before it
// destroys the window.
bool ended(HWND dialog) {
  UiLock lock(ui_mutex());
  DialogState* s = dialog_state(dialog);
  return s == nullptr || s->ended;
}

INT_PTR run_modal(HWND dialog, HWND owner) {
  auto thread = current_thread();
  bool disabled_owner = false;
  // An owner that was disabled already is left so at the end; that state belongs to whoever set
  // it.
  if (owner != 0 && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    disabled_owner = true;
  }
  {
    UiLock lock(ui_mutex());
    thread->modal_dialogs.push_back(dialog);
  }
  bool no_idle = (GetWindowLongA(dialog, GWL_STYLE) & DS_NOIDLEMSG) != 0;
  // A procedure that calls EndDialog during WM_INITDIALOG gets its result back without the dialog
  // being shown.
  if (!ended(dialog)) ShowWindow(dialog, SW_SHOW);
  while (!ended(dialog)) {
    MSG msg;
    if (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The thread's loop gets the quit too.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      // The window may belong to another dialog on this thread, whose keys are then handled by
      // that dialog.
      HWND target = dialog_of(msg.hwnd);
      if (target == 0 || !IsDialogMessageA(target, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      continue;
    }
    if (ended(dialog)) break;
    if (owner != 0 && !no_idle) SendMessageA(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, static_cast<LPARAM>(dialog));
    if (automation_modal_idle(dialog)) continue;
    // The idle calls above may have ended the dialog, so the flag is tested again before the
    // thread goes to sleep.
    if (ended(dialog)) break;
    WaitMessage();
  }
  INT_PTR result = 0;
  {
    UiLock lock(ui_mutex());
    std::erase(thread->modal_dialogs, dialog);
    if (DialogState* s = dialog_state(dialog)) result = s->result;
  }
  // The owner comes back before the dialog goes, so that it is activated.
  if (disabled_owner && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    DestroyWindow(dialog);
  }
  if (owner != 0 && IsWindow(owner) && GetActiveWindow() == 0) SetActiveWindow(owner);
  return result;
}

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const ZwinDialogTemplate* tmpl, HWND owner, DLGPROC proc,
                                LPARAM param) {
  // A bad owner gives 0, while a missing template or a failed creation gives -1.
  if (owner != 0 && !IsWindow(owner)) return zwin::fail(ERROR_INVALID_WINDOW_HANDLE), 0;
  if (tmpl == nullptr) return zwin::fail(ERROR_RESOURCE_NAME_NOT_FOUND), -1;
  // The owner of a modal dialog is a top-level window.
  if (owner != 0) owner = GetAncestor(owner, GA_ROOT);
  HWND dialog = create_dialog(instance, tmpl, owner, proc, param, true);
  if (dialog == 0) return -1;
  return run_modal(dialog, owner);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  if (owner != 0 && !IsWindow(owner)) return zwin::fail(ERROR_INVALID_WINDOW_HANDLE), 0;
  const ZwinDialogTemplate* tmpl = zwin_find_dialog_template(instance, name);
  if (tmpl == nullptr) return -1;
  return DialogBoxIndirectParamA(instance, tmpl, owner, proc, param);
}

}  // extern "C"
