// Menus, the notification area and the start of programs: menus made from a
// module's resources and changed by position or command, popup menus whose
// choice the automation gives, icons listed and used as the shell would.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "test_files.h"
#include "ui_test_support.h"
#include "win/ui/automation.h"
#include "win/ui/testing.h"

namespace {

// The tables nest from the inside out, so each has to be declared before the one that points to
// it. The last number of a submenu or resource row is the length of the table it names: kPopup has
// four rows, so kBar says 4. A row added to a table needs that count raised as well.
constexpr ZwinMenuItem kModes[] = {{"Fast", 101}, {"Slow", 102, MF_CHECKED}};
constexpr ZwinMenuItem kPopup[] = {
    {"Open", 100}, {nullptr, 0, MF_SEPARATOR}, {"Mode", 0, MF_POPUP, kModes, 2}, {"Close", 103, MF_GRAYED}};
constexpr ZwinMenuItem kBar[] = {{"Menu", 0, MF_POPUP, kPopup, 4}};
constexpr ZwinMenuResource kMenus[] = {{131, kBar, 1}};
ZWIN_MENUS(kMenus);

// The flags say whether item is a position or a command. The buffer starts as an empty string, so
// a call that writes nothing gives "".
std::string text_of(HMENU menu, UINT item, UINT flags) {
  char buffer[64] = "";
  GetMenuStringA(menu, item, buffer, sizeof buffer, flags);
  return buffer;
}

class Menus : public testing::Test {
 protected:
  // The policy goes first because a test's lambda may hold references to locals that no longer
  // exist by now. The log of received messages is shared by the tests, so it is emptied for the
  // next one.
  void TearDown() override {
    zwin::automation::set_popup_menu_policy(nullptr);
    if (menu_ != 0) DestroyMenu(menu_);
    uitest::received().clear();
  }
  // Keeps the handle for TearDown to destroy. A second call in one test would overwrite the first
  // handle and leave that menu behind.
  HMENU load() {
    menu_ = LoadMenuA(0, MAKEINTRESOURCE(131));
    return menu_;
  }
  HMENU menu_ = 0;
};

TEST_F(Menus, AResourceBecomesATreeOfItems) {
  ASSERT_NE(load(), 0u);
  // "#132" is the text form of resource number 132, and the table holds only 131. The error is
  // read straight after, before another call can change it.
  EXPECT_EQ(LoadMenuA(0, "#132"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  const HMENU popup = GetSubMenu(menu_, 0);
  ASSERT_NE(popup, 0u);
  EXPECT_EQ(GetMenuItemCount(popup), 4);
  EXPECT_EQ(GetMenuItemID(popup, 0), 100u);
  EXPECT_EQ(GetMenuItemID(popup, 2), static_cast<UINT>(-1));  // a submenu
  EXPECT_EQ(GetMenuState(popup, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
  // For a submenu the item count sits above the low byte of flags. "Mode" has two items, so the
  // state is MF_POPUP plus 2 << 8, which is 0x210.
  EXPECT_EQ(GetMenuState(popup, 2, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (2 << 8)));
  EXPECT_EQ(GetMenuState(popup, 103, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(popup, 102, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));  // found in the submenu
  EXPECT_EQ(GetMenuState(popup, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(text_of(popup, 2, MF_BYPOSITION), "Mode");
}

TEST_F(Menus, ItemsAreInsertedEnabledAndCheckedByPositionOrCommand) {
  ASSERT_NE(load(), 0u);
  const HMENU popup = GetSubMenu(menu_, 0);
  const HMENU sub = CreateMenu();
  // The submenu is attached while still empty and filled afterwards through the same handle. From
  // here on it belongs to the tree under menu_ and needs no destroying of its own.
  ASSERT_TRUE(InsertMenuA(popup, 2, MF_BYPOSITION | MF_POPUP, sub, "Profile"));
  ASSERT_TRUE(InsertMenuA(sub, 0, MF_BYPOSITION | MF_CHECKED, 0xF000, "Night"));
  ASSERT_TRUE(InsertMenuA(sub, 0, MF_BYPOSITION, 0xF001, "Day"));  // before Night
  ASSERT_TRUE(InsertMenuA(popup, 103, MF_BYCOMMAND, 104, "Save"));   // before Close
  // After both inserts the popup reads Open, separator, Profile, Mode, Save, Close, at positions 0
  // to 5.
  EXPECT_EQ(text_of(popup, 2, MF_BYPOSITION), "Profile");
  // Asking twice must give the same handle, so callers can compare submenu handles.
  EXPECT_EQ(GetSubMenu(popup, 3), GetSubMenu(popup, 3));
  EXPECT_EQ(text_of(popup, 3, MF_BYPOSITION), "Mode");
  EXPECT_EQ(text_of(popup, 4, MF_BYPOSITION), "Save");
  EXPECT_EQ(text_of(sub, 0, MF_BYPOSITION), "Day");
  EXPECT_EQ(GetMenuItemID(sub, 1), 0xF000u);
  // The return value is the state before the change: "Profile" was enabled, "Close" was grayed by
  // its resource row, and an unknown command gives -1.
  EXPECT_EQ(EnableMenuItem(popup, 2, MF_BYPOSITION | MF_GRAYED), static_cast<DWORD>(MF_ENABLED));
  EXPECT_EQ(EnableMenuItem(popup, 103, MF_BYCOMMAND | MF_ENABLED), static_cast<DWORD>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(popup, 999, MF_BYCOMMAND | MF_GRAYED), static_cast<DWORD>(-1));
  // Command 101 lives in the "Mode" submenu, so a change by command searches below the popup too.
  EXPECT_EQ(CheckMenuItem(popup, 101, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  // The state of a submenu also carries MF_POPUP and its item count, so only the grayed bit is
  // compared.
  EXPECT_EQ(GetMenuState(popup, 2, MF_BYPOSITION) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(popup, 101, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  EXPECT_FALSE(InsertMenuA(popup, 999, MF_BYCOMMAND, 105, "Nowhere"));
  // Destroying the menu takes the inserted submenu along.
  ASSERT_TRUE(DestroyMenu(menu_));
  // Zeroed so that TearDown does not destroy the same menu again.
  menu_ = 0;
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_FALSE(DestroyMenu(sub));
}

TEST_F(Menus, APopupPostsTheChoiceUnlessItIsGrayed) {
  ASSERT_NE(load(), 0u);
  const HWND owner = uitest::make_top();
  const HMENU popup = GetSubMenu(menu_, 0);
  EnableMenuItem(popup, 2, MF_BYPOSITION | MF_GRAYED);  // the "Mode" submenu
  struct Case {
    UINT choice;
    UINT posted;  // 0: none
  };
  // Only 100 can be chosen. 103 is grayed by its resource row, 101 is enabled itself but lies
  // under the grayed "Mode", 999 is in no menu, and 0 means the user picked nothing.
  const Case cases[] = {{100, 100}, {103, 0}, {101, 0}, {999, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    HMENU seen = 0;
    // The policy plays the user: it gets the menu being shown and returns the chosen command. It
    // refers to locals of this round, and the next round replaces it.
    zwin::automation::set_popup_menu_policy([&](HMENU m) {
      seen = m;
      return c.choice;
    });
    uitest::received().clear();
    // Without TPM_RETURNCMD the result is TRUE even when nothing was chosen. The choice travels as
    // a posted WM_COMMAND, so the queue must be pumped before the log is read.
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(seen, popup);
    uitest::pump();
    const auto commands = uitest::received_of(WM_COMMAND, owner);
    if (c.posted == 0) {
      EXPECT_TRUE(commands.empty());
    } else {
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_EQ(commands[0].wparam, c.posted);
    }
    // With TPM_RETURNCMD the command itself is the result, and 0 stands for no choice.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), static_cast<BOOL>(c.posted));
  }
  DestroyWindow(owner);
}

TEST(NotifyArea, IconsAreAddedChangedUsedAndDeleted) {
  const HWND window = uitest::make_top("Tray", WS_POPUP);
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  // The window and this number together name the icon in the later calls.
  data.uID = 1;
  data.uFlags = NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = WM_APP + 100;
  std::snprintf(data.szTip, sizeof data.szTip, "%s", "Tip");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));  // there already
  auto icons = zwin::automation::notify_icons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].tip, "Tip");
  // Only the tip is flagged now, so the callback message given at NIM_ADD must survive the change.
  // The event below depends on it.
  data.uFlags = NIF_TIP;
  std::snprintf(data.szTip, sizeof data.szTip, "%s", "Other");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &data));
  EXPECT_EQ(zwin::automation::notify_icons()[0].tip, "Other");
  uitest::received().clear();
  // The event reaches the window as the callback message, with the icon's number in wparam and the
  // mouse message in lparam. It is in the log on return, with no pump in between.
  EXPECT_TRUE(zwin::automation::notify_icon_event(window, 1, WM_RBUTTONUP));
  const auto calls = uitest::received_of(WM_APP + 100, window);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].wparam, 1u);
  EXPECT_EQ(calls[0].lparam, static_cast<LPARAM>(WM_RBUTTONUP));
  EXPECT_FALSE(zwin::automation::notify_icon_event(window, 2, WM_RBUTTONUP));
  ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &data));
  EXPECT_TRUE(zwin::automation::notify_icons().empty());
  data.hWnd = 0x12345;  // no window
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));
  DestroyWindow(window);
}

// Polls up to 400 times, 10 ms apart, so it gives up after about four seconds. The size is checked
// because the shell creates the output file before anything is written to it.
bool wait_for_file(const std::string& path) {
  struct stat st{};
  for (int i = 0; i < 400; ++i) {
    if (::stat(path.c_str(), &st) == 0 && st.st_size > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(StartPrograms, StartsAProgramWithItsArgumentsAndNoShell) {
  const std::string program = ztest::native("C:\\Apps\\Trap Tool.exe");
  const std::string out = ztest::native("C:\\Apps\\out.txt");
  ztest::write_file(program, "#!/bin/sh\necho \"$0|$1|$2\" > \"${0%/*}/out.txt\"\n");
  ::chmod(program.c_str(), 0755);
  const std::string data = ztest::native("C:\\Apps\\data.txt");
  ztest::write_file(data, "");
  ::chmod(data.c_str(), 0644);
  struct Case {
    const char* verb;
    const char* file;
    const char* parameters;
    int result;  // > 32: started
  };
  // A shell would take the semicolon in "a;touch b" as the end of a command; here the text only
  // splits at the space. The lower-case path must find the same program. 42 stands for any result
  // above 32.
  const Case cases[] = {
      {"open", "C:\\Apps\\Trap Tool.exe", "a;touch b", 42},
      {nullptr, "c:\\apps\\trap tool.exe", nullptr, 42},
      {"print", "C:\\Apps\\Trap Tool.exe", nullptr, SE_ERR_NOASSOC},
      {"open", "C:\\Apps\\data.txt", nullptr, SE_ERR_NOASSOC},
      {"open", "C:\\Apps\\missing.exe", nullptr, SE_ERR_FNF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Removes the last round's output, which would otherwise satisfy the wait at once.
    std::remove(out.c_str());
    const int result = static_cast<int>(ShellExecuteA(0, c.verb, c.file, c.parameters, nullptr, SW_SHOWNORMAL));
    if (c.result > 32) {
      EXPECT_GT(result, 32);
      ASSERT_TRUE(wait_for_file(out));
      const std::string line = ztest::read_file(out);
      // With parameters the line is the program's path, then "|a;touch|b". Without them both
      // arguments are empty and it ends in "||".
      EXPECT_EQ(line, program + "|" + (c.parameters != nullptr ? "a;touch|b" : "|") + "\n");
    } else {
      EXPECT_EQ(result, c.result);
    }
  }
}

// The PATH for one test, put back at its end.
class ScopedPath {
 public:
  // The old value is saved before the body overwrites it. An unset PATH is remembered as "",
  // because a std::string cannot be made from a null pointer.
  explicit ScopedPath(const std::string& path) : old_(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "") {
    ::setenv("PATH", path.c_str(), 1);
  }
  ~ScopedPath() { ::setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST(StartPrograms, LinksGoToTheDesktopsOpenerAsOneArgument) {
  const std::string bin = ztest::native("C:\\Opener");
  const std::string out = bin + "/out.txt";
  ztest::write_file(bin + "/xdg-open", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > \"${0%/*}/out.txt\"\n");
  ::chmod((bin + "/xdg-open").c_str(), 0755);
  struct Case {
    const char* verb;
    const char* target;
    int result;  // > 32: opened
  };
  const Case cases[] = {
      {"open", "http://example.com/a b;touch x", 42},
      {nullptr, "HTTPS://example.com/?q=$(id)", 42},
      {"open", "mailto:help@example.com", 42},
      {"print", "http://example.com/", SE_ERR_NOASSOC},
  };
  // The first entry does not exist, so the search has to carry on to the second to find the
  // opener.
  ScopedPath path("/nonexistent:" + bin);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::remove(out.c_str());
    // The parameters "-x" must not reach the opener: the expected count is 1, the link alone.
    const int result = static_cast<int>(ShellExecuteA(0, c.verb, c.target, "-x", nullptr, SW_HIDE));
    if (c.result > 32) {
      EXPECT_GT(result, 32);
      ASSERT_TRUE(wait_for_file(out));
      EXPECT_EQ(ztest::read_file(out), std::string("1|") + c.target + "\n") << "one argument, no shell";
    } else {
      EXPECT_EQ(result, c.result);
    }
  }
  EXPECT_FALSE(::access((bin + "/x").c_str(), F_OK) == 0);
}

TEST(StartPrograms, ALinkWithNoOpenerAnswersAsWindowsDoes) {
  // No opener can be found on this PATH, so both kinds of link must give a result of 32 or less,
  // the range that means failure.
  ScopedPath path(ztest::native("C:\\Empty"));
  EXPECT_LE(static_cast<int>(ShellExecuteA(0, "open", "http://example.com/", nullptr, nullptr, SW_HIDE)), 32);
  EXPECT_LE(static_cast<int>(ShellExecuteA(0, "open", "mailto:a@b.c", nullptr, nullptr, SW_HIDE)), 32);
}

struct OpenedLink {
  HWND window;
  std::string verb, target;
  int show;
};

HINSTANCE record_link(HWND window, LPCSTR verb, LPCSTR target, LPCSTR, LPCSTR, int show, void* context) {
  // The context is the vector given at registration. Verb and target are copied into strings, so
  // the entries do not depend on the caller's pointers, and a null verb is stored as "".
  static_cast<std::vector<OpenedLink>*>(context)->push_back({window, verb != nullptr ? verb : "", target, show});
  // 33 is the lowest result that counts as started, and the test checks that it comes back
  // unchanged.
  return static_cast<HINSTANCE>(33);
}

TEST(StartPrograms, ARecorderTakesTheOpenersPlace) {
  std::vector<OpenedLink> opened;
  zwin_test_link_opener(&record_link, &opened);
  ScopedPath path(ztest::native("C:\\Empty"));
  EXPECT_EQ(static_cast<int>(ShellExecuteA(0, "open", "https://example.com/", nullptr, nullptr, 0)), 33);
  // Unregistered before the assertions, since a failing ASSERT leaves the test and would leave the
  // recorder pointing at a dead vector.
  zwin_test_link_opener(nullptr, nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].window, 0u);
  EXPECT_EQ(opened[0].verb, "open");
  EXPECT_EQ(opened[0].target, "https://example.com/");
  EXPECT_EQ(opened[0].show, 0);
  EXPECT_LE(static_cast<int>(ShellExecuteA(0, "open", "https://example.com/", nullptr, nullptr, 0)), 32)
      << "the opener is back (and there is none on this PATH)";
}

}  // namespace
