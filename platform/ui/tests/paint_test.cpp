// WM_PAINT, update regions and what windows show.

#include <gtest/gtest.h>

#include "ui_test_support.h"
#include "win/ui/picture.h"

using namespace uitest;

namespace {

// Drives windows through invalidation, the message queue and device contexts, then checks which
// WM_PAINT messages came and which pixels are shown. A test usually lets pump() settle the first
// paint, clears the received() record and then makes the one change it is about, so that what it
// counts belongs to that change. Handlers set with on() and the record outlive a single test, so
// the fixture clears them. With paint_fill the colour comes from each window's user data, so one
// handler paints parent and child differently.
class Painting : public testing::Test {
 protected:
  void SetUp() override {
    received().clear();
    clear_handlers();
  }
  void TearDown() override { clear_handlers(); }
};

// Paints the whole client area in a colour from the window's user data.
LRESULT paint_fill(HWND w, UINT, WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  // BeginPaint validates the update region and clips the DC to it: the fill below asks for the
  // whole client area but changes only the invalid part.
  HDC dc = BeginPaint(w, &ps);
  RECT r;
  GetClientRect(w, &r);
  HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(w, GWLP_USERDATA)));
  FillRect(dc, &r, b);
  DeleteObject(b);
  EndPaint(w, &ps);
  return 0;
}

// Reads one pixel of a new picture of the window. CLR_INVALID has bits that no RGB() value sets,
// so a window without a picture fails every comparison with a colour.
COLORREF shown(HWND w, int x, int y) {
  zwin::ui::Picture p;
  if (!zwin::ui::render_window(w, &p)) return CLR_INVALID;
  return p.pixel(x, y);
}

TEST_F(Painting, InvalidationPaintsParentsBeforeChildrenOnce) {
  HWND top = make_top("P", WS_POPUP | WS_VISIBLE, 100, 100);
  HWND child = make_child(top, 1, 10, 10, 30, 30);
  pump();
  received().clear();
  InvalidateRect(top, nullptr, TRUE);
  RECT r;
  EXPECT_TRUE(GetUpdateRect(child, &r, FALSE)) << "a parent without WS_CLIPCHILDREN takes its children along";
  pump();
  std::vector<HWND> painted;
  for (const Received& m : received_of(WM_PAINT)) painted.push_back(m.window);
  // Comparing the whole list checks the order and also that neither window was painted twice.
  EXPECT_EQ(painted, (std::vector<HWND>{top, child}));
  EXPECT_FALSE(GetUpdateRect(top, &r, FALSE));
  received().clear();
  pump();
  EXPECT_TRUE(received_of(WM_PAINT).empty()) << "a validated window gets no more WM_PAINT";
  DestroyWindow(top);
}

TEST_F(Painting, ClipChildrenKeepsChildrenOutOfTheParent) {
  for (bool clip : {false, true}) {
    on(WM_PAINT, paint_fill);
    HWND top = make_top("C", WS_POPUP | WS_VISIBLE | (clip ? WS_CLIPCHILDREN : 0), 60, 60);
    SetWindowLongPtrA(top, GWLP_USERDATA, RGB(255, 0, 0));
    HWND child = make_child(top, 1, 10, 10, 20, 20);
    SetWindowLongPtrA(child, GWLP_USERDATA, RGB(0, 0, 255));
    pump();
    // Paint the parent alone: its fill covers the child only without the style.
    InvalidateRect(top, nullptr, FALSE);
    // Without WS_CLIPCHILDREN the child was invalidated too. Left so, it could paint its blue
    // again over the parent's fill and hide the difference between the two rounds.
    ValidateRect(child, nullptr);
    RedrawWindow(top, nullptr, 0, RDW_UPDATENOW | RDW_NOCHILDREN);
    // Read where the child is, through the child's own DC.
    HDC dc = GetDC(child);
    // The child's (5, 5) is the parent's (15, 15): red where the parent's fill ran over the child,
    // blue where the style kept it out.
    EXPECT_EQ(GetPixel(dc, 5, 5), clip ? RGB(0, 0, 255) : RGB(255, 0, 0));
    ReleaseDC(child, dc);
    DestroyWindow(top);
    clear_handlers();
  }
}

