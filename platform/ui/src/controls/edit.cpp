// The edit class: single-line and simple multi-line text entry.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "control_draw.h"
#include "win/ui/dialog.h"

namespace zwin::ui {
namespace {

constexpr size_t kDefaultLimit = 32767;

struct EditState {
  std::string text;
  size_t limit = kDefaultLimit;
  bool modified = false;
  size_t anchor = 0;  // the selection runs from anchor to caret
  size_t caret = 0;
  int scroll_x = 0;   // pixels scrolled off on the left
  bool focused = false;
  bool tracking = false;
  char password = 0;
  HFONT font = 0;
  int left_margin = 2;
  int right_margin = 2;
  // One step of undo.
  std::string undo_text;
  bool can_undo = false;
};

size_t sel_start(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t sel_end(const EditState& s) { return std::max(s.anchor, s.caret); }

bool multiline(HWND w) { return (window_style(w) & ES_MULTILINE) != 0; }

std::string shown(const EditState& s) {
  if (s.password == 0) return s.text;
  return std::string(s.text.size(), s.password);
}

// Measures with the control's font.
struct Measure {
  HDC dc;
  HGDIOBJ old;
  explicit Measure(const EditState& s) : dc(CreateCompatibleDC(0)), old(SelectObject(dc, control_font(s.font))) {}
  ~Measure() {
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  int width(const std::string& t, size_t n) const {
    SIZE size{};
    GetTextExtentPoint32A(dc, t.data(), static_cast<int>(std::min(n, t.size())), &size);
    return size.cx;
  }
  int height() const {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    return tm.tmHeight;
  }
};

// Lines of a multi-line text: start offsets.
std::vector<size_t> line_starts(const std::string& t) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] == '\r' && t[i + 1] == '\n') starts.push_back(i + 2);
  }
  return starts;
}

size_t line_end(const std::string& t, size_t start) {
  size_t e = t.find("\r\n", start);
  return e == std::string::npos ? t.size() : e;
}

void keep_caret_visible(HWND w, EditState& s) {
  if (multiline(w)) return;
  Measure m(s);
  RECT r = client_rect(w);
  int room = std::max(1, static_cast<int>(r.right) - s.left_margin - s.right_margin);
  int x = m.width(shown(s), s.caret);
  if (x - s.scroll_x > room) s.scroll_x = x - room;
  if (x < s.scroll_x) s.scroll_x = std::max(0, x - room / 3);
  if (m.width(shown(s), s.text.size()) < room) s.scroll_x = 0;
}

void changed(HWND w, EditState& s, bool by_user) {
  if (by_user) s.modified = true;
  keep_caret_visible(w, s);
  DefWindowProcA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
  notify_parent(w, EN_UPDATE);
  repaint(w);
  if (IsWindow(w)) notify_parent(w, EN_CHANGE);
}

// Replaces the selection with text as typed; false when nothing fits.
bool replace_selection(HWND w, EditState& s, std::string insert, bool by_user) {
  DWORD style = window_style(w);
  if (style & ES_UPPERCASE) for (char& c : insert) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (style & ES_LOWERCASE) for (char& c : insert) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t a = sel_start(s), b = sel_end(s);
  size_t kept = s.text.size() - (b - a);
  bool cut = false;
  if (kept + insert.size() > s.limit) {
    size_t room = s.limit > kept ? s.limit - kept : 0;
    insert.resize(room);
    cut = true;
  }
  if (cut && insert.empty() && a == b) {
    notify_parent(w, EN_MAXTEXT);
    return false;
  }
  s.undo_text = s.text;
  s.can_undo = true;
  s.text.replace(a, b - a, insert);
  s.caret = s.anchor = a + insert.size();
  changed(w, s, by_user);
  if (cut && IsWindow(w)) notify_parent(w, EN_MAXTEXT);
  return true;
}

