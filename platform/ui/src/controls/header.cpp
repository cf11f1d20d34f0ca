// The header control: a row of column titles whose dividers can be dragged.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "control_draw.h"
#include "win/ui/listview.h"

namespace zwin::ui {
namespace {

// Draws a row of column titles and lets the user resize columns by dragging the dividers. Left
// edges are not stored: each is summed from the widths before it, so painting, hit testing and
// item rectangles all follow the same item list. A drag starts on button down with the mouse
// captured, sends track notifications as the mouse moves, and stores a width once the button is
// released. The parent can refuse both the start of the drag and the final width. header_proc
// fetches the window's state and sends messages it doesn't handle to the shared control procedure.
constexpr int kDividerSlop = 4;

struct HeaderItem {
  std::string text;
  int width = 0;
  int fmt = HDF_LEFT;
  LPARAM param = 0;
};

struct HeaderState {
  std::vector<HeaderItem> items;
  HFONT font = 0;
  bool unicode = true;  // the notification format the parent asked for
  int tracking = -1;    // the item whose divider is being dragged
  // Client x of the dragged item's left edge, taken when the drag starts. The new width is the
  // mouse x minus this value.
  int track_left = 0;
};

// Asks the parent for the notification format; 0 counts as Unicode.
void query_format(HWND w, HeaderState& s) {
  LRESULT answer = SendMessageA(GetParent(w), WM_NOTIFYFORMAT, static_cast<WPARAM>(w), NF_QUERY);
  s.unicode = answer != NFR_ANSI;
}

// Sums the widths before index, which may be at most the item count. Widths 50, 30 and 20 give 80
// for index 2.
int item_left(const HeaderState& s, int index) {
  int x = 0;
  for (int i = 0; i < index; ++i) x += s.items[static_cast<size_t>(i)].width;
  return x;
}

// The item whose right edge is within reach of x, from the last one (so a
// zero-width item can be widened again); -1 when none.
int divider_at(const HeaderState& s, int x) {
  // With widths 50 and 0 both right edges lie at 50, and counting down finds the zero-width item 1
  // first.
  for (int i = static_cast<int>(s.items.size()) - 1; i >= 0; --i) {
    int right = item_left(s, i) + s.items[static_cast<size_t>(i)].width;
    if (std::abs(x - right) <= kDividerSlop) return i;
  }
  return -1;
}

int item_at(const HeaderState& s, int x) {
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    int left = item_left(s, i);
    // The right edge is excluded, so neighbours never both match and a zero-width item is never
    // hit.
    if (x >= left && x < left + s.items[static_cast<size_t>(i)].width) return i;
  }
  return -1;
}

LRESULT notify(HWND w, HeaderState& s, UINT ansi_code, UINT wide_code, int item, int width) {
  HDITEMA hd{};
  // The mask marks the width alone as valid. No text travels, so the same structure serves both
  // the ANSI and the Unicode code.
  hd.mask = HDI_WIDTH;
  hd.cxy = width;
  NMHEADERA nm{};
  nm.iItem = item;
  nm.iButton = 0;
  nm.pitem = &hd;
  return notify_parent_nm(w, &nm.hdr, s.unicode ? wide_code : ansi_code);
}

void set_width(HWND w, HeaderState& s, int item, int width) {
  // A non-zero answer is a veto: the old width stays and no "changed" notification follows.
  if (notify(w, s, HDN_ITEMCHANGINGA, HDN_ITEMCHANGINGW, item, width) != 0) return;
  s.items[static_cast<size_t>(item)].width = width;
  repaint(w);
  notify(w, s, HDN_ITEMCHANGEDA, HDN_ITEMCHANGEDW, item, width);
}

void paint(HWND w, HeaderState& s, HDC dc) {
  RECT r = client_rect(w);
  fill_sys(dc, r, COLOR_BTNFACE);
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  int x = 0;
  for (const HeaderItem& item : s.items) {
    RECT box{x, 0, x + item.width, r.bottom};
    x += item.width;
    // Without this skip, the inset below would turn the label rectangle of a zero-width item
    // inside out.
    if (item.width <= 0) continue;
    DrawEdge(dc, &box, EDGE_RAISED, BF_RECT | BF_SOFT);
    RECT label = box;
    InflateRect(&label, -4, 0);
    // The low two bits of fmt hold the alignment; the mask keeps other format flags out of the
    // comparison.
    UINT align = (item.fmt & 3) == HDF_CENTER ? DT_CENTER : (item.fmt & 3) == HDF_RIGHT ? DT_RIGHT : DT_LEFT;
    draw_label(dc, item.text, label, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align, true);
  }
  SelectObject(dc, old);
}

// Changes just the fields named in the mask, so an insert keeps the defaults for the rest and a
// set keeps the old values. A negative width becomes 0.
void copy_in(HeaderItem& item, const HDITEMA& hd) {
  if ((hd.mask & HDI_TEXT) && hd.pszText != nullptr) item.text = hd.pszText;
  if (hd.mask & HDI_WIDTH) item.width = std::max(0, hd.cxy);
  if (hd.mask & HDI_FORMAT) item.fmt = hd.fmt;
  if (hd.mask & HDI_LPARAM) item.param = hd.lParam;
}

void copy_out(const HeaderItem& item, HDITEMA& hd) {
  if ((hd.mask & HDI_TEXT) && hd.pszText != nullptr && hd.cchTextMax > 0) {
    // One byte is kept for the terminator: with cchTextMax 5, "Column" is returned as "Colu".
    size_t n = std::min(item.text.size(), static_cast<size_t>(hd.cchTextMax - 1));
    std::memcpy(hd.pszText, item.text.data(), n);
    hd.pszText[n] = '\0';
  }
  if (hd.mask & HDI_WIDTH) hd.cxy = item.width;
  if (hd.mask & HDI_FORMAT) hd.fmt = item.fmt;
  if (hd.mask & HDI_LPARAM) hd.lParam = item.param;
}

LRESULT on_button_down(HWND w, HeaderState& s, int x) {
  // Dividers are tested before titles because their reach extends 4 pixels into the titles on both
  // sides.
  int divider = divider_at(s, x);
  if (divider >= 0) {
    if (notify(w, s, HDN_BEGINTRACKA, HDN_BEGINTRACKW, divider, s.items[static_cast<size_t>(divider)].width) != 0)
      return 0;  // the parent refused the drag
    s.tracking = divider;
    s.track_left = item_left(s, divider);
    SetCapture(w);
    return 0;
  }
  int item = item_at(s, x);
  if (item >= 0 && (window_style(w) & HDS_BUTTONS)) {
    HeaderItem& hit = s.items[static_cast<size_t>(item)];
    notify(w, s, HDN_ITEMCLICKA, HDN_ITEMCLICKW, item, hit.width);
  }
  return 0;
}

LRESULT on_button_up(HWND w, HeaderState& s, int x) {
  if (s.tracking < 0) return 0;
  int item = s.tracking;
  // With a left edge of 50, a release at 130 gives width 80, and a release at 30 gives 0 rather
  // than -20.
  int width = std::max(0, x - s.track_left);
  // Cleared before the capture is released, as that raises WM_CAPTURECHANGED. The item index was
  // copied above for the notifications that follow.
  s.tracking = -1;
  ReleaseCapture();
  notify(w, s, HDN_ENDTRACKA, HDN_ENDTRACKW, item, width);
  set_width(w, s, item, width);
  return 0;
}

LRESULT CALLBACK header_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<HeaderState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  int count = static_cast<int>(s->items.size());
  switch (message) {
    case WM_CREATE:
      query_format(w, *s);
      return 0;
    case WM_NOTIFYFORMAT:
      if (lparam == NF_REQUERY) query_format(w, *s);
      return s->unicode ? NFR_UNICODE : NFR_ANSI;
    case WM_LBUTTONDOWN:
      return on_button_down(w, *s, GET_X_LPARAM(lparam));
    case WM_MOUSEMOVE:
      if (s->tracking >= 0)
        notify(w, *s, HDN_TRACKA, HDN_TRACKW, s->tracking, std::max(0, GET_X_LPARAM(lparam) - s->track_left));
      return 0;
    case WM_LBUTTONUP:
      return on_button_up(w, *s, GET_X_LPARAM(lparam));
    case WM_CAPTURECHANGED:
      // Losing the capture in mid-drag drops the drag and leaves the stored width as it was.
      s->tracking = -1;
      return 0;
    case HDM_GETITEMCOUNT:
      return count;
    case HDM_INSERTITEMA: {
      auto* hd = reinterpret_cast<const HDITEMA*>(lparam);
      if (hd == nullptr) return -1;
      // A position past the end appends: with 3 items, 10 becomes 3.
      int at = std::clamp(static_cast<int>(wparam), 0, count);
      HeaderItem item;
      copy_in(item, *hd);
      s->items.insert(s->items.begin() + at, item);
      repaint(w);
      return at;
    }
    case HDM_DELETEITEM:
      if (static_cast<int>(wparam) < 0 || static_cast<int>(wparam) >= count) return FALSE;
      s->items.erase(s->items.begin() + static_cast<int>(wparam));
      repaint(w);
      return TRUE;
    case HDM_GETITEMA:
    case HDM_SETITEMA: {
      auto* hd = reinterpret_cast<HDITEMA*>(lparam);
      if (hd == nullptr || static_cast<int>(wparam) < 0 || static_cast<int>(wparam) >= count) return FALSE;
      HeaderItem& item = s->items[wparam];
      if (message == HDM_GETITEMA) {
        copy_out(item, *hd);
      } else {
        copy_in(item, *hd);
        repaint(w);
      }
      return TRUE;
    }
    case HDM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lparam);
      int i = static_cast<int>(wparam);
      if (r == nullptr || i < 0 || i >= count) return FALSE;
      int left = item_left(*s, i);
      *r = RECT{left, 0, left + s->items[static_cast<size_t>(i)].width, client_rect(w).bottom};
      return TRUE;
    }
    default:
      return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
  }
}

}  // namespace

void register_header_class() { register_control_class(WC_HEADERA, header_proc, CS_DBLCLKS); }

}  // namespace zwin::ui