TEST_F(Painting, BeginPaintClipsToTheUpdateRegion) {
  on(WM_PAINT, paint_fill);
  HWND top = make_top("U", WS_POPUP | WS_VISIBLE, 50, 50);
  SetWindowLongPtrA(top, GWLP_USERDATA, RGB(0, 255, 0));
  pump();
  // New user data invalidates nothing. The black appears only where the next WM_PAINT is allowed
  // to draw, so (5, 5) turns black and (20, 20), outside the 10 by 10 part, stays green.
  SetWindowLongPtrA(top, GWLP_USERDATA, RGB(0, 0, 0));
  RECT part{0, 0, 10, 10};
  InvalidateRect(top, &part, FALSE);
  received().clear();
  pump();
  ASSERT_EQ(received_of(WM_PAINT, top).size(), 1u);
  HDC dc = GetDC(top);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0, 255, 0)) << "outside the update region the old pixels stay";
  ReleaseDC(top, dc);
  DestroyWindow(top);
}

TEST_F(Painting, HiddenWindowsAndRedrawOffGetNoPaint) {
  HWND top = make_top("H", WS_POPUP, 40, 40);
  InvalidateRect(top, nullptr, TRUE);
  pump();
  EXPECT_TRUE(received_of(WM_PAINT, top).empty());
  ShowWindow(top, SW_SHOW);
  pump();
  EXPECT_EQ(received_of(WM_PAINT, top).size(), 1u) << "showing invalidates";
  received().clear();
  SendMessageA(top, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(top, nullptr, TRUE);
  pump();
  EXPECT_TRUE(received_of(WM_PAINT, top).empty());
  // The invalidation made while redraw was off is not kept for later, so a caller has to
  // invalidate again after this message to see its changes.
  SendMessageA(top, WM_SETREDRAW, TRUE, 0);
  pump();
  EXPECT_TRUE(received_of(WM_PAINT, top).empty()) << "turning redraw on repaints nothing by itself";
  InvalidateRect(top, nullptr, TRUE);
  pump();
  EXPECT_EQ(received_of(WM_PAINT, top).size(), 1u);
  DestroyWindow(top);
}

TEST_F(Painting, EraseUsesTheClassBrushAndReportsIt) {
  HWND top = make_top("E", WS_POPUP | WS_VISIBLE, 40, 40);
  pump();
  // Starts as TRUE so that the first check fails if the handler never runs. That check leaves it
  // FALSE, which makes the second one prove a new run as well.
  BOOL erase_pending = TRUE;
  on(WM_PAINT, [&](HWND w, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);
    erase_pending = ps.fErase;
    EndPaint(w, &ps);
    return LRESULT{0};
  });
  InvalidateRect(top, nullptr, TRUE);
  pump();
  EXPECT_FALSE(erase_pending) << "the class brush erased it";
  EXPECT_EQ(shown(top, 20, 20), RGB(255, 255, 255));
  on(WM_ERASEBKGND, [](HWND, UINT, WPARAM, LPARAM) { return LRESULT{0}; });
  InvalidateRect(top, nullptr, TRUE);
  pump();
  EXPECT_TRUE(erase_pending) << "a WM_ERASEBKGND that answers 0 leaves fErase set";
  DestroyWindow(top);
}

TEST_F(Painting, MovingAChildRepaintsWhatItUncovers) {
  on(WM_PAINT, paint_fill);
  HWND top = make_top("M", WS_POPUP | WS_VISIBLE, 80, 40);
  SetWindowLongPtrA(top, GWLP_USERDATA, RGB(255, 255, 0));
  HWND child = make_child(top, 1, 0, 0, 20, 20);
  SetWindowLongPtrA(child, GWLP_USERDATA, RGB(0, 0, 255));
  pump();
  EXPECT_EQ(shown(top, 5, 5), RGB(0, 0, 255));
  // The child goes from (0, 0) to (50, 10), so (5, 5) lies in the uncovered place and (55, 15) is
  // the child's own (5, 5).
  MoveWindow(child, 50, 10, 20, 20, TRUE);
  pump();
  HDC dc = GetDC(top);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 0)) << "the old place shows the parent again";
  EXPECT_EQ(GetPixel(dc, 55, 15), RGB(0, 0, 255));
  ReleaseDC(top, dc);
  DestroyWindow(top);
}

