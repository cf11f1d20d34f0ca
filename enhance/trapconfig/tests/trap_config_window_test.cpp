// The trap configuration window: the edition, the grids and their layout,
// Save and Cancel, the tray notification and the keys.

#include "action_texts.h"
#include "trapconfig_fixture.h"

namespace trapconfig_test {
namespace {

using osprey::trapconfig::LeadingNumber;
using osprey::trapconfig::RoundHalfEven;

// The tray window's stand-in, a process of its own counting the messages
// of one kind that reach its window. It says "ready" once its window
// stands, so the window is there for every message the test sends.
class TrayPeer {
 public:
  // The peer is told to count message 1025, which is WM_USER (1024) + 1, the same value as
  // kReloadTraps in the window's header. Class and title must match kTrayClass and kTrayTitle,
  // since NotifyTray finds its target by both.
  TrayPeer() : process_({ZV_WINDOW_PEER, "count", kClass, kTitle, "1025"}) {
    std::string line;
    ready_ = process_.read_line(&line) && line == "ready";
    EXPECT_TRUE(ready_) << "the tray's stand-in did not start";
  }
  ~TrayPeer() {
    // A test that leaves early through a failed ASSERT never reaches its own end(), so the
    // destructor sends the end message then.
    if (!ended_) end();
  }
  TrayPeer(const TrayPeer&) = delete;
  TrayPeer& operator=(const TrayPeer&) = delete;

  // The number of messages 1025 with 0, 0 (plus 100 for each other).
  int end() {
    // Set before the early return, so the destructor does not run end() a second time for a peer
    // that never started.
    ended_ = true;
    // The tests expect 0 or 1, so -1 from a peer that did not start can't pass for a count.
    if (!ready_) return -1;
    EXPECT_EQ(ztest::run_program({ZV_WINDOW_PEER, "post", kClass, kTitle, "1029"}), 0)
        << "the tray's stand-in took no end message";
    // The count comes back as the exit status of the peer, so it can be read only after the
    // process has ended.
    return process_.wait();
  }

