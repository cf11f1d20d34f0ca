// The dialog manager: the default dialog procedure, dialog keys and
// navigation among the controls.

#include <cctype>
#include <cstring>
#include <string>

#include "../message_table.h"
#include "dialog_internal.h"
#include "win/error.h"
#include "win/system.h"

namespace zwin::ui {

namespace {

// Turns keyboard input into focus moves and button presses inside a dialog, and answers the
// messages that a dialog's own procedure leaves over. Keys enter through IsDialogMessageA, which
// hands them to dialog_key; there the target control says through WM_GETDLGCODE which keys it
// keeps, and the rest become WM_NEXTDLGCTL, BM_CLICK or WM_COMMAND. DefDlgProcA runs the dialog's
// procedure first and then looks in kDialogMessages for a handler. Both paths share the
// DialogState (default id, saved focus, font, result), which is read and written under the
// ui_mutex lock; code that must send messages copies what it needs and releases the lock first.
std::vector<HWND> children_of(HWND dialog) {
  std::vector<HWND> out;
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(dialog);
  if (w == nullptr) return out;
  for (Window* c : w->children) out.push_back(c->handle);
  return out;
}

DWORD style_of(HWND w) { return static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)); }

// Looks at the window's own style bits, not those of its parents, so a control inside a hidden
// parent can still count as usable.
bool usable(HWND w) {
  DWORD s = style_of(w);
  return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// With a message, the control can decide about that very key and answer DLGC_WANTMESSAGE; with
// null it just tells what kind of control it is.
UINT dlg_code(HWND w, const MSG* msg) {
  return static_cast<UINT>(SendMessageA(w, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

// Asks the control instead of reading its style, because the low style bits mean different things
// in different window classes.
bool is_push_button(HWND w) {
  UINT code = dlg_code(w, nullptr);
  return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The child of the dialog that holds a window.
HWND direct_child(HWND dialog, HWND w) {
  // Climbs until the parent is the dialog, so focus in the edit part of a combo box gives the
  // combo box. The dialog itself, or a window outside it, runs out of parents and gives 0.
  while (w != 0) {
    HWND parent = GetAncestor(w, GA_PARENT);
    if (parent == dialog) return w;
    w = parent;
  }
  return 0;
}

// The default button: the one DM_SETDEFID named, else a BS_DEFPUSHBUTTON.
int default_id(HWND dialog) {
  // Asked by message, so the dialog's procedure can answer in place of on_get_default_id. An id of
  // 0 stands for no default.
  LRESULT r = SendMessageA(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(r) == DC_HASDEFID) return LOWORD(r);
  return 0;
}

// Push buttons show which one Enter would press.
void show_default(HWND dialog, HWND focus) {
  int def = default_id(dialog);
  bool focus_is_button = focus != 0 && is_push_button(focus);
  for (HWND c : children_of(dialog)) {
    if (!is_push_button(c)) continue;
    // A focused push button takes the mark from the default id. With OK set by DM_SETDEFID and the
    // focus on Cancel, Cancel is marked; once the focus moves to an edit control, OK gets the mark
    // back.
    bool is_default = focus_is_button ? c == focus : GetDlgCtrlID(c) == def;
    DWORD s = style_of(c);
    bool shown = (s & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    // Buttons that already look right get no message, which spares them a needless redraw.
    if (is_default != shown) SendMessageA(c, BM_SETSTYLE, is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

// The dialog must be the control's direct parent for the marks to come out right, since
// show_default visits that window's children and does not descend further. Controls that hold
// editable text get all of it selected, so typing replaces it.
void focus_control(HWND dialog, HWND control) {
  if (control == 0) return;
  SetFocus(control);
  if (dlg_code(control, nullptr) & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
  show_default(dialog, control);
}

// The marked letter of a text, lower case, or 0.
char mnemonic_of(const std::string& text) {
  // Stops one short of the end, so a lone '&' as the last character marks nothing. A doubled '&&'
  // is a literal ampersand and is stepped over: "Save && &Exit" skips the pair at 5 and 6, then
  // finds '&' at 8 and gives 'e'.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

std::string text_of(HWND w) {
  // Text beyond 511 characters is cut off, so a letter marked after that point is not found.
  char buffer[512];
  GetWindowTextA(w, buffer, sizeof buffer);
  return buffer;
}

// A child dialog made to sit inside another (a property sheet's page):
// the keys of the dialog around it reach its controls.
bool nested_dialog(HWND w) {
  DWORD s = style_of(w);
  // The low style bits belong to each window class, so DS_CONTROL proves nothing until is_dialog
  // confirms the window is a dialog.
  return (s & WS_CHILD) && (s & DS_CONTROL) && is_dialog(w);
}

// The controls a dialog's access keys reach, in order: its children, with a
// shown nested dialog standing for its own controls.
std::vector<HWND> access_key_controls(HWND dialog) {
  std::vector<HWND> out;
  for (HWND c : children_of(dialog)) {
    if (!nested_dialog(c)) {
      out.push_back(c);
    } else if (style_of(c) & WS_VISIBLE) {
      // The inner controls take the nested dialog's place in the order, so a label just before the
      // page can pass the focus to the page's first control. A hidden page adds nothing, and its
      // letters stay silent.
      std::vector<HWND> inner = access_key_controls(c);
      out.insert(out.end(), inner.begin(), inner.end());
    }
  }
  return out;
}

// Presses the control whose text marks the letter; true when one did.
bool press_mnemonic(HWND dialog, char key) {
  key = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
  std::vector<HWND> controls = access_key_controls(dialog);
  for (size_t i = 0; i < controls.size(); ++i) {
    HWND c = controls[i];
    if (!(style_of(c) & WS_VISIBLE)) continue;
    UINT code = dlg_code(c, nullptr);
    if (code & DLGC_STATIC) {
      if (mnemonic_of(text_of(c)) != key) continue;
      // A label gives the focus to the control after it.
      for (size_t j = i + 1; j < controls.size(); ++j) {
        // Further labels and hidden or disabled controls are passed over in the search for one
        // that can take the focus.
        if (usable(controls[j]) && !(dlg_code(controls[j], nullptr) & DLGC_STATIC)) {
          // The control may sit in a nested dialog, so its own parent is passed, not the outer
          // dialog; the default marks are then updated among its siblings.
          focus_control(GetAncestor(controls[j], GA_PARENT), controls[j]);
          return true;
        }
      }
      // A matching label with nothing after it to focus still uses up the key.
      return true;
    }
    if (!(code & DLGC_BUTTON) || mnemonic_of(text_of(c)) != key) continue;
    // A disabled button uses up its letter without being pressed, and the search does not go on to
    // a later control with the same letter.
    if (!usable(c)) return true;
    // A push button is just sent the click, while a check box or radio button is given the focus
    // first.
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
      SendMessageA(c, BM_CLICK, 0, 0);
    } else {
      focus_control(GetAncestor(c, GA_PARENT), c);
      SendMessageA(c, BM_CLICK, 0, 0);
    }
    return true;
  }
  return false;
}

void command(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  // A disabled button blocks its command even when the command comes from Enter, Escape or the
  // close box. With no control of that id the command is still sent, with a control handle of 0,
  // so Escape works in a dialog that has no Cancel button.
  if (control != 0 && !IsWindowEnabled(control)) {
    MessageBeep(0);
    return;
  }
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(control));
}

// Dialog keys; true when the key was taken.
bool dialog_key(HWND dialog, MSG* msg) {
  // A false return leaves the key to IsDialogMessageA, which translates and dispatches it like
  // other input.
  HWND focus = GetFocus();
  HWND target = msg->hwnd;
  UINT code = dlg_code(target, msg);
  if (code & DLGC_WANTMESSAGE) return false;
  if (msg->message == WM_SYSCHAR) return press_mnemonic(dialog, static_cast<char>(msg->wParam));
  if (msg->message == WM_CHAR) {
    // Letters without Alt work as access keys just where the control does not want characters: 'y'
    // presses "&Yes" while a button has the focus, but is typed when an edit control has it.
    if (code & DLGC_WANTCHARS) return false;
    char ch = static_cast<char>(msg->wParam);
    if (!std::isalnum(static_cast<unsigned char>(ch))) return false;
    return press_mnemonic(dialog, ch);
  }
  if (msg->message != WM_KEYDOWN) return false;
  // GetKeyState sets the high bit while the key is down, which makes the SHORT negative.
  bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (msg->wParam) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return false;
      // The tab search knows the dialog's direct children, so focus deep inside a composite
      // control is first mapped to the child holding it. If that gives 0, the search starts at the
      // first or last tab stop.
      HWND next = GetNextDlgTabItem(dialog, direct_child(dialog, focus), shift);
      // Sent as a message, not called directly, so the dialog's procedure can see the move and
      // take it over.
      if (next != 0) SendMessageA(dialog, WM_NEXTDLGCTL, static_cast<WPARAM>(next), TRUE);
      return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (code & DLGC_WANTARROWS) return false;
      bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
      HWND from = direct_child(dialog, focus);
      HWND next = GetNextDlgGroupItem(dialog, from, back);
      // A group with one usable member gives the same control back, and then nothing is focused or
      // clicked again.
      if (next != 0 && next != from) {
        focus_control(dialog, next);
        // An auto radio button that gets the focus this way is checked.
        if ((style_of(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON && (dlg_code(next, nullptr) & DLGC_RADIOBUTTON)) {
          SendMessageA(next, BM_CLICK, 0, 0);
        }
      }
      return true;
    }
    case VK_RETURN: {
      // A focused push button wins over the default id, in line with what show_default marks.
      if (focus != 0 && IsChild(dialog, focus) && is_push_button(focus)) {
        command(dialog, GetDlgCtrlID(focus));
        return true;
      }
      int id = default_id(dialog);
      // Without a default the dialog gets IDOK, whether or not it has a control with that id.
      command(dialog, id != 0 ? id : IDOK);
      return true;
    }
    case VK_ESCAPE:
      command(dialog, IDCANCEL);
      return true;
    default:
      return false;
  }
}

bool in_group_start(HWND w) { return (style_of(w) & WS_GROUP) != 0; }

// One message the dialog's own procedure left to the default.
struct DlgCall {
  HWND dialog;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Messages whose answer is what the dialog's procedure returned, not the
// result it set.
bool answers_directly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

LRESULT on_erase_background(DlgCall& c) {
  // Asking through WM_CTLCOLORDLG lets the dialog's procedure choose the background brush; an
  // answer of 0 falls back to the button face colour. For this message wparam carries the device
  // context.
  auto brush = static_cast<HBRUSH>(SendMessageA(c.dialog, WM_CTLCOLORDLG, c.wparam, static_cast<LPARAM>(c.dialog)));
  if (brush == 0) brush = GetSysColorBrush(COLOR_BTNFACE);
  RECT r;
  GetClientRect(c.dialog, &r);
  FillRect(static_cast<HDC>(c.wparam), &r, brush);
  return 1;
}

LRESULT on_close(DlgCall& c) {
  // Closing is treated as Cancel and destroys nothing here. With a disabled Cancel button it
  // merely beeps.
  command(c.dialog, IDCANCEL);
  return 0;
}

// The focus comes back to the control that had it, or to the first tab stop.
LRESULT on_set_focus(DlgCall& c) {
  HWND saved = 0;
  {
    // The handle is copied under the lock, which is released before the calls below send messages
    // into window procedures.
    UiLock lock(ui_mutex());
    if (DialogState* s = dialog_state(c.dialog)) saved = s->saved_focus;
  }
  HWND focus = GetFocus();
  // Focus already on a control inside the dialog is left alone.
  if (focus != 0 && focus != c.dialog && IsChild(c.dialog, focus)) return 0;
  // The saved control may have been destroyed, hidden or disabled in the meantime, so it is
  // checked again before use.
  if (saved == 0 || !IsChild(c.dialog, saved) || !usable(saved)) saved = GetNextDlgTabItem(c.dialog, 0, FALSE);
  if (saved != 0) focus_control(c.dialog, saved);
  return 0;
}

// A dialog made inactive keeps its focused control for its return.
LRESULT on_activate(DlgCall& c) {
  if (LOWORD(c.wparam) != WA_INACTIVE) return on_set_focus(c);
  HWND focus = GetFocus();
  UiLock lock(ui_mutex());
  // A focus outside the dialog is not recorded, and the control saved earlier stays.
  if (DialogState* s = dialog_state(c.dialog); s != nullptr && focus != 0 && IsChild(c.dialog, focus)) {
    s->saved_focus = focus;
  }
  return 0;
}

LRESULT on_next_control(DlgCall& c) {
  HWND target;
  // The message has two forms. With a nonzero low word in lparam, wparam is the handle of the
  // control to focus; otherwise a nonzero wparam means the previous tab stop and zero the next.
  if (LOWORD(c.lparam)) {
    target = static_cast<HWND>(c.wparam);
  } else {
    HWND from = direct_child(c.dialog, GetFocus());
    target = GetNextDlgTabItem(c.dialog, from, c.wparam != 0);
  }
  if (target != 0 && IsChild(c.dialog, target)) focus_control(c.dialog, target);
  return 0;
}

LRESULT on_get_default_id(DlgCall& c) {
  int id = 0;
  {
    UiLock lock(ui_mutex());
    if (DialogState* s = dialog_state(c.dialog)) id = s->default_id;
  }
  // An id from DM_SETDEFID goes before button styles. The high word DC_HASDEFID is what default_id
  // checks before it believes the low word.
  if (id != 0) return MAKELONG(id, DC_HASDEFID);
  for (HWND child : children_of(c.dialog)) {
    if ((style_of(child) & BS_TYPEMASK) == BS_DEFPUSHBUTTON && is_push_button(child)) {
      return MAKELONG(GetDlgCtrlID(child), DC_HASDEFID);
    }
  }
  return 0;
}

LRESULT on_set_default_id(DlgCall& c) {
  {
    UiLock lock(ui_mutex());
    if (DialogState* s = dialog_state(c.dialog)) s->default_id = static_cast<int>(c.wparam);
  }
  HWND focus = GetFocus();
  // A focused push button keeps the mark even though the default id has changed; with 0,
  // show_default marks the new default. Storing id 0 returns on_get_default_id to its search by
  // button style.
  show_default(c.dialog, focus != 0 && IsChild(c.dialog, focus) && is_push_button(focus) ? focus : 0);
  return TRUE;
}

LRESULT on_get_font(DlgCall& c) {
  UiLock lock(ui_mutex());
  DialogState* s = dialog_state(c.dialog);
  return s != nullptr ? static_cast<LRESULT>(s->font) : 0;
}

LRESULT on_set_font(DlgCall& c) {
  UiLock lock(ui_mutex());
  if (DialogState* s = dialog_state(c.dialog)) {
    // Just a font the dialog owns is deleted here; a caller's font stays the caller's. Setting the
    // same handle again keeps the ownership, so on_nc_destroy still frees it.
    if (s->own_font && s->font != static_cast<HFONT>(c.wparam)) {
      // A font set from outside replaces the template's own.
      DeleteObject(s->font);
      s->own_font = false;
    }
    s->font = static_cast<HFONT>(c.wparam);
  }
  return 0;
}

LRESULT on_nc_destroy(DlgCall& c) {
  HFONT font = 0;
  {
    UiLock lock(ui_mutex());
    if (DialogState* s = dialog_state(c.dialog); s != nullptr && s->own_font) {
      font = s->font;
      // Ownership is given up under the lock before the font is deleted, so a second pass cannot
      // delete it twice.
      s->own_font = false;
    }
  }
  if (font != 0) DeleteObject(font);
  return DefWindowProcA(c.dialog, c.message, c.wparam, c.lparam);
}

// Ends a message with 0 where a missing table entry would pass it to DefWindowProcA.
LRESULT answer_nothing(DlgCall&) { return 0; }

constexpr MessageHandler<DlgCall> kDialogMessages[] = {
    {WM_ERASEBKGND, on_erase_background},
    {WM_CLOSE, on_close},
    {WM_ACTIVATE, on_activate},
    {WM_SETFOCUS, on_set_focus},
    {WM_NEXTDLGCTL, on_next_control},
    {DM_GETDEFID, on_get_default_id},
    {DM_SETDEFID, on_set_default_id},
    {WM_GETFONT, on_get_font},
    {WM_SETFONT, on_set_font},
    {WM_NCDESTROY, on_nc_destroy},
    {WM_SHOWWINDOW, answer_nothing},
    {WM_ENTERIDLE, answer_nothing},
    {WM_COMMAND, answer_nothing},
    {WM_INITDIALOG, answer_nothing},
};

}  // namespace

// Climbs from the window to its parents and keeps the last dialog met, so a control on a wizard
// page gives the whole sheet and not the page. The climb ends after the first window without
// WS_CHILD, so an owner's dialog is not reached. Gives 0 when no dialog is found.
HWND dialog_of(HWND window) {
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(window);
  HWND found = 0;
  for (; w != nullptr && w != desktop(); w = w->parent) {
    if (dialog_state(w->handle) != nullptr) found = w->handle;
    if (!(w->style & WS_CHILD)) break;
  }
  return found;
}

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
  // Cleared before the call so that a result left by an earlier message is not returned for this
  // one.
  SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
  INT_PTR handled = proc != nullptr ? proc(dialog, message, wparam, lparam) : 0;
  // The procedure may have destroyed the dialog, and then neither its window data nor the default
  // handlers may be used.
  if (!IsWindow(dialog)) return handled;
  // For most messages a nonzero return just means "handled", and the real answer is the one stored
  // in DWLP_MSGRESULT.
  if (handled != 0) return answers_directly(message) ? handled : GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
  auto handle = handler_for(kDialogMessages, message);
  if (handle == nullptr) return DefWindowProcA(dialog, message, wparam, lparam);
  DlgCall call{dialog, message, wparam, lparam};
  return handle(call);
}

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
  if (msg == nullptr || dialog == 0) return FALSE;
  // A message for some other window is refused, and the caller has to dispatch it.
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (key && dialog_key(dialog, msg)) return TRUE;
  // Messages that are not dialog keys are dispatched here, so after TRUE the caller must not
  // dispatch them again. Translating a key press also posts the WM_CHAR or WM_SYSCHAR that later
  // brings access keys to dialog_key.
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

// Records the result and the end but does not destroy the window. For a modal dialog run_modal
// notices the flag, reads the result and destroys it; a modeless one is just hidden.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  bool modal;
  std::shared_ptr<ThreadState> thread;
  {
    UiLock lock(ui_mutex());
    DialogState* s = dialog_state(dialog);
    if (s == nullptr) return zwin::fail(ERROR_INVALID_WINDOW_HANDLE);
    s->ended = true;
    s->result = result;
    modal = s->modal;
    // The shared pointer keeps the thread's state alive after the lock is released, until it has
    // been woken.
    if (Window* w = window_of_quiet(dialog)) thread = w->thread.lock();
  }
  if (!modal) {
    ShowWindow(dialog, SW_HIDE);
  } else if (thread) {
    // The loop waits for messages; tell it to look again.
    wake_thread(*thread);
  }
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all = children_of(dialog);
  std::vector<HWND> stops;
  for (HWND c : all) {
    if (usable(c) && (style_of(c) & WS_TABSTOP)) stops.push_back(c);
  }
  if (stops.empty()) return 0;
  if (control == 0) return previous ? stops.back() : stops.front();
  // From the control's place among all children, go on to the next stop.
  auto at = std::find(all.begin(), all.end(), control);
  if (at == all.end()) return previous ? stops.back() : stops.front();
  size_t n = all.size();
  size_t i = static_cast<size_t>(at - all.begin());
  // Steps around all children in a ring. With tab stops at 0 and 2 of three children, going on
  // from 2 tries (2 + 1) % 3 = 0, and going back from 0 tries (0 + 3 - 1) % 3 = 2. The last step
  // lands on the starting control, so a sole tab stop finds itself.
  for (size_t step = 1; step <= n; ++step) {
    size_t k = previous ? (i + n - step) % n : (i + step) % n;
    HWND c = all[k];
    if (usable(c) && (style_of(c) & WS_TABSTOP)) return c;
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all = children_of(dialog);
  auto at = std::find(all.begin(), all.end(), control);
  // A control that is not a direct child, or 0, has no group, so the first or last tab stop is
  // given instead.
  if (at == all.end()) return GetNextDlgTabItem(dialog, 0, previous);
  // The group runs from a WS_GROUP control to the control before the next one.
  size_t i = static_cast<size_t>(at - all.begin());
  size_t start = i;
  while (start > 0 && !in_group_start(all[start])) --start;
  size_t end = i + 1;
  while (end < all.size() && !in_group_start(all[end])) ++end;
  size_t n = end - start;
  for (size_t step = 1; step <= n; ++step) {
    // The same ring, kept inside the group. For a group at 2 to 4, going on from 4 gives 2 + (2 +
    // 1) % 3 = 2, and going back from 2 gives 2 + (0 + 3 - 1) % 3 = 4.
    size_t k = previous ? start + (i - start + n - step) % n : start + (i - start + step) % n;
    if (usable(all[k])) return all[k];
  }
  return control;
}

}  // extern "C"
