// The wizard's X twin: the same typical update with the display open on a
// private X server, the wizard's window shown there under its caption.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

#include "engine_fixture.h"
#include "registered_control.h"
#include "oem_table.h"
#include "win/ui/automation.h"
#include "win/ui/display.h"
#include "wizard_form.h"
#include "xvfb.h"

namespace enginetest {
namespace {

namespace za = zwin::automation;
using firmware::Store;

// Runs one whole update through the wizard's real window on a private X server, clicking its
// buttons and checking the result in the scanner's firmware. SetUp must open the display and COM
// before the wizard is made, and TearDown undoes them in reverse. The edition in the registry, the
// description file and the image are tied together by name.
constexpr char kDescriptions[] =
    "[CVNFlashWizard]\r\nFormat=1\r\n"
    "[Scanner 1]\r\nModel=fi-4099D\r\nInternal=M4099\r\nParity=Odd\r\nFirmware=fw.img\r\n";

class WizardDisplayTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    if (!server_.ok()) {
      // A build machine must have the server, so its absence fails there; elsewhere the test is
      // skipped.
      if (std::getenv("CI") != nullptr) FAIL() << "Xvfb could not start";
      GTEST_SKIP() << "Xvfb could not start";
    }
    ASSERT_TRUE(zwin_display_open(server_.display().c_str()));
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    library_ = registered_control(ZV_FLASHLOADCTL);
    ASSERT_NE(library_, 0u);
    HKEY key = 0;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, flashctl::kOemKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, "Clearvane", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
    RegCloseKey(key);
    // The name comes from the first four letters of the edition registered above, "Clearvane".
    write_host_file("ACB/FW/Cleafw.ini", kDescriptions);
    file("fw.img", image_of(10 * 128, Store::kFirmware, "2.40"));
  }
  void TearDown() override {
    // Done while the wizard still exists, and only if its control was created.
    if (wizard_ && wizard_->FlashLoader->created()) wizard_->FlashLoader->Call(19);
    wizard_.reset();
    // Without the server, SetUp left before COM and the display were opened, so there is nothing
    // to close.
    if (server_.ok()) {
      CoFreeUnusedLibraries();
      CoUninitialize();
      zwin_display_close();
    }
    EngineTest::TearDown();
  }
  void click(zwin::forms::Control& c) {
    za::click(c.hwnd());
    // Lets the click's messages be handled before the caller looks at the result.
    za::settle();
  }

  x11test::Xvfb server_;
  HMODULE library_ = 0;
  std::unique_ptr<flashwiz::WizardForm> wizard_;
};

TEST_F(WizardDisplayTest, ATypicalUpdateOnTheDisplay) {
  board_with_scanner();
  wizard_ = std::make_unique<flashwiz::WizardForm>(host_path("ACB/FW").string());
  auto& w = *wizard_;
  w.Show();
  za::settle();
  ASSERT_FALSE(w.ended()) << w.fatal_error();
  x11test::Viewer viewer(server_.display());
  EXPECT_NE(viewer.find("Clearvane Firmware Update Wizard - Introduction"), 0u);
  click(*w.cmdNav[flashwiz::kNavNext]);
  click(*w.cmdDetectType);
  EXPECT_TRUE(w.confirmed());
  // This click carries out the update: the new version is expected in the scanner as soon as it
  // returns.
  click(*w.cmdNav[flashwiz::kNavNext]);
  EXPECT_EQ(firmware().store(Store::kFirmware).version, "2.40");
  EXPECT_TRUE(za::enabled(w.cmdNav[flashwiz::kNavFinish]->hwnd())) << w.txtStatus->Text();
  click(*w.cmdNav[flashwiz::kNavFinish]);
  EXPECT_TRUE(w.ended());
}

}  // namespace
}  // namespace enginetest
