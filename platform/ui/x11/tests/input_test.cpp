// The user's pointer and keys on the X server reach the windows as the
// automation's input does headless: the same actions give the same
// notifications either way.

#include <gtest/gtest.h>
#include <xcb/xtest.h>

#include <functional>

#include "keysym_map.h"
#include "ui_test_support.h"
#include "win/ui/automation.h"
#include "win/ui/display.h"
#include "test_servers.h"
#include "xvfb.h"

using namespace uitest;
using namespace x11test;
namespace automation = zwin::automation;

namespace {

// Plays each row of a table of user actions on a fresh dialog twice, through the automation and
// through XTest events faked at an Xvfb server, and compares what came out. The rows act through
// the Driver interface, so one lambda serves both ways. The dialog procedure and a thread keyboard
// hook write into two globals, which run() clears before the action and copies out after it. The
// fixture has to open the display and set the hook before a row runs. A separate test checks the
// keysym table and needs no server.
enum { kCheck = 10, kRadioOne = 21, kRadioTwo = 22, kEdit = 30, kCombo = 40, kList = 50, kTrack = 60 };
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// WS_GROUP on "One" and again on the edit bounds the radio group, so a click on "Two" clears "One"
// and touches no other control.
constexpr ZwinDialogItem kItems[] = {
    {"Button", "&Check", kCheck, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 7, 60, 10},
    {"Button", "One", kRadioOne, kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 7, 20, 40, 10},
    {"Button", "Two", kRadioTwo, kChild | BS_AUTORADIOBUTTON, 0, 50, 20, 40, 10},
    {"Edit", "", kEdit, kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 0, 7, 34, 60, 12},
    {"ComboBox", "", kCombo, kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 7, 50, 60, 60},
    {"ListBox", "", kList, kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP, 0, 80, 7, 60, 40},
    {"msctls_trackbar32", "", kTrack, kChild | WS_TABSTOP, 0, 80, 50, 70, 15},
    {"Button", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 40, 80, 50, 14},
};
const ZwinDialogTemplate kDialog = {MAKEINTRESOURCE(1), DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 30, 30,
                                    160, 100, "Input", "MS Sans Serif", 8, kItems, std::size(kItems)};

// For WM_COMMAND, id is the control and code its notification. For WM_HSCROLL, id stays 0 and code
// is the scroll code; the thumb position in the high word is dropped, so traces don't depend on
// it.
struct Event {
  UINT message;
  int id;
  int code;
  bool operator==(const Event&) const = default;
};
std::vector<Event> g_trace;
std::vector<std::pair<UINT, bool>> g_keys;  // (key, down) the hook saw

INT_PTR CALLBACK record(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char* item : {"red", "green", "blue"}) {
      SendDlgItemMessageA(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      SendDlgItemMessageA(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    // TRUE leaves the first focus to the dialog manager.
    return TRUE;
  }
  if (message == WM_COMMAND) g_trace.push_back({message, LOWORD(wparam), HIWORD(wparam)});
  if (message == WM_HSCROLL) g_trace.push_back({message, 0, LOWORD(wparam)});
  return FALSE;
}

// Bit 31 of info is clear for a press and set for a release. Testing for HC_ACTION leaves out
// messages that are only peeked at, which would otherwise be noted twice.
LRESULT CALLBACK keyboard_hook(int code, WPARAM key, LPARAM info) {
  if (code == HC_ACTION && key == VK_F1) g_keys.emplace_back(static_cast<UINT>(key), (info & (1u << 31)) == 0);
  return CallNextHookEx(0, code, key, info);
}

POINT centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
POINT centre_of(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  return centre(r);
}

// The primitives a row acts with, headless or through the X server.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual void click(HWND window, POINT client) = 0;
  virtual void double_click(HWND window, POINT client) = 0;
  virtual void drag(HWND window, POINT from, POINT to) = 0;
  // Takes no window: the key goes to whatever has the focus, so a row clicks its control first.
  virtual void key(UINT vk) = 0;
};

class Headless final : public Driver {
 public:
  void click(HWND w, POINT p) override { automation::click_at(w, p); }
  void double_click(HWND w, POINT p) override { automation::double_click_at(w, p); }
  void drag(HWND w, POINT a, POINT b) override { automation::drag(w, a, b); }
  void key(UINT vk) override { automation::press_key(vk); }
};

// XTest on a connection of its own, as a person at the server would act.
class OnServer final : public Driver {
 public:
  explicit OnServer(Viewer& viewer) : v_(viewer), keys_(viewer.connection()) {}
  // A faked button event happens where the pointer is, so the motion has to come first.
  void click(HWND w, POINT p) override {
    move(to_screen(w, p));
    button(XCB_BUTTON_PRESS);
    button(XCB_BUTTON_RELEASE);
    settle();
  }
  void double_click(HWND w, POINT p) override {
    move(to_screen(w, p));
    // All four events go out before the one settle(), which keeps the second press close behind
    // the first.
    for (int i = 0; i < 2; ++i) {
      button(XCB_BUTTON_PRESS);
      button(XCB_BUTTON_RELEASE);
    }
    settle();
  }
  void drag(HWND w, POINT from, POINT to) override {
    POINT a = to_screen(w, from), b = to_screen(w, to);
    move(a);
    button(XCB_BUTTON_PRESS);
    // The press is handled before any motion, so that the control is already tracking when the
    // pointer moves.
    settle();
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
      // Multiplying before dividing makes the last step land exactly on b: from x = 10 to 95, step
      // 1 gives 10 + 85 / 8 = 20 and step 8 gives 95.
      move(POINT{a.x + (b.x - a.x) * i / kSteps, a.y + (b.y - a.y) * i / kSteps});
      settle();
    }
    button(XCB_BUTTON_RELEASE);
    settle();
  }
  void key(UINT vk) override {
    xcb_keycode_t code = keys_.keycode(vk);
    // A failed ASSERT leaves only this function; the row goes on with its next action, and the
    // test is marked as failed.
    ASSERT_NE(code, 0) << "no key gives " << vk;
    fake(XCB_KEY_PRESS, code);
    fake(XCB_KEY_RELEASE, code);
    settle();
  }

