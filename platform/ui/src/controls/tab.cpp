// The tab control: one row of tabs above a body.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../message_table.h"
#include "control_draw.h"

namespace zwin::ui {
namespace {

// Keeps a row of tabs and draws it above a raised body. tab_proc finds the window's TabState,
// looks the message up in kTabMessages and hands the handler a TabCall; a message with no entry
// there goes to default_control_proc together with paint. Painting, hit testing and
// TCM_GETITEMRECT share the layout tab_rects works out from font and texts, so no positions are
// stored. Clicks and arrow keys select through choose, which asks the parent first and tells it
// afterwards, while the TCM_ messages change the state without notifying.
struct Tab {
  std::string text;
  LPARAM param = 0;
  int image = -1;
  DWORD state = 0;
};

// With no tabs current is -1. The focus index only places the focus rectangle, and TCM_SETCURFOCUS
// can move it away from current.
struct TabState {
  std::vector<Tab> tabs;
  int current = -1;
  int focus = -1;
  bool focused = false;
  HFONT font = 0;
};

// Font height plus 7 pixels, measured in a memory DC so that it also works outside painting.
int tab_height(const TabState& s) {
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight + 7;
}

std::vector<RECT> tab_rects(const TabState& s) {
  std::vector<RECT> out;
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  int h = tab_height(s);
  int x = 2;
  for (const Tab& t : s.tabs) {
    SIZE size{};
    GetTextExtentPoint32A(dc, t.text.c_str(), static_cast<int>(t.text.size()), &size);
    // A tab is its text plus 12 pixels, but at least 40. Texts 20 and 50 pixels wide give widths
    // 40 and 62, so the tabs span x 2 to 42 and 42 to 104.
    int w = std::max(40, static_cast<int>(size.cx) + 12);
    out.push_back(RECT{x, 2, x + w, 2 + h});
    x += w;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return out;
}

void choose(HWND w, TabState& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.tabs.size()) || index == s.current) return;
  NMHDR nm{};
  // A nonzero answer to TCN_SELCHANGING keeps the old tab. The parent may also destroy the control
  // while answering, so the window is checked before it is used again.
  if (notify_parent_nm(w, &nm, TCN_SELCHANGING) != 0 || !IsWindow(w)) return;
  s.current = s.focus = index;
  repaint(w);
  NMHDR done{};
  notify_parent_nm(w, &done, TCN_SELCHANGE);
}

void paint(HWND w, TabState& s, HDC dc) {
  RECT r = client_rect(w);
  fill_sys(dc, r, COLOR_BTNFACE);
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  auto rects = tab_rects(s);
  int h = tab_height(s);
  // The body starts where the unselected tabs end and is drawn before them, so that the selected
  // tab can cover part of its top edge.
  RECT body{r.left, r.top + 2 + h, r.right, r.bottom};
  DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
  bool enabled = IsWindowEnabled(w) != FALSE;
  for (int i = 0; i < static_cast<int>(s.tabs.size()); ++i) {
    RECT t = rects[static_cast<size_t>(i)];
    bool selected = i == s.current;
    // The selected tab grows 2 pixels to each side and upwards, and 1 pixel down over the body's
    // edge, which joins the two. Only this local copy grows; tab_rects keeps the plain size.
    if (selected) InflateRect(&t, 2, 0), t.top -= 2, t.bottom += 1;
    RECT face = t;
    fill_sys(dc, face, COLOR_BTNFACE);
    DrawEdge(dc, &face, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
    RECT label = t;
    if (selected) OffsetRect(&label, 0, -1);
    draw_label(dc, s.tabs[static_cast<size_t>(i)].text, label, DT_SINGLELINE | DT_CENTER | DT_VCENTER, enabled);
    if (s.focused && i == s.focus) {
      RECT f = t;
      InflateRect(&f, -3, -3);
      DrawFocusRect(dc, &f);
    }
  }
  SelectObject(dc, old);
}

// One message to the tab control.
struct TabCall {
  HWND w;
  TabState& s;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;

  int count() const { return static_cast<int>(s.tabs.size()); }
  int index() const { return static_cast<int>(wparam); }
  bool valid() const { return index() >= 0 && index() < count(); }
};

LRESULT on_get_dlg_code(TabCall&) { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

LRESULT on_set_focus(TabCall& c) {
  c.s.focused = true;
  // The first time focus arrives, the rectangle goes to the selected tab; with no tabs it stays at
  // -1 and paint draws none.
  if (c.s.focus < 0) c.s.focus = c.s.current;
  repaint(c.w);
  return 0;
}

LRESULT on_kill_focus(TabCall& c) {
  c.s.focused = false;
  repaint(c.w);
  return 0;
}

LRESULT on_button_down(TabCall& c) {
  POINT p{GET_X_LPARAM(c.lparam), GET_Y_LPARAM(c.lparam)};
  auto rects = tab_rects(c.s);
  for (int i = 0; i < c.count(); ++i) {
    if (PtInRect(&rects[static_cast<size_t>(i)], p)) {
      if (!(window_style(c.w) & TCS_FOCUSNEVER) && GetFocus() != c.w) SetFocus(c.w);
      // SetFocus runs other windows' focus handlers before it returns, and one of them may have
      // destroyed this control.
      if (IsWindow(c.w)) choose(c.w, c.s, i);
      return 0;
    }
  }
  return 0;
}

LRESULT on_key_down(TabCall& c) {
  // The ends need no test here: choose ignores an index outside the row, so Left on tab 0 asks for
  // -1 and nothing happens.
  if (c.wparam == VK_LEFT) choose(c.w, c.s, c.s.current - 1);
  if (c.wparam == VK_RIGHT) choose(c.w, c.s, c.s.current + 1);
  return 0;
}

LRESULT on_get_item_count(TabCall& c) { return c.count(); }

// The fields of an item its mask names, into a tab.
void take_item(Tab& t, const TCITEMA& item) {
  // A field missing from the mask keeps its value, so TCM_SETITEM can change the param alone and
  // leave the text.
  if ((item.mask & TCIF_TEXT) && item.pszText != nullptr) t.text = item.pszText;
  if (item.mask & TCIF_PARAM) t.param = item.lParam;
  if (item.mask & TCIF_IMAGE) t.image = item.iImage;
}

LRESULT on_insert_item(TabCall& c) {
  auto* item = reinterpret_cast<const TCITEMA*>(c.lparam);
  if (item == nullptr) return -1;
  const int count = c.count();
  // An index past the end appends and a negative one inserts at the front; the index really used
  // is returned.
  int at = std::clamp(c.index(), 0, count);
  Tab t;
  take_item(t, *item);
  c.s.tabs.insert(c.s.tabs.begin() + at, t);
  // The first tab becomes current by itself. Later inserts at or before the current tab shift the
  // index to keep the same tab selected: with current 1, inserting at 1 makes it 2.
  if (c.s.current < 0) c.s.current = 0;
  else if (c.s.current >= at && count > 0) ++c.s.current;
  repaint(c.w);
  return at;
}

LRESULT on_set_item(TabCall& c) {
  auto* item = reinterpret_cast<const TCITEMA*>(c.lparam);
  if (item == nullptr || !c.valid()) return FALSE;
  take_item(c.s.tabs[c.wparam], *item);
  repaint(c.w);
  return TRUE;
}

LRESULT on_get_item(TabCall& c) {
  auto* item = reinterpret_cast<TCITEMA*>(c.lparam);
  if (item == nullptr || !c.valid()) return FALSE;
  const Tab& t = c.s.tabs[c.wparam];
  if ((item->mask & TCIF_TEXT) && item->pszText != nullptr && item->cchTextMax > 0) {
    // One place is kept for the terminator: with cchTextMax 4, "General" comes back as "Gen".
    size_t n = std::min(t.text.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::memcpy(item->pszText, t.text.data(), n);
    item->pszText[n] = '\0';
  }
  if (item->mask & TCIF_PARAM) item->lParam = t.param;
  if (item->mask & TCIF_IMAGE) item->iImage = t.image;
  return TRUE;
}

LRESULT on_delete_item(TabCall& c) {
  if (!c.valid()) return FALSE;
  const int i = c.index(), count = c.count();
  c.s.tabs.erase(c.s.tabs.begin() + i);
  // Deleting the current tab selects the one that moves into its place, or the new last one, whose
  // index is count - 2. Of three tabs, deleting a current 2 gives min(2, 1) = 1.
  if (c.s.current == i) c.s.current = c.s.tabs.empty() ? -1 : std::min(i, count - 2);
  else if (c.s.current > i) --c.s.current;
  repaint(c.w);
  return TRUE;
}

LRESULT on_delete_all_items(TabCall& c) {
  c.s.tabs.clear();
  c.s.current = c.s.focus = -1;
  repaint(c.w);
  return TRUE;
}

LRESULT on_get_cur_sel(TabCall& c) { return c.s.current; }

// Selects without TCN_SELCHANGING or TCN_SELCHANGE, unlike choose. A bad index returns -1 and
// leaves the selection alone.
LRESULT on_set_cur_sel(TabCall& c) {
  if (!c.valid()) return -1;
  int old = c.s.current;
  c.s.current = c.s.focus = c.index();
  repaint(c.w);
  return old;
}

LRESULT on_get_cur_focus(TabCall& c) { return c.s.focus; }

LRESULT on_set_cur_focus(TabCall& c) {
  if (c.valid()) {
    c.s.focus = c.index();
    repaint(c.w);
  }
  return 0;
}

// Gives the plain rectangle from tab_rects, without the growth paint adds to the selected tab.
LRESULT on_get_item_rect(TabCall& c) {
  if (!c.valid() || c.lparam == 0) return FALSE;
  *reinterpret_cast<RECT*>(c.lparam) = tab_rects(c.s)[static_cast<size_t>(c.index())];
  return TRUE;
}

LRESULT on_get_row_count(TabCall&) { return 1; }

// The body's display area: inside the frame below the tabs (or the window
// around such an area, with wparam).
LRESULT on_adjust_rect(TabCall& c) {
  auto* r = reinterpret_cast<RECT*>(c.lparam);
  if (r == nullptr) return 0;
  // The 2 is the gap above the row, so h is where paint starts the body. With a tab height of 20,
  // a window of 0,0,200,100 gives the area 4,26,196,96, and a nonzero wparam turns that back.
  const int h = tab_height(c.s) + 2;
  const int sign = c.wparam ? -1 : 1;
  r->left += sign * 4;
  r->right -= sign * 4;
  r->top += sign * (h + 4);
  r->bottom -= sign * 4;
  return 0;
}

constexpr MessageHandler<TabCall> kTabMessages[] = {
    {WM_GETDLGCODE, on_get_dlg_code},
    {WM_SETFOCUS, on_set_focus},
    {WM_KILLFOCUS, on_kill_focus},
    {WM_LBUTTONDOWN, on_button_down},
    {WM_KEYDOWN, on_key_down},
    {TCM_GETITEMCOUNT, on_get_item_count},
    {TCM_INSERTITEMA, on_insert_item},
    {TCM_SETITEMA, on_set_item},
    {TCM_GETITEMA, on_get_item},
    {TCM_DELETEITEM, on_delete_item},
    {TCM_DELETEALLITEMS, on_delete_all_items},
    {TCM_GETCURSEL, on_get_cur_sel},
    {TCM_SETCURSEL, on_set_cur_sel},
    {TCM_GETCURFOCUS, on_get_cur_focus},
    {TCM_SETCURFOCUS, on_set_cur_focus},
    {TCM_GETITEMRECT, on_get_item_rect},
    {TCM_GETROWCOUNT, on_get_row_count},
    {TCM_ADJUSTRECT, on_adjust_rect},
};

LRESULT CALLBACK tab_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<TabState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  if (auto handle = handler_for(kTabMessages, message)) {
    TabCall call{w, *s, message, wparam, lparam};
    return handle(call);
  }
  // The font's address goes along because no handler in kTabMessages sets the font, though the
  // layout depends on it.
  return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
}

}  // namespace

void register_tab_class() {
  register_control_class(WC_TABCONTROLA, tab_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace zwin::ui
