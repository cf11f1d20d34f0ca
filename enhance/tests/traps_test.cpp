// The trap map against WHELK100 and the scripted board: fields, the
// fallback to the unknown trap, the board writes, and the trap profile.

#include <fstream>
#include <sstream>

#include "osprey_fixture.h"
#include "setting_map.h"
#include "trap_map.h"

namespace {

using ospreytest::BoardTest;
using ospreytest::windows_file;

// Binary mode keeps the line ends as stored, so a profile is compared byte for byte. A fixture
// that cannot be opened gives an empty text, which then fails the comparison.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(ZV_OSPREY_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Traps : public BoardTest {
 protected:
  // Builds online (the second argument is the offline flag) and then empties the log, so a test
  // sees only the calls it causes itself.
  void build() {
    const ZPMHandle s = whelk();
    EXPECT_EQ(traps_.Build(s, false), 0);
    clear_log();
  }
  // A failed read is reported but does not end the test; the id and field in the message tell
  // which case of a table it was.
  LONG field(DWORD trap, LONG f) {
    LONG v = -1;
    EXPECT_EQ(traps_.GetField(trap, 0, f, &v), 0) << std::hex << trap << " field " << f;
    return v;
  }
  ZOspreyTrapMap traps_;
};

TEST_F(Traps, BuildingWritesEveryCheckToTheBoard) {
  // Built by hand, not with build(), which would clear the very log this test looks at.
  const ZPMHandle s = whelk();
  ASSERT_EQ(traps_.Build(s, false), 0);
  // Actions first, in trap id order, then thresholds; traps without a board
  // check write nothing.
  const std::vector<std::string> expected = {
      "set 0822 0 0 4",   // BlankPage: Ignore switches its check off
      "set 0813 0 1 4", "set 0811 0 1 4", "set 0805 0 1 4",
      "set 0823 0 10 4", "set 0814 0 40 4", "set 0812 0 40 4", "set 0806 0 2 4",
  };
  // The whole log is compared, not just its "set" lines, so this also shows that building reads
  // nothing from the board and writes in exactly this order.
  EXPECT_EQ(log(), expected);
}

