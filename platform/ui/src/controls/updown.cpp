// The up-down control: two arrows that step a position, shown in a buddy.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../message_table.h"
#include "control_draw.h"

namespace zwin::ui {
namespace {

// Steps a number within a range with two arrows and can mirror it in a buddy window. updown_proc
// finds the UpDownState and runs a handler from kUpDownMessages; mouse, repeat timer and the
// buddy's arrow keys all end in step, which asks the parent, moves the position, updates the buddy
// and sends a scroll message. With UDS_SETBUDDYINT the buddy's text is also input, read back
// before a step or when the position is asked for. With UDS_ARROWKEYS attach puts buddy_proc in
// front of the buddy's own procedure, and on_destroy takes it out again.
constexpr UINT_PTR kRepeatTimer = 0x5D01;
// Name of the window property on the buddy that holds the up-down's handle; buddy_proc finds its
// owner by it.
constexpr const char* kBuddyOwner = "ZwinUpDown";

// The lower limit may be the larger number, which reverses the arrows, so code that compares must
// sort the two first. The buddy is a separate window that this control does not destroy.
struct UpDownState {
  int lower = 100;  // a new control counts down with its up arrow
  int upper = 0;
  int pos = 0;
  HWND buddy = 0;
  int base = 10;
  std::vector<UDACCEL> accel{{0, 1}};
  int pressed = 0;  // 1 up, 2 down
  WNDPROC buddy_old = nullptr;  // the buddy's procedure before UDS_ARROWKEYS
};

bool horizontal(HWND w) { return (window_style(w) & UDS_HORZ) != 0; }

std::string format(const UpDownState& s, DWORD style, int value) {
  char buffer[32];
  if (s.base == 16) {
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
    return buffer;
  }
  std::snprintf(buffer, sizeof buffer, "%d", value);
  std::string plain = buffer;
  if (style & UDS_NOTHOUSANDS) return plain;
  std::string out;
  size_t digits_start = plain[0] == '-' ? 1 : 0;
  size_t n = plain.size() - digits_start;
  out = plain.substr(0, digits_start);
  for (size_t i = 0; i < n; ++i) {
    // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before the 2
    // and the 5, giving 1,234,567. The sign is left out of the count, so -1234 becomes -1,234.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += plain[digits_start + i];
  }
  return out;
}

// The buddy's number; false when its text is none.
bool read_buddy(const UpDownState& s, int* value) {
  if (s.buddy == 0) return false;
  char text[64] = {};
  GetWindowTextA(s.buddy, text, sizeof text);
  std::string digits;
  // Drops the thousands separators that format puts in, so 1,234 reads as 1234.
  for (const char* p = text; *p; ++p) {
    if (*p != ',') digits += *p;
  }
  if (digits.empty()) return false;
  char* end = nullptr;
  // Base 16 accepts the 0x prefix that format writes.
  long v = std::strtol(digits.c_str(), &end, s.base == 16 ? 16 : 10);
  // Anything left after the number rejects the text, such as the a in 12a, and leaves *value
  // unset.
  if (*end != '\0') return false;
  *value = static_cast<int>(v);
  return true;
}

void show_in_buddy(HWND w, const UpDownState& s) {
  if (s.buddy == 0 || !(window_style(w) & UDS_SETBUDDYINT)) return;
  SetWindowTextA(s.buddy, format(s, window_style(w), s.pos).c_str());
}

// Sorts the limits first, because std::clamp needs its low bound not above its high one.
int clamp_to_range(const UpDownState& s, int v) {
  return std::clamp(v, std::min(s.lower, s.upper), std::max(s.lower, s.upper));
}

void step(HWND w, UpDownState& s, bool up) {
  if (window_style(w) & UDS_SETBUDDYINT) {
    int typed;
    // Starts from what the user typed: with 42 in the buddy and a step of 1, up leads to 43. Text
    // that is no number leaves the last position in use.
    if (read_buddy(s, &typed)) s.pos = clamp_to_range(s, typed);
  }
  int inc = s.accel.empty() ? 1 : static_cast<int>(s.accel.front().nInc);
  // Up moves towards the upper limit, whichever way the numbers run: with lower 100 and upper 0,
  // up gives -1.
  int delta = (s.upper >= s.lower) == up ? inc : -inc;
  NMUPDOWN nm{};
  nm.iPos = s.pos;
  nm.iDelta = delta;
  // The parent can refuse the step with a nonzero result, change iDelta, or destroy the control,
  // so the window is checked and iDelta is read again below.
  if (notify_parent_nm(w, &nm.hdr, UDN_DELTAPOS) != 0 || !IsWindow(w)) return;
  // Taken after the notification, so a range the parent has just set already counts.
  int lo = std::min(s.lower, s.upper), hi = std::max(s.lower, s.upper);
  int next = s.pos + nm.iDelta;
  if (next < lo || next > hi) {
    if (!(window_style(w) & UDS_WRAP)) {
      next = std::clamp(next, lo, hi);
    } else {
      // Wrapping lands on the opposite limit and drops the excess: in 0 to 10, 9 plus 3 gives 0,
      // not 1. Without UDS_WRAP it would stop at 10.
      next = next < lo ? hi : lo;
    }
  }
  // A step that gets nowhere, as at a limit, sends no scroll message.
  if (next == s.pos) return;
  s.pos = next;
  // The buddy is updated first, so a parent that reads its text on the scroll message finds the
  // new number.
  show_in_buddy(w, s);
  HWND parent = GetParent(w);
  if (parent != 0) {
    SendMessageA(parent, horizontal(w) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, s.pos),
                 static_cast<LPARAM>(w));
  }
}

// With UDS_ARROWKEYS the buddy's arrow keys step the control.
LRESULT CALLBACK buddy_proc(HWND buddy, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND owner = static_cast<HWND>(GetPropA(buddy, kBuddyOwner));
  // The owner may be gone already; its handle is tested before its state is looked up, and without
  // a state the message falls through to DefWindowProcA.
  auto owner_state = IsWindow(owner) ? control_state<UpDownState>(owner) : nullptr;
  WNDPROC old = owner_state ? owner_state->buddy_old : nullptr;
  if (message == WM_KEYDOWN && (wparam == VK_UP || wparam == VK_DOWN) && IsWindow(owner)) {
    auto s = control_state<UpDownState>(owner);
    if (s) {
      step(owner, *s, wparam == VK_UP);
      // The key stops here and does not reach the buddy's own procedure.
      return 0;
    }
  }
  // Letting go of the key ends the scrolling for the parent, as releasing the mouse does in
  // on_button_up.
  if (message == WM_KEYUP && (wparam == VK_UP || wparam == VK_DOWN) && IsWindow(owner)) {
    HWND parent = GetParent(owner);
    if (parent != 0) {
      SendMessageA(parent, horizontal(owner) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0),
                   static_cast<LPARAM>(owner));
    }
    return 0;
  }
  return old != nullptr ? CallWindowProcA(old, buddy, message, wparam, lparam) : DefWindowProcA(buddy, message, wparam, lparam);
}