// One DC kept across changes of its window and of its own clip draws where
// the window is now and as far as its clip is now.
TEST_F(Painting, AKeptWindowDcFollowsItsWindowAndClip) {
  HWND top = make_top("K", WS_POPUP | WS_VISIBLE, 80, 40);
  HWND child = make_child(top, 1, 0, 0, 20, 20);
  pump();
  HDC dc = GetDC(child);
  HDC top_dc = GetDC(top);
  // Reads through the parent's DC, so what is drawn with the child's DC is checked by its place on
  // the parent and not in the child's own coordinates.
  auto on_top = [&](int x, int y) { return GetPixel(top_dc, x, y); };
  EXPECT_TRUE(PatBlt(dc, 0, 0, 20, 20, BLACKNESS));
  EXPECT_EQ(on_top(5, 5), RGB(0, 0, 0));

  MoveWindow(child, 50, 10, 20, 20, TRUE);
  pump();
  EXPECT_TRUE(PatBlt(dc, 0, 0, 20, 20, BLACKNESS));
  EXPECT_EQ(on_top(55, 15), RGB(0, 0, 0)) << "drawn at the new place";
  EXPECT_EQ(on_top(5, 5), RGB(255, 255, 255)) << "not at the old one";

  // The clip is in the child's coordinates: on the parent it covers x 50 to 54 and y 10 to 14. So
  // (51, 11) turns white and (60, 15) keeps its black.
  IntersectClipRect(dc, 0, 0, 5, 5);
  PatBlt(dc, 0, 0, 20, 20, WHITENESS);
  EXPECT_EQ(on_top(51, 11), RGB(255, 255, 255));
  EXPECT_EQ(on_top(60, 15), RGB(0, 0, 0)) << "outside the new clip";

  SaveDC(dc);
  SelectClipRgn(dc, 0);
  PatBlt(dc, 0, 0, 20, 20, BLACKNESS);
  EXPECT_EQ(on_top(51, 11), RGB(0, 0, 0)) << "the clip taken off";
  // -1 takes back the state saved last, and with it the 5 by 5 clip that was in force at SaveDC.
  RestoreDC(dc, -1);
  PatBlt(dc, 0, 0, 20, 20, WHITENESS);
  EXPECT_EQ(on_top(51, 11), RGB(255, 255, 255));
  EXPECT_EQ(on_top(60, 15), RGB(0, 0, 0)) << "the restored clip holds again";

  // The clip comes off first, so that only the hiding can keep the next fill from (55, 15).
  SelectClipRgn(dc, 0);
  ShowWindow(child, SW_HIDE);
  pump();
  PatBlt(dc, 0, 0, 20, 20, BLACKNESS);
  EXPECT_EQ(on_top(55, 15), RGB(255, 255, 255)) << "a hidden window shows nothing";

  DestroyWindow(child);
  EXPECT_FALSE(PatBlt(dc, 0, 0, 20, 20, BLACKNESS)) << "its window is gone";
  ReleaseDC(child, dc);
  ReleaseDC(top, top_dc);
  DestroyWindow(top);
}

TEST_F(Painting, UpdateWindowPaintsAtOnce) {
  HWND top = make_top("W", WS_POPUP | WS_VISIBLE, 30, 30);
  pump();
  received().clear();
  InvalidateRect(top, nullptr, FALSE);
  // Sends WM_PAINT straight to the window procedure while an update region is pending. With an
  // empty region it sends nothing, as the second call shows.
  UpdateWindow(top);
  EXPECT_EQ(received_of(WM_PAINT, top).size(), 1u) << "without a loop";
  received().clear();
  UpdateWindow(top);
  EXPECT_TRUE(received_of(WM_PAINT, top).empty()) << "nothing to paint, no message";
  DestroyWindow(top);
}

TEST_F(Painting, WindowDcOfAHiddenWindowDrawsNothing) {
  HWND top = make_top("D", WS_POPUP, 30, 30);
  HDC dc = GetDC(top);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
  // Drawing that is clipped away entirely still succeeds. The call fails only at the end, when the
  // DC itself has been released.
  EXPECT_TRUE(PatBlt(dc, 0, 0, 30, 30, BLACKNESS));
  ReleaseDC(top, dc);
  DestroyWindow(top);
  EXPECT_FALSE(PatBlt(dc, 0, 0, 1, 1, BLACKNESS)) << "a released DC is gone";
}

}  // namespace
