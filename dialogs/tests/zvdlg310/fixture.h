#pragma once
// The suite's fixture: a simulated session (loaded, opened, reserved) with
// the chain the test asks for, the boxes the dialogs show, and the deskew
// module's rows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <win/testing.h>
#include <win/ui/automation.h>
#include <windows.h>

#include "frame/frame.h"
#include "present.h"
#include "session.h"
#include "snapshot.h"
#include "win/kernel/host.h"
#include "win/kernel/testing.h"

namespace zvdlgtest {

namespace ui = zwin::automation;
using zdtest::Presentation;
using zdtest::PresentOptions;
using zdtest::SessionOptions;
using zdtest::SimulatedSession;

// Session settings the suite meets.
enum : DWORD {
  hBarcode = 0x100100FD,
  hPatchcode = 0x100100FE,
  hDeskew = 0x10010100,
  hSweng = 0x10010121,
  bReserved = 0x10010032,
  bSkewDetection = 0x10080001,
  bSkewEnable = 0x10080002,
  uSkewMinAngle = 0x10080003,
  uSkewMaxAngle = 0x10080004,
  bScannerDeskew = 0x100E0AFD,
  bPatchEnable = 0x10090001,
  bBarEnable = 0x100A0001,
};

// The message boxes of one test, answered OK.
class Boxes {
 public:
  Boxes() { zwin_test_message_box_policy(&Boxes::record, this); }
  ~Boxes() { zwin_test_message_box_policy(nullptr, nullptr); }
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  static int record(const char* text, const char*, UINT, void* self) {
    static_cast<Boxes*>(self)->texts_.push_back(text);
    return IDOK;
  }
  std::vector<std::string> texts_;
};

// The deskew module's settings as a session without a module has them.
inline std::vector<ZdtSetting> deskew_rows() {
  return {
      {bSkewDetection, 5, 0, 1, 1, 0, ""},
      {bSkewEnable, 5, 0, 1, 1, 0, ""},
      {uSkewMinAngle, 2, 0, 119, 0, 0, ""},
      {uSkewMaxAngle, 2, 1, 120, 0, 120, ""},
  };
}

// The main INI file of the test's machine root.
inline std::filesystem::path main_ini() {
  return std::filesystem::path(std::getenv("ZIVRA_ROOT")) / "c/WINDOWS/Zivra200.ini";
}

inline std::string ini_text() {
  std::ifstream in(main_ini(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Names the test support's BRX module as the extension module of the
// board's source "Desk" (section [scan1]); the session is not open yet.
inline void give_desk_an_extension_module() {
  std::string ini = ini_text();
  const size_t at = ini.find("[scan1]");
  ASSERT_NE(at, std::string::npos);
  ini.insert(ini.find('\n', at) + 1, "BRX=BRXTEST.ZPM\r\n");
  std::ofstream(main_ini(), std::ios::binary) << ini;
}

class DialogTest : public testing::Test {
 protected:
  // Opens the session; a test that needs another chain or source calls it
  // itself first.
  void open(SessionOptions options = {}) {
    session_ = std::make_unique<SimulatedSession>(std::move(options));
    ASSERT_EQ(session_->open(), ZERR_OK) << "step " << session_->failed_step();
  }
  HANDLE session() const { return session_->handle(); }
  HANDLE module(DWORD setting) const { return session_->module(setting); }
  DWORD number(DWORD id) const { return zdtest::number(session(), id); }
  // The kernel host and the board driver it loaded stay for the life of the
  // process: the session closes, the driver goes with the test's board and
  // the bus forgets this test's kernel.ini, so the next test (in this
  // process too) meets a board that was never loaded.
  void TearDown() override {
    ui::clear_scripts();
    session_.reset();
    zwin::kernel::unload_service("acb");
    zwin::kernel::testing::forget_bus_configuration();
  }

  std::unique_ptr<SimulatedSession> session_;
  Boxes boxes_;
};

}  // namespace zvdlgtest
