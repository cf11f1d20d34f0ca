// The spin window class: two arrow buttons that step a value between limits
// for the edit control beside it, repeating while a button is held.

#include <memory>
#include <vector>

#include "spin_state.h"

using namespace zd;

namespace {

constexpr UINT_PTR kFirstRepeat = 500;  // the first repeat, kFirstDelay after the press
constexpr UINT_PTR kRepeat = 501;       // every later repeat
constexpr UINT kFirstDelay = 400;
constexpr UINT kRepeatDelay = 50;
constexpr WPARAM kNotifyOld = 2;  // ZDS_SETNOTIFY's word to the window that stops being told
constexpr WPARAM kNotifyNew = 1;  // and to the one that starts

// The state pointer sits in the window's extra bytes. It is null before WM_NCCREATE and again once
// WM_NCDESTROY has cleared it.
SpinState* state_of(HWND spin) { return reinterpret_cast<SpinState*>(GetWindowLongPtrA(spin, 0)); }

bool vertical(const SpinState& s) { return (s.style & ZDS_VERTICAL) != 0; }

void repaint(HWND spin) { InvalidateRect(spin, nullptr, TRUE); }

void repaint_button(HWND spin, const SpinState& s, bool first) {
  RECT r = spin_button_rect(spin, s, first);
  InvalidateRect(spin, &r, TRUE);
}

// The code travels in the high word of lParam, with the control id in wParam. The message is sent,
// so the receiver runs before the step returns and can already read the new value.
void tell(HWND spin, const SpinState& s, bool first) {
  SendMessageA(s.notify, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(spin)),
               MAKELPARAM(0, first ? ZDS_CODE_FIRST : ZDS_CODE_SECOND));
}

// One step of the pressed button: the first steps down and the second up,
// the other way round when reversed. At a limit the value stays, and only a
// quiet spin keeps still about it.
void step(HWND spin, SpinState& s) {
  const bool first = (s.state & kSpinFirstPressed) != 0;
  // First button, not reversed: true == false gives down. Second button, not reversed: false ==
  // false gives up.
  const bool up = first == ((s.style & ZDS_REVERSE) != 0);
  // Uses >= and <= because ZDS_SETMAX and ZDS_SETMIN don't move the value, which can therefore lie
  // beyond a limit.
  const bool at_limit = up ? s.value >= s.upper : s.value <= s.lower;
  if (at_limit) {
    if ((s.style & ZDS_QUIET) == 0) tell(spin, s, first);
    return;
  }
  s.value += up ? 1 : -1;
  tell(spin, s, first);
}

// The pressed bit must be set before step, which reads the button from it. One step is made at
// once; the timer brings the others.
void press(HWND spin, SpinState& s, POINT at) {
  const bool first = spin_on_first(spin, s, at);
  s.state = static_cast<WORD>((s.state & ~(kSpinPressed | kSpinOutside)) | (first ? kSpinFirstPressed : kSpinSecondPressed));
  repaint_button(spin, s, first);
  step(spin, s);
  // Capture brings the button's release here even when the mouse has left the spin.
  SetCapture(spin);
  SetTimer(spin, kFirstRepeat, kFirstDelay, nullptr);
}

// Either timer may be running, depending on how long the button was held.
void stop_repeat(HWND spin) {
  KillTimer(spin, kFirstRepeat);
  KillTimer(spin, kRepeat);
}

void release(HWND spin, SpinState& s) {
  // Read before the bits are cleared, since the repaint below needs to know which button it was.
  const bool first = (s.state & kSpinFirstPressed) != 0;
  const bool was_pressed = (s.state & kSpinPressed) != 0;
  stop_repeat(spin);
  if (GetCapture() == spin) ReleaseCapture();
  s.state = static_cast<WORD>(s.state & ~(kSpinPressed | kSpinOutside));
  if (was_pressed) repaint_button(spin, s, first);
}

// Tracks whether the mouse is still on the pressed button; the other button counts as outside too.
// Repaints only when that changes, not on each move.
void moved(HWND spin, SpinState& s, POINT at) {
  if ((s.state & kSpinPressed) == 0) return;
  const bool first = (s.state & kSpinFirstPressed) != 0;
  RECT client;
  GetClientRect(spin, &client);
  const bool outside = !PtInRect(&client, at) || spin_on_first(spin, s, at) != first;
  if (outside == ((s.state & kSpinOutside) != 0)) return;
  s.state = static_cast<WORD>(outside ? s.state | kSpinOutside : s.state & ~kSpinOutside);
  repaint_button(spin, s, first);
}

