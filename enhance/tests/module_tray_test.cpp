// The tray icon of an open source: its menu's states, the profiles, the stop
// modes, the trap configuration program, the preview by double click, and
// the trap reload that message 1025 asks for.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include "module_fixture.h"

namespace {

using ospreytest::ModuleTest;

// The four stop modes have consecutive ids from kEveryPage, 32783 to 32786, so an id less
// kEveryPage is the StopMode value: 32786 stands for mode 3.
constexpr UINT kPreview = 32781, kReset = 32782, kConfigure = 32790, kEveryPage = 32783;

// Copied while the popup is open and compared after it has closed. checked_mode stays 0 if no mode
// is checked.
struct MenuState {
  bool preview_gray = false, reset_gray = false, configure_gray = false, profile_gray = false, mode_gray = false;
  UINT checked_mode = 0;
  std::vector<std::string> profiles;  // "*" marks the checked one
  bool operator==(const MenuState&) const = default;
};

// gtest prints both sides of a failed EXPECT_EQ with this; the five gray digits follow the order
// of the fields.
std::ostream& operator<<(std::ostream& out, const MenuState& s) {
  out << "gray " << s.preview_gray << s.reset_gray << s.configure_gray << s.profile_gray << s.mode_gray << " mode "
      << s.checked_mode << " profiles";
  for (const std::string& p : s.profiles) out << " " << p;
  return out;
}

bool gray(HMENU menu, UINT item, UINT flags) { return (GetMenuState(menu, item, flags) & MF_GRAYED) != 0; }

MenuState read_menu(HMENU popup) {
  MenuState s;
  s.preview_gray = gray(popup, kPreview, MF_BYCOMMAND);
  s.reset_gray = gray(popup, kReset, MF_BYCOMMAND);
  s.configure_gray = gray(popup, kConfigure, MF_BYCOMMAND);
  // Positions count from zero. Item 2 opens the submenu of profiles, so it is asked for by its
  // place and not by a command id.
  s.profile_gray = gray(popup, 2, MF_BYPOSITION);
  s.mode_gray = gray(popup, 4, MF_BYPOSITION);
  for (UINT id = kEveryPage; id <= kEveryPage + 3; ++id) {
    if ((GetMenuState(popup, id, MF_BYCOMMAND) & MF_CHECKED) != 0) s.checked_mode = id;
  }
  const HMENU profiles = GetSubMenu(popup, 2);
  // With no entries in the submenu the list stays empty, which is what the busy worker's case
  // expects.
  for (int i = 0; i < GetMenuItemCount(profiles); ++i) {
    char name[64] = "";
    GetMenuStringA(profiles, static_cast<UINT>(i), name, sizeof name, MF_BYPOSITION);
    const UINT state = GetMenuState(profiles, static_cast<UINT>(i), MF_BYPOSITION);
    // A profile's id is 0xF000 plus its place in the list, so a test that chooses 0xF002 takes the
    // third entry.
    EXPECT_EQ(GetMenuItemID(profiles, i), 0xF000u + static_cast<UINT>(i));
    EXPECT_EQ((state & MF_GRAYED) != 0, s.profile_gray) << name;
    s.profiles.push_back(std::string((state & MF_CHECKED) != 0 ? "*" : "") + name);
  }
  return s;
}

class ModuleTray : public ModuleTest {
 protected:
  // The two brightness values differ so that the number reaching the board tells which profile was
  // applied.
  void SetUp() override {
    ModuleTest::SetUp();
    ztest::write_file(ospreytest::windows_file("Day.cps"), "[UI Settings]\r\nBrightness=40\r\n");
    ztest::write_file(ospreytest::windows_file("Night.cps"), "[UI Settings]\r\nBrightness=77\r\n");
  }
  HWND tray() {
    const auto icons = zwin::automation::notify_icons();
    // Zero unless exactly one icon is present, so a click is not sent to one picked by chance.
    return icons.size() == 1 ? icons[0].window : 0;
  }
  // Right-clicks the icon; the menu as shown, choosing `choice`.
  MenuState pop_up(UINT choice = 0) {
    MenuState seen;
    // Plays the user's part: it reads the popup while it is open, then returns the command id to
    // choose, 0 for none.
    zwin::automation::set_popup_menu_policy([&](HMENU popup) {
      seen = read_menu(popup);
      return choice;
    });
    EXPECT_TRUE(zwin::automation::notify_icon_event(tray(), 1, WM_RBUTTONUP));
    zwin::automation::settle();
    return seen;
  }
};

// Each case also has its own stop mode, so the check mark is compared at three places: modes 1, 3
// and 2 give ids 32784, 32786 and 32785.
TEST_F(ModuleTray, TheMenuGraysWhatCannotRunNow) {
  struct Case {
    const char* name;
    const char* board;
    bool worker_busy;  // the correction dialog shown on the hub's worker
    DWORD stop_mode;
    bool gray;
  };
  const Case cases[] = {
      {"idle", "", false, 1, false},
      {"job running", "[Values]\r\nbScanJobStarted=1\r\n", false, 3, true},
      {"dialog shown", "", true, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    use_worker(c.worker_busy);
    // Has to come before module(), because the scripted board reads its script once, when it is
    // created.
    script(std::string(c.board) + "[Page]\r\nWidth=64\r\nHeight=32\r\n");
    plugins("[tabdlg]\r\nSteps=sleep:400\r\nReturnCode=1\r\n");
    stop_mode(c.stop_mode);
    module();
    open();
    MenuState seen;
    if (c.worker_busy) {
      zwin::automation::set_popup_menu_policy([&](HMENU popup) {
        seen = read_menu(popup);
        return kPreview;  // refused while the worker is busy
      });
      const HWND window = tray();
      std::thread clicker([window] {
        // 150 ms falls inside the 400 ms the plugin sleeps, so the click arrives while the dialog
        // still occupies the worker. It needs a thread of its own because the test's thread is
        // then in the dialog call.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        PostMessageA(window, 0x8064, 1, WM_RBUTTONUP);
      });
      ASSERT_EQ(call(ZPM_MSG_SET, ZPM_SET_ACTIVE_DIALOG, 0, 2, 4), 0);
      EXPECT_EQ(call(ZPM_MSG_DIALOG, 0), 0);
      // Joined before settle(), so the click is certainly posted by the time the messages are
      // handled and `seen` is compared.
      clicker.join();
      zwin::automation::settle();
      EXPECT_EQ(log_of("command 453").size(), 1u);  // the dialog's own, not a second preview
      EXPECT_EQ(plugin_log_of("tabdlg Show 1").size(), 1u);
    } else {
      seen = pop_up();
    }
    MenuState expected;
    expected.preview_gray = expected.reset_gray = expected.configure_gray = expected.profile_gray =
        expected.mode_gray = c.gray;
    expected.checked_mode = kEveryPage + c.stop_mode;
    // A running job grays the profiles but still lists them; with the worker busy the list is
    // expected to be empty.
    if (!c.worker_busy) expected.profiles = {"Day", "*Default settings", "Night"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(command(ZPM_CMD_CLOSE_SOURCE), 0);
    // Destroyed in each round so that the next case's script is read by a newly created board.
    EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    module_ = 0;
  }
}

TEST_F(ModuleTray, AProfileChosenBecomesActiveAndReachesTheBoard) {
  module();
  open();
  const MenuState before = pop_up(0xF002);  // Night
  ASSERT_EQ(before.profiles.size(), 3u);
  EXPECT_EQ(before.profiles[2], "Night");
  // 77 is the Brightness in Night.cps, and 080c is the board's dwWrenBrightness. Comparing the
  // whole list also shows that it was set just once.
  EXPECT_EQ(sets_of("080c"), (std::vector<long>{77}));
  EXPECT_EQ(pop_up().profiles, (std::vector<std::string>{"Day", "Default settings", "*Night"}));
}

TEST_F(ModuleTray, AModeChosenIsStoredAndRulesTheNextPage) {
  module();
  open();
  pop_up(kEveryPage + 3);
  EXPECT_EQ(read_dword(HKEY_CURRENT_USER, "Software\\Zivra\\Osprey\\1.0\\Settings", "StopMode"), 3u);
  EXPECT_EQ(pop_up().checked_mode, kEveryPage + 3);
  EXPECT_EQ(command(ZPM_CMD_PROCESS), 0);
  // The board's number differs from the stored one: StopMode 3 arrives as nWrenTrapMode 2.
  EXPECT_EQ(sets_of("0819"), (std::vector<long>{2}));
}

TEST_F(ModuleTray, ConfigureStartsTheTrapProgramFromItsFolder) {
  const std::string program = ztest::native("C:\\Trap Apps\\TrapConfig.exe");
  const std::string out = ztest::native("C:\\Trap Apps\\started.txt");
  ztest::write_file(program, "#!/bin/sh\necho \"$0 $#\" >> \"$(dirname \"$0\")/started.txt\"\n");
  ::chmod(program.c_str(), 0755);
  module();
  open();
  const char* key = "Software\\Zivra\\Osprey\\1.0\\ErrorAppPath";
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
  pop_up(kConfigure);  // no key: nothing
  // The folder is registered without and with a trailing backslash; both must lead to the same
  // program path.
  for (const char* folder : {"C:\\Trap Apps", "C:\\Trap Apps\\"}) {
    HKEY k = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // A null name writes the key's default value, and the size counts the terminator, as REG_SZ
    // data requires.
    RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), static_cast<DWORD>(strlen(folder) + 1));
    RegCloseKey(k);
    pop_up(kConfigure);
  }
  std::string lines;
  // The program runs on its own, so its output is polled for up to about 4 seconds, ending early
  // once both lines are there.
  for (int i = 0; i < 400 && std::count(lines.begin(), lines.end(), '\n') < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lines = ztest::file_exists(out) ? ztest::read_file(out) : "";
  }
  EXPECT_EQ(lines, program + " 0\n" + program + " 0\n");
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
}

TEST_F(ModuleTray, DoubleClickingTheIconPreviewsLikeTheMenu) {
  struct Case {
    const char* board;
    size_t shown;
  };
  // With a job started, neither the double click nor the menu item may show the preview, hence the
  // count 0.
  const Case cases[] = {{"", 1}, {"[Values]\r\nbScanJobStarted=1\r\n", 0}};
  plugins("[tabdlg]\r\nReturnCode=1\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    script(std::string(c.board) + "[Page]\r\nWidth=64\r\nHeight=32\r\n");
    module();
    open();
    EXPECT_TRUE(zwin::automation::notify_icon_event(tray(), 1, WM_LBUTTONDBLCLK));
    zwin::automation::settle();
    EXPECT_EQ(log_of("command 453").size(), c.shown);
    EXPECT_EQ(plugin_log_of("tabdlg Show 1").size(), c.shown);
    // Both logs are emptied so that the counts below belong to the menu's choice alone and not to
    // the double click.
    clear_log();
    clear_plugin_log();
    pop_up(kPreview);  // the menu's item, where it is enabled
    EXPECT_EQ(log_of("command 453").size(), c.shown);
    EXPECT_EQ(plugin_log_of("tabdlg Show 1").size(), c.shown);
    EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    module_ = 0;
  }
}

TEST_F(ModuleTray, ResetReloadsTheSourceAndUpdatesTheHub) {
  module();
  open();
  pop_up(kReset);
  EXPECT_EQ(commands(), (std::vector<int>{452}));
}

// The real TrapConfig.exe started by "Configure...", shown on the X server
// that trayconfig_display_test.sh runs and drives with the mouse and keys:
// Missing Corner's threshold 25 typed and saved. Its 1025 makes the module
// read the traps again and the next page goes on with the new value. Runs
// only under that script.
TEST_F(ModuleTray, ConfigureStartsTrapConfigWhoseSaveReachesTheNextPage) {
  if (std::getenv("ZV_TRAYCONFIG_ON_X") == nullptr) GTEST_SKIP() << "run by trayconfig_display_test.sh";
  const std::string program = ztest::native("C:\\Trap Apps\\TrapConfig.exe");
  ztest::write_file(program, "");  // makes the folder; the program is a link to the one built
  ::remove(program.c_str());
  // symlink() fails on an existing name, which is why the placeholder file is removed first.
  ASSERT_EQ(::symlink((ztest::output_dir() + "/TrapConfig.exe").c_str(), program.c_str()), 0);
  std::string output;
  ASSERT_EQ(ztest::run_program({ZV_REGSVR32, "/s", ztest::output_dir() + "/OspreyTraps.dll"}, &output), 0) << output;
  script("[Page]\r\nWidth=64\r\nHeight=32\r\n");
  module();
  open();
  HKEY k = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zivra\\Osprey\\1.0\\ErrorAppPath", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  const char folder[] = "C:\\Trap Apps";
  RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), sizeof folder);
  RegCloseKey(k);
  // Drops what opening the source logged, so that the wait below ends only on a set of 0806 made
  // after this point.
  clear_log();
  ::setenv("ZIVRA_DISPLAY", "x11", 1);  // for the program started; this process keeps its display
  pop_up(kConfigure);
  ::unsetenv("ZIVRA_DISPLAY");
  // Waits at least 60 seconds before giving up. settle() runs in each round because the 1025 is
  // handled in this process.
  for (int i = 0; i < 6000 && sets_of("0806").empty(); ++i) {
    zwin::automation::settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(sets_of("0806"), (std::vector<long>{25}));
  clear_log();
  EXPECT_EQ(command(ZPM_CMD_PROCESS), 0);
}

