// The edit class: single-line and simple multi-line text entry.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "../message_table.h"
#include "control_draw.h"
#include "win/ui/dialog.h"

namespace zwin::ui {
namespace {

// Implements a text entry control that keeps its own text, selection, scroll offset and one undo
// step in an EditState per window. edit_proc fetches that state and looks the message up in a
// table of handlers; what the table lacks, painting and fonts among it, goes to
// default_control_proc. Typing, deleting and EM_REPLACESEL meet in replace_selection, which ends
// in changed to store the text, repaint and tell the parent. Parent notifications can run code
// that destroys the window, so several steps check IsWindow before going on.
constexpr size_t kDefaultLimit = 32767;

struct EditState {
  std::string text;
  size_t limit = kDefaultLimit;
  // Set by edits that count as the user's, cleared by WM_SETTEXT, and read or set through
  // EM_GETMODIFY and EM_SETMODIFY.
  bool modified = false;
  // Anchor and caret are byte offsets into the text. The caret may lie before the anchor, so use
  // sel_start and sel_end for an ordered range.
  size_t anchor = 0;  // the selection runs from anchor to caret
  size_t caret = 0;
  // Only single-line controls scroll; keep_caret_visible leaves this alone for multi-line ones.
  int scroll_x = 0;   // pixels scrolled off on the left
  bool focused = false;
  // True while a mouse drag is selecting, from button down until button up or loss of focus.
  bool tracking = false;
  char password = 0;
  HFONT font = 0;
  int left_margin = 2;
  int right_margin = 2;
  // One step of undo.
  std::string undo_text;
  // The undo text counts only while this is true.
  bool can_undo = false;
};

size_t sel_start(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t sel_end(const EditState& s) { return std::max(s.anchor, s.caret); }

bool multiline(HWND w) { return (window_style(w) & ES_MULTILINE) != 0; }

// Each byte becomes one password character, so offsets into the real text also fit the shown text.
std::string shown(const EditState& s) {
  if (s.password == 0) return s.text;
  return std::string(s.text.size(), s.password);
}

// Measures with the control's font.
struct Measure {
  // Must stay declared before the old font: members are initialised in this order, and selecting
  // the font needs the device context.
  HDC dc;
  HGDIOBJ old;
  explicit Measure(const EditState& s) : dc(CreateCompatibleDC(0)), old(SelectObject(dc, control_font(s.font))) {}
  ~Measure() {
    // The control's font is taken out before the device context goes, so the font is left free for
    // its owner.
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
  // There is at least one line, even in empty text, so callers can index the result without
  // checking. "ab\r\ncd" gives 0 and 4, and a break at the very end adds an empty last line.
  std::vector<size_t> starts{0};
  // Written as i + 1 < size because size - 1 would wrap round for empty text.
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] == '\r' && t[i + 1] == '\n') starts.push_back(i + 2);
  }
  return starts;
}

// The end lies before the line break, which is not part of the line. In "ab\r\ncd", start 0 ends
// at 2 and start 4 ends at 6. A lone '\n' does not end a line.
size_t line_end(const std::string& t, size_t start) {
  size_t e = t.find("\r\n", start);
  return e == std::string::npos ? t.size() : e;
}

void keep_caret_visible(HWND w, EditState& s) {
  if (multiline(w)) return;
  Measure m(s);
  RECT r = client_rect(w);
  // Never below 1, even when the margins are wider than the window.
  int room = std::max(1, static_cast<int>(r.right) - s.left_margin - s.right_margin);
  int x = m.width(shown(s), s.caret);
  // Past the right edge, the view moves just far enough: with room 90 and the caret at 200, the
  // offset becomes 110.
  if (x - s.scroll_x > room) s.scroll_x = x - room;
  // Past the left edge, the caret lands a third of the way in, so some text before it shows. Room
  // 90, caret at 50 and offset 80 give offset 20.
  if (x < s.scroll_x) s.scroll_x = std::max(0, x - room / 3);
  if (m.width(shown(s), s.text.size()) < room) s.scroll_x = 0;
}

void changed(HWND w, EditState& s, bool by_user) {
  if (by_user) s.modified = true;
  keep_caret_visible(w, s);
  // Keeps the window's stored text in step. Calling the default procedure directly avoids
  // on_set_text, which would reset the caret, the modified flag and undo.
  DefWindowProcA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
  notify_parent(w, EN_UPDATE);
  repaint(w);
  // The parent may have destroyed the window while handling EN_UPDATE.
  if (IsWindow(w)) notify_parent(w, EN_CHANGE);
}

// Replaces the selection with text as typed; false when nothing fits.
bool replace_selection(HWND w, EditState& s, std::string insert, bool by_user) {
  DWORD style = window_style(w);
  // The cast to unsigned char is needed because toupper and tolower are undefined for negative
  // values other than EOF.
  if (style & ES_UPPERCASE) for (char& c : insert) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (style & ES_LOWERCASE) for (char& c : insert) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t a = sel_start(s), b = sel_end(s);
  // The limit is checked against what stays once the selection is gone. With limit 10, 8
  // characters and 3 of them selected, 5 stay, so an insert of 7 is cut to 5.
  size_t kept = s.text.size() - (b - a);
  bool cut = false;
  if (kept + insert.size() > s.limit) {
    // The text can already be over the limit, as WM_SETTEXT ignores it; the test keeps the
    // subtraction from wrapping.
    size_t room = s.limit > kept ? s.limit - kept : 0;
    insert.resize(room);
    cut = true;
  }
  // Only a plain insertion with no room is refused. With a selection the deletion still goes
  // ahead, even if nothing can be put in its place.
  if (cut && insert.empty() && a == b) {
    notify_parent(w, EN_MAXTEXT);
    return false;
  }
  // The whole old text is saved before the change, replacing any earlier undo step.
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
  // Turns a window coordinate into a distance from the start of the text, scrolled part included.
  int target = x - s.left_margin + s.scroll_x;
  // The caret goes before the character whose middle is right of the point.
  for (size_t i = 0; i < t.size(); ++i) {
    // For a character from 10 to 18 the middle is 14: a point at 13 puts the caret before it, one
    // at 14 moves on to the next.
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
  // Read-only and disabled controls ask for the static colours. The fill must cover the whole
  // client area, since WM_ERASEBKGND is answered without erasing.
  HBRUSH brush = control_colours(w, dc, (read_only || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, &r, brush);
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // Comes after control_colours so that gray wins over a text colour the parent has set.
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
    // The whole run is drawn plainly first, then the selected part is painted over it.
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
    // Alignment applies only while the text fits; longer text follows the scroll offset. Centring
    // wins when both styles are set.
    if ((style & ES_CENTER) && whole.cx < room) x = s.left_margin + (room - whole.cx) / 2;
    if ((style & ES_RIGHT) && !(style & ES_CENTER) && whole.cx < room) x = r.right - s.right_margin - whole.cx;
    int y = std::max(0, (static_cast<int>(r.bottom) - tm.tmHeight) / 2);
    draw_run(t, 0, t.size(), x, y);
    // The caret is a one-pixel bar painted with the text, shown only with focus and an empty
    // selection.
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
      // The end is included so the caret shows after the last character. Two lines cannot both
      // claim it, as the next line starts two bytes after this end.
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
  // Callers may pass a position past the end, as the right arrow does with caret + 1.
  s.caret = std::min(to, s.text.size());
  if (!extend) s.anchor = s.caret;
  keep_caret_visible(w, s);
  repaint(w);
}

// Finds the last line start not beyond the position, so an offset inside a line break belongs to
// the line before it.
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
      // Without Shift, an arrow key first collapses a selection to its near end instead of moving
      // by one.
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
      // The column is counted in bytes, not pixels. From column 10, a move to a line of 4
      // characters stops at that line's end.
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
        // Selects what follows the caret so that replace_selection can remove it. A line break
        // goes as a pair, or a stray half would be left in the text.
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
      // Backspace mirrors Delete: it selects one character back, or both bytes of a line break.
      size_t back = (s.caret >= 2 && s.text.compare(s.caret - 2, 2, "\r\n") == 0) ? 2 : 1;
      s.anchor = s.caret - back;
    }
    replace_selection(w, s, "", true);
    return;
  }
  if (ch == '\r') {
    // Return adds a line only with both styles set; otherwise the key is dropped without a beep.
    if ((style & ES_MULTILINE) && (style & ES_WANTRETURN)) replace_selection(w, s, "\r\n", true);
    return;
  }
  // Drops control codes, such as the 3 that Ctrl+C produces. Tab passes, but only in multi-line
  // controls.
  if (ch < 32 && ch != '\t') return;
  if (ch == '\t' && !(style & ES_MULTILINE)) return;
  if ((style & ES_NUMBER) && !std::isdigit(static_cast<int>(ch))) {
    MessageBeep(0);
    return;
  }
  if (!replace_selection(w, s, std::string(1, static_cast<char>(ch)), true)) MessageBeep(0);
}

