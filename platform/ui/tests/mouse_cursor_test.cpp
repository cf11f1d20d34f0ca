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

// Every mouse message that is not captured first asks the window under the
// pointer for the cursor; DefWindowProc lets the parent choose first, then
// takes the class cursor over the client area and the arrow over the frame.
TEST_F(Mouse, TheWindowUnderThePointerChoosesTheCursor) {
  const HCURSOR probe = LoadCursorA(zwin_module_of_address(&kCursors), MAKEINTRESOURCEA(4001));
  const HCURSOR arrow = LoadCursorA(0, IDC_ARROW);
  WNDCLASSA cls{};
  cls.lpfnWndProc = DefWindowProcA;
  cls.hCursor = probe;
  cls.lpszClassName = "MouseCursorChild";
  RegisterClassA(&cls);
  HWND child = make_child(window_, 7, 20, 20, 40, 30);
  HWND with_cursor = CreateWindowExA(0, "MouseCursorChild", "", WS_CHILD | WS_VISIBLE, 100, 20, 40, 30, window_, 0,
                                     0, nullptr);
  pump();
  received().clear();
  automation::mouse_move(child, POINT{5, 5});
  automation::mouse_down(child, POINT{5, 5});
  automation::mouse_up(child, POINT{5, 5});
  // The press and the release each come after a move to their point.
  std::vector<UINT> for_message;
  for (const Received& r : received_of(WM_SETCURSOR, child)) {
    EXPECT_EQ(r.wparam, static_cast<WPARAM>(child));
    EXPECT_EQ(LOWORD(r.lparam), HTCLIENT);
    for_message.push_back(HIWORD(r.lparam));
  }
  EXPECT_EQ(for_message,
            (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
  const auto passed_up = received_of(WM_SETCURSOR, window_);
  ASSERT_EQ(passed_up.size(), for_message.size()) << "DefWindowProc asks the parent";
  EXPECT_EQ(passed_up[0].wparam, static_cast<WPARAM>(child));

  SetCursor(arrow);
  automation::mouse_move(with_cursor, POINT{5, 5});
  EXPECT_EQ(GetCursor(), probe) << "the class cursor over the client area";
  automation::mouse_move(window_, POINT{10, -10});
  EXPECT_EQ(GetCursor(), arrow) << "the arrow over the title bar";

  // A parent that answers TRUE has chosen: the child's class cursor is not taken.
  on(WM_SETCURSOR, [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (w != window_) return DefWindowProcA(w, m, wp, lp);
    SetCursor(LoadCursorA(0, IDC_WAIT));
    return TRUE;
  });
  automation::mouse_move(with_cursor, POINT{6, 6});
  EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_WAIT));
  clear_handlers();

  // While the mouse is captured nobody is asked.
  SetCapture(child);
  received().clear();
  automation::mouse_move(window_, POINT{200, 150});
  EXPECT_TRUE(received_of(WM_SETCURSOR).empty());
  ReleaseCapture();
  DestroyWindow(with_cursor);
  UnregisterClassA("MouseCursorChild", 0);
}

// A window that goes away while it chooses the cursor gets no message.
TEST_F(Mouse, AWindowGoneWhileChoosingTheCursorGetsNoMouseMessage) {
  HWND child = make_child(window_, 7, 20, 20, 40, 30);
  pump();
  on(WM_SETCURSOR, [&](HWND w, UINT, WPARAM, LPARAM) -> LRESULT {
    if (w == child) DestroyWindow(child);
    return TRUE;
  });
  received().clear();
  automation::mouse_down(child, POINT{5, 5});
  clear_handlers();
  EXPECT_FALSE(IsWindow(child));
  EXPECT_TRUE(received_of(WM_MOUSEMOVE, child).empty());
  EXPECT_TRUE(received_of(WM_LBUTTONDOWN, child).empty());
  EXPECT_EQ(received_of(WM_LBUTTONDOWN, window_).size(), 1u) << "the press goes to the window now there";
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


// A caption drag takes the pointer's moves and release itself, as the move
// loop of a real window system does, also from a window whose procedure
// answers its mouse messages without DefWindowProc (the forms do): the
// window follows, the capture ends with the release, and the next click
// reaches the window under the pointer.
TEST_F(Mouse, ACaptionDragEndsWhateverTheWindowDoesWithItsMouseMessages) {
  struct Case {
    const char* what;
    bool own_mouse_messages;
  };
  for (const Case& c : {Case{"DefWindowProc", false}, Case{"its own", true}}) {
    SCOPED_TRACE(c.what);
    clear_handlers();
    if (c.own_mouse_messages) {
      for (UINT m : {WM_MOUSEMOVE, WM_LBUTTONUP}) on(m, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    }
    HWND other = make_top("Other", WS_POPUP | WS_VISIBLE, 100, 80);
    SetWindowPos(other, 0, 600, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(window_);
    pump();
    RECT before{};
    GetWindowRect(window_, &before);
    // The pointer's screen places, in the window's client coordinates of the moment.
    auto client = [&](POINT screen) {
      ScreenToClient(window_, &screen);
      return screen;
    };
    const POINT caption{before.left + 60, before.top + 8};
    automation::mouse_down(window_, client(caption));
    automation::mouse_move(window_, client(POINT{caption.x + 20, caption.y + 10}));
    automation::mouse_up(window_, client(POINT{caption.x + 20, caption.y + 10}));
    RECT after{};
    GetWindowRect(window_, &after);
    EXPECT_EQ(after.left - before.left, 20);
    EXPECT_EQ(after.top - before.top, 10);
    EXPECT_EQ(GetCapture(), 0u) << "the release ends the drag";
    received().clear();
    automation::click_at(other, POINT{10, 10});
    EXPECT_EQ(received_of(WM_LBUTTONUP, other).size(), 1u) << "a click after the drag";
    EXPECT_TRUE(received_of(WM_LBUTTONUP, window_).empty());
    SetWindowPos(window_, 0, before.left, before.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    DestroyWindow(other);
  }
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