 private:
  static constexpr const char* kClass = "OspreyTrayWindowClass";
  static constexpr const char* kTitle = "Clearvane Tray Window";
  ztest::Process process_;
  bool ready_ = false;
  bool ended_ = false;
};

TEST(TrapConfigTexts, ActionsBothWaysAndLeadingNumbers) {
  // 3 and 0x18 combine the values of two actions and give an empty text: an action is matched as a
  // whole value, not bit by bit.
  const std::pair<LONG, const char*> actions[] = {
      {1, "Ignore Error"}, {2, "Return Error"}, {4, "Interactive"}, {8, "Auto Resolve"}, {16, "Intervention"},
      {0, ""},             {3, ""},             {0x18, ""}};
  for (auto [action, text] : actions) {
    EXPECT_EQ(osprey::trapconfig::ActionToString(action), text) << action;
    // An empty text stands for several values, so only the five named actions can make the way
    // back.
    if (*text != '\0') {
      EXPECT_EQ(osprey::trapconfig::StringToAction(text), action);
    }
  }
  // Matching is exact: case and a trailing blank count. "Return to Host" is the text InitGrids
  // measures for a column width and is no action itself.
  for (const char* other : {"ignore error", "Ignore Error ", "", "Return to Host"})
    EXPECT_EQ(osprey::trapconfig::StringToAction(other), 0) << other;
  // Leading blanks are skipped and reading stops at the first character that can't belong to the
  // number, so "12%" gives 12. Text without a number gives 0.
  const std::pair<const char*, double> numbers[] = {{"12%", 12}, {"  7.5", 7.5}, {"x", 0}, {"-3", -3}, {"", 0}};
  for (auto [text, value] : numbers) EXPECT_DOUBLE_EQ(LeadingNumber(text), value) << text;
  // Halves go to the even neighbour: 7.5 lies between 7 and 8 and gives 8, while 6.5 gives 6 and
  // not 7.
  EXPECT_EQ(RoundHalfEven(7.5), 8);
  EXPECT_EQ(RoundHalfEven(6.5), 6);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  // 400 nines lie beyond the largest double, about 1.8e308, and must still end at the largest
  // 32-bit value.
  EXPECT_EQ(RoundHalfEven(LeadingNumber(std::string(400, '9'))), 2147483647) << "no overflow past long";
}

// OEMCODE and OEMHELP as stored (std::nullopt: absent) → caption, help file.
TEST_F(TrapConfigTest, EditionCaptionAndHelpFile) {
  struct Row {
    const char* code;  // null: absent
    const char* help;
    const char* caption;
    const char* help_file;
  };
  // The caption changes only for the exact text "TANAGER"; lower case or a trailing blank keeps
  // the plain one. The default help file appears only when OEMCODE is absent: a code stored as an
  // empty string already counts as an edition, and its help file is whatever OEMHELP holds, even
  // nothing.
  const Row rows[] = {
      {"TANAGER", nullptr, "Fairway Clearvane Administration Utility", ""},
      {"tanager", "OEM.hlp", "Clearvane Administration Utility", "OEM.hlp"},
      {"TANAGER ", nullptr, "Clearvane Administration Utility", ""},
      {"", nullptr, "Clearvane Administration Utility", ""},
      {"", "OEM.hlp", "Clearvane Administration Utility", "OEM.hlp"},
      {nullptr, "OEM.hlp", "Clearvane Administration Utility", "CVNHelp.hlp"},
      {nullptr, nullptr, "Clearvane Administration Utility", "CVNHelp.hlp"},
  };
  for (const Row& row : rows) {
    // Dropping the whole key keeps values of the previous row from showing through where this row
    // says absent.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zivra\\Osprey\\Vendor");
    if (row.code != nullptr) set_vendor("OEMCODE", row.code);
    if (row.help != nullptr) set_vendor("OEMHELP", row.help);
    open_table();
    EXPECT_EQ(window->Caption(), row.caption) << (row.code ? row.code : "(absent)");
    // A stored value keeps its NUL, so the help file is compared as text.
    EXPECT_STREQ(zf::App::HelpFile.c_str(), row.help_file) << (row.code ? row.code : "(absent)");
    // Without this, open_table would build the next window while the old one still exists, as the
    // assignment frees the old one last.
    window.reset();
  }
}

TEST_F(TrapConfigTest, GridsHoldTheConfigurableTrapsWithMeasuredColumns) {
  register_traps();
  write_profile({{"Trap-FoldedCorner", "5"}, {"Trap-BrightnessTooLow", "3"}});
  open_real();
  ASSERT_FALSE(window->failed());
  zf::FlexGrid& warnings = window->FGQualityError;
  zf::FlexGrid& errors = window->FGPeripheralError;
  osprey::ErrorTrapList& list = *window->trap_list();
  // Each trap is looked up by its id in the hidden column 3. A configurable trap must have one row
  // in one grid and none in the other; one that is not configurable must have no row at all.
  for (const auto& entry : list) {
    const osprey::ErrorTrap& trap = *entry.trap;
    int in_warnings = 0, in_errors = 0;
    for (int r = 1; r < warnings.Rows(); ++r) in_warnings += warnings.TextMatrix(r, 3) == std::to_string(trap.ErrorID);
    for (int r = 1; r < errors.Rows(); ++r) in_errors += errors.TextMatrix(r, 3) == std::to_string(trap.ErrorID);
    EXPECT_EQ(in_warnings, trap.Configurable != 0 && trap.HasThreshold ? 1 : 0) << trap.ErrorID;
    EXPECT_EQ(in_errors, trap.Configurable != 0 && !trap.HasThreshold ? 1 : 0) << trap.ErrorID;
  }
  const int folded = row_of(warnings, list.Item(Osprey_SettingID_Trap_FoldedCorner)->ErrorName);
  const int bright = row_of(warnings, list.Item(Osprey_SettingID_Trap_BrightnessTooLow)->ErrorName);
  ASSERT_GT(folded, 0);
  ASSERT_GT(bright, 0);
  // The cell is the threshold followed by the trap's unit, so a trap without a unit shows the bare
  // number.
  EXPECT_EQ(warnings.TextMatrix(folded, 1), "5%");
  EXPECT_EQ(warnings.TextMatrix(bright, 1), "3");
  EXPECT_EQ(warnings.TextMatrix(folded, 2), "Intervention");
  EXPECT_EQ(warnings.TextMatrix(0, 0), "Warning");
  EXPECT_EQ(errors.TextMatrix(0, 0), "Error");

  const zf::FontSpec font;  // MS Sans Serif 8.25
  EXPECT_EQ(warnings.ColWidth(0), zf::TextWidthIn(font, "Cable-Torrent Disconected") + 150);
  EXPECT_EQ(warnings.ColWidth(1), zf::TextWidthIn(font, "Threshold") + 150);
  EXPECT_EQ(warnings.ColWidth(2), zf::TextWidthIn(font, "Return to Host      ") + 150);
  EXPECT_EQ(warnings.ColWidth(3), 0);
  EXPECT_EQ(errors.ColWidth(0), warnings.ColWidth(0));
  EXPECT_EQ(errors.ColWidth(1), 0);
  // The Errors grid hides the threshold column and gives its width to the action column, which is
  // why both grids come out equally wide.
  EXPECT_EQ(errors.ColWidth(2), warnings.ColWidth(1) + warnings.ColWidth(2));
  EXPECT_EQ(errors.Width(), warnings.Width());
  EXPECT_EQ(warnings.Height(), warnings.RowPos(warnings.Rows() - 1) + warnings.RowHeight(0) + 100);
  EXPECT_EQ(warnings.RowHeight(1), window->cboAction0.Height());
  // SizeControls makes the window 100 wider than the tab strip and ends the Cancel button 120
  // before that edge.
  EXPECT_EQ(window->cmdCancel.Left() + window->cmdCancel.Width() + 120, window->TSConfigure.Width() + 100);
}

TEST_F(TrapConfigTest, APageWithoutTrapsShowsItsHeaderRowSizedForIt) {
  server.traps[Osprey_SettingID_Trap_PaperJam] = TableTrap{8, 0, "Paper Jam", 0x1A, 0, 1};
  open_table();
  zf::FlexGrid& warnings = window->FGQualityError;
  // The only trap has no threshold, so it goes to the Errors grid and the Warnings grid keeps just
  // its header.
  EXPECT_EQ(warnings.Rows(), 1);
  EXPECT_EQ(window->FGPeripheralError.Rows(), 2);
  EXPECT_EQ(warnings.Height(), warnings.RowPos(0) + warnings.RowHeight(0) + 100);
  EXPECT_EQ(window->QualityErrorFrame.Height(), warnings.Height() + 360);
  // Nothing to edit there: a press, Enter or Space opens nothing.
  press_cell(warnings, 0, 1);
  za::press_key(VK_RETURN);
  za::press_key(VK_SPACE);
  EXPECT_FALSE(window->txtThreshold.Visible());
  EXPECT_FALSE(window->cboAction0.Visible());
  EXPECT_FALSE(window->failed());
}

// Threshold cell texts and what Save writes for them.
TEST_F(TrapConfigTest, SaveReadsTheCellsBackIntoTheTraps) {
  const std::pair<const char*, LONG> cells[] = {{"12%", 12}, {"x", 0}, {"7.5", 8}, {"6.5", 6}};
  for (auto [cell, saved] : cells) {
    // Only the recorded values are cleared. The count of applies runs on through the loop, so four
    // passes give the 4 checked at the end.
    server.written.clear();
    server.traps[Osprey_SettingID_Trap_FoldedCorner] = TableTrap{16, 2, "Missing Corner", 0x1F, 1, 1};
    server.traps[Osprey_SettingID_Trap_PaperJam] = TableTrap{8, 0, "Paper Jam", 0x1A, 0, 1};
    server.traps[Osprey_SettingID_Trap_ModeStop] = TableTrap{4, 7, "Mode Stop", 4, 1, 0};
    open_table();
    zf::FlexGrid& warnings = window->FGQualityError;
    // Row 1 is the only data row here, because Mode Stop is not configurable and gets none.
    warnings.SetTextMatrix(1, 1, cell);
    window->FGPeripheralError.SetTextMatrix(1, 2, "");
    window->cmdSave_Click();
    EXPECT_FALSE(window->Visible());
    // The second part of the key tells the values apart: 1 is the action, 2 the threshold.
    EXPECT_EQ((server.written[{Osprey_SettingID_Trap_FoldedCorner, 2}]), saved) << cell;
    EXPECT_EQ((server.written[{Osprey_SettingID_Trap_FoldedCorner, 1}]), 16);
    EXPECT_EQ((server.written[{Osprey_SettingID_Trap_PaperJam, 1}]), 0) << "an empty action cell";
    // A trap without a row is not touched by ReadGridsIntoTraps, yet Apply still writes it, with
    // the values it was loaded with.
    EXPECT_EQ((server.written[{Osprey_SettingID_Trap_ModeStop, 2}]), 7) << "not configurable: as loaded";
    EXPECT_EQ((server.written[{Osprey_SettingID_Trap_ModeStop, 1}]), 4);
    EXPECT_TRUE(boxes.empty()) << "no tray window, no message";
    window.reset();
  }
  EXPECT_EQ(server.applies, 4);
}

TEST_F(TrapConfigTest, SaveWritesTheProfileAndTellsTheTrayOnce) {
  register_traps();
  write_profile({{"Trap-FoldedCorner", "2"}});
  // The peer has to stand before Save runs, since NotifyTray looks for the window at that moment
  // and posts nothing if there is none.
  TrayPeer peer;
  open_real();
  zf::FlexGrid& warnings = window->FGQualityError;
  const int folded = row_of(warnings, "Missing Corner");
  ASSERT_GT(folded, 0);
  warnings.SetTextMatrix(folded, 1, "25%");
  warnings.SetTextMatrix(folded, 2, "Ignore Error");
  window->cmdSave_Click();
  // The unit is dropped on the way back: "25%" is stored as "25", and "Ignore Error" as its
  // number, 1.
  EXPECT_EQ(profile_value("Thresholds", "Trap-FoldedCorner"), "25");
  EXPECT_EQ(profile_value("Actions", "Trap-FoldedCorner"), "1");
  EXPECT_EQ(peer.end(), 1) << "exactly one 1025 with 0, 0";
}

TEST_F(TrapConfigTest, AnUnregisteredTrapServerEndsTheProgramWithTheReport) {
  TrayPeer peer;
  // register_traps is not called, so making the trap list fails during load and guarded turns the
  // error into the message box.
  open_real();
  EXPECT_TRUE(window->failed());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "TrapConfig");
  EXPECT_EQ(boxes[0].text.rfind("Run-time error '", 0), 0u) << boxes[0].text;
  // Save after the failure must return at once: failed_ is set and the trap list is already gone.
  window->cmdSave_Click();
  EXPECT_FALSE(window->Visible());
  EXPECT_FALSE(ztest::file_exists(profile_path())) << "nothing written";
  EXPECT_EQ(peer.end(), 0) << "nothing posted";
}

TEST_F(TrapConfigTest, KeysSwitchPagesCancelSaveAndOpenHelp) {
  server.traps[Osprey_SettingID_Trap_FoldedCorner] = TableTrap{16, 2, "Missing Corner", 0x1F, 1, 1};
  server.traps[Osprey_SettingID_Trap_PaperJam] = TableTrap{8, 0, "Paper Jam", 0x1A, 0, 1};
  open_table();
  window->FGQualityError.SetFocus();
  // Form_KeyDown compares the shift state with Ctrl alone, so Shift held as well leaves the page
  // as it is.
  za::press_key(VK_TAB, true, true);
  EXPECT_EQ(window->TSConfigure.SelectedItem(), 1) << "Ctrl+Shift+Tab does not switch";
  za::press_key(VK_TAB, false, true);
  EXPECT_EQ(window->TSConfigure.SelectedItem(), 2);
  EXPECT_TRUE(window->PeripheralErrorFrame.Visible());
  EXPECT_FALSE(window->QualityErrorFrame.Visible());
  // The strip takes over the help topic of the frame it shows, 11200 for Errors and 11100 for
  // Warnings.
  EXPECT_EQ(window->TSConfigure.HelpContextID, 11200);
  za::press_key(VK_TAB, false, true);
  EXPECT_EQ(window->TSConfigure.SelectedItem(), 1);
  EXPECT_EQ(window->TSConfigure.HelpContextID, 11100);

  // Set after the window is open, because LoadEdition assigns the help file at load.
  zf::App::HelpFile = "CVNHelp.hlp";
  window->FGQualityError.SetFocus();
  za::press_key(VK_F1);
  const auto calls = za::help_calls();
  ASSERT_EQ(calls.size(), 1u);
  // The topic is that of the focused grid, not 11100 of the frame around it.
  EXPECT_EQ(calls[0].data, 11101u);

  // Esc in either grid closes without writing.
  for (int page : {1, 2}) {
    open_table();
    window->TSConfigure.SetSelectedItem(page);
    // Pages count from 1 and grid_of from 0.
    window->grid_of(page - 1).SetFocus();
    za::press_key(VK_ESCAPE);
    EXPECT_FALSE(window->Visible()) << page;
    EXPECT_EQ(server.applies, 0) << page;
  }
  // Enter on the Cancel button saves.
  open_table();
  window->cmdCancel.SetFocus();
  za::press_key(VK_RETURN);
  EXPECT_FALSE(window->Visible());
  EXPECT_EQ(server.applies, 1);
}

}  // namespace
}  // namespace trapconfig_test
