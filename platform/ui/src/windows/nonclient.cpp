// Window frames: sizes, hit tests and painting.

#include "nonclient.h"

#include <algorithm>

#include "../controls/control_draw.h"
#include "win/ui/dialog.h"

namespace zwin::ui {

namespace {

// WS_CAPTION contains the WS_DLGFRAME bit, so a captioned window without a sizing frame counts as
// having a dialog frame.
bool has_dialog_frame(DWORD style, DWORD ex_style) {
  return (style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME);
}

// The kinds of border do not add up; the widest one set wins. A window with WS_THICKFRAME and
// WS_CAPTION has 4 pixels, not 4 + 3.
int border_of(DWORD style, DWORD ex_style) {
  if (style & WS_THICKFRAME) return kSizingFrame;
  if (has_dialog_frame(style, ex_style)) return kDialogFrame;
  if (style & WS_BORDER) return kBorder;
  return 0;
}

// The edge lies inside the border and is added to it. WS_EX_CLIENTEDGE wins when both edge styles
// are set.
int edge_of(DWORD ex_style) {
  if (ex_style & WS_EX_CLIENTEDGE) return kEdge;
  if (ex_style & WS_EX_STATICEDGE) return 1;
  return 0;
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together; one of them alone makes a border without a
// title.
bool has_caption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

int caption_height(DWORD ex_style) { return (ex_style & WS_EX_TOOLWINDOW) ? kSmallCaptionHeight : kCaptionHeight; }

}  // namespace

// These sums must match what paint_frame draws, or the frame and client area overlap or leave a
// gap. WS_CAPTION, WS_VSCROLL and WS_EX_CLIENTEDGE give 3 + 2 = 5 on each side, plus 19 at the top
// and 16 at the right: (5,24,21,5).
RECT frame_insets(DWORD style, DWORD ex_style) {
  int b = border_of(style, ex_style) + edge_of(ex_style);
  RECT in{b, b, b, b};
  if (has_caption(style)) in.top += caption_height(ex_style);
  if (style & WS_VSCROLL) in.right += kScrollSize;
  if (style & WS_HSCROLL) in.bottom += kScrollSize;
  return in;
}

RECT scroll_bar_rect(const Window* w, int bar) {
  // The scroll styles are masked out so that inner still contains the bars. A 200 by 100 window
  // with WS_THICKFRAME and both bars has inner (4,4,196,96), a vertical bar (180,4,196,80) and a
  // horizontal one (4,80,180,96); each stops short of the shared corner.
  RECT in = frame_insets(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->ex_style);
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  RECT inner{in.left, in.top, width - in.right, height - in.bottom};
  bool v = (w->style & WS_VSCROLL) != 0, h = (w->style & WS_HSCROLL) != 0;
  if (bar == SB_VERT && v) return RECT{inner.right - kScrollSize, inner.top, inner.right, inner.bottom - (h ? kScrollSize : 0)};
  if (bar == SB_HORZ && h) return RECT{inner.left, inner.bottom - kScrollSize, inner.right - (v ? kScrollSize : 0), inner.bottom};
  return RECT{0, 0, 0, 0};
}

LRESULT nc_hit_test(HWND window, POINT screen) {
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(window);
  if (w == nullptr) return HTNOWHERE;
  RECT wr = window_screen_rect(w);
  if (!rect_contains(wr, screen.x, screen.y)) return HTNOWHERE;
  // The client and scroll bar rectangles are relative to the window's corner, so the point is
  // moved there first.
  POINT p{screen.x - wr.left, screen.y - wr.top};
  if (rect_contains(w->client, p.x, p.y)) return HTCLIENT;
  if (rect_contains(scroll_bar_rect(w, SB_VERT), p.x, p.y)) return HTVSCROLL;
  if (rect_contains(scroll_bar_rect(w, SB_HORZ), p.x, p.y)) return HTHSCROLL;
  if (has_caption(w->style)) {
    int b = border_of(w->style, w->ex_style);
    int ch = caption_height(w->ex_style);
    int width = wr.right - wr.left;
    // The last row of the caption height is the separating line that paint_frame draws, and it is
    // left out. With a border of 4 and a height of 19 the rows 4 to 21 count, and row 22 falls
    // through to HTBORDER.
    if (p.y >= b && p.y < b + ch - 1 && p.x >= b && p.x < width - b) {
      // The close box takes a square as wide as the caption is high: in a window 200 wide with a
      // border of 4 that is x from 177 to 195. It is a little larger than the box drawn.
      if ((w->style & WS_SYSMENU) && p.x >= width - b - ch) return HTCLOSE;
      return HTCAPTION;
    }
  }
  return HTBORDER;
}

// Copies all it needs under the lock and draws without it. Drawing goes from the outside in: each
// part is taken off r, so the next one starts at what is left.
void paint_frame(HWND window, HDC dc) {
  DWORD style, ex_style;
  RECT r;
  std::string title;
  bool active;
  ScrollBarState hs, vs;
  RECT hr, vr;
  bool enabled;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(window);
    if (w == nullptr) return;
    style = w->style;
    ex_style = w->ex_style;
    r = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    title = w->text;
    auto t = w->thread.lock();
    // The top-level window decides, so a child with a caption is drawn active along with the
    // window it sits in.
    active = t && t->active == top_level_of(w)->handle;
    hs = w->hscroll;
    vs = w->vscroll;
    hr = scroll_bar_rect(w, SB_HORZ);
    vr = scroll_bar_rect(w, SB_VERT);
    enabled = !(style & WS_DISABLED);
  }
  if (style & WS_THICKFRAME) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // BF_ADJUST has already taken the 2 pixels of the raised edge off r; the loop fills the rest
    // up to kSizingFrame.
    for (int i = 0; i < kSizingFrame - 2; ++i) {
      FrameRect(dc, &r, GetSysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
      InflateRect(&r, -1, -1);
    }
  } else if (has_dialog_frame(style, ex_style)) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    for (int i = 0; i < kDialogFrame - 2; ++i) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      InflateRect(&r, -1, -1);
    }
  } else if (style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (has_caption(style)) {
    int ch = caption_height(ex_style);
    RECT bar{r.left, r.top, r.right, r.top + ch - 1};
    fill_sys(dc, bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    RECT line{r.left, r.top + ch - 1, r.right, r.top + ch};
    fill_sys(dc, line, COLOR_BTNFACE);
    RECT text = bar;
    text.left += 4;
    if (style & WS_SYSMENU) {
      // With a bar of (4,4,196,22) and ch = 19 the box is (178,6,194,20), 16 by 14 pixels, and the
      // title ends 2 pixels before it.
      RECT close{bar.right - ch + 1, bar.top + 2, bar.right - 2, bar.bottom - 2};
      text.right = close.left - 2;
      draw_button_face(dc, close, false, false);
      // The cross of the close box.
      COLORREF ink = GetSysColor(COLOR_BTNTEXT);
      int cx = (close.left + close.right) / 2, cy = (close.top + close.bottom) / 2;
      // Seven rows, with each stroke two pixels wide.
      for (int i = -3; i <= 3; ++i) {
        SetPixelV(dc, cx + i - 1, cy + i, ink);
        SetPixelV(dc, cx + i, cy + i, ink);
        SetPixelV(dc, cx + i - 1, cy - i, ink);
        SetPixelV(dc, cx + i, cy - i, ink);
      }
    }
    // A negative height asks for the character height rather than the cell height.
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, title.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The font must leave the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    // The client edge is drawn next and belongs below the caption.
    r.top += ch;
  }
  if (ex_style & WS_EX_CLIENTEDGE) {
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  } else if (ex_style & WS_EX_STATICEDGE) {
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
  // The bars use the rectangles taken under the lock, already in window coordinates, and not r. An
  // absent bar has an empty rectangle and is skipped.
  if (!rect_empty(vr)) draw_scroll_bar(dc, vr, true, vs, enabled);
  if (!rect_empty(hr)) draw_scroll_bar(dc, hr, false, hs, enabled);
  if (!rect_empty(vr) && !rect_empty(hr)) {
    // Neither bar covers the square where they meet, so it is filled here.
    RECT corner{vr.left, hr.top, vr.right, hr.bottom};
    fill_sys(dc, corner, COLOR_BTNFACE);
  }
}

}  // namespace zwin::ui