// One message to the edit control: the window, its state and the message's
// values.
struct EditCall {
  HWND w;
  // A reference into the state that edit_proc holds, so it stays valid for the whole message even
  // if the window is destroyed.
  EditState& s;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;

  // The coordinates are read as signed, because a captured drag can leave the window on the left
  // or top.
  size_t char_at_point() const { return char_from_point(w, s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}); }
  // The text position wparam names, or the caret's for a negative one.
  size_t position_or_caret() const {
    // Going through int makes a 32-bit -1 read as negative even where WPARAM is wider.
    long at = static_cast<long>(static_cast<int>(wparam));
    return at < 0 ? s.caret : std::min(static_cast<size_t>(at), s.text.size());
  }
};

// Reads the initial text from the default procedure; sending WM_GETTEXT to the window would reach
// on_get_text, whose text is still empty.
LRESULT on_create(EditCall& c) {
  char text[4096] = {};
  DefWindowProcA(c.w, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  c.s.text = text;
  if (window_style(c.w) & ES_PASSWORD) c.s.password = '*';
  return 0;
}

LRESULT on_get_dlg_code(EditCall& c) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  auto* msg = reinterpret_cast<MSG*>(c.lparam);
  // Claims the Return key press only for multi-line controls that want it, so a dialog's default
  // button keeps it otherwise. The message pointer may be null when the query concerns no
  // particular key.
  if (multiline(c.w) && msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
      (window_style(c.w) & ES_WANTRETURN)) {
    code |= DLGC_WANTMESSAGE;
  }
  return code;
}

