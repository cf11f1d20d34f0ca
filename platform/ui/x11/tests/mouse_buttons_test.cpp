// Both mouse buttons on the X server reach a window as the automation's
// input does headless: button 1 is the left button, button 3 the right one,
// each with its own double clicks, and the key state of a message tells
// which buttons are down.

#include <gtest/gtest.h>
#include <xcb/xtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui_test_support.h"
#include "win/ui/automation.h"
#include "win/ui/display.h"
#include "test_servers.h"
#include "xvfb.h"

using namespace uitest;
using namespace x11test;
namespace automation = zwin::automation;
using automation::MouseButton;

namespace {

// Plays short sequences of mouse steps on a fresh window, headless and through XTest on an Xvfb
// server, and holds both results against one list of expected messages. The rows act through the
// Mouse interface, and the window procedure adds the button messages to a global list that run()
// clears and copies around each row. The fixture opens the display and registers the window class
// before a window can be made.
struct Press {
  UINT message;
  WPARAM keys;  // MK_LBUTTON, MK_RBUTTON
  POINT at;
  bool operator==(const Press& o) const {
    return message == o.message && keys == o.keys && at.x == o.at.x && at.y == o.at.y;
  }
};
std::vector<Press> g_presses;

LRESULT CALLBACK record(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      // Keeps only the two button bits, so a held Shift or Ctrl can't change a result. The SHORT
      // casts keep the sign of coordinates left of or above the client area.
      g_presses.push_back({message, wparam & (MK_LBUTTON | MK_RBUTTON),
                           POINT{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))}});
      return 0;
    default:
      // Mouse moves end up here unrecorded, which is why the drag row expects no entry for its
      // move.
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

// The steps a row acts with, headless or through the X server.
class Mouse {
 public:
  virtual ~Mouse() = default;
  virtual void down(HWND window, POINT client, MouseButton button) = 0;
  virtual void move(HWND window, POINT client) = 0;
  virtual void up(HWND window, POINT client, MouseButton button) = 0;
  virtual void double_click(HWND window, POINT client, MouseButton button) = 0;
};

class Headless final : public Mouse {
 public:
  void down(HWND w, POINT p, MouseButton b) override { automation::mouse_down(w, p, b); }
  void move(HWND w, POINT p) override { automation::mouse_move(w, p); }
  void up(HWND w, POINT p, MouseButton b) override { automation::mouse_up(w, p, b); }
  void double_click(HWND w, POINT p, MouseButton b) override { automation::double_click_at(w, p, b); }
};

// XTest on a connection of its own, as a person at the server would act.
class OnServer final : public Mouse {
 public:
  explicit OnServer(Viewer& viewer) : v_(viewer) {}
  void down(HWND w, POINT p, MouseButton b) override {
    // A faked button event carries no position of its own, so the pointer is placed first.
    pointer(w, p);
    fake(XCB_BUTTON_PRESS, number(b));
    settle();
  }
  void move(HWND w, POINT p) override {
    pointer(w, p);
    settle();
  }
  void up(HWND w, POINT p, MouseButton b) override {
    pointer(w, p);
    fake(XCB_BUTTON_RELEASE, number(b));
    settle();
  }
  void double_click(HWND w, POINT p, MouseButton b) override {
    pointer(w, p);
    // Sent without waiting in between, so the second press follows the first closely enough to
    // pair with it.
    for (int i = 0; i < 2; ++i) {
      fake(XCB_BUTTON_PRESS, number(b));
      fake(XCB_BUTTON_RELEASE, number(b));
    }
    settle();
  }

 private:
  // X numbers the right button 3 and the left one 1; any value other than kRight counts as left.
  static uint8_t number(MouseButton b) { return b == MouseButton::kRight ? 3 : 1; }
  void fake(uint8_t type, uint8_t detail, POINT at = {}) {
    xcb_test_fake_input(v_.connection(), type, detail, XCB_CURRENT_TIME,
                        type == XCB_MOTION_NOTIFY ? v_.root() : XCB_NONE, static_cast<int16_t>(at.x),
                        static_cast<int16_t>(at.y), 0);
  }
  void pointer(HWND w, POINT p) {
    // Changes the local copy of p from client to screen coordinates, which match the root window's
    // for a motion with detail 0.
    ClientToScreen(w, &p);
    fake(XCB_MOTION_NOTIFY, 0, p);
  }
  // The server has made the events, the back end has queued them, the
  // thread has taken them.
  void settle() {
    // The reply comes only after the server has handled the fake input sent before it on this
    // connection, so the sync that follows has events to collect.
    free(xcb_get_input_focus_reply(v_.connection(), xcb_get_input_focus(v_.connection()), nullptr));
    zwin_display_sync();
    pump();
  }
  Viewer& v_;
};

