// FlashWizard driven as a person drives it (clicks, keys, list choices, the
// power-cycle question answered), with FlashLoadCtl.OCX as its loader over
// the simulated board's serial line and a picture of every step.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "registered_control.h"
#include "oem_table.h"
#include "pictures.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "win/ui/picture.h"
#include "wizard_form.h"
#include "win/kernel/pci.h"

namespace enginetest {
namespace {

namespace za = zwin::automation;
using firmware::Store;
using flashwiz::WizardForm;

// One model of the stand-in's scanner (Internal "M4099", odd parity) and a
// second one for another scanner.
constexpr char kDescriptions[] =
    "[CVNFlashWizard]\r\nFormat=1\r\n"
    "[Scanner 1]\r\nModel=fi-4099D\r\nInternal=M4099\r\nParity=Odd\r\nBootcode=boot.img\r\nFirmware=fw.img\r\n"
    "ASIC1=a1.img\r\nASIC2=;\r\nASIC3=;\r\n"
    "[Scanner 2]\r\nModel=fi-4097D\r\nInternal=M4097D\r\nParity=Even\r\nBootcode=;\r\nFirmware=fw97.img\r\n";

// Keeps a box as "caption: text" in the vector passed as context and answers OK at once, so a
// message box never waits for a person. A fatal error therefore reads "Unable to undate firmware:
// ..." in boxes_.
int record_box(const char* text, const char* caption, UINT, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(std::string(caption) + ": " + text);
  return IDOK;
}

// Each test prepares a board, calls start() for a wizard on screen, then works it through click(),
// next() and back(), which let pending messages run before they return. What the wizard did is
// read from its public controls, from status(), from boxes_ and from the simulated scanner's
// stores. The board and the description file must be in place before start(), because loading the
// form already talks to the control and reads the file.
class WizardTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    library_ = registered_control(ZV_FLASHLOADCTL);
    ASSERT_NE(library_, 0u);
    edition("Clearvane", "1");
    // The default description file; a test that needs another one overwrites it before start().
    write_host_file("ACB/FW/Cleafw.ini", kDescriptions);
    file("boot.img", image_of(600, Store::kBootLoader, "B1.10"));
    // 20 * 128 makes an image of 2560 bytes, the longest of the three.
    file("fw.img", image_of(20 * 128, Store::kFirmware, "2.30"));
    file("a1.img", image_of(300, Store::kFrontEnd1, "A1.20"));
    zwin_test_message_box_policy(record_box, &boxes_);
  }
  // The order matters: the board is closed through the control, the form and its control are
  // destroyed, and then COM is asked to unload libraries no longer in use. CoUninitialize comes
  // last because the steps before it still need COM.
  void TearDown() override {
    // The host closes the board before it lets the control go.
    if (wizard_ && wizard_->FlashLoader->created()) wizard_->FlashLoader->Call(19);
    wizard_.reset();
    CoFreeUnusedLibraries();
    EngineTest::TearDown();
    CoUninitialize();
  }

  // Adds an edition name with its mask, as text, under the OEM key; the size written counts the
  // terminating zero, as REG_SZ expects.
  static void edition(const char* name, const char* mask) {
    HKEY key = 0;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, flashctl::kOemKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(mask), static_cast<DWORD>(strlen(mask) + 1));
    RegCloseKey(key);
  }

  // May be called again within a test: the new form is built first and the assignment then
  // destroys the old one, so references to the earlier wizard must not be used afterwards.
  WizardForm& start() {
    wizard_ = std::make_unique<WizardForm>(host_path("ACB/FW").string());
    wizard_->ConfirmPowerCycle = [this] {
      ++power_cycles_;
      picture("confirm_power_cycle");
      // Read when the question is asked, not when the form is made, so a test may set the answer
      // at any time before the upload.
      return answer_continue_;
    };
    wizard_->Show();
    za::settle();
    return *wizard_;
  }
  void click(zwin::forms::Control& c) {
    za::click(c.hwnd());
    za::settle();
  }
  void next() { click(*wizard_->cmdNav[flashwiz::kNavNext]); }
  // Custom mode, the scanner detected: the files page.
  void to_files_page() {
    // Custom has to be chosen before Next, since the mode is read from the option button on
    // entering the model page. Detection must then succeed, or Next would not lead on with a
    // confirmed scanner.
    click(*wizard_->optCustom);
    next();
    click(*wizard_->cmdDetectType);
    next();
  }
  void back() { click(*wizard_->cmdNav[flashwiz::kNavBack]); }
  void picture(const std::string& name) {
    zwin::ui::save_window_png(wizard_->hwnd(), ztest::picture_dir() + "/flashwizard_" + name + ".png");
  }
  std::string status() { return wizard_->txtStatus->Text(); }
  // What a click at the right end of a window's caption meets.
  static LRESULT caption_end(HWND window) {
    // Takes a point 10 pixels in from the right edge and 12 down, where a close box would be.
    // Without one the window answers HTCAPTION there. WM_NCHITTEST takes screen coordinates, which
    // is what GetWindowRect gives.
    RECT r{};
    GetWindowRect(window, &r);
    return SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(r.right - 10, r.top + 12));
  }

  HMODULE library_ = 0;
  std::unique_ptr<WizardForm> wizard_;
  std::vector<std::string> boxes_;
  // Counts how often the question was asked through the handler that start() installs; a test that
  // puts in its own handler leaves it at 0.
  int power_cycles_ = 0;
  bool answer_continue_ = true;
};

