// With a display open a person answers: message boxes and the common
// dialogs show as dialogs, a caption drag moves a window, help calls are
// printed.

#include <gtest/gtest.h>
#include <xcb/xtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ui_test_support.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "win/ui/display.h"
#include "test_servers.h"
#include "xvfb.h"

using namespace uitest;
using namespace x11test;
namespace automation = zwin::automation;

namespace {

// Checks what happens when a user answers at the display: message boxes, file and print dialogs, a
// caption drag and a help call. The modal calls block the test thread, so a second thread plays
// the user. It polls until the window is visible, reads its controls, then clicks through XTest or
// posts a command that ends the dialog. The test joins that thread before it reads what the thread
// collected. The drag and the help call need no second thread and run on the test's own.
class PersonAnswers : public testing::Test {
 protected:
  void SetUp() override {
    if (!server_.ok()) ZV_SERVER_MISSING("Xvfb could not start");
    ASSERT_TRUE(zwin_display_open(server_.display().c_str()));
    viewer_ = std::make_unique<Viewer>(server_.display());
  }
  void TearDown() override {
    // The helper uses the display and viewer_, so it has to end before either goes away;
    // destroying a thread that is still joinable would end the process.
    if (helper_.joinable()) helper_.join();
    zwin_display_close();
  }
  // A person at the server: waits for the window titled `title` to show,
  // then clicks the centre of its control with the text `button`.
  void click_when_shown(std::string title, std::string button) {
    // The strings are captured by value because this function returns while the thread still runs.
    helper_ = std::thread([this, title, button] {
      HWND window = 0;
      // Polls up to 500 times at 10 ms, about five seconds. A window found but not yet visible is
      // set back to 0, so the loop goes on.
      for (int i = 0; i < 500 && window == 0; ++i) {
        window = FindWindowA(nullptr, title.c_str());
        if (window == 0 || !IsWindowVisible(window)) {
          window = 0;
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      HWND target = window != 0 ? automation::find_by_text(window, button) : 0;
      if (target == 0) return;
      RECT r;
      // Screen coordinates, as the absolute motion on the root window needs.
      GetWindowRect(target, &r);
      // Said before the click: the box may return before this thread runs again.
      clicked_ = true;
      xcb_connection_t* c = viewer_->connection();
      xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, viewer_->root(),
                          static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2), 0);
      xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
      xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
      // xcb only buffers requests; without the flush the click could stay in this process while
      // the message box waits for it.
      xcb_flush(c);
    });
  }
  Xvfb server_;
  std::unique_ptr<Viewer> viewer_;
  std::thread helper_;
  std::atomic<bool> clicked_{false};
};

TEST_F(PersonAnswers, AMessageBoxClickedOnNoReturnsIdno) {
  click_when_shown("Question", "No");
  EXPECT_EQ(MessageBoxA(0, "Replace the page?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
  // Tells an answer given by the click from an IDNO that came back without one.
  EXPECT_TRUE(clicked_);
}

TEST_F(PersonAnswers, AMessageBoxShowsItsTextAndButtonsOnTheScreen) {
  std::vector<std::string> found;
  bool on_screen = false;
  std::thread look([&] {
    HWND box = 0;
    for (int i = 0; i < 500 && box == 0; ++i) {
      HWND w = FindWindowA(nullptr, "Warning");
      if (w != 0 && IsWindowVisible(w)) box = w;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (box == 0) return;
    // "OK" is looked for to show that it is absent: a Retry/Cancel box must not have it, and the
    // expected list below leaves it out.
    for (const char* text : {"The feeder is empty.", "Retry", "Cancel", "OK"}) {
      if (automation::find_by_text(box, text) != 0) found.push_back(text);
    }
    // A connection of this thread's own. The X window is polled for separately, as it may turn up
    // later than the window that FindWindowA sees.
    Viewer other(server_.display());
    xcb_window_t x = 0;
    for (int i = 0; i < 500 && x == 0; ++i) {
      x = other.find("Warning");
      if (x == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    on_screen = x != 0 && other.mapped(x);
    // Posted even when the X window was not found, so the box still closes and the test fails on
    // on_screen instead of hanging.
    PostMessageA(box, WM_COMMAND, IDRETRY, 0);
  });
  EXPECT_EQ(MessageBoxA(0, "The feeder is empty.", "Warning", MB_RETRYCANCEL | MB_ICONEXCLAMATION), IDRETRY);
  // found and on_screen are written by the thread without a lock; the join makes them ready to
  // read.
  look.join();
  EXPECT_EQ(found, (std::vector<std::string>{"The feeder is empty.", "Retry", "Cancel"}));
  EXPECT_TRUE(on_screen);
}

TEST_F(PersonAnswers, ADragOnTheCaptionMovesTheWindow) {
  HWND w = make_top("Drag me", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200);
  pump();
  zwin_display_sync();
  xcb_window_t x = viewer_->find("Drag me");
  ASSERT_NE(x, 0u);
  RECT before;
  GetWindowRect(w, &before);
  // 60 pixels in and 8 down from the window's corner, a point on the caption.
  const POINT grab{before.left + 60, before.top + 8};
  xcb_connection_t* c = viewer_->connection();
  // Offsets count from the grab point, so the window should move by just the last dx and dy.
  auto move = [&](int dx, int dy) {
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, viewer_->root(), static_cast<int16_t>(grab.x + dx),
                        static_cast<int16_t>(grab.y + dy), 0);
  };
  auto settle = [&] {
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    zwin_display_sync();
    pump();
  };
  // Puts the pointer on the caption first, because the press lands wherever the pointer is.
  move(0, 0);
  xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  settle();
  // The fourth step reaches 4 * 20 = 80 across and 4 * 10 = 40 down, the distances checked below.
  for (int i = 1; i <= 4; ++i) {
    move(i * 20, i * 10);
    settle();
  }
  xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  settle();
  RECT after;
  GetWindowRect(w, &after);
  EXPECT_EQ(after.left - before.left, 80);
  EXPECT_EQ(after.top - before.top, 40);
  zwin_display_sync();
  // Asks the X server itself: the X window must have followed to the new place and kept its 300 by
  // 200 size.
  EXPECT_EQ(viewer_->geometry(x), (Geometry{after.left, after.top, 300, 200}));
  DestroyWindow(w);
}

TEST_F(PersonAnswers, TheOpenDialogListsTheFolderAndAnswersWithTheChosenFile) {
  const std::string folder = testing::TempDir() + "open_dialog";
  std::filesystem::create_directories(folder + "/sub");
  // Each temporary stream closes at the end of its statement, so the files are complete before the
  // dialog reads the folder.
  for (const char* name : {"a.tif", "b.tif", "c.bmp"}) std::ofstream(folder + "/" + name) << "x";
  char file[MAX_PATH] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  // Pairs of label and pattern, each ended by a NUL; the literal's own terminator supplies the
  // extra one that closes the list. Index 1 is the first pair, which keeps c.bmp out of the
  // listing, while folders still show.
  ofn.lpstrFilter = "TIFF files\0*.tif\0All files\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = "Open a page";
  ofn.Flags = OFN_FILEMUSTEXIST;
  std::vector<std::string> listed;
  std::thread person([&] {
    HWND d = 0;
    // A dialog shows once its procedure has filled it.
    for (int i = 0; i < 500 && d == 0; ++i) {
      d = FindWindowA(nullptr, "Open a page");
      if (d == 0 || !IsWindowVisible(d)) {
        d = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    if (d == 0) return;
    HWND list = GetDlgItem(d, 201);
    const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[256] = {};
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      listed.push_back(text);
    }
    // Chooses by typing the name, not by selecting it in the list. The command is posted, so the
    // dialog's own loop handles it.
    SetDlgItemTextA(d, 202, "b.tif");
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  const BOOL ok = GetOpenFileNameA(&ofn);
  person.join();
  EXPECT_EQ(listed, (std::vector<std::string>{"[..]", "[sub]", "a.tif", "b.tif"}));
  ASSERT_TRUE(ok) << CommDlgExtendedError();
  // The bare name typed in comes back joined to the initial folder.
  EXPECT_EQ(std::string(file), folder + "/b.tif");
}

TEST_F(PersonAnswers, HelpCallsArePrinted) {
  testing::internal::CaptureStdout();
  WinHelpA(0, "SCAN.HLP", HELP_CONTEXT, 12);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("SCAN.HLP"), std::string::npos) << out;
  // The call is also recorded for the automation, once, besides being printed.
  EXPECT_EQ(automation::help_calls().size(), 1u);
}

}  // namespace

namespace {

TEST_F(PersonAnswers, ThePrintDialogAnswersWithTheChosenPrinterAndCopies) {
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  std::vector<std::string> printers;
  std::thread person([&] {
    HWND d = 0;
    // A dialog shows once its procedure has filled it.
    for (int i = 0; i < 500 && d == 0; ++i) {
      d = FindWindowA(nullptr, "Print");
      if (d == 0 || !IsWindowVisible(d)) {
        d = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    if (d == 0) return;
    printers = automation::items(GetDlgItem(d, 204));
    // Sets the number of copies that nCopies must report after the dialog closes.
    SetDlgItemInt(d, 205, 3, FALSE);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  const BOOL ok = PrintDlgA(&pd);
  person.join();
  ASSERT_TRUE(ok) << CommDlgExtendedError();
  EXPECT_EQ(printers, (std::vector<std::string>{"Zivra Printer"})) << "without the spooler, the default printer";
  EXPECT_EQ(pd.nCopies, 3);
  // hDevMode is a global memory handle, not a pointer, and must be locked to be read. It and
  // hDevNames belong to the caller after a successful call, hence the frees below.
  auto* dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
  ASSERT_NE(dm, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(dm->dmDeviceName), "Zivra Printer");
  GlobalUnlock(pd.hDevMode);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
}

}  // namespace

namespace {

TEST_F(PersonAnswers, SeveralFilesChosenInTheOpenDialogComeBackTogether) {
  const std::string folder = testing::TempDir() + "open_several";
  std::filesystem::create_directories(folder);
  for (const char* name : {"one.tif", "two.tif", "three.tif"}) std::ofstream(folder + "/" + name) << "x";
  char file[MAX_PATH] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = "TIFF files\0*.tif\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = "Open pages";
  // OFN_EXPLORER selects the form of result with NULs between the names; the older style separates
  // them with spaces.
  ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST;
  std::thread person([&] {
    // The dialog can be found while it is still being made: wait until it
    // shows with its list filled.
    HWND d = 0;
    HWND list = 0;  // [..], one.tif, three.tif, two.tif
    for (int i = 0; i < 500; ++i) {
      d = FindWindowA(nullptr, "Open pages");
      list = d != 0 && IsWindowVisible(d) ? GetDlgItem(d, 201) : 0;
      // Four entries are [..] and the three files. With fewer, list goes back to 0, so running out
      // of tries reads as not found.
      if (list != 0 && SendMessageA(list, LB_GETCOUNT, 0, 0) == 4) break;
      list = 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (list == 0) return;
    // Indices 1 and 3 are one.tif and two.tif; three.tif between them stays unselected and must be
    // missing from the answer.
    SendMessageA(list, LB_SETSEL, TRUE, 1);
    SendMessageA(list, LB_SETSEL, TRUE, 3);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  const BOOL ok = GetOpenFileNameA(&ofn);
  person.join();
  ASSERT_TRUE(ok) << CommDlgExtendedError();
  // The folder, then each name, all ended by NULs. The comparison takes a fixed length from the
  // buffer, since reading it as a C string would stop after the folder.
  const std::string expected = folder + '\0' + "one.tif" + '\0' + "two.tif" + '\0';
  EXPECT_EQ(std::string(file, expected.size()), expected);
  // The first name starts right after the folder and its NUL.
  EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);
}

}  // namespace
