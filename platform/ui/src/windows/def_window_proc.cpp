// The default handling of window messages.

#include <algorithm>
#include <cstring>

#include "caption_drag.h"
#include "../controls/control_draw.h"
#include "../gdi/gdi_object.h"
#include "nonclient.h"
#include "../display_link.h"
#include "../message_table.h"
#include "../ui_core.h"
#include "win/ui/controls.h"
#include "win/ui/paint.h"

namespace zwin::ui {
namespace {

// Copies the styles under the lock and computes after it; a window that is gone leaves the
// rectangle as it was. With WS_CAPTION and WS_THICKFRAME the insets are 4 at the left, right and
// bottom and 4 + 19 = 23 at the top, so (0,0,200,100) becomes (4,23,196,96).
void shrink_by_frame(HWND window, RECT* r) {
  DWORD style, ex_style;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(window);
    if (w == nullptr) return;
    style = w->style;
    ex_style = w->ex_style;
  }
  RECT in = frame_insets(style, ex_style);
  r->left += in.left;
  r->top += in.top;
  r->right -= in.right;
  r->bottom -= in.bottom;
  // A window smaller than its frame gets an empty client area, not an inverted one: a width of 6
  // with insets of 4 gives left 4 and right 2, and right is pulled back to 4.
  if (r->right < r->left) r->right = r->left;
  if (r->bottom < r->top) r->bottom = r->top;
}

// Copies at most size - 1 characters and then the terminator, and returns the count without the
// terminator. "Hello" into a buffer of 4 writes "Hel" and returns 3. The text is copied under the
// lock, so the caller's buffer is written after the lock is let go.
LRESULT get_text(HWND window, WPARAM size, LPARAM buffer) {
  if (buffer == 0 || size == 0) return 0;
  std::string text;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(window);
    if (w == nullptr) return 0;
    text = w->text;
  }
  auto* out = reinterpret_cast<char*>(buffer);
  // Size is at least 1 here, since zero returned above, so the subtraction cannot wrap around.
  size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

// Turns one press on a frame scroll bar into one scroll message and a closing SB_ENDSCROLL. The
// bar's state is copied under the lock and the messages go out without it, because the handlers
// will usually change that state.
void nc_scroll(HWND window, int hit, POINT screen) {
  int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  RECT r;
  ScrollBarState s;
  POINT p;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(window);
    if (w == nullptr) return;
    r = scroll_bar_rect(w, bar);
    s = bar == SB_VERT ? w->vscroll : w->hscroll;
    RECT wr = window_screen_rect(w);
    // scroll_bar_rect answers in window coordinates, so the screen point has to be moved to the
    // window's corner before the two are compared.
    p = POINT{screen.x - wr.left, screen.y - wr.top};
  }
  int part = scroll_bar_part(r, bar == SB_VERT, s, p);
  // A press that meets no part of the bar sends nothing, not even SB_ENDSCROLL.
  if (part < 0) return;
  UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  if (part == SB_THUMBTRACK) {
    // The offset is measured along the bar from its start, down for a vertical bar and right for a
    // horizontal one. The handler gets the resulting position in the high word of wparam.
    int pos = scroll_pos_at(r, bar == SB_VERT, s, bar == SB_VERT ? p.y - r.top : p.x - r.left);
    SendMessageA(window, msg, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
  } else {
    SendMessageA(window, msg, MAKEWPARAM(part, 0), 0);
  }
  SendMessageA(window, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

// One message to the default procedure.
struct DefCall {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;

  // The macros sign-extend each half of lparam, so a point left of or above the screen origin
  // stays negative: a low word of 0xFFFF is x = -1.
  POINT point() const { return POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }
};

// Stores the title given at creation. A name that is an integer resource is a number in a
// pointer's place and must not be read as a string, hence the IS_INTRESOURCE test. The answer is
// TRUE even without a title, as FALSE would refuse the creation.
LRESULT on_nc_create(DefCall& c) {
  auto* cs = reinterpret_cast<CREATESTRUCTA*>(c.lparam);
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(c.window);
  if (w != nullptr && cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
    w->text = cs->lpszName;
  }
  return TRUE;
}

// With wparam set, lparam points to NCCALCSIZE_PARAMS, whose first rectangle holds the proposed
// window; otherwise it points to a single RECT. Either way that rectangle is shrunk in place to
// the client area.
LRESULT on_nc_calc_size(DefCall& c) {
  if (c.lparam == 0) return 0;
  RECT* r = c.wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(c.lparam)->rgrc[0] : reinterpret_cast<RECT*>(c.lparam);
  shrink_by_frame(c.window, r);
  return 0;
}

LRESULT on_nc_hit_test(DefCall& c) { return nc_hit_test(c.window, c.point()); }

// Paints the whole frame through a window DC and ignores the region handle in wparam; BeginPaint
// and paint_now send 1 there anyway.
LRESULT on_nc_paint(DefCall& c) {
  HDC dc = GetWindowDC(c.window);
  paint_frame(c.window, dc);
  ReleaseDC(c.window, dc);
  return 0;
}

// Draws nothing itself: it marks the frame for the next paint. paint_frame then reads the active
// state from the thread, which change_active sets before it sends this message, so wparam is not
// needed.
LRESULT on_nc_activate(DefCall& c) {
  UiLock lock(ui_mutex());
  if (Window* w = window_of_quiet(c.window)) invalidate_frame(w);
  return TRUE;
}

// The empty pair still matters: BeginPaint has the frame and background drawn and clears the
// update region. Without it the window would stay pending and be asked to paint again and again.
LRESULT on_paint(DefCall& c) {
  PAINTSTRUCT ps;
  BeginPaint(c.window, &ps);
  EndPaint(c.window, &ps);
  return 0;
}

// Answers 1 when the class brush filled the client area and 0 when there is no brush. BeginPaint
// turns that 0 into fErase = TRUE, which tells the painter that the background is still to be
// done.
LRESULT on_erase_background(DefCall& c) {
  HBRUSH brush = 0;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(c.window);
    if (w == nullptr || !w->cls) return 0;
    brush = w->cls->background;
  }
  if (brush == 0) return 0;
  RECT r = client_rect(c.window);
  FillRect(static_cast<HDC>(c.wparam), &r, brush);
  return 1;
}

// A null pointer sets an empty title. WS_CAPTION is two bits and both must be set, because a
// window with WS_BORDER alone shows no title and needs no new frame.
LRESULT on_set_text(DefCall& c) {
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(c.window);
  if (w == nullptr) return FALSE;
  const char* text = reinterpret_cast<const char*>(c.lparam);
  w->text = text != nullptr ? text : "";
  if ((w->style & WS_CAPTION) == WS_CAPTION) invalidate_frame(w);
  display_note(w);
  return TRUE;
}

LRESULT on_get_text(DefCall& c) { return get_text(c.window, c.wparam, c.lparam); }

// The length leaves out the terminator, so a buffer for WM_GETTEXT needs one byte more.
LRESULT on_get_text_length(DefCall& c) {
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(c.window);
  return w != nullptr ? static_cast<LRESULT>(w->text.size()) : 0;
}

// Destruction is the default, so a window that wants to stay open has to handle WM_CLOSE and not
// pass it on.
LRESULT on_close(DefCall& c) {
  DestroyWindow(c.window);
  return 0;
}

LRESULT on_sys_command(DefCall& c) {
  // The low four bits of the command belong to the system and are masked off before the
  // comparison: 0xF063 counts as 0xF060. Other commands do nothing here.
  if ((c.wparam & 0xFFF0) == SC_CLOSE) SendMessageA(c.window, WM_CLOSE, 0, 0);
  return 0;
}

// A moved or sized window tells itself, unless the move said not to.
LRESULT on_window_pos_changed(DefCall& c) {
  auto* pos = reinterpret_cast<WINDOWPOS*>(c.lparam);
  if (pos == nullptr) return 0;
  RECT client{};
  POINT origin{};
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(c.window);
    if (w == nullptr) return 0;
    client = w->client;
    // The client rectangle is kept relative to the window's corner, so the two are added. A window
    // at (100,50) with its client area at (4,23) reports (104,73) in WM_MOVE.
    origin = POINT{w->rect.left + client.left, w->rect.top + client.top};
  }
  // The two flags are tested apart, so a pure move can skip WM_SIZE and a pure resize can skip
  // WM_MOVE. Both messages use the values copied above, even if the first handler moves the window
  // again.
  if (!(pos->flags & 0x1000)) SendMessageA(c.window, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if (!(pos->flags & 0x0800)) {
    SendMessageA(c.window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  }
  return 0;
}

LRESULT on_activate(DefCall& c) {
  if (LOWORD(c.wparam) != WA_INACTIVE) {
    HWND focus = GetFocus();
    // A focus already on the window or inside it is left alone. change_active stores the new
    // active window before it sends WM_ACTIVATE, so the SetFocus here does not start a second
    // activation.
    if (focus == 0 || (focus != c.window && !IsChild(c.window, focus))) SetFocus(c.window);
  }
  return 0;
}

// A child asks its parent first.
LRESULT on_mouse_activate(DefCall& c) {
  HWND parent = 0;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(c.window);
    if (w != nullptr && (w->style & WS_CHILD) && w->parent != nullptr) parent = w->parent->handle;
  }
  if (parent != 0) {
    // The parent's default handler asks its own parent in turn, so the question climbs the chain
    // of child windows, and a nonzero answer from above settles it.
    LRESULT r = SendMessageA(parent, WM_MOUSEACTIVATE, c.wparam, c.lparam);
    if (r != 0) return r;
  }
  return MA_ACTIVATE;
}

// A child's parent chooses first; then the class cursor over the client
// area, the arrow over the frame. An error spot (a disabled window) keeps
// the cursor.
LRESULT on_set_cursor(DefCall& c) {
  HWND parent = 0;
  HCURSOR class_cursor = 0;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(c.window);
    if (w == nullptr) return FALSE;
    if ((w->style & WS_CHILD) && w->parent != nullptr) parent = w->parent->handle;
    if (w->cls) class_cursor = w->cls->cursor;
  }
  // The messages go out after the lock is released, with the parent's handle and the class cursor
  // copied before. A parent that answers nonzero has chosen the cursor, and nothing more is done.
  if (parent != 0 && SendMessageA(parent, WM_SETCURSOR, c.wparam, c.lparam) != FALSE) return TRUE;
  // The hit code must be read as signed: HTERROR is -2, and as an unsigned 65534 it would pass the
  // HTNOWHERE test below and set the arrow.
  const auto hit = static_cast<SHORT>(LOWORD(c.lparam));
  if (hit == HTCLIENT) {
    // A class without a cursor leaves the choice to the window, so whatever cursor is set now
    // stays.
    if (class_cursor == 0) return FALSE;
    SetCursor(class_cursor);
    return TRUE;
  }
  if (hit <= HTNOWHERE) return FALSE;
  SetCursor(LoadCursorA(0, IDC_ARROW));
  return TRUE;
}

LRESULT on_cancel_mode(DefCall& c) {
  // A capture held by another window, even a child, is not touched.
  if (GetCapture() == c.window) ReleaseCapture();
  return 0;
}

LRESULT on_set_redraw(DefCall& c) {
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(c.window);
  if (w == nullptr) return 0;
  bool on = c.wparam != 0;
  // Setting the same value twice does nothing; layout_changed is called just when the flag flips.
  if (w->redraw != on) {
    w->redraw = on;
    layout_changed();
  }
  return 0;
}

// The colours a control is drawn in: window text on a system background.
template <int Background>
LRESULT on_control_colour(DefCall& c) {
  HDC dc = static_cast<HDC>(c.wparam);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(Background));
  // The brush has the same colour as the text background set above, so the cells behind the
  // letters match the area the control fills. It is a system brush, and the caller must not delete
  // it.
  return static_cast<LRESULT>(GetSysColorBrush(Background));
}

