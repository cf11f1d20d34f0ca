// Osprey.zpm's messages against the scripted board's log: what the module
// answers itself, what it forwards (ids moved into the board's group), and
// what it reads on creation.

#include "module_fixture.h"

namespace {

using ospreytest::ModuleTest;

// Sends messages to the module and compares the status returned with the lines the board logged,
// which shows whether a message was answered by the module, forwarded, or replaced by another.
// Most cases run without open(), so no hub exists and errors are not turned into traps. Tests that
// need the hub call open(), which also empties both logs. A test that creates several modules
// destroys each one and sets module_ to 0 before the next.
class ModuleMessages : public ModuleTest {};

TEST_F(ModuleMessages, ThePrivateSizeNeedsAPointerAndFourBytes) {
  module();
  DWORD size = 0;
  // The two faults have separate codes: a null pointer with the right size gives -32502, a good
  // pointer with two bytes gives -32506.
  EXPECT_EQ(call(ZPM_MSG_PRIVATE_SIZE, 0, 0, 0, 4), -32502);
  EXPECT_EQ(call(ZPM_MSG_PRIVATE_SIZE, 0, 0, reinterpret_cast<DWORD_PTR>(&size), 2), -32506);
  EXPECT_EQ(call(ZPM_MSG_PRIVATE_SIZE, 0, 0, reinterpret_cast<DWORD_PTR>(&size), 4), 0);
  EXPECT_GT(size, 500u);
  EXPECT_TRUE(log().empty());
}

TEST_F(ModuleMessages, ActiveDialogValuesTheBoardCannotShowAreRefused) {
  module();
  struct Case {
    DWORD value;
    ZERR status;
    bool forwarded;
  };
  const Case cases[] = {{0, 0, true}, {1, -33, false}, {2, 0, true}, {3, 0, true}, {4, 0, true}, {5, -33, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Emptied for each case, so a refused value shows as an empty log and a forwarded one as a
    // single line.
    clear_log();
    EXPECT_EQ(call(ZPM_MSG_SET, ZPM_SET_ACTIVE_DIALOG, 0, c.value, 4), c.status);
    const std::vector<std::string> expected =
        c.forwarded ? std::vector<std::string>{"set 800a 0 " + std::to_string(c.value) + " 4"} : std::vector<std::string>{};
    EXPECT_EQ(log(), expected);
  }
}

TEST_F(ModuleMessages, WithTheCorrectionDialogActiveTheDialogMessageNeverReachesTheBoard) {
  module();  // not opened: no hub runs
  ASSERT_EQ(call(ZPM_MSG_SET, ZPM_SET_ACTIVE_DIALOG, 0, 2, 4), 0);
  clear_log();
  EXPECT_EQ(call(ZPM_MSG_DIALOG, 0, 0, 0, 0), 0);
  // With dialog 2 active and no hub, the board gets command 453 in place of the dialog message;
  // with dialog 0 the message itself goes through.
  EXPECT_EQ(log(), (std::vector<std::string>{"command 453"}));
  ASSERT_EQ(call(ZPM_MSG_SET, ZPM_SET_ACTIVE_DIALOG, 0, 0, 4), 0);
  clear_log();
  EXPECT_EQ(call(ZPM_MSG_DIALOG, 0, 0, 0, 0), 0);
  EXPECT_EQ(log(), (std::vector<std::string>{"dialog"}));
}

TEST_F(ModuleMessages, TheCorrectionDialogIsTheHubsWhenItRuns) {
  plugins("[tabdlg]\r\nReturnCode=1\r\n");
  module();
  open();
  ASSERT_EQ(call(ZPM_MSG_SET, ZPM_SET_ACTIVE_DIALOG, 0, 2, 4), 0);
  EXPECT_EQ(call(ZPM_MSG_DIALOG, 0, 0, 0, 0), 0);
  EXPECT_EQ(plugin_log_of("tabdlg Show").size(), 2u);  // shown and hidden
}

TEST_F(ModuleMessages, GetsAndSetsGoToTheBoardExceptTheModulesOwnLibrary) {
  module();
  DWORD value = 0;
  EXPECT_EQ(call(ZPM_MSG_GET, ZPM_SET_PROCESS_DLL, 0, reinterpret_cast<DWORD_PTR>(&value), 4), 0);
  EXPECT_NE(value, 0u);
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(call(ZPM_MSG_GET, ZPM_SET_IMAGE, 0, reinterpret_cast<DWORD_PTR>(&value), 4), 0);
  EXPECT_EQ(call(ZPM_MSG_GET, 0x0001, -1, reinterpret_cast<DWORD_PTR>(&value), 4), 0);
  const std::string ini = "other.ini";
  // The size counts the terminating null as well, hence the + 1.
  call(ZPM_MSG_SET, ZPM_SET_INI_FILE, 0, reinterpret_cast<DWORD_PTR>(ini.c_str()), static_cast<DWORD>(ini.size() + 1));
  const std::vector<std::string> lines = log();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "get 800b 0 4");
  EXPECT_EQ(lines[1], "get 0001 -1 4");
  // Only the first 11 characters are compared, up to the space after the index, because the
  // pointer and size that follow are not fixed.
  EXPECT_EQ(lines[2].substr(0, 11), "set 8014 0 ");  // the frame's own setting reaches the board too
}

TEST_F(ModuleMessages, ASecondStopRequestOfABatchStaysWithTheModule) {
  module();
  EXPECT_EQ(command(ZPM_CMD_STOP), 0);
  EXPECT_EQ(command(ZPM_CMD_STOP), 0);
  // Both stops return 0, but a single 6 reaches the board, so the caller cannot tell from the
  // status that the second was held back.
  EXPECT_EQ(commands(), (std::vector<int>{6}));
  EXPECT_EQ(command(ZPM_CMD_LOAD), 0);  // answered by the module
  EXPECT_EQ(commands(), (std::vector<int>{6}));
}

TEST_F(ModuleMessages, AUserModeStopOfTheBoardComesBackAsCancelled) {
  script("[Commands]\r\n4=-610\r\n11=-38\r\n");
  module();  // no hub: every error passes through
  // The board's -610 becomes -52 on the way out, while the -38 of command 11 is returned
  // unchanged.
  EXPECT_EQ(command(4), -52);
  EXPECT_EQ(command(11), -38);
  EXPECT_EQ(commands(), (std::vector<int>{4, 11}));
}

TEST_F(ModuleMessages, TheBatchEndReachesTheBoardTwice) {
  module();
  EXPECT_EQ(command(ZPM_CMD_DISK_JOB_END), 0);
  EXPECT_EQ(commands(), (std::vector<int>{12, 12}));
}

TEST_F(ModuleMessages, TheStopModeComesFromTheUsersSettings) {
  plugins("[tabdlg]\r\nReturnCode=1\r\n");
  struct Case {
    int stop_mode;    // -1: no key, -2: the key without the value
    DWORD trap_mode;  // what the first page's preparation writes
  };
  // The stop mode is mapped, not copied: 3 gives trap mode 2 and 2 gives 3. A missing key ends in
  // trap mode 0, as stop mode 1 does, while a key without the value gives 1.
  const Case cases[] = {{-1, 0}, {-2, 1}, {3, 2}, {2, 3}, {1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop_mode);
    // Removes the value left by the previous case; without this the -1 and -2 cases would read an
    // old stop mode.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Zivra\\Osprey\\1.0\\Settings");
    if (c.stop_mode >= 0) stop_mode(static_cast<DWORD>(c.stop_mode));
    if (c.stop_mode == -2) {
      HKEY key = 0;
      RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zivra\\Osprey\\1.0\\Settings", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr);
      RegCloseKey(key);
    }
    module();
    open();  // modes 0 and 2 show the Mode Stop trap after the page
    EXPECT_EQ(command(ZPM_CMD_PROCESS), 0);
    // open() emptied the log, so this expects exactly one write of the trap mode for the page.
    EXPECT_EQ(sets_of("0819"), (std::vector<long>{static_cast<long>(c.trap_mode)}));
    EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    // TearDown destroys any handle that is not 0, so a stale one would be destroyed twice.
    module_ = 0;
  }
}

// The scheduler comes from [Defaults] ZPMPath, or by its bare name (found
// with the system's libraries) when the path is empty.
TEST_F(ModuleMessages, TheSchedulerIsLoadedFromTheModulePath) {
  ztest::write_file(ospreytest::windows_file("zpmwhelk.ini"), "[WHELK100_ZPM]\r\nbEnable=1\r\nProcessCount=0\r\n");
  struct Case {
    const char* path;
    ZERR status;
  };
  const std::string empty_folder = ztest::native("C:\\NOZPM");
  // The folder has to exist but hold no scheduler, so that the load from it fails with -31738.
  ztest::write_file(empty_folder + "/readme.txt", "");
  const Case cases[] = {{"", 0}, {"C:\\NOZPM", -31738}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ztest::write_file(ospreytest::windows_file("Zivra200.ini"), std::string("[Defaults]\r\nZPMPath=") + c.path +
                                                                   "\r\nFilterPath=" + ztest::output_dir() + "\r\n");
    // A local handle that TearDown does not know, so the test destroys it itself when creation
    // succeeded.
    ZPMHandle m = 0;
    EXPECT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/Osprey.zpm").c_str(), nullptr, &m), c.status);
    if (m != 0) {
      EXPECT_EQ(ZPM_ProcessDestroy(m), 0);
    }
  }
}

}  // namespace
