// The button class: push buttons, check boxes, radio buttons, group boxes.

#include <algorithm>

#include "../message_table.h"
#include "control_draw.h"
#include "win/ui/dialog.h"

namespace zwin::ui {
namespace {

// Runs the button window class: push buttons, check boxes, radio buttons and group boxes share one
// window procedure and are told apart by the type bits of the window style. button_proc fetches
// the window's ButtonState, packs it with the message into a ButtonCall and lets a table pick the
// handler. A mouse press and a space press both show through set_pushed and end in clicked on
// release. There the auto types change their check by sending BM_SETCHECK to themselves, and the
// parent is told afterwards. Painting reads the same state, so handlers change it first and then
// ask for a repaint.
struct ButtonState {
  // Holds 0, 1 or 2, the values of BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE. on_get_state
  // ORs it with flag bits, so it must stay within the low two bits.
  int check = 0;
  bool pushed = false;   // drawn pressed
  bool tracking = false; // the mouse pressed it and holds the capture
  bool key_down = false; // the space bar pressed it
  bool focused = false;
  HFONT font = 0;
};

// The type is a number within these bits, not a set of flags, so it has to be compared with == and
// not tested bit by bit.
UINT type_of(DWORD style) { return style & BS_TYPEMASK; }

// A group box passes none of these three tests, so code that must treat it apart compares with
// BS_GROUPBOX itself.
bool is_check(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool is_radio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool is_push(UINT t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON || t == BS_OWNERDRAW; }

void set_pushed(HWND w, ButtonState& s, bool pushed) {
  // Mouse moves call this again and again during a press; leaving early keeps them from repainting
  // a face that hasn't changed.
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  repaint(w);
}

// Unchecks the other auto radio buttons of the button's group.
void uncheck_group(HWND w) {
  HWND parent = GetParent(w);
  if (parent == 0) return;
  // Walk back to the group's first control, then forward to its end.
  HWND first = w;
  // For siblings A (WS_GROUP), B, C, D (WS_GROUP) and w = C, this goes back to A; the loop below
  // then clears A and B, skips C and stops at D.
  while (!(window_style(first) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (prev == 0) break;
    first = prev;
  }
  for (HWND c = first; c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
    // The first control carries WS_GROUP too, so the style ends the walk only on a later one.
    if (c != first && (window_style(c) & WS_GROUP)) break;
    if (c == w) continue;
    char cls[16] = {};
    GetClassNameA(c, cls, sizeof cls);
    // The low style bits mean something else in other classes, so the class has to be known before
    // type_of can be trusted.
    if (::strcasecmp(cls, "Button") != 0) continue;
    if (type_of(window_style(c)) == BS_AUTORADIOBUTTON) SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// The check changes before BN_CLICKED goes out, so a parent that asks for it in its handler reads
// the new value. Types without "AUTO" fall to the default case: the parent is told, and setting
// the check is left to it.
void clicked(HWND w, ButtonState& s) {
  UINT t = type_of(window_style(w));
  switch (t) {
    case BS_AUTOCHECKBOX:
      SendMessageA(w, BM_SETCHECK, s.check ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // Steps 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
      SendMessageA(w, BM_SETCHECK, (s.check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessageA(w, BM_SETCHECK, BST_CHECKED, 0);
      uncheck_group(w);
      break;
    default:
      break;
  }
  notify_parent(w, BN_CLICKED);
}

// Takes one of three paths: group box, push button, or check box and radio button. Each path must
// select the old font back into the DC before it returns.
void paint(HWND w, ButtonState& s, HDC dc) {
  DWORD style = window_style(w);
  UINT t = type_of(style);
  RECT r = client_rect(w);
  bool enabled = !(style & WS_DISABLED);
  std::string text;
  {
    char buffer[512] = {};
    // Asks DefWindowProcA directly, so the text is the one on_set_text stored there. At most 511
    // characters are drawn.
    DefWindowProcA(w, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    text = buffer;
  }
  HGDIOBJ old_font = SelectObject(dc, control_font(s.font));
  HBRUSH brush = control_colours(w, dc, is_push(t) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  if (t == BS_GROUPBOX) {
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    // The frame starts half a text line down, so its top edge runs through the middle of the
    // label: 8 pixels down for a 16 pixel font.
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.empty()) {
      RECT label{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
      RECT measured = label;
      DrawTextA(dc, text.c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT);
      label.right = std::min(label.right, measured.right + 2);
      label.left -= 1;
      // Wipes out the stretch of frame behind the label. It must come after DrawEdge and before
      // the text.
      FillRect(dc, &label, brush);
      label.left += 1;
      draw_label(dc, text, label, DT_SINGLELINE | DT_LEFT, enabled);
    }
    SelectObject(dc, old_font);
    return;
  }
  if (is_push(t)) {
    bool def = t == BS_DEFPUSHBUTTON;
    draw_button_face(dc, r, s.pushed, def);
    RECT inner = r;
    InflateRect(&inner, def ? -4 : -3, def ? -4 : -3);
    RECT label = r;
    if (s.pushed) OffsetRect(&label, 1, 1);
    // BS_CENTER is the bits of BS_LEFT and BS_RIGHT together, so with both set, or neither, the
    // text is centred.
    UINT h = (style & BS_CENTER) == BS_LEFT ? DT_LEFT : (style & BS_CENTER) == BS_RIGHT ? DT_RIGHT : DT_CENTER;
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    draw_label(dc, text, label, h | DT_VCENTER | DT_SINGLELINE, enabled);
    if (s.focused) DrawFocusRect(dc, &inner);
    SelectObject(dc, old_font);
    return;
  }
  FillRect(dc, &r, brush);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  bool left_text = (style & BS_LEFTTEXT) != 0;
  int box = is_radio(t) ? 12 : 13;
  int by = r.top + (r.bottom - r.top - box) / 2;
  int bx = left_text ? r.right - box : r.left;
  if (is_radio(t)) {
    draw_radio(dc, bx, by, s.check != 0, enabled, s.pushed);
  } else {
    draw_check_box(dc, bx, by, s.check, enabled, s.pushed);
  }
  RECT label = left_text ? RECT{r.left, r.top, r.right - box - 4, r.bottom} : RECT{r.left + box + 4, r.top, r.right, r.bottom};
  UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
  draw_label(dc, text, label, format | DT_LEFT, enabled);
  if (s.focused && !text.empty()) {
    RECT measured = label;
    DrawTextA(dc, text.c_str(), -1, &measured, format | DT_CALCRECT);
    int height = measured.bottom - measured.top;
    // The bottom is filled in once the top is settled. With a label 20 pixels high at top 0 and
    // text 16 high, the top is 2 - 1 = 1 and the bottom 1 + 16 + 2 = 19. Wrapped text isn't
    // centred, so its rectangle starts at the label's top.
    RECT focus{label.left - 1, label.top + (label.bottom - label.top - height) / 2 - 1,
               std::min(measured.right, label.right) + 1, 0};
    if (format & DT_WORDBREAK) focus.top = label.top;
    focus.bottom = focus.top + height + 2;
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, old_font);
}

// One message to a button: the window, its state, its type and the
// message's values.
struct ButtonCall {
  HWND w;
  ButtonState& s;
  // Read from the style when the message arrives, so a type set by BM_SETSTYLE counts from the
  // next message on.
  UINT type;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;

  LRESULT to_default() const { return DefWindowProcA(w, message, wparam, lparam); }
  void notify_if_asked(UINT code) const {
    if (window_style(w) & BS_NOTIFY) notify_parent(w, code);
  }
};

LRESULT on_get_dlg_code(ButtonCall& c) {
  const UINT t = c.type;
  if (t == BS_GROUPBOX) return DLGC_STATIC;
  if (is_radio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  // Has to come before the is_push test, which is true for default push buttons as well.
  if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (is_push(t)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  return DLGC_BUTTON;
}

// HTTRANSPARENT lets the mouse through a group box to the controls it surrounds.
LRESULT on_nc_hit_test(ButtonCall& c) { return c.type == BS_GROUPBOX ? HTTRANSPARENT : c.to_default(); }

LRESULT on_set_text(ButtonCall& c) {
  LRESULT r = c.to_default();
  repaint(c.w);
  return r;
}

LRESULT on_set_focus(ButtonCall& c) {
  c.s.focused = true;
  repaint(c.w);
  c.notify_if_asked(BN_SETFOCUS);
  return 0;
}

LRESULT on_kill_focus(ButtonCall& c) {
  c.s.focused = false;
  // Losing the focus gives up a space press without a click; the later key release finds key_down
  // false and does nothing.
  if (c.s.key_down) {
    c.s.key_down = false;
    set_pushed(c.w, c.s, false);
  }
  // tracking stays set here, so that on_capture_changed, reached through the release, clears it
  // and lifts the button.
  if (c.s.tracking && GetCapture() == c.w) ReleaseCapture();
  repaint(c.w);
  c.notify_if_asked(BN_KILLFOCUS);
  return 0;
}

LRESULT on_button_down(ButtonCall& c) {
  if (c.type == BS_GROUPBOX) return 0;
  if (GetFocus() != c.w) SetFocus(c.w);
  // Moving the focus runs handlers of other windows, and one of them may have destroyed this
  // button.
  if (!IsWindow(c.w)) return 0;
  SetCapture(c.w);
  c.s.tracking = true;
  set_pushed(c.w, c.s, true);
  return 0;
}

// Radio buttons, owner-drawn buttons and buttons that notify tell of a double
// click; others take it as a second press.
LRESULT on_double_click(ButtonCall& c) {
  if (is_radio(c.type) || c.type == BS_OWNERDRAW || (window_style(c.w) & BS_NOTIFY)) {
    notify_parent(c.w, BN_DOUBLECLICKED);
    return 0;
  }
  // With CS_DBLCLKS a quick second press arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN;
  // it would be lost if it weren't handed on.
  return on_button_down(c);
}

LRESULT on_mouse_move(ButtonCall& c) {
  if (c.s.tracking) {
    RECT r = client_rect(c.w);
    // The capture brings moves from outside the window too, with coordinates that may be negative.
    // The button looks pressed just while the pointer is over it, and on_button_up reads that as
    // "released inside".
    set_pushed(c.w, c.s, PtInRect(&r, POINT{GET_X_LPARAM(c.lparam), GET_Y_LPARAM(c.lparam)}) != FALSE);
  }
  return 0;
}

LRESULT on_button_up(ButtonCall& c) {
  if (!c.s.tracking) return 0;
  // Cleared before ReleaseCapture, so on_capture_changed doesn't take the release for a lost
  // press.
  c.s.tracking = false;
  // Must be read before set_pushed below resets it.
  bool inside = c.s.pushed;
  ReleaseCapture();
  set_pushed(c.w, c.s, false);
  if (inside) clicked(c.w, c.s);
  return 0;
}

LRESULT on_capture_changed(ButtonCall& c) {
  if (c.s.tracking && static_cast<HWND>(c.lparam) != c.w) {
    c.s.tracking = false;
    set_pushed(c.w, c.s, false);
  }
  return 0;
}

LRESULT on_key_down(ButtonCall& c) {
  // The key_down test drops the repeats of a held space bar.
  if (c.wparam == VK_SPACE && !c.s.key_down && c.type != BS_GROUPBOX) {
    c.s.key_down = true;
    set_pushed(c.w, c.s, true);
  }
  return 0;
}

LRESULT on_key_up(ButtonCall& c) {
  if (c.wparam == VK_SPACE && c.s.key_down) {
    c.s.key_down = false;
    set_pushed(c.w, c.s, false);
    clicked(c.w, c.s);
  }
  return 0;
}

LRESULT on_get_check(ButtonCall& c) { return (is_check(c.type) || is_radio(c.type)) ? c.s.check : 0; }

LRESULT on_set_check(ButtonCall& c) {
  const UINT t = c.type;
  if (!is_check(t) && !is_radio(t)) return 0;
  int v = static_cast<int>(c.wparam);
  if (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) v = BST_CHECKED;
  // Keeps the value clear of the BST_PUSHED and BST_FOCUS bits that on_get_state adds.
  v = std::clamp(v, 0, 2);
  if (c.s.check != v) {
    c.s.check = v;
    repaint(c.w);
  }
  // A checked radio button is the group's tab stop.
  if (is_radio(t)) {
    DWORD st = window_style(c.w);
    DWORD ns = v ? (st | WS_TABSTOP) : (st & ~WS_TABSTOP);
    if (ns != st) SetWindowLongA(c.w, GWL_STYLE, static_cast<LONG>(ns));
  }
  return 0;
}

LRESULT on_get_state(ButtonCall& c) {
  // A checked button that is pressed and has the focus gives 1 | 4 | 8 = 13.
  return c.s.check | (c.s.pushed ? BST_PUSHED : 0) | (c.s.focused ? BST_FOCUS : 0);
}

LRESULT on_set_state(ButtonCall& c) {
  // Changes the look alone: tracking stays as it was, so this starts no press and leads to no
  // click.
  set_pushed(c.w, c.s, c.wparam != 0);
  return 0;
}

LRESULT on_set_style(ButtonCall& c) {
  DWORD st = window_style(c.w);
  // The low 16 bits are the button's own styles and are replaced; the WS_ bits above them are
  // kept.
  SetWindowLongA(c.w, GWL_STYLE, static_cast<LONG>((st & 0xFFFF0000u) | (c.wparam & 0xFFFFu)));
  if (c.lparam) repaint(c.w);
  return 0;
}

// Plays a press and a release through the normal handlers, so focus, check and notification work
// as for the mouse. No move comes between, so the button still counts as pressed at the release.
LRESULT on_click(ButtonCall& c) {
  if (!IsWindowEnabled(c.w) || !IsWindowVisible(c.w)) return 0;
  SendMessageA(c.w, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  if (IsWindow(c.w)) SendMessageA(c.w, WM_LBUTTONUP, 0, 0);
  return 0;
}

// Messages missing from this table go on to default_control_proc.
constexpr MessageHandler<ButtonCall> kButtonMessages[] = {
    {WM_GETDLGCODE, on_get_dlg_code},
    {WM_NCHITTEST, on_nc_hit_test},
    {WM_SETTEXT, on_set_text},
    {WM_SETFOCUS, on_set_focus},
    {WM_KILLFOCUS, on_kill_focus},
    {WM_LBUTTONDBLCLK, on_double_click},
    {WM_LBUTTONDOWN, on_button_down},
    {WM_MOUSEMOVE, on_mouse_move},
    {WM_LBUTTONUP, on_button_up},
    {WM_CAPTURECHANGED, on_capture_changed},
    {WM_KEYDOWN, on_key_down},
    {WM_KEYUP, on_key_up},
    {BM_GETCHECK, on_get_check},
    {BM_SETCHECK, on_set_check},
    {BM_GETSTATE, on_get_state},
    {BM_SETSTATE, on_set_state},
    {BM_SETSTYLE, on_set_style},
    {BM_CLICK, on_click},
};

LRESULT CALLBACK button_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<ButtonState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  if (auto handle = handler_for(kButtonMessages, message)) {
    ButtonCall call{w, *s, type_of(window_style(w)), message, wparam, lparam};
    return handle(call);
  }
  // Gets the address of the font field and a painter, so fonts and painting are dealt with there
  // and not in the table.
  return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
}

}  // namespace

void register_button_class() {
  // CS_DBLCLKS is what makes on_double_click reachable. The redraw styles repaint the whole button
  // on a size change, as labels and boxes are centred in it.
  register_control_class(WC_BUTTONA, button_proc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace zwin::ui