TEST_F(Traps, FieldsAndTheirFallback) {
  build();
  struct Case {
    DWORD trap;
    LONG field;
    LONG value;
  };
  // The last three rows use ids without a trap of their own. They get the fields of Trap_Unknown,
  // such as its action 2, and 0x2FFFF shows that the fallback does not depend on the id being a
  // named one.
  const Case cases[] = {
      {Osprey_SettingID_Trap_FoldedCorner, 5, 0x17},  // Ignore, Return, Interactive, Intervention
      {Osprey_SettingID_Trap_FoldedCorner, 7, 3},
      {Osprey_SettingID_Trap_PaperJam, 1, 8},
      {Osprey_SettingID_Trap_ContrastTooLow, 2, 40},
      {Osprey_SettingID_Trap_ContrastTooLow, 6, 1},
      {Osprey_SettingID_Trap_HstCableNotConnected, 8, 0},
      {Osprey_SettingID_Trap_PaperTooLong, 1, 2},     // no trap of its own: Trap_Unknown's
      {Osprey_SettingID_Trap_PaperTooShort, 5, 2},
      {0x2FFFF, 8, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(field(c.trap, c.field), c.value) << std::hex << c.trap << " " << c.field;
  LONG v = 0;
  // Fields 3 and 4 are texts. GetField therefore refuses 3 just as it refuses 9, and GetText below
  // refuses the numeric field 1 with the same status.
  EXPECT_EQ(traps_.GetField(Osprey_SettingID_Trap_PaperJam, 0, 3, &v), ZERR_BAD_INDEX);
  EXPECT_EQ(traps_.GetField(Osprey_SettingID_Trap_PaperJam, 0, 9, &v), ZERR_BAD_INDEX);
  char text[256] = "";
  EXPECT_EQ(traps_.GetText(Osprey_SettingID_Trap_PaperJam, 0, 3, text, sizeof text), 0);
  EXPECT_STREQ(text, "Paper Jam");
  EXPECT_EQ(traps_.GetText(Osprey_SettingID_Trap_CoverOpen, 0, 4, text, sizeof text), 0);
  EXPECT_STREQ(text, "Close the scanner cover to resume scanning.");
  // The fallback covers numbers only: the same id gave an action through GetField above, but its
  // text is refused.
  EXPECT_EQ(traps_.GetText(Osprey_SettingID_Trap_PaperTooLong, 0, 3, text, sizeof text), ZERR_BAD_ID);
  EXPECT_EQ(traps_.GetText(Osprey_SettingID_Trap_PaperJam, 0, 1, text, sizeof text), ZERR_BAD_INDEX);
  EXPECT_TRUE(log().empty());
}

TEST_F(Traps, SettingAnActionSwitchesTheBoardsCheck) {
  build();
  struct Case {
    DWORD trap;
    LONG field;
    LONG value;
    std::vector<std::string> writes;
  };
  // For BlankPage, action 1 (Ignore) writes 0 to the check and action 4 writes 1, while the
  // threshold is passed on as it is. PaperJam has no check on the board, so its action is stored
  // and nothing is written.
  const Case cases[] = {
      {Osprey_SettingID_Trap_BlankPage, 1, 1, {"set 0822 0 0 4"}},
      {Osprey_SettingID_Trap_BlankPage, 1, 4, {"set 0822 0 1 4"}},
      {Osprey_SettingID_Trap_BlankPage, 2, 25, {"set 0823 0 25 4"}},
      {Osprey_SettingID_Trap_PaperJam, 1, 2, {}},
  };
  for (const Case& c : cases) {
    // Each row compares the whole log, so the writes of the row before must be gone.
    clear_log();
    EXPECT_EQ(traps_.SetField(c.trap, 0, c.field, c.value), 0);
    EXPECT_EQ(log(), c.writes) << std::hex << c.trap;
    EXPECT_EQ(field(c.trap, c.field), c.value);
  }
  // Field 5 can be read but not set. Setting also has no fallback: PaperTooLong reads as
  // Trap_Unknown, but a write to it is refused, so Trap_Unknown cannot be changed through another
  // trap's id.
  EXPECT_EQ(traps_.SetField(Osprey_SettingID_Trap_BlankPage, 0, 5, 1), ZERR_BAD_INDEX);
  EXPECT_EQ(traps_.SetField(Osprey_SettingID_Trap_PaperTooLong, 0, 1, 4), ZERR_BAD_ID);
}

TEST_F(Traps, AMissingKeyGoesBackToTheBuiltInTrap) {
  build();
  const std::string file = windows_file("Default traps.cts");
  // Both values differ from the built-in ones (PaperJam 8, BlankPage threshold 10), so the checks
  // show they came from the file. Action 4 also switches the blank page check on, hence the logged
  // 1.
  ztest::write_file(file, "[Actions]\r\nTrap-PaperJam=2\r\nTrap-BlankPage=4\r\n[Thresholds]\r\nTrap-BlankPage=33\r\n");
  ASSERT_EQ(traps_.Reload(), 0);
  EXPECT_EQ(field(Osprey_SettingID_Trap_PaperJam, 1), 2);
  EXPECT_EQ(field(Osprey_SettingID_Trap_BlankPage, 2), 33);
  EXPECT_EQ(log_of("set 0822"), std::vector<std::string>{"set 0822 0 1 4"});
  // PaperJam and the whole threshold section are now absent. Reload must return to 8 and 10 and
  // not keep the 2 and 33 of the previous load.
  ztest::write_file(file, "[Actions]\r\nTrap-BlankPage=4\r\n");
  ASSERT_EQ(traps_.Reload(), 0);
  EXPECT_EQ(field(Osprey_SettingID_Trap_PaperJam, 1), 8);
  EXPECT_EQ(field(Osprey_SettingID_Trap_BlankPage, 2), 10);
}

// A profile an editor saved with a byte-order mark: the user's actions
// are read, and writing the profile back makes no second [Actions].
TEST_F(Traps, AProfileWithAByteOrderMarkKeepsTheUsersActions) {
  build();
  const std::string file = windows_file("Default traps.cts");
  // The three mark bytes stand directly before the bracket, so a reader that does not skip them
  // would miss the first section header, while [Thresholds] would still be found.
  ztest::write_file(file, "\xEF\xBB\xBF[Actions]\r\nTrap-PaperJam=2\r\n[Thresholds]\r\nTrap-BlankPage=33\r\n");
  ASSERT_EQ(traps_.Reload(), 0);
  EXPECT_EQ(field(Osprey_SettingID_Trap_PaperJam, 1), 2);
  EXPECT_EQ(field(Osprey_SettingID_Trap_BlankPage, 2), 33);
  ASSERT_EQ(traps_.Serialize(false), 0);
  const std::string written = ztest::read_file(file);
  // The first and the last position agree only when the header does not occur twice; the next
  // check makes sure the user's action is still there.
  EXPECT_EQ(written.find("[Actions]"), written.rfind("[Actions]")) << written;
  EXPECT_NE(written.find("Trap-PaperJam=2\r\n"), std::string::npos) << written;
}

TEST_F(Traps, OfflineNothingReachesTheBoard) {
  const ZPMHandle s = whelk();
  ASSERT_EQ(traps_.Build(s, true), 0);
  // Both ways to the board are tried, a single field and the apply of everything. Offline they
  // still answer 0, so a caller needs no special case.
  EXPECT_EQ(traps_.SetField(Osprey_SettingID_Trap_BlankPage, 0, 1, 4), 0);
  EXPECT_EQ(traps_.ApplyAll(0), 0);
  EXPECT_TRUE(log().empty());
}

TEST_F(Traps, TheFirstBuildingWritesTheDefaultProfiles) {
  const ZPMHandle s = whelk();
  // Settings and traps are built on the same scheduler handle, each writing its own profile file.
  COspreySettingMap settings;
  ASSERT_EQ(settings.Build(s), 0);
  ASSERT_EQ(traps_.Build(s, false), 0);
  EXPECT_EQ(ztest::read_file(windows_file("Default settings.cps")), fixture("Default settings.cps"));
  EXPECT_EQ(ztest::read_file(windows_file("Default traps.cts")), fixture("Default traps.cts"));
}

}  // namespace