LRESULT on_set_text(EditCall& c) {
  const char* text = reinterpret_cast<const char*>(c.lparam);
  EditState& s = c.s;
  // Null counts as empty text. The length limit is not applied here, and undo and the modified
  // flag are reset because this is a fresh start, not an edit.
  s.text = text != nullptr ? text : "";
  s.anchor = s.caret = 0;
  s.scroll_x = 0;
  s.modified = false;
  s.can_undo = false;
  DefWindowProcA(c.w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
  // Multi-line controls send neither EN_UPDATE nor EN_CHANGE for WM_SETTEXT, unlike for edits made
  // through changed.
  if (!multiline(c.w)) notify_parent(c.w, EN_UPDATE);
  repaint(c.w);
  if (!multiline(c.w) && IsWindow(c.w)) notify_parent(c.w, EN_CHANGE);
  return TRUE;
}

LRESULT on_get_text(EditCall& c) {
  if (c.wparam == 0 || c.lparam == 0) return 0;
  // The buffer size includes the terminator: size 5 with "abcdefg" copies 4 characters and returns
  // 4.
  size_t n = std::min(c.s.text.size(), static_cast<size_t>(c.wparam) - 1);
  std::memcpy(reinterpret_cast<char*>(c.lparam), c.s.text.data(), n);
  reinterpret_cast<char*>(c.lparam)[n] = '\0';
  return static_cast<LRESULT>(n);
}

LRESULT on_get_text_length(EditCall& c) { return static_cast<LRESULT>(c.s.text.size()); }

LRESULT on_set_focus(EditCall& c) {
  c.s.focused = true;
  repaint(c.w);
  notify_parent(c.w, EN_SETFOCUS);
  return 0;
}

LRESULT on_kill_focus(EditCall& c) {
  c.s.focused = false;
  // Ends a drag, so later mouse moves do not go on changing the selection.
  c.s.tracking = false;
  repaint(c.w);
  notify_parent(c.w, EN_KILLFOCUS);
  return 0;
}

LRESULT on_button_down(EditCall& c) {
  if (GetFocus() != c.w) SetFocus(c.w);
  // Taking the focus runs other handlers, which may have destroyed the window.
  if (!IsWindow(c.w)) return 0;
  bool shift = (c.wparam & MK_SHIFT) != 0;
  // A plain click drops the selection and sets a new anchor for the drag; with Shift the old
  // anchor stays and the selection grows to the click.
  move_caret(c.w, c.s, c.char_at_point(), shift);
  c.s.tracking = true;
  // With capture, moves and the button release still arrive when the pointer leaves the window.
  SetCapture(c.w);
  return 0;
}

LRESULT on_mouse_move(EditCall& c) {
  if (c.s.tracking) move_caret(c.w, c.s, c.char_at_point(), true);
  return 0;
}

LRESULT on_button_up(EditCall& c) {
  // Capture is released only if this control's own drag took it.
  if (c.s.tracking) {
    c.s.tracking = false;
    ReleaseCapture();
  }
  return 0;
}

// A double click selects the word under the pointer.
LRESULT on_double_click(EditCall& c) {
  const std::string& text = c.s.text;
  size_t at = c.char_at_point();
  size_t a = at, b = at;
  // A word is a run of characters that are not white space, so punctuation belongs to it. In "ab
  // cde f", a hit at 4 selects 3 to 6.
  auto word = [&](size_t i) { return i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])); };
  while (a > 0 && word(a - 1)) --a;
  while (word(b)) ++b;
  // The anchor is set first, and move_caret then extends from it to the end of the word.
  c.s.anchor = a;
  move_caret(c.w, c.s, b, true);
  return 0;
}

