// The window's presets: saving, asking about unsaved changes, adding,
// removing, renaming and arranging presets, and the events of the presets
// control and the dual display that concern them. The presets control
// keeps the presets; the window decides when one is saved.

#include <algorithm>
#include <vector>

#include "controls/hosted_ids.h"
#include "settings/ini_file.h"
#include "shared/module_state.h"
#include "shared/utilities.h"
#include "window/main_window.h"
#include "window/wiring.h"

namespace relay {

using namespace zwin::forms;
namespace zs = ids::zsettings;
namespace zdd = ids::zdualdisplay;

namespace {

void SetSaveCommands(MainWindow& w, bool enabled) {
  w.cmdSaveGroup.SetEnabled(enabled);
  w.mnuSaveGroup->Enabled = enabled;
}

}  // namespace

// The Default preset is saved without a question; another is saved only
// when the operator says so, and counts as unchanged afterwards either way.
void MainWindow::ZSetPromptSave() {
  bool default_preset = false;
  const auto failed = [this](const VbError& e) {
    if (CheckIniLocked(e)) {
      SetMousePointer(vbDefault);
    } else {
      FailureBox("Error in ZSettings1_PromptForSave", e);
    }
    return true;
  };
  RunSteps({[&] { default_preset = ZSettings1.GetLong(zs::GroupSelected) <= 0; },
            [&] {
              if (default_preset) ZSettings1.Call(zs::UpdateFromControls);
            }},
           failed);
  if (default_preset) return;
  const int answer = MsgBox(std::string("Group properties may have changed.") + kCrLf +
                                "Do you want to save your changes to the group?",
                            MB_YESNO, "Properties Changed");
  RunSteps({[&] {
              if (answer == IDYES) ZSettings1.Call(zs::UpdateFromControls);
            },
            [this] { ZSettings1.PutBool(zs::SettingsChanged, false); }, [this] { SetSaveCommands(*this, false); }},
           failed);
}

void MainWindow::SaveCurrentPreset() {
  RunSteps({[this] { SetMousePointer(vbHourglass); }, [this] { ZSettings1.Call(zs::UpdateFromControls); },
            [this] { SetSaveCommands(*this, false); }, [this] { SetMousePointer(vbDefault); }},
           [this](const VbError& e) {
             if (CheckIniLocked(e)) {
               SetMousePointer(vbDefault);
               return false;
             }
             FailureBox("Error in cmdSaveGroup_Click()", e);
             return true;
           });
}

// The first "Preset n" that no preset is named (exactly, case and all).
static std::string ProposedPresetName(const ControlRef& presets) {
  const LONG count = presets.GetLong(zs::GroupCount);
  std::vector<std::string> names;
  for (LONG i = 1; i <= count; ++i) names.push_back(presets.CallString(zs::GroupDescription, i));
  for (LONG n = 1;; ++n) {
    const std::string name = "Preset " + std::to_string(n);
    if (std::find(names.begin(), names.end(), name) == names.end()) return name;
  }
}

void MainWindow::AddCopyPreset() {
  try {
    const std::string name =
        InputBox("What would you like to name this preset?", "Preset Name", ProposedPresetName(ZSettings1));
    if (name.empty()) return;
    SetMousePointer(vbHourglass);
    ZSettings1.CallText(zs::GroupAdd, name);
    if (ZSettings1.GetLong(zs::GroupCount) > 0 && ZSettings1.GetLong(zs::GroupSelected) > 0)
      mnuRemoveGroup->Enabled = true;
    SetMousePointer(vbDefault);
  } catch (...) {
    FailureBox("Error in cmdAddOrCopyGroup_Click", CurrentError());
  }
}

void MainWindow::RemovePreset() {
  LONG selected = 0;
  try {
    selected = ZSettings1.GetLong(zs::GroupSelected);
    if (selected <= 0) {
      MsgBox("You cannot delete the Default preset.", MB_ICONINFORMATION, "Remove Preset");
      return;
    }
    const std::string name = ZSettings1.CallString(zs::GroupDescription, selected);
    const std::string question = std::string("WARNING: You are about to remove") + kCrLf + "\"" + name + "\"." +
                                 kCrLf + kCrLf + "Are you sure you want to continue?";
    if (MsgBox(question, MB_YESNO | MB_ICONQUESTION, "Remove Preset") != IDYES) return;
  } catch (...) {
    const VbError e = CurrentError();
    MsgBox("Error # " + std::to_string(e.Number) + kCrLf + e.Description, MB_ICONERROR, "Remove Group Error");
    return;
  }
  RunSteps({[this] { SetMousePointer(vbHourglass); }, [&] { ZSettings1.CallLong(zs::GroupRemove, selected); },
            [this] { mnuRemoveGroup->Enabled = ZSettings1.GetLong(zs::GroupSelected) > 0; },
            [this] { ZSettings1.PutBool(zs::SettingsChanged, true); }, [this] { SetSaveCommands(*this, false); },
            [this] { ZDualDisplay1.Call(zdd::UpdateDisplayControls); }, [this] { SetMousePointer(vbDefault); }},
           [](const VbError& e) {
             MsgBox("Error # " + std::to_string(e.Number) + kCrLf + e.Description, MB_ICONERROR,
                    "Remove Group Error");
             return true;
           });
}

void MainWindow::RenamePreset() {
  try {
    ZSettings1.Call(zs::BeginEdit);
  } catch (...) {
    ShowErrorBox("Error in menu Rename", CurrentError());
  }
}

void MainWindow::AutoArrangeIcons() { ZSettings1.Call(zs::AutoArrange); }

// After the Scanner dialog's OK: the Default preset takes the new settings
// at once, another preset is only marked changed.
void MainWindow::NotePresetChange() {
  RunSteps({[this] {
             const LONG selected = ZSettings1.GetLong(zs::GroupSelected);
             if (selected == 0) ZSettings1.Call(zs::UpdateFromControls);
           },
            [this] {
              const LONG selected = ZSettings1.GetLong(zs::GroupSelected);
              if (selected >= 1 && selected <= ZSettings1.GetLong(zs::GroupCount))
                ZSettings1.PutBool(zs::SettingsChanged, true);
            }},
           [this](const VbError& e) {
             if (CheckIniLocked(e)) return true;
             FailureBox("Error in cmdSaveGroup_Click()", e);
             return false;
           });
}

void MainWindow::ZSettings1_SettingsChanged() {
  try {
    if (ZSettings1.GetLong(zs::GroupSelected) != 0) SetSaveCommands(*this, true);
  } catch (...) {
    FailureBox("Error in ZSettings1_SettingsChanged", CurrentError());
  }
}

void MainWindow::ZSettings1_SettingsReadOnly() {
  try {
    mnuAddCopyGroup->Enabled = false;
    mnuRemoveGroup->Enabled = false;
  } catch (...) {
    MsgBox("ZSettings1_SettingsReadOnly Error", MB_OK, "Relay_Server Form");
  }
}

// Titled with the program's name, the box every message of the program
// has by default.
void MainWindow::ZSettings1_ReadINIError() {
  try {
    MsgBox("The presets file is corrupt", MB_OK, kProgramTitle);
  } catch (...) {
    FailureBox("Error in ZSettings1_ReadINIError", CurrentError());
  }
}

// Another preset was loaded into the controls: the preview of the old one
// goes, unless the server is loading a presets file.
void MainWindow::ZSettings1_GroupChanged() {
  ModuleState& m = Module();
  m.GroupChanging = true;
  // A failure goes to the event's caller; the flag must not stay set, or no
  // picking change would mark a preset again.
  struct ClearOnExit {
    bool& flag;
    ~ClearOnExit() { flag = false; }
  } clear{m.GroupChanging};
  UpdateSideControls(true);
  mnuRemoveGroup->Enabled = ZSettings1.GetLong(zs::GroupSelected) != 0;
  if (!m.PresetsLoading) {
    ZDualDisplay1.PutString(zdd::FilenameFront, "");
    ZDualDisplay1.PutString(zdd::FilenameBack, "");
    for (const std::string& file : {m.LastFrontFile, m.LastBackFile}) DeletePreviewFile(file);
    WriteRelayIni("LastFrontPageScanned", "");
    WriteRelayIni("LastBackPageScanned", "");
    optBackSide.SetEnabled(false);
    optFrontSide.SetEnabled(false);
    ZDualDisplay1.PutLong(zdd::SideShowing, 0);
    ZDualDisplay1.Call(zdd::UpdateDisplayControls);
  }
}

void MainWindow::ZSettings1_RightMouseButtonUp() { PopupMenu(*mnuGroup); }

// A picking rectangle drawn by the operator changes the preset; one set
// while a preset is being loaded does not.
void MainWindow::ZDualDisplay1_PickChange(bool front) {
  try {
    if (!Module().GroupChanging && !Module().PresetsLoading) ZSettings1.PutBool(zs::SettingsChanged, true);
  } catch (...) {
    FailureBox(front ? "Error in ZDualDisplay1_PickFrontChange" : "Error in ZDualDisplay1_PickBackChange",
               CurrentError());
  }
}

}  // namespace relay
