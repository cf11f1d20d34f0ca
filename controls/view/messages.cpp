// The view control's window messages: creation and destruction, the scroll
// bars, background erasing, size changes, palettes and dropped files. Each
// handler runs under the catch-all.

#include "view_ctrl.h"

namespace {

// Connects window messages to the view control. kMessageMap pairs each message with a free
// function, which reaches the control through view() and does its work inside guarded, so an error
// there yields a fallback result. Where the default handling matters, its place before or after
// the control's own work is part of the behaviour. Painting, scrolling, loading and gestures
// themselves are left to the control's methods.
constexpr int kNcCreateLine = 2301;
constexpr int kNcDestroyLine = 2317;
constexpr int kScrollLine = 2342;
constexpr int kEraseLine = 2410;
constexpr int kSizeLine = 2431;
constexpr int kPaletteLine = 2460;
constexpr int kDropLine = 2502;
constexpr int kMouseLine = 2540;
constexpr int kKillFocusLine = 2590;
constexpr UINT kMaxPath = 260;

// The cast is unchecked; it holds because this map is handed out by CZViewCtrl itself.
CZViewCtrl& view(COleControl& c) { return static_cast<CZViewCtrl&>(c); }

template <class F>
LRESULT guarded(int line, LRESULT fallback, F&& body) {
  // Keeps the fallback unless body runs to its end.
  LRESULT result = fallback;
  CZivraOcx::RunGuarded(zview::kSource, line, [&] { result = body(); });
  return result;
}

LRESULT on_nc_create(COleControl& c, WPARAM, LPARAM) {
  // The default result is returned whatever happens below, because a zero from WM_NCCREATE would
  // make window creation fail.
  const LRESULT created = c.Default();
  guarded(kNcCreateLine, 0, [&] {
    const HWND window = c.GetHwnd();
    SetScrollRange(window, SB_HORZ, 0, 0, FALSE);
    SetScrollPos(window, SB_HORZ, 0, FALSE);
    SetScrollRange(window, SB_VERT, 0, 0, FALSE);
    SetScrollPos(window, SB_VERT, 0, FALSE);
    ShowScrollBar(window, SB_BOTH, FALSE);
    // Drops are accepted from the start; DropEnabled is looked at only when files arrive.
    DragAcceptFiles(window, TRUE);
    return 0;
  });
  return created;
}

LRESULT on_nc_destroy(COleControl& c, WPARAM, LPARAM) {
  guarded(kNcDestroyLine, 0, [&] {
    CZViewCtrl& v = view(c);
    // Set before CloseImage, so that ClearWindow leaves the dying window alone.
    v.destroying_ = TRUE;
    DragAcceptFiles(c.GetHwnd(), FALSE);
    v.CloseImage();
    return 0;
  });
  // Comes last, after the control has let go of its image.
  return c.Default();
}

template <int Bar>
LRESULT on_scroll(COleControl& c, WPARAM wparam, LPARAM) {
  return guarded(kScrollLine, 0, [&] {
    // The high word is a signed 16-bit position: 0xFFFF arrives as -1, not 65535.
    view(c).OnScroll(Bar, LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam)));
    return 0;
  });
}

LRESULT on_erase(COleControl& c, WPARAM wparam, LPARAM) {
  return guarded(kEraseLine, 1, [&]() -> LRESULT {
    CZViewCtrl& v = view(c);
    // With an image no background is painted here; 0 tells Windows that it has not been erased.
    if (v.image_ != 0) return 0;
    RECT client{};
    GetClientRect(c.GetHwnd(), &client);
    v.FillBackground(static_cast<HDC>(wparam), 0, 0, client.right, client.bottom);
    return 1;
  });
}

LRESULT on_size(COleControl& c, WPARAM, LPARAM) {
  const LRESULT result = c.Default();
  guarded(kSizeLine, 0, [&] {
    CZViewCtrl& v = view(c);
    if (v.image_ != 0 && !v.scroll_guard_) {
      // Fit modes take their scale from the window size, so the whole geometry must be redone; a
      // fixed ratio needs only new scroll bars.
      if (v.FitWidth || v.FitHeight) {
        v.DisplayImage(TRUE);
      } else {
        v.UpdateScrollBars();
      }
    }
    // Sent even when there is no image or scroll_guard_ held the layout back.
    c.FireEvent(zview::kResize);
    return 0;
  });
  return result;
}

LRESULT on_query_new_palette(COleControl& c, WPARAM, LPARAM) {
  return guarded(kPaletteLine, FALSE, [&]() -> LRESULT {
    CZViewCtrl& v = view(c);
    // FALSE tells Windows that no palette was realized.
    if (!v.needs_palette_ || v.image_ == 0 || c.GetHwnd() == 0 || v.display_ == 0) return FALSE;
    CZivraOcx::ThrowIfFailed(ZVDisplayRealizePalette(v.image_, v.display_, c.GetHwnd(), 0, TRUE, 0));
    return TRUE;
  });
}