void attach(HWND w, UpDownState& s, HWND buddy) {
  s.buddy = buddy;
  // A null buddy only clears the link.
  if (buddy == 0) return;
  DWORD style = window_style(w);
  if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    // Sit beside the buddy, inside its old width.
    RECT br, mine;
    GetWindowRect(buddy, &br);
    GetWindowRect(w, &mine);
    HWND parent = GetParent(w);
    POINT tl{br.left, br.top};
    // GetWindowRect gives screen coordinates, while MoveWindow places a child in its parent's
    // client coordinates.
    ScreenToClient(parent, &tl);
    int width = mine.right - mine.left;
    int bw = br.right - br.left, bh = br.bottom - br.top;
    if (style & UDS_ALIGNRIGHT) {
      // The pair keeps the buddy's old width: a buddy 100 wide at x 10 and a control 16 wide
      // become 84 at x 10 and 16 at x 94. The max stops a narrow buddy from getting a negative
      // width.
      MoveWindow(buddy, tl.x, tl.y, std::max(0, bw - width), bh, TRUE);
      MoveWindow(w, tl.x + std::max(0, bw - width), tl.y, width, bh, TRUE);
    } else {
      MoveWindow(buddy, tl.x + width, tl.y, std::max(0, bw - width), bh, TRUE);
      MoveWindow(w, tl.x, tl.y, width, bh, TRUE);
    }
  }
  // A buddy that already carries the property is not hooked again; otherwise buddy_old could
  // become buddy_proc itself, which would then call itself without end.
  if ((style & UDS_ARROWKEYS) && GetPropA(buddy, kBuddyOwner) == 0) {
    // The old procedure and the property are stored before the swap, since buddy_proc needs both
    // to pass messages on.
    s.buddy_old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(buddy, GWLP_WNDPROC));
    SetPropA(buddy, kBuddyOwner, w);
    SetWindowLongPtrA(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buddy_proc));
  }
}

