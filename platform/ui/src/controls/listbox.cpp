// The list box class (also the drop-down list of combo boxes).

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "../message_table.h"
#include "listbox_state.h"
#include "win/ui/dialog.h"

namespace zwin::ui {
namespace {

// Runs the list box, both as a control of its own and as the dropped list of a combo box, which a
// non-zero s.combo marks. list_proc packs each message into a ListCall and finds its handler in
// kListMessages; the rest goes to the shared control procedure together with paint. Handlers that
// move rows or change their number or height go through update_scroll, which brings top back into
// range. A single-selection list keeps its choice in current, a multiple-selection list in the
// selected flag of each item. A plain list notifies its parent, while a dropped one sends
// kComboListPicked messages to its combo.
DWORD style_of(HWND w) { return window_style(w); }
bool multi(HWND w) { return (style_of(w) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool notifies(HWND w, const ListState& s) { return s.combo == 0 && (style_of(w) & LBS_NOTIFY); }

// A height set by LB_SETITEMHEIGHT wins. Otherwise the current font is measured on each call, so a
// font change needs no cached height to be reset. The result is at least 1 because callers divide
// by it.
int item_height_for(const ListState& s) {
  if (s.item_height > 0) return s.item_height;
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return std::max<int>(1, tm.tmHeight);
}

int visible_count(HWND w, const ListState& s) {
  RECT r = client_rect(w);
  // Counts whole rows only: a client height of 100 with rows of 16 gives 6.
  return std::max(1, static_cast<int>(r.bottom) / item_height_for(s));
}

void update_scroll(HWND w, ListState& s) {
  int count = static_cast<int>(s.items.size());
  int page = visible_count(w, s);
  // Callers may leave top out of range and rely on this clamp. Ten items with a page of 4 allow 0
  // to 6. It runs even when the list has no scroll bar.
  s.top = std::clamp(s.top, 0, std::max(0, count - page));
  if (!(style_of(w) & WS_VSCROLL)) return;
  // The bar can reach maximum - page + 1, here 9 - 4 + 1 = 6 for ten items, which agrees with the
  // clamp above. When all the rows fit, the bar is disabled rather than hidden.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, std::max(0, count - 1),
                static_cast<UINT>(page), s.top, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
}

void ensure_visible(HWND w, ListState& s, int index) {
  int page = visible_count(w, s);
  if (index < s.top) s.top = index;
  // Scrolls no further than needed: with top 0 and a page of 4, index 6 sets top to 3 and becomes
  // the last whole row.
  if (index >= s.top + page) s.top = index - page + 1;
  update_scroll(w, s);
}

void notify(HWND w, const ListState& s, UINT code) {
  if (notifies(w, s)) notify_parent(w, code);
}

int compare(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()); }

// The position at selects the mode: 0 to count inserts there, a larger value fails, and a negative
// one appends. The value -2, which on_add_string passes, also asks for the sorted place if the
// list has LBS_SORT.
int add(HWND w, ListState& s, const char* text, int at) {
  ListItem item;
  item.text = text != nullptr ? text : "";
  int count = static_cast<int>(s.items.size());
  int index;
  if (at < 0 || at > count) {
    if (at >= 0) return LB_ERR;
    index = count;
    if (style_of(w) & LBS_SORT && at == -2) {
      // Finds the place after any equal texts, ignoring case, so equal items keep their order of
      // arrival. The search needs items that are already in sorted order.
      index = static_cast<int>(std::upper_bound(s.items.begin(), s.items.end(), item,
                                                [](const ListItem& a, const ListItem& b) {
                                                  return compare(a.text, b.text) < 0;
                                                }) -
                               s.items.begin());
    }
  } else {
    index = at;
  }
  s.items.insert(s.items.begin() + index, item);
  // Items from index on have moved down by one, so current follows its item: 2 becomes 3 after an
  // insert at 1. A current of -1 stays, as index is never negative.
  if (s.current >= index) ++s.current;
  // The size is read after the insert, so the first item put into an empty list leaves the caret
  // at 0.
  if (s.caret >= index && s.items.size() > 1) ++s.caret;
  update_scroll(w, s);
  repaint(w);
  return index;
}

int find(const ListState& s, int start, const char* text, bool exact) {
  if (text == nullptr) return LB_ERR;
  int count = static_cast<int>(s.items.size());
  if (count == 0) return LB_ERR;
  size_t n = std::strlen(text);
  // The search begins after start and wraps round, trying start itself last: with 5 items and
  // start 3 the order is 4, 0, 1, 2, 3. A start of -1 or out of range begins at item 0.
  int from = (start < -1 || start >= count) ? 0 : start + 1;
  for (int k = 0; k < count; ++k) {
    int i = (from + k) % count;
    const std::string& t = s.items[static_cast<size_t>(i)].text;
    bool hit = exact ? ::strcasecmp(t.c_str(), text) == 0 : ::strncasecmp(t.c_str(), text, n) == 0;
    if (hit) return i;
  }
  return LB_ERR;
}

// A user's choice of one item in a single-selection list.
void choose(HWND w, ListState& s, int index, bool from_user) {
  // The list must not be empty, or the upper bound would be -1, below the lower one. Callers check
  // for items or pass an index that was found.
  index = std::clamp(index, 0, static_cast<int>(s.items.size()) - 1);
  bool changed = s.current != index;
  s.current = s.caret = s.anchor = index;
  ensure_visible(w, s, index);
  repaint(w);
  // Sent last, so a parent that asks for the selection while handling it gets the new one.
  if (changed && from_user) notify(w, s, LBN_SELCHANGE);
}

int item_at(HWND w, const ListState& s, POINT p) {
  int index = s.top + p.y / item_height_for(s);
  // Division rounds toward zero, so y = -5 would otherwise count as the top row. There is no
  // matching test at the bottom: a drag below the window reaches later items, and choose scrolls
  // to them.
  if (p.y < 0) return -1;
  RECT r = client_rect(w);
  if (p.x < 0 || p.x >= r.right) return -1;
  return index < static_cast<int>(s.items.size()) ? index : -1;
}

void paint(HWND w, ListState& s, HDC dc) {
  RECT r = client_rect(w);
  DWORD style = style_of(w);
  bool enabled = !(style & WS_DISABLED);
  HBRUSH brush = s.combo != 0 ? GetSysColorBrush(COLOR_WINDOW) : control_colours(w, dc, WM_CTLCOLORLISTBOX);
  FillRect(dc, &r, brush);
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  SetBkMode(dc, TRANSPARENT);
  int h = item_height_for(s);
  bool is_multi = multi(w);
  std::vector<INT> stops;
  if (style & LBS_USETABSTOPS) stops.assign(s.tabs.begin(), s.tabs.end());
  // Also draws a last row that is cut off by the bottom edge, which visible_count doesn't count.
  for (int i = s.top, y = 0; i < static_cast<int>(s.items.size()) && y < r.bottom; ++i, y += h) {
    const ListItem& item = s.items[static_cast<size_t>(i)];
    RECT row{0, y, r.right, y + h};
    bool selected = is_multi ? item.selected : i == s.current;
    COLORREF text = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (selected) {
      fill_sys(dc, row, COLOR_HIGHLIGHT);
      text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    SetTextColor(dc, text);
    if (style & LBS_USETABSTOPS) {
      int default_stop = stops.empty() ? 0 : stops.back();
      // The last argument makes the tab stops count from the same x of 2 at which the text starts.
      TabbedTextOutA(dc, 2, y, item.text.c_str(), static_cast<int>(item.text.size()),
                     static_cast<int>(stops.size()), stops.empty() ? nullptr : stops.data(), 2);
      (void)default_stop;
    } else {
      TextOutA(dc, 2, y, item.text.c_str(), static_cast<int>(item.text.size()));
    }
    // The focus rectangle marks the caret, which in a multiple-selection list may be on an item
    // that isn't selected.
    if (s.focused && i == s.caret && s.combo == 0) DrawFocusRect(dc, &row);
  }
  SelectObject(dc, old);
}

// Dialog units of the parent dialog, or of the system font.
int dialog_units_x(HWND w, int du) {
  RECT r{0, 0, du, 0};
  HWND parent = GetParent(w);
  // The call converts the rectangle in place and fails when the parent isn't a dialog. The
  // fallback takes 4 horizontal units as one base width: 32 units at a base width of 8 are 64
  // pixels.
  if (parent == 0 || !MapDialogRect(parent, &r)) {
    LONG units = GetDialogBaseUnits();
    return du * LOWORD(units) / 4;
  }
  return r.right;
}

void key(HWND w, ListState& s, WPARAM vk) {
  int count = static_cast<int>(s.items.size());
  if (count == 0) return;
  int page = visible_count(w, s);
  int to = s.caret;
  switch (vk) {
    case VK_UP: to = s.caret - 1; break;
    case VK_DOWN: to = s.caret + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    // Moves one row less than a page, so one row of the old view stays in sight: with a page of 6,
    // caret 10 goes to 5, and Page Down takes it to 15.
    case VK_PRIOR: to = s.caret - page + 1; break;
    case VK_NEXT: to = s.caret + page - 1; break;
    case VK_SPACE:
      // In an LBS_MULTIPLESEL list the arrow keys move only the caret, so Space is what selects or
      // clears an item.
      if (style_of(w) & LBS_MULTIPLESEL) {
        ListItem& item = s.items[static_cast<size_t>(s.caret)];
        item.selected = !item.selected;
        repaint(w);
        notify(w, s, LBN_SELCHANGE);
      }
      return;
    case VK_RETURN:
      // Return reports the current item and Escape reports -1, for no pick. Outside a combo box
      // both keys do nothing here.
      if (s.combo != 0) SendMessageA(s.combo, kComboListPicked, static_cast<WPARAM>(s.current), 0);
      return;
    case VK_ESCAPE:
      if (s.combo != 0) SendMessageA(s.combo, kComboListPicked, static_cast<WPARAM>(-1), 0);
      return;
    default:
      return;
  }
  to = std::clamp(to, 0, count - 1);
  if (multi(w)) {
    s.caret = to;
    // In an extended list the selection follows the caret: the new item becomes the only selected
    // one and the anchor for later Shift clicks.
    if (style_of(w) & LBS_EXTENDEDSEL) {
      for (auto& item : s.items) item.selected = false;
      s.items[static_cast<size_t>(to)].selected = true;
      s.anchor = to;
      notify(w, s, LBN_SELCHANGE);
    }
    ensure_visible(w, s, to);
    repaint(w);
    return;
  }
  if (s.combo != 0) {
    // Moving in a dropped list tells the combo box at once.
    bool changed = s.current != to;
    choose(w, s, to, false);
    // The plain kComboListPicked message reports a finished or abandoned pick; this one, numbered
    // one higher, reports a move while the list is still dropped. The change is worked out before
    // choose overwrites current.
    if (changed) SendMessageA(s.combo, kComboListPicked + 1, static_cast<WPARAM>(to), 0);
    return;
  }
  choose(w, s, to, true);
}

void mouse_select(HWND w, ListState& s, int index, WPARAM keys, bool down) {
  if (index < 0) return;
  DWORD style = style_of(w);
  // Tested first, so this style wins when both multiple-selection styles are set.
  if (style & LBS_MULTIPLESEL) {
    if (!down) return;
    ListItem& item = s.items[static_cast<size_t>(index)];
    item.selected = !item.selected;
    s.caret = s.anchor = index;
    repaint(w);
    notify(w, s, LBN_SELCHANGE);
    return;
  }
  if (style & LBS_EXTENDEDSEL) {
    if ((keys & MK_SHIFT) && down) {
      // Selects exactly the range between anchor and click: anchor 5 and a click on 2 select 2 to
      // 5. The anchor stays put, so a further Shift click measures from the same item.
      int a = std::min(s.anchor, index), b = std::max(s.anchor, index);
      for (int i = 0; i < static_cast<int>(s.items.size()); ++i) s.items[static_cast<size_t>(i)].selected = i >= a && i <= b;
    } else if ((keys & MK_CONTROL) && down) {
      // Ctrl changes this one item, leaves the others alone and moves the anchor here.
      s.items[static_cast<size_t>(index)].selected = !s.items[static_cast<size_t>(index)].selected;
      s.anchor = index;
    } else {
      for (auto& item : s.items) item.selected = false;
      s.items[static_cast<size_t>(index)].selected = true;
      if (down) s.anchor = index;
    }
    s.caret = index;
    repaint(w);
    notify(w, s, LBN_SELCHANGE);
    return;
  }
  choose(w, s, index, true);
}

// One message to the list: the window, its state and the message's values.
struct ListCall {
  HWND w;
  // Refers to the window's state without owning it, so a ListCall serves one message and must not
  // be kept.
  ListState& s;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;

  int count() const { return static_cast<int>(s.items.size()); }
  int index() const { return static_cast<int>(wparam); }
  // wparam names an item.
  bool valid() const { return index() >= 0 && index() < count(); }
  const char* text() const { return reinterpret_cast<const char*>(lparam); }
  // The coordinates are read as signed, since a captured mouse can be left of or above the window.
  int item_at_point() const { return item_at(w, s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}); }
  void redraw() const {
    update_scroll(w, s);
    repaint(w);
  }
};

void set_default_tabs(HWND w, ListState& s) {
  int du = dialog_units_x(w, 32);
  // Appends, so tabs must be empty beforehand. At 2 pixels per unit the 16 stops are 64, 128 and
  // so on up to 1024.
  for (int i = 1; i <= 16; ++i) s.tabs.push_back(du * i);
}

LRESULT on_create(ListCall& c) {
  set_default_tabs(c.w, c.s);
  // The height holds whole items unless asked otherwise.
  DWORD style = style_of(c.w);
  if (!(style & LBS_NOINTEGRALHEIGHT) && !(style & WS_POPUP)) {
    RECT r = client_rect(c.w);
    int h = item_height_for(c.s);
    int extra = static_cast<int>(r.bottom) % h;
    // With a client height of 100 and rows of 16, the 4 spare pixels are taken off the window
    // height. A list that is shorter than one row keeps its size, as shrinking it would leave
    // nothing.
    if (extra > 0 && r.bottom > h) {
      RECT wr;
      GetWindowRect(c.w, &wr);
      SetWindowPos(c.w, 0, 0, 0, wr.right - wr.left, wr.bottom - wr.top - extra,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  update_scroll(c.w, c.s);
  return 0;
}

LRESULT on_size(ListCall& c) {
  update_scroll(c.w, c.s);
  return 0;
}

// Without this answer a dialog would use the arrow keys to move between its controls.
LRESULT on_get_dlg_code(ListCall&) { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

LRESULT on_mouse_activate(ListCall& c) {
  // Keeps a click in the dropped list from activating it and taking activation away from the
  // combo's window.
  if (c.s.combo != 0) return MA_NOACTIVATE;
  return DefWindowProcA(c.w, c.message, c.wparam, c.lparam);
}

LRESULT on_set_font(ListCall& c) {
  c.s.font = static_cast<HFONT>(c.wparam);
  // The row height may come from the font, so the page size and the limit of top can change with
  // it.
  update_scroll(c.w, c.s);
  if (c.lparam) repaint(c.w);
  return 0;
}

LRESULT on_focus(ListCall& c) {
  c.s.focused = c.message == WM_SETFOCUS;
  repaint(c.w);
  notify(c.w, c.s, c.s.focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
  return 0;
}

// The drop-down list of a combo box tells its combo what the mouse picked.
void press_in_combo(ListCall& c, int index) {
  // A press that hits no item closes the matter with -1, without starting to track.
  if (index < 0) {
    SendMessageA(c.s.combo, kComboListPicked, static_cast<WPARAM>(-1), 0);
    return;
  }
  bool changed = c.s.current != index;
  choose(c.w, c.s, index, false);
  if (changed) SendMessageA(c.s.combo, kComboListPicked + 1, static_cast<WPARAM>(index), 0);
  c.s.tracking = true;
  SetCapture(c.w);
}

LRESULT on_button_down(ListCall& c) {
  if (c.s.combo == 0 && GetFocus() != c.w) SetFocus(c.w);
  // SetFocus runs other windows' handlers, which may destroy this one, so the window is checked
  // before any more work.
  if (!IsWindow(c.w)) return 0;
  int index = c.item_at_point();
  if (c.s.combo != 0) {
    press_in_combo(c, index);
    return 0;
  }
  mouse_select(c.w, c.s, index, c.wparam, true);
  c.s.tracking = true;
  SetCapture(c.w);
  return 0;
}

LRESULT on_mouse_move(ListCall& c) {
  if (!c.s.tracking || multi(c.w)) return 0;
  int index = c.item_at_point();
  // Moves within the current item are ignored, so the parent or combo hears once for each change.
  if (index < 0 || index == c.s.current) return 0;
  if (c.s.combo != 0) {
    choose(c.w, c.s, index, false);
    SendMessageA(c.s.combo, kComboListPicked + 1, static_cast<WPARAM>(index), 0);
  } else {
    mouse_select(c.w, c.s, index, c.wparam, false);
  }
  return 0;
}

LRESULT on_button_up(ListCall& c) {
  if (!c.s.tracking) return 0;
  c.s.tracking = false;
  ReleaseCapture();
  if (c.s.combo != 0) {
    int index = c.item_at_point();
    // The moves have kept current under the mouse, so current is what gets reported. A release
    // away from the items reports -1.
    SendMessageA(c.s.combo, kComboListPicked, static_cast<WPARAM>(index >= 0 ? c.s.current : -1), 0);
  }
  return 0;
}

LRESULT on_double_click(ListCall& c) {
  if (c.s.combo != 0) return 0;
  int index = c.item_at_point();
  if (index >= 0) {
    // The second press of a double click arrives as this message instead of a button down, so the
    // choice is made here, before the parent is told.
    if (!multi(c.w)) choose(c.w, c.s, index, true);
    notify(c.w, c.s, LBN_DBLCLK);
  }
  return 0;
}

LRESULT on_key_down(ListCall& c) {
  key(c.w, c.s, c.wparam);
  return 0;
}

LRESULT on_char(ListCall& c) {
  if (c.wparam < 32 || multi(c.w)) return 0;
  char prefix[2] = {static_cast<char>(c.wparam), 0};
  // Starts after the current item, so repeating a letter steps through its matches: with Ada, Abe
  // and Bob and current 0, "a" goes to 1 and then back to 0.
  int found = find(c.s, c.s.current, prefix, false);
  if (found >= 0) choose(c.w, c.s, found, true);
  return 0;
}

LRESULT on_vscroll(ListCall& c) {
  int page = visible_count(c.w, c.s);
  int& top = c.s.top;
  switch (LOWORD(c.wparam)) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_TOP: top = 0; break;
    // Set past the end on purpose of the clamp in redraw: ten items with a page of 4 end at 6.
    case SB_BOTTOM: top = c.count(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = static_cast<SHORT>(HIWORD(c.wparam)); break;
    default: return 0;
  }
  c.redraw();
  return 0;
}

LRESULT on_add_string(ListCall& c) { return add(c.w, c.s, c.text(), -2); }
LRESULT on_insert_string(ListCall& c) { return add(c.w, c.s, c.text(), c.index()); }

LRESULT on_delete_string(ListCall& c) {
  if (!c.valid()) return LB_ERR;
  int i = c.index();
  ListState& s = c.s;
  s.items.erase(s.items.begin() + i);
  // Deleting the chosen item leaves no choice; deleting an earlier one moves current up with its
  // item, so 4 becomes 3 after item 2 goes.
  if (s.current == i) s.current = -1;
  else if (s.current > i) --s.current;
  if (s.caret >= c.count()) s.caret = std::max(0, c.count() - 1);
  c.redraw();
  return c.count();
}

LRESULT on_reset_content(ListCall& c) {
  c.s.items.clear();
  c.s.current = -1;
  c.s.caret = c.s.anchor = c.s.top = 0;
  c.redraw();
  return 0;
}

LRESULT on_get_count(ListCall& c) { return c.count(); }

LRESULT on_get_text(ListCall& c) {
  if (!c.valid() || c.lparam == 0) return LB_ERR;
  const std::string& text = c.s.items[c.wparam].text;
  // The message carries no buffer size, so the caller must provide one byte more than
  // LB_GETTEXTLEN returns.
  std::strcpy(reinterpret_cast<char*>(c.lparam), text.c_str());
  return static_cast<LRESULT>(text.size());
}

LRESULT on_get_text_len(ListCall& c) {
  if (!c.valid()) return LB_ERR;
  return static_cast<LRESULT>(c.s.items[c.wparam].text.size());
}

LRESULT on_set_cur_sel(ListCall& c) {
  if (multi(c.w)) return LB_ERR;
  // An index that names no item, such as -1, clears the choice, and LB_ERR is the normal answer to
  // that.
  if (!c.valid()) {
    c.s.current = -1;
    repaint(c.w);
    return LB_ERR;
  }
  int i = c.index();
  c.s.current = c.s.caret = c.s.anchor = i;
  ensure_visible(c.w, c.s, i);
  repaint(c.w);
  return i;
}

LRESULT on_get_cur_sel(ListCall& c) {
  // With several items possibly selected, the caret stands in for the current selection, whether
  // or not it is selected.
  if (multi(c.w)) return c.count() > 0 ? c.s.caret : LB_ERR;
  return c.s.current;
}

LRESULT on_set_sel(ListCall& c) {
  if (!multi(c.w)) return LB_ERR;
  // The roles are swapped here: lparam names the item, with -1 for all of them, and wparam gives
  // the new state.
  int i = static_cast<int>(c.lparam);
  if (i == -1) {
    for (auto& item : c.s.items) item.selected = c.wparam != 0;
  } else if (i >= 0 && i < c.count()) {
    c.s.items[static_cast<size_t>(i)].selected = c.wparam != 0;
  } else {
    return LB_ERR;
  }
  repaint(c.w);
  return 0;
}

LRESULT on_get_sel(ListCall& c) {
  if (!c.valid()) return LB_ERR;
  if (multi(c.w)) return c.s.items[c.wparam].selected ? 1 : 0;
  return c.index() == c.s.current ? 1 : 0;
}

LRESULT on_get_sel_count(ListCall& c) {
  if (!multi(c.w)) return LB_ERR;
  return std::count_if(c.s.items.begin(), c.s.items.end(), [](const ListItem& i) { return i.selected; });
}

LRESULT on_get_sel_items(ListCall& c) {
  if (!multi(c.w) || c.lparam == 0) return LB_ERR;
  auto* out = reinterpret_cast<INT*>(c.lparam);
  int n = 0;
  // wparam is the room in the caller's array. With items 1, 4 and 7 selected and room for 2, it
  // writes 1 and 4 and returns 2.
  for (int i = 0; i < c.count() && n < c.index(); ++i) {
    if (c.s.items[static_cast<size_t>(i)].selected) out[n++] = i;
  }
  return n;
}

// Marks the items from a to b (both included) as selected or not.
void select_range(ListCall& c, int a, int b, bool select) {
  if (a > b) std::swap(a, b);
  // The range is cut to the list: in a list of 5 items, 8 to 3 marks 3 and 4.
  for (int i = std::max(a, 0); i <= b && i < c.count(); ++i) c.s.items[static_cast<size_t>(i)].selected = select;
  repaint(c.w);
}

LRESULT on_sel_item_range(ListCall& c) {
  if (!multi(c.w)) return LB_ERR;
  select_range(c, LOWORD(c.lparam), HIWORD(c.lparam), c.wparam != 0);
  return 0;
}

LRESULT on_sel_item_range_ex(ListCall& c) {
  if (!multi(c.w)) return LB_ERR;
  int a = c.index(), b = static_cast<int>(c.lparam);
  // The order of the ends gives the state: 2 to 5 selects those items and 5 to 2 clears the same
  // ones.
  select_range(c, a, b, a <= b);
  return 0;
}

LRESULT on_set_item_data(ListCall& c) {
  if (!c.valid()) return LB_ERR;
  c.s.items[c.wparam].data = static_cast<ULONG_PTR>(c.lparam);
  return TRUE;
}

LRESULT on_get_item_data(ListCall& c) {
  if (!c.valid()) return LB_ERR;
  return static_cast<LRESULT>(c.s.items[c.wparam].data);
}

LRESULT on_find_string(ListCall& c) { return find(c.s, c.index(), c.text(), c.message == LB_FINDSTRINGEXACT); }

LRESULT on_select_string(ListCall& c) {
  if (multi(c.w)) return LB_ERR;
  int i = find(c.s, c.index(), c.text(), false);
  if (i < 0) return LB_ERR;
  // The choice comes from the program, so no selection change is notified.
  choose(c.w, c.s, i, false);
  return i;
}

LRESULT on_set_top_index(ListCall& c) {
  // Index 0 is accepted for an empty list. Any other accepted index may still be lowered by the
  // clamp in redraw.
  if (!c.valid() && !(c.count() == 0 && c.wparam == 0)) return LB_ERR;
  c.s.top = c.index();
  c.redraw();
  return 0;
}

LRESULT on_get_top_index(ListCall& c) { return c.s.top; }

LRESULT on_set_tab_stops(ListCall& c) {
  ListState& s = c.s;
  s.tabs.clear();
  auto* stops = reinterpret_cast<const INT*>(c.lparam);
  if (c.wparam == 0) {
    set_default_tabs(c.w, s);
  } else if (stops == nullptr) {
    return FALSE;
  } else if (c.wparam == 1) {
    int each = dialog_units_x(c.w, stops[0]);
    // A single value is a spacing: 20 units at 2 pixels each give stops at 40, 80 and so on up to
    // 1280. A spacing of zero or less adds none.
    for (int i = 1; i <= 32 && each > 0; ++i) s.tabs.push_back(each * i);
  } else {
    for (WPARAM i = 0; i < c.wparam && i < 64; ++i) s.tabs.push_back(dialog_units_x(c.w, stops[i]));
  }
  repaint(c.w);
  return TRUE;
}

LRESULT on_get_item_rect(ListCall& c) {
  if (c.lparam == 0 || (!c.valid() && !(c.wparam == 0 && c.count() == 0))) return LB_ERR;
  int h = item_height_for(c.s);
  RECT r = client_rect(c.w);
  // Counted from the top row, so items scrolled out above get negative positions: top 5, item 3
  // and rows of 16 give -32 to -16.
  int row = c.index() - c.s.top;
  *reinterpret_cast<RECT*>(c.lparam) = RECT{0, row * h, r.right, (row + 1) * h};
  return 1;
}

LRESULT on_set_item_height(ListCall& c) {
  // Zero is refused because item_height_for takes it to mean that no height was set.
  if (LOWORD(c.lparam) == 0 || LOWORD(c.lparam) > 255) return LB_ERR;
  c.s.item_height = LOWORD(c.lparam);
  c.redraw();
  return 0;
}

LRESULT on_get_item_height(ListCall& c) { return item_height_for(c.s); }

LRESULT on_set_caret_index(ListCall& c) {
  if (!c.valid()) return LB_ERR;
  c.s.caret = c.index();
  if (!c.lparam) ensure_visible(c.w, c.s, c.s.caret);
  repaint(c.w);
  return 0;
}

LRESULT on_get_caret_index(ListCall& c) { return c.count() > 0 ? c.s.caret : LB_ERR; }

LRESULT on_set_anchor_index(ListCall& c) {
  if (!c.valid()) return LB_ERR;
  c.s.anchor = c.index();
  return 0;
}

LRESULT on_get_anchor_index(ListCall& c) { return c.s.anchor; }

LRESULT on_item_from_point(ListCall& c) {
  int index = c.item_at_point();
  // The high word is 0 for a hit and 1 for a miss, which names the last item instead: 4 in a list
  // of five.
  return index >= 0 ? MAKELRESULT(index, 0) : MAKELRESULT(std::max(c.count() - 1, 0), 1);
}

LRESULT on_init_storage(ListCall& c) {
  // Reserves room for wparam more items without adding any. The memory size in lparam isn't used.
  c.s.items.reserve(c.s.items.size() + c.wparam);
  return static_cast<LRESULT>(c.s.items.capacity());
}

// Pairs each message with its handler. Some handlers serve two messages and tell them apart by
// c.message, so a new row for an existing handler needs a look at that test.
constexpr MessageHandler<ListCall> kListMessages[] = {
    {WM_CREATE, on_create},
    {WM_SIZE, on_size},
    {WM_GETDLGCODE, on_get_dlg_code},
    {WM_MOUSEACTIVATE, on_mouse_activate},
    {WM_SETFONT, on_set_font},
    {WM_SETFOCUS, on_focus},
    {WM_KILLFOCUS, on_focus},
    {WM_LBUTTONDOWN, on_button_down},
    {WM_MOUSEMOVE, on_mouse_move},
    {WM_LBUTTONUP, on_button_up},
    {WM_LBUTTONDBLCLK, on_double_click},
    {WM_KEYDOWN, on_key_down},
    {WM_CHAR, on_char},
    {WM_VSCROLL, on_vscroll},
    {LB_ADDSTRING, on_add_string},
    {LB_INSERTSTRING, on_insert_string},
    {LB_DELETESTRING, on_delete_string},
    {LB_RESETCONTENT, on_reset_content},
    {LB_GETCOUNT, on_get_count},
    {LB_GETTEXT, on_get_text},
    {LB_GETTEXTLEN, on_get_text_len},
    {LB_SETCURSEL, on_set_cur_sel},
    {LB_GETCURSEL, on_get_cur_sel},
    {LB_SETSEL, on_set_sel},
    {LB_GETSEL, on_get_sel},
    {LB_GETSELCOUNT, on_get_sel_count},
    {LB_GETSELITEMS, on_get_sel_items},
    {LB_SELITEMRANGE, on_sel_item_range},
    {LB_SELITEMRANGEEX, on_sel_item_range_ex},
    {LB_SETITEMDATA, on_set_item_data},
    {LB_GETITEMDATA, on_get_item_data},
    {LB_FINDSTRING, on_find_string},
    {LB_FINDSTRINGEXACT, on_find_string},
    {LB_SELECTSTRING, on_select_string},
    {LB_SETTOPINDEX, on_set_top_index},
    {LB_GETTOPINDEX, on_get_top_index},
    {LB_SETTABSTOPS, on_set_tab_stops},
    {LB_GETITEMRECT, on_get_item_rect},
    {LB_SETITEMHEIGHT, on_set_item_height},
    {LB_GETITEMHEIGHT, on_get_item_height},
    {LB_SETCARETINDEX, on_set_caret_index},
    {LB_GETCARETINDEX, on_get_caret_index},
    {LB_SETANCHORINDEX, on_set_anchor_index},
    {LB_GETANCHORINDEX, on_get_anchor_index},
    {LB_ITEMFROMPOINT, on_item_from_point},
    {LB_INITSTORAGE, on_init_storage},
};

LRESULT CALLBACK list_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<ListState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  if (auto handle = handler_for(kListMessages, message)) {
    ListCall call{w, *s, message, wparam, lparam};
    return handle(call);
  }
  return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
}

}  // namespace

void register_list_classes() {
  // Both classes share one procedure; the state's combo field, not the class, decides how the list
  // behaves.
  register_control_class(WC_LISTBOXA, list_proc, CS_DBLCLKS | CS_PARENTDC);
  register_control_class("ComboLBox", list_proc, CS_DBLCLKS | CS_SAVEBITS);
}

}  // namespace zwin::ui
