// ScrollWindowEx (pixels moved, the update region it answers, pending
// updates moving along) and files dropped on a window.

#include <gtest/gtest.h>

#include <cstring>

#include "ui_test_support.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"

using namespace uitest;

namespace {

class ScrollWindow : public testing::Test {
 protected:
  void SetUp() override {
    received().clear();
    clear_handlers();
  }
  void TearDown() override { clear_handlers(); }
};

// A window whose column x and row y carry a colour made of both, so that a
// moved pixel shows where it came from.
HWND striped(int w, int h) {
  HWND top = make_top("S", WS_POPUP | WS_VISIBLE, w, h);
  pump();
  HDC dc = GetDC(top);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) SetPixel(dc, x, y, RGB(x, y, 7));
  }
  ReleaseDC(top, dc);
  return top;
}

COLORREF at(HWND w, int x, int y) {
  HDC dc = GetDC(w);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(w, dc);
  return c;
}

struct Move {
  int dx, dy;
  int kind;          // the region type answered
  RECT update;       // its bounds
};

TEST_F(ScrollWindow, PixelsMoveAndTheUncoveredStripsAreTheUpdate) {
  const Move moves[] = {
      {0, -10, SIMPLEREGION, {0, 50, 80, 60}},
      {0, 10, SIMPLEREGION, {0, 0, 80, 10}},
      {-5, 0, SIMPLEREGION, {75, 0, 80, 60}},
      {5, 0, SIMPLEREGION, {0, 0, 5, 60}},
      {4, 6, COMPLEXREGION, {0, 0, 80, 60}},
      {0, 0, NULLREGION, {0, 0, 0, 0}},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(std::to_string(m.dx) + "," + std::to_string(m.dy));
    HWND w = striped(80, 60);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    RECT update{-1, -1, -1, -1};
    EXPECT_EQ(ScrollWindowEx(w, m.dx, m.dy, nullptr, nullptr, region, &update, 0), m.kind);
    EXPECT_EQ(update.left, m.update.left);
    EXPECT_EQ(update.top, m.update.top);
    EXPECT_EQ(update.right, m.update.right);
    EXPECT_EQ(update.bottom, m.update.bottom);
    RECT box{};
    EXPECT_EQ(GetRgnBox(region, &box), m.kind);
    // A moved pixel came from (x - dx, y - dy).
    EXPECT_EQ(at(w, 30, 30), RGB(30 - m.dx, 30 - m.dy, 7));
    // Without SW_INVALIDATE nothing waits to be painted.
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(w, &pending, FALSE));
    DeleteObject(region);
    DestroyWindow(w);
  }
}

TEST_F(ScrollWindow, ClipInvalidateAndPendingUpdatesMoveAlong) {
  HWND w = striped(80, 60);
  // The clip rectangle keeps the pixels outside it.
  const RECT clip{0, 0, 40, 60};
  ScrollWindowEx(w, 0, -10, nullptr, &clip, 0, nullptr, 0);
  EXPECT_EQ(at(w, 20, 20), RGB(20, 30, 7));
  EXPECT_EQ(at(w, 60, 20), RGB(60, 20, 7));
  // SW_INVALIDATE leaves the uncovered strip to WM_PAINT.
  ScrollWindowEx(w, 0, 10, nullptr, nullptr, 0, nullptr, SW_INVALIDATE | SW_ERASE);
  RECT pending{};
  ASSERT_TRUE(GetUpdateRect(w, &pending, FALSE));
  EXPECT_EQ(pending.top, 0);
  EXPECT_EQ(pending.bottom, 10);
  // A pending update moves with the pixels.
  ValidateRect(w, nullptr);
  const RECT part{10, 10, 20, 20};
  InvalidateRect(w, &part, FALSE);
  ScrollWindowEx(w, 5, 5, nullptr, nullptr, 0, nullptr, 0);
  ASSERT_TRUE(GetUpdateRect(w, &pending, FALSE));
  EXPECT_EQ(pending.left, 15);
  EXPECT_EQ(pending.top, 15);
  EXPECT_EQ(ScrollWindowEx(0, 1, 1, nullptr, nullptr, 0, nullptr, 0), ERROR);
  DestroyWindow(w);
}