LRESULT on_key_down(EditCall& c) {
  key_down(c.w, c.s, c.wparam);
  return 0;
}

LRESULT on_char(EditCall& c) {
  typed(c.w, c.s, c.wparam);
  return 0;
}

LRESULT on_get_sel(EditCall& c) {
  size_t a = sel_start(c.s), b = sel_end(c.s);
  if (c.wparam != 0) *reinterpret_cast<DWORD*>(c.wparam) = static_cast<DWORD>(a);
  if (c.lparam != 0) *reinterpret_cast<DWORD*>(c.lparam) = static_cast<DWORD>(b);
  // The packed result has 16 bits for each end, so larger offsets are capped at 65535; the
  // pointers receive the full values.
  return MAKELRESULT(std::min<size_t>(a, 0xFFFF), std::min<size_t>(b, 0xFFFF));
}

LRESULT on_set_sel(EditCall& c) {
  auto a = static_cast<long>(static_cast<int>(c.wparam));
  auto b = static_cast<long>(static_cast<int>(c.lparam));
  long len = static_cast<long>(c.s.text.size());
  // A start of -1 drops the selection and leaves the caret where it is. A negative or too large
  // end means the end of the text, so 0 and -1 select everything with the caret last.
  if (a == -1) {
    c.s.anchor = c.s.caret;
  } else {
    if (b < 0 || b > len) b = len;
    if (a > len) a = len;
    c.s.anchor = static_cast<size_t>(a);
    c.s.caret = static_cast<size_t>(b);
  }
  keep_caret_visible(c.w, c.s);
  repaint(c.w);
  return 0;
}

LRESULT on_replace_sel(EditCall& c) {
  // The read-only style is not consulted here, only for keys and typing, so a program can still
  // change the text. The length limit does apply.
  replace_selection(c.w, c.s, c.lparam != 0 ? reinterpret_cast<const char*>(c.lparam) : "", true);
  // A zero wparam asks for a change that cannot be undone, so the step just recorded is dropped.
  if (!c.wparam) c.s.can_undo = false;
  return 0;
}

LRESULT on_get_modify(EditCall& c) { return c.s.modified ? TRUE : FALSE; }

LRESULT on_set_modify(EditCall& c) {
  c.s.modified = c.wparam != 0;
  return 0;
}