LRESULT on_palette_changed(COleControl& c, WPARAM wparam, LPARAM) {
  const LRESULT result = c.Default();
  guarded(kPaletteLine, 0, [&] {
    CZViewCtrl& v = view(c);
    const auto changer = static_cast<HWND>(wparam);
    if (v.needs_palette_ && v.image_ != 0 && changer != 0 && c.GetHwnd() != 0) {
      CZivraOcx::ThrowIfFailed(
          ZVDisplayRealizePalette(v.image_, v.display_, c.GetHwnd(), 0, changer == c.GetHwnd() ? TRUE : FALSE, 0));
      // The system colours have changed, so the page is drawn again with the new mapping.
      InvalidateRect(c.GetHwnd(), nullptr, TRUE);
    }
    return 0;
  });
  return result;
}

LRESULT on_drop_files(COleControl& c, WPARAM wparam, LPARAM) {
  return guarded(kDropLine, 0, [&] {
    view(c).OnDropFiles(static_cast<HDROP>(wparam));
    return 0;
  });
}

// The mouse: a move goes to the gestures only (no stock MouseMove); a
// press takes the focus first; the framework fires the stock events after
// the gestures had the message.
template <UINT Message>
LRESULT on_mouse(COleControl& c, WPARAM wparam, LPARAM lparam) {
  return guarded(kMouseLine, 0, [&]() -> LRESULT {
    const bool press = Message == WM_LBUTTONDOWN || Message == WM_LBUTTONDBLCLK || Message == WM_RBUTTONDOWN ||
                       Message == WM_RBUTTONDBLCLK;
    const HWND window = c.GetHwnd();
    // Taking the focus lets on_kill_focus end the gesture when the focus later goes elsewhere.
    if (press && window != 0 && GetFocus() != window) SetFocus(window);
    // The casts keep the sign: with the mouse captured, a point left of the window arrives as
    // 0xFFFB and must become -5.
    view(c).DispatchMouse(Message, static_cast<UINT>(wparam), static_cast<SHORT>(LOWORD(lparam)),
                          static_cast<SHORT>(HIWORD(lparam)));
    if (Message != WM_MOUSEMOVE) c.Default();
    return 0;
  });
}

LRESULT on_kill_focus(COleControl& c, WPARAM, LPARAM) {
  return guarded(kKillFocusLine, 0, [&]() -> LRESULT {
    const LRESULT result = c.Default();
    // Without this the mouse capture and the cursor clip could outlast the focus.
    view(c).EndGesture();
    return result;
  });
}

// The mouse and scroll rows instantiate one template per message or bar, so the handler knows at
// compile time what it serves.
constexpr zwin::ocx::MessageEntry kMessageMap[] = {
    {WM_MOUSEMOVE, on_mouse<WM_MOUSEMOVE>},
    {WM_LBUTTONDOWN, on_mouse<WM_LBUTTONDOWN>},
    {WM_LBUTTONUP, on_mouse<WM_LBUTTONUP>},
    {WM_LBUTTONDBLCLK, on_mouse<WM_LBUTTONDBLCLK>},
    {WM_RBUTTONDOWN, on_mouse<WM_RBUTTONDOWN>},
    {WM_RBUTTONUP, on_mouse<WM_RBUTTONUP>},
    {WM_RBUTTONDBLCLK, on_mouse<WM_RBUTTONDBLCLK>},
    {WM_KILLFOCUS, on_kill_focus},
    {WM_NCCREATE, on_nc_create},
    {WM_NCDESTROY, on_nc_destroy},
    {WM_VSCROLL, on_scroll<SB_VERT>},
    {WM_HSCROLL, on_scroll<SB_HORZ>},
    {WM_ERASEBKGND, on_erase},
    {WM_SIZE, on_size},
    {WM_DROPFILES, on_drop_files},
    {WM_QUERYNEWPALETTE, on_query_new_palette},
    {WM_PALETTECHANGED, on_palette_changed},
};

}  // namespace

std::span<const zwin::ocx::MessageEntry> CZViewCtrl::GetMessageMap() const { return kMessageMap; }

// Each file in turn replaces the page; one that cannot be shown brings the
// previous file back with a beep, and when that fails too the drop ends.
void CZViewCtrl::OnDropFiles(HDROP drop) {
  if (!DropEnabled) {
    // The drop handle must be freed on a refused drop too, as on the other ways out.
    DragFinish(drop);
    return;
  }
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
  try {
    for (UINT i = 0; i < count; ++i) {
      // A copy, because SetFileName replaces FileName before it is known whether the new file can
      // be shown.
      const std::string previous = FileName;
      char name[kMaxPath + 1] = {};
      DragQueryFileA(drop, i, name, sizeof name);
      // Leaves image_ zero, so LoadImage takes its full path for the new file.
      ForgetImage(TRUE);
      try {
        SetFileName(name);
        DisplayImage(TRUE);
      } catch (const COleDispatchException&) {
        MessageBeep(MB_ICONEXCLAMATION);
        // If restoring fails as well, the exception leaves the loop and the remaining files are
        // skipped. With a good file followed by a bad one, the good one is loaded again here.
        SetFileName(previous.c_str());
        DisplayImage(TRUE);
      }
    }
  } catch (...) {
    DragFinish(drop);
    throw;
  }
  DragFinish(drop);
  // Fired once more after the last file, in addition to the events of the single displays.
  FireViewEvent(zview::kDisplayChange);
}