TEST_F(ScrollWindow, AHiddenSourceIsPaintedAgain) {
  // A sibling on top hides part of the window: what scrolls out from under
  // it cannot be copied and joins the update region.
  HWND top = make_top("T", WS_POPUP | WS_VISIBLE, 100, 100);
  HWND below = make_child(top, 1, 0, 0, 100, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  make_child(top, 2, 0, 0, 100, 20, WS_CHILD | WS_VISIBLE);
  SetWindowPos(GetDlgItem(top, 2), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  pump();
  RECT update{};
  // Rows 0 to 30 are uncovered; rows 30 to 50 would come from the hidden
  // rows 0 to 20.
  EXPECT_EQ(ScrollWindowEx(below, 0, 30, nullptr, nullptr, 0, &update, 0), SIMPLEREGION);
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.bottom, 50);
  DestroyWindow(top);
}

// --- Dropped files ---------------------------------------------------------------------

TEST(DropFiles, AWindowThatAcceptsFilesGetsTheirNames) {
  HWND w = make_top("D", WS_POPUP | WS_VISIBLE, 50, 50);
  pump();  // the first paint makes what stays for the process's life: not the drop's to give back
  std::vector<std::string> names;
  POINT where{};
  on(WM_DROPFILES, [&](HWND, UINT, WPARAM wparam, LPARAM) -> LRESULT {
    const auto drop = static_cast<HDROP>(wparam);
    const UINT n = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      char name[8] = {};
      EXPECT_EQ(DragQueryFileA(drop, i, nullptr, 0), i == 0 ? 9u : 1u);
      DragQueryFileA(drop, i, name, sizeof name);
      names.push_back(name);
    }
    EXPECT_EQ(DragQueryFileA(drop, n, nullptr, 0), 0u);
    EXPECT_TRUE(DragQueryPoint(drop, &where));
    DragFinish(drop);
    return 0;
  });
  EXPECT_FALSE(zwin::automation::drop_files(w, {"a"}, POINT{1, 1})) << "not accepting files yet";
  DragAcceptFiles(w, TRUE);
  const DWORD handles = zwin_handle_count();
  EXPECT_TRUE(zwin::automation::drop_files(w, {"/tmp/long", "b"}, POINT{3, 4}));
  // The name is cut to the buffer; the drop is released.
  EXPECT_EQ(names, (std::vector<std::string>{"/tmp/lo", "b"}));
  EXPECT_EQ(where.x, 3);
  EXPECT_EQ(where.y, 4);
  EXPECT_EQ(zwin_handle_count(), handles);
  DragAcceptFiles(w, FALSE);
  EXPECT_FALSE(zwin::automation::drop_files(w, {"a"}, POINT{1, 1}));
  clear_handlers();
  DestroyWindow(w);
}

TEST(DropFiles, HostileHandlesGiveNothing) {
  EXPECT_EQ(DragQueryFileA(0, 0xFFFFFFFFu, nullptr, 0), 0u);
  EXPECT_EQ(DragQueryFileA(0x12345678, 0, nullptr, 0), 0u);
  // A record whose names run past the block's end, or point outside it.
  for (DWORD offset : {DWORD{sizeof(DROPFILES)}, DWORD{4}, DWORD{1000}}) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DROPFILES) + 3);
    auto* base = static_cast<char*>(GlobalLock(block));
    DROPFILES header{};
    header.pFiles = offset;
    std::memcpy(base, &header, sizeof header);
    std::memcpy(base + sizeof header, "abc", 3);  // no terminator
    GlobalUnlock(block);
    const UINT n = DragQueryFileA(block, 0xFFFFFFFFu, nullptr, 0);
    EXPECT_EQ(n, offset == sizeof(DROPFILES) ? 1u : 0u);
    char name[16] = {};
    if (n == 1) {
      EXPECT_EQ(DragQueryFileA(block, 0, name, sizeof name), 3u);
    }
    DragFinish(block);
  }
}

}  // namespace