LRESULT on_limit_text(EditCall& c) {
  // Zero asks for the largest limit. Text already longer than a new limit is not cut; only later
  // insertions are held to it.
  c.s.limit = c.wparam != 0 ? static_cast<size_t>(c.wparam) : 0x7FFFFFFE;
  return 0;
}

LRESULT on_get_limit_text(EditCall& c) { return static_cast<LRESULT>(c.s.limit); }

LRESULT on_get_line_count(EditCall& c) {
  return multiline(c.w) ? static_cast<LRESULT>(line_starts(c.s.text).size()) : 1;
}

LRESULT on_line_index(EditCall& c) {
  auto starts = line_starts(c.s.text);
  long line = static_cast<long>(static_cast<int>(c.wparam));
  // A line of -1 means the one with the caret; a line beyond the last returns -1.
  if (line == -1) line = static_cast<long>(line_of(c.s.text, c.s.caret));
  if (line < 0 || static_cast<size_t>(line) >= starts.size()) return -1;
  return static_cast<LRESULT>(starts[static_cast<size_t>(line)]);
}

LRESULT on_line_length(EditCall& c) {
  // The parameter is a character position, not a line number, and the length leaves out the line
  // break.
  size_t start = line_starts(c.s.text)[line_of(c.s.text, c.position_or_caret())];
  return static_cast<LRESULT>(line_end(c.s.text, start) - start);
}

LRESULT on_line_from_char(EditCall& c) { return static_cast<LRESULT>(line_of(c.s.text, c.position_or_caret())); }

// Copies line wparam into the buffer, whose first word gives its room.
LRESULT on_get_line(EditCall& c) {
  auto starts = line_starts(c.s.text);
  if (c.lparam == 0 || c.wparam >= starts.size()) return 0;
  auto* buffer = reinterpret_cast<char*>(c.lparam);
  WORD room;
  // The room must be read before the copy overwrites it; memcpy copes with a buffer that is not
  // aligned. No terminator is added, so the caller relies on the returned count.
  std::memcpy(&room, buffer, sizeof room);
  size_t start = starts[c.wparam], end = line_end(c.s.text, start);
  size_t n = std::min(end - start, static_cast<size_t>(room));
  std::memcpy(buffer, c.s.text.data() + start, n);
  return static_cast<LRESULT>(n);
}

LRESULT on_get_first_visible_line(EditCall&) { return 0; }

LRESULT on_set_read_only(EditCall& c) {
  DWORD st = window_style(c.w);
  // The style bit is the only record of read-only; painting and key handling read it afresh each
  // time.
  SetWindowLongA(c.w, GWL_STYLE, static_cast<LONG>(c.wparam ? (st | ES_READONLY) : (st & ~ES_READONLY)));
  repaint(c.w);
  return TRUE;
}

LRESULT on_set_password_char(EditCall& c) {
  // A zero character turns masking off and shows the real text.
  c.s.password = static_cast<char>(c.wparam);
  repaint(c.w);
  return 0;
}

// The cast stops a character above 127 from coming back as a negative number.
LRESULT on_get_password_char(EditCall& c) { return static_cast<unsigned char>(c.s.password); }

LRESULT on_set_margins(EditCall& c) {
  // The flags in wparam choose which margins change; a margin not named keeps its value.
  if (c.wparam & EC_LEFTMARGIN) c.s.left_margin = LOWORD(c.lparam);
  if (c.wparam & EC_RIGHTMARGIN) c.s.right_margin = HIWORD(c.lparam);
  repaint(c.w);
  return 0;
}

LRESULT on_get_margins(EditCall& c) { return MAKELRESULT(c.s.left_margin, c.s.right_margin); }

LRESULT on_can_undo(EditCall& c) { return c.s.can_undo ? TRUE : FALSE; }

LRESULT on_undo(EditCall& c) {
  if (!c.s.can_undo) return FALSE;
  // Swapping keeps the text just left as the next undo step, so a second undo brings it back.
  std::swap(c.s.text, c.s.undo_text);
  c.s.anchor = c.s.caret = c.s.text.size();
  changed(c.w, c.s, true);
  return TRUE;
}

LRESULT on_empty_undo_buffer(EditCall& c) {
  c.s.can_undo = false;
  return 0;
}