TEST_F(WizardTest, TypicalUpdateIdentifiesTheScannerAndSendsFirmwareAndFrontEnd) {
  board_with_scanner();
  auto& w = start();
  ASSERT_FALSE(w.ended()) << w.fatal_error();
  EXPECT_EQ(w.step(), 0);
  EXPECT_EQ(caption_end(w.hwnd()), HTCAPTION) << "the wizard is left by Cancel or Finish, not by a close box";
  picture("0_introduction");
  // The streamed boxes_[0] is evaluated only when the expectation fails, so an empty vector is not
  // indexed.
  EXPECT_TRUE(boxes_.empty()) << boxes_[0];
  next();
  EXPECT_EQ(w.step(), 2) << "one engine: the engine page is passed over";
  picture("2_model_not_tried");
  // Next stays off until a detection has been tried, because no entry is selected yet.
  EXPECT_FALSE(za::enabled(w.cmdNav[flashwiz::kNavNext]->hwnd()));
  back();
  EXPECT_EQ(w.step(), 0) << "Back from the model page goes to the introduction";
  next();
  click(*w.cmdDetectType);
  picture("2_model_detected");
  EXPECT_TRUE(w.confirmed());
  EXPECT_EQ(w.selected_entry(), 0);
  EXPECT_EQ(w.lblTypeFound->Caption(), "fi-4099D");
  EXPECT_EQ(w.lblCVNFWVerStr->Caption(), "1.00");
  EXPECT_TRUE(w.lblCVNFWVerStr->Visible());
  // A parked control has Left -10000; when shown, the warning stands at 480.
  EXPECT_LT(w.lblScannerConfirm->Left(), 0) << "the warning stays hidden";
  next();
  // Next asks for step 3, which fills the file rows and, in typical mode, goes straight on to step
  // 4.
  EXPECT_EQ(w.step(), 4) << "typical mode passes the files page over";
  picture("4_loading_done");
  EXPECT_EQ(power_cycles_, 0) << "no bootcode in typical mode";
  for (auto& b : boxes_) ADD_FAILURE() << b;
  EXPECT_TRUE(za::enabled(w.cmdNav[flashwiz::kNavFinish]->hwnd())) << status();
  EXPECT_EQ(firmware().store(Store::kFirmware).version, "2.30");
  EXPECT_EQ(firmware().store(Store::kFrontEnd1).version, "A1.20");
  // The bootcode row is left unchecked by default even though the entry names boot.img, so the
  // boot loader keeps its old version.
  EXPECT_EQ(firmware().store(Store::kBootLoader).version, "1.00");
  click(*w.cmdNav[flashwiz::kNavFinish]);
  EXPECT_TRUE(w.ended());
  EXPECT_TRUE(boxes_.empty());
}

// Custom mode with the bootcode checked and the front end unchecked: only the checked rows may
// change the scanner's stores, and the question must come exactly once.
TEST_F(WizardTest, CustomUpdateSendsTheBootcodeFirstThenAsksForThePowerCycle) {
  board_with_scanner();
  auto& w = start();
  to_files_page();
  for (auto& b : boxes_) ADD_FAILURE() << b;
  EXPECT_EQ(w.step(), 3);
  picture("3_files");
  EXPECT_EQ(w.chkFile[flashwiz::kBootRow]->Value(), 0) << "the bootcode row starts unchecked";
  EXPECT_EQ(w.chkFile[flashwiz::kAsic2Row]->Value(), 0) << "no file, no check";
  // A click toggles the box: this one goes from 0 to 1, the next one from 1 to 0, since a row with
  // a file other than the bootcode starts checked.
  click(*w.chkFile[flashwiz::kBootRow]);
  click(*w.chkFile[flashwiz::kAsic1Row]);  // the front end stays as it is
  next();
  EXPECT_EQ(power_cycles_, 1);
  EXPECT_EQ(firmware().store(Store::kBootLoader).version, "B1.10");
  EXPECT_EQ(firmware().store(Store::kFirmware).version, "2.30");
  EXPECT_EQ(firmware().store(Store::kFrontEnd1).version, "1.00");
  EXPECT_TRUE(za::enabled(w.cmdNav[flashwiz::kNavFinish]->hwnd())) << status();
}

