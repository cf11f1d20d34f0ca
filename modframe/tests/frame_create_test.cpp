// Creating and destroying process-module instances: paths, entries, the
// section name, and failures that must leave nothing behind.

#include <filesystem>

#include "zpm_test_support.h"

namespace {

using namespace zpmtest;

// Checks what the frame fills in when only a file name is given: the default entry name, the INI
// file, and a section made from the file name with its dot turned into an underscore.
TEST(FrameCreate, AModuleLoadedByBareNameHasItsFrameSettings) {
  ZPMHandle module = create("TESTPAGE.ZPM");
  ASSERT_NE(module, 0u);
  EXPECT_EQ(ZPM_ValidateHandle(module), 0);
  EXPECT_EQ(text_of(module, ZPM_SET_FILENAME), "TESTPAGE.ZPM");
  EXPECT_EQ(text_of(module, ZPM_SET_PROCESS_PROC, 40), "ZPM_ProcessProc");
  EXPECT_EQ(text_of(module, ZPM_SET_INI_FILE), "ZPM.INI");
  EXPECT_EQ(text_of(module, ZPM_SET_INI_SECTION, 40), "TESTPAGE_ZPM");
  EXPECT_EQ(dword_of(module, ZPM_SET_MAX_SETTINGS), 10u);
  EXPECT_NE(dword_of(module, ZPM_SET_PROCESS_DLL), 0u);
  // The setting holds the library's own module handle, not a private number of the frame.
  EXPECT_EQ(dword_of(module, ZPM_SET_PROCESS_DLL), GetModuleHandleA("TESTPAGE.ZPM"));
  EXPECT_EQ(dword_of(module, ZPM_SET_DIALOG_UNIT_PREF), 4u);
  EXPECT_EQ(text_of(module, ZPM_SET_DESCRIPTION, 80), "Test Page Zivra Process Module DLL");
  EXPECT_EQ(ZPM_ProcessDestroy(module), 0);
}

// Where a module is loaded from, and the INI section it gets.
struct SectionCase {
  std::string copyTo;  // Windows path the library is copied to ("" loads it where it was built)
  std::string path;    // path given to ZPM_ProcessCreate
  // Expected section name, in the letter case of the given path.
  std::string section;
};

TEST(FrameCreate, TheSectionIsTheLastPathComponentWithUnderscores) {
  // The 46 letters and ".ZPM" make a file name of 50 characters. The section keeps the first 39,
  // so the expected text is 39 letters with no trace of the extension.
  const std::string fifty(46, 'A');
  const SectionCase cases[] = {
      {"D:\\a.b\\TEST.X.ZPM", "D:\\a.b\\TEST.X.ZPM", "TEST_X_ZPM"},
      {"C:\\MODULES\\SAMPLE.ZPM", "c:/modules/sample.zpm", "sample_zpm"},
      {"C:\\MODULES\\" + fifty + ".ZPM", "C:\\MODULES\\" + fifty + ".ZPM", fifty.substr(0, 39)},
      {"", "TESTPAGE.ZPM", "TESTPAGE_ZPM"},
      {"", module_path("TESTPAGE.ZPM"), "TESTPAGE_ZPM"},
  };
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.path);
    if (!c.copyTo.empty()) {
      std::filesystem::path target = ztest::native(c.copyTo);
      std::filesystem::create_directories(target.parent_path());
      // copy_file fails when the target already exists, so each case that copies needs a target
      // path of its own.
      std::filesystem::copy_file(module_path("TESTPAGE.ZPM"), target);
    }
    ZPMHandle module = create(c.path);
    ASSERT_NE(module, 0u);
    EXPECT_EQ(text_of(module, ZPM_SET_INI_SECTION, 40), c.section);
    // The file name setting keeps the path exactly as given, slashes and case included.
    EXPECT_EQ(text_of(module, ZPM_SET_FILENAME), c.path);
    EXPECT_EQ(ZPM_ProcessDestroy(module), 0);
  }
}

// The differing description shows that messages really go to the named entry; the stored name
// alone would not prove that.
TEST(FrameCreate, AnEntryNameIsLookedUpAsGiven) {
  ZPMHandle module = create("TESTPAGE.ZPM", "AltProcessProc");
  ASSERT_NE(module, 0u);
  EXPECT_EQ(text_of(module, ZPM_SET_PROCESS_PROC, 40), "AltProcessProc");
  EXPECT_EQ(text_of(module, ZPM_SET_DESCRIPTION, 80), "Alternate entry");
  EXPECT_EQ(ZPM_ProcessDestroy(module), 0);
}