// expected is the whole list, compared for equality: an extra or missing button message fails the
// row.
struct Row {
  const char* what;
  std::function<void(Mouse&, HWND)> act;
  std::vector<Press> expected;
};

constexpr POINT kAt{60, 40};
constexpr POINT kAway{90, 55};

const Row kRows[] = {
    {"right click",
     [](Mouse& m, HWND w) {
       // A button message's keys show the state after the event: the press carries MK_RBUTTON, the
       // release 0.
       m.down(w, kAt, MouseButton::kRight);
       m.up(w, kAt, MouseButton::kRight);
     },
     {{WM_RBUTTONDOWN, MK_RBUTTON, kAt}, {WM_RBUTTONUP, 0, kAt}}},
    {"right double click", [](Mouse& m, HWND w) { m.double_click(w, kAt, MouseButton::kRight); },
     {{WM_RBUTTONDOWN, MK_RBUTTON, kAt},
      {WM_RBUTTONUP, 0, kAt},
      {WM_RBUTTONDBLCLK, MK_RBUTTON, kAt},
      {WM_RBUTTONUP, 0, kAt}}},
    {"a right click during a left drag",
     [](Mouse& m, HWND w) {
       // The keys go from left, to left and right at the second press, back to left when the right
       // button is let go, and to 0 at the end. The right button must not end the left drag.
       m.down(w, kAt, MouseButton::kLeft);
       m.move(w, kAway);
       m.down(w, kAway, MouseButton::kRight);
       m.up(w, kAway, MouseButton::kRight);
       m.up(w, kAway, MouseButton::kLeft);
     },
     {{WM_LBUTTONDOWN, MK_LBUTTON, kAt},
      {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, kAway},
      {WM_RBUTTONUP, MK_LBUTTON, kAway},
      {WM_LBUTTONUP, 0, kAway}}},
    {"a left click after a right one is no double click",
     [](Mouse& m, HWND w) {
       // Same point and no pause, so only the change of button keeps the second press a
       // WM_LBUTTONDOWN instead of a double click.
       m.down(w, kAt, MouseButton::kRight);
       m.up(w, kAt, MouseButton::kRight);
       m.down(w, kAt, MouseButton::kLeft);
       m.up(w, kAt, MouseButton::kLeft);
     },
     {{WM_RBUTTONDOWN, MK_RBUTTON, kAt},
      {WM_RBUTTONUP, 0, kAt},
      {WM_LBUTTONDOWN, MK_LBUTTON, kAt},
      {WM_LBUTTONUP, 0, kAt}}},
};

class XMouseButtons : public testing::Test {
 protected:
  void SetUp() override {
    if (!server_.ok()) ZV_SERVER_MISSING("Xvfb could not start");
    ASSERT_TRUE(zwin_display_open(server_.display().c_str()));
    viewer_ = std::make_unique<Viewer>(server_.display());
    WNDCLASSA c{};
    // Without CS_DBLCLKS a window gets a second plain press in place of WM_RBUTTONDBLCLK, and the
    // double-click row would fail.
    c.style = CS_DBLCLKS;
    c.lpfnWndProc = record;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "MouseButtonsTest";
    RegisterClassA(&c);
  }
  void TearDown() override { zwin_display_close(); }
  // The button messages one row gives with one way of acting.
  std::vector<Press> run(const Row& row, Mouse& m) {
    HWND w = CreateWindowExA(0, "MouseButtonsTest", "Buttons", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 200, 150,
                             0, 0, GetModuleHandleA(nullptr), nullptr);
    pump();
    zwin_display_sync();
    // Drops whatever showing the window brought in, so the list starts with the row's own first
    // message.
    g_presses.clear();
    row.act(m, w);
    pump();
    std::vector<Press> out = g_presses;
    DestroyWindow(w);
    pump();
    return out;
  }
  // Outlives viewer_, since members are destroyed in reverse order, so the connection never loses
  // its server first.
  Xvfb server_;
  std::unique_ptr<Viewer> viewer_;
};

TEST_F(XMouseButtons, BothButtonsOnTheServerGiveTheMessagesTheAutomationGives) {
  Headless headless;
  OnServer on_server(*viewer_);
  for (const Row& row : kRows) {
    // Both ways are checked against the table and not against each other, so a failure names the
    // side that is off.
    EXPECT_EQ(run(row, headless), row.expected) << row.what << " headless";
    EXPECT_EQ(run(row, on_server), row.expected) << row.what << " on the server";
  }
}

}  // namespace
