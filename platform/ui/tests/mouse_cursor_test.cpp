// The mouse as the controls' gestures use it: both buttons with modifier
// keys, double clicks, the capture, the cursor clip, and cursors from a
// module's resources.

#include <gtest/gtest.h>

#include <cstring>

#include "ui_test_support.h"
#include "win/ui/automation.h"
#include "win/ui/resource.h"

using namespace uitest;
namespace automation = zwin::automation;
using automation::MouseButton;

namespace {

// A cursor with one pixel of every kind along its first row and a hot spot
// away from the corner.
constexpr const char* kProbeRows[32] = {"#ox.", "..", nullptr};
constexpr ZwinCursorResource kCursors[] = {{4001, 3, 5, kProbeRows}};
ZWIN_CURSORS(kCursors);

class Mouse : public testing::Test {
 protected:
  void SetUp() override {
    received().clear();
    clear_handlers();
    window_ = make_top("Mouse");
    pump();
    received().clear();
  }
  void TearDown() override {
    ClipCursor(nullptr);
    ReleaseCapture();
    DestroyWindow(window_);
  }
  std::vector<UINT> buttons() const {
    return sequence(window_, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
                              WM_RBUTTONDBLCLK});
  }
  HWND window_ = 0;
};

TEST_F(Mouse, EitherButtonPressesMovesAndReleasesWithModifierKeys) {
  struct Case {
    MouseButton button;
    UINT keys;
    UINT down, up, dbl;
    WPARAM held;  // MK_ flags of the down message
  };
  const Case cases[] = {
      {MouseButton::kLeft, 0, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON},
      {MouseButton::kRight, 0, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON},
      {MouseButton::kRight, MK_SHIFT, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON | MK_SHIFT},
      {MouseButton::kLeft, MK_SHIFT | MK_CONTROL, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
       MK_LBUTTON | MK_SHIFT | MK_CONTROL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.down);
    received().clear();
    automation::mouse_down(window_, POINT{10, 12}, c.button, c.keys);
    automation::mouse_move(window_, POINT{30, 40}, c.keys);
    automation::mouse_up(window_, POINT{30, 40}, c.button, c.keys);
    EXPECT_EQ(buttons(), (std::vector<UINT>{c.down, c.up}));
    const auto downs = received_of(c.down, window_);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wparam, c.held);
    EXPECT_EQ(downs[0].lparam, MAKELPARAM(10, 12));
    const auto moves = received_of(WM_MOUSEMOVE, window_);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().wparam, c.held) << "the button and the keys are held during the move";
    EXPECT_EQ(received_of(c.up, window_)[0].wparam, c.held & ~WPARAM{MK_LBUTTON | MK_RBUTTON});
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "the keys are released after the action";
    received().clear();
    automation::double_click_at(window_, POINT{50, 50}, c.button);
    EXPECT_EQ(buttons(), (std::vector<UINT>{c.down, c.up, c.dbl, c.up}));
  }
}

TEST_F(Mouse, TheCaptureTakesTheRightButtonToo) {
  HWND child = make_child(window_, 7, 20, 20, 40, 30);
  pump();
  SetCapture(child);
  received().clear();
  automation::click_at(window_, POINT{200, 150}, MouseButton::kRight);
  EXPECT_EQ(received_of(WM_RBUTTONDOWN, child).size(), 1u);
  EXPECT_EQ(received_of(WM_RBUTTONUP, child).size(), 1u);
  EXPECT_TRUE(received_of(WM_RBUTTONDOWN, window_).empty());
}

TEST_F(Mouse, TheCursorClipHoldsThePointer) {
  RECT clip{};
  ASSERT_TRUE(GetClipCursor(&clip));
  EXPECT_EQ(clip.left, 0);
  EXPECT_EQ(clip.right, GetSystemMetrics(SM_CXSCREEN)) << "without a clip: the screen";
  SetCursorPos(5, 5);
  const RECT wanted{200, 100, 100, 50};  // reversed edges are put in order
  ASSERT_TRUE(ClipCursor(&wanted));
  ASSERT_TRUE(GetClipCursor(&clip));
  EXPECT_EQ(clip.left, 100);
  EXPECT_EQ(clip.top, 50);
  EXPECT_EQ(clip.right, 200);
  EXPECT_EQ(clip.bottom, 100);
  POINT p{};
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 100) << "the pointer is moved in at once";
  EXPECT_EQ(p.y, 50);
  SetCursorPos(500, 500);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 199) << "right and bottom are outside";
  EXPECT_EQ(p.y, 99);
  // An injected move lands on the clip's edge, and the message says so.
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  received().clear();
  automation::mouse_move(window_, POINT{0, 0});
  GetCursorPos(&p);
  EXPECT_EQ(p.x, std::max<LONG>(origin.x, 100));
  ClipCursor(nullptr);
  SetCursorPos(500, 500);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 500) << "a null clip frees the pointer";
  const RECT off_screen{-50, -50, 100000, 100000};
  ClipCursor(&off_screen);
  GetClipCursor(&clip);
  EXPECT_EQ(clip.left, 0);
  EXPECT_EQ(clip.bottom, GetSystemMetrics(SM_CYSCREEN)) << "the clip is cut to the screen";
}

TEST(Cursors, AModuleCursorHasItsMasksAndHotSpot) {
  const HINSTANCE self = zwin_module_of_address(&kCursors);
  const HCURSOR cursor = LoadCursorA(self, MAKEINTRESOURCEA(4001));
  ASSERT_NE(cursor, 0u);
  EXPECT_EQ(LoadCursorA(self, "#4001"), cursor) << "one shared handle per cursor";
  SetLastError(0);
  EXPECT_EQ(LoadCursorA(self, MAKEINTRESOURCEA(4002)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 3u);
  EXPECT_EQ(info.yHotspot, 5u);
  EXPECT_EQ(info.hbmColor, 0u);
  BITMAP bm{};
  ASSERT_EQ(GetObjectA(info.hbmMask, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 32);
  EXPECT_EQ(bm.bmHeight, 64);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  BYTE bits[4 * 64] = {};
  ASSERT_EQ(GetBitmapBits(info.hbmMask, sizeof bits, bits), static_cast<LONG>(sizeof bits));
  // '#' black (AND 0, XOR 0), 'o' white (0, 1), 'x' inverted (1, 1), '.' and
  // everything missing transparent (1, 0).
  EXPECT_EQ(bits[0], 0x3F) << "AND mask, first row: # o x . then transparent";
  EXPECT_EQ(bits[4 * 32], 0x60) << "XOR mask, first row";
  EXPECT_EQ(bits[4], 0xFF) << "a short row is transparent";
  EXPECT_EQ(bits[4 * 32 + 4 * 31], 0x00);
  DeleteObject(info.hbmMask);
  EXPECT_TRUE(DestroyCursor(cursor));
  EXPECT_EQ(LoadCursorA(self, MAKEINTRESOURCEA(4001)), cursor) << "a shared cursor stays";
  EXPECT_FALSE(GetIconInfo(LoadCursorA(0, IDC_ARROW), &info)) << "stock cursors have no picture";
}

TEST(Cursors, RegistrationRefusesABadTable) {
  constexpr ZwinCursorResource bad_hot_spot[] = {{1, 32, 0, kProbeRows}};
  const ZwinCursorTable table{bad_hot_spot, 1};
  EXPECT_FALSE(zwin_cursors_register(&table));
  const ZwinCursorResource no_rows[] = {{1, 0, 0, nullptr}};
  const ZwinCursorTable table2{no_rows, 1};
  EXPECT_FALSE(zwin_cursors_register(&table2));
}

}  // namespace