LRESULT on_scroll_caret(EditCall& c) {
  keep_caret_visible(c.w, c.s);
  repaint(c.w);
  return TRUE;
}

LRESULT on_pos_from_char(EditCall& c) {
  const EditState& s = c.s;
  Measure m(s);
  // A position past the end gives the point after the last character.
  size_t pos = std::min(static_cast<size_t>(c.wparam), s.text.size());
  if (!multiline(c.w)) return MAKELRESULT(s.left_margin - s.scroll_x + m.width(shown(s), pos), 0);
  size_t line = line_of(s.text, pos);
  size_t start = line_starts(s.text)[line];
  return MAKELRESULT(s.left_margin + m.width(s.text.substr(start), pos - start), static_cast<int>(line) * m.height());
}

LRESULT on_char_from_pos(EditCall& c) {
  size_t pos = c.char_at_point();
  return MAKELRESULT(pos, line_of(c.s.text, pos));
}

LRESULT on_get_rect(EditCall& c) {
  if (c.lparam == 0) return 0;
  RECT r = client_rect(c.w);
  r.left += c.s.left_margin;
  r.right -= c.s.right_margin;
  *reinterpret_cast<RECT*>(c.lparam) = r;
  return 0;
}

// Maps each message to its handler. A new message needs an entry here, or it falls through to
// default_control_proc.
constexpr MessageHandler<EditCall> kEditMessages[] = {
    {WM_CREATE, on_create},
    {WM_GETDLGCODE, on_get_dlg_code},
    {WM_SETTEXT, on_set_text},
    {WM_GETTEXT, on_get_text},
    {WM_GETTEXTLENGTH, on_get_text_length},
    {WM_SETFOCUS, on_set_focus},
    {WM_KILLFOCUS, on_kill_focus},
    {WM_LBUTTONDOWN, on_button_down},
    {WM_MOUSEMOVE, on_mouse_move},
    {WM_LBUTTONUP, on_button_up},
    {WM_LBUTTONDBLCLK, on_double_click},
    {WM_KEYDOWN, on_key_down},
    {WM_CHAR, on_char},
    {EM_GETSEL, on_get_sel},
    {EM_SETSEL, on_set_sel},
    {EM_REPLACESEL, on_replace_sel},
    {EM_GETMODIFY, on_get_modify},
    {EM_SETMODIFY, on_set_modify},
    {EM_LIMITTEXT, on_limit_text},
    {EM_GETLIMITTEXT, on_get_limit_text},
    {EM_GETLINECOUNT, on_get_line_count},
    {EM_LINEINDEX, on_line_index},
    {EM_LINELENGTH, on_line_length},
    {EM_LINEFROMCHAR, on_line_from_char},
    {EM_GETLINE, on_get_line},
    {EM_GETFIRSTVISIBLELINE, on_get_first_visible_line},
    {EM_SETREADONLY, on_set_read_only},
    {EM_SETPASSWORDCHAR, on_set_password_char},
    {EM_GETPASSWORDCHAR, on_get_password_char},
    {EM_SETMARGINS, on_set_margins},
    {EM_GETMARGINS, on_get_margins},
    {EM_CANUNDO, on_can_undo},
    {EM_UNDO, on_undo},
    {EM_EMPTYUNDOBUFFER, on_empty_undo_buffer},
    {EM_SCROLLCARET, on_scroll_caret},
    {EM_POSFROMCHAR, on_pos_from_char},
    {EM_CHARFROMPOS, on_char_from_pos},
    {EM_GETRECT, on_get_rect},
};

LRESULT CALLBACK edit_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // The shared pointer keeps the state alive until the message is done, even if a handler's
  // notifications destroy the window. It is null when the window is not found.
  auto s = control_state<EditState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  if (auto handle = handler_for(kEditMessages, message)) {
    EditCall call{w, *s, message, wparam, lparam};
    return handle(call);
  }
  return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
}

}  // namespace

void register_edit_class() {
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive, and with it selection by word.
  register_control_class(WC_EDITA, edit_proc, CS_DBLCLKS | CS_PARENTDC);
}

}  // namespace zwin::ui
