// The editors over the grid cells, driven as a person would: presses on
// cells, typing, the spinner's arrows and the keys that close an editor.

#include "trapconfig_fixture.h"

namespace trapconfig_test {
namespace {

class CellEditors : public TrapConfigTest {
 protected:
  void SetUp() override {
    TrapConfigTest::SetUp();
    // Rows of the Warnings grid: 1 folded corner (unit %), 2 blank page, 3
    // brightness (no unit); Errors: 1 paper jam.
    server.traps[Osprey_SettingID_Trap_BrightnessTooLow] = TableTrap{4, 40, "Brightness", 0x1F, 1, 1};
    server.traps[Osprey_SettingID_Trap_FoldedCorner] = TableTrap{16, 5, "Missing Corner", 0x1F, 1, 1};
    server.traps[Osprey_SettingID_Trap_BlankPage] = TableTrap{1, 30, "Blank Page", 2, 1, 1};
    server.traps[Osprey_SettingID_Trap_PaperJam] = TableTrap{8, 0, "Paper Jam", 0x1A, 0, 1};
    open_table();
    folded = row_of(grid(), "Missing Corner");
    blank = row_of(grid(), "Blank Page");
    bright = row_of(grid(), "Brightness");
    ASSERT_GT(folded, 0);
    ASSERT_GT(blank, 0);
    ASSERT_GT(bright, 0);
  }
  zf::FlexGrid& grid() { return window->FGQualityError; }
  zf::TextBox& box() { return window->txtThreshold; }
  zf::UpDown& spin() { return window->UDThreshold; }
  // Opens the threshold editor of a row and types over its selected text.
  void type_threshold(int row, const std::string& text) {
    if (box().Visible()) za::press_key(VK_RETURN);  // the box covers its cell
    press_cell(grid(), row, 1);
    za::type(box().hwnd(), text);
  }
  void click_up_arrow() {
    RECT r{};
    GetClientRect(spin().hwnd(), &r);
    za::click_at(spin().hwnd(), POINT{r.right / 2, r.bottom / 4});
  }

