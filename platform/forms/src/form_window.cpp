// The form's window procedure: one small handler per message, and the
// thread's keyboard hook that gives forms their keys first.

#include <cctype>
#include <functional>

#include "form_internal.h"
#include "win/forms/form.h"
#include "win/forms/menu.h"

namespace zwin::forms {
namespace {

// Turns window messages and keystrokes into form events. WindowProc finds the form from the
// window's token and passes the message to handle, which routes notifications to controls and
// fires the form's own events. Keys take another path: keyboard_hook sees them before the focused
// window does, and preview_key offers them in turn to the KeyPreview handlers, menu shortcuts,
// help, default buttons and access keys. Controls are looked up with each_control, a walk that
// stops at the first match. The screen pointer is shared by all forms and overrides theirs.
int screen_pointer = vbDefault;

// 0 means there is no cursor to set, as for vbDefault or an unknown value, and also for vbCustom
// without an icon. Callers choose the fallback.
HCURSOR cursor_of(int pointer, HCURSOR custom) {
  switch (pointer) {
    case vbHourglass:
      return LoadCursor(0, IDC_WAIT);
    case vbSizeAll:
      return LoadCursor(0, IDC_SIZEALL);
    case vbCrosshair:
      return LoadCursor(0, IDC_CROSS);
    case vbIbeam:
      return LoadCursor(0, IDC_IBEAM);
    case vbCustom:
      return custom;
    case vbArrow:
      return LoadCursor(0, IDC_ARROW);
    default:
      return 0;
  }
}

int shift_state() {
  int shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= vbShiftMask;
  if (GetKeyState(VK_CONTROL) < 0) shift |= vbCtrlMask;
  if (GetKeyState(VK_MENU) < 0) shift |= vbAltMask;
  return shift;
}


// IsWindowVisible also looks at the parents, so a control in a hidden container is not usable, nor
// is one without a window.
bool usable(const Control& c) { return c.hwnd() != 0 && IsWindowVisible(c.hwnd()) && IsWindowEnabled(c.hwnd()); }

HHOOK& thread_hook() {
  static thread_local HHOOK hook = 0;
  return hook;
}

LRESULT CALLBACK keyboard_hook(int code, WPARAM wparam, LPARAM lparam) {
  // HC_NOREMOVE calls only peek at a key that stays in the queue, so acting on them could run the
  // handlers twice for one key.
  if (code == HC_ACTION) {
    const HWND focus = GetFocus();
    if (Form* form = Form::of(focus != 0 ? focus : GetForegroundWindow())) {
      int key = static_cast<int>(wparam);
      const UINT message = (lparam & 0x80000000) != 0 ? WM_KEYUP : WM_KEYDOWN;
      if (form->preview_key(message, key)) return 1;
    }
  }
  return CallNextHookEx(thread_hook(), code, wparam, lparam);
}

}  // namespace

// Every control of a surface and of the surfaces inside it.
void each_control(Surface& surface, const std::function<bool(Control&)>& visit, bool* stop) {
  // Copies the list, and visits a control before those inside it. The caller must start with *stop
  // false; a nested call that finds its match sets it, which ends the outer loops too.
  const std::vector<Control*> now = surface.controls();
  for (Control* c : now) {
    if (*stop) return;
    if (visit(*c)) {
      *stop = true;
      return;
    }
    if (Surface* inner = c->as_surface()) each_control(*inner, visit, stop);
  }
}

Control* find_control(Surface& surface, HWND window) {
  Control* found = nullptr;
  bool stop = false;
  each_control(
      surface,
      [&](Control& c) {
        // The window looked for must not be 0, or a control without a window would match.
        if (c.hwnd() != window) return false;
        found = &c;
        return true;
      },
      &stop);
  return found;
}

void install_keyboard_hook() {
  if (thread_hook() == 0) thread_hook() = SetWindowsHookExA(WH_KEYBOARD, &keyboard_hook, 0, GetCurrentThreadId());
}

std::vector<HWND> disable_other_windows(HWND keep) {
  struct Walk {
    HWND keep;
    std::vector<HWND> disabled;
  } walk{keep, {}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM p) -> BOOL {
        auto* walk = reinterpret_cast<Walk*>(p);
        if (w != walk->keep && IsWindowVisible(w) && IsWindowEnabled(w)) {
          EnableWindow(w, FALSE);
          walk->disabled.push_back(w);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  return walk.disabled;
}

void SetScreenMousePointer(int pointer) {
  screen_pointer = pointer;
  const HCURSOR c = cursor_of(pointer, 0);
  // Takes effect without waiting for the mouse to move. For vbDefault the arrow stands in until a
  // WM_SETCURSOR chooses again.
  SetCursor(c != 0 ? c : LoadCursor(0, IDC_ARROW));
}

int ScreenMousePointer() { return screen_pointer; }

// True makes the hook drop the key, so the focused window does not get it. A KeyPreview handler
// comes first and can use up the key by setting it to 0; any other new value is what the later
// steps see.
bool Form::preview_key(UINT message, int& key) {
  if (!loaded_) return false;
  if (KeyPreview) {
    const int shift = shift_state();
    if (message == WM_KEYDOWN && OnKeyDown) OnKeyDown(key, shift);
    if (message == WM_KEYUP && OnKeyUp) OnKeyUp(key, shift);
    if (key == 0) return true;
  }
  if (message != WM_KEYDOWN) return false;
  // A menu item's shortcut comes before the form's own keys (F1 too).
  if (menu_bar_ != nullptr && menu_bar_->run_shortcut(key, shift_state())) return true;
  if (key == VK_F1) {
    fire_help();
    return true;
  }
  if (key == VK_RETURN || key == VK_ESCAPE) return click_default(key == VK_ESCAPE);
  // Virtual keys for letters are the uppercase ASCII codes: Alt+S arrives as 0x53 and is looked up
  // as 's'.
  if (GetKeyState(VK_MENU) < 0 && std::isalnum(key)) return click_access_key(static_cast<char>(std::tolower(key)));
  return false;
}

void Form::fire_help() {
  if (App::HelpFile.empty()) return;
  long context = 0;
  // The focused control, else the first container up its chain with a topic.
  for (HWND w = GetFocus(); w != 0 && w != window_ && context == 0; w = GetParent(w)) {
    bool stop = false;
    each_control(
        *this,
        [&](Control& c) {
          if (c.hwnd() != w) return false;
          context = c.HelpContextID;
          return true;
        },
        &stop);
  }
  if (context == 0) context = HelpContextID;
  WinHelpA(window_, App::HelpFile.c_str(), context != 0 ? HELP_CONTEXT : HELP_CONTENTS, static_cast<ULONG_PTR>(context));
}

bool Form::click_default(bool cancel) {
  // A focused button takes Enter itself.
  if (!cancel) {
    char name[32] = "";
    GetClassNameA(GetFocus(), name, sizeof name);
    // The low four bits of a button's style are its kind: 0 and 1 are push buttons, which keep
    // Enter. A check box with 3 there does not, so the default button is pressed.
    if (std::string_view(name) == "Button" && (GetWindowLongA(GetFocus(), GWL_STYLE) & 0xF) <= 1) return false;
  }
  Control* target = nullptr;
  bool stop = false;
  each_control(
      *this,
      [&](Control& c) {
        if (!usable(c) || !(cancel ? c.cancel_button() : c.default_button())) return false;
        target = &c;
        return true;
      },
      &stop);
  if (target == nullptr) return false;
  // Pressed after the walk is over, since a handler may change the controls.
  target->press();
  return true;
}

bool Form::click_access_key(char letter) {
  Control* target = nullptr;
  bool stop = false;
  each_control(
      *this,
      [&](Control& c) {
        if (!usable(c) || c.access_key() != letter) return false;
        target = &c;
        return true;
      },
      &stop);
  if (target == nullptr) return false;
  target->SetFocus();
  target->press();
  return true;
}

// The screen's pointer over everything; else the pointer of the form's
// control under the mouse, or the form's own where that has none.
bool Form::on_setcursor(HWND under) {
  int pointer = screen_pointer;
  HCURSOR custom = 0;
  const Control* control = under != window_ ? find_control(*this, under) : nullptr;
  if (pointer == vbDefault && control != nullptr && control->MousePointer() != vbDefault) {
    pointer = control->MousePointer();
    custom = control->MouseIcon();
  } else if (pointer == vbDefault) {
    pointer = pointer_;
    custom = custom_cursor_;
  }
  const HCURSOR c = cursor_of(pointer, custom);
  if (c == 0) return false;
  SetCursor(c);
  return true;
}

void Form::on_size() {
  if (menu_bar_ != nullptr) menu_bar_->layout();
  // Aligned controls (the status bar) follow the client area first.
  const std::vector<Control*> now = controls();
  for (Control* c : now) c->on_parent_message(WM_SIZE, 0, 0, nullptr);
  if (loaded_ && OnResize) {
    // A resize while hidden does not count, so the first Show still fires OnResize.
    resized_once_ = IsWindowVisible(window_) || resized_once_;
    OnResize();
  }
}

void Form::on_paint() {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window_, &ps);
  RECT client{};
  GetClientRect(window_, &client);
  // WM_ERASEBKGND leaves the background to this fill. The graphical controls come last and so lie
  // over what OnPaint drew.
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  if (OnPaint) OnPaint(dc);
  paint_graphics(dc);
  EndPaint(window_, &ps);
}

bool Form::on_close() {
  // WM_CLOSE stops here and does not reach DefWindowProcA, which would destroy the window; a
  // refused Unload just leaves the form open.
  Unload(vbFormControlMenu);
  return true;
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto token = static_cast<HANDLE>(GetWindowLongPtrA(window, GWLP_USERDATA));
  Form* form = zwin::resolve<Form>(token, kFormKind);
  if (form == nullptr) return DefWindowProcA(window, message, wparam, lparam);
  return form->handle(message, wparam, lparam);
}

LRESULT Form::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  const int y_offset = origin_y();
  auto mouse = [&](const MouseEvent& event, int button) {
    if (!event) return;
    // Signed, because a captured mouse can be left of or above the client area: 0xFFFB is -5, not
    // 65531. On the next line y is made to count from below the menu bar.
    const int x = static_cast<short>(LOWORD(lparam));
    const int y = static_cast<short>(HIWORD(lparam)) - y_offset;
    event(button, shift_state(), to_twips_x(x), to_twips_y(y));
  };
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSTATIC:
      if (route(message, wparam, lparam, &result)) return result;
      break;
    case WM_TIMER: {
      const std::vector<Control*> now = controls();
      for (Control* c : now) c->on_parent_message(WM_TIMER, wparam, lparam, &result);
      return 0;
    }
    case WM_SIZE:
      on_size();
      return 0;
    case WM_PAINT:
      on_paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_CLOSE:
      on_close();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE && OnActivate) {
        OnActivate();
        // A handler that brought another window to the front (a dialog shown
        // again) keeps it there: taking the focus back would activate this
        // form again, and its handler the other window, for ever.
        if (GetActiveWindow() != window_ && GetAncestor(window_, GA_ROOT) == window_) return 0;
      }
      if (LOWORD(wparam) == WA_INACTIVE && OnDeactivate) OnDeactivate();
      break;
    case WM_SETCURSOR:
      // Over the client area; the frame keeps the window's own cursors.
      if (LOWORD(lparam) == HTCLIENT && on_setcursor(static_cast<HWND>(wparam))) return TRUE;
      break;
    case kFocusEventMessage:
      // The event was posted, so its control may be gone by now; then nothing is found and the
      // event is dropped.
      if (Control* c = window_ != 0 ? find_control(*this, static_cast<HWND>(lparam)) : nullptr) {
        const auto& event = wparam != 0 ? c->OnGotFocus : c->OnLostFocus;
        if (event) event();
      }
      return 0;
    case WM_LBUTTONDOWN:
      mouse(OnMouseDown, vbLeftButton);
      return 0;
    case WM_RBUTTONDOWN:
      mouse(OnMouseDown, vbRightButton);
      return 0;
    case WM_LBUTTONUP:
      mouse(OnMouseUp, vbLeftButton);
      if (OnClick) OnClick();
      return 0;
    case WM_RBUTTONUP:
      mouse(OnMouseUp, vbRightButton);
      return 0;
    case WM_MOUSEMOVE:
      mouse(OnMouseMove, (wparam & MK_LBUTTON) ? vbLeftButton : (wparam & MK_RBUTTON) ? vbRightButton : 0);
      return 0;
    // The second press of a double click arrives as this message in place of WM_LBUTTONDOWN, so
    // OnMouseDown is not fired for it.
    case WM_LBUTTONDBLCLK:
      if (OnDblClick) OnDblClick();
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wparam, lparam);
}

}  // namespace zwin::forms
