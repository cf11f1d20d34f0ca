// A wizard property sheet and a report list view on a private X server,
// driven by a person's clicks on the screen: Next and Finish move through
// the wizard's pages, a click selects a list row and a drag on the header's
// divider widens a column; the screen shows what the platform renders.

#include <gtest/gtest.h>
#include <xcb/xtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ui_test_support.h"
#include "win/ui/automation.h"
#include "win/ui/display.h"
#include "xvfb.h"

using namespace uitest;
using namespace x11test;
namespace automation = zwin::automation;

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr int kFirstPage = 700, kLastPage = 701;

constexpr ZwinDialogItem kFirstItems[] = {{"Static", "Welcome to the engines.", 10, kChild, 0, 7, 7, 150, 8}};
constexpr ZwinDialogItem kLastItems[] = {{"Static", "All done.", 12, kChild, 0, 7, 7, 100, 8}};
const ZwinDialogTemplate kPages[] = {
    {MAKEINTRESOURCE(kFirstPage), DS_SETFONT | WS_CHILD | WS_CAPTION, 0, 0, 0, 200, 80, "First", "MS Sans Serif", 8,
     kFirstItems, std::size(kFirstItems)},
    {MAKEINTRESOURCE(kLastPage), DS_SETFONT | WS_CHILD | WS_CAPTION, 0, 0, 0, 200, 80, "Last", "MS Sans Serif", 8,
     kLastItems, std::size(kLastItems)},
};

}  // namespace

ZWIN_RESOURCES(kPages, nullptr)

namespace {

// The notifications the pages heard, in order.
std::vector<std::string> g_heard;

INT_PTR CALLBACK page_proc(HWND page, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<PROPSHEETPAGEA*>(lparam)->lParam);
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  auto* nm = reinterpret_cast<NMHDR*>(lparam);
  const std::string which = std::to_string(GetWindowLongPtrA(page, DWLP_USER));
  if (nm->code == PSN_SETACTIVE) {
    g_heard.push_back("setactive " + which);
    PropSheet_SetWizButtons(nm->hwndFrom, which == "0" ? PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_FINISH);
  }
  if (nm->code == PSN_WIZNEXT) g_heard.push_back("next " + which);
  if (nm->code == PSN_WIZBACK) g_heard.push_back("back " + which);
  if (nm->code == PSN_RESET) g_heard.push_back("reset " + which);
  if (nm->code == PSN_WIZFINISH) g_heard.push_back("finish " + which);
  SetWindowLongPtrA(page, DWLP_MSGRESULT, 0);
  return TRUE;
}