// Arguments that ZPM_ProcessCreate refuses, and what it answers.
struct BadCreate {
  const char* name;
  const char* path;
  const char* entry;
  // Passes null in place of the address that receives the handle.
  bool nullOut;
  ZERR status;
};

TEST(FrameCreate, BadArgumentsAndMissingEntriesLeaveNothingLoaded) {
  const BadCreate cases[] = {
      {"null path", nullptr, nullptr, false, ZERR_BAD_POINTER},
      {"null out", "TESTPAGE.ZPM", nullptr, true, ZERR_BAD_POINTER},
      {"empty path", "", nullptr, false, ZPM_ERR_BAD_FILE},
      {"empty entry", "TESTPAGE.ZPM", "", false, ZERR_BAD_POINTER},
      {"missing file", "NOSUCH.ZPM", nullptr, false, -31738},
      {"no entry at all", "NOENTRY.ZPM", nullptr, false, ZPM_ERR_NO_ENTRY},
      {"missing named entry", "TESTPAGE.ZPM", "MyProc", false, ZPM_ERR_NO_ENTRY},
  };
  // Taken before the first case and compared after the last, so a leak in one case shows up only
  // at the end, without its name.
  const DWORD handles = zwin_handle_count();
  for (const BadCreate& c : cases) {
    SCOPED_TRACE(c.name);
    // A value no case expects back, so a handle set to 0 can be told from one left alone.
    ZPMHandle module = 0xBAD;
    EXPECT_EQ(ZPM_ProcessCreate(c.path, c.entry, c.nullOut ? nullptr : &module), c.status);
    // The handle must be 0 only when path and entry are both usable as text, which leaves the
    // missing file and the two missing entries. For the other cases the test makes no demand on
    // it.
    if (!c.nullOut && c.path != nullptr && *c.path != '\0' && (c.entry == nullptr || *c.entry != '\0')) {
      EXPECT_EQ(module, 0u);
    }
    // A library loaded just to look for its entry must be unloaded again when the entry is
    // missing.
    EXPECT_EQ(GetModuleHandleA("TESTPAGE.ZPM"), 0u);
    EXPECT_EQ(GetModuleHandleA("NOENTRY.ZPM"), 0u);
  }
  EXPECT_EQ(zwin_handle_count(), handles);
}

// A module whose create fails still gets its destroy message, so a destroy handler has to cope
// with an instance that was only partly set up.
TEST(FrameCreate, AFailedCreateStillDestroysAndLeavesNothing) {
  Trace trace;
  const DWORD handles = zwin_handle_count();
  ::setenv("ZVTEST_FAIL_CREATE", "1", 1);
  ZPMHandle module = 0xBAD;
  EXPECT_EQ(ZPM_ProcessCreate("TESTFAIL.ZPM", nullptr, &module), ZERR_BAD_DATA);
  ::unsetenv("ZVTEST_FAIL_CREATE");
  EXPECT_EQ(module, 0u);
  // The whole trace is compared, so a second destroy would fail here as well.
  EXPECT_EQ(trace.lines(), std::vector<std::string>{"fail destroy"});
  EXPECT_EQ(GetModuleHandleA("TESTFAIL.ZPM"), 0u);
  EXPECT_EQ(zwin_handle_count(), handles);  // no table, block or instance token left
}

// Two instances share one library, which must stay loaded until the second is destroyed. The ended
// handle is refused by validation, by another destroy and by a get.
TEST(FrameCreate, DestroyUnloadsAndEndsTheHandle) {
  Trace trace;
  ZPMHandle module = create("TESTPAGE.ZPM");
  ZPMHandle second = create("TESTPAGE.ZPM");
  EXPECT_EQ(ZPM_ProcessDestroy(module), 0);
  EXPECT_NE(GetModuleHandleA("TESTPAGE.ZPM"), 0u);  // the second instance holds it
  EXPECT_EQ(ZPM_ValidateHandle(module), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZPM_ProcessDestroy(module), ZERR_BAD_HANDLE);
  DWORD value = 0;
  EXPECT_EQ(get_dword(module, ZPM_SET_MAX_SETTINGS, &value), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZPM_ProcessDestroy(second), 0);
  EXPECT_EQ(GetModuleHandleA("TESTPAGE.ZPM"), 0u);
  // Three destroy calls were made, but the refused one must not reach the module, hence two
  // entries.
  EXPECT_EQ(trace.lines_of("destroy").size(), 2u);

  // Zero and a number that was never handed out get the same answer as an ended handle.
  EXPECT_EQ(ZPM_ValidateHandle(0), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZPM_ValidateHandle(0x12345), ZERR_BAD_HANDLE);
}

}  // namespace