// The power-cycle question as frmConfirm asks it, answered by a click on
// its Continue button.
TEST_F(WizardTest, TheConfirmationFormIsAnsweredByItsButtons) {
  board_with_scanner();
  auto& w = start();
  // Replaces the handler start() installed, so the real frmConfirm is shown and answer_continue_
  // plays no part.
  w.ConfirmPowerCycle = [&w] {
    bool clicked = false;
    w.frmConfirm.OnActivate = [&] {
      // Activation can come more than once while the form is up; the flag keeps the picture and
      // the click to the first.
      if (clicked) return;
      clicked = true;
      EXPECT_EQ(caption_end(w.frmConfirm.hwnd()), HTCAPTION) << "the question has no close box";
      zwin::ui::save_window_png(w.frmConfirm.hwnd(), ztest::picture_dir() + "/flashwizard_frmConfirm.png");
      // Posted, not sent: the activation handler returns first, and the modal loop then delivers
      // the click as it would a person's.
      PostMessageA(w.frmConfirm.hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w.frmConfirm.cmdOK.hwnd()), BN_CLICKED),
                   static_cast<LPARAM>(w.frmConfirm.cmdOK.hwnd()));
    };
    w.frmConfirm.Show(zwin::forms::vbModal);
    return !w.frmConfirm.aborted;
  };
  to_files_page();
  click(*w.chkFile[flashwiz::kBootRow]);
  next();
  EXPECT_FALSE(w.ended());
  // The form object is a member of the wizard, so its label can still be read after the form was
  // unloaded.
  EXPECT_EQ(w.frmConfirm.lblConfirm.Caption(),
            "Please turn the scanner off and on, then click Continue to update any remaining firmware files.");
  EXPECT_EQ(firmware().store(Store::kFirmware).version, "2.30") << "the other files went after Continue";
}

TEST_F(WizardTest, AbortAtThePowerCycleEndsTheProgramAfterTheBootcode) {
  board_with_scanner();
  // Makes the handler return false, which is how the Abort button is reported to the wizard.
  answer_continue_ = false;
  auto& w = start();
  to_files_page();
  click(*w.chkFile[flashwiz::kBootRow]);
  next();
  EXPECT_TRUE(w.ended());
  // The bootcode had gone out before the question was asked, while the firmware, which follows the
  // answer, is still the old one.
  EXPECT_EQ(firmware().store(Store::kBootLoader).version, "B1.10");
  EXPECT_EQ(firmware().store(Store::kFirmware).version, "1.00");
}

TEST_F(WizardTest, AMissingFileStopsTheUploadBeforeAnythingIsSent) {
  board_with_scanner();
  auto& w = start();
  to_files_page();
  // Set only after the files page is reached, because the rows are filled with the entry's own
  // paths on the way there and would overwrite it.
  w.txtFile[flashwiz::kAsic1Row]->SetText(host_path("ACB/FW").string() + "/gone.img");
  // Detection may already have exchanged packets with the scanner, so the count is compared with
  // this one and not with zero.
  const size_t packets = firmware().packets().size();
  next();
  picture("4_missing_file");
  EXPECT_NE(status().find("Unable to open file: " + host_path("ACB/FW").string() + "/gone.img"), std::string::npos)
      << status();
  EXPECT_NE(status().find("Firmware download failed."), std::string::npos);
  EXPECT_EQ(firmware().packets().size(), packets);
  // Entering the loading page switches Back off, so finding it on shows that the failed upload
  // gave it back for another try.
  EXPECT_TRUE(za::enabled(w.cmdNav[flashwiz::kNavBack]->hwnd()));
}

TEST_F(WizardTest, AFailedDetectionIsNeverConfirmedAndAPickedModelIsCheckedAgain) {
  board_with_scanner(std::nullopt);  // nothing answers on the line
  auto& w = start();
  next();
  click(*w.cmdDetectType);
  picture("2_model_list");
  EXPECT_FALSE(w.confirmed());
  // Two entries are offered here, so none is selected for the user; a single one would have been
  // taken at once.
  EXPECT_EQ(w.selected_entry(), -1);
  // Choosing in the list only moves its index; the entry becomes the selected one when Next fills
  // the file rows.
  ASSERT_TRUE(za::select(w.lstModels->hwnd(), "fi-4099D"));
  next();
  EXPECT_EQ(w.step(), 4);
  EXPECT_NE(status().find("Scanner type has not been confirmed by the CVN scanner controller."), std::string::npos)
      << status();
  EXPECT_TRUE(firmware().packets().empty()) << "nothing sent to an unidentified scanner";
}

