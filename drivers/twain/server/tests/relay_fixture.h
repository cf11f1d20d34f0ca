#pragma once
// The scanning server in the test process: its window over recording
// controls, the server object, "Relay.INI" in the Windows directory of the
// test's own root, the message boxes recorded and modal dialogs answered
// by the test.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "com/server_object.h"
#include "controls/hosted_ids.h"
#include "recording_control.h"
#include "shared/module_state.h"
#include "test_files.h"
#include "win/testing.h"
#include "window/dialogs.h"
#include "window/main_window.h"

namespace relaytest {

struct Box {
  std::string text, caption;
  UINT type;
};

class RelayTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // "Relay.INI" with InstallDir=C:\ZIVRA and `more` lines of [General].
  static void WriteRelayIni(const std::string& more = "", const std::string& sections = "");
  static std::string Ini(const std::string& key, const std::string& section = "General",
                         const std::string& file = "C:\\WINDOWS\\Relay.INI");
  static std::string PresetsFile(const std::string& name) { return "C:\\ZIVRA\\Bin\\Presets\\" + name; }

  relay::MainWindow& window() { return slot_->Get(); }
  // A new window slot (and server object) whose scan control gets `extra`
  // after the usual set-up.
  void NewSlot(std::function<void(RecordingControl&)> extra = nullptr);
  relay::RelayServer& server();
  // The window's control of that name (made with the window).
  RecordingControl& control(const std::string& name);
  // Starts the window as InitializeForm does.
  void Initialize();
  // Initialises and reserves.
  bool Reserve();
  // The scans started so far, by the scan method they set ("ScanBatch",
  // "ScanSingle").
  std::vector<std::string> Scans() const;
  // Runs the scan ScanWithoutUI left to start from the message loop.
  void RunPendingStart();

  // The boxes shown so far; the answer the next ones get.
  std::vector<Box> boxes_;
  int box_answer_ = IDOK;
  // What the next modal dialogs do (default: hide them, as their OK does).
  std::function<void(zwin::forms::Form&)> on_modal_;
  std::vector<std::string> modal_captions_;

  Log log_;
  std::map<std::string, std::function<void(RecordingControl&)>> prepare_;
  std::vector<RecordingHost*> hosts_;
  std::unique_ptr<relay::WindowSlot> slot_;
  std::unique_ptr<relay::RelayServer> server_;
};

}  // namespace relaytest