size_t char_from_x(HWND w, const EditState& s, int x) {
  Measure m(s);
  std::string t = shown(s);
  int target = x - s.left_margin + s.scroll_x;
  // The caret goes before the character whose middle is right of the point.
  for (size_t i = 0; i < t.size(); ++i) {
    int a = m.width(t, i), b = m.width(t, i + 1);
    if (target < (a + b) / 2) return i;
  }
  (void)w;
  return t.size();
}

size_t char_from_point(HWND w, const EditState& s, POINT p) {
  if (!multiline(w)) return char_from_x(w, s, p.x);
  Measure m(s);
  auto starts = line_starts(s.text);
  size_t line = std::min(static_cast<size_t>(std::max(0L, static_cast<long>(p.y) / std::max(1, m.height()))), starts.size() - 1);
  size_t begin = starts[line], end = line_end(s.text, begin);
  std::string part = s.text.substr(begin, end - begin);
  int target = p.x - s.left_margin;
  for (size_t i = 0; i < part.size(); ++i) {
    if (target < (m.width(part, i) + m.width(part, i + 1)) / 2) return begin + i;
  }
  return end;
}

void paint(HWND w, EditState& s, HDC dc) {
  DWORD style = window_style(w);
  bool enabled = !(style & WS_DISABLED);
  bool read_only = (style & ES_READONLY) != 0;
  RECT r = client_rect(w);
  HBRUSH brush = control_colours(w, dc, (read_only || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, &r, brush);
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  bool show_selection = (s.focused || (style & ES_NOHIDESEL)) && sel_start(s) != sel_end(s);
  RECT clip{s.left_margin, 0, r.right - s.right_margin, r.bottom};
  auto draw_run = [&](const std::string& t, size_t begin, size_t end, int x, int y) {
    // Selected characters on the highlight colour.
    size_t a = std::clamp(sel_start(s), begin, end), b = std::clamp(sel_end(s), begin, end);
    SIZE before{}, inside{};
    GetTextExtentPoint32A(dc, t.data() + begin, static_cast<int>(a - begin), &before);
    GetTextExtentPoint32A(dc, t.data() + a, static_cast<int>(b - a), &inside);
    ExtTextOutA(dc, x, y, ETO_CLIPPED, &clip, t.data() + begin, static_cast<UINT>(end - begin), nullptr);
    if (show_selection && b > a) {
      RECT sel{x + before.cx, y, x + before.cx + inside.cx, y + tm.tmHeight};
      RECT part;
      IntersectRect(&part, &sel, &clip);
      fill_sys(dc, part, COLOR_HIGHLIGHT);
      COLORREF c = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      ExtTextOutA(dc, x + before.cx, y, ETO_CLIPPED, &part, t.data() + a, static_cast<UINT>(b - a), nullptr);
      SetTextColor(dc, c);
    }
  };
  if (!multiline(w)) {
    std::string t = shown(s);
    SIZE whole{};
    GetTextExtentPoint32A(dc, t.data(), static_cast<int>(t.size()), &whole);
    int room = r.right - s.left_margin - s.right_margin;
    int x = s.left_margin - s.scroll_x;
    if ((style & ES_CENTER) && whole.cx < room) x = s.left_margin + (room - whole.cx) / 2;
    if ((style & ES_RIGHT) && !(style & ES_CENTER) && whole.cx < room) x = r.right - s.right_margin - whole.cx;
    int y = std::max(0, (static_cast<int>(r.bottom) - tm.tmHeight) / 2);
    draw_run(t, 0, t.size(), x, y);
    if (s.focused && sel_start(s) == sel_end(s)) {
      SIZE to{};
      GetTextExtentPoint32A(dc, t.data(), static_cast<int>(s.caret), &to);
      RECT caret{x + to.cx, y, x + to.cx + 1, y + tm.tmHeight};
      if (caret.left >= clip.left && caret.left < clip.right) fill_sys(dc, caret, COLOR_WINDOWTEXT);
    }
  } else {
    auto starts = line_starts(s.text);
    int y = 0;
    for (size_t start : starts) {
      size_t end = line_end(s.text, start);
      draw_run(s.text, start, end, s.left_margin, y);
      if (s.focused && sel_start(s) == sel_end(s) && s.caret >= start && s.caret <= end) {
        SIZE to{};
        GetTextExtentPoint32A(dc, s.text.data() + start, static_cast<int>(s.caret - start), &to);
        RECT caret{s.left_margin + to.cx, y, s.left_margin + to.cx + 1, y + tm.tmHeight};
        fill_sys(dc, caret, COLOR_WINDOWTEXT);
      }
      y += tm.tmHeight;
    }
  }
  SelectObject(dc, old);
}

void move_caret(HWND w, EditState& s, size_t to, bool extend) {
  s.caret = std::min(to, s.text.size());
  if (!extend) s.anchor = s.caret;
  keep_caret_visible(w, s);
  repaint(w);
}

size_t line_of(const std::string& t, size_t pos) {
  auto starts = line_starts(t);
  size_t line = 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    if (starts[i] <= pos) line = i;
  }
  return line;
}

