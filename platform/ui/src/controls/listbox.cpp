// The list box class (also the drop-down list of combo boxes).

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "listbox_state.h"
#include "win/ui/dialog.h"

namespace zwin::ui {
namespace {

DWORD style_of(HWND w) { return window_style(w); }
bool multi(HWND w) { return (style_of(w) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool notifies(HWND w, const ListState& s) { return s.combo == 0 && (style_of(w) & LBS_NOTIFY); }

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
  return std::max(1, static_cast<int>(r.bottom) / item_height_for(s));
}

void update_scroll(HWND w, ListState& s) {
  int count = static_cast<int>(s.items.size());
  int page = visible_count(w, s);
  s.top = std::clamp(s.top, 0, std::max(0, count - page));
  if (!(style_of(w) & WS_VSCROLL)) return;
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, std::max(0, count - 1),
                static_cast<UINT>(page), s.top, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
}

void ensure_visible(HWND w, ListState& s, int index) {
  int page = visible_count(w, s);
  if (index < s.top) s.top = index;
  if (index >= s.top + page) s.top = index - page + 1;
  update_scroll(w, s);
}

void notify(HWND w, const ListState& s, UINT code) {
  if (notifies(w, s)) notify_parent(w, code);
}

int compare(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()); }

int add(HWND w, ListState& s, const char* text, int at) {
  ListItem item;
  item.text = text != nullptr ? text : "";
  int count = static_cast<int>(s.items.size());
  int index;
  if (at < 0 || at > count) {
    if (at >= 0) return LB_ERR;
    index = count;
    if (style_of(w) & LBS_SORT && at == -2) {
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
  if (s.current >= index) ++s.current;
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
  index = std::clamp(index, 0, static_cast<int>(s.items.size()) - 1);
  bool changed = s.current != index;
  s.current = s.caret = s.anchor = index;
  ensure_visible(w, s, index);
  repaint(w);
  if (changed && from_user) notify(w, s, LBN_SELCHANGE);
}

int item_at(HWND w, const ListState& s, POINT p) {
  int index = s.top + p.y / item_height_for(s);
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
      TabbedTextOutA(dc, 2, y, item.text.c_str(), static_cast<int>(item.text.size()),
                     static_cast<int>(stops.size()), stops.empty() ? nullptr : stops.data(), 2);
      (void)default_stop;
    } else {
      TextOutA(dc, 2, y, item.text.c_str(), static_cast<int>(item.text.size()));
    }
    if (s.focused && i == s.caret && s.combo == 0) DrawFocusRect(dc, &row);
  }
  SelectObject(dc, old);
}

// Dialog units of the parent dialog, or of the system font.
int dialog_units_x(HWND w, int du) {
  RECT r{0, 0, du, 0};
  HWND parent = GetParent(w);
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
    case VK_PRIOR: to = s.caret - page + 1; break;
    case VK_NEXT: to = s.caret + page - 1; break;
    case VK_SPACE:
      if (style_of(w) & LBS_MULTIPLESEL) {
        ListItem& item = s.items[static_cast<size_t>(s.caret)];
        item.selected = !item.selected;
        repaint(w);
        notify(w, s, LBN_SELCHANGE);
      }
      return;
    case VK_RETURN:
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
    if (changed) SendMessageA(s.combo, kComboListPicked + 1, static_cast<WPARAM>(to), 0);
    return;
  }
  choose(w, s, to, true);
}

void mouse_select(HWND w, ListState& s, int index, WPARAM keys, bool down) {
  if (index < 0) return;
  DWORD style = style_of(w);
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
      int a = std::min(s.anchor, index), b = std::max(s.anchor, index);
      for (int i = 0; i < static_cast<int>(s.items.size()); ++i) s.items[static_cast<size_t>(i)].selected = i >= a && i <= b;
    } else if ((keys & MK_CONTROL) && down) {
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

LRESULT CALLBACK list_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<ListState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  int count = static_cast<int>(s->items.size());
  auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
  switch (message) {
    case WM_CREATE: {
      DWORD style = style_of(w);
      int du = dialog_units_x(w, 32);
      for (int i = 1; i <= 16; ++i) s->tabs.push_back(du * i);
      // The height holds whole items unless asked otherwise.
      if (!(style & LBS_NOINTEGRALHEIGHT) && !(style & WS_POPUP)) {
        RECT c = client_rect(w);
        int h = item_height_for(*s);
        int extra = static_cast<int>(c.bottom) % h;
        if (extra > 0 && c.bottom > h) {
          RECT wr;
          GetWindowRect(w, &wr);
          SetWindowPos(w, 0, 0, 0, wr.right - wr.left, wr.bottom - wr.top - extra,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      update_scroll(w, *s);
      return 0;
    }
    case WM_SIZE:
      update_scroll(w, *s);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
      if (s->combo != 0) return MA_NOACTIVATE;
      return DefWindowProcA(w, message, wparam, lparam);
    case WM_SETFONT:
      s->font = static_cast<HFONT>(wparam);
      update_scroll(w, *s);
      if (lparam) repaint(w);
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      repaint(w);
      notify(w, *s, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      repaint(w);
      notify(w, *s, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      if (s->combo == 0 && GetFocus() != w) SetFocus(w);
      if (!IsWindow(w)) return 0;
      int index = item_at(w, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      if (s->combo != 0) {
        if (index < 0) {
          SendMessageA(s->combo, kComboListPicked, static_cast<WPARAM>(-1), 0);
          return 0;
        }
        bool changed = s->current != index;
        choose(w, *s, index, false);
        if (changed) SendMessageA(s->combo, kComboListPicked + 1, static_cast<WPARAM>(index), 0);
        s->tracking = true;
        SetCapture(w);
        return 0;
      }
      mouse_select(w, *s, index, wparam, true);
      s->tracking = true;
      SetCapture(w);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->tracking && !multi(w)) {
        int index = item_at(w, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
        if (index >= 0 && index != s->current) {
          if (s->combo != 0) {
            choose(w, *s, index, false);
            SendMessageA(s->combo, kComboListPicked + 1, static_cast<WPARAM>(index), 0);
          } else {
            mouse_select(w, *s, index, wparam, false);
          }
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        s->tracking = false;
        ReleaseCapture();
        if (s->combo != 0) {
          int index = item_at(w, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
          SendMessageA(s->combo, kComboListPicked, static_cast<WPARAM>(index >= 0 ? s->current : -1), 0);
        }
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      if (s->combo == 0) {
        int index = item_at(w, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
        if (index >= 0) {
          if (!multi(w)) choose(w, *s, index, true);
          notify(w, *s, LBN_DBLCLK);
        }
      }
      return 0;
    case WM_KEYDOWN:
      key(w, *s, wparam);
      return 0;
    case WM_CHAR: {
      if (wparam < 32 || multi(w)) return 0;
      char prefix[2] = {static_cast<char>(wparam), 0};
      int found = find(*s, s->current, prefix, false);
      if (found >= 0) choose(w, *s, found, true);
      return 0;
    }
    case WM_VSCROLL: {
      int page = visible_count(w, *s);
      switch (LOWORD(wparam)) {
        case SB_LINEUP: s->top -= 1; break;
        case SB_LINEDOWN: s->top += 1; break;
        case SB_PAGEUP: s->top -= page; break;
        case SB_PAGEDOWN: s->top += page; break;
        case SB_TOP: s->top = 0; break;
        case SB_BOTTOM: s->top = count; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: s->top = static_cast<SHORT>(HIWORD(wparam)); break;
        default: return 0;
      }
      update_scroll(w, *s);
      repaint(w);
      return 0;
    }
    case LB_ADDSTRING:
      return add(w, *s, reinterpret_cast<const char*>(lparam), -2);
    case LB_INSERTSTRING:
      return add(w, *s, reinterpret_cast<const char*>(lparam), static_cast<int>(wparam));
    case LB_DELETESTRING: {
      if (!valid(wparam)) return LB_ERR;
      int i = static_cast<int>(wparam);
      s->items.erase(s->items.begin() + i);
      if (s->current == i) s->current = -1;
      else if (s->current > i) --s->current;
      if (s->caret >= static_cast<int>(s->items.size())) s->caret = std::max(0, static_cast<int>(s->items.size()) - 1);
      update_scroll(w, *s);
      repaint(w);
      return static_cast<LRESULT>(s->items.size());
    }
    case LB_RESETCONTENT:
      s->items.clear();
      s->current = -1;
      s->caret = s->anchor = s->top = 0;
      update_scroll(w, *s);
      repaint(w);
      return 0;
    case LB_GETCOUNT:
      return count;
    case LB_GETTEXT:
      if (!valid(wparam) || lparam == 0) return LB_ERR;
      std::strcpy(reinterpret_cast<char*>(lparam), s->items[wparam].text.c_str());
      return static_cast<LRESULT>(s->items[wparam].text.size());
    case LB_GETTEXTLEN:
      if (!valid(wparam)) return LB_ERR;
      return static_cast<LRESULT>(s->items[wparam].text.size());
    case LB_SETCURSEL: {
      if (multi(w)) return LB_ERR;
      int i = static_cast<int>(wparam);
      if (i < 0 || i >= count) {
        s->current = -1;
        repaint(w);
        return LB_ERR;
      }
      s->current = s->caret = s->anchor = i;
      ensure_visible(w, *s, i);
      repaint(w);
      return i;
    }
    case LB_GETCURSEL:
      if (multi(w)) return count > 0 ? s->caret : LB_ERR;
      return s->current;
    case LB_SETSEL: {
      if (!multi(w)) return LB_ERR;
      int i = static_cast<int>(lparam);
      if (i == -1) {
        for (auto& item : s->items) item.selected = wparam != 0;
      } else if (i >= 0 && i < count) {
        s->items[static_cast<size_t>(i)].selected = wparam != 0;
      } else {
        return LB_ERR;
      }
      repaint(w);
      return 0;
    }
    case LB_GETSEL:
      if (!valid(wparam)) return LB_ERR;
      if (multi(w)) return s->items[wparam].selected ? 1 : 0;
      return static_cast<int>(wparam) == s->current ? 1 : 0;
    case LB_GETSELCOUNT: {
      if (!multi(w)) return LB_ERR;
      return std::count_if(s->items.begin(), s->items.end(), [](const ListItem& i) { return i.selected; });
    }
    case LB_GETSELITEMS: {
      if (!multi(w) || lparam == 0) return LB_ERR;
      auto* out = reinterpret_cast<INT*>(lparam);
      int n = 0;
      for (int i = 0; i < count && n < static_cast<int>(wparam); ++i) {
        if (s->items[static_cast<size_t>(i)].selected) out[n++] = i;
      }
      return n;
    }
    case LB_SELITEMRANGE: {
      if (!multi(w)) return LB_ERR;
      int a = LOWORD(lparam), b = HIWORD(lparam);
      if (a > b) std::swap(a, b);
      for (int i = a; i <= b && i < count; ++i) s->items[static_cast<size_t>(i)].selected = wparam != 0;
      repaint(w);
      return 0;
    }
    case LB_SELITEMRANGEEX: {
      if (!multi(w)) return LB_ERR;
      int a = static_cast<int>(wparam), b = static_cast<int>(lparam);
      bool select = a <= b;
      if (a > b) std::swap(a, b);
      for (int i = std::max(a, 0); i <= b && i < count; ++i) s->items[static_cast<size_t>(i)].selected = select;
      repaint(w);
      return 0;
    }
    case LB_SETITEMDATA:
      if (!valid(wparam)) return LB_ERR;
      s->items[wparam].data = static_cast<ULONG_PTR>(lparam);
      return TRUE;
    case LB_GETITEMDATA:
      if (!valid(wparam)) return LB_ERR;
      return static_cast<LRESULT>(s->items[wparam].data);
    case LB_FINDSTRING:
      return find(*s, static_cast<int>(wparam), reinterpret_cast<const char*>(lparam), false);
    case LB_FINDSTRINGEXACT:
      return find(*s, static_cast<int>(wparam), reinterpret_cast<const char*>(lparam), true);
    case LB_SELECTSTRING: {
      if (multi(w)) return LB_ERR;
      int i = find(*s, static_cast<int>(wparam), reinterpret_cast<const char*>(lparam), false);
      if (i < 0) return LB_ERR;
      choose(w, *s, i, false);
      return i;
    }
    case LB_SETTOPINDEX:
      if (!valid(wparam) && !(count == 0 && wparam == 0)) return LB_ERR;
      s->top = static_cast<int>(wparam);
      update_scroll(w, *s);
      repaint(w);
      return 0;
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTABSTOPS: {
      s->tabs.clear();
      auto* stops = reinterpret_cast<const INT*>(lparam);
      if (wparam == 0) {
        int du = dialog_units_x(w, 32);
        for (int i = 1; i <= 16; ++i) s->tabs.push_back(du * i);
      } else if (stops == nullptr) {
        return FALSE;
      } else if (wparam == 1) {
        int each = dialog_units_x(w, stops[0]);
        for (int i = 1; i <= 32 && each > 0; ++i) s->tabs.push_back(each * i);
      } else {
        for (WPARAM i = 0; i < wparam && i < 64; ++i) s->tabs.push_back(dialog_units_x(w, stops[i]));
      }
      repaint(w);
      return TRUE;
    }
    case LB_GETITEMRECT: {
      if (lparam == 0 || (!valid(wparam) && !(wparam == 0 && count == 0))) return LB_ERR;
      int h = item_height_for(*s);
      RECT r = client_rect(w);
      *reinterpret_cast<RECT*>(lparam) = RECT{0, (static_cast<int>(wparam) - s->top) * h, r.right,
                                              (static_cast<int>(wparam) - s->top + 1) * h};
      return 1;
    }
    case LB_SETITEMHEIGHT:
      if (LOWORD(lparam) == 0 || LOWORD(lparam) > 255) return LB_ERR;
      s->item_height = LOWORD(lparam);
      update_scroll(w, *s);
      repaint(w);
      return 0;
    case LB_GETITEMHEIGHT:
      return item_height_for(*s);
    case LB_SETCARETINDEX:
      if (!valid(wparam)) return LB_ERR;
      s->caret = static_cast<int>(wparam);
      if (!lparam) ensure_visible(w, *s, s->caret);
      repaint(w);
      return 0;
    case LB_GETCARETINDEX:
      return count > 0 ? s->caret : LB_ERR;
    case LB_SETANCHORINDEX:
      if (!valid(wparam)) return LB_ERR;
      s->anchor = static_cast<int>(wparam);
      return 0;
    case LB_GETANCHORINDEX:
      return s->anchor;
    case LB_ITEMFROMPOINT: {
      int index = item_at(w, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return index >= 0 ? MAKELRESULT(index, 0) : MAKELRESULT(std::max(count - 1, 0), 1);
    }
    case LB_INITSTORAGE:
      s->items.reserve(s->items.size() + wparam);
      return static_cast<LRESULT>(s->items.capacity());
    default:
      return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
  }
}

}  // namespace

void register_list_classes() {
  register_control_class(WC_LISTBOXA, list_proc, CS_DBLCLKS | CS_PARENTDC);
  register_control_class("ComboLBox", list_proc, CS_DBLCLKS | CS_SAVEBITS);
}

}  // namespace zwin::ui