void paint(HWND w, UpDownState& s, HDC dc) {
  RECT r = client_rect(w);
  bool enabled = IsWindowEnabled(w) != FALSE;
  RECT a = r, b = r;
  if (horizontal(w)) {
    // The same midpoint divides the halves in on_button_down, so the arrow drawn as pressed is the
    // one that was hit.
    a.right = b.left = (r.left + r.right) / 2;
  } else {
    a.bottom = b.top = (r.top + r.bottom) / 2;
  }
  draw_button_face(dc, a, s.pressed == 1, false);
  draw_button_face(dc, b, s.pressed == 2, false);
  draw_arrow(dc, a, horizontal(w) ? 0 : 1, enabled);
  draw_arrow(dc, b, horizontal(w) ? 2 : 3, enabled);
}

// One message to the up-down control.
struct UpDownCall {
  HWND w;
  UpDownState& s;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

LRESULT on_create(UpDownCall& c) {
  // Takes the window just before this one in the z-order, so the buddy has to exist before the
  // control is created.
  if (window_style(c.w) & UDS_AUTOBUDDY) attach(c.w, c.s, GetWindow(c.w, GW_HWNDPREV));
  return 0;
}

// The buddy gets its own procedure back.
LRESULT on_destroy(UpDownCall& c) {
  HWND buddy = c.s.buddy;
  // Undoes the hook only if the property names this control; another up-down may own the buddy's
  // hook.
  if (buddy != 0 && IsWindow(buddy) && GetPropA(buddy, kBuddyOwner) == c.w) {
    RemovePropA(buddy, kBuddyOwner);
    if (c.s.buddy_old != nullptr) SetWindowLongPtrA(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(c.s.buddy_old));
  }
  return 0;
}

// A press steps once and repeats while held; the left arrow of a horizontal
// control steps down, the top one up.
LRESULT on_button_down(UpDownCall& c) {
  RECT r = client_rect(c.w);
  POINT p{GET_X_LPARAM(c.lparam), GET_Y_LPARAM(c.lparam)};
  bool first = horizontal(c.w) ? p.x < (r.left + r.right) / 2 : p.y < (r.top + r.bottom) / 2;
  bool up = horizontal(c.w) ? !first : first;
  // Records the half that was hit, not the direction: in a horizontal control 1 is the left arrow,
  // which steps down.
  c.s.pressed = first ? 1 : 2;
  SetCapture(c.w);
  repaint(c.w);
  step(c.w, c.s, up);
  // The parent may destroy the control during step. The longer first delay of 500 ms lets a short
  // click step just once.
  if (IsWindow(c.w)) SetTimer(c.w, kRepeatTimer, 500, nullptr);
  return 0;
}

LRESULT on_timer(UpDownCall& c) {
  if (c.wparam == kRepeatTimer && c.s.pressed) {
    // Speeds up to 100 ms repeats, and is set before step so that a release handled during the
    // step can still kill the timer.
    SetTimer(c.w, kRepeatTimer, 100, nullptr);
    step(c.w, c.s, horizontal(c.w) ? c.s.pressed == 2 : c.s.pressed == 1);
  }
  return 0;
}

LRESULT on_button_up(UpDownCall& c) {
  // Only a press in progress is ended, so the parent gets a single SB_ENDSCROLL even if
  // WM_CANCELMODE and a release both arrive.
  if (!c.s.pressed) return 0;
  c.s.pressed = 0;
  KillTimer(c.w, kRepeatTimer);
  if (GetCapture() == c.w) ReleaseCapture();
  repaint(c.w);
  HWND parent = GetParent(c.w);
  if (parent != 0) {
    SendMessageA(parent, horizontal(c.w) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, c.s.pos),
                 static_cast<LPARAM>(c.w));
  }
  return 0;
}