void key_down(HWND w, EditState& s, WPARAM key) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool read_only = (window_style(w) & ES_READONLY) != 0;
  switch (key) {
    case VK_LEFT:
      if (!shift && sel_start(s) != sel_end(s)) {
        move_caret(w, s, sel_start(s), false);
      } else {
        move_caret(w, s, s.caret > 0 ? s.caret - 1 : 0, shift);
      }
      break;
    case VK_RIGHT:
      if (!shift && sel_start(s) != sel_end(s)) {
        move_caret(w, s, sel_end(s), false);
      } else {
        move_caret(w, s, s.caret + 1, shift);
      }
      break;
    case VK_HOME:
      move_caret(w, s, multiline(w) ? line_starts(s.text)[line_of(s.text, s.caret)] : 0, shift);
      break;
    case VK_END:
      move_caret(w, s, multiline(w) ? line_end(s.text, line_starts(s.text)[line_of(s.text, s.caret)]) : s.text.size(),
                 shift);
      break;
    case VK_UP:
    case VK_DOWN: {
      if (!multiline(w)) break;
      auto starts = line_starts(s.text);
      size_t line = line_of(s.text, s.caret);
      size_t column = s.caret - starts[line];
      if (key == VK_UP && line == 0) break;
      if (key == VK_DOWN && line + 1 >= starts.size()) break;
      size_t next = key == VK_UP ? line - 1 : line + 1;
      move_caret(w, s, std::min(starts[next] + column, line_end(s.text, starts[next])), shift);
      break;
    }
    case VK_DELETE:
      if (read_only) break;
      if (sel_start(s) == sel_end(s)) {
        if (s.caret >= s.text.size()) break;
        s.anchor = s.caret + (s.text.compare(s.caret, 2, "\r\n") == 0 ? 2 : 1);
      }
      replace_selection(w, s, "", true);
      break;
    default:
      break;
  }
}

void typed(HWND w, EditState& s, WPARAM ch) {
  DWORD style = window_style(w);
  if (style & ES_READONLY) {
    MessageBeep(0);
    return;
  }
  if (ch == '\b') {
    if (sel_start(s) == sel_end(s)) {
      if (s.caret == 0) return;
      size_t back = (s.caret >= 2 && s.text.compare(s.caret - 2, 2, "\r\n") == 0) ? 2 : 1;
      s.anchor = s.caret - back;
    }
    replace_selection(w, s, "", true);
    return;
  }
  if (ch == '\r') {
    if ((style & ES_MULTILINE) && (style & ES_WANTRETURN)) replace_selection(w, s, "\r\n", true);
    return;
  }
  if (ch < 32 && ch != '\t') return;
  if (ch == '\t' && !(style & ES_MULTILINE)) return;
  if ((style & ES_NUMBER) && !std::isdigit(static_cast<int>(ch))) {
    MessageBeep(0);
    return;
  }
  if (!replace_selection(w, s, std::string(1, static_cast<char>(ch)), true)) MessageBeep(0);
}

