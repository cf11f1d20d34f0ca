// The flex grid and the controls' own key events, driven through the
// platform's input automation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/forms.h"
#include "win/ui/automation.h"
#include "windows.h"

namespace zf = zwin::forms;
namespace za = zwin::automation;

namespace {

// A grid with a text box beside it, the usual pair for editing cells: the box is later moved over
// the current cell. Both are built on the form, so they follow it in the initializer list.
class GridForm : public zf::Form {
 public:
  GridForm() : zf::Form("Grid", 7000, 4000), grid(*this, "grdCells"), box(*this, "txtEdit") {
    grid.Move(300, 240, 5000, 2000);
    box.Move(300, 2600, 1500, 285);
  }
  zf::FlexGrid grid;
  zf::TextBox box;
};

}  // namespace

TEST(FormsFlexGrid, CellsGeometryAndTheDefaults) {
  GridForm form;
  zf::FlexGrid& g = form.grid;
  EXPECT_EQ(g.Rows(), 2);
  EXPECT_EQ(g.Cols(), 2);
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 1);
  // With one row left, the current row 1 no longer exists and falls back to 0.
  g.SetRows(1);
  g.SetCols(4);
  EXPECT_EQ(g.Row(), 0) << "the current row stays inside the grid";
  g.SetColWidth(0, 1500);
  g.SetColWidth(1, 900);
  g.SetColWidth(3, 0);
  g.SetCol(2);
  // Writes to the current cell, here row 0 and column 2, which the next line reads back by
  // position.
  g.SetText("Action");
  EXPECT_EQ(g.TextMatrix(0, 2), "Action");
  EXPECT_EQ(g.TextMatrix(5, 9), "") << "outside the grid";
  g.SetTextMatrix(5, 9, "lost");  // nothing written, nothing broken
  // Columns 0 and 1 are 1500 and 900 wide, so column 2 starts 2400 further on.
  EXPECT_EQ(g.CellLeft(), g.ColPos(0) + 2400);
  EXPECT_EQ(g.CellWidth(), g.ColWidth(2));
  g.SetRowHeightMin(315);
  g.SetRows(3);
  EXPECT_EQ(g.RowHeight(2), 315);
  // Two rows of the minimum height 315 lie above row 2.
  EXPECT_EQ(g.RowPos(2), g.RowPos(0) + 630);
  g.SetRow(2);
  EXPECT_EQ(g.CellTop(), g.RowPos(2));
  EXPECT_EQ(g.CellHeight(), 315);
  g.SetRow(7);
  EXPECT_EQ(g.Row(), 2) << "a row outside the grid is ignored";
  g.SetColAlignment(1, zf::flexAlignLeftCenter);
  EXPECT_EQ(g.ColAlignment(1), zf::flexAlignLeftCenter);
  EXPECT_EQ(g.ColAlignment(2), zf::flexAlignGeneral);
}

TEST(FormsFlexGrid, APressMakesTheCellCurrentFirstAndAnEditorLandsOverIt) {
  GridForm form;
  zf::FlexGrid& g = form.grid;
  g.SetCols(3);
  g.SetRows(4);
  g.SetRowHeightMin(300);
  form.Show();
  std::vector<std::pair<int, int>> seen;
  // Notes the current cell at the moment of the event, which shows whether the press moved it
  // before the handler ran.
  g.OnMouseDown = [&](int, int, int, int) { seen.emplace_back(g.Row(), g.Col()); };
  // The middle of row 2, column 2, in pixels of the grid.
  const int x = zf::to_pixels_x(g.ColPos(2) + g.ColWidth(2) / 2);
  const int y = zf::to_pixels_y(g.RowPos(2) + g.RowHeight(2) / 2);
  za::click_at(g.hwnd(), POINT{x, y});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_pair(2, 2));
  EXPECT_TRUE(za::focused(g.hwnd()));
  // A press on the fixed row leaves the current cell and still fires.
  za::click_at(g.hwnd(), POINT{x, zf::to_pixels_y(g.RowPos(0) + 60)});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], std::make_pair(2, 2));

  // The cell's place is relative to the grid, so the grid's own place on the form is added. The
  // current cell is still row 2, column 2, since the press on the fixed row did not change it.
  form.box.Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop(), g.CellWidth(), g.CellHeight());
  RECT grid_rect{}, box_rect{};
  GetWindowRect(g.hwnd(), &grid_rect);
  GetWindowRect(form.box.hwnd(), &box_rect);
  // Compared in pixels between the two real windows, so the rounding of both paths from twips is
  // covered as well.
  EXPECT_EQ(box_rect.left - grid_rect.left, zf::to_pixels_x(g.ColPos(2)));
  EXPECT_EQ(box_rect.top - grid_rect.top, zf::to_pixels_y(g.RowPos(2)));

  // Arrows move the current cell inside the scrollable part.
  za::press_key(VK_UP);
  // From row 2 the first press reaches row 1 and this one must stop there, because row 0 is fixed.
  za::press_key(VK_UP);
  za::press_key(VK_LEFT);
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 1);
}

TEST(FormsControlKeys, KeyDownAndKeyPressSeeTheKeysAndCanSwallowThem) {
  GridForm form;
  form.Show();
  std::vector<int> downs, presses;
  // Packs the shift state above the lower 16 bits of the key, so one number holds both. The key
  // comes by reference, and setting it to 0 swallows it.
  form.box.OnKeyDown = [&](int& key, int shift) {
    downs.push_back(key | (shift << 16));
    if (key == VK_ESCAPE) key = 0;
  };
  form.box.OnKeyPress = [&](int& ascii) {
    presses.push_back(ascii);
    if (ascii == ' ') ascii = 0;
  };
  form.box.SetFocus();
  za::type(form.box.hwnd(), "a b");
  EXPECT_EQ(form.box.Text(), "ab") << "the blank was dropped";
  // The blank is listed because the handler records a character before it drops it.
  EXPECT_EQ(presses, (std::vector<int>{'a', ' ', 'b'}));
  // The third argument holds Ctrl down, as the expected mask shows.
  za::press_key(VK_TAB, false, true);
  ASSERT_FALSE(downs.empty());
  EXPECT_EQ(downs.back(), VK_TAB | (zf::vbCtrlMask << 16));

  // Negative codes tell the grid's keys from those of the text box in the shared list.
  form.grid.OnKeyDown = [&](int& key, int) { downs.push_back(-key); };
  form.grid.SetFocus();
  za::press_key(VK_SPACE);
  EXPECT_EQ(downs.back(), -VK_SPACE);

  form.box.SetText("12345");
  // The start counts from 0, so the selection is "234".
  form.box.SetSelStart(1);
  form.box.SetSelLength(3);
  EXPECT_EQ(form.box.SelStart(), 1);
  EXPECT_EQ(form.box.SelLength(), 3);
  form.box.SetTabStop(false);
  EXPECT_FALSE(form.box.TabStop());
  form.box.SetTabStop(true);
  EXPECT_TRUE(form.box.TabStop());
}
