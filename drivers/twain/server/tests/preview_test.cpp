// A preview in the scanning window over the real controls, in the test
// process, on the simulated board installed as the TWAIN side's set-up
// leaves it: the sheet is scanned into the preview files, the dual display
// shows them, and no box appears.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "com/server_object.h"
#include "controls/control_host.h"
#include "controls/hosted_ids.h"
#include "processes.h"
#include "shared/module_state.h"
#include "test_files.h"
#include "win/testing.h"
#include "window/dialogs.h"
#include "window/main_window.h"

namespace relaytest {
namespace {

namespace zscan = relay::ids::zscan;
namespace zdd = relay::ids::zdualdisplay;

int record_box(const char* text, const char* caption, UINT, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(std::string(caption) + ": " + text);
  return IDOK;
}

std::string Ini(const char* key) {
  char text[512] = "";
  GetPrivateProfileStringA("General", key, "<missing>", text, sizeof text, "C:\\WINDOWS\\Relay.INI");
  return text;
}

class RealPreview : public testing::Test {
 protected:
  void SetUp() override {
    // The board with two sheets that have backs in its feeder, the TWAIN
    // side installed and its controls registered.
    const std::string examples = ZV_EXAMPLES_DIR, bin = ZV_BIN_DIR, root = std::getenv("ZIVRA_ROOT");
    const std::string script = "bash " + examples + "/make_scan_pages.sh " + root + "/paper 2 bitonal 1 >/dev/null 2>&1 && . " +
                               examples + "/simulated_board.sh && simulated_board " + bin + " " + examples +
                               "/sample/board && board_slot " + examples + "/sample/board ScannerPages=" + root +
                               "/paper && . " + examples + "/tests/twain_install.sh && install_twain " + bin + " " +
                               examples + "/sample";
    ASSERT_EQ(ztest::run_program({"/bin/bash", "-c", script}), 0);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    relay::Module() = relay::ModuleState{};
    zwin_test_message_box_policy(&record_box, &boxes_);
    relay::SetModalHook([](zwin::forms::Form& form) { form.Hide(); });
    slot_ = std::make_unique<relay::WindowSlot>([] { return std::make_unique<relay::OleControlHost>(); });
    server_ = std::make_unique<relay::RelayServer>(*slot_);
  }
  void TearDown() override {
    if (server_ != nullptr) server_->Cleanup_COM_Server();
    server_.reset();
    slot_.reset();
    relay::SetModalHook(nullptr);
    zwin_test_message_box_policy(nullptr, nullptr);
    CoUninitialize();
  }

  std::vector<std::string> boxes_;
  std::unique_ptr<relay::WindowSlot> slot_;
  std::unique_ptr<relay::RelayServer> server_;
};

TEST_F(RealPreview, APreviewWritesThePreviewFilesAndShowsThemWithoutABox) {
  ASSERT_TRUE(server_->InitializeForm());
  ASSERT_TRUE(server_->ReserveTheScanner()) << testing::PrintToString(boxes_);
  ASSERT_TRUE(server_->SetZSettingsINIFile());
  server_->ShowUI("");
  relay::MainWindow& window = slot_->Get();
  ASSERT_TRUE(window.ZScan1.GetBool(zscan::ScanDuplexCap));
  window.ZScan1.PutBool(zscan::ScanDuplex, true);
  window.cmdPrescan.press();
  EXPECT_EQ(boxes_, std::vector<std::string>{});
  const std::string ext = window.ZScan1.GetString(zscan::IOStgFltExt);
  const std::string front = "C:\\ZIVRA\\LASTFRNT." + ext, back = "C:\\ZIVRA\\LASTBACK." + ext;
  EXPECT_TRUE(std::filesystem::is_regular_file(ztest::native(front))) << front;
  EXPECT_EQ(Ini("LastFrontPageScanned"), front);
  EXPECT_EQ(window.ZDualDisplay1.GetString(zdd::FilenameFront), front);
  EXPECT_TRUE(std::filesystem::is_regular_file(ztest::native(back))) << back;
  EXPECT_EQ(Ini("LastBackPageScanned"), back);
  EXPECT_EQ(window.ZDualDisplay1.GetString(zdd::FilenameBack), back);
  // A second preview stores its first page as the front again, still
  // without a box.
  window.cmdPrescan.press();
  EXPECT_EQ(boxes_, std::vector<std::string>{});
  EXPECT_EQ(window.ZDualDisplay1.GetString(zdd::FilenameFront), front);
}

}  // namespace
}  // namespace relaytest
