// The tab control: one row of tabs above a body.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "control_draw.h"

namespace zwin::ui {
namespace {

struct Tab {
  std::string text;
  LPARAM param = 0;
  int image = -1;
  DWORD state = 0;
};

struct TabState {
  std::vector<Tab> tabs;
  int current = -1;
  int focus = -1;
  bool focused = false;
  HFONT font = 0;
};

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
  RECT body{r.left, r.top + 2 + h, r.right, r.bottom};
  DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
  bool enabled = IsWindowEnabled(w) != FALSE;
  for (int i = 0; i < static_cast<int>(s.tabs.size()); ++i) {
    RECT t = rects[static_cast<size_t>(i)];
    bool selected = i == s.current;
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

LRESULT CALLBACK tab_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<TabState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  int count = static_cast<int>(s->tabs.size());
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      s->focused = true;
      if (s->focus < 0) s->focus = s->current;
      repaint(w);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      repaint(w);
      return 0;
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      auto rects = tab_rects(*s);
      for (int i = 0; i < count; ++i) {
        if (PtInRect(&rects[static_cast<size_t>(i)], p)) {
          if (!(window_style(w) & TCS_FOCUSNEVER) && GetFocus() != w) SetFocus(w);
          if (IsWindow(w)) choose(w, *s, i);
          return 0;
        }
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wparam == VK_LEFT) choose(w, *s, s->current - 1);
      if (wparam == VK_RIGHT) choose(w, *s, s->current + 1);
      return 0;
    case TCM_GETITEMCOUNT:
      return count;
    case TCM_INSERTITEMA: {
      auto* item = reinterpret_cast<const TCITEMA*>(lparam);
      if (item == nullptr) return -1;
      int at = std::clamp(static_cast<int>(wparam), 0, count);
      Tab t;
      if ((item->mask & TCIF_TEXT) && item->pszText != nullptr) t.text = item->pszText;
      if (item->mask & TCIF_PARAM) t.param = item->lParam;
      if (item->mask & TCIF_IMAGE) t.image = item->iImage;
      s->tabs.insert(s->tabs.begin() + at, t);
      if (s->current < 0) s->current = 0;
      else if (s->current >= at && count > 0) ++s->current;
      repaint(w);
      return at;
    }
    case TCM_SETITEMA:
    case TCM_GETITEMA: {
      auto* item = reinterpret_cast<TCITEMA*>(lparam);
      if (item == nullptr || static_cast<int>(wparam) < 0 || static_cast<int>(wparam) >= count) return FALSE;
      Tab& t = s->tabs[wparam];
      if (message == TCM_SETITEMA) {
        if ((item->mask & TCIF_TEXT) && item->pszText != nullptr) t.text = item->pszText;
        if (item->mask & TCIF_PARAM) t.param = item->lParam;
        if (item->mask & TCIF_IMAGE) t.image = item->iImage;
        repaint(w);
        return TRUE;
      }
      if ((item->mask & TCIF_TEXT) && item->pszText != nullptr && item->cchTextMax > 0) {
        size_t n = std::min(t.text.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::memcpy(item->pszText, t.text.data(), n);
        item->pszText[n] = '\0';
      }
      if (item->mask & TCIF_PARAM) item->lParam = t.param;
      if (item->mask & TCIF_IMAGE) item->iImage = t.image;
      return TRUE;
    }
    case TCM_DELETEITEM: {
      int i = static_cast<int>(wparam);
      if (i < 0 || i >= count) return FALSE;
      s->tabs.erase(s->tabs.begin() + i);
      if (s->current == i) s->current = s->tabs.empty() ? -1 : std::min(i, count - 2);
      else if (s->current > i) --s->current;
      repaint(w);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      s->tabs.clear();
      s->current = s->focus = -1;
      repaint(w);
      return TRUE;
    case TCM_GETCURSEL:
      return s->current;
    case TCM_SETCURSEL: {
      int i = static_cast<int>(wparam);
      if (i < 0 || i >= count) return -1;
      int old = s->current;
      s->current = s->focus = i;
      repaint(w);
      return old;
    }
    case TCM_GETCURFOCUS:
      return s->focus;
    case TCM_SETCURFOCUS:
      if (static_cast<int>(wparam) >= 0 && static_cast<int>(wparam) < count) {
        s->focus = static_cast<int>(wparam);
        repaint(w);
      }
      return 0;
    case TCM_GETITEMRECT: {
      int i = static_cast<int>(wparam);
      if (i < 0 || i >= count || lparam == 0) return FALSE;
      *reinterpret_cast<RECT*>(lparam) = tab_rects(*s)[static_cast<size_t>(i)];
      return TRUE;
    }
    case TCM_GETROWCOUNT:
      return 1;
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lparam);
      if (r == nullptr) return 0;
      int h = tab_height(*s) + 2;
      // The body's display area: inside the frame below the tabs.
      if (wparam) {
        r->left -= 4;
        r->right += 4;
        r->top -= h + 4;
        r->bottom += 4;
      } else {
        r->left += 4;
        r->right -= 4;
        r->top += h + 4;
        r->bottom -= 4;
      }
      return 0;
    }
    default:
      return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
  }
}

}  // namespace

void register_tab_class() {
  register_control_class(WC_TABCONTROLA, tab_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace zwin::ui