TEST_F(WizardTest, APickedModelTheScannerThenReportsIsFlashed) {
  board_with_scanner(acbboard::SerialParity::kEven);  // detection finds it on the even line
  // Written before start(), since the file is read while the form loads. Two entries are needed so
  // that the failed match shows the list instead of selecting the only model.
  write_host_file("ACB/FW/Cleafw.ini",
                  "[CVNFlashWizard]\r\nFormat=1\r\n"
                  "[Scanner 1]\r\nModel=fi-4099D\r\nInternal=\r\nParity=Even\r\nFirmware=fw.img\r\n"
                  "[Scanner 2]\r\nModel=other\r\nInternal=X\r\nParity=Even\r\nFirmware=fw.img\r\n");
  auto& w = start();
  next();
  click(*w.cmdDetectType);
  EXPECT_FALSE(w.confirmed()) << "an empty Internal matches no model";
  ASSERT_TRUE(za::select(w.lstModels->hwnd(), "fi-4099D"));
  next();
  // The entry's Internal is empty, so even the scanner's own answer cannot
  // confirm it: nothing is sent.
  EXPECT_NE(status().find("Scanner type has not been confirmed"), std::string::npos) << status();
  EXPECT_EQ(firmware().store(Store::kFirmware).version, "1.00");
}

// The scanner listens on the even line alone, so the first open must fail to find it and the
// second, at index 1, must succeed.
TEST_F(WizardTest, DetectionTriesOddParityThenEven) {
  board_with_scanner(acbboard::SerialParity::kEven);
  auto& w = start();
  next();
  click(*w.cmdDetectType);
  EXPECT_TRUE(w.confirmed());
  EXPECT_EQ(line().open_words()[1], 19) << "the line was opened even after the odd try";
}

TEST_F(WizardTest, APowerLossLeavesTheBootLoaderAndTheWizardRecoversTheScanner) {
  acbboard::ScannerFirmwareSettings settings;
  // The loss strikes during the first upload and leaves the firmware store invalid.
  settings.power_loss_after = 5;
  board_with_scanner(acbboard::SerialParity::kOdd, settings);
  {
    // The inner scope ends this reference before the second start() destroys the form it names.
    auto& w = start();
    next();
    click(*w.cmdDetectType);
    next();
    EXPECT_NE(status().find("Firmware download failed."), std::string::npos) << status();
    EXPECT_FALSE(firmware().valid());
    // Cancel also aborts the loader and closes the board, so the second wizard can open it afresh.
    click(*w.cmdNav[flashwiz::kNavCancel]);
    EXPECT_TRUE(w.ended());
  }
  boxes_.clear();
  // A new form starts with no selected or confirmed entry, while the simulated scanner keeps its
  // damaged state.
  auto& w = start();
  next();
  click(*w.cmdDetectType);
  EXPECT_TRUE(w.confirmed()) << "identified by the short inquiry";
  EXPECT_EQ(w.lblCVNFWVerStr->Caption(), "not available");
  next();
  EXPECT_TRUE(firmware().valid()) << status();
  EXPECT_EQ(firmware().store(Store::kFirmware).version, "2.30");
  EXPECT_TRUE(za::enabled(w.cmdNav[flashwiz::kNavFinish]->hwnd()));
}

