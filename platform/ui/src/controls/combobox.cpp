// The combo box class: drop-down lists, drop-downs with an edit field and
// simple combo boxes, with their items in a list box.

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "listbox_state.h"
#include "win/ui/dialog.h"

namespace zwin::ui {
namespace {

constexpr int kEditId = 1001;
constexpr int kListId = 1000;
constexpr int kButton = 16;

struct ComboState {
  HWND list = 0;
  HWND edit = 0;
  bool dropped = false;
  bool focused = false;
  bool extended_ui = false;
  int dropped_height = 100;
  int field_height = 0;
  int dropped_width = 0;
  DWORD list_scroll = 0;
  HFONT font = 0;
};

UINT kind(HWND w) { return window_style(w) & 0x3; }

WNDPROC g_edit_proc = nullptr;

int font_height(HFONT font) {
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, control_font(font));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return std::max<int>(1, tm.tmHeight);
}

RECT button_rect(HWND w) {
  RECT r = client_rect(w);
  return RECT{r.right - kButton - 2, r.top + 2, r.right - 2, r.bottom - 2};
}

std::string item_text(HWND list, int index) {
  int len = static_cast<int>(SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
  if (len < 0) return {};
  std::string s(static_cast<size_t>(len) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(len));
  return s;
}

// Shows the chosen item in the field.
void update_field(HWND w, ComboState& s) {
  if (s.edit != 0) {
    int index = static_cast<int>(SendMessageA(s.list, LB_GETCURSEL, 0, 0));
    std::string t = index >= 0 ? item_text(s.list, index) : std::string();
    SetWindowTextA(s.edit, t.c_str());
    SendMessageA(s.edit, EM_SETSEL, 0, -1);
  }
  repaint(w);
}

void layout(HWND w, ComboState& s) {
  s.field_height = font_height(s.font) + 6;
  RECT r = client_rect(w);
  if (kind(w) != CBS_SIMPLE) {
    RECT wr;
    GetWindowRect(w, &wr);
    if (wr.bottom - wr.top != s.field_height) {
      SetWindowPos(w, 0, 0, 0, wr.right - wr.left, s.field_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (s.edit != 0) MoveWindow(s.edit, 3, 3, std::max(0, static_cast<int>(r.right) - kButton - 6), s.field_height - 6, TRUE);
  } else {
    if (s.edit != 0) MoveWindow(s.edit, 0, 0, r.right, s.field_height, TRUE);
    MoveWindow(s.list, 0, s.field_height, r.right, std::max(0, static_cast<int>(r.bottom) - s.field_height), TRUE);
  }
}

void close_up(HWND w, ComboState& s, bool accepted) {
  if (!s.dropped) return;
  s.dropped = false;
  if (GetCapture() == s.list) ReleaseCapture();
  ShowWindow(s.list, SW_HIDE);
  repaint(w);
  notify_parent(w, accepted ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (IsWindow(w)) notify_parent(w, CBN_CLOSEUP);
}

void drop_down(HWND w, ComboState& s) {
  if (s.dropped || kind(w) == CBS_SIMPLE) return;
  notify_parent(w, CBN_DROPDOWN);
  if (!IsWindow(w)) return;
  RECT wr;
  GetWindowRect(w, &wr);
  int count = static_cast<int>(SendMessageA(s.list, LB_GETCOUNT, 0, 0));
  int item = static_cast<int>(SendMessageA(s.list, LB_GETITEMHEIGHT, 0, 0));
  int height = std::min(s.dropped_height, std::max(1, count) * item + 2);
  height = std::max(height, item + 2);
  int width = std::max(static_cast<int>(wr.right - wr.left), s.dropped_width);
  SetWindowPos(s.list, HWND_TOP, wr.left, wr.bottom, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  int current = static_cast<int>(SendMessageA(s.list, LB_GETCURSEL, 0, 0));
  if (current >= 0) SendMessageA(s.list, LB_SETCARETINDEX, static_cast<WPARAM>(current), FALSE);
  s.dropped = true;
  repaint(w);
}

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
  if (to == current) return;
  SendMessageA(s.list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
  update_field(w, s);
  notify_parent(w, CBN_SELCHANGE);
}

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
  if (s.dropped) {
    SendMessageA(s.list, WM_KEYDOWN, vk, 0);
    return true;
  }
  if (vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT) {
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
    LRESULT code = CallWindowProcA(g_edit_proc, edit, message, wparam, lparam);
    auto* msg = reinterpret_cast<MSG*>(lparam);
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
  if (kind(w) == CBS_SIMPLE) {
    fill_sys(dc, r, COLOR_BTNFACE);
    return;
  }
  RECT edge = r;
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  fill_sys(dc, edge, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  RECT button = button_rect(w);
  draw_button_face(dc, button, s.dropped, false);
  draw_arrow(dc, button, 3, enabled);
  if (s.edit != 0) return;
  RECT field{edge.left + 1, edge.top + 1, button.left - 1, edge.bottom - 1};
  int index = static_cast<int>(SendMessageA(s.list, LB_GETCURSEL, 0, 0));
  bool highlight = s.focused && !s.dropped;
  if (highlight) fill_sys(dc, field, COLOR_HIGHLIGHT);
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  if (index >= 0) {
    std::string t = item_text(s.list, index);
    RECT text = field;
    text.left += 2;
    DrawTextA(dc, t.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  }
  if (highlight) DrawFocusRect(dc, &field);
  SelectObject(dc, old);
}

LRESULT forward(ComboState& s, UINT message, WPARAM wparam, LPARAM lparam) {
  return SendMessageA(s.list, message, wparam, lparam);
}

LRESULT CALLBACK combo_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<ComboState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  switch (message) {
    case WM_NCCREATE: {
      // The scroll bars asked for belong to the list.
      DWORD style = window_style(w);
      s->list_scroll = style & (WS_VSCROLL | WS_HSCROLL);
      if (s->list_scroll) SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(style & ~(WS_VSCROLL | WS_HSCROLL)));
      return DefWindowProcA(w, message, wparam, lparam);
    }
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lparam);
      DWORD style = window_style(w);
      s->field_height = font_height(s->font) + 6;
      s->dropped_height = std::max(cs->cy - s->field_height, 2 * font_height(s->font) + 2);
      DWORD list_style = LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT;
      if (style & CBS_SORT) list_style |= LBS_SORT;
      HINSTANCE inst = static_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE));
      if (kind(w) == CBS_SIMPLE) {
        s->list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTBOXA, "", list_style | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, w,
                                  static_cast<HMENU>(kListId), inst, nullptr);
      } else {
        s->list = CreateWindowExA(WS_EX_TOOLWINDOW, "ComboLBox", "", list_style | WS_POPUP, 0, 0, 0, 0, w, 0, inst,
                                  nullptr);
      }
      if (s->list == 0) return -1;
      control_state<ListState>(s->list)->combo = w;
      if (kind(w) != CBS_DROPDOWNLIST) {
        s->edit = CreateWindowExA(0, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 0, 0, w,
                                  static_cast<HMENU>(kEditId), inst, nullptr);
        if (s->edit == 0) return -1;
        if (g_edit_proc == nullptr) g_edit_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(s->edit, GWLP_WNDPROC));
        SetWindowLongPtrA(s->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(combo_edit_proc));
      }
      SetPropA(w, "ZwinComboList", s->list);
      return 0;
    }
    case WM_SIZE:
      layout(w, *s);
      return 0;
    case WM_DESTROY:
      RemovePropA(w, "ZwinComboList");
      if (kind(w) != CBS_SIMPLE && IsWindow(s->list)) DestroyWindow(s->list);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      auto* msg = reinterpret_cast<MSG*>(lparam);
      if (s->dropped && msg != nullptr && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_SETFONT:
      s->font = static_cast<HFONT>(wparam);
      SendMessageA(s->list, WM_SETFONT, wparam, FALSE);
      if (s->edit != 0) SendMessageA(s->edit, WM_SETFONT, wparam, FALSE);
      layout(w, *s);
      if (lparam) repaint(w);
      return 0;
    case WM_ENABLE:
      if (s->edit != 0) EnableWindow(s->edit, wparam ? TRUE : FALSE);
      if (kind(w) == CBS_SIMPLE) EnableWindow(s->list, wparam ? TRUE : FALSE);
      repaint(w);
      return 0;
    case WM_SETFOCUS:
      if (s->edit != 0) {
        SetFocus(s->edit);
        return 0;
      }
      if (!s->focused) {
        s->focused = true;
        repaint(w);
        notify_parent(w, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS: {
      HWND to = static_cast<HWND>(wparam);
      if (to != 0 && (to == s->edit || to == s->list)) return 0;
      if (s->dropped) close_up(w, *s, false);
      if (s->focused) {
        s->focused = false;
        repaint(w);
        notify_parent(w, CBN_KILLFOCUS);
      }
      return 0;
    }
    case WM_COMMAND:
      if (static_cast<HWND>(lparam) == s->edit && s->edit != 0) {
        switch (HIWORD(wparam)) {
          case EN_CHANGE:
            notify_parent(w, CBN_EDITCHANGE);
            break;
          case EN_UPDATE:
            notify_parent(w, CBN_EDITUPDATE);
            break;
          case EN_SETFOCUS:
            if (!s->focused) {
              s->focused = true;
              notify_parent(w, CBN_SETFOCUS);
            }
            break;
          case EN_KILLFOCUS: {
            HWND focus = GetFocus();
            if (focus != w && focus != s->list) {
              if (s->dropped) close_up(w, *s, false);
              if (s->focused) {
                s->focused = false;
                notify_parent(w, CBN_KILLFOCUS);
              }
            }
            break;
          }
          default:
            break;
        }
      } else if (static_cast<HWND>(lparam) == s->list && HIWORD(wparam) == LBN_DBLCLK) {
        notify_parent(w, CBN_DBLCLK);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != w && GetFocus() != s->edit) SetFocus(w);
      if (!IsWindow(w)) return 0;
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      RECT button = button_rect(w);
      if (kind(w) == CBS_DROPDOWNLIST || PtInRect(&button, p)) {
        if (s->dropped) {
          close_up(w, *s, true);
        } else {
          drop_down(w, *s);
        }
      }
      return 0;
    }
    case WM_KEYDOWN:
      combo_key(w, *s, wparam);
      return 0;
    case WM_CHAR: {
      if (kind(w) != CBS_DROPDOWNLIST || wparam < 32) return 0;
      char prefix[2] = {static_cast<char>(wparam), 0};
      int current = static_cast<int>(SendMessageA(s->list, LB_GETCURSEL, 0, 0));
      int found = static_cast<int>(SendMessageA(s->list, LB_FINDSTRING, static_cast<WPARAM>(current), reinterpret_cast<LPARAM>(prefix)));
      if (found >= 0 && found != current) {
        SendMessageA(s->list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
        update_field(w, *s);
        notify_parent(w, CBN_SELCHANGE);
      }
      return 0;
    }
    case kComboListPicked:
      if (static_cast<int>(wparam) >= 0) {
        if (kind(w) == CBS_SIMPLE) {
          notify_parent(w, CBN_SELENDOK);
        } else {
          close_up(w, *s, true);
        }
      } else {
        close_up(w, *s, false);
      }
      return 0;
    case kComboListPicked + 1:
      update_field(w, *s);
      notify_parent(w, CBN_SELCHANGE);
      return 0;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lparam);
      if (s->edit != 0) return SetWindowTextA(s->edit, text);
      int index = static_cast<int>(SendMessageA(s->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lparam));
      if (index < 0 || text == nullptr) return CB_ERR;
      SendMessageA(s->list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
      update_field(w, *s);
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      std::string t;
      if (s->edit != 0) {
        int n = GetWindowTextLengthA(s->edit);
        t.resize(static_cast<size_t>(n) + 1);
        GetWindowTextA(s->edit, t.data(), n + 1);
        t.resize(static_cast<size_t>(n));
      } else {
        int index = static_cast<int>(SendMessageA(s->list, LB_GETCURSEL, 0, 0));
        if (index >= 0) t = item_text(s->list, index);
      }
      if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
      if (wparam == 0 || lparam == 0) return 0;
      size_t n = std::min(t.size(), static_cast<size_t>(wparam) - 1);
      std::memcpy(reinterpret_cast<char*>(lparam), t.data(), n);
      reinterpret_cast<char*>(lparam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case CB_ADDSTRING:
      return forward(*s, LB_ADDSTRING, wparam, lparam);
    case CB_INSERTSTRING:
      return forward(*s, LB_INSERTSTRING, wparam, lparam);
    case CB_DELETESTRING: {
      LRESULT r = forward(*s, LB_DELETESTRING, wparam, lparam);
      repaint(w);
      return r;
    }
    case CB_RESETCONTENT:
      forward(*s, LB_RESETCONTENT, 0, 0);
      if (s->edit != 0) SetWindowTextA(s->edit, "");
      repaint(w);
      return CB_OKAY;
    case CB_GETCOUNT:
      return forward(*s, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
      return forward(*s, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: {
      LRESULT r = forward(*s, LB_SETCURSEL, wparam, 0);
      update_field(w, *s);
      return r;
    }
    case CB_GETLBTEXT:
      return forward(*s, LB_GETTEXT, wparam, lparam);
    case CB_GETLBTEXTLEN:
      return forward(*s, LB_GETTEXTLEN, wparam, 0);
    case CB_FINDSTRING:
      return forward(*s, LB_FINDSTRING, wparam, lparam);
    case CB_FINDSTRINGEXACT:
      return forward(*s, LB_FINDSTRINGEXACT, wparam, lparam);
    case CB_SELECTSTRING: {
      LRESULT r = forward(*s, LB_SELECTSTRING, wparam, lparam);
      if (r >= 0) update_field(w, *s);
      return r;
    }
    case CB_SETITEMDATA:
      return forward(*s, LB_SETITEMDATA, wparam, lparam);
    case CB_GETITEMDATA:
      return forward(*s, LB_GETITEMDATA, wparam, 0);
    case CB_SETTOPINDEX:
      return forward(*s, LB_SETTOPINDEX, wparam, 0);
    case CB_GETTOPINDEX:
      return forward(*s, LB_GETTOPINDEX, 0, 0);
    case CB_INITSTORAGE:
      return forward(*s, LB_INITSTORAGE, wparam, lparam);
    case CB_SETITEMHEIGHT:
      if (static_cast<int>(wparam) == -1) return CB_OKAY;
      return forward(*s, LB_SETITEMHEIGHT, 0, lparam);
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wparam) == -1) return s->field_height;
      return forward(*s, LB_GETITEMHEIGHT, 0, 0);
    case CB_SHOWDROPDOWN:
      if (wparam) {
        drop_down(w, *s);
      } else if (s->dropped) {
        s->dropped = false;
        ShowWindow(s->list, SW_HIDE);
        repaint(w);
        notify_parent(w, CBN_CLOSEUP);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      if (lparam == 0) return CB_ERR;
      RECT wr;
      GetWindowRect(w, &wr);
      *reinterpret_cast<RECT*>(lparam) = RECT{wr.left, wr.top, std::max(wr.right, wr.left + s->dropped_width),
                                              wr.bottom + s->dropped_height};
      return CB_OKAY;
    }
    case CB_SETDROPPEDWIDTH:
      s->dropped_width = static_cast<int>(wparam);
      return s->dropped_width;
    case CB_GETDROPPEDWIDTH: {
      RECT wr;
      GetWindowRect(w, &wr);
      return std::max(static_cast<int>(wr.right - wr.left), s->dropped_width);
    }
    case CB_LIMITTEXT:
      if (s->edit == 0) return CB_ERR;
      SendMessageA(s->edit, EM_LIMITTEXT, wparam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (s->edit == 0) return CB_ERR;
      return SendMessageA(s->edit, EM_GETSEL, wparam, lparam);
    case CB_SETEDITSEL:
      if (s->edit == 0) return CB_ERR;
      SendMessageA(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lparam))),
                   static_cast<SHORT>(HIWORD(lparam)));
      return TRUE;
    case CB_SETEXTENDEDUI:
      s->extended_ui = wparam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return s->extended_ui ? TRUE : FALSE;
    default:
      return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
  }
}

}  // namespace

void register_combo_class() {
  register_control_class(WC_COMBOBOXA, combo_proc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace zwin::ui
