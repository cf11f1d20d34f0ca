// Input: routing mouse and key events to windows, the key state, the
// pointer and the characters keys type.

#include <algorithm>
#include <array>
#include <atomic>
#include <set>

#include "../windows/nonclient.h"
#include "../ui_core.h"
#include "win/error.h"
#include "win/time.h"

namespace zwin::ui {
namespace {

// Turns raw mouse and key events into window messages: route_input picks route_key or route_mouse,
// which fill a MSG or return false when there is nothing to deliver. Key state lives in
// ThreadState and is read under the UI lock; the pointer and its clip have this mutex of their
// own. Mouse routing sends messages to windows along the way, so it drops the UI lock for those
// and looks the window up again afterwards. note_key_message records the key state that
// TranslateMessage uses to choose characters.
std::mutex g_cursor_mutex;
POINT g_cursor{0, 0};
bool g_clipped = false;
RECT g_clip{};  // with g_clipped, where the pointer may go

struct KeyChar {
  char plain;
  char shifted;
};

// US layout: characters of the keys that are not letters.
KeyChar key_chars(UINT key) {
  switch (key) {
    case '0': return {'0', ')'};
    case '1': return {'1', '!'};
    case '2': return {'2', '@'};
    case '3': return {'3', '#'};
    case '4': return {'4', '$'};
    case '5': return {'5', '%'};
    case '6': return {'6', '^'};
    case '7': return {'7', '&'};
    case '8': return {'8', '*'};
    case '9': return {'9', '('};
    case VK_SPACE: return {' ', ' '};
    case VK_OEM_1: return {';', ':'};
    case VK_OEM_PLUS: return {'=', '+'};
    case VK_OEM_COMMA: return {',', '<'};
    case VK_OEM_MINUS: return {'-', '_'};
    case VK_OEM_PERIOD: return {'.', '>'};
    case VK_OEM_2: return {'/', '?'};
    case VK_OEM_3: return {'`', '~'};
    case VK_OEM_4: return {'[', '{'};
    case VK_OEM_5: return {'\\', '|'};
    case VK_OEM_6: return {']', '}'};
    case VK_OEM_7: return {'\'', '"'};
    case VK_MULTIPLY: return {'*', '*'};
    case VK_ADD: return {'+', '+'};
    case VK_SUBTRACT: return {'-', '-'};
    case VK_DECIMAL: return {'.', '.'};
    case VK_DIVIDE: return {'/', '/'};
    default: return {0, 0};
  }
}

bool contains_point(const Window* w, POINT screen) {
  RECT r = window_screen_rect(w);
  return rect_contains(r, screen.x, screen.y);
}

// The deepest visible window under the point below `top`, passing over the
// windows in `skip`; a disabled child stops the search at its parent.
// Caller holds the lock.
Window* descend(Window* w, POINT screen, const std::set<HWND>& skip) {
  for (;;) {
    RECT client = client_screen_rect(w);
    // Children are searched only inside the client area; a point on the frame belongs to the
    // window itself.
    if (!rect_contains(client, screen.x, screen.y)) return w;
    Window* next = nullptr;
    // The first match wins, so the order of the children decides which of two overlapping siblings
    // gets the point.
    for (Window* c : w->children) {
      if (!(c->style & WS_VISIBLE) || skip.count(c->handle) || !contains_point(c, screen)) continue;
      next = c;
      break;
    }
    if (next == nullptr) return w;
    if (next->style & WS_DISABLED) return w;
    w = next;
  }
}

// The window under a screen point with its hit-test code; 0 when none of
// the thread's windows is there or a disabled window is on top.
HWND window_at(DWORD thread_id, POINT screen, LRESULT* hit) {
  std::set<HWND> skip;
  // Each HTTRANSPARENT answer adds one window to skip and restarts the search from the desktop,
  // since the next candidate may be a sibling, the parent or another top-level window. The bound
  // ends the search with 0 after 64 such answers.
  for (int round = 0; round < 64; ++round) {
    HWND target = 0;
    {
      UiLock lock(ui_mutex());
      Window* top = nullptr;
      for (Window* c : desktop()->children) {
        if (c->message_only || !(c->style & WS_VISIBLE) || skip.count(c->handle) || !contains_point(c, screen)) continue;
        top = c;
        break;
      }
      // A thread_id of 0 accepts windows of every thread, as WindowFromPoint needs. Otherwise
      // another thread's window on top hides whatever lies beneath it.
      if (top == nullptr || (thread_id != 0 && top->thread_id != thread_id)) return 0;
      if (top->style & WS_DISABLED) {
        *hit = HTERROR;
        return 0;
      }
      // Only the handle leaves the locked block: the hit test below runs a window procedure, which
      // must not happen under the UI lock.
      target = descend(top, screen, skip)->handle;
    }
    // Windows of other threads are not asked (they may be busy).
    LRESULT code = HTCLIENT;
    if (GetWindowThreadProcessId(target, nullptr) == GetCurrentThreadId()) {
      code = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    }
    if (code == HTTRANSPARENT) {
      skip.insert(target);
      continue;
    }
    *hit = code;
    return target;
  }
  return 0;
}

// The right button's messages follow the left one's by three.
UINT client_message(const RawInput& input, bool dbl) {
  const UINT right = input.button == 1 ? WM_RBUTTONDOWN - WM_LBUTTONDOWN : 0;
  switch (input.kind) {
    case RawInput::kButtonDown:
      return (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) + right;
    case RawInput::kButtonUp:
      return WM_LBUTTONUP + right;
    default:
      return WM_MOUSEMOVE;
  }
}

// Caller holds the UI lock. Bit 0x80 of a key's entry means held, so dragging with the left button
// and Shift down gives MK_LBUTTON | MK_SHIFT.
WPARAM mouse_keys(const ThreadState& t) {
  WPARAM k = 0;
  if (t.keys[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
  if (t.keys[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
  if (t.keys[VK_SHIFT] & 0x80) k |= MK_SHIFT;
  if (t.keys[VK_CONTROL] & 0x80) k |= MK_CONTROL;
  return k;
}

// The window under the pointer chooses the cursor (WM_SETCURSOR) for every
// mouse message that is not captured; false when it went away meanwhile.
bool set_cursor(HWND target, LRESULT hit, UINT message) {
  SendMessageA(target, WM_SETCURSOR, static_cast<WPARAM>(target),
               MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
  return IsWindow(target) != FALSE;
}

// The pointer stays inside the cursor clip, as the hardware pointer does.
bool route_mouse(ThreadState& t, const RawInput& raw, MSG* msg) {
  RawInput input = raw;
  // Storing the point and reading it back applies the clip: with a clip from 0 to 100, an x of 250
  // is routed as 99.
  set_cursor_position(input.point);
  input.point = cursor_position();
  HWND target = 0;
  LRESULT hit = HTCLIENT;
  bool captured = false;
  const size_t button_key = input.button == 1 ? VK_RBUTTON : VK_LBUTTON;
  {
    UiLock lock(ui_mutex());
    // The button state changes before a target is sought, so it is kept even when no message
    // results. It also means a button-down message carries its own button in wParam and a
    // button-up message does not.
    if (input.kind == RawInput::kButtonDown) t.keys[button_key] |= 0x80;
    if (input.kind == RawInput::kButtonUp) t.keys[button_key] &= 0x7F;
    // A capture handle whose window is gone is ignored and normal hit testing takes over. With a
    // live capture, hit stays HTCLIENT, so the window gets client messages even when the pointer
    // is outside it.
    if (window_of_quiet(t.capture) != nullptr) {
      target = t.capture;
      captured = true;
    }
  }
  if (!captured) {
    target = window_at(t.thread_id, input.point, &hit);
    if (target == 0) return false;
  }
  bool dbl = false;
  if (!captured && !set_cursor(target, hit, client_message(input, false))) return false;
  if (input.kind == RawInput::kButtonDown) {
    HWND top = GetAncestor(target, GA_ROOT);
    // Activation is asked about only when the root window is not active yet. MA_ACTIVATEANDEAT
    // activates and drops the click, MA_NOACTIVATEANDEAT only drops it, and any other answer lets
    // the click through.
    if (top != 0 && top != GetActiveWindow()) {
      LRESULT r = SendMessageA(target, WM_MOUSEACTIVATE, static_cast<WPARAM>(top),
                               MAKELPARAM(hit, client_message(input, false)));
      if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) SetActiveWindow(top);
      if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return false;
      // The window's own handlers may have destroyed it during the activation.
      if (!IsWindow(target)) return false;
    }
    // Only classes with CS_DBLCLKS get the double-click message; for others the second press is an
    // ordinary button-down.
    if (input.double_click) {
      UiLock lock(ui_mutex());
      Window* w = window_of_quiet(target);
      dbl = w != nullptr && w->cls && (w->cls->style & CS_DBLCLKS);
    }
  }
  UiLock lock(ui_mutex());
  // The lock was released since the target was chosen, so the handle must be resolved again before
  // its rectangle is used.
  Window* w = window_of_quiet(target);
  if (w == nullptr) return false;
  *msg = MSG{};
  msg->hwnd = target;
  msg->time = GetTickCount();
  msg->pt = input.point;
  // Client messages carry coordinates relative to the client area: a pointer at (130, 90) over a
  // client origin of (100, 50) gives (30, 40).
  if (hit == HTCLIENT) {
    RECT c = client_screen_rect(w);
    msg->message = client_message(input, dbl);
    msg->wParam = mouse_keys(t);
    msg->lParam = MAKELPARAM(input.point.x - c.left, input.point.y - c.top);
  } else {
    UINT m = client_message(input, dbl);
    // The non-client messages run in the same order as the client ones, so shifting the base is
    // enough: WM_LBUTTONDOWN, 0x0201, becomes 0x00A1, WM_NCLBUTTONDOWN. These keep screen
    // coordinates and put the hit code in wParam.
    msg->message = m - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    msg->wParam = static_cast<WPARAM>(hit);
    msg->lParam = MAKELPARAM(input.point.x, input.point.y);
  }
  return true;
}

bool route_key(ThreadState& t, const RawInput& input, MSG* msg) {
  UiLock lock(ui_mutex());
  // Keys go to the focus window, or to the active window when the focus is empty or stale; with
  // neither, the event is dropped.
  HWND target = window_of_quiet(t.focus) ? t.focus : (window_of_quiet(t.active) ? t.active : 0);
  if (target == 0) return false;
  // Alt's own press counts as Alt being held, even though the key state does not show it yet.
  bool alt = (t.keys[VK_MENU] & 0x80) != 0 || (input.kind == RawInput::kKeyDown && input.key == VK_MENU);
  bool ctrl = (t.keys[VK_CONTROL] & 0x80) != 0;
  bool down = input.kind == RawInput::kKeyDown;
  // Ctrl+Alt combinations stay ordinary key messages, while F10 is a system key even without Alt.
  bool sys = (alt && !ctrl) || input.key == VK_F10;
  *msg = MSG{};
  msg->hwnd = target;
  msg->message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  msg->wParam = input.key;
  // Bits 0 to 15 hold a repeat count of 1, and the key code itself fills the scan code bits.
  // Pressing A (0x41) gives 0x00410001 and releasing it 0xC0410001. Bit 30 on a press tells a
  // repeat from a first press, which works only if the press is recorded in t.keys after it is
  // routed.
  DWORD lparam = 1u | ((input.key & 0xFFu) << 16);
  if (alt) lparam |= 1u << 29;
  if (!down) lparam |= (1u << 30) | (1u << 31);
  else if (t.keys[input.key & 0xFF] & 0x80) lparam |= 1u << 30;
  msg->lParam = static_cast<LPARAM>(lparam);
  msg->time = GetTickCount();
  msg->pt = cursor_position();
  return true;
}

}  // namespace

POINT cursor_position() {
  std::lock_guard<std::mutex> lock(g_cursor_mutex);
  return g_cursor;
}

void set_cursor_position(POINT p) {
  std::lock_guard<std::mutex> lock(g_cursor_mutex);
  if (g_clipped) {
    // The right and bottom edges are exclusive. The clamp needs a clip at least one pixel wide and
    // high, which ClipCursor ensures.
    p.x = std::clamp(p.x, g_clip.left, g_clip.right - 1);
    p.y = std::clamp(p.y, g_clip.top, g_clip.bottom - 1);
  }
  g_cursor = p;
}

bool route_input(ThreadState& t, const RawInput& input, MSG* msg) {
  if (input.kind == RawInput::kKeyDown || input.kind == RawInput::kKeyUp) return route_key(t, input, msg);
  return route_mouse(t, input, msg);
}

void note_key_message(ThreadState& t, const MSG& msg) {
  UINT key = static_cast<UINT>(msg.wParam) & 0xFF;
  bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  if (down) {
    // The toggle bit flips only on a fresh press, so auto-repeat leaves Caps Lock alone. From 0x00
    // a press gives 0x81 and its release 0x01; the next press gives 0x80 and its release 0x00.
    if (!(t.keys[key] & 0x80)) t.keys[key] ^= 0x01;
    t.keys[key] |= 0x80;
  } else {
    t.keys[key] &= 0x7F;
  }
}

// Returns the character code, or -1 when the key types nothing. Control with a letter gives codes
// 1 to 26, so Ctrl+C is 3 whatever Shift and Caps Lock say.
int char_for_key(UINT key, bool shift, bool control, bool caps) {
  if (key >= 'A' && key <= 'Z') {
    if (control) return static_cast<int>(key - 'A' + 1);
    // Shift and Caps Lock cancel each other: with both on, the letter is lower case.
    bool upper = shift != caps;
    return upper ? static_cast<int>(key) : static_cast<int>(key - 'A' + 'a');
  }
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return static_cast<int>('0' + key - VK_NUMPAD0);
  switch (key) {
    case VK_RETURN:
      return control ? '\n' : '\r';
    case VK_BACK:
      return control ? 0x7F : '\b';
    case VK_TAB:
      return control ? -1 : '\t';
    case VK_ESCAPE:
      return 0x1B;
    default:
      break;
  }
  // This check comes after the switch so that Ctrl+Enter and Ctrl+Backspace still give their
  // characters.
  if (control) return -1;
  KeyChar kc = key_chars(key);
  if (kc.plain == 0) return -1;
  return static_cast<unsigned char>(shift ? kc.shifted : kc.plain);
}

// Works backwards from a character to a key and its Shift state. When it returns false, the
// outputs are left untouched.
bool key_for_char(unsigned char ch, UINT* key, bool* shift) {
  if (ch >= 'a' && ch <= 'z') {
    *key = ch - 'a' + 'A';
    *shift = false;
    return true;
  }
  if (ch >= 'A' && ch <= 'Z') {
    *key = ch;
    *shift = true;
    return true;
  }
  switch (ch) {
    case '\r':
    case '\n':
      *key = VK_RETURN;
      *shift = false;
      return true;
    case '\t':
      *key = VK_TAB;
      *shift = false;
      return true;
    case '\b':
      *key = VK_BACK;
      *shift = false;
      return true;
    case 0x1B:
      *key = VK_ESCAPE;
      *shift = false;
      return true;
    default:
      break;
  }
  // The numeric pad's operators are left out, so '*' resolves to Shift+8 and '.' to VK_OEM_PERIOD.
  // The plain character is tested first, which makes a space come out unshifted.
  static constexpr UINT kKeys[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', VK_SPACE, VK_OEM_1,
                                   VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2,
                                   VK_OEM_3, VK_OEM_4, VK_OEM_5, VK_OEM_6, VK_OEM_7};
  for (UINT k : kKeys) {
    KeyChar kc = key_chars(k);
    if (static_cast<unsigned char>(kc.plain) == ch) {
      *key = k;
      *shift = false;
      return true;
    }
    if (static_cast<unsigned char>(kc.shifted) == ch) {
      *key = k;
      *shift = true;
      return true;
    }
  }
  return false;
}

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  auto t = current_thread();
  bool shift, control, caps;
  {
    UiLock lock(ui_mutex());
    shift = (t->keys[VK_SHIFT] & 0x80) != 0;
    control = (t->keys[VK_CONTROL] & 0x80) != 0;
    caps = (t->keys[VK_CAPITAL] & 0x01) != 0;
  }
  int ch = char_for_key(static_cast<UINT>(msg->wParam), shift, control, caps);
  if (ch < 0) return FALSE;
  // The character is posted to the same window with the key message's lParam, so it arrives as a
  // message of its own after this call.
  PostMessageA(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch), msg->lParam);
  return TRUE;
}

SHORT GetKeyState(int key) {
  auto t = current_thread();
  UiLock lock(ui_mutex());
  uint8_t s = t->keys[static_cast<size_t>(key) & 0xFF];
  // A held key sets the top bit, which makes the SHORT negative; bit 0 is the toggle. A stored
  // 0x81 becomes 0x8001.
  return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

// Answers from the calling thread's recorded key state, with the toggle bit removed.
SHORT GetAsyncKeyState(int key) { return static_cast<SHORT>(GetKeyState(key) & 0x8000); }

BOOL GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  *point = cursor_position();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  set_cursor_position(POINT{x, y});
  return TRUE;
}

UINT GetDoubleClickTime(void) { return 500; }

BOOL ClipCursor(const RECT* rect) {
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  {
    std::lock_guard<std::mutex> lock(g_cursor_mutex);
    if (rect == nullptr) {
      g_clipped = false;
      return TRUE;
    }
    // Reversed edges are put in order; the clip never leaves the screen and
    // keeps at least one pixel.
    RECT r{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom), std::max(rect->left, rect->right),
           std::max(rect->top, rect->bottom)};
    // The left and top edges are limited to the last pixel first, so that the ranges for right and
    // bottom cannot be empty. On a screen 800 wide, edges 900 and 1000 become 799 and 800.
    r.left = std::clamp(r.left, screen.left, screen.right - 1);
    r.top = std::clamp(r.top, screen.top, screen.bottom - 1);
    r.right = std::clamp(r.right, r.left + 1, screen.right);
    r.bottom = std::clamp(r.bottom, r.top + 1, screen.bottom);
    g_clip = r;
    g_clipped = true;
  }
  // Pulls the pointer inside the new clip at once. It must run after the block above, because both
  // functions take the same non-recursive mutex.
  set_cursor_position(cursor_position());
  return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
  if (rect == nullptr) return FALSE;
  std::lock_guard<std::mutex> lock(g_cursor_mutex);
  *rect = g_clipped ? g_clip : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return TRUE;
}

HWND WindowFromPoint(POINT point) {
  LRESULT hit = HTNOWHERE;
  return window_at(0, point, &hit);
}

}  // extern "C"
