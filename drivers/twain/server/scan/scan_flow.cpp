// The scanning window's scan commands: Scan Batch and Scan Single with the
// current preset, the scan itself (StartScanning), the preview and Close.
// The pages and the end of the scan are reported by the scan control's
// events (scan_events.cpp).

#include "com/server_object.h"
#include "controls/hosted_ids.h"
#include "shared/module_state.h"
#include "window/main_window.h"
#include "window/wiring.h"

namespace relay {

using namespace zwin::forms;
namespace zscan = ids::zscan;

RelayServer& MainWindow::Server() {
  if (m_InterfaceBackRef == nullptr) Raise(kErrObjectNotSet, "Object variable or With block variable not set");
  return *m_InterfaceBackRef;
}

void MainWindow::ScanBatch() { ScanCommand(true); }
void MainWindow::ScanSingle() { ScanCommand(false); }

// The Default preset takes the current settings before every scan. A
// presets file that cannot be written stops a batch (the operator is told
// twice) but not a single scan; an error of the scan itself was shown by
// the scan control's Error event and ends here. A colour scan is refused
// before the preset is saved, so the refused colour mode is not kept in the
// Default preset for the next session.
void MainWindow::ScanCommand(bool batch) {
  if (Busy()) return;
  try {
    if (ZScan1.GetLong(zscan::ScanColorMode) != 1) {
      ColorModeViolation();
      return;
    }
    if (ZSettings1.GetLong(ids::zsettings::GroupSelected) == 0) ZSettings1.Call(ids::zsettings::UpdateFromControls);
  } catch (...) {
    const VbError e = CurrentError();
    const bool locked = CheckIniLocked(e);
    if (batch && locked) {
      SetMousePointer(vbDefault);
      FailureBox("Error in cmdSaveGroup_Click()", e);
      return;
    }
    if (!batch && !locked) {
      SetMousePointer(vbDefault);
      return;
    }
  }
  m_ScanError = 0;
  m_Preview = false;
  try {
    StartScanning(batch);
  } catch (...) {
    if (!batch) SetMousePointer(vbDefault);
  }
}

void MainWindow::StartScanning(bool batch) {
  try {
    if (ZScan1.GetLong(zscan::ScanColorMode) != 1) {
      ColorModeViolation();
      return;
    }
    ZJobResultCol1.PutString(ids::zjobresultcol::FilePathStub, m_FileName);
    m_BatchMode = batch;
    ZScan1.PutShort(zscan::DeviceMethod, batch ? zscan::kBatch : zscan::kSingle);
    m_SavedPointer = static_cast<SHORT>(MousePointer());
    SetMousePointer(vbHourglass);
    if (!m_Preview) {
      // Pages of a real scan are not shown.
      ZScan1.PutLong(zscan::DisplayCtl1, 0);
      ZScan1.PutLong(zscan::DisplayCtl2, 0);
      ZScan1.PutBool(zscan::Display, false);
    }
    m_PageDelivered = false;
    StopClientPoll();
    ZSettings1.PutBool(ids::zsettings::Enabled, false);
    if (ZScan1.GetBool(zscan::ScanWithoutSetSettings)) ZScan1.PutBool(zscan::ScanWithoutSetSettings, false);
    ZScan1.PutShort(zscan::Action, zscan::kStart);  // the scan runs now, its events inside this call
    StartClientPoll();
    ZSettings1.PutBool(ids::zsettings::Enabled, true);
    SetMousePointer(m_SavedPointer);
    if (m_ScanError != 0 && m_ScanError != zscan::kErrNoPaper) Raise(m_ScanError, "Application-defined or object-defined error");
  } catch (...) {
    const VbError e = CurrentError();
    RunSteps({[this] { ZSettings1.PutBool(ids::zsettings::Enabled, true); }, [this] { StartClientPoll(); },
              [this] { SetMousePointer(m_SavedPointer); }},
             [](const VbError&) { return true; });
    throw e;
  }
}

namespace {

// The side-specific switches of the scan control that a preview turns off.
struct SideSettings {
  LONG side_mode = 0;
  LONG rotate_front = 0, rotate_back = 0;
  bool rotate = false, rotate_back_side = false;
};

}  // namespace

// A single scan of the whole page into the preview files, without picking
// rectangles or rotation; the switches come back afterwards (the picking
// ones at BatchEnd), also when the scan fails.
void MainWindow::Preview() {
  if (Busy()) return;
  SideSettings saved;
  bool scanned = false;
  try {
    m_ScanError = 0;
    m_Preview = true;
    ZJobResultCol1.PutBool(ids::zjobresultcol::PreviewMode, true);
    ZDualDisplay1.CallBool(ids::zdualdisplay::SetDisplayCtl, true);
    saved.side_mode = ZScan1.GetLong(zscan::ScanSideMode);
    ZScan1.PutShort(zscan::ScanSideMode, 0);
    m_SavedPickFront = ZScan1.GetBool(zscan::DevicePickingRect);
    ZScan1.PutBool(zscan::DevicePickingRect, false);
    ZScan1.PutShort(zscan::ScanSideMode, 1);
    m_SavedPickBack = ZScan1.GetBool(zscan::DevicePickingRect);
    ZScan1.PutBool(zscan::DevicePickingRect, false);
    saved.rotate = ZScan1.GetBool(zscan::DeviceRotateCap);
    if (saved.rotate) {
      ZScan1.PutShort(zscan::ScanSideMode, 0);
      saved.rotate_front = ZScan1.GetLong(zscan::DeviceRotate);
      ZScan1.PutShort(zscan::DeviceRotate, 0);
      saved.rotate_back_side = ZScan1.GetBool(zscan::ScanDuplexCap) && ZScan1.GetBool(zscan::ScanDuplex);
      if (saved.rotate_back_side) {
        ZScan1.PutShort(zscan::ScanSideMode, 1);
        saved.rotate_back = ZScan1.GetLong(zscan::DeviceRotate);
        ZScan1.PutShort(zscan::DeviceRotate, 0);
      }
    }
    scanned = true;
    StartScanning(false);
  } catch (...) {
    SetMousePointer(vbDefault);
    if (!scanned) return;
  }
  // Given back after a failed scan too: the operator's rotations are not
  // lost to a preview that did not work.
  try {
    if (saved.rotate) {
      ZScan1.PutShort(zscan::ScanSideMode, 0);
      ZScan1.PutShort(zscan::DeviceRotate, static_cast<SHORT>(saved.rotate_front));
      if (saved.rotate_back_side) {
        ZScan1.PutShort(zscan::ScanSideMode, 1);
        ZScan1.PutShort(zscan::DeviceRotate, static_cast<SHORT>(saved.rotate_back));
      }
    }
    ZScan1.PutShort(zscan::ScanSideMode, static_cast<SHORT>(saved.side_mode));
  } catch (...) {
    SetMousePointer(vbDefault);
  }
}

// Ends the TWAIN session: the data source asks its application to close
// the source, which hides the window through HideUI.
void MainWindow::CloseSession() {
  if (Busy()) return;
  RunSteps(
      {[this] {
         if (ZSettings1.GetLong(ids::zsettings::GroupSelected) == 0) ZSettings1.Call(ids::zsettings::UpdateFromControls);
       },
       [this] { Server().NotifyScanCancelled(); }},
      [this](const VbError& e) {
        if (CheckIniLocked(e)) return true;
        FailureBox("Error in cmdClose_Click", e);
        return false;
      });
}

}  // namespace relay
