// The up-down control: two arrows that step a position, shown in a buddy.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "control_draw.h"

namespace zwin::ui {
namespace {

constexpr UINT_PTR kRepeatTimer = 0x5D01;
constexpr const char* kBuddyOwner = "ZwinUpDown";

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
  for (const char* p = text; *p; ++p) {
    if (*p != ',') digits += *p;
  }
  if (digits.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(digits.c_str(), &end, s.base == 16 ? 16 : 10);
  if (*end != '\0') return false;
  *value = static_cast<int>(v);
  return true;
}

void show_in_buddy(HWND w, const UpDownState& s) {
  if (s.buddy == 0 || !(window_style(w) & UDS_SETBUDDYINT)) return;
  SetWindowTextA(s.buddy, format(s, window_style(w), s.pos).c_str());
}

int clamp_to_range(const UpDownState& s, int v) {
  return std::clamp(v, std::min(s.lower, s.upper), std::max(s.lower, s.upper));
}

void step(HWND w, UpDownState& s, bool up) {
  if (window_style(w) & UDS_SETBUDDYINT) {
    int typed;
    if (read_buddy(s, &typed)) s.pos = clamp_to_range(s, typed);
  }
  int inc = s.accel.empty() ? 1 : static_cast<int>(s.accel.front().nInc);
  int delta = (s.upper >= s.lower) == up ? inc : -inc;
  NMUPDOWN nm{};
  nm.iPos = s.pos;
  nm.iDelta = delta;
  if (notify_parent_nm(w, &nm.hdr, UDN_DELTAPOS) != 0 || !IsWindow(w)) return;
  int lo = std::min(s.lower, s.upper), hi = std::max(s.lower, s.upper);
  int next = s.pos + nm.iDelta;
  if (next < lo || next > hi) {
    if (!(window_style(w) & UDS_WRAP)) {
      next = std::clamp(next, lo, hi);
    } else {
      next = next < lo ? hi : lo;
    }
  }
  if (next == s.pos) return;
  s.pos = next;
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
  auto owner_state = IsWindow(owner) ? control_state<UpDownState>(owner) : nullptr;
  WNDPROC old = owner_state ? owner_state->buddy_old : nullptr;
  if (message == WM_KEYDOWN && (wparam == VK_UP || wparam == VK_DOWN) && IsWindow(owner)) {
    auto s = control_state<UpDownState>(owner);
    if (s) {
      step(owner, *s, wparam == VK_UP);
      return 0;
    }
  }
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
  if (buddy == 0) return;
  DWORD style = window_style(w);
  if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    // Sit beside the buddy, inside its old width.
    RECT br, mine;
    GetWindowRect(buddy, &br);
    GetWindowRect(w, &mine);
    HWND parent = GetParent(w);
    POINT tl{br.left, br.top};
    ScreenToClient(parent, &tl);
    int width = mine.right - mine.left;
    int bw = br.right - br.left, bh = br.bottom - br.top;
    if (style & UDS_ALIGNRIGHT) {
      MoveWindow(buddy, tl.x, tl.y, std::max(0, bw - width), bh, TRUE);
      MoveWindow(w, tl.x + std::max(0, bw - width), tl.y, width, bh, TRUE);
    } else {
      MoveWindow(buddy, tl.x + width, tl.y, std::max(0, bw - width), bh, TRUE);
      MoveWindow(w, tl.x, tl.y, width, bh, TRUE);
    }
  }
  if ((style & UDS_ARROWKEYS) && GetPropA(buddy, kBuddyOwner) == 0) {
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
    a.right = b.left = (r.left + r.right) / 2;
  } else {
    a.bottom = b.top = (r.top + r.bottom) / 2;
  }
  draw_button_face(dc, a, s.pressed == 1, false);
  draw_button_face(dc, b, s.pressed == 2, false);
  draw_arrow(dc, a, horizontal(w) ? 0 : 1, enabled);
  draw_arrow(dc, b, horizontal(w) ? 2 : 3, enabled);
}

LRESULT CALLBACK updown_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<UpDownState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  switch (message) {
    case WM_CREATE:
      if (window_style(w) & UDS_AUTOBUDDY) attach(w, *s, GetWindow(w, GW_HWNDPREV));
      return 0;
    case WM_DESTROY:
      // The buddy gets its own procedure back.
      if (s->buddy != 0 && IsWindow(s->buddy) && GetPropA(s->buddy, kBuddyOwner) == w) {
        RemovePropA(s->buddy, kBuddyOwner);
        if (s->buddy_old != nullptr) SetWindowLongPtrA(s->buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s->buddy_old));
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      RECT r = client_rect(w);
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      bool first = horizontal(w) ? p.x < (r.left + r.right) / 2 : p.y < (r.top + r.bottom) / 2;
      // The left arrow of a horizontal control steps down, the top one up.
      bool up = horizontal(w) ? !first : first;
      s->pressed = first ? 1 : 2;
      SetCapture(w);
      repaint(w);
      step(w, *s, up);
      if (IsWindow(w)) SetTimer(w, kRepeatTimer, 500, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wparam == kRepeatTimer && s->pressed) {
        SetTimer(w, kRepeatTimer, 100, nullptr);
        step(w, *s, horizontal(w) ? s->pressed == 2 : s->pressed == 1);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
      if (s->pressed) {
        s->pressed = 0;
        KillTimer(w, kRepeatTimer);
        if (GetCapture() == w) ReleaseCapture();
        repaint(w);
        HWND parent = GetParent(w);
        if (parent != 0) {
          SendMessageA(parent, horizontal(w) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, s->pos),
                       static_cast<LPARAM>(w));
        }
      }
      return 0;
    case UDM_SETRANGE:
      s->upper = static_cast<SHORT>(LOWORD(lparam));
      s->lower = static_cast<SHORT>(HIWORD(lparam));
      s->pos = clamp_to_range(*s, s->pos);
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(s->upper, s->lower);
    case UDM_SETRANGE32:
      s->lower = static_cast<int>(wparam);
      s->upper = static_cast<int>(lparam);
      s->pos = clamp_to_range(*s, s->pos);
      return 0;
    case UDM_GETRANGE32:
      if (wparam != 0) *reinterpret_cast<LPINT>(wparam) = s->lower;
      if (lparam != 0) *reinterpret_cast<LPINT>(lparam) = s->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = s->pos;
      int v = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lparam)) : static_cast<int>(lparam);
      s->pos = clamp_to_range(*s, v);
      show_in_buddy(w, *s);
      return old;
    }
    case UDM_GETPOS: {
      if (window_style(w) & UDS_SETBUDDYINT) {
        int typed;
        if (!read_buddy(*s, &typed)) return MAKELONG(s->pos, 1);
        s->pos = clamp_to_range(*s, typed);
      }
      return MAKELONG(s->pos, 0);
    }
    case UDM_GETPOS32: {
      BOOL error = FALSE;
      if (window_style(w) & UDS_SETBUDDYINT) {
        int typed;
        if (read_buddy(*s, &typed)) {
          s->pos = clamp_to_range(*s, typed);
        } else {
          error = TRUE;
        }
      }
      if (lparam != 0) *reinterpret_cast<BOOL*>(lparam) = error;
      return s->pos;
    }
    case UDM_SETBUDDY: {
      HWND old = s->buddy;
      attach(w, *s, static_cast<HWND>(wparam));
      return static_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return static_cast<LRESULT>(s->buddy);
    case UDM_SETACCEL: {
      auto* a = reinterpret_cast<const UDACCEL*>(lparam);
      if (a == nullptr || wparam == 0) return FALSE;
      s->accel.assign(a, a + std::min<WPARAM>(wparam, 16));
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* out = reinterpret_cast<UDACCEL*>(lparam);
      size_t n = std::min<size_t>(wparam, s->accel.size());
      for (size_t i = 0; out != nullptr && i < n; ++i) out[i] = s->accel[i];
      return static_cast<LRESULT>(s->accel.size());
    }
    case UDM_SETBASE: {
      if (wparam != 10 && wparam != 16) return 0;
      int old = s->base;
      s->base = static_cast<int>(wparam);
      show_in_buddy(w, *s);
      return old;
    }
    case UDM_GETBASE:
      return s->base;
    default:
      return default_control_proc(w, message, wparam, lparam, nullptr, [&](HDC dc) { paint(w, *s, dc); });
  }
}

}  // namespace

void register_updown_class() {
  register_control_class(UPDOWN_CLASSA, updown_proc, CS_HREDRAW | CS_VREDRAW);
}

}  // namespace zwin::ui

extern "C" {

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE instance,
                         HWND buddy, int upper, int lower, int pos) {
  HWND w = CreateWindowExA(0, UPDOWN_CLASSA, "", style, x, y, cx, cy, parent, static_cast<HMENU>(static_cast<UINT>(id)),
                           instance, nullptr);
  if (w == 0) return 0;
  SendMessageA(w, UDM_SETBUDDY, static_cast<WPARAM>(buddy), 0);
  SendMessageA(w, UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
  SendMessageA(w, UDM_SETPOS, 0, MAKELPARAM(pos, 0));
  return w;
}

}  // extern "C"