// The first tick swaps the slow timer for the fast one and steps as well. Held for 500 ms, a
// button steps at the press and then at about 400, 450 and 500 ms.
void timer(HWND spin, SpinState& s, UINT_PTR id) {
  if (id != kFirstRepeat && id != kRepeat) return;
  if (id == kFirstRepeat) {
    KillTimer(spin, kFirstRepeat);
    SetTimer(spin, kRepeat, kRepeatDelay, nullptr);
  }
  // While the mouse is outside the timer keeps running without stepping, so coming back resumes
  // the repeat.
  if ((s.state & kSpinPressed) != 0 && (s.state & kSpinOutside) == 0) step(spin, s);
}

// The old window is told before the new one takes its place. The result is the low word of the old
// handle, or -1 when the new one is no window and nothing changed.
LRESULT set_notify(HWND spin, SpinState& s, HWND window) {
  if (!IsWindow(window)) return -1;
  const HWND old = s.notify;
  const auto id = static_cast<WPARAM>(GetDlgCtrlID(spin));
  SendMessageA(old, WM_COMMAND, id, MAKELPARAM(LOWORD(spin), kNotifyOld));
  s.notify = window;
  SendMessageA(window, WM_COMMAND, id, MAKELPARAM(LOWORD(spin), kNotifyNew));
  return LOWORD(old);
}

// A value beyond the limits is refused with -1, not clamped. An accepted one is announced as a
// scroll message, unlike the WM_COMMAND of a button step.
LRESULT set_pos(SpinState& s, LONG value) {
  if (value < s.lower || value > s.upper) return -1;
  s.value = value;
  SendMessageA(s.notify, vertical(s) ? WM_VSCROLL : WM_HSCROLL, SB_THUMBTRACK, 1);
  return s.value;
}

// Gives the earlier setting as 0 or 1, while ZDS_GETQUIET and ZDS_GETREVERSE give the style bit
// itself.
LRESULT switch_style(SpinState& s, DWORD bit, bool on) {
  const LRESULT before = (s.style & bit) != 0 ? 1 : 0;
  s.style = on ? s.style | bit : s.style & ~bit;
  return before;
}

// The spin's own messages, WM_USER + 0 to + 20.
LRESULT spin_message(HWND spin, SpinState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto number = static_cast<LONG>(lParam);
  switch (message) {
    case ZDS_SETNOTIFY: return set_notify(spin, s, static_cast<HWND>(wParam));
    case ZDS_GETNOTIFY: return LOWORD(s.notify);
    // Only the limit changes; the value is not pulled into the new range and no one is told.
    case ZDS_SETMAX: return s.upper = number;
    case ZDS_SETMIN: return s.lower = number;
    case ZDS_GETMAX: return s.upper;
    case ZDS_GETMIN: return s.lower;
    case ZDS_SETPOS: return set_pos(s, number);
    case ZDS_GETPOS: return s.value;
    case ZDS_SETQUIET: return switch_style(s, ZDS_QUIET, wParam != 0);
    case ZDS_GETQUIET: return s.style & ZDS_QUIET;
    case ZDS_SETREVERSE: return switch_style(s, ZDS_REVERSE, wParam != 0);
    case ZDS_GETREVERSE: return s.style & ZDS_REVERSE;
    case ZDS_SETCOLOR: {
      if (wParam >= std::size(s.colours)) return 0;
      const COLORREF before = s.colours[wParam];
      s.colours[wParam] = static_cast<COLORREF>(lParam);
      repaint(spin);
      return static_cast<LONG>(before);
    }
    case ZDS_GETCOLOR: return wParam < std::size(s.colours) ? static_cast<LONG>(s.colours[wParam]) : 0;
    case ZDS_SETUNITS:
      if (wParam != 1 && wParam != 2 && wParam != 4) return -1;
      s.units = static_cast<WORD>(wParam);
      return s.units;
    case ZDS_GETUNITS: return s.units;
    case ZDS_GETDIGITS: return s.digits;
    case ZDS_GETDECIMALS: return s.decimals;
    // Digits and decimals arrive in wParam, whereas limits and position arrive in lParam.
    case ZDS_SETDIGITS: return s.digits = static_cast<LONG>(wParam);
    case ZDS_SETDECIMALS: return s.decimals = static_cast<LONG>(wParam);
    default: return 0;
  }
}