class SheetAndList : public testing::Test {
 protected:
  void SetUp() override {
    if (!server_.ok()) {
      if (std::getenv("CI") != nullptr) FAIL() << "Xvfb could not start";
      GTEST_SKIP() << "Xvfb could not start";
    }
    ASSERT_TRUE(zwin_display_open(server_.display().c_str()));
    viewer_ = std::make_unique<Viewer>(server_.display());
    g_heard.clear();
  }
  void TearDown() override {
    if (person_.joinable()) person_.join();
    zwin_display_close();
  }
  // A press and release of the first button at a screen point. The round
  // trip at the end waits until the server has taken the fake input: a
  // connection closed before that loses it (the last click of a walk).
  void click_screen(xcb_connection_t* c, xcb_window_t root, POINT at) {
    // The pointer comes from elsewhere, as a hand moves it.
    for (int dy : {-30, 0}) {
      xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, static_cast<int16_t>(at.x),
                          static_cast<int16_t>(at.y + dy), 0);
      xcb_flush(c);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
  // Waits for the visible control of `window` with the text, or 0.
  static HWND wait_for(HWND window, const char* text) {
    for (int i = 0; i < 500; ++i) {
      HWND found = automation::find_by_text(window, text);
      if (found != 0 && IsWindowVisible(found)) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }
  static POINT centre(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void settle() {
    xcb_connection_t* c = viewer_->connection();
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    zwin_display_sync();
    pump();
  }
  size_t screen_differs(HWND window, xcb_window_t x) {
    size_t diff = 0;
    for (int i = 0; i < 200; ++i) {
      zwin_display_sync();
      diff = differing_pixels(viewer_->image(x), rendered(window));
      if (diff == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return diff;
  }
  // Runs the two-page wizard while a person clicks `buttons` on the screen,
  // each given time to take the wizard to its page; the sheet's result.
  INT_PTR run_wizard(const std::vector<const char*>& buttons, int* clicks) {
    std::atomic<int> done{0};
    person_ = std::thread([&] {
      HWND sheet = wait_for_sheet();
      if (sheet == 0) return;
      Viewer other(server_.display());
      if (!wait_mapped(other, "Engines Wizard")) return;
      for (const char* button : buttons) {
        HWND target = wait_for(sheet, button);
        if (target == 0) return;
        click_screen(other.connection(), other.root(), centre(target));
        ++done;
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
      }
      // A click that went astray leaves the sheet open: it is cancelled, so
      // the walk fails on what it heard instead of hanging.
      for (int i = 0; i < 500 && IsWindow(sheet); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (IsWindow(sheet)) PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    PROPSHEETPAGEA pages[2] = {};
    for (int i = 0; i < 2; ++i) {
      pages[i].dwSize = sizeof(PROPSHEETPAGEA);
      pages[i].hInstance = GetModuleHandleA(nullptr);
      pages[i].pszTemplate = MAKEINTRESOURCE(kFirstPage + i);
      pages[i].pfnDlgProc = page_proc;
      pages[i].lParam = i;
    }
    PROPSHEETHEADERA header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE;
    header.hInstance = GetModuleHandleA(nullptr);
    header.pszCaption = "Engines Wizard";
    header.nPages = 2;
    header.ppsp = pages;
    INT_PTR result = PropertySheetA(&header);
    person_.join();
    *clicks = done;
    return result;
  }
  static HWND wait_for_sheet() {
    for (int i = 0; i < 500; ++i) {
      HWND sheet = FindWindowA(nullptr, "Engines Wizard");
      if (sheet != 0 && IsWindowVisible(sheet)) return sheet;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }
  static bool wait_mapped(Viewer& viewer, const char* title) {
    for (int i = 0; i < 500; ++i) {
      xcb_window_t x = viewer.find(title);
      if (x != 0 && viewer.mapped(x)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  Xvfb server_;
  std::unique_ptr<Viewer> viewer_;
  std::thread person_;
};

// Next, Back, Cancel and Finish clicked where the screen shows them: Cancel
// resets every page that was made; Finish, shown in Next's place on the last
// page, tells that page and ends the sheet with 1.
TEST_F(SheetAndList, AWizardMovesOnByClicksOnTheScreen) {
  struct Walk {
    std::vector<const char*> buttons;
    INT_PTR result;
    std::vector<std::string> heard;
  };
  const Walk walks[] = {
      {{"&Next >", "< &Back", "&Next >", "Cancel"},
       0,
       {"setactive 0", "next 0", "setactive 1", "back 1", "setactive 0", "next 0", "setactive 1", "reset 0",
        "reset 1"}},
      {{"&Next >", "Finish"}, 1, {"setactive 0", "next 0", "setactive 1", "finish 1"}},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.buttons.back());
    g_heard.clear();
    int clicks = 0;
    EXPECT_EQ(run_wizard(walk.buttons, &clicks), walk.result);
    EXPECT_EQ(clicks, static_cast<int>(walk.buttons.size()));
    EXPECT_EQ(g_heard, walk.heard);
  }
}

TEST_F(SheetAndList, AReportListViewTakesClicksAndAHeaderDragOnTheScreen) {
  HWND top = make_top("Engine List", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 360, 220);
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", kChild | LVS_REPORT | LVS_SORTASCENDING | LVS_SINGLESEL |
                                                       LVS_SHOWSELALWAYS,
                              10, 10, 330, 160, top, static_cast<HMENU>(1010), GetModuleHandleA(nullptr), nullptr);
  const char* titles[] = {"Logical Name", "Type"};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNA c{};
    c.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    c.cx = 100;
    c.pszText = const_cast<LPSTR>(titles[i]);
    c.iSubItem = i;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
  }
  for (const char* name : {"Engine2", "Engine1", "Engine3"}) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = 99;
    item.pszText = const_cast<LPSTR>(name);
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  pump();
  zwin_display_sync();
  xcb_window_t x = viewer_->find("Engine List");
  ASSERT_NE(x, 0u);
  EXPECT_EQ(screen_differs(top, x), 0u);

  RECT row{};
  ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
  POINT at{20, (row.top + row.bottom) / 2};
  ClientToScreen(list, &at);
  click_screen(viewer_->connection(), viewer_->root(), at);
  settle();
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 1);
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 1);
  EXPECT_EQ(screen_differs(top, x), 0u) << "the selected row reaches the screen";

  // The divider after the first column, taken a pixel before its end and
  // dragged 40 pixels to the right: the column ends where the pointer is.
  HWND header = ListView_GetHeader(list);
  POINT grab{99, 5};
  ClientToScreen(header, &grab);
  xcb_connection_t* c = viewer_->connection();
  auto move = [&](int dx) {
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, viewer_->root(), static_cast<int16_t>(grab.x + dx),
                        static_cast<int16_t>(grab.y), 0);
    settle();
  };
  move(0);
  xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  settle();
  for (int dx = 10; dx <= 40; dx += 10) move(dx);
  xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  settle();
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 139);
  EXPECT_EQ(screen_differs(top, x), 0u) << "the wider column reaches the screen";
  DestroyWindow(top);
}

}  // namespace