 private:
  static POINT to_screen(HWND w, POINT p) {
    ClientToScreen(w, &p);
    return p;
  }
  // detail is the key code or button number; for a motion, 0 means that the coordinates are
  // absolute on the root window. Other types leave `at` at its default.
  void fake(uint8_t type, uint8_t detail, POINT at = {}) {
    xcb_test_fake_input(v_.connection(), type, detail, XCB_CURRENT_TIME,
                        type == XCB_MOTION_NOTIFY ? v_.root() : XCB_NONE, static_cast<int16_t>(at.x),
                        static_cast<int16_t>(at.y), 0);
  }
  void move(POINT p) { fake(XCB_MOTION_NOTIFY, 0, p); }
  void button(uint8_t type) { fake(type, 1); }
  // The server has made the events, the back end has queued them, the
  // thread has taken them.
  void settle() {
    // The server handles a connection's requests in order, so this reply proves that the fake
    // input before it was taken; waiting for it also flushes xcb's buffer. The reply is malloc'ed
    // and belongs to the caller.
    free(xcb_get_input_focus_reply(v_.connection(), xcb_get_input_focus(v_.connection()), nullptr));
    zwin_display_sync();
    pump();
  }
  Viewer& v_;
  zwin::ui::display::KeysymMap keys_;
};

struct Row {
  const char* what;
  std::function<void(Driver&, HWND dialog)> act;
  std::vector<Event> expected;  // in this order among what the dialog gets
};

// Walks the trace once and moves on in `wanted` at each match, so other events may lie between.
// For wanted {A, B}, the trace A X B takes i to 2 and passes, while B A stops at 1 and fails. An
// empty `wanted` passes with any trace.
bool in_order(const std::vector<Event>& trace, const std::vector<Event>& wanted) {
  size_t i = 0;
  for (const Event& e : trace) {
    if (i < wanted.size() && e == wanted[i]) ++i;
  }
  return i == wanted.size();
}

