// The combo box class: drop-down lists, drop-downs with an edit field and
// simple combo boxes, with their items in a list box.

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "../message_table.h"
#include "listbox_state.h"
#include "win/ui/dialog.h"

namespace zwin::ui {
namespace {

// Runs the combo box class as a frame around other windows: a list box that holds the items and
// the selection, and an edit field for the kinds that have one. combo_proc finds the window's
// ComboState and sends each message through a table; many CB_ messages are just passed on as their
// LB_ counterparts. Opening and closing go through drop_down and close_up. A new selection is set
// in the list first, then shown by update_field, then told to the parent. on_create must have made
// the list before the handlers that talk to it can work.
constexpr int kEditId = 1001;
constexpr int kListId = 1000;
// Width of the arrow button in pixels; button_rect and layout must both use it so the edit field
// ends before the button.
constexpr int kButton = 16;

struct ComboState {
  HWND list = 0;
  // Stays 0 for CBS_DROPDOWNLIST. Handlers test it to learn whether an edit window shows the text
  // or the combo paints it itself.
  HWND edit = 0;
  bool dropped = false;
  bool focused = false;
  bool extended_ui = false;
  // The most the open list may take up; drop_down makes it shorter when there are few items.
  // on_create replaces the starting value.
  int dropped_height = 100;
  int field_height = 0;
  // A lower limit for the open list's width; at 0 the list is as wide as the combo.
  int dropped_width = 0;
  DWORD list_scroll = 0;
  HFONT font = 0;
};

// The two low style bits hold a number (CBS_SIMPLE 1, CBS_DROPDOWN 2, CBS_DROPDOWNLIST 3), so it
// is compared with == and not tested as flags.
UINT kind(HWND w) { return window_style(w) & 0x3; }

// The edit class's own procedure, shared by the edit fields of all combos. combo_edit_proc calls
// it for whatever it doesn't keep, so it must be set before an edit is subclassed.
WNDPROC g_edit_proc = nullptr;

// Measures in a memory DC, so it works before the combo has been shown. If the metrics can't be
// read, the zeroed height becomes 1.
int font_height(HFONT font) {
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, control_font(font));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return std::max<int>(1, tm.tmHeight);
}

// In client coordinates, 2 pixels in from the edges: a 100 by 22 client area gives left 82, top 2,
// right 98, bottom 20.
RECT button_rect(HWND w) {
  RECT r = client_rect(w);
  return RECT{r.right - kButton - 2, r.top + 2, r.right - 2, r.bottom - 2};
}

std::string item_text(HWND list, int index) {
  int len = static_cast<int>(SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
  // The list answers a bad index with a negative length, which becomes an empty string here.
  if (len < 0) return {};
  // LB_GETTEXT writes a closing zero as well, so there is one byte extra, cut off again below.
  std::string s(static_cast<size_t>(len) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(len));
  return s;
}

// Shows the chosen item in the field.
void update_field(HWND w, ComboState& s) {
  if (s.edit != 0) {
    int index = static_cast<int>(SendMessageA(s.list, LB_GETCURSEL, 0, 0));
    // With nothing selected the edit field is emptied.
    std::string t = index >= 0 ? item_text(s.list, index) : std::string();
    SetWindowTextA(s.edit, t.c_str());
    SendMessageA(s.edit, EM_SETSEL, 0, -1);
  }
  repaint(w);
}

// The drop-down kinds fix their own height from the font; a simple combo keeps its height and
// gives the list what the field leaves.
void layout(HWND w, ComboState& s) {
  s.field_height = font_height(s.font) + 6;
  RECT r = client_rect(w);
  if (kind(w) != CBS_SIMPLE) {
    RECT wr;
    GetWindowRect(w, &wr);
    // SetWindowPos brings WM_SIZE and so calls layout again; this test ends that round, as the
    // height fits the second time.
    if (wr.bottom - wr.top != s.field_height) {
      SetWindowPos(w, 0, 0, 0, wr.right - wr.left, s.field_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // For a client width of 100 the edit is 100 - 16 - 6 = 78 wide and ends at 81, just short of
    // the button at 82.
    if (s.edit != 0) MoveWindow(s.edit, 3, 3, std::max(0, static_cast<int>(r.right) - kButton - 6), s.field_height - 6, TRUE);
  } else {
    if (s.edit != 0) MoveWindow(s.edit, 0, 0, r.right, s.field_height, TRUE);
    MoveWindow(s.list, 0, s.field_height, r.right, std::max(0, static_cast<int>(r.bottom) - s.field_height), TRUE);
  }
}

// `accepted` picks the notification and nothing more; the list's selection stays as it is.
// CBN_SELENDOK or CBN_SELENDCANCEL goes out before CBN_CLOSEUP.
void close_up(HWND w, ComboState& s, bool accepted) {
  if (!s.dropped) return;
  // Cleared before anything else, so a call that comes back here while the list is being hidden
  // returns at once.
  s.dropped = false;
  if (GetCapture() == s.list) ReleaseCapture();
  ShowWindow(s.list, SW_HIDE);
  repaint(w);
  notify_parent(w, accepted ? CBN_SELENDOK : CBN_SELENDCANCEL);
  // The parent may have destroyed the combo while handling the first notification.
  if (IsWindow(w)) notify_parent(w, CBN_CLOSEUP);
}

void drop_down(HWND w, ComboState& s) {
  if (s.dropped || kind(w) == CBS_SIMPLE) return;
  // Sent before the items are counted, so a parent that fills the list now gets a list of the
  // right height.
  notify_parent(w, CBN_DROPDOWN);
  if (!IsWindow(w)) return;
  RECT wr;
  GetWindowRect(w, &wr);
  int count = static_cast<int>(SendMessageA(s.list, LB_GETCOUNT, 0, 0));
  int item = static_cast<int>(SendMessageA(s.list, LB_GETITEMHEIGHT, 0, 0));
  // With a limit of 100 and items 16 high, 3 items give 3 * 16 + 2 = 50 and 20 items stop at 100.
  // An empty list is opened one row high.
  int height = std::min(s.dropped_height, std::max(1, count) * item + 2);
  height = std::max(height, item + 2);
  int width = std::max(static_cast<int>(wr.right - wr.left), s.dropped_width);
  // The list is a popup, so its place is in screen coordinates, right below the combo.
  // SWP_NOACTIVATE leaves the activation where it was.
  SetWindowPos(s.list, HWND_TOP, wr.left, wr.bottom, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  int current = static_cast<int>(SendMessageA(s.list, LB_GETCURSEL, 0, 0));
  if (current >= 0) SendMessageA(s.list, LB_SETCARETINDEX, static_cast<WPARAM>(current), FALSE);
  s.dropped = true;
  repaint(w);
}

// Moves the selection while the list is closed. With nothing selected current is -1, and Up and
// Down both choose item 0.
void select_step(HWND w, ComboState& s, WPARAM vk) {
  int count = static_cast<int>(SendMessageA(s.list, LB_GETCOUNT, 0, 0));
  if (count == 0) return;
  int current = static_cast<int>(SendMessageA(s.list, LB_GETCURSEL, 0, 0));
  int to = current;
  switch (vk) {
    case VK_UP: to = current <= 0 ? 0 : current - 1; break;
    case VK_DOWN: to = current < 0 ? 0 : std::min(current + 1, count - 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_PRIOR: to = std::max(0, current - 8); break;
    case VK_NEXT: to = std::min(count - 1, current + 8); break;
    default: return;
  }
  // At either end of the list nothing moves, and the parent isn't told of a change.
  if (to == current) return;
  SendMessageA(s.list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
  update_field(w, s);
  notify_parent(w, CBN_SELCHANGE);
}

// Shared by the combo's own key handler and its edit field. True means the key is used up and the
// edit must not see it.
bool combo_key(HWND w, ComboState& s, WPARAM vk) {
  bool alt = GetKeyState(VK_MENU) < 0;
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    if (s.dropped) {
      close_up(w, s, true);
    } else {
      drop_down(w, s);
    }
    return true;
  }
  // While the list is open, keys other than the opening and closing ones above go to the list.
  if (s.dropped) {
    SendMessageA(s.list, WM_KEYDOWN, vk, 0);
    return true;
  }
  if (vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT) {
    // With the extended interface Down opens the list instead of stepping through it.
    if (s.extended_ui && vk == VK_DOWN) {
      drop_down(w, s);
      return true;
    }
    if (kind(w) == CBS_DROPDOWNLIST || vk == VK_UP || vk == VK_DOWN) select_step(w, s, vk);
    return true;
  }
  return false;
}

// The edit field hands the keys that move in the list to its combo box.
LRESULT CALLBACK combo_edit_proc(HWND edit, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN) {
    HWND combo = GetParent(edit);
    auto s = control_state<ComboState>(combo);
    if (s && combo_key(combo, *s, wparam)) return 0;
  }
  if (message == WM_GETDLGCODE) {
    HWND combo = GetParent(edit);
    auto s = control_state<ComboState>(combo);
    // The edit gives its own answer first; the combo's wish is added to it.
    LRESULT code = CallWindowProcA(g_edit_proc, edit, message, wparam, lparam);
    auto* msg = reinterpret_cast<MSG*>(lparam);
    // With the list open, Enter and Escape are claimed so that a dialog doesn't take them for its
    // default or cancel button. lparam is 0 when the question isn't about a particular message.
    if (s && s->dropped && msg != nullptr && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
      code |= DLGC_WANTMESSAGE;
    }
    return code;
  }
  return CallWindowProcA(g_edit_proc, edit, message, wparam, lparam);
}

void paint(HWND w, ComboState& s, HDC dc) {
  RECT r = client_rect(w);
  DWORD style = window_style(w);
  bool enabled = !(style & WS_DISABLED);
  // The edit field and the list do the drawing in a simple combo, so a background is enough.
  if (kind(w) == CBS_SIMPLE) {
    fill_sys(dc, r, COLOR_BTNFACE);
    return;
  }
  RECT edge = r;
  // BF_ADJUST shrinks `edge` to the inside of the border, which the fill and the field below build
  // on.
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  fill_sys(dc, edge, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  RECT button = button_rect(w);
  draw_button_face(dc, button, s.dropped, false);
  draw_arrow(dc, button, 3, enabled);
  // From here on the selected item is drawn by hand, which is needed just for a combo without an
  // edit.
  if (s.edit != 0) return;
  RECT field{edge.left + 1, edge.top + 1, button.left - 1, edge.bottom - 1};
  int index = static_cast<int>(SendMessageA(s.list, LB_GETCURSEL, 0, 0));
  // An open list shows the highlight itself, so the field drops its own meanwhile.
  bool highlight = s.focused && !s.dropped;
  if (highlight) fill_sys(dc, field, COLOR_HIGHLIGHT);
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  if (index >= 0) {
    std::string t = item_text(s.list, index);
    RECT text = field;
    text.left += 2;
    // DT_NOPREFIX draws an ampersand in an item as it is, not as an underline.
    DrawTextA(dc, t.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  }
  if (highlight) DrawFocusRect(dc, &field);
  SelectObject(dc, old);
}

LRESULT forward(ComboState& s, UINT message, WPARAM wparam, LPARAM lparam) {
  return SendMessageA(s.list, message, wparam, lparam);
}

// One message to the combo box: the window, its state and the message's
// values.
struct ComboCall {
  HWND w;
  ComboState& s;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;

  LRESULT to_list(UINT list_message) const { return forward(s, list_message, wparam, lparam); }
  LRESULT to_default() const { return DefWindowProcA(w, message, wparam, lparam); }
};

LRESULT on_nc_create(ComboCall& c) {
  // The scroll bars asked for belong to the list.
  DWORD style = window_style(c.w);
  c.s.list_scroll = style & (WS_VSCROLL | WS_HSCROLL);
  // Taken off before the default handling, so the combo's own window isn't given scroll bars.
  if (c.s.list_scroll) SetWindowLongA(c.w, GWL_STYLE, static_cast<LONG>(style & ~(WS_VSCROLL | WS_HSCROLL)));
  return c.to_default();
}

HWND create_list(ComboCall& c, HINSTANCE inst) {
  // LBS_NOINTEGRALHEIGHT keeps the list at the exact height that layout or drop_down sets, without
  // rounding to whole rows.
  DWORD list_style = LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT;
  if (window_style(c.w) & CBS_SORT) list_style |= LBS_SORT;
  // A simple combo's list is a visible child. The others get a hidden popup, which may reach past
  // the parent window's edges when it opens.
  if (kind(c.w) == CBS_SIMPLE) {
    return CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTBOXA, "", list_style | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, c.w,
                           static_cast<HMENU>(kListId), inst, nullptr);
  }
  return CreateWindowExA(WS_EX_TOOLWINDOW, "ComboLBox", "", list_style | WS_POPUP, 0, 0, 0, 0, c.w, 0, inst, nullptr);
}

// The edit field of a combo that has one, subclassed so the combo sees its
// keys.
HWND create_edit(ComboCall& c, HINSTANCE inst) {
  HWND edit = CreateWindowExA(0, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 0, 0, c.w,
                              static_cast<HMENU>(kEditId), inst, nullptr);
  if (edit == 0) return 0;
  // Has to be read before the next line replaces it. The first edit's value serves the later ones
  // too, as they are of the same class.
  if (g_edit_proc == nullptr) g_edit_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC));
  SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(combo_edit_proc));
  return edit;
}

LRESULT on_create(ComboCall& c) {
  auto* cs = reinterpret_cast<CREATESTRUCTA*>(c.lparam);
  ComboState& s = c.s;
  s.field_height = font_height(s.font) + 6;
  // The height asked for at creation covers field and open list together. With cy = 120 and a 16
  // pixel font the field takes 22 and the list gets 98; with cy = 22 it gets the least, 2 * 16 + 2
  // = 34.
  s.dropped_height = std::max(cs->cy - s.field_height, 2 * font_height(s.font) + 2);
  HINSTANCE inst = static_cast<HINSTANCE>(GetWindowLongPtrA(c.w, GWLP_HINSTANCE));
  s.list = create_list(c, inst);
  // Returning -1 from WM_CREATE makes the creation of the combo fail.
  if (s.list == 0) return -1;
  control_state<ListState>(s.list)->combo = c.w;
  if (kind(c.w) != CBS_DROPDOWNLIST) {
    s.edit = create_edit(c, inst);
    if (s.edit == 0) return -1;
  }
  SetPropA(c.w, "ZwinComboList", s.list);
  return 0;
}

LRESULT on_size(ComboCall& c) {
  layout(c.w, c.s);
  return 0;
}

LRESULT on_destroy(ComboCall& c) {
  RemovePropA(c.w, "ZwinComboList");
  // A simple combo's list is a child and goes with its parent; the popup list isn't, so it is
  // destroyed here if it still exists.
  if (kind(c.w) != CBS_SIMPLE && IsWindow(c.s.list)) DestroyWindow(c.s.list);
  return 0;
}

LRESULT on_get_dlg_code(ComboCall& c) {
  // Claims arrows and characters, which a dialog would otherwise use to move between controls.
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  auto* msg = reinterpret_cast<MSG*>(c.lparam);
  if (c.s.dropped && msg != nullptr && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    code |= DLGC_WANTMESSAGE;
  }
  return code;
}

LRESULT on_set_font(ComboCall& c) {
  c.s.font = static_cast<HFONT>(c.wparam);
  SendMessageA(c.s.list, WM_SETFONT, c.wparam, FALSE);
  if (c.s.edit != 0) SendMessageA(c.s.edit, WM_SETFONT, c.wparam, FALSE);
  // The field's height comes from the font, so the parts are laid out anew after the font is
  // stored.
  layout(c.w, c.s);
  if (c.lparam) repaint(c.w);
  return 0;
}

LRESULT on_enable(ComboCall& c) {
  BOOL enable = c.wparam ? TRUE : FALSE;
  if (c.s.edit != 0) EnableWindow(c.s.edit, enable);
  // A popup list can't be reached while the combo is closed, so just the simple combo's visible
  // list follows the enabled state.
  if (kind(c.w) == CBS_SIMPLE) EnableWindow(c.s.list, enable);
  repaint(c.w);
  return 0;
}

// The combo as a whole gains or loses the focus: `repaint` for a combo whose
// field is drawn by itself.
void set_focused(ComboCall& c, bool focused, bool repaint_field) {
  // Several paths report the same change; this test keeps the parent from hearing of it twice.
  if (c.s.focused == focused) return;
  c.s.focused = focused;
  if (repaint_field) repaint(c.w);
  notify_parent(c.w, focused ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

LRESULT on_set_focus(ComboCall& c) {
  // With an edit field the focus is passed on, and CBN_SETFOCUS follows from the edit's
  // EN_SETFOCUS, not from here.
  if (c.s.edit != 0) {
    SetFocus(c.s.edit);
    return 0;
  }
  set_focused(c, true, true);
  return 0;
}

LRESULT on_kill_focus(ComboCall& c) {
  HWND to = static_cast<HWND>(c.wparam);
  // Focus that moves to the combo's own edit or list hasn't left the combo.
  if (to != 0 && (to == c.s.edit || to == c.s.list)) return 0;
  if (c.s.dropped) close_up(c.w, c.s, false);
  set_focused(c, false, true);
  return 0;
}

// What the edit field tells its combo.
void edit_notification(ComboCall& c, UINT code) {
  switch (code) {
    case EN_CHANGE:
      notify_parent(c.w, CBN_EDITCHANGE);
      break;
    case EN_UPDATE:
      notify_parent(c.w, CBN_EDITUPDATE);
      break;
    case EN_SETFOCUS:
      set_focused(c, true, false);
      break;
    case EN_KILLFOCUS: {
      // EN_KILLFOCUS doesn't say who gets the focus, so the current owner is looked up; the combo
      // itself and its list count as still inside.
      HWND focus = GetFocus();
      if (focus == c.w || focus == c.s.list) break;
      if (c.s.dropped) close_up(c.w, c.s, false);
      set_focused(c, false, false);
      break;
    }
    default:
      break;
  }
}

LRESULT on_command(ComboCall& c) {
  HWND from = static_cast<HWND>(c.lparam);
  // The test against 0 matters for a combo without an edit: a command with no sending control has
  // lparam 0 and would otherwise match.
  if (from == c.s.edit && c.s.edit != 0) {
    edit_notification(c, HIWORD(c.wparam));
  } else if (from == c.s.list && HIWORD(c.wparam) == LBN_DBLCLK) {
    notify_parent(c.w, CBN_DBLCLK);
  }
  return 0;
}

LRESULT on_button_down(ComboCall& c) {
  // For a combo with an edit, on_set_focus hands this focus on to the edit.
  if (GetFocus() != c.w && GetFocus() != c.s.edit) SetFocus(c.w);
  if (!IsWindow(c.w)) return 0;
  POINT p{GET_X_LPARAM(c.lparam), GET_Y_LPARAM(c.lparam)};
  RECT button = button_rect(c.w);
  // Where there is an edit, a press counts just on the arrow button; in a drop-down list the whole
  // field opens and closes the list.
  if (kind(c.w) != CBS_DROPDOWNLIST && !PtInRect(&button, p)) return 0;
  if (c.s.dropped) {
    close_up(c.w, c.s, true);
  } else {
    drop_down(c.w, c.s);
  }
  return 0;
}

LRESULT on_key_down(ComboCall& c) {
  combo_key(c.w, c.s, c.wparam);
  return 0;
}

LRESULT on_char(ComboCall& c) {
  // Control characters, below 32, are no search text.
  if (kind(c.w) != CBS_DROPDOWNLIST || c.wparam < 32) return 0;
  char prefix[2] = {static_cast<char>(c.wparam), 0};
  int current = static_cast<int>(SendMessageA(c.s.list, LB_GETCURSEL, 0, 0));
  // The search starts after the current item and wraps round, so a repeated letter goes through
  // its matches: with Alpha, Beta, Avocado and Alpha selected, "A" finds Avocado, then Alpha
  // again.
  int found = static_cast<int>(
      SendMessageA(c.s.list, LB_FINDSTRING, static_cast<WPARAM>(current), reinterpret_cast<LPARAM>(prefix)));
  if (found >= 0 && found != current) {
    SendMessageA(c.s.list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
    update_field(c.w, c.s);
    notify_parent(c.w, CBN_SELCHANGE);
  }
  return 0;
}

// The list says an item was picked (wparam >= 0) or the pick was dropped.
LRESULT on_list_picked(ComboCall& c) {
  if (static_cast<int>(c.wparam) < 0) {
    close_up(c.w, c.s, false);
  } else if (kind(c.w) == CBS_SIMPLE) {
    notify_parent(c.w, CBN_SELENDOK);
  } else {
    close_up(c.w, c.s, true);
  }
  return 0;
}

// The list's selection moved under the mouse.
LRESULT on_list_selection(ComboCall& c) {
  // The field is updated first, so a parent that reads the text on CBN_SELCHANGE gets the new
  // item.
  update_field(c.w, c.s);
  notify_parent(c.w, CBN_SELCHANGE);
  return 0;
}

LRESULT on_set_text(ComboCall& c) {
  const char* text = reinterpret_cast<const char*>(c.lparam);
  if (c.s.edit != 0) return SetWindowTextA(c.s.edit, text);
  // Without an edit the text can't be free: setting it selects the item with exactly this text,
  // and -1 searches from the start of the list.
  int index = static_cast<int>(SendMessageA(c.s.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), c.lparam));
  if (index < 0 || text == nullptr) return CB_ERR;
  SendMessageA(c.s.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  update_field(c.w, c.s);
  return TRUE;
}

// The field's text: the edit's, or the selected item's.
std::string field_text(const ComboState& s) {
  std::string t;
  if (s.edit != 0) {
    int n = GetWindowTextLengthA(s.edit);
    // Room for the closing zero that GetWindowTextA writes; the string is cut back afterwards.
    t.resize(static_cast<size_t>(n) + 1);
    GetWindowTextA(s.edit, t.data(), n + 1);
    t.resize(static_cast<size_t>(n));
  } else {
    int index = static_cast<int>(SendMessageA(s.list, LB_GETCURSEL, 0, 0));
    if (index >= 0) t = item_text(s.list, index);
  }
  return t;
}

LRESULT on_get_text(ComboCall& c) {
  std::string t = field_text(c.s);
  if (c.message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
  // A size of 0 must be caught here, because the subtraction below would wrap to a huge number.
  if (c.wparam == 0 || c.lparam == 0) return 0;
  // One byte is kept for the closing zero: "Hello" into a buffer of 4 copies "Hel" and returns 3.
  size_t n = std::min(t.size(), static_cast<size_t>(c.wparam) - 1);
  std::memcpy(reinterpret_cast<char*>(c.lparam), t.data(), n);
  reinterpret_cast<char*>(c.lparam)[n] = '\0';
  return static_cast<LRESULT>(n);
}

LRESULT on_delete_string(ComboCall& c) {
  LRESULT r = c.to_list(LB_DELETESTRING);
  // The item that was removed may be the one drawn in the field.
  repaint(c.w);
  return r;
}

LRESULT on_reset_content(ComboCall& c) {
  forward(c.s, LB_RESETCONTENT, 0, 0);
  if (c.s.edit != 0) SetWindowTextA(c.s.edit, "");
  repaint(c.w);
  return CB_OKAY;
}

LRESULT on_set_cur_sel(ComboCall& c) {
  LRESULT r = forward(c.s, LB_SETCURSEL, c.wparam, 0);
  // Runs for an index of -1 too, which clears the selection and so the field. No CBN_SELCHANGE is
  // sent, as the program made this change itself.
  update_field(c.w, c.s);
  return r;
}

LRESULT on_select_string(ComboCall& c) {
  LRESULT r = c.to_list(LB_SELECTSTRING);
  // When nothing matches, the field keeps its text.
  if (r >= 0) update_field(c.w, c.s);
  return r;
}

LRESULT on_set_item_height(ComboCall& c) {
  if (static_cast<int>(c.wparam) == -1) return CB_OKAY;
  return forward(c.s, LB_SETITEMHEIGHT, 0, c.lparam);
}

LRESULT on_get_item_height(ComboCall& c) {
  // Index -1 asks for the height of the field, not of a list item.
  if (static_cast<int>(c.wparam) == -1) return c.s.field_height;
  return forward(c.s, LB_GETITEMHEIGHT, 0, 0);
}

LRESULT on_show_drop_down(ComboCall& c) {
  if (c.wparam) {
    drop_down(c.w, c.s);
  } else if (c.s.dropped) {
    // Closes without close_up, so the parent gets CBN_CLOSEUP alone, with no word on whether a
    // choice was accepted.
    c.s.dropped = false;
    ShowWindow(c.s.list, SW_HIDE);
    repaint(c.w);
    notify_parent(c.w, CBN_CLOSEUP);
  }
  return TRUE;
}

LRESULT on_get_dropped_state(ComboCall& c) { return c.s.dropped ? TRUE : FALSE; }

LRESULT on_get_dropped_control_rect(ComboCall& c) {
  if (c.lparam == 0) return CB_ERR;
  // Gives the screen area of field and fully open list. A combo at (100, 50) to (220, 72) with
  // dropped_height 98 and dropped_width 150 yields right 250 and bottom 170.
  RECT wr;
  GetWindowRect(c.w, &wr);
  *reinterpret_cast<RECT*>(c.lparam) =
      RECT{wr.left, wr.top, std::max(wr.right, wr.left + c.s.dropped_width), wr.bottom + c.s.dropped_height};
  return CB_OKAY;
}

LRESULT on_set_dropped_width(ComboCall& c) {
  c.s.dropped_width = static_cast<int>(c.wparam);
  return c.s.dropped_width;
}

LRESULT on_get_dropped_width(ComboCall& c) {
  RECT wr;
  GetWindowRect(c.w, &wr);
  // The width drop_down would use: a combo 120 wide with a dropped_width of 80 reports 120.
  return std::max(static_cast<int>(wr.right - wr.left), c.s.dropped_width);
}

LRESULT on_limit_text(ComboCall& c) {
  if (c.s.edit == 0) return CB_ERR;
  SendMessageA(c.s.edit, EM_LIMITTEXT, c.wparam, 0);
  return TRUE;
}

LRESULT on_get_edit_sel(ComboCall& c) {
  if (c.s.edit == 0) return CB_ERR;
  return SendMessageA(c.s.edit, EM_GETSEL, c.wparam, c.lparam);
}

LRESULT on_set_edit_sel(ComboCall& c) {
  if (c.s.edit == 0) return CB_ERR;
  // Start and end are packed into the two halves of lparam. Going through SHORT keeps the sign, so
  // 0xFFFF reaches EM_SETSEL as -1 and not as 65535.
  SendMessageA(c.s.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(c.lparam))),
               static_cast<SHORT>(HIWORD(c.lparam)));
  return TRUE;
}

LRESULT on_set_extended_ui(ComboCall& c) {
  c.s.extended_ui = c.wparam != 0;
  return CB_OKAY;
}

LRESULT on_get_extended_ui(ComboCall& c) { return c.s.extended_ui ? TRUE : FALSE; }

// The combo's item messages that its list answers: with both values, with
// the index alone, or with neither.
template <UINT ListMessage>
LRESULT to_list(ComboCall& c) {
  return c.to_list(ListMessage);
}

template <UINT ListMessage>
LRESULT index_to_list(ComboCall& c) {
  return forward(c.s, ListMessage, c.wparam, 0);
}

template <UINT ListMessage>
LRESULT ask_list(ComboCall& c) {
  return forward(c.s, ListMessage, 0, 0);
}

// WM_GETTEXT and WM_GETTEXTLENGTH share a handler that looks at the message itself. A double click
// is handled as a plain press, so quick clicks on the arrow keep opening and closing the list.
// kComboListPicked and the number after it come from the list box.
constexpr MessageHandler<ComboCall> kComboMessages[] = {
    {WM_NCCREATE, on_nc_create},
    {WM_CREATE, on_create},
    {WM_SIZE, on_size},
    {WM_DESTROY, on_destroy},
    {WM_GETDLGCODE, on_get_dlg_code},
    {WM_SETFONT, on_set_font},
    {WM_ENABLE, on_enable},
    {WM_SETFOCUS, on_set_focus},
    {WM_KILLFOCUS, on_kill_focus},
    {WM_COMMAND, on_command},
    {WM_LBUTTONDOWN, on_button_down},
    {WM_LBUTTONDBLCLK, on_button_down},
    {WM_KEYDOWN, on_key_down},
    {WM_CHAR, on_char},
    {kComboListPicked, on_list_picked},
    {kComboListPicked + 1, on_list_selection},
    {WM_SETTEXT, on_set_text},
    {WM_GETTEXT, on_get_text},
    {WM_GETTEXTLENGTH, on_get_text},
    {CB_ADDSTRING, to_list<LB_ADDSTRING>},
    {CB_INSERTSTRING, to_list<LB_INSERTSTRING>},
    {CB_DELETESTRING, on_delete_string},
    {CB_RESETCONTENT, on_reset_content},
    {CB_GETCOUNT, ask_list<LB_GETCOUNT>},
    {CB_GETCURSEL, ask_list<LB_GETCURSEL>},
    {CB_SETCURSEL, on_set_cur_sel},
    {CB_GETLBTEXT, to_list<LB_GETTEXT>},
    {CB_GETLBTEXTLEN, index_to_list<LB_GETTEXTLEN>},
    {CB_FINDSTRING, to_list<LB_FINDSTRING>},
    {CB_FINDSTRINGEXACT, to_list<LB_FINDSTRINGEXACT>},
    {CB_SELECTSTRING, on_select_string},
    {CB_SETITEMDATA, to_list<LB_SETITEMDATA>},
    {CB_GETITEMDATA, index_to_list<LB_GETITEMDATA>},
    {CB_SETTOPINDEX, index_to_list<LB_SETTOPINDEX>},
    {CB_GETTOPINDEX, ask_list<LB_GETTOPINDEX>},
    {CB_INITSTORAGE, to_list<LB_INITSTORAGE>},
    {CB_SETITEMHEIGHT, on_set_item_height},
    {CB_GETITEMHEIGHT, on_get_item_height},
    {CB_SHOWDROPDOWN, on_show_drop_down},
    {CB_GETDROPPEDSTATE, on_get_dropped_state},
    {CB_GETDROPPEDCONTROLRECT, on_get_dropped_control_rect},
    {CB_SETDROPPEDWIDTH, on_set_dropped_width},
    {CB_GETDROPPEDWIDTH, on_get_dropped_width},
    {CB_LIMITTEXT, on_limit_text},
    {CB_GETEDITSEL, on_get_edit_sel},
    {CB_SETEDITSEL, on_set_edit_sel},
    {CB_SETEXTENDEDUI, on_set_extended_ui},
    {CB_GETEXTENDEDUI, on_get_extended_ui},
};

LRESULT CALLBACK combo_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<ComboState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  // The table is asked first, so WM_SETFONT reaches on_set_font, which passes the font on to the
  // list and the edit as well.
  if (auto handle = handler_for(kComboMessages, message)) {
    ComboCall call{w, *s, message, wparam, lparam};
    return handle(call);
  }
  return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
}

}  // namespace

void register_combo_class() {
  // The list box, "ComboLBox" and edit classes must be registered too before a combo is created,
  // since on_create makes windows of them.
  register_control_class(WC_COMBOBOXA, combo_proc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace zwin::ui