// The hit code in wparam decides. Both the press and the double click come here, so two quick
// clicks scroll a bar twice, but a drag starts from a single press alone and not on a child
// window.
LRESULT on_nc_button_down(DefCall& c) {
  if (c.wparam == HTVSCROLL || c.wparam == HTHSCROLL) {
    nc_scroll(c.window, static_cast<int>(c.wparam), c.point());
  } else if (c.wparam == HTCLOSE) {
    // Closing goes by WM_SYSCOMMAND and then WM_CLOSE, which gives the window's procedure two
    // chances to step in before DestroyWindow.
    SendMessageA(c.window, WM_SYSCOMMAND, SC_CLOSE, c.lparam);
  } else if (c.wparam == HTCAPTION && c.message == WM_NCLBUTTONDOWN &&
             !(GetWindowLongA(c.window, GWL_STYLE) & WS_CHILD)) {
    caption_drag_begin(c.window, c.point());
  }
  return 0;
}

// Every message not named here answers 0.
constexpr MessageHandler<DefCall> kDefaultMessages[] = {
    {WM_NCCREATE, on_nc_create},
    {WM_NCCALCSIZE, on_nc_calc_size},
    {WM_NCHITTEST, on_nc_hit_test},
    {WM_NCPAINT, on_nc_paint},
    {WM_NCACTIVATE, on_nc_activate},
    {WM_PAINT, on_paint},
    {WM_ERASEBKGND, on_erase_background},
    {WM_SETTEXT, on_set_text},
    {WM_GETTEXT, on_get_text},
    {WM_GETTEXTLENGTH, on_get_text_length},
    {WM_CLOSE, on_close},
    {WM_SYSCOMMAND, on_sys_command},
    {WM_WINDOWPOSCHANGED, on_window_pos_changed},
    {WM_ACTIVATE, on_activate},
    {WM_MOUSEACTIVATE, on_mouse_activate},
    {WM_SETCURSOR, on_set_cursor},
    {WM_CANCELMODE, on_cancel_mode},
    {WM_SETREDRAW, on_set_redraw},
    {WM_CTLCOLORMSGBOX, on_control_colour<COLOR_BTNFACE>},
    {WM_CTLCOLORDLG, on_control_colour<COLOR_BTNFACE>},
    {WM_CTLCOLORSTATIC, on_control_colour<COLOR_BTNFACE>},
    {WM_CTLCOLORBTN, on_control_colour<COLOR_BTNFACE>},
    {WM_CTLCOLOREDIT, on_control_colour<COLOR_WINDOW>},
    {WM_CTLCOLORLISTBOX, on_control_colour<COLOR_WINDOW>},
    {WM_CTLCOLORSCROLLBAR, on_control_colour<COLOR_SCROLLBAR>},
    {WM_NCLBUTTONDOWN, on_nc_button_down},
    {WM_NCLBUTTONDBLCLK, on_nc_button_down},
};

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The drag is asked before the table, since the pointer and key messages it takes have no entry
  // there. For WM_CAPTURECHANGED and WM_NCDESTROY it drops its record and still answers false, so
  // they go on to the lookup.
  if (caption_drag_takes(window, message, wparam)) return 0;
  auto handle = handler_for(kDefaultMessages, message);
  if (handle == nullptr) return 0;
  DefCall call{window, message, wparam, lparam};
  return handle(call);
}

}  // extern "C"