const Row kRows[] = {
    {"click a check box", [](Driver& d, HWND dlg) { d.click(GetDlgItem(dlg, kCheck), POINT{5, 5}); },
     {{WM_COMMAND, kCheck, BN_CLICKED}}},
    {"click a radio button", [](Driver& d, HWND dlg) { d.click(GetDlgItem(dlg, kRadioTwo), POINT{5, 5}); },
     {{WM_COMMAND, kRadioTwo, BN_CLICKED}}},
    {"type 120 and Tab into an edit",
     [](Driver& d, HWND dlg) {
       HWND edit = GetDlgItem(dlg, kEdit);
       d.click(edit, centre_of(edit));
       // Digit characters equal their virtual-key codes. The Tab at the end takes the focus away,
       // which gives the EN_KILLFOCUS the row expects.
       for (UINT vk : {UINT{'1'}, UINT{'2'}, UINT{'0'}, UINT{VK_TAB}}) d.key(vk);
     },
     {{WM_COMMAND, kEdit, EN_CHANGE}, {WM_COMMAND, kEdit, EN_KILLFOCUS}}},
    {"drop the combo and click its third item",
     [](Driver& d, HWND dlg) {
       HWND combo = GetDlgItem(dlg, kCombo);
       d.click(combo, centre_of(combo));
       // The dropped list is a top-level window, not a child of the dialog, so it is looked up by
       // its class.
       HWND list = FindWindowA("ComboLBox", nullptr);
       ASSERT_TRUE(list != 0 && IsWindowVisible(list));
       RECT item{};
       SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
       d.click(list, centre(item));
     },
     {{WM_COMMAND, kCombo, CBN_SELCHANGE}, {WM_COMMAND, kCombo, CBN_SELENDOK}}},
    {"double-click a list item",
     [](Driver& d, HWND dlg) {
       HWND list = GetDlgItem(dlg, kList);
       RECT item{};
       // Index 1 is "green". The rectangle comes back in the list's client coordinates, the ones a
       // Driver takes.
       SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
       d.double_click(list, centre(item));
     },
     {{WM_COMMAND, kList, LBN_DBLCLK}}},
    {"drag the trackbar",
     [](Driver& d, HWND dlg) {
       HWND track = GetDlgItem(dlg, kTrack);
       RECT thumb{}, channel{};
       SendMessageA(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
       SendMessageA(track, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
       // Ends two pixels inside the channel's right end, at the thumb's own height, so the drag is
       // purely horizontal.
       d.drag(track, centre(thumb), POINT{channel.right - 2, centre(thumb).y});
     },
     {{WM_HSCROLL, 0, TB_THUMBTRACK}, {WM_HSCROLL, 0, TB_ENDTRACK}}},
    {"press F1", [](Driver& d, HWND) { d.key(VK_F1); }, {}},
};

class XInput : public testing::Test {
 protected:
  void SetUp() override {
    if (!server_.ok()) ZV_SERVER_MISSING("Xvfb could not start");
    ASSERT_TRUE(zwin_display_open(server_.display().c_str()));
    viewer_ = std::make_unique<Viewer>(server_.display());
    // Hooks this thread only, the one that creates the dialogs and pumps their messages.
    hook_ = SetWindowsHookExA(WH_KEYBOARD, keyboard_hook, 0, GetCurrentThreadId());
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped early, and then hook_ is still 0.
    if (hook_ != 0) UnhookWindowsHookEx(hook_);
    zwin_display_close();
  }
  // The dialog's trace and the hook's keys for one row with one driver.
  std::pair<std::vector<Event>, std::vector<std::pair<UINT, bool>>> run(const Row& row, Driver& d) {
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), &kDialog, 0, record, 0);
    pump();
    zwin_display_sync();
    // Cleared only after the pump, so notifications from creating the dialog don't count.
    g_trace.clear();
    g_keys.clear();
    row.act(d, dialog);
    pump();
    // Copied before DestroyWindow, so whatever the closing dialog sends stays out of the result.
    auto out = std::make_pair(g_trace, g_keys);
    DestroyWindow(dialog);
    pump();
    return out;
  }
  // Declared before viewer_ and so destroyed after it: the connection closes while its server
  // still runs.
  Xvfb server_;
  std::unique_ptr<Viewer> viewer_;
  HHOOK hook_ = 0;
};

TEST_F(XInput, ActionsOnTheServerGiveTheTraceTheAutomationGives) {
  Headless headless;
  OnServer on_server(*viewer_);
  for (const Row& row : kRows) {
    auto [want, want_keys] = run(row, headless);
    auto [got, got_keys] = run(row, on_server);
    EXPECT_TRUE(in_order(want, row.expected)) << row.what << " headless";
    // Stricter than the check above: the two traces must be equal event for event, not just hold
    // the expected ones in order.
    EXPECT_EQ(got, want) << row.what;
    EXPECT_EQ(got_keys, want_keys) << row.what;
  }
}

TEST_F(XInput, TheKeyboardHookSeesF1DownAndUpOnce) {
  OnServer on_server(*viewer_);
  // Takes the F1 row by its place at the end of the table; a row added after it would break this
  // test.
  auto [trace, keys] = run(kRows[std::size(kRows) - 1], on_server);
  EXPECT_EQ(keys, (std::vector<std::pair<UINT, bool>>{{VK_F1, true}, {VK_F1, false}}));
}

TEST(Keysyms, TheKeysAPersonTypesInDialogsMapToVirtualKeys) {
  using zwin::ui::display::virtual_key_of_keysym;
  // Both letter cases give the upper-case key, and two keysyms give VK_TAB. The last two entries
  // expect 0, the answer for a keysym without a virtual key.
  const std::pair<uint32_t, UINT> cases[] = {
      {'a', 'A'},          {'Z', 'Z'},          {'7', '7'},          {0xFFBE, VK_F1},     {0xFFC9, VK_F12},
      {0xFF51, VK_LEFT},   {0xFF54, VK_DOWN},   {0xFF09, VK_TAB},    {0xFE20, VK_TAB},    {0xFF0D, VK_RETURN},
      {0xFF1B, VK_ESCAPE}, {0xFF08, VK_BACK},   {0xFFFF, VK_DELETE}, {0xFF50, VK_HOME},   {0xFF57, VK_END},
      {0xFF55, VK_PRIOR},  {0xFF56, VK_NEXT},   {0xFFE2, VK_SHIFT},  {0xFFE3, VK_CONTROL}, {0xFFE9, VK_MENU},
      {',', VK_OEM_COMMA}, {'/', VK_OEM_2},     {' ', VK_SPACE},     {0xFFCA, 0},         {0x00E9, 0},
  };
  for (auto [sym, vk] : cases) EXPECT_EQ(virtual_key_of_keysym(sym), vk) << std::hex << sym;
}

}  // namespace

