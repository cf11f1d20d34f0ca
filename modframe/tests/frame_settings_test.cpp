// Settings through the frame: the module's own table first, the frame's
// second, defaults, and INI save and load of the module's own settings only.

#include <algorithm>
#include <cstring>

#include "win/profile.h"
#include "zpm_test_support.h"

namespace {

using namespace zpmtest;

// Gives each test a fresh module, so settings changed in one do not carry over. TearDown expects
// its destroy to succeed, so a test must not destroy module_ itself.
class FrameSettings : public testing::Test {
 protected:
  void SetUp() override { module_ = create("TESTPAGE.ZPM"); }
  void TearDown() override { EXPECT_EQ(ZPM_ProcessDestroy(module_), 0); }
  ZPMHandle module_ = 0;
};

// A set of one setting, what it answers and what a get then reads.
struct SetCase {
  const char* name;
  DWORD id;
  DWORD value;
  ZERR status;
  // What a get reads afterwards, also when the set was refused.
  DWORD readBack;
};

// The cases share one module and run in order, so their order matters. The preference 8 lies
// outside the bits of 0x7 and is refused, and the 7 read back is what the case before it stored. A
// refused set leaves the old value standing.
TEST_F(FrameSettings, SetsReachTheRightTableWithItsChecks) {
  const SetCase cases[] = {
      {"module setting", 1, 8, 0, 8},
      {"module read-only setting", ZPM_SET_VERSION, 5, -11, 0x10000},
      {"frame read-only setting", ZPM_SET_MAX_SETTINGS, 3, -11, 10},
      {"frame setting without INI", ZPM_SET_PRIVATE_SET_BASE, 0x2000, 0, 0x2000},
      {"unit preference 0", ZPM_SET_DIALOG_UNIT_PREF, 0, 0, 0},
      {"unit preference 7", ZPM_SET_DIALOG_UNIT_PREF, 7, 0, 7},
      {"unit preference outside 0x7", ZPM_SET_DIALOG_UNIT_PREF, 8, -33, 7},
      {"module range", ZPM_SET_ACTIVE_DIALOG, 2, -26, 1},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(set_dword(module_, c.id, c.value), c.status);
    EXPECT_EQ(dword_of(module_, c.id), c.readBack);
  }
  EXPECT_EQ(set_text(module_, ZPM_SET_FILENAME, "OTHER.ZPM"), -11);
  DWORD value = 0;
  // An id found in neither table is refused alike for get and set.
  EXPECT_EQ(get_dword(module_, 0x7777, &value), ZERR_BAD_ID);
  EXPECT_EQ(set_dword(module_, 0x7777, 1), ZERR_BAD_ID);
}

// Setting 1 goes from 8 back to its default 1, while the title, which lives in the frame's table,
// survives the command.
TEST_F(FrameSettings, DefaultsRestoreTheModulesOwnSettings) {
  ASSERT_EQ(set_dword(module_, 1, 8), 0);
  ASSERT_EQ(set_text(module_, ZPM_SET_DIALOG_TITLE, "Page"), 0);
  EXPECT_EQ(command(module_, ZPM_CMD_DEFAULTS), 0);
  EXPECT_EQ(dword_of(module_, 1), 1u);
  EXPECT_EQ(text_of(module_, ZPM_SET_DIALOG_TITLE, 80), "Page");  // frame settings are not the module's defaults
}

TEST_F(FrameSettings, SaveWritesOnlyTheModulesOwnSettings) {
  ASSERT_EQ(set_dword(module_, 1, 6), 0);
  // The title and the set base are given values of their own, so their absence from the file
  // cannot be put down to having nothing to save.
  ASSERT_EQ(set_text(module_, ZPM_SET_DIALOG_TITLE, "Page"), 0);
  ASSERT_EQ(set_dword(module_, ZPM_SET_PRIVATE_SET_BASE, 0x300), 0);
  // Redirects the save; the last check then makes sure the usual ZPM.INI was not created as well.
  ASSERT_EQ(set_text(module_, ZPM_SET_INI_FILE, "Pages.ini"), 0);
  ASSERT_EQ(command(module_, ZPM_CMD_SAVE), 0);

  char keys[2048] = {};
  // A null key name asks for all the key names of the section, each ended by a zero byte.
  DWORD length = GetPrivateProfileStringA("TESTPAGE_ZPM", nullptr, "", keys, sizeof keys, "Pages.ini");
  std::vector<std::string> names;
  // Steps over each name and its zero: "dwDigit" takes 8 bytes. The returned length leaves out the
  // extra zero that closes the list, so the loop ends after the last name.
  for (const char* p = keys; p < keys + length; p += std::strlen(p) + 1) names.emplace_back(p);
  EXPECT_NE(std::find(names.begin(), names.end(), "dwDigit"), names.end());
  // Ten names, as many as ZPM_SET_MAX_SETTINGS counts for this module.
  for (const char* frame : {"szZPMFilename", "szZPMProcessProc", "uMaxSettings", "hProcessDll", "szIniFilename",
                            "szIniSectionname", "dwfDialogUnitPref", "szDialogTitle", "hAttributeStore",
                            "dwPrivateSetBase"}) {
    EXPECT_EQ(std::find(names.begin(), names.end(), frame), names.end()) << frame;
  }
  char text[16] = "";
  GetPrivateProfileStringA("TESTPAGE_ZPM", "dwDigit", "", text, sizeof text, "Pages.ini");
  EXPECT_STREQ(text, "6");
  EXPECT_FALSE(ztest::file_exists(ztest::native("C:\\WINDOWS\\ZPM.INI")));
}

// The file also holds a digit in another section and two frame settings in the module's own
// section. The load must take 4 rather than 3, and leave the title empty and the set base 0.
TEST_F(FrameSettings, LoadReadsTheModulesSectionOfItsFile) {
  ztest::write_file(ztest::native("C:\\WINDOWS\\ZPM.INI"),
                    "[Elsewhere]\r\ndwDigit=3\r\n[TESTPAGE_ZPM]\r\ndwDigit=4\r\ndwOption5=9\r\n"
                    "szDialogTitle=From file\r\ndwPrivateSetBase=77\r\n");
  ASSERT_EQ(command(module_, ZPM_CMD_LOAD), 0);
  EXPECT_EQ(dword_of(module_, 1), 4u);
  EXPECT_EQ(dword_of(module_, 5), 9u);
  EXPECT_EQ(text_of(module_, ZPM_SET_DIALOG_TITLE, 80), "");
  EXPECT_EQ(dword_of(module_, ZPM_SET_PRIVATE_SET_BASE), 0u);

  // Changing the section setting alone redirects the next load, which now finds the 3.
  ASSERT_EQ(set_text(module_, ZPM_SET_INI_SECTION, "Elsewhere"), 0);
  ASSERT_EQ(command(module_, ZPM_CMD_LOAD), 0);
  EXPECT_EQ(dword_of(module_, 1), 3u);
}

// The two reserved messages are refused, but an unknown command or message is answered with 0. The
// scheduler's checked() relies on such an answer to recognise a live instance.
TEST_F(FrameSettings, MessagesTheFrameDoesNotServe) {
  EXPECT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_RESERVED_D, 0, 0, 0, 0), ZERR_UNSUPPORTED);
  EXPECT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_RESERVED_E, 0, 0, 0, 0), ZERR_UNSUPPORTED);
  EXPECT_EQ(command(module_, 77), 0);
  EXPECT_EQ(ZPM_CallProcessProc(module_, 0x1FFF, 0, 0, 0, 0), 0);
}

TEST(FrameWithoutTable, TheFrameTableServesAlone) {
  ::setenv("ZVTEST_NO_TABLE", "1", 1);
  // The variable matters only while the module is created, so it is removed straight afterwards
  // and does not reach later tests.
  ZPMHandle module = create("TESTPAGE.ZPM");
  ::unsetenv("ZVTEST_NO_TABLE");
  EXPECT_EQ(text_of(module, ZPM_SET_INI_FILE), "ZPM.INI");
  DWORD value = 0;
  EXPECT_EQ(get_dword(module, 1, &value), ZERR_BAD_ID);
  // Save and load have no module table to work on and say so, whereas restoring defaults succeeds
  // with nothing to restore.
  EXPECT_EQ(command(module, ZPM_CMD_SAVE), ZERR_UNSUPPORTED);
  EXPECT_EQ(command(module, ZPM_CMD_LOAD), ZERR_UNSUPPORTED);
  EXPECT_EQ(command(module, ZPM_CMD_DEFAULTS), 0);
  EXPECT_EQ(ZPM_ProcessDestroy(module), 0);
}

}  // namespace