// Builds the state at WM_NCCREATE, so that it exists for the messages that follow. The parent is
// the first window to be notified.
LRESULT create(HWND spin, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  auto s = std::make_unique<SpinState>();
  s->notify = cs->hwndParent;
  s->style = static_cast<DWORD>(cs->style) & (ZDS_VERTICAL | ZDS_HORIZONTAL | ZDS_QUIET | ZDS_TEXTRANGE | ZDS_REVERSE);
  // Vertical wins when both directions are asked for.
  if (s->style & ZDS_VERTICAL) s->style &= ~static_cast<DWORD>(ZDS_HORIZONTAL);
  if (s->style & ZDS_TEXTRANGE) {
    // With ZDS_TEXTRANGE the window's text supplies limits and start value. The name may be a
    // resource number instead of a pointer, and must not be read as text then.
    const SpinRange range = spin_range_from_text(IS_INTRESOURCE(cs->lpszName) ? nullptr : cs->lpszName);
    s->lower = range.lower;
    s->upper = range.upper;
    s->value = range.value;
  }
  // From here the window owns the state, until WM_NCDESTROY deletes it.
  SetWindowLongPtrA(spin, 0, reinterpret_cast<LONG_PTR>(s.release()));
  return DefWindowProcA(spin, message, wParam, lParam);
}

POINT point_of(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

LRESULT CALLBACK spin_proc(HWND spin, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return create(spin, message, wParam, lParam);
  SpinState* s = state_of(spin);
  if (message == WM_NCDESTROY) {
    // Cleared before the delete, so a later message finds null and goes to the default handling.
    SetWindowLongPtrA(spin, 0, 0);
    std::unique_ptr<SpinState>{s};
    return DefWindowProcA(spin, message, wParam, lParam);
  }
  // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when there is no state
  // yet.
  if (s == nullptr) return DefWindowProcA(spin, message, wParam, lParam);
  if (message >= WM_USER && message <= ZDS_SETDECIMALS) return spin_message(spin, *s, message, wParam, lParam);
  switch (message) {
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as a double click;
    // without this case it would not step.
    case WM_LBUTTONDBLCLK: press(spin, *s, point_of(lParam)); return 0;
    case WM_TIMER: timer(spin, *s, wParam); return 0;
    case WM_MOUSEMOVE: moved(spin, *s, point_of(lParam)); return 0;
    case WM_LBUTTONUP: release(spin, *s); return 0;
    // Ends a held button when the system cancels the mouse, so the repeat doesn't go on without a
    // release.
    case WM_CANCELMODE:
      s->state = static_cast<WORD>(s->state & ~kSpinPressed);
      stop_repeat(spin);
      if (GetCapture() == spin) ReleaseCapture();
      return 0;
    case WM_PAINT: spin_paint(spin, *s); return 0;
    // Reports the background as erased, which leaves all drawing to spin_paint.
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE:
      s->state = static_cast<WORD>(wParam ? s->state & ~kSpinDisabled : s->state | kSpinDisabled);
      repaint(spin);
      return 0;
    case WM_SHOWWINDOW:
      s->state = static_cast<WORD>(wParam ? s->state & ~kSpinHidden : s->state | kSpinHidden);
      return DefWindowProcA(spin, message, wParam, lParam);
    default: return DefWindowProcA(spin, message, wParam, lParam);
  }
}

// The instances the class is registered under, and the users counted.
std::vector<HINSTANCE> g_registered;
// Counts successful ZDSpinClassAddRef calls; reaching 0 does not unregister the class.
DWORD g_users = 0;

bool registered_under(HINSTANCE instance) {
  for (HINSTANCE i : g_registered) {
    if (i == instance) return true;
  }
  return false;
}

}  // namespace

ZERR ZDSpinClassAddRef(WORD* out, HINSTANCE instance) {
  if (out != nullptr) *out = 0;
  if (!registered_under(instance)) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = spin_proc;
    // Room for the one pointer that state_of reads.
    wc.cbWndExtra = sizeof(SpinState*);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = ZD_SPIN_CLASS;
    // A failure is not remembered: the next use tries again.
    if (RegisterClassA(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return kGdiFailed;
    // A class that already existed is remembered as well, so later calls for this instance only
    // count a user.
    g_registered.push_back(instance);
  }
  ++g_users;
  return ZERR_OK;
}

// Stops at 0, so an extra release doesn't wrap the unsigned count.
ZERR ZDSpinClassRelease(DWORD) {
  if (g_users > 0) --g_users;
  return ZERR_OK;
}
