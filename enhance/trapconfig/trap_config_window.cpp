// The trap configuration window: load, grids, layout, pages, keys, Save and
// Cancel.

#include "trap_config_window.h"

#include <algorithm>
#include <cstdio>

#include "action_texts.h"
#include "vendor.h"
#include "win/codepage.h"

namespace osprey::trapconfig {
namespace {

constexpr const char* kPlainCaption = "Clearvane Administration Utility";
constexpr const char* kTanagerCaption = "Fairway Clearvane Administration Utility";
constexpr const char* kDefaultHelpFile = "CVNHelp.hlp";
constexpr int kListHeight = 315;  // what the lists' font gives them
// In twips, like the widths it is added to: 150 twips are 10 pixels at 96 dpi.
constexpr int kColumnPadding = 150;

// Which grids show a column.
enum ColumnMode : int { kBoth = 0, kNeither = 1, kWarningsOnly = 2, kErrorsOnly = 3 };

// The caller owns the string in the result and must release it with VariantClear, as TrapOfRow
// does on both of its ways out.
VARIANT text_variant(const std::string& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  // SysAllocString makes its own copy, so the temporary wide string may go at the end of the
  // statement.
  v.bstrVal = SysAllocString(zwin::ansi_to_wide(text).c_str());
  return v;
}

// The run-time report's number: small numbers as they are, automation
// errors with their hexadecimal form.
std::string error_number_text(LONG number) {
  // 5 stays "5", while 0x80040154 is negative as a LONG and becomes "-2147221164 (80040154)".
  if (number >= 0 && number <= 0xFFFF) return std::to_string(number);
  char text[48];
  // The step through ULONG keeps the hexadecimal form at eight digits where long has 64 bits; a
  // negative number would otherwise be extended to sixteen.
  std::snprintf(text, sizeof text, "%ld (%08lx)", static_cast<long>(number),
                static_cast<unsigned long>(static_cast<ULONG>(number)));
  return text;
}

}  // namespace

// Members are built in the order the header declares them, so each frame has to be declared before
// the controls that take it as their parent. The constructor only sets up controls; the traps are
// read in Form_Load.
TrapConfigWindow::TrapConfigWindow(ListMaker make_list)
    : zf::Form(kPlainCaption, 7000, 4000, zf::vbFixedSingle),
      TSConfigure(*this, "TSConfigure"),
      QualityErrorFrame(*this, "QualityErrorFrame", ""),
      FGQualityError(QualityErrorFrame, "FGQualityError"),
      txtThreshold(QualityErrorFrame, "txtThreshold"),
      UDThreshold(QualityErrorFrame, "UDThreshold"),
      cboAction0(QualityErrorFrame, "cboAction", 0),
      PeripheralErrorFrame(*this, "PeripheralErrorFrame", ""),
      FGPeripheralError(PeripheralErrorFrame, "FGPeripheralError"),
      cboAction1(PeripheralErrorFrame, "cboAction", 1),
      cmdSave(*this, "cmdSave", "&Save"),
      cmdCancel(*this, "cmdCancel", "&Cancel"),
      make_list_(std::move(make_list)) {
  // The form sees keys before the focused control does, which lets Form_KeyDown catch Ctrl+Tab
  // wherever the focus is.
  KeyPreview = true;
  HelpContextID = kHelpWindow;
  TSConfigure.AddTab("&Warnings");
  TSConfigure.AddTab("&Errors");
  TSConfigure.SetSelectedItem(1);
  TSConfigure.Move(0, 0);
  TSConfigure.HelpContextID = kHelpTabs;
  QualityErrorFrame.HelpContextID = kHelpQualityFrame;
  PeripheralErrorFrame.HelpContextID = kHelpPeripheralFrame;
  PeripheralErrorFrame.SetVisible(false);
  // The pages lie over the tab strip's body, the editors over the grids.
  for (zf::Control* top : std::initializer_list<zf::Control*>{&QualityErrorFrame, &PeripheralErrorFrame, &txtThreshold,
                                                              &UDThreshold, &cboAction0, &cboAction1}) {
    // The flags make the call change the stacking order only; the zeros for position and size are
    // ignored.
    SetWindowPos(top->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  for (zf::FlexGrid* grid : {&FGQualityError, &FGPeripheralError}) grid->Move(120, 240);
  FGQualityError.HelpContextID = kHelpQualityGrid;
  FGPeripheralError.HelpContextID = kHelpPeripheralGrid;
  txtThreshold.HelpContextID = kHelpThresholdText;
  UDThreshold.HelpContextID = kHelpThresholdSpin;
  UDThreshold.Move(0, 0, 240);
  UDThreshold.SetRange(0, 100);
  cboAction0.HelpContextID = kHelpQualityAction;
  cboAction1.HelpContextID = kHelpPeripheralAction;
  for (zf::Control* editor : std::initializer_list<zf::Control*>{&txtThreshold, &UDThreshold, &cboAction0, &cboAction1}) {
    editor->SetVisible(false);
  }
  cboAction0.Move(0, 0, -1, kListHeight);
  cboAction1.Move(0, 0, -1, kListHeight);
  cmdSave.Move(0, 0, 1215, 375);
  cmdCancel.Move(0, 0, 1215, 375);
  cmdSave.HelpContextID = kHelpSave;
  cmdCancel.HelpContextID = kHelpCancel;
  // Attached last, so nothing done to the controls above can run a handler before there is a trap
  // list.
  WireEvents();
}

TrapConfigWindow::~TrapConfigWindow() = default;

void TrapConfigWindow::WireEvents() {
  // Load and the two threshold changes run under guarded from here; cmdSave_Click calls guarded
  // itself.
  OnLoad = [this] { guarded([this] { Form_Load(); }); };
  // From here on trap_list() is null, which cmdSave_Click checks before it uses the list.
  OnUnload = [this](int&) { mTrapList.reset(); };
  OnKeyDown = [this](int& key, int shift) { Form_KeyDown(key, shift); };
  TSConfigure.OnClick = [this] { TSConfigure_Click(); };
  TSConfigure.OnKeyPress = [this](int& ascii) { ButtonKeyPress(ascii); };
  cmdSave.OnKeyPress = [this](int& ascii) { ButtonKeyPress(ascii); };
  cmdCancel.OnKeyPress = [this](int& ascii) { ButtonKeyPress(ascii); };
  cmdSave.OnClick = [this] { cmdSave_Click(); };
  cmdCancel.OnClick = [this] { cmdCancel_Click(); };
  FGQualityError.OnMouseDown = [this](int b, int s, int x, int y) { FGQualityError_MouseDown(b, s, x, y); };
  FGPeripheralError.OnMouseDown = [this](int b, int s, int x, int y) { FGPeripheralError_MouseDown(b, s, x, y); };
  FGQualityError.OnKeyDown = [this](int& key, int shift) { GridKeyDown(0, key, shift); };
  FGPeripheralError.OnKeyDown = [this](int& key, int shift) { GridKeyDown(1, key, shift); };
  FGPeripheralError.OnKeyPress = [this](int& ascii) {
    if (ascii == VK_ESCAPE) cmdCancel_Click();
  };
  txtThreshold.OnChange = [this] { guarded([this] { txtThreshold_Change(); }); };
  txtThreshold.OnKeyDown = [this](int& key, int shift) { txtThreshold_KeyDown(key, shift); };
  txtThreshold.OnKeyPress = [this](int& ascii) { txtThreshold_KeyPress(ascii); };
  UDThreshold.OnChange = [this] { guarded([this] { UDThreshold_Change(); }); };
  for (int index : {0, 1}) {
    // The index is captured by value, because the loop variable is gone by the time the event
    // comes.
    cboAction(index).OnClick = [this, index] { cboAction_Click(index); };
    cboAction(index).OnKeyDown = [this, index](int& key, int shift) { cboAction_KeyDown(index, key, shift); };
  }
}

// Runs a step and turns its error into the final report. A TrapError keeps its own number, any
// other standard exception is reported as 5. Once failed_ is set, later steps are skipped, so the
// report appears once.
void TrapConfigWindow::guarded(const std::function<void()>& step) {
  if (failed_) return;
  try {
    step();
  } catch (const TrapError& e) {
    EndWithReport(e.Number, e.Description);
  } catch (const std::exception& e) {
    EndWithReport(5, e.what());
  }
}

void TrapConfigWindow::EndWithReport(LONG number, const std::string& description) {
  // Set before the message box, which handles window messages while it is open: an event arriving
  // then finds the window already failed.
  failed_ = true;
  const std::string text = "Run-time error '" + error_number_text(number) + "':\n\n" + description;
  MessageBoxA(hwnd(), text.c_str(), zf::App::Title.c_str(), MB_OK | MB_ICONSTOP);
  // Releasing the list leaves nothing that a later Save could apply.
  mTrapList.reset();
  // Hiding ends the program's wait; its status then says it failed.
  Hide();
}

// --- Load --------------------------------------------------------------------

void TrapConfigWindow::Form_Load() {
  // The order matters: the list must exist before the grids are filled, the columns before the
  // rows, and all rows before SizeControls measures them. TSConfigure_Click comes last to show the
  // selected page. An error in one step skips the rest.
  mSpinLocked = false;
  CreateTrapList();
  InitGrids();
  FillGrids();
  SizeControls();
  LoadEdition();
  TSConfigure_Click();
}

void TrapConfigWindow::CreateTrapList() {
  // The old list goes first, so two lists never hold the server at the same time.
  mTrapList.reset();
  mTrapList = make_list_ ? make_list_() : std::make_unique<ErrorTrapList>();
}

void TrapConfigWindow::SetGridColumn(int index, const std::string& caption, const std::string& width_sample,
                                     int mode) {
  // Both grids use the width measured in the font of the Warnings grid.
  mColWidth[static_cast<size_t>(index)] =
      static_cast<SHORT>(zf::TextWidthIn(FGQualityError.Font(), width_sample) + kColumnPadding);
  const SHORT width = mColWidth[static_cast<size_t>(index)];
  for (zf::FlexGrid* grid : {&FGQualityError, &FGPeripheralError}) {
    // Both grids are left with this header cell as the current one. InitGrids relies on that when
    // it reads CellLeft and CellWidth right after the call.
    grid->SetRow(0);
    grid->SetCol(index);
  }
  FGQualityError.SetText(index == kColName ? "Warning" : caption);
  FGPeripheralError.SetText(caption);
  // A width of 0 hides a column but leaves its text readable, which is how column 3 carries the
  // error id.
  FGQualityError.SetColWidth(index, mode == kBoth || mode == kWarningsOnly ? width : 0);
  FGPeripheralError.SetColWidth(index, mode == kBoth || mode == kErrorsOnly ? width : 0);
}

void TrapConfigWindow::InitGrids() {
  for (zf::FlexGrid* grid : {&FGQualityError, &FGPeripheralError}) {
    // Back to the header row alone, since FillGrids only appends.
    grid->SetRows(1);
    grid->SetCols(4);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
  }
  // Heights are handed on in a chain: the text box takes that of the action list, then the spin
  // button that of the text box.
  txtThreshold.Move(txtThreshold.Left(), txtThreshold.Top(), -1, cboAction0.Height());
  UDThreshold.Move(UDThreshold.Left(), UDThreshold.Top(), -1, txtThreshold.Height());
  // The sample is only measured and never shown, so changing its spelling changes the column
  // width.
  SetGridColumn(kColName, "Error", "Cable-Torrent Disconected", kBoth);
  SetGridColumn(kColThreshold, "Threshold", "Threshold", kWarningsOnly);
  FGQualityError.SetColAlignment(kColThreshold, zf::flexAlignLeftCenter);
  // The threshold editor spans column 1 of the Warnings grid.
  const int text_left = FGQualityError.Left() + FGQualityError.CellLeft();
  // The current cell is still column 1, so this must stay before the call for the action column.
  // The spin button takes its 240 from the cell: a cell 1000 wide leaves 760 for the text, and the
  // button starts at 760.
  const int text_width = FGQualityError.CellWidth() - UDThreshold.Width();
  txtThreshold.Move(text_left, txtThreshold.Top(), text_width);
  UDThreshold.Move(text_left + text_width, UDThreshold.Top());
  SetGridColumn(kColAction, "Action", "Return to Host      ", kBoth);
  FGPeripheralError.SetColWidth(kColAction, FGQualityError.ColWidth(kColAction) + FGQualityError.ColWidth(kColThreshold));
  // Has to run while column 2 is the current cell and after the Errors grid has its wider action
  // column; the next call moves on to column 3.
  PlaceEditors();
  SetGridColumn(kColErrorId, "Error ID", "", kNeither);
}

void TrapConfigWindow::PlaceEditors() {
  for (int index : {0, 1}) {
    zf::FlexGrid& grid = grid_of(index);
    zf::ComboBox& list = cboAction(index);
    list.Move(grid.Left() + grid.CellLeft(), list.Top(), grid.CellWidth());
  }
}

void TrapConfigWindow::FillGrids() {
  for (const auto& entry : *mTrapList) {
    const ErrorTrap& trap = *entry.trap;
    // The trap gets no row but stays in the list, so Apply still covers it.
    if (trap.Configurable == 0) continue;
    zf::FlexGrid& grid = trap.HasThreshold ? FGQualityError : FGPeripheralError;
    grid.SetRows(grid.Rows() + 1);
    const int row = grid.Rows() - 1;
    grid.SetTextMatrix(row, kColName, trap.ErrorName);
    // Written for both grids, though the Errors grid keeps this column at width 0. A threshold of
    // 5 with the unit "%" gives "5%".
    grid.SetTextMatrix(row, kColThreshold, std::to_string(trap.Threshold) + trap.Units);
    grid.SetTextMatrix(row, kColAction, ActionToString(trap.Action));
    // The link back to the trap: TrapOfRow finds it by this text, not by the row's position.
    grid.SetTextMatrix(row, kColErrorId, std::to_string(trap.ErrorID));
  }
}

void TrapConfigWindow::SizeGrid(zf::Frame& frame, zf::FlexGrid& grid, zf::ComboBox& list) {
  // Comes before the measuring below, since it changes the row heights. It makes each row tall
  // enough for the action list that lies over a cell.
  grid.SetRowHeightMin(list.Height());
  const int last_col = grid.Cols() - 1;
  const int last_row = grid.Rows() - 1;
  const int width = grid.ColPos(last_col) + grid.ColWidth(last_col) + 100;
  const int height = grid.RowPos(last_row) + grid.RowHeight(last_row) + 100;
  grid.Move(120, 240, width, height);
  // The grid starts at 120, 240 inside the frame. Adding 240 and 360 therefore leaves 120 free at
  // the right and at the bottom.
  frame.Move(120, 360, width + 240, height + 360);
}

void TrapConfigWindow::SizeControls() {
  SizeGrid(QualityErrorFrame, FGQualityError, cboAction0);
  SizeGrid(PeripheralErrorFrame, FGPeripheralError, cboAction1);
  // The Warnings frame speaks for both, as InitGrids gives the grids the same total width. The
  // heights differ with the number of rows, so the taller frame counts.
  const int tabs_width = QualityErrorFrame.Width() + 240;
  const int tabs_height = std::max(QualityErrorFrame.Height(), PeripheralErrorFrame.Height()) + 520;
  TSConfigure.Move(TSConfigure.Left(), TSConfigure.Top(), tabs_width, tabs_height);
  const int outer_width = tabs_width + 100;
  // Buttons are placed from the right edge. With tabs 6000 wide the window is 6100, Cancel (1215
  // wide) starts at 4765 and Save at 3430.
  const int cancel_left = outer_width - cmdCancel.Width() - 120;
  const int button_top = TSConfigure.Top() + tabs_height + 100;
  cmdCancel.Move(cancel_left, button_top);
  cmdSave.Move(cancel_left - cmdSave.Width() - 120, button_top);
  const int outer_height = cmdCancel.Height() + button_top + 420;
  // Centred on the screen when first shown.
  Move((zf::screen_width_twips() - outer_width) / 2, (zf::screen_height_twips() - outer_height) / 2, outer_width,
       outer_height);
}

void TrapConfigWindow::LoadEdition() {
  // Empty here means that the value is absent. One stored as an empty string still holds its NUL
  // and has length 1, so the choice of the help file below treats it as an edition.
  const std::string code = RegGetString(HKEY_LOCAL_MACHINE, kVendorKey, "OEMCODE");
  SetCaption(oem_code_matches(code, kEditionTanager) ? kTanagerCaption : kPlainCaption);
  const std::string help = RegGetString(HKEY_LOCAL_MACHINE, kVendorKey, "OEMHELP");
  // An OEM edition names its own help file, or none.
  zf::App::HelpFile = code.empty() ? kDefaultHelpFile : help;
}

// --- Pages and keys ----------------------------------------------------------

void TrapConfigWindow::TSConfigure_Click() {
  // Tabs count from 1. Form_Load calls this directly as well, so that the frames and the help
  // topic agree with the tab from the start.
  const int tab = TSConfigure.SelectedItem();
  if (tab == 1) TSConfigure.HelpContextID = QualityErrorFrame.HelpContextID;
  QualityErrorFrame.SetVisible(tab == 1);
  if (tab == 2) TSConfigure.HelpContextID = PeripheralErrorFrame.HelpContextID;
  PeripheralErrorFrame.SetVisible(tab == 2);
}

void TrapConfigWindow::Form_KeyDown(int& key, int shift) {
  if (key != VK_TAB || shift != zf::vbCtrlMask) return;
  TSConfigure.SetSelectedItem(TSConfigure.SelectedItem() == 1 ? 2 : 1);
  // Clearing the key keeps the focused control from handling the Tab too.
  key = 0;
}

// Shared by the tab strip and both buttons, so Enter and Esc work on the strip as well.
void TrapConfigWindow::ButtonKeyPress(int& ascii) {
  // Enter saves on either button, the Cancel button too.
  if (ascii == VK_ESCAPE) cmdCancel_Click();
  else if (ascii == VK_RETURN) cmdSave_Click();
}

// --- Save and Cancel ---------------------------------------------------------

void TrapConfigWindow::ReadGridsIntoTraps() {
  for (int row = 1; row < FGQualityError.Rows(); ++row) {
    const auto trap = TrapOfRow(FGQualityError, row);
    // The text may hold a unit or a fraction: "12%" gives 12, "7.5" gives 8, and text without a
    // number gives 0.
    trap->Threshold = RoundToShort(LeadingNumber(FGQualityError.TextMatrix(row, kColThreshold)));
    trap->Action = StringToAction(FGQualityError.TextMatrix(row, kColAction));
  }
  for (int row = 1; row < FGPeripheralError.Rows(); ++row) {
    // Only the action is read here; the threshold of these traps stays as it was loaded.
    TrapOfRow(FGPeripheralError, row)->Action = StringToAction(FGPeripheralError.TextMatrix(row, kColAction));
  }
}

ErrorTrapList::TrapRef TrapConfigWindow::TrapOfRow(zf::FlexGrid& grid, int row) const {
  VARIANT key = text_variant(grid.TextMatrix(row, kColErrorId));
  try {
    auto trap = mTrapList->Item(key);
    VariantClear(&key);
    return trap;
  } catch (...) {
    // The key is freed on this path too, and the error goes on to guarded, which reports it.
    VariantClear(&key);
    throw;
  }
}

void TrapConfigWindow::NotifyTray() {
  // Posting does not wait for an answer, and without a tray window the save simply ends without a
  // notice.
  if (const HWND tray = FindWindowA(kTrayClass, kTrayTitle)) PostMessageA(tray, kReloadTraps, 0, 0);
}

void TrapConfigWindow::cmdSave_Click() {
  // A second Save while the window closes, or one after a failure, must not reach the list, which
  // may be gone by then.
  if (closing_ || failed_ || mTrapList == nullptr) return;
  guarded([this] {
    ReadGridsIntoTraps();
    // The tray is told only after Apply has returned, so a reload finds the new values. If Apply
    // throws, nothing is posted and guarded ends the program with the report.
    mTrapList->Apply();
    NotifyTray();
    // Set before Unload, so that a Save or Cancel raised while closing returns at once. Unload is
    // the last step because OnUnload frees the list.
    closing_ = true;
    Unload();
  });
}

void TrapConfigWindow::cmdCancel_Click() {
  // Leaves without reading the grids or calling Apply, so the stored traps keep their values.
  if (closing_ || failed_) return;
  closing_ = true;
  Unload();
}

}  // namespace osprey::trapconfig