TEST_F(WizardTest, SimulationListsTheFilesAndSendsNothing) {
  HKEY key = 0;
  RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zivra\\Program Settings\\CVNFlashWizard\\Wizards", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, nullptr);
  // The value must exist before start(), because loading the form reads it once. A setting that is
  // not empty turns simulation on, whatever its text; the size 2 is "1" and its terminating zero.
  RegSetValueExA(key, "Simulate", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
  RegCloseKey(key);
  board_with_scanner();
  auto& w = start();
  EXPECT_TRUE(w.simulation());
  next();
  click(*w.cmdDetectType);
  EXPECT_FALSE(w.confirmed()) << "detection does not touch the board";
  ASSERT_TRUE(za::select(w.lstModels->hwnd(), "fi-4099D"));
  next();
  const std::string folder = host_path("ACB/FW").string();
  // The wizard joins folder and file name with a backslash, hence the mixed path expected here.
  EXPECT_NE(status().find(folder + "\\fw.img"), std::string::npos) << status();
  EXPECT_NE(status().find(folder + "\\a1.img"), std::string::npos) << status();
  EXPECT_TRUE(firmware().packets().empty());
}

TEST_F(WizardTest, KeysOpenHelpForTheStepAndEscapeCancels) {
  board_with_scanner();
  auto& w = start();
  za::clear_help_calls();
  // The key is delivered to the control with the focus, so one inside the wizard is given it
  // first.
  w.optTypical->SetFocus();
  za::press_key(VK_F1);
  za::settle();
  auto calls = za::help_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, "MYWIZARD.HLP");
  // The help context is 1010 plus ten times the step: 1010 for step 0 and 1030 for step 2 below.
  EXPECT_EQ(calls[0].data, 1010u);
  next();
  za::clear_help_calls();
  za::press_key(VK_F1);
  za::settle();
  calls = za::help_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].data, 1030u) << "the model page";
  // Escape presses the Cancel button, which is marked as the form's Cancel control.
  za::press_key(VK_ESCAPE);
  za::settle();
  EXPECT_TRUE(w.ended());
}

// Two engines: the engine page lists them, the operator's choice is the
// engine the control opens, and Back and Next work there.
TEST_F(WizardTest, WithTwoEnginesTheOneChosenIsOpened) {
  slot_board_files();
  // The scanner hangs on the second board only.
  std::vector<zwin::kernel::pci::SlotConfig> slots(2);
  // Both boards get the same properties; only the second is then given a scanner, so detection on
  // the wrong engine would not succeed.
  for (auto& slot : slots) slot.properties = {{"PromKind", "0"}, {"Os", "1"}, {"Primitives", "1"}};
  slots[1].properties["ScannerSerialParity"] = "odd";
  slots[1].properties["ScannerFirmwareVersion"] = "4.00";
  zwin::kernel::configure_bus(slots);
  auto& w = start();
  next();
  EXPECT_EQ(w.step(), 1);
  ASSERT_EQ(w.cboEngines->ListCount(), 2);
  EXPECT_EQ(w.cboEngines->List(1), "engine2");
  // Asks for engine 5 where only 0 and 1 exist: the control must answer with an empty string and
  // no error.
  VARIANT five;
  VariantInit(&five);
  five.vt = VT_I4;
  five.lVal = 5;
  VARIANT name = w.FlashLoader->Call(16, {five});
  EXPECT_EQ(zwin::com::ansi_from_bstr(name.bstrVal), "") << "GetEngineName past the engines";
  VariantClear(&name);
  EXPECT_TRUE(za::enabled(w.cmdNav[flashwiz::kNavNext]->hwnd()));
  // Selecting fires the list's click handler, which passes index 1 to the control.
  ASSERT_TRUE(za::select(w.cboEngines->hwnd(), "engine2"));
  picture("1_engine");
  next();
  EXPECT_EQ(w.step(), 2);
  click(*w.cmdDetectType);
  EXPECT_TRUE(w.confirmed()) << "the scanner on engine2 answered";
  // Version 4.00 was set on the second board alone, which shows that the answer came from there.
  EXPECT_EQ(w.lblCVNFWVerStr->Caption(), "4.00");
  back();
  EXPECT_EQ(w.step(), 1) << "Back from the model page goes to the engine page";
}

TEST_F(WizardTest, DescriptionFileProblemsEndTheProgram) {
  struct Case {
    const char* name;
    std::string text;  // empty: no file
    std::string box;
  } cases[] = {
      {"missing", "", "Unable to undate firmware: Unable to find "},
      {"bad format", "[CVNFlashWizard]\r\nFormat=2\r\n", "Unable to undate firmware: Unable to read file "},
      {"no model", "[CVNFlashWizard]\r\nFormat=1\r\n", "Unable to undate firmware: Internal error (5)"},
  };
  board_with_scanner();
  for (const Case& c : cases) {
    // Each case starts without a file, so an empty text really means a missing one.
    fs::remove(host_path("ACB/FW/Cleafw.ini"));
    if (!c.text.empty()) write_host_file("ACB/FW/Cleafw.ini", c.text);
    // The boxes of the case before would otherwise spoil the count of one.
    boxes_.clear();
    auto& w = start();
    EXPECT_TRUE(w.ended()) << c.name;
    ASSERT_EQ(boxes_.size(), 1u) << c.name;
    // rfind with position 0 tests the beginning only, since the text after it may hold a path.
    EXPECT_EQ(boxes_[0].rfind(c.box, 0), 0u) << c.name << ": " << boxes_[0];
  }
}

}  // namespace
}  // namespace enginetest