// The upper limit is in the low word and the lower one in the high word, both signed.
// UDM_SETRANGE32 takes the lower limit first, in wparam.
LRESULT on_set_range(UpDownCall& c) {
  c.s.upper = static_cast<SHORT>(LOWORD(c.lparam));
  c.s.lower = static_cast<SHORT>(HIWORD(c.lparam));
  c.s.pos = clamp_to_range(c.s, c.s.pos);
  return 0;
}

// Each limit is cut to 16 bits; UDM_GETRANGE32 returns them whole.
LRESULT on_get_range(UpDownCall& c) { return MAKELONG(c.s.upper, c.s.lower); }

LRESULT on_set_range32(UpDownCall& c) {
  c.s.lower = static_cast<int>(c.wparam);
  c.s.upper = static_cast<int>(c.lparam);
  c.s.pos = clamp_to_range(c.s, c.s.pos);
  return 0;
}

LRESULT on_get_range32(UpDownCall& c) {
  if (c.wparam != 0) *reinterpret_cast<LPINT>(c.wparam) = c.s.lower;
  if (c.lparam != 0) *reinterpret_cast<LPINT>(c.lparam) = c.s.upper;
  return 0;
}

LRESULT on_set_pos(UpDownCall& c) {
  int old = c.s.pos;
  // UDM_SETPOS carries a signed 16-bit value, so a low word of 0xFFFF means -1; UDM_SETPOS32 uses
  // all of lparam as an int.
  int v = c.message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(c.lparam)) : static_cast<int>(c.lparam);
  c.s.pos = clamp_to_range(c.s, v);
  show_in_buddy(c.w, c.s);
  return old;
}

// With an integer buddy the position is what the buddy holds; false when
// its text is no number in range.
bool take_buddy_position(UpDownCall& c) {
  if (!(window_style(c.w) & UDS_SETBUDDYINT)) return true;
  int typed;
  // Also fails when there is no buddy; the last position then stays as it was.
  if (!read_buddy(c.s, &typed)) return false;
  // A number outside the range is clamped and still counts as success: 150 in a range of 0 to 100
  // gives 100 and true.
  c.s.pos = clamp_to_range(c.s, typed);
  return true;
}

// The high word is the error flag, 1 when the buddy could not be read; the low word then holds the
// last known position.
LRESULT on_get_pos(UpDownCall& c) {
  if (!take_buddy_position(c)) return MAKELONG(c.s.pos, 1);
  return MAKELONG(c.s.pos, 0);
}

LRESULT on_get_pos32(UpDownCall& c) {
  // Must run before the return, because it may update the position that is returned.
  BOOL error = take_buddy_position(c) ? FALSE : TRUE;
  if (c.lparam != 0) *reinterpret_cast<BOOL*>(c.lparam) = error;
  return c.s.pos;
}

LRESULT on_set_buddy(UpDownCall& c) {
  HWND old = c.s.buddy;
  attach(c.w, c.s, static_cast<HWND>(c.wparam));
  return static_cast<LRESULT>(old);
}

LRESULT on_get_buddy(UpDownCall& c) { return static_cast<LRESULT>(c.s.buddy); }

