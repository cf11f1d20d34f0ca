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
#include "recording_callback.h"
#include "shared/module_state.h"
#include "test_files.h"
#include "win/testing.h"
#include "window/dialogs.h"
#include "window/main_window.h"

namespace relaytest {
namespace {

namespace zscan = relay::ids::zscan;
namespace zdd = relay::ids::zdualdisplay;
constexpr DISPID kResultCount = 0x68030001;  // the page result collection's Count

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
    // The board with three sheets that have backs in its feeder, the TWAIN
    // side installed and its controls registered.
    const std::string examples = ZV_EXAMPLES_DIR, bin = ZV_BIN_DIR, root = std::getenv("ZIVRA_ROOT");
    const std::string script = "bash " + examples + "/make_scan_pages.sh " + root + "/paper 3 bitonal 1 >/dev/null 2>&1 && . " +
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

  // The window, its scanner reserved and its presets loaded, shown.
  relay::MainWindow& Shown() {
    EXPECT_TRUE(server_->InitializeForm());
    EXPECT_TRUE(server_->ReserveTheScanner()) << testing::PrintToString(boxes_);
    EXPECT_TRUE(server_->SetZSettingsINIFile());
    server_->ShowUI("");
    return slot_->Get();
  }

  std::vector<std::string> boxes_;
  RecordingCallBack client_;  // outlives the server's reference to it
  std::unique_ptr<relay::WindowSlot> slot_;
  std::unique_ptr<relay::RelayServer> server_;
};

bool PageMappingExists() {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, "ZIVRAXXX");
  if (mapping == 0) return false;
  CloseHandle(mapping);
  return true;
}

// One flow on the board (its feeder lives as long as the process): two
// previews, then a batch. While a preview scans, the page result collection
// is in preview mode: it ignores the preview's page events, so the duplex
// preview leaves no page result and no page mapping behind (out of preview
// mode they would stay, since a preview removes none). Once the preview has
// ended the collection is out of preview mode: the batch publishes each page
// in the mapping, one result, while the data source is told of it.
TEST_F(RealPreview, PreviewsWriteTheirFilesWithoutABoxAndLeaveThePageResultsToTheNextBatch) {
  relay::MainWindow& window = Shown();
  server_->Set_Up_COM_Server(&client_);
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
  EXPECT_EQ(window.ZJobResultCol1.GetLong(kResultCount), 0);
  EXPECT_FALSE(PageMappingExists());
  EXPECT_EQ(client_.calls, std::vector<std::string>{}) << "a preview announces nothing";
  // A second preview stores its first page as the front again, still
  // without a box.
  window.cmdPrescan.press();
  EXPECT_EQ(boxes_, std::vector<std::string>{});
  EXPECT_EQ(window.ZDualDisplay1.GetString(zdd::FilenameFront), front);
  EXPECT_EQ(window.ZJobResultCol1.GetLong(kResultCount), 0);

  std::vector<std::pair<bool, LONG>> announced;  // the mapping there, the results held
  client_.on_page = [&](int) {
    announced.emplace_back(PageMappingExists(), window.ZJobResultCol1.GetLong(kResultCount));
  };
  server_->SetPageCount(-1);
  window.cmdScanBatch.press();
  EXPECT_EQ(boxes_, std::vector<std::string>{});
  ASSERT_FALSE(announced.empty()) << testing::PrintToString(client_.calls);
  for (const auto& [mapping, results] : announced) {
    EXPECT_TRUE(mapping);
    EXPECT_EQ(results, 1);
  }
  EXPECT_EQ(window.ZJobResultCol1.GetLong(kResultCount), 0) << "each result removed after its announcement";
}

}  // namespace
}  // namespace relaytest
