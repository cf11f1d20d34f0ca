// The editors that float over the current cell of the trap grids: the
// threshold text box with its spinner over column 1 of the Warnings grid,
// and the action lists over column 2 of each grid. Every change is written
// into the cell at once; Save reads the cells back into the traps.

#include <cstdlib>

#include "action_texts.h"
#include "trap_config_window.h"

namespace osprey::trapconfig {
namespace {

constexpr LONG kBlankPageTrap = 195997;
constexpr int kBlankPageMaximum = 10;
constexpr int kThresholdMaximum = 100;

bool closes_editor(int key) { return key == VK_SPACE || key == VK_ESCAPE || key == VK_RETURN; }

}  // namespace

void TrapConfigWindow::FGQualityError_MouseDown(int, int, int, int) {
  guarded([this] {
    const int row = FGQualityError.Row();
    const int col = FGQualityError.Col();
    // A grid without trap rows (or a header row still current) has nothing
    // to edit.
    if (row < FGQualityError.FixedRows()) return;
    if (col == kColThreshold) OpenThresholdEditor(row);
    else HideThresholdEditor();
    if (col == kColAction) OpenActionEditor(0, row);
    else HideActionEditor(0);
  });
}

void TrapConfigWindow::FGPeripheralError_MouseDown(int, int, int, int) {
  guarded([this] {
    const int row = FGPeripheralError.Row();
    if (row < FGPeripheralError.FixedRows()) return;
    if (FGPeripheralError.Col() == kColAction) OpenActionEditor(1, row);
    else HideActionEditor(1);
  });
}

void TrapConfigWindow::OpenThresholdEditor(int row) {
  // The spinner's change handler must not write the previous trap's value
  // while the maximum changes.
  mSpinLocked = true;
  const auto trap = TrapOfRow(FGQualityError, row);
  UDThreshold.SetRange(0, trap->ErrorID == kBlankPageTrap ? kBlankPageMaximum : kThresholdMaximum);
  mSpinLocked = false;
  const int top = FGQualityError.Top() + FGQualityError.CellTop();
  txtThreshold.Move(txtThreshold.Left(), top);
  UDThreshold.Move(UDThreshold.Left(), top);
  txtThreshold.SetText(FGQualityError.Text());
  UDThreshold.SetValue(static_cast<int>(RoundHalfEven(LeadingNumber(txtThreshold.Text()))));
  txtThreshold.SetSelStart(0);
  txtThreshold.SetSelLength(static_cast<int>(txtThreshold.Text().size()));
  txtThreshold.SetVisible(true);
  UDThreshold.SetVisible(true);
  txtThreshold.SetTabStop(true);
  UDThreshold.SetTabStop(true);
  txtThreshold.SetFocus();
}

void TrapConfigWindow::OpenActionEditor(int index, int row) {
  zf::FlexGrid& grid = grid_of(index);
  zf::ComboBox& list = cboAction(index);
  list.Move(list.Left(), grid.Top() + grid.CellTop());
  list.Clear();
  const auto trap = TrapOfRow(grid, row);
  for (const ActionText& a : kOfferedActions) {
    if ((trap->ActionCapabilities & a.action) != 0) list.AddItem(a.text);
  }
  // A cell none of the offered actions matches opens with no item chosen.
  const std::string cell = grid.Text();
  for (int i = 0; i < list.ListCount(); ++i) {
    if (list.List(i) == cell) list.SetListIndex(i);
  }
  list.SetVisible(true);
  list.SetTabStop(true);
  list.SetFocus();
}

void TrapConfigWindow::HideThresholdEditor() {
  const bool had_focus = GetFocus() == txtThreshold.hwnd() || GetFocus() == UDThreshold.hwnd();
  txtThreshold.SetVisible(false);
  UDThreshold.SetVisible(false);
  txtThreshold.SetTabStop(false);
  UDThreshold.SetTabStop(false);
  if (had_focus) FGQualityError.SetFocus();
}

void TrapConfigWindow::HideActionEditor(int index) {
  zf::ComboBox& list = cboAction(index);
  const bool had_focus = GetFocus() == list.hwnd();
  list.SetVisible(false);
  list.SetTabStop(false);
  if (had_focus) grid_of(index).SetFocus();
}

std::string TrapConfigWindow::UnitOfCurrentRow() const {
  const int row = FGQualityError.Row();
  if (row < FGQualityError.FixedRows()) return "";
  return TrapOfRow(const_cast<zf::FlexGrid&>(FGQualityError), row)->Units;
}

void TrapConfigWindow::txtThreshold_Change() {
  const std::string typed = txtThreshold.Text();
  FGQualityError.SetText(typed);
  const double v = LeadingNumber(typed);
  const int low = UDThreshold.Min();
  const int high = UDThreshold.Max();
  const bool beyond = v > high || v < low;
  const int value = v > high ? high : v < low ? low : static_cast<int>(RoundHalfEven(v));
  UDThreshold.SetValue(value);
  const std::string unit = UnitOfCurrentRow();
  if (beyond) {
    // A number beyond a bound reads as the bound, also when the spinner
    // already stood there (and so reported no change).
    const std::string bound = std::to_string(value) + unit;
    if (txtThreshold.Text() != bound) txtThreshold.SetText(bound);
    return;
  }
  const std::string cell = FGQualityError.Text();
  if (cell.find(unit) == std::string::npos) FGQualityError.SetText(cell + unit);
}

void TrapConfigWindow::UDThreshold_Change() {
  if (mSpinLocked) return;
  const int value = UDThreshold.Value();
  if (LeadingNumber(txtThreshold.Text()) != value) txtThreshold.SetText(std::to_string(value) + UnitOfCurrentRow());
}

void TrapConfigWindow::txtThreshold_KeyDown(int& key, int) {
  if (!closes_editor(key)) return;
  HideThresholdEditor();
  key = 0;
}

void TrapConfigWindow::txtThreshold_KeyPress(int& ascii) {
  // The text box never takes a blank, an Escape or a line break.
  if (closes_editor(ascii)) ascii = 0;
}

void TrapConfigWindow::cboAction_Click(int index) { grid_of(index).SetText(cboAction(index).Text()); }

void TrapConfigWindow::cboAction_KeyDown(int index, int& key, int) {
  if (closes_editor(key)) HideActionEditor(index);
}

void TrapConfigWindow::GridKeyDown(int index, int& key, int) {
  if (key == VK_RETURN || key == VK_SPACE) {
    if (index == 0) FGQualityError_MouseDown(0, 0, 0, 0);
    else FGPeripheralError_MouseDown(0, 0, 0, 0);
  } else if (key == VK_ESCAPE && index == 0) {
    cmdCancel_Click();
  }
}

}  // namespace osprey::trapconfig