  int folded = 0, blank = 0, bright = 0;
};

TEST_F(CellEditors, TheThresholdEditorOpensOverTheCellWithTheTrapsRange) {
  press_cell(grid(), folded, 1);
  ASSERT_TRUE(box().Visible());
  EXPECT_TRUE(spin().Visible());
  EXPECT_TRUE(za::focused(box().hwnd()));
  EXPECT_EQ(box().Text(), "5%");
  EXPECT_EQ(box().SelLength(), 2) << "the whole text selected";
  EXPECT_EQ(spin().Value(), 5);
  EXPECT_EQ(spin().Max(), 100);
  EXPECT_EQ(box().Left(), grid().Left() + grid().ColPos(1));
  EXPECT_EQ(box().Top(), grid().Top() + grid().RowPos(folded));
  EXPECT_EQ(box().Width() + spin().Width(), grid().ColWidth(1));
  EXPECT_EQ(box().Height(), window->cboAction0.Height());
  // Straight after another trap, the blank page's maximum changes without
  // the other trap's value reaching the box.
  press_cell(grid(), blank, 1);
  EXPECT_EQ(spin().Max(), 10);
  EXPECT_EQ(box().Text(), "3");
  EXPECT_EQ(grid().TextMatrix(folded, 1), "5%");
  EXPECT_EQ(grid().TextMatrix(blank, 1), "3");
  // A press on the fixed name column keeps the current cell and its editor;
  // one on the action column hides it.
  press_cell(grid(), folded, 0);
  EXPECT_TRUE(box().Visible());
  EXPECT_EQ(grid().Row(), blank);
  press_cell(grid(), blank, 2);
  EXPECT_TRUE(window->cboAction0.Visible());
  EXPECT_FALSE(box().Visible());
  EXPECT_FALSE(spin().Visible());
  EXPECT_FALSE(box().TabStop());
}

// Typed texts → box, cell and spinner.
TEST_F(CellEditors, TypingKeepsBoxCellAndSpinnerTogether) {
  struct Row {
    int* row;
    const char* typed;
    const char* box;
    const char* cell;
    int spin;
  };
  const Row rows[] = {
      {&blank, "15", "10", "10", 10},       // beyond the blank page's maximum
      {&folded, "5", "5", "5%", 5},         // the unit goes to the cell only
      {&bright, "7", "7", "7", 7},          // no unit, nothing appended
      {&folded, "abc", "abc", "abc%", 0},   // no number: spinner 0
      {&folded, "7.5", "8%", "8%", 8},      // rounded by the spinner
      {&folded, "1009", "100%", "100%", 100},
  };
  for (const Row& r : rows) {
    type_threshold(*r.row, r.typed);
    EXPECT_EQ(box().Text(), r.box) << r.typed;
    EXPECT_EQ(grid().TextMatrix(*r.row, 1), r.cell) << r.typed;
    EXPECT_EQ(spin().Value(), r.spin) << r.typed;
  }
  // At 100, more digits still leave 100 and the unit.
  za::type(box().hwnd(), "55");
  EXPECT_EQ(grid().TextMatrix(folded, 1), "100%");
}

// A number beyond the maximum of a trap with a unit reads as the maximum
// with its unit, in the box and in the cell.
TEST_F(CellEditors, TypingBeyondTheMaximumKeepsTheUnit) {
  window->trap_list()->Item(Osprey_SettingID_Trap_BlankPage)->Units = "%";
  type_threshold(blank, "15");
  EXPECT_EQ(spin().Max(), 10);
  EXPECT_EQ(spin().Value(), 10);
  EXPECT_EQ(box().Text(), "10%");
  EXPECT_EQ(grid().TextMatrix(blank, 1), "10%");
}

TEST_F(CellEditors, TheSpinnersArrowWritesBoxAndCell) {
  type_threshold(folded, "5");
  click_up_arrow();
  EXPECT_EQ(spin().Value(), 6);
  EXPECT_EQ(box().Text(), "6%");
  EXPECT_EQ(grid().TextMatrix(folded, 1), "6%");
}

TEST_F(CellEditors, SpaceEscAndEnterCloseTheEditorAndSpaceInTheGridOpensIt) {
  for (UINT key : {VK_SPACE, VK_ESCAPE, VK_RETURN}) {
    type_threshold(folded, "4");
    za::press_key(key);
    EXPECT_FALSE(box().Visible()) << key;
    EXPECT_EQ(grid().TextMatrix(folded, 1), "4%") << "no blank typed, nothing undone";
    EXPECT_TRUE(za::focused(grid().hwnd())) << "the focus goes back to the grid";
    EXPECT_TRUE(window->Visible()) << "Esc in the editor only hides it";
  }
  za::press_key(VK_SPACE);
  EXPECT_TRUE(box().Visible()) << "Space in the grid opens the current cell's editor";
  EXPECT_EQ(box().Text(), "4%");
}

TEST_F(CellEditors, TheActionListOffersTheTrapsCapabilitiesInItsOrder) {
  press_cell(grid(), folded, 2);
  zf::ComboBox& list = window->cboAction0;
  ASSERT_TRUE(list.Visible());
  EXPECT_EQ(za::items(list.hwnd()),
            (std::vector<std::string>{"Ignore Error", "Return Error", "Intervention", "Interactive", "Auto Resolve"}));
  EXPECT_EQ(list.Text(), "Intervention");
  EXPECT_EQ(list.Top(), grid().Top() + grid().RowPos(folded));
  EXPECT_EQ(list.Left(), grid().Left() + grid().ColPos(2));
  ASSERT_TRUE(za::select(list.hwnd(), "Auto Resolve"));
  EXPECT_EQ(grid().TextMatrix(folded, 2), "Auto Resolve");
  za::press_key(VK_RETURN);
  EXPECT_FALSE(list.Visible());

  // Flag 2 alone, and a cell none of the offered actions matches.
  EXPECT_EQ(grid().TextMatrix(blank, 2), "Return Error") << "the action its capabilities leave";
  grid().SetTextMatrix(blank, 2, "Ignore Error");
  grid().SetRow(blank);
  za::press_key(VK_SPACE);
  EXPECT_EQ(za::items(list.hwnd()), (std::vector<std::string>{"Return Error"}));
  EXPECT_EQ(list.ListIndex(), -1) << "Ignore Error is not offered";
  EXPECT_EQ(grid().TextMatrix(blank, 2), "Ignore Error");

  // The Errors page's list spans its wider column.
  window->TSConfigure.SetSelectedItem(2);
  zf::FlexGrid& errors = window->FGPeripheralError;
  press_cell(errors, 1, 2);
  zf::ComboBox& other = window->cboAction1;
  ASSERT_TRUE(other.Visible());
  EXPECT_EQ(other.Width(), errors.ColWidth(2));
  EXPECT_EQ(za::items(other.hwnd()), (std::vector<std::string>{"Return Error", "Intervention", "Auto Resolve"}));
  ASSERT_TRUE(za::select(other.hwnd(), "Return Error"));
  EXPECT_EQ(errors.TextMatrix(1, 2), "Return Error");
  window->cmdSave_Click();
  EXPECT_EQ((server.written[{Osprey_SettingID_Trap_PaperJam, 1}]), 2);
  EXPECT_EQ((server.written[{Osprey_SettingID_Trap_FoldedCorner, 1}]), 8);
}

}  // namespace
}  // namespace trapconfig_test
