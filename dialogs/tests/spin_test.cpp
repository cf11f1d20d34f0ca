// The spin control: its start range, its messages and wrappers, its steps
// under the mouse with auto-repeat on the test clock, and its class.

#include <string>
#include <vector>

#include "helpers_fixture.h"

namespace zdtest {
namespace {

// What a spin tells its notify window.
struct Told {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Shared by every recorder window, so the order of messages sent to different windows can be
// checked. SetUp empties it for each test.
std::vector<Told> g_told;

// Keeps the three notification messages and answers 0 for them. Everything else gets the default
// handling, without which the window could not be created.
LRESULT CALLBACK recorder_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND || message == WM_VSCROLL || message == WM_HSCROLL) {
    g_told.push_back({message, wParam, lParam});
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

constexpr int kSpinId = 77;

class Spin : public testing::Test {
 protected:
  // The spin class has to be registered before a test creates a spin. The recorder class is never
  // unregistered, so registering it again in a later test fails, and that result is ignored on
  // purpose.
  void SetUp() override {
    ASSERT_EQ(ZDSpinClassAddRef(nullptr, program()), 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = recorder_proc;
    wc.hInstance = program();
    wc.lpszClassName = "SpinRecorder";
    RegisterClassA(&wc);
    owner_ = CreateWindowExA(0, "SpinRecorder", "", WS_POPUP | WS_VISIBLE, 50, 50, 120, 80, 0, 0, program(), nullptr);
    ASSERT_NE(owner_, 0u);
    g_told.clear();
  }
  // Destroying the owner also destroys the spins that are its children, so this comes before the
  // class is released. The clock is given back even when the test never set it.
  void TearDown() override {
    DestroyWindow(owner_);
    zwin_test_clock_release();
    ZDSpinClassRelease(0);
  }

  // At the default height of 24 the two halves of a vertical spin meet at y 12, which the click
  // points rely on.
  HWND spin(const char* text, DWORD style = ZDS_DIALOG_STYLE, int width = 14, int height = 24) {
    return CreateWindowExA(0, ZD_SPIN_CLASS, text, WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, owner_,
                           static_cast<HMENU>(kSpinId), program(), nullptr);
  }
  static LONG pos(HWND s) { return static_cast<LONG>(SendMessageA(s, ZDS_GETPOS, 0, 0)); }
  // The codes of the WM_COMMAND notifications so far.
  static std::vector<int> codes() {
    std::vector<int> result;
    for (const Told& t : g_told) {
      // Position changes arrive as WM_VSCROLL and are left out, so a step counts once.
      if (t.message == WM_COMMAND) {
        EXPECT_EQ(t.wParam, static_cast<WPARAM>(kSpinId));
        result.push_back(HIWORD(t.lParam));
      }
    }
    return result;
  }
  // Both points assume the default size of 14 by 24: y 3 lies above the middle line and y 20 below
  // it.
  static POINT first_half() { return {7, 3}; }
  static POINT second_half() { return {7, 20}; }

  HWND owner_ = 0;
};

// The text counts only when its first three parts are all good numbers. Otherwise the spin starts
// with 0 to 9 at 5, as "1,2x,1" shows. A fourth part is ignored, and a value outside good limits
// goes midway: 30 in 10 to 20 becomes 15.
TEST_F(Spin, StartRangeComesFromTheWindowText) {
  struct Case {
    const char* text;
    DWORD style;
    LONG lower, upper, value;
  };
  const Case cases[] = {
      {"10,20,30", ZDS_DIALOG_STYLE, 10, 20, 15},   // the value outside goes midway
      {"10,20,12", ZDS_DIALOG_STYLE, 10, 20, 12},
      {"10,20", ZDS_DIALOG_STYLE, 0, 9, 5},         // ends before the third part
      {"aaaaaaaaa", ZDS_DIALOG_STYLE, 0, 9, 5},
      {"", ZDS_DIALOG_STYLE, 0, 9, 5},
      {"10,20,12,junk", ZDS_DIALOG_STYLE, 10, 20, 12},
      {"1,2x,1", ZDS_DIALOG_STYLE, 0, 9, 5},
      {"1,70000,5", ZDS_DIALOG_STYLE, 0, 9, 5},     // beyond 16 bits: no range, not a wrapped one
      {"0,65535,65535", ZDS_DIALOG_STYLE, 0, 65535, 65535},
      {"10,20,15", ZDS_VERTICAL, 0, 9, 5},          // without the text-range style
  };
  for (const Case& c : cases) {
    HWND s = spin(c.text, c.style);
    ASSERT_NE(s, 0u) << c.text;
    // The -1 is no expected limit, so values left unwritten show up.
    LONG lower = -1, upper = -1;
    EXPECT_EQ(ZDSpinGetRange(s, &lower, &upper), 0);
    EXPECT_EQ(lower, c.lower) << c.text;
    EXPECT_EQ(upper, c.upper) << c.text;
    EXPECT_EQ(pos(s), c.value) << c.text;
    DestroyWindow(s);
  }
}

// A position outside the limits is refused, not clamped: 9 and 21 leave 15 in place. The wrapper
// reports this as -26, the bare message as -1.
TEST_F(Spin, PositionStaysWithinTheLimits) {
  HWND s = spin("10,20,15");
  EXPECT_EQ(ZDSpinSetPos(s, 9), -26);
  EXPECT_EQ(pos(s), 15);
  EXPECT_TRUE(g_told.empty()) << "a refused value tells nobody";
  EXPECT_EQ(SendMessageA(s, ZDS_SETPOS, 0, 21), -1);
  EXPECT_EQ(ZDSpinSetPos(s, 20), 0);
  EXPECT_EQ(pos(s), 20);
  // Only the accepted move to 20 was told, so the two refused ones before it sent nothing.
  ASSERT_EQ(g_told.size(), 1u);
  EXPECT_EQ(g_told[0].message, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(g_told[0].wParam, static_cast<WPARAM>(SB_THUMBTRACK));
  EXPECT_EQ(g_told[0].lParam, 1);

  EXPECT_EQ(ZDSpinSetRange(s, -5, 5), 0);
  LONG lower = 0, upper = 0, value = 0;
  EXPECT_EQ(ZDSpinGetRange(s, &lower, &upper), 0);
  EXPECT_EQ(lower, -5);
  EXPECT_EQ(upper, 5);
  // A negative position has to come back with its sign, also through the wrapper's LONG.
  EXPECT_EQ(ZDSpinSetPos(s, -5), 0);
  EXPECT_EQ(ZDSpinGetPos(s, &value), 0);
  EXPECT_EQ(value, -5);
  EXPECT_EQ(ZDSpinGetPos(s, nullptr), -108);
  EXPECT_EQ(ZDSpinGetRange(s, &lower, nullptr), -108);
}

// The quiet and reverse setters answer the previous state as 0 or 1, while the getters answer the
// style bit itself, so the two results are not interchangeable.
TEST_F(Spin, SettingsMessagesAnswerTheirPreviousState) {
  HWND s = spin("", ZDS_VERTICAL);
  EXPECT_EQ(SendMessageA(s, ZDS_GETQUIET, 0, 0), 0);
  EXPECT_EQ(SendMessageA(s, ZDS_SETQUIET, 1, 0), 0);
  EXPECT_EQ(SendMessageA(s, ZDS_SETQUIET, 1, 0), 1);
  EXPECT_EQ(SendMessageA(s, ZDS_GETQUIET, 0, 0), ZDS_QUIET);
  EXPECT_EQ(SendMessageA(s, ZDS_SETREVERSE, 1, 0), 0);
  EXPECT_EQ(SendMessageA(s, ZDS_GETREVERSE, 0, 0), ZDS_REVERSE);
  EXPECT_EQ(SendMessageA(s, ZDS_SETREVERSE, 0, 0), 1);

  EXPECT_EQ(SendMessageA(s, ZDS_GETCOLOR, ZDS_COLOR_ARROW, 0), -1) << "the system's colour";
  // The setter answers the colour that was there before, and -1 stands for none of its own.
  EXPECT_EQ(SendMessageA(s, ZDS_SETCOLOR, ZDS_COLOR_ARROW, RGB(200, 0, 0)), -1);
  EXPECT_EQ(SendMessageA(s, ZDS_GETCOLOR, ZDS_COLOR_ARROW, 0), RGB(200, 0, 0));
  // Index 5 is no colour of the spin. The answer is 0 here, not the -1 that means the system's
  // colour.
  EXPECT_EQ(SendMessageA(s, ZDS_SETCOLOR, 5, RGB(1, 2, 3)), 0);
  EXPECT_EQ(SendMessageA(s, WM_USER + 0, 0, 0), 0);

  WORD units = 0;
  EXPECT_EQ(ZDSpinGetUnits(s, &units), 0);
  EXPECT_EQ(units, 4);
  // Unit 3 is refused, while 2 is taken just below. A new spin starts with unit 4.
  EXPECT_EQ(SendMessageA(s, ZDS_SETUNITS, 3, 0), -1);
  EXPECT_EQ(ZDSpinSetUnits(s, 2), 0);
  EXPECT_EQ(ZDSpinGetUnits(s, &units), 0);
  EXPECT_EQ(units, 2);
  EXPECT_EQ(ZDSpinGetUnits(owner_, &units), -198) << "a window that is no spin";

  LONG digits = 0, decimals = 0;
  EXPECT_EQ(ZDSpinGetFormat(s, &digits, &decimals), 0);
  EXPECT_EQ(digits, 6);
  EXPECT_EQ(decimals, 0);
  EXPECT_EQ(ZDSpinSetFormat(s, 3, 2), 0);
  EXPECT_EQ(ZDSpinGetFormat(s, &digits, &decimals), 0);
  EXPECT_EQ(digits, 3);
  EXPECT_EQ(decimals, 2);
  // A negative digit count is refused with the same code as a position outside the limits.
  EXPECT_EQ(ZDSpinSetFormat(s, -1, 2), -26);
  EXPECT_EQ(ZDSpinGetFormat(s, nullptr, &decimals), -108);
}

TEST_F(Spin, NotifyWindowsAreToldWhenTheyChange) {
  HWND s = spin("");
  // It has the recorder's class as well, so both windows write to g_told and the order of the two
  // messages can be seen.
  HWND other = CreateWindowExA(0, "SpinRecorder", "", WS_POPUP, 0, 0, 10, 10, 0, 0, program(), nullptr);
  EXPECT_EQ(SendMessageA(s, ZDS_SETNOTIFY, 12345, 0), -1) << "no window";
  // Window handles are answered as 16-bit words, hence the LOWORD on the expected side.
  EXPECT_EQ(SendMessageA(s, ZDS_SETNOTIFY, other, 0), LOWORD(owner_));
  // Exactly two messages also proves that the refused 12345 told nobody.
  ASSERT_EQ(g_told.size(), 2u);
  EXPECT_EQ(HIWORD(g_told[0].lParam), 2) << "the old one first";
  EXPECT_EQ(HIWORD(g_told[1].lParam), 1);
  EXPECT_EQ(LOWORD(g_told[1].lParam), LOWORD(s));
  EXPECT_EQ(SendMessageA(s, ZDS_GETNOTIFY, 0, 0), LOWORD(other));
  // This window has no owner, so TearDown would not remove it along with owner_.
  DestroyWindow(other);
}

// The code names the button, 0 for the first and 1 for the second, not the direction: the first
// button steps 5 to 6 when reversed and 5 to 4 when plain. At a limit the press is still told
// unless the spin is quiet.
TEST_F(Spin, ButtonsStepAndTellWhichWasPressed) {
  struct Case {
    const char* name;
    const char* range;
    DWORD style;
    POINT at;
    LONG after;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"reversed first steps up", "0,10,5", ZDS_DIALOG_STYLE, first_half(), 6, {0}},
      {"reversed second steps down", "0,10,5", ZDS_DIALOG_STYLE, second_half(), 4, {1}},
      {"plain first steps down", "0,10,5", ZDS_VERTICAL | ZDS_TEXTRANGE, first_half(), 4, {0}},
      {"at the upper limit the value stays and is told", "0,10,10", ZDS_DIALOG_STYLE, first_half(), 10, {0}},
      {"a quiet spin at its limit tells nothing", "0,10,10", ZDS_DIALOG_STYLE | ZDS_QUIET, first_half(), 10, {}},
      {"the middle line is the first button", "0,10,5", ZDS_DIALOG_STYLE, {7, 12}, 6, {0}},
      {"horizontal: the left half is the first", "0,10,5", ZDS_HORIZONTAL | ZDS_TEXTRANGE, {3, 12}, 4, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND s = spin(c.range, c.style);
    // Clears what earlier cases recorded, so that only this click is counted.
    g_told.clear();
    ui::click_at(s, c.at);
    EXPECT_EQ(pos(s), c.after);
    EXPECT_EQ(codes(), c.codes);
    EXPECT_EQ(GetCapture(), 0u) << "released";
    DestroyWindow(s);
  }
}

// Time is counted from the press: steps fall at 0, 400, 450 and 500 ms, which takes 50 to 54. The
// checks one millisecond early, at 399 and 449, pin down both delays.
TEST_F(Spin, AHeldButtonRepeatsAfter400AndThenEvery50Milliseconds) {
  zwin_test_clock_set(100000);
  HWND s = spin("0,100,50");
  const POINT at = first_half();
  // The press is sent by itself because a whole click would release the button at once.
  SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(pos(s), 51) << "a press steps once";
  EXPECT_EQ(GetCapture(), s);
  // Moves the test clock, lets the due timer messages run, and only then reads the position.
  auto after = [&](DWORD ms) {
    zwin_test_clock_advance(ms);
    ui::settle();
    return pos(s);
  };
  EXPECT_EQ(after(399), 51);
  EXPECT_EQ(after(1), 52) << "the first repeat at 400 ms";
  EXPECT_EQ(after(49), 52);
  EXPECT_EQ(after(1), 53) << "then every 50 ms";
  EXPECT_EQ(after(50), 54);

  // Off the pressed button the repeats go on without stepping.
  SendMessageA(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, 20));
  EXPECT_EQ(after(50), 54);
  // Back on the button the next step comes after 50 ms. The 400 ms wait does not start again.
  SendMessageA(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(after(50), 55);
  SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  // 500 ms is longer than both delays, so a timer still running would have stepped.
  EXPECT_EQ(after(500), 55) << "released: no more steps";
  EXPECT_EQ(GetCapture(), 0u);
}

// The owner is drawn rather than the spin alone, and the idle and disabled pictures must differ.
TEST_F(Spin, PicturesOfItsStates) {
  HWND s = spin("0,10,5", ZDS_DIALOG_STYLE, 16, 30);
  zwin::ui::Picture p;
  ASSERT_TRUE(zwin::ui::render_window(owner_, &p));
  zwin::ui::save_png(p, ztest::picture_dir() + "/spin_idle.png");
  SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 4));
  zwin::ui::save_window_png(owner_, ztest::picture_dir() + "/spin_first_pressed.png");
  // Released before it is disabled, so that the comparison below is not with a pressed spin.
  SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(8, 4));
  EnableWindow(s, FALSE);
  zwin::ui::Picture disabled;
  ASSERT_TRUE(zwin::ui::render_window(owner_, &disabled));
  zwin::ui::save_png(disabled, ztest::picture_dir() + "/spin_disabled.png");
  EXPECT_FALSE(p.bgr == disabled.bgr) << "a disabled spin looks different";
}

// SetUp registered the class for the program only. A window created for the library's instance
// fails until the class is added for that instance too.
TEST_F(Spin, TheClassBelongsToTheInstanceThatAsks) {
  HINSTANCE library = GetModuleHandleA("ZCL310.dll");
  ASSERT_NE(library, 0u);
  auto make = [&] {
    return CreateWindowExA(0, ZD_SPIN_CLASS, "", WS_CHILD, 0, 0, 10, 10, owner_, 0, library, nullptr);
  };
  EXPECT_EQ(make(), 0u) << "not registered for that instance yet";
  // The 7 shows that the call really writes its 0.
  WORD out = 7;
  ASSERT_EQ(ZDSpinClassAddRef(&out, library), 0);
  EXPECT_EQ(out, 0);
  EXPECT_NE(make(), 0u);
  EXPECT_EQ(ZDSpinClassAddRef(nullptr, library), 0) << "a second user";
  // These two releases match the two references taken in this test. The one from SetUp is left for
  // TearDown.
  EXPECT_EQ(ZDSpinClassRelease(0), 0);
  EXPECT_EQ(ZDSpinClassRelease(0), 0);
  EXPECT_NE(make(), 0u) << "the class stays registered";
}

}  // namespace
}  // namespace zdtest
