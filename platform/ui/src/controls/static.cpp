// The static class: labels, rectangles, frames and etched lines.

#include "control_draw.h"

namespace zwin::ui {
namespace {

// Draws text, icons, bitmaps, filled rectangles, frames and etched lines, chosen by the type bits
// of the window style. static_proc keeps the font and the image, while the text stays with
// DefWindowProcA, and paint reads it back from there. Pictures come from resources at creation or
// from a later message; just the bitmap loaded here is owned and deleted. Mouse clicks and
// notifications to the parent depend on SS_NOTIFY.
struct StaticState {
  HFONT font = 0;
  HANDLE image = 0;
  HBITMAP owned_bitmap = 0;  // loaded from the creating module's resources
};

void draw_bitmap(HDC dc, const RECT& r, HANDLE bitmap) {
  BITMAP info{};
  // A handle that is no bitmap draws nothing. Otherwise the bitmap is copied at its own size from
  // the top left, without scaling.
  if (GetObjectA(bitmap, sizeof info, &info) == 0) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(dc, r.left, r.top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  // The bitmap has to leave the memory DC before that is deleted, as it lives on and is selected
  // again at the next paint.
  SelectObject(memory, old);
  DeleteDC(memory);
}

void paint(HWND w, StaticState& s, HDC dc) {
  DWORD style = window_style(w);
  RECT r = client_rect(w);
  UINT type = style & SS_TYPEMASK;
  HBRUSH brush = control_colours(w, dc, WM_CTLCOLORSTATIC);
  // The type is one number and not a set of flags, so it is compared whole. Rectangles, frames and
  // lines return from here, before the background is filled.
  switch (type) {
    case SS_BLACKRECT:
      fill_sys(dc, r, COLOR_WINDOWFRAME);
      return;
    case SS_GRAYRECT:
      fill_sys(dc, r, COLOR_BTNSHADOW);
      return;
    case SS_WHITERECT:
      fill_sys(dc, r, COLOR_WINDOW);
      return;
    case SS_BLACKFRAME:
      FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
      return;
    case SS_GRAYFRAME:
      FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
      return;
    case SS_WHITEFRAME:
      FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
      return;
    case SS_ETCHEDHORZ:
      DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
      return;
    case SS_ETCHEDVERT:
      DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
      return;
    case SS_ETCHEDFRAME:
      DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
      return;
    default:
      break;
  }
  FillRect(dc, &r, brush);
  if (type == SS_ICON && s.image != 0) DrawIcon(dc, r.left, r.top, s.image);
  if (type == SS_BITMAP && s.image != 0) draw_bitmap(dc, r, s.image);
  // These types show no text; for SS_OWNERDRAW just the background is filled here.
  if (type == SS_ICON || type == SS_BITMAP || type == SS_OWNERDRAW) return;
  if (style & SS_SUNKEN) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  char text[1024] = {};
  // Asks the default procedure directly, without a detour through static_proc. The buffer holds
  // 1023 characters and the terminator, so longer text is cut.
  DefWindowProcA(w, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  UINT format = DT_EXPANDTABS;
  switch (type) {
    case SS_CENTER:
      format |= DT_CENTER | DT_WORDBREAK;
      break;
    case SS_RIGHT:
      format |= DT_RIGHT | DT_WORDBREAK;
      break;
    case SS_SIMPLE:
      // Assigned rather than added, which drops the tab expansion set above.
      format = DT_SINGLELINE | DT_LEFT;
      break;
    case SS_LEFTNOWORDWRAP:
      format |= DT_LEFT;
      break;
    default:
      format |= DT_LEFT | DT_WORDBREAK;
      break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // DT_VCENTER works with single-line text alone, so word wrap has to go. This must follow the
  // switch, which is where the wrap is set.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  draw_label(dc, text, r, format, !(style & WS_DISABLED));
  SelectObject(dc, old);
}

LRESULT CALLBACK static_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<StaticState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  switch (message) {
    case WM_NCHITTEST:
      // HTTRANSPARENT passes the mouse to the window beneath, so a plain label does not swallow
      // clicks.
      return (window_style(w) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_CREATE: {
      // An icon or bitmap static names its picture by its text, in the
      // resources of the module that makes it.
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam);
      const DWORD type = window_style(w) & SS_TYPEMASK;
      if (cs != nullptr && cs->lpszName != nullptr && cs->lpszName[0] != '\0' && cs->hInstance != 0) {
        if (type == SS_ICON) s->image = LoadIconA(cs->hInstance, cs->lpszName);
        if (type == SS_BITMAP) s->image = s->owned_bitmap = LoadBitmapA(cs->hInstance, cs->lpszName);
      }
      return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
    }
    case WM_NCDESTROY:
      // A handle set later by message remains the caller's, even where it has taken this bitmap's
      // place in image.
      if (s->owned_bitmap != 0) DeleteObject(s->owned_bitmap);
      s->owned_bitmap = 0;
      return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
    case WM_SETTEXT: {
      // The text is stored before the repaint, as paint reads it back from the default procedure.
      LRESULT r = DefWindowProcA(w, message, wparam, lparam);
      repaint(w);
      return r;
    }
    case WM_ENABLE:
      repaint(w);
      if (window_style(w) & SS_NOTIFY) notify_parent(w, wparam ? STN_ENABLE : STN_DISABLE);
      return 0;
    case WM_LBUTTONDOWN:
      if (window_style(w) & SS_NOTIFY) notify_parent(w, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (window_style(w) & SS_NOTIFY) notify_parent(w, STN_DBLCLK);
      return 0;
    case 0x0170:  // STM_SETICON
    case 0x0172:  // STM_SETIMAGE
    {
      HANDLE old = s->image;
      // The icon message carries its handle in wparam, the image message in lparam. The image type
      // in the latter's wparam is not looked at: paint goes by the window style. The old handle
      // goes back to the caller.
      s->image = static_cast<HANDLE>(message == 0x0170 ? wparam : static_cast<WPARAM>(lparam));
      repaint(w);
      return static_cast<LRESULT>(old);
    }
    case 0x0171:  // STM_GETICON
    case 0x0173:  // STM_GETIMAGE
      return static_cast<LRESULT>(s->image);
    default:
      return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
  }
}

}  // namespace

void register_static_class() {
  // Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive, and so no STN_DBLCLK would go out.
  register_control_class(WC_STATICA, static_proc, CS_DBLCLKS | CS_PARENTDC);
}

}  // namespace zwin::ui
