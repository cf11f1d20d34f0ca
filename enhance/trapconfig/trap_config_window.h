#pragma once
// frmErrorConfigure: the operator's window over the trap table. Two pages
// of a tab strip hold a grid each: "&Warnings" the configurable traps with a
// threshold, "&Errors" those without one. Thresholds and actions are edited
// in editors that float over the current cell (cell_editors.cpp); Save
// writes every trap back through the list's Apply and asks the running
// enhancement module to reload them.
//
// The window handles no error itself: a failure of the trap list or its
// server ends the program with the unhandled-error report (a message box
// with the error's number and description, titled with the program's name),
// after which nothing more is written or posted.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "error_trap.h"
#include "win/forms.h"

namespace osprey::trapconfig {

namespace zf = zwin::forms;

// The tray window of the enhancement module and its reload message.
inline constexpr const char* kTrayClass = "OspreyTrayWindowClass";
inline constexpr const char* kTrayTitle = "Clearvane Tray Window";
inline constexpr UINT kReloadTraps = WM_USER + 1;

// Help topics of the window's controls.
enum TrapConfigHelp : long {
  kHelpWindow = 10000,
  kHelpSave = 10001,
  kHelpCancel = 10002,
  kHelpTabs = 11000,
  kHelpQualityFrame = 11100,
  kHelpQualityGrid = 11101,
  kHelpThresholdText = 11102,
  kHelpThresholdSpin = 11103,
  kHelpQualityAction = 11104,
  kHelpPeripheralFrame = 11200,
  kHelpPeripheralGrid = 11201,
  kHelpPeripheralAction = 11202,
};

// Grid columns.
enum GridColumn : int { kColName = 0, kColThreshold = 1, kColAction = 2, kColErrorId = 3 };

class TrapConfigWindow : public zf::Form {
 public:
  // Makes the trap list at load; by default over a new RazoDod.
  using ListMaker = std::function<std::unique_ptr<ErrorTrapList>()>;
  explicit TrapConfigWindow(ListMaker make_list = {});
  ~TrapConfigWindow() override;

  // Controls, in tab order.
  zf::TabStrip TSConfigure;
  zf::Frame QualityErrorFrame;
  zf::FlexGrid FGQualityError;
  zf::TextBox txtThreshold;
  zf::UpDown UDThreshold;
  zf::ComboBox cboAction0;
  zf::Frame PeripheralErrorFrame;
  zf::FlexGrid FGPeripheralError;
  zf::ComboBox cboAction1;
  zf::CommandButton cmdSave;
  zf::CommandButton cmdCancel;

  // The control array cboAction: 0 on the Warnings page, 1 on the Errors page.
  zf::ComboBox& cboAction(int index) { return index == 0 ? cboAction0 : cboAction1; }
  zf::FlexGrid& grid_of(int index) { return index == 0 ? FGQualityError : FGPeripheralError; }

  ErrorTrapList* trap_list() const { return mTrapList.get(); }
  // True once an unhandled error ended the program.
  bool failed() const { return failed_; }
  // The column widths worked out at load, twips.
  const std::array<SHORT, 4>& column_widths() const { return mColWidth; }

  // The grid's mouse-down handlers (also run by Enter and Space).
  void FGQualityError_MouseDown(int button, int shift, int x, int y);
  void FGPeripheralError_MouseDown(int button, int shift, int x, int y);
  void cmdSave_Click();
  void cmdCancel_Click();

 private:
  // Load.
  void Form_Load();
  void CreateTrapList();
  void InitGrids();
  void SetGridColumn(int index, const std::string& caption, const std::string& width_sample, int mode);
  void PlaceEditors();
  void FillGrids();
  void SizeControls();
  void SizeGrid(zf::Frame& frame, zf::FlexGrid& grid, zf::ComboBox& list);
  void LoadEdition();

  // Pages and keys.
  void TSConfigure_Click();
  void Form_KeyDown(int& key, int shift);
  void ButtonKeyPress(int& ascii);
  void WireEvents();

  // Cell editors (cell_editors.cpp).
  void OpenThresholdEditor(int row);
  void OpenActionEditor(int index, int row);
  void HideThresholdEditor();
  void HideActionEditor(int index);
  void txtThreshold_Change();
  void txtThreshold_KeyDown(int& key, int shift);
  void txtThreshold_KeyPress(int& ascii);
  void UDThreshold_Change();
  void cboAction_Click(int index);
  void cboAction_KeyDown(int index, int& key, int shift);
  void GridKeyDown(int index, int& key, int shift);
  // The trap of a grid row (by its error id in column 3).
  ErrorTrapList::TrapRef TrapOfRow(zf::FlexGrid& grid, int row) const;
  std::string UnitOfCurrentRow() const;

  // Save.
  void ReadGridsIntoTraps();
  void NotifyTray();

  // Runs an event handler; an error it raises ends the program.
  void guarded(const std::function<void()>& step);
  void EndWithReport(LONG number, const std::string& description);

  ListMaker make_list_;
  std::unique_ptr<ErrorTrapList> mTrapList;
  bool mSpinLocked = false;
  std::array<SHORT, 4> mColWidth{};
  bool failed_ = false;
  bool closing_ = false;
};

}  // namespace osprey::trapconfig
