// The status bar: parts of text along the bottom of the parent.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "control_draw.h"

namespace zwin::ui {
namespace {

// Shows a bar of text parts along an edge of its parent and keeps itself fitted to the parent's
// width. status_proc stores texts and edges in StatusState and repaints; place sets the window's
// position and height from the parent and the font, and runs again on creation, WM_SIZE, a new
// font or a new minimum height. Simple mode shows one separate text across the bar and leaves the
// parts as they were. The first part's text is also kept as the window text.
struct Part {
  std::string text;
  UINT type = 0;
};

struct StatusState {
  // The right edge of each part in client pixels, where a negative one means the bar's right end.
  // It has as many entries as parts, which part_rect and paint rely on, so the two must be resized
  // together.
  std::vector<int> rights{-1};
  std::vector<Part> parts{Part{}};
  bool simple = false;
  Part simple_part;
  int min_height = 0;
  HFONT font = 0;
};

int bar_height(const StatusState& s) {
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  // Eight pixels are added to the font's height: 16 gives a bar of 24, unless min_height is
  // larger.
  return std::max(s.min_height, static_cast<int>(tm.tmHeight) + 8);
}

void place(HWND w, const StatusState& s) {
  DWORD style = window_style(w);
  // With either style the bar stays where its creator or parent puts it.
  if (style & (CCS_NOPARENTALIGN | CCS_NORESIZE)) return;
  HWND parent = GetParent(w);
  if (parent == 0) return;
  RECT pr;
  GetClientRect(parent, &pr);
  int h = bar_height(s);
  // CCS_BOTTOM contains the bit of CCS_TOP, so the whole field is compared; a test of the top bit
  // alone would be true for a bottom bar as well.
  bool top = (style & CCS_BOTTOM) == CCS_TOP;
  MoveWindow(w, 0, top ? 0 : pr.bottom - h, pr.right, h, TRUE);
}

// Parts are two pixels apart: edges of 100, 200 and -1 put part 1 at 102 to 200 and part 2 from
// 202 to the bar's end. The index must be below the number of parts; it is not checked here.
RECT part_rect(HWND w, const StatusState& s, int i) {
  RECT r = client_rect(w);
  int left = i == 0 ? 0 : s.rights[static_cast<size_t>(i - 1)] + 2;
  int right = s.rights[static_cast<size_t>(i)] < 0 ? r.right : s.rights[static_cast<size_t>(i)];
  return RECT{left, 2, std::min(static_cast<LONG>(right), r.right), r.bottom};
}

// Text after a tab is centred, after a second one right-aligned.
void draw_part(HDC dc, const Part& p, RECT r) {
  if (!(p.type & SBT_NOBORDERS)) DrawEdge(dc, &r, (p.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
  InflateRect(&r, -3, -1);
  std::string pieces[3];
  int k = 0;
  for (char c : p.text) {
    // Two tabs split the text into three pieces; a further tab stays in the third.
    if (c == '\t' && k < 2) {
      ++k;
      continue;
    }
    pieces[k] += c;
  }
  UINT align[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < 3; ++i) {
    if (pieces[i].empty()) continue;
    // All pieces share one rectangle and differ in alignment alone, so long ones can overlap.
    draw_label(dc, pieces[i], r, align[i] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, true);
  }
}

void paint(HWND w, StatusState& s, HDC dc) {
  RECT r = client_rect(w);
  fill_sys(dc, r, COLOR_BTNFACE);
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  if (s.simple) {
    draw_part(dc, s.simple_part, RECT{0, 2, r.right, r.bottom});
  } else {
    for (size_t i = 0; i < s.parts.size(); ++i) draw_part(dc, s.parts[i], part_rect(w, s, static_cast<int>(i)));
  }
  if (window_style(w) & SBARS_SIZEGRIP) {
    // Three diagonals in the bottom right corner, starting 4, 8 and 12 pixels from the right, each
    // dark with a light one beside it.
    for (int i = 0; i < 3; ++i) {
      HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
      HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      int d = 4 + i * 4;
      HGDIOBJ prev = SelectObject(dc, dark);
      MoveToEx(dc, r.right - d, r.bottom - 1, nullptr);
      LineTo(dc, r.right, r.bottom - 1 - d);
      SelectObject(dc, light);
      MoveToEx(dc, r.right - d - 1, r.bottom - 1, nullptr);
      LineTo(dc, r.right, r.bottom - 2 - d);
      // Takes the light pen out of the DC, so that both pens can be deleted.
      SelectObject(dc, prev);
      DeleteObject(light);
      DeleteObject(dark);
    }
  }
  SelectObject(dc, old);
}

LRESULT CALLBACK status_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<StatusState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  switch (message) {
    case WM_CREATE: {
      char text[512] = {};
      DefWindowProcA(w, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
      // The text given at creation becomes that of the first part.
      s->parts[0].text = text;
      place(w, *s);
      return 0;
    }
    case WM_SIZE: {
      // The parent forwards its own WM_SIZE: take the bottom again.
      static thread_local bool placing = false;
      // The move in place can send WM_SIZE back here before it returns; the flag keeps that inner
      // message from placing the bar again.
      if (!placing) {
        placing = true;
        place(w, *s);
        placing = false;
      }
      repaint(w);
      return 0;
    }
    case WM_SETFONT:
      s->font = static_cast<HFONT>(wparam);
      // Another font may need another height.
      place(w, *s);
      if (lparam) repaint(w);
      return 0;
    case WM_SETTEXT:
      s->parts[0].text = lparam != 0 ? reinterpret_cast<const char*>(lparam) : "";
      DefWindowProcA(w, message, wparam, lparam);
      repaint(w);
      return TRUE;
    case SB_SETTEXTA: {
      // The low byte names the part and the next one holds the drawing flags. Part 255 is the text
      // of simple mode.
      UINT part = wparam & 0xFF;
      Part p{lparam != 0 ? reinterpret_cast<const char*>(lparam) : "", static_cast<UINT>(wparam & 0xFF00)};
      if (part == 255) {
        s->simple_part = p;
      } else if (part < s->parts.size()) {
        s->parts[part] = p;
        // Keeps the window text equal to the first part. It goes straight to the default
        // procedure, so the WM_SETTEXT case above is not entered.
        if (part == 0) DefWindowProcA(w, WM_SETTEXT, 0, lparam);
      } else {
        return FALSE;
      }
      repaint(w);
      return TRUE;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
      UINT part = static_cast<UINT>(wparam);
      const Part* p = part == 255 ? &s->simple_part : part < s->parts.size() ? &s->parts[part] : nullptr;
      if (p == nullptr) return 0;
      if (message == SB_GETTEXTA && lparam != 0) std::strcpy(reinterpret_cast<char*>(lparam), p->text.c_str());
      // The length is in the low word and the drawing flags in the high word.
      return MAKELONG(p->text.size(), p->type);
    }
    case SB_SETPARTS: {
      auto* rights = reinterpret_cast<const INT*>(lparam);
      if (rights == nullptr || wparam == 0 || wparam > 256) return FALSE;
      s->rights.assign(rights, rights + wparam);
      // Parts that remain keep their text, and added ones start empty.
      s->parts.resize(wparam);
      repaint(w);
      return TRUE;
    }
    case SB_GETPARTS: {
      auto* out = reinterpret_cast<INT*>(lparam);
      // Copies no more edges than the caller has room for or the bar has; the answer is the full
      // count, even with no array given.
      for (size_t i = 0; out != nullptr && i < std::min<size_t>(wparam, s->rights.size()); ++i) out[i] = s->rights[i];
      return static_cast<LRESULT>(s->rights.size());
    }
    case SB_GETBORDERS: {
      auto* out = reinterpret_cast<INT*>(lparam);
      if (out == nullptr) return FALSE;
      // The same numbers as in part_rect: no margin at the left, two pixels at the top and two
      // between parts.
      out[0] = 0;
      out[1] = 2;
      out[2] = 2;
      return TRUE;
    }
    case SB_SETMINHEIGHT:
      s->min_height = static_cast<int>(wparam);
      place(w, *s);
      return 0;
    case SB_SIMPLE:
      s->simple = wparam != 0;
      repaint(w);
      return 0;
    case SB_ISSIMPLE:
      return s->simple ? TRUE : FALSE;
    case SB_GETRECT:
      if (lparam == 0 || wparam >= s->parts.size()) return FALSE;
      *reinterpret_cast<RECT*>(lparam) = part_rect(w, *s, static_cast<int>(wparam));
      return TRUE;
    default:
      return default_control_proc(w, message, wparam, lparam, &s->font, [&](HDC dc) { paint(w, *s, dc); });
  }
}

}  // namespace

void register_status_class() {
  register_control_class(STATUSCLASSNAMEA, status_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace zwin::ui

extern "C" {

HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id) {
  // Created without a size, since place gives the bar its size during WM_CREATE unless the style
  // forbids it.
  return CreateWindowExA(0, STATUSCLASSNAMEA, text, static_cast<DWORD>(style), 0, 0, 0, 0, parent,
                         static_cast<HMENU>(id), 0, nullptr);
}

}  // extern "C"