LRESULT on_set_accel(UpDownCall& c) {
  auto* a = reinterpret_cast<const UDACCEL*>(c.lparam);
  if (a == nullptr || c.wparam == 0) return FALSE;
  // Copies at most 16 entries, so the caller may free its array. A null or empty list is refused
  // above and keeps the old table.
  c.s.accel.assign(a, a + std::min<WPARAM>(c.wparam, 16));
  return TRUE;
}

LRESULT on_get_accel(UpDownCall& c) {
  auto* out = reinterpret_cast<UDACCEL*>(c.lparam);
  size_t n = std::min<size_t>(c.wparam, c.s.accel.size());
  for (size_t i = 0; out != nullptr && i < n; ++i) out[i] = c.s.accel[i];
  // Returns the full count even if fewer entries were copied, so a caller can pass zero entries to
  // learn the size.
  return static_cast<LRESULT>(c.s.accel.size());
}

LRESULT on_set_base(UpDownCall& c) {
  // Other bases return 0 and change nothing, which keeps format and read_buddy in agreement.
  if (c.wparam != 10 && c.wparam != 16) return 0;
  int old = c.s.base;
  c.s.base = static_cast<int>(c.wparam);
  // Rewrites the buddy at once in the new base: 255 turns into 0xFF.
  show_in_buddy(c.w, c.s);
  return old;
}

LRESULT on_get_base(UpDownCall& c) { return c.s.base; }

constexpr MessageHandler<UpDownCall> kUpDownMessages[] = {
    {WM_CREATE, on_create},
    {WM_DESTROY, on_destroy},
    {WM_LBUTTONDOWN, on_button_down},
    {WM_LBUTTONDBLCLK, on_button_down},
    {WM_TIMER, on_timer},
    {WM_LBUTTONUP, on_button_up},
    {WM_CANCELMODE, on_button_up},
    {UDM_SETRANGE, on_set_range},
    {UDM_GETRANGE, on_get_range},
    {UDM_SETRANGE32, on_set_range32},
    {UDM_GETRANGE32, on_get_range32},
    {UDM_SETPOS, on_set_pos},
    {UDM_SETPOS32, on_set_pos},
    {UDM_GETPOS, on_get_pos},
    {UDM_GETPOS32, on_get_pos32},
    {UDM_SETBUDDY, on_set_buddy},
    {UDM_GETBUDDY, on_get_buddy},
    {UDM_SETACCEL, on_set_accel},
    {UDM_GETACCEL, on_get_accel},
    {UDM_SETBASE, on_set_base},
    {UDM_GETBASE, on_get_base},
};

LRESULT CALLBACK updown_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<UpDownState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  if (auto handle = handler_for(kUpDownMessages, message)) {
    UpDownCall call{w, *s, message, wparam, lparam};
    return handle(call);
  }
  return default_control_proc(w, message, wparam, lparam, nullptr, [&](HDC dc) { paint(w, *s, dc); });
}

}  // namespace

void register_updown_class() {
  // Without CS_DBLCLKS a quick second click arrives as another WM_LBUTTONDOWN, so fast clicking
  // steps every time.
  register_control_class(UPDOWN_CLASSA, updown_proc, CS_HREDRAW | CS_VREDRAW);
}

}  // namespace zwin::ui

extern "C" {

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE instance,
                         HWND buddy, int upper, int lower, int pos) {
  HWND w = CreateWindowExA(0, UPDOWN_CLASSA, "", style, x, y, cx, cy, parent, static_cast<HMENU>(static_cast<UINT>(id)),
                           instance, nullptr);
  if (w == 0) return 0;
  // The order matters: the buddy comes first so that UDM_SETPOS can show the number in it, and the
  // range comes before the position because the position is clamped to it. A new control's range
  // of 100 to 0 would cut a position of 500 to 100.
  SendMessageA(w, UDM_SETBUDDY, static_cast<WPARAM>(buddy), 0);
  SendMessageA(w, UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
  SendMessageA(w, UDM_SETPOS, 0, MAKELPARAM(pos, 0));
  return w;
}

}  // extern "C"