// The trap configuration program saves the traps and posts 1025 to the
// window it finds by class and title.
TEST_F(ModuleTray, AnotherProgramsMessage1025ReloadsTheTraps) {
  traps("Trap-BlankPage=1\r\n");
  module();
  open();
  // Value 1 causes no set of 0822 on opening, so one found later comes from the reload with value
  // 2.
  EXPECT_TRUE(log_of("set 0822").empty());
  // The peer program is waited for on another thread, which leaves this one free to keep handling
  // its window's messages.
  auto poster = std::async(std::launch::async, [] {
    return ztest::run_program({ZV_WINDOW_PEER, "post", "OspreyTrayWindowClass", "Clearvane Tray Window", "1025",
                               "C:\\WINDOWS\\Default traps.cts", "[Actions]\r\nTrap-BlankPage=2\r\n"});
  });
  while (poster.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) zwin::automation::settle();
  EXPECT_EQ(poster.get(), 0);
  for (int i = 0; i < 200 && log_of("set 0822").empty(); ++i) {
    zwin::automation::settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Stops the test here if nothing arrived, since back() on an empty list is undefined.
  ASSERT_FALSE(log_of("set 0822").empty());
  EXPECT_EQ(log_of("set 0822").back(), "set 0822 0 1 4");  // Return: the board checks for blank pages
}

}  // namespace