LRESULT CALLBACK edit_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<EditState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  switch (message) {
    case WM_CREATE: {
      char text[4096] = {};
      DefWindowProcA(w, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
      s->text = text;
      if (window_style(w) & ES_PASSWORD) s->password = '*';
      return 0;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      auto* msg = reinterpret_cast<MSG*>(lparam);
      if (multiline(w) && msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
          (window_style(w) & ES_WANTRETURN)) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lparam);
      s->text = text != nullptr ? text : "";
      s->anchor = s->caret = 0;
      s->scroll_x = 0;
      s->modified = false;
      s->can_undo = false;
      DefWindowProcA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s->text.c_str()));
      if (!multiline(w)) notify_parent(w, EN_UPDATE);
      repaint(w);
      if (!multiline(w) && IsWindow(w)) notify_parent(w, EN_CHANGE);
      return TRUE;
    }
    case WM_GETTEXT: {
      if (wparam == 0 || lparam == 0) return 0;
      size_t n = std::min(s->text.size(), static_cast<size_t>(wparam) - 1);
      std::memcpy(reinterpret_cast<char*>(lparam), s->text.data(), n);
      reinterpret_cast<char*>(lparam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s->text.size());
    case WM_SETFOCUS:
      s->focused = true;
      repaint(w);
      notify_parent(w, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      s->tracking = false;
      repaint(w);
      notify_parent(w, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != w) SetFocus(w);
      if (!IsWindow(w)) return 0;
      bool shift = (wparam & MK_SHIFT) != 0;
      move_caret(w, *s, char_from_point(w, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}), shift);
      s->tracking = true;
      SetCapture(w);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->tracking) move_caret(w, *s, char_from_point(w, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}), true);
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        s->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      // The word under the pointer.
      size_t at = char_from_point(w, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      size_t a = at, b = at;
      auto word = [&](size_t i) { return i < s->text.size() && !std::isspace(static_cast<unsigned char>(s->text[i])); };
      while (a > 0 && word(a - 1)) --a;
      while (word(b)) ++b;
      s->anchor = a;
      move_caret(w, *s, b, true);
      return 0;
    }
    case WM_KEYDOWN:
      key_down(w, *s, wparam);
      return 0;
    case WM_CHAR:
      typed(w, *s, wparam);
      return 0;
    case EM_GETSEL: {
      size_t a = sel_start(*s), b = sel_end(*s);
      if (wparam != 0) *reinterpret_cast<DWORD*>(wparam) = static_cast<DWORD>(a);
      if (lparam != 0) *reinterpret_cast<DWORD*>(lparam) = static_cast<DWORD>(b);
      return MAKELRESULT(std::min<size_t>(a, 0xFFFF), std::min<size_t>(b, 0xFFFF));
    }
    case EM_SETSEL: {
      auto a = static_cast<long>(static_cast<int>(wparam));
      auto b = static_cast<long>(static_cast<int>(lparam));
      long len = static_cast<long>(s->text.size());
      if (a == -1) {
        s->anchor = s->caret;
      } else {
        if (b < 0 || b > len) b = len;
        if (a > len) a = len;
        s->anchor = static_cast<size_t>(a);
        s->caret = static_cast<size_t>(b);
      }
      keep_caret_visible(w, *s);
      repaint(w);
      return 0;
    }
    case EM_REPLACESEL:
      replace_selection(w, *s, lparam != 0 ? reinterpret_cast<const char*>(lparam) : "", true);
      if (!wparam) s->can_undo = false;
      return 0;
    case EM_GETMODIFY:
      return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      s->modified = wparam != 0;
      return 0;
    case EM_LIMITTEXT:
      s->limit = wparam != 0 ? static_cast<size_t>(wparam) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(s->limit);
    case EM_GETLINECOUNT:
      return multiline(w) ? static_cast<LRESULT>(line_starts(s->text).size()) : 1;
    case EM_LINEINDEX: {
      auto starts = line_starts(s->text);
      long line = static_cast<long>(static_cast<int>(wparam));
      if (line == -1) line = static_cast<long>(line_of(s->text, s->caret));
      if (line < 0 || static_cast<size_t>(line) >= starts.size()) return -1;
      return static_cast<LRESULT>(starts[static_cast<size_t>(line)]);
    }
    case EM_LINELENGTH: {
      long at = static_cast<long>(static_cast<int>(wparam));
      size_t pos = at < 0 ? s->caret : std::min(static_cast<size_t>(at), s->text.size());
      size_t start = line_starts(s->text)[line_of(s->text, pos)];
      return static_cast<LRESULT>(line_end(s->text, start) - start);
    }
    case EM_LINEFROMCHAR: {
      long at = static_cast<long>(static_cast<int>(wparam));
      size_t pos = at < 0 ? s->caret : std::min(static_cast<size_t>(at), s->text.size());
      return static_cast<LRESULT>(line_of(s->text, pos));
    }
    case EM_GETLINE: {
      auto starts = line_starts(s->text);
      if (lparam == 0 || wparam >= starts.size()) return 0;
      auto* buffer = reinterpret_cast<char*>(lparam);
      WORD room;
      std::memcpy(&room, buffer, sizeof room);
      size_t start = starts[wparam], end = line_end(s->text, start);
      size_t n = std::min(end - start, static_cast<size_t>(room));
      std::memcpy(buffer, s->text.data() + start, n);
      return static_cast<LRESULT>(n);
    }
    case EM_GETFIRSTVISIBLELINE:
      return 0;
    case EM_SETREADONLY: {
      DWORD st = window_style(w);
      SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(wparam ? (st | ES_READONLY) : (st & ~ES_READONLY)));
      repaint(w);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      s->password = static_cast<char>(wparam);
      repaint(w);
      return 0;
    case EM_GETPASSWORDCHAR:
      return static_cast<unsigned char>(s->password);
    case EM_SETMARGINS:
      if (wparam & EC_LEFTMARGIN) s->left_margin = LOWORD(lparam);
      if (wparam & EC_RIGHTMARGIN) s->right_margin = HIWORD(lparam);
      repaint(w);
      return 0;
    case EM_GETMARGINS:
      return MAKELRESULT(s->left_margin, s->right_margin);
    case EM_CANUNDO:
      return s->can_undo ? TRUE : FALSE;
    case EM_UNDO:
      if (!s->can_undo) return FALSE;
      std::swap(s->text, s->undo_text);
      s->anchor = s->caret = s->text.size();
      changed(w, *s, true);
      return TRUE;
    case EM_EMPTYUNDOBUFFER:
      s->can_undo = false;
      return 0;
    case EM_SCROLLCARET:
      keep_caret_visible(w, *s);
      repaint(w);
      return TRUE;
    case EM_POSFROMCHAR: {
      Measure m(*s);
      size_t pos = std::min(static_cast<size_t>(wparam), s->text.size());
      if (!multiline(w)) return MAKELRESULT(s->left_margin - s->scroll_x + m.width(shown(*s), pos), 0);
      size_t line = line_of(s->text, pos);
      size_t start = line_starts(s->text)[line];
      return MAKELRESULT(s->left_margin + m.width(s->text.substr(start), pos - start),
                         static_cast<int>(line) * m.height());
    }
    case EM_CHARFROMPOS: {
      size_t pos = char_from_point(w, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return MAKELRESULT(pos, line_of(s->text, pos));
    }
    case EM_GETRECT: {
      if (lparam == 0) return 0;
      RECT r = client_rect(w);
      r.left += s->left_margin;
      r.right -= s->right_margin;
      *reinterpret_cast<RECT*>(lparam) = r;
      return 0;
    }
    default:
      return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
  }
}

}  // namespace

void register_edit_class() {
  register_control_class(WC_EDITA, edit_proc, CS_DBLCLKS | CS_PARENTDC);
}

}  // namespace zwin::ui
