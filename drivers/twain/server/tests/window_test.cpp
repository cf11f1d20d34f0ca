// The scanning window in the test process: its layout and menus, the
// shortcuts, the property and about commands, help, the Delete key and the
// busy guard.

#include <cstdio>
#include <filesystem>

#include "com/message_filter.h"
#include "processes.h"
#include "relay_fixture.h"
#include "win/ui/automation.h"
#include "window/wiring.h"

namespace relaytest {
namespace {

namespace za = zwin::automation;
namespace zf = zwin::forms;
namespace zscan = relay::ids::zscan;
namespace zsettings = relay::ids::zsettings;
using Failure = RecordingControl::Failure;

// Adds one entry point to the relay fixture for tests that need a running window. A loop that
// resets the server can call Shown() again in its next round and gets a started window with empty
// records.
class WindowTest : public RelayTest {
 protected:
  // A started window, shown as ShowUI shows it.
  relay::MainWindow& Shown() {
    Initialize();
    server().ShowUI("C:\\TEMP\\page");
    // Entries and boxes left by the start are dropped, so a test can compare the whole log with
    // what it triggers itself. The list of modal captions is not cleared here, which is why a
    // looping test looks at its last element.
    log_.entries.clear();
    boxes_.clear();
    return window();
  }
};

// ShowUI is not called in this test, so the captions, menus and timer settings are checked without
// a scan session being opened. The window is reached through window() alone.
TEST_F(WindowTest, CaptionButtonsAndMenusWithTheirKeys) {
  relay::MainWindow& w = window();
  EXPECT_EQ(w.Caption(), "Zivra Torrent TWAIN Data Source");
  // The caption's close box comes with the system menu, so a cleared WS_SYSMENU bit is enough to
  // show that there is none.
  EXPECT_EQ(GetWindowLongA(w.hwnd(), GWL_STYLE) & WS_SYSMENU, 0) << "no close box";
  EXPECT_EQ(w.cmdScanBatch.Caption(), "Scan &Batch");
  EXPECT_EQ(w.cmdOK.Caption(), "&Scan Single");
  EXPECT_TRUE(w.cmdOK.Default);
  EXPECT_EQ(w.cmdClose.Caption(), "Close");
  EXPECT_TRUE(w.cmdClose.Cancel);
  EXPECT_EQ(w.cmdPrescan.Caption(), "Previe&w");
  EXPECT_EQ(w.cmdSaveGroup.Caption(), "Sa&ve Current Preset");
  EXPECT_EQ(w.fraViewer.Caption(), "Document Viewer");
  // The interval is already set while the timer is stopped; starting the poll is a separate step,
  // tested with the activation below.
  EXPECT_FALSE(w.tmrPollClient.Enabled());
  EXPECT_EQ(w.tmrPollClient.Interval(), 10000);
  // Each row gives the top-level menu, the item's name, its caption with the access key after the
  // ampersand, and the text of its shortcut. An empty shortcut means the item must have none, and
  // a caption of "-" is a separator.
  const struct {
    const char* menu;
    const char* item;
    const char* caption;
    const char* shortcut;
  } items[] = {
      {"mnuScan", "mnuScanBatch", "Scan &Batch", ""},
      {"mnuScan", "mnuScanSingle", "&Scan Single", ""},
      {"mnuScan", "mnuPreview", "Previe&w", ""},
      {"mnuScan", "mnuClose", "&Close", ""},
      {"mnuProperties", "mnuScanner", "&Scanner...", "Ctrl+S"},
      {"mnuProperties", "mnuImage", "&Image Processing...", "Ctrl+I"},
      {"mnuGroup", "mnuAddCopyGroup", "&Add/Copy Preset...", "Ctrl+A"},
      {"mnuGroup", "mnuRemoveGroup", "&Remove Preset...", "Ctrl+R"},
      {"mnuGroup", "mnuSaveGroup", "Sa&ve Current Preset", "Ctrl+V"},
      {"mnuGroup", "mnuRename", "Re&name Preset", "Ctrl+N"},
      {"mnuGroup", "mnuLine", "-", ""},
      {"mnuGroup", "mnuArrange", "A&uto Arrange Icons", ""},
      {"mnuViewer", "mnuFrontSide", "&Front Side", "Ctrl+F"},
      {"mnuViewer", "mnuBackSide", "&Back Side", "Ctrl+B"},
      {"mnuHelp", "mnuHelpFile", "Help", "F1"},
      {"mnuHelp", "mnuBar", "-", ""},
      {"mnuHelp", "mnuAbout", "&About Zivra Relay...", ""},
      {"mnuHelp", "mnuAboutHardware", "About &Hardware...", ""},
  };
  const std::pair<const char*, const char*> titles[] = {{"mnuScan", "S&can"},         {"mnuProperties", "&Properties"},
                                                        {"mnuGroup", "P&resets"},      {"mnuViewer", "&Viewer"},
                                                        {"mnuHelp", "&Help"}};
  for (const auto& [name, caption] : titles) {
    // The assertion ends the test on a missing menu, because the next line goes through the same
    // pointer.
    ASSERT_NE(w.menu_bar()->menu(name), nullptr) << name;
    EXPECT_EQ(w.menu_bar()->menu(name)->Caption, caption);
  }
  for (const auto& i : items) {
    const zf::MenuItem* item = w.menu_bar()->menu(i.menu)->Item(i.item);
    ASSERT_NE(item, nullptr) << i.item;
    EXPECT_EQ(item->Caption, i.caption) << i.item;
    EXPECT_EQ(item->ShortcutText(), i.shortcut) << i.item;
  }
  EXPECT_TRUE(w.mnuFrontSide->Checked);
}

TEST_F(WindowTest, ScannerDialogThroughCtrlSWithItsColourModeRule) {
  // A response of 0 is OK. Colour mode 4 is refused only when the dialog was accepted: {0, 4}
  // brings the box, while {1, 4} leaves the same colour mode without complaint because the dialog
  // was not confirmed.
  const struct {
    LONG response;
    LONG colour;
    bool violation;
  } cases[] = {{0, 1, false}, {0, 4, true}, {1, 4, false}};
  for (const auto& c : cases) {
    relay::MainWindow& w = Shown();
    RecordingControl& scan = control("ZScan1");
    scan.SetLong(zscan::DialogResponse, c.response);
    scan.SetLong(zscan::ScanColorMode, c.colour);
    // The last argument holds Ctrl down, so the command is reached through the menu shortcut and
    // not by a direct call.
    za::press_key('S', false, true);
    // Log entries name the control, the kind of access, the member's id in hexadecimal and the
    // value. Id 3 is the Action property, and 7 is the action that opens the control's own dialog.
    EXPECT_TRUE(log_.has("ZScan1.put 5=2"));
    EXPECT_TRUE(log_.has("ZScan1.put 3=7"));
    EXPECT_TRUE(log_.has("ZDualDisplay1.call 60030062")) << "the display is refreshed in every case";
    ASSERT_EQ(boxes_.size(), c.violation ? 1u : 0u);
    if (c.violation) {
      EXPECT_EQ(boxes_[0].caption, "Color Mode Violation");
      EXPECT_EQ(boxes_[0].text,
                "Relay does not currently support grayscale\r\nor color scanning.  The Color Mode drop-down\r\nlist "
                "in the Scanner Properties dialog will\r\nrevert to black & white.");
      // The mode was 4 before the key press, so reading 1 here proves that the command wrote it
      // back and did not merely warn.
      EXPECT_EQ(scan.Long(zscan::ScanColorMode), 1);
    }
    // The Default preset takes the new settings after OK.
    EXPECT_EQ(log_.has("ZSettings1.call 6003FE26"), c.response == 0);
    (void)w;
    // The server is taken down at the end of each round, so that the next Shown() starts from a
    // new window and new control settings instead of the ones this case left.
    server().Cleanup_COM_Server();
    server_.reset();
  }
}

// Covers a setting that changes while the scanner's dialog is open: the command has to compare or
// reread the duplex state after the dialog action, not before it.
TEST_F(WindowTest, ADuplexChangeInTheScannerDialogUpdatesTheSides) {
  relay::MainWindow& w = Shown();
  RecordingControl& scan = control("ZScan1");
  scan.SetBool(zscan::ScanDuplexCap, true);
  scan.SetLong(zscan::ScanSideMode, 1);
  // The answer stands in for the open dialog. It runs when Action is accessed, and the null test
  // comes first because the value pointer is not set for every kind of access.
  scan.answers[zscan::Action] = [&scan](WORD, const VARIANT* v, VARIANT*) {
    if (v != nullptr && v->iVal == 7) scan.SetBool(zscan::ScanDuplex, true);  // the person ticks duplex
  };
  w.ShowScannerProperties();
  // Id 28 is the side mode. It is written as 0 and then as 1, so it ends on the value it was given
  // above.
  EXPECT_EQ(log_.starting("ZScan1.put 28="), (std::vector<std::string>{"ZScan1.put 28=0", "ZScan1.put 28=1"}));
  EXPECT_TRUE(log_.has("ZSettings1.call 6003FE26")) << "the Default preset took the settings";
  EXPECT_TRUE(w.mnuBackSide->Enabled) << "the back side came with duplex";
}

// The guard is checked by absence: with the device busy, the shortcuts, menu items and buttons
// tried here must leave no scanner write, no modal form, no settings call and no message box. Help
// is the exception and must still open.
TEST_F(WindowTest, EveryCommandButHelpWaitsWhileAScanRuns) {
  relay::MainWindow& w = Shown();
  control("ZScan1").SetBool(zscan::DeviceBusy, true);
  // The recorded help calls are kept outside the fixture, so calls from an earlier test would
  // otherwise be counted below.
  za::clear_help_calls();
  // These are the eight Ctrl shortcuts of the menu table in the first test. A new shortcut that
  // must wait for the scanner belongs in this list too.
  for (char key : {'S', 'I', 'A', 'R', 'V', 'N', 'F', 'B'}) za::press_key(static_cast<UINT>(key), false, true);
  w.menu_bar()->menu("mnuHelp")->Item("mnuAbout")->Click();
  w.menu_bar()->menu("mnuHelp")->Item("mnuAboutHardware")->Click();
  w.cmdPrescan.press();
  w.cmdClose.press();
  w.optBackSide.press();
  EXPECT_TRUE(log_.starting("ZScan1.put").empty());
  EXPECT_TRUE(modal_captions_.empty());
  EXPECT_TRUE(log_.starting("ZSettings1.").empty());
  EXPECT_TRUE(boxes_.empty());
  za::press_key(VK_F1);
  ASSERT_EQ(za::help_calls().size(), 1u);
  EXPECT_EQ(za::help_calls()[0].file, "C:\\ZIVRA\\bin\\Relay.HLP");
  EXPECT_EQ(za::help_calls()[0].command, 3u);
  // Idle again: the preset shortcuts reach their commands.
  control("ZScan1").SetBool(zscan::DeviceBusy, false);
  // The refusal to delete the Default preset is a convenient proof that the command ran, since it
  // shows a box and changes nothing.
  za::press_key('R', false, true);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "You cannot delete the Default preset.");
}

// Showing 1 or 2 clears the rectangle of side 1, and showing 0 clears that of side 0.
TEST_F(WindowTest, DeleteClearsThePickingRectangleOfTheSideShown) {
  const struct {
    LONG showing;
    const char* side;
  } cases[] = {{1, "1"}, {2, "1"}, {0, "0"}};
  for (const auto& c : cases) {
    Shown();
    control("ZScan1").SetLong(zscan::ScanSideMode, 0);
    control("ZDualDisplay1").SetLong(relay::ids::zdualdisplay::SideShowing, c.showing);
    za::press_key(VK_DELETE);
    // The order matters: the side is selected first, so that the rectangle's values land on that
    // side, then the side mode goes back to the 0 it had before the key, and only then is the
    // display refreshed. The comparison is exact, so an extra write fails as well.
    const std::vector<std::string> expected = {
        std::string("ZScan1.put 28=") + c.side, "ZScan1.put 45=False", "ZScan1.put 4A=0", "ZScan1.put 48=0",
        "ZScan1.put 47=0",                      "ZScan1.put 49=0",     "ZScan1.put 28=0", "ZDualDisplay1.call 60030062"};
    EXPECT_EQ(log_.entries, expected) << c.showing;
    server().Cleanup_COM_Server();
    server_.reset();
  }
}

TEST_F(WindowTest, AboutShowsTheVersionsSixHundredPixelsWide) {
  relay::MainWindow& w = Shown();
  w.m_ViewVersion = "4.00.12";
  std::vector<std::string> labels;
  int width = 0;
  HWND owner = 0;
  // The hook runs while the form is showing. What it reads is copied into locals because the
  // checks are made after the menu command has returned.
  on_modal_ = [&](zf::Form& form) {
    auto& about = dynamic_cast<relay::frmAbout&>(form);
    owner = GetWindow(about.hwnd(), GW_OWNER);
    labels = {about.lblRelayVersion.Caption(), about.lblZScanVersion.Caption(), about.lblZImgpVersion.Caption(),
              about.lblZViewVersion.Caption()};
    width = about.Width();
    EXPECT_NE(about.imgHeader.Picture(), 0u);
    EXPECT_EQ(about.img1.Width(), zf::to_twips_x(376));
    // Escape presses the form's Cancel button, which hides it. With the form still visible after
    // the hook, ShowModal would go on waiting.
    za::press_key(VK_ESCAPE);
  };
  w.menu_bar()->menu("mnuHelp")->Item("mnuAbout")->Click();
  EXPECT_EQ(modal_captions_, std::vector<std::string>{"About Zivra Torrent TWAIN Data Source"});
  EXPECT_EQ(labels, (std::vector<std::string>{"Zivra Relay V1.62.05", "ZScan 3.10.07", "ZImgp 2.04.01", "ZView 4.00.12"}));
  EXPECT_EQ(width, zf::to_twips_x(600));
  EXPECT_EQ(owner, w.hwnd()) << "owned by the window, out of the task list";
}

// The first half pins the exact writes of a successful call; the second makes the action fail and
// checks the message.
TEST_F(WindowTest, AboutHardwareOpensTheScanControlsAboutBox) {
  relay::MainWindow& w = Shown();
  w.menu_bar()->menu("mnuHelp")->Item("mnuAboutHardware")->Click();
  // Action 7 is the same as for the scanner properties, but member 5 is 0 here and 2 there. The
  // text in member 9 is set before the action and emptied after it, so it does not stay for the
  // next dialog.
  EXPECT_EQ(log_.entries, (std::vector<std::string>{"ZScan1.put 9=About Hardware", "ZScan1.put 5=0", "ZScan1.put 3=7",
                                                    "ZScan1.put 9="}));
  // The error number shown is the low word of the code: 0x800A4E2D gives 0x4E2D, which is 20013.
  control("ZScan1").answers[zscan::Action] = [](WORD, const VARIANT*, VARIANT*) { throw Failure{static_cast<SCODE>(0x800A4E2Du), "Device not reserved"}; };
  w.ShowAboutHardware();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Error in menu About Hardware");
  EXPECT_EQ(boxes_[0].text, "Error = 20013\r\nDevice not reserved");
}

TEST_F(WindowTest, ImageProcessingDialogThroughCtrlI) {
  // Selection 0 is the Default preset and is updated from the controls at once. Selection 2 of 3
  // is an ordinary preset and is only marked as changed. Selection 4 of 3 lies past the count, so
  // neither happens.
  const struct {
    LONG selected, count;
    bool update, changed;
  } cases[] = {{0, 3, true, false}, {2, 3, false, true}, {4, 3, false, false}};
  for (const auto& c : cases) {
    relay::MainWindow& w = Shown();
    control("ZSettings1").SetLong(zsettings::GroupSelected, c.selected);
    control("ZSettings1").SetLong(zsettings::GroupCount, c.count);
    on_modal_ = [&](zf::Form& form) {
      auto& dialog = dynamic_cast<relay::frmIPProps&>(form);
      EXPECT_TRUE(dialog.cmdCancelIPSettings.Cancel);
      dialog.cmdOKIPSettings.press();
    };
    za::press_key('I', false, true);
    EXPECT_EQ(modal_captions_.back(), "Zivra Image Processing Properties");
    const auto tabs = log_.starting("IZTabbedDialog1.");
    // The first entry's value is taken from the log itself, so only its member id and its place
    // are checked. With an empty log the fallback 0 avoids reading a missing element, and the
    // comparison then fails in the normal way.
    const std::vector<std::string> expected_tabs = {
        "IZTabbedDialog1.put 68030026=" + std::to_string(tabs.empty() ? 0 : std::stol(tabs[0].substr(tabs[0].find('=') + 1))),
        "IZTabbedDialog1.put 68030013=False", "IZTabbedDialog1.set 68030019=ZScan1",
        "IZTabbedDialog1.set 68030017=ZImgp1", "IZTabbedDialog1.call 60030022",
        "IZTabbedDialog1.set 68030019=Nothing", "IZTabbedDialog1.set 68030017=Nothing",
        "IZTabbedDialog1.set 68030018=Nothing"};
    EXPECT_EQ(tabs, expected_tabs);
    // The call is UpdateFromControls and the put below is SettingsChanged, the two outcomes
    // OkClick chooses between.
    EXPECT_EQ(log_.has("ZSettings1.call 6003FE26"), c.update);
    EXPECT_EQ(log_.has("ZSettings1.put 6803FE16=True"), c.changed);
    EXPECT_TRUE(boxes_.empty());
    server().Cleanup_COM_Server();
    server_.reset();
    (void)w;
  }
}

// The write error is one that CheckIniLocked answers with its own box, so OkClick goes on with its
// remaining steps and still unloads the form.
TEST_F(WindowTest, ALockedPresetsFileIsReportedAndTheDialogCloses) {
  Shown();
  // OkClick reaches this call only with GroupSelected at 0, which the test leaves at its starting
  // value.
  control("ZSettings1").answers[zsettings::UpdateFromControls] = [](WORD, const VARIANT*, VARIANT*) {
    throw Failure{static_cast<SCODE>(relay::kZsWriteIniError), "INI File is read only"};
  };
  bool hidden_after = false;
  on_modal_ = [&](zf::Form& form) {
    dynamic_cast<relay::frmIPProps&>(form).cmdOKIPSettings.press();
    hidden_after = !form.Visible();
  };
  window().ShowImageProcessing();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "INI file locked");
  EXPECT_EQ(boxes_[0].text,
            "There was a problem writing to the INI file.\r\nYou may have the file locked, or read-only.\r\nChanges to "
            "your preset have not been saved.");
  EXPECT_TRUE(hidden_after) << "the next step, the unloading, ran";
}

// The counterpart of the locked file: an error that CheckIniLocked does not answer stops OkClick
// before its unloading step, so the person can try again or cancel.
TEST_F(WindowTest, AnotherErrorInTheImageProcessingDialogKeepsItOpen) {
  Shown();
  control("ZSettings1").answers[zsettings::UpdateFromControls] = [](WORD, const VARIANT*, VARIANT*) {
    throw Failure{static_cast<SCODE>(0x800A0007u), "Out of memory"};
  };
  bool open_after = false;
  on_modal_ = [&](zf::Form& form) {
    auto& dialog = dynamic_cast<relay::frmIPProps&>(form);
    dialog.cmdOKIPSettings.press();
    open_after = form.Visible();
    // The dialog is still open at this point, and Cancel has to close it or ShowModal would wait
    // for it to be hidden. The press also produces the SettingsCancel call checked at the end.
    dialog.cmdCancelIPSettings.press();
  };
  window().ShowImageProcessing();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Error in cmdOKIPSettings_Click");
  EXPECT_EQ(boxes_[0].text, "Error = 7\r\nOut of memory");
  EXPECT_TRUE(open_after);
  EXPECT_TRUE(log_.has("IZTabbedDialog1.call 60030021"));
}

// Whatever fails while the image-processing dialog is bound or shown, the
// tabbed dialog is left holding none of the window's controls and the
// failure is reported once.
TEST_F(WindowTest, AFailingImageProcessingDialogStillUnbindsTheTabbedDialog) {
  namespace tabs = relay::ids::ztabbeddialog;
  const struct {
    const char* road;
    bool bind_fails;  // else the showing fails
  } cases[] = {{"binding the image control", true}, {"showing the dialog", false}};
  // One window serves both cases, so a binding left over from the first failure would be carried
  // into the second. The records are therefore cleared by hand in each round.
  Shown();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.road);
    log_.entries.clear();
    boxes_.clear();
    if (c.bind_fails) {
      // The tabbed dialog is created together with its form, inside the command under test, so its
      // failing answer has to be registered beforehand by name.
      prepare_["IZTabbedDialog1"] = [](RecordingControl& control) {
        control.answers[tabs::ZImgpCtl] = [](WORD, const VARIANT* value, VARIANT*) {
          // Only the binding of a real object fails. Setting the member to Nothing passes a null
          // pointer and must succeed, or the unbinding could not be told from the failure.
          if (value != nullptr && value->vt == VT_DISPATCH && value->pdispVal != nullptr) {
            throw Failure{static_cast<SCODE>(0x800A0007u), "Out of memory"};
          }
        };
      };
      on_modal_ = nullptr;
    } else {
      prepare_.erase("IZTabbedDialog1");
      // Throwing from the hook makes the error come out of ShowModal after the form was shown.
      // Number 7 gives the same box text as 0x800A0007 on the other road.
      on_modal_ = [](zf::Form&) { throw relay::VbError(7, "Out of memory"); };
    }
    window().ShowImageProcessing();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Error in mnuImage_Click");
    EXPECT_EQ(boxes_[0].text, "Error = 7\r\nOut of memory");
    // Nothing is expected for each of the three members, including those the failed binding never
    // reached.
    for (const char* unbound : {"IZTabbedDialog1.set 68030019=Nothing", "IZTabbedDialog1.set 68030017=Nothing",
                                "IZTabbedDialog1.set 68030018=Nothing"}) {
      EXPECT_TRUE(log_.has(unbound)) << unbound;
    }
  }
  on_modal_ = nullptr;
}

// Whether a control lies whole inside its form's client area, on the screen.
testing::AssertionResult WholeInClientArea(const zf::Form& form, const zf::Control& control) {
  RECT client{}, placed{};
  GetClientRect(form.hwnd(), &client);
  // The client rectangle is passed as its two corner points and moved to screen coordinates, the
  // space in which GetWindowRect reports the control. Edges that coincide count as inside.
  MapWindowPoints(form.hwnd(), 0, reinterpret_cast<POINT*>(&client), 2);
  GetWindowRect(control.hwnd(), &placed);
  if (placed.left >= client.left && placed.top >= client.top && placed.right <= client.right &&
      placed.bottom <= client.bottom)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << form.Caption() << ": a control at (" << placed.left << "," << placed.top
                                     << ")-(" << placed.right << "," << placed.bottom << ") in the client area ("
                                     << client.left << "," << client.top << ")-(" << client.right << ","
                                     << client.bottom << ")";
}

// The dialogs' designed sizes are those of their client areas: every button
// and check box shows whole below the caption and inside the frame.
TEST_F(WindowTest, EveryDialogShowsItsButtonsWhole) {
  relay::frmScannerSwitch notice;
  // The names are needed before the form is shown, because its activation builds the labels from
  // them and sets the width and the button's place from the result.
  notice.SetScannerNames("Corvid CV-20", "Corvid CV-90");
  relay::frmStopScan stop;
  relay::frmBadTriplet triplet;
  relay::frmAbout about;
  relay::frmNonUI prompt;
  const std::vector<std::pair<zf::Form*, std::vector<const zf::Control*>>> dialogs = {
      {&notice, {&notice.cmdOK}},
      {&stop, {&stop.cmdStop}},
      {&triplet, {&triplet.chkDontShow, &triplet.cmdBadTripletOK}},
      {&about, {&about.cmdCloseAbout, &about.cmdHiddenEscape}},
      {&prompt, {&prompt.cmdScanBatch, &prompt.cmdOK, &prompt.optAlwaysBatch, &prompt.optAlwaysSingle,
                 &prompt.chkDontShow}},
  };
  // These forms are shown directly and not through ShowModal, so no hook has to close them.
  for (const auto& [form, controls] : dialogs) {
    form->Show();
    for (const zf::Control* c : controls) EXPECT_TRUE(WholeInClientArea(*form, *c));
    form->Unload();
  }
  Shown();
  // The expectations for this dialog sit inside the hook. The flag makes the test fail if the hook
  // never ran, instead of passing without having checked anything.
  bool checked = false;
  on_modal_ = [&](zf::Form& form) {
    auto& dialog = dynamic_cast<relay::frmIPProps&>(form);
    EXPECT_TRUE(WholeInClientArea(dialog, dialog.cmdCancelIPSettings));
    EXPECT_TRUE(WholeInClientArea(dialog, dialog.cmdOKIPSettings));
    checked = true;
    dialog.cmdCancelIPSettings.press();
  };
  window().ShowImageProcessing();
  EXPECT_TRUE(checked);
}

// The presets' read error and an ordinary error number 75 must both be left to the caller. The
// write error that is answered is covered by the locked-file test above.
TEST(CheckIniLockedTest, OnlyThePresetsWriteErrorIsAnswered) {
  EXPECT_FALSE(relay::CheckIniLocked(relay::VbError(relay::kZsReadIniError, "read")));
  EXPECT_FALSE(relay::CheckIniLocked(relay::VbError(75, "write")));
}

TEST_F(WindowTest, ActivationStartsThePollUnlessItIsOff) {
  relay::MainWindow& w = Shown();
  w.SetNoClientPoll(false);
  // The poll is stopped first, so a running timer afterwards can only be the work of OnActivate.
  w.StopClientPoll();
  w.OnActivate();
  EXPECT_TRUE(w.tmrPollClient.Enabled());
  w.StopClientPoll();
  w.SetNoClientPoll(true);
  w.OnActivate();
  EXPECT_FALSE(w.tmrPollClient.Enabled());
}

TEST_F(WindowTest, ActivationDuringABatchShowsTheStopDialogAgain) {
  relay::MainWindow& w = Shown();
  RecordingControl& scan = control("ZScan1");
  scan.SetLong(zscan::DeviceMethod, 1);
  scan.SetBool(zscan::DeviceBusy, true);
  w.m_StopDialogShown = true;
  // The poll is started so that its being off after the activation means something: with a batch
  // running, activation brings back the stop dialog instead of polling.
  w.StartClientPoll();
  w.OnActivate();
  EXPECT_FALSE(w.tmrPollClient.Enabled());
  ASSERT_NE(w.StopDialog, nullptr);
  EXPECT_TRUE(w.StopDialog->Visible());
  EXPECT_EQ(w.StopDialog->Caption(), "Batch Scanning");
  log_.entries.clear();
  w.StopDialog->cmdStop.press();
  // The exact comparison shows that the button writes the stop action and nothing else; the dialog
  // is not closed by it.
  EXPECT_EQ(log_.entries, std::vector<std::string>{"ZScan1.put 3=13"});
  w.StopDialog->Unload();
  // Unloading drops the dialog's reference to the scanner control, although the dialog object
  // itself lives on in the window.
  EXPECT_FALSE(w.StopDialog->ZScanRef);
}

TEST_F(WindowTest, TheWaitingNoticesOfOutgoingCalls) {
  Shown();  // loading the window sets the notices' texts
  relay::RelayMessageFilter filter;
  // Ten seconds is the limit: at 9999 ms the call is retried silently, at 10000 ms the person is
  // asked.
  EXPECT_EQ(filter.RetryRejectedCall(0, 9999, SERVERCALL_RETRYLATER), relay::RelayMessageFilter::kRetryPause);
  EXPECT_TRUE(boxes_.empty());
  box_answer_ = IDRETRY;
  EXPECT_EQ(filter.RetryRejectedCall(0, 10000, SERVERCALL_RETRYLATER), relay::RelayMessageFilter::kRetryPause);
  box_answer_ = IDCANCEL;
  // A return of -1 tells COM to give the rejected call up, while kRetryPause has it tried again
  // after that pause.
  EXPECT_EQ(filter.RetryRejectedCall(0, 12000, SERVERCALL_RETRYLATER), DWORD(-1));
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].caption, "Ole Server Busy");
  EXPECT_EQ(boxes_[0].text, "Ole Server Busy in Relay_Server");

  // A person's input while a call has waited 5 seconds: one notice a call.
  boxes_.clear();
  EXPECT_EQ(filter.MessagePending(0, 100, PENDINGTYPE_TOPLEVEL), DWORD(PENDINGMSG_WAITDEFPROCESS));
  // A key that runs no command, whatever modifier an earlier test left.
  PostMessageA(window().hwnd(), WM_KEYDOWN, 'Q', 0);
  EXPECT_EQ(filter.MessagePending(0, 4999, PENDINGTYPE_TOPLEVEL), DWORD(PENDINGMSG_WAITDEFPROCESS));
  EXPECT_TRUE(boxes_.empty());
  // With the key waiting, 5000 ms brings the notice, and 6000 ms in the same call must not bring a
  // second one.
  filter.MessagePending(0, 5000, PENDINGTYPE_TOPLEVEL);
  filter.MessagePending(0, 6000, PENDINGTYPE_TOPLEVEL);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "OleRequestPending");
  EXPECT_EQ(boxes_[0].text, "Request pending in Relay_Server");
  // The key posted above is taken back; a paint still owed is not a
  // message PeekMessage removes, so only keys are drained.
  MSG msg;
  while (PeekMessageA(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
}

TEST_F(WindowTest, ASecondServerOfTheSameInstallationDoesNotStart) {
  // Another program holds the server's instance lock; this process asks
  // for it the first time.
  std::string folder;
  ASSERT_TRUE(zwin::com::local_server_folder(folder));
  const std::string lock = folder + "/Relay_Server.instance";
  // The holder keeps the lock until the check below is over (a minute at
  // most), however slowly the child starts on a loaded machine. It waits
  // for the lock when another server (of a suite running beside this one)
  // holds it for a moment, and says it holds it by a file, so the child
  // starts only once the lock is the holder's.
  const std::string release = folder + "/Relay_Server.instance.release";
  const std::string held = folder + "/Relay_Server.instance.held";
  // Files left by an interrupted run would mislead both sides: an old release file would end the
  // holder at once, and an old held file would start the child before the lock is taken.
  std::remove(release.c_str());
  std::remove(held.c_str());
  ztest::Process holder({"/usr/bin/flock", "-w", "60", lock, "-c",
                         "touch '" + held + "'; for i in $(seq 1200); do [ -e '" + release +
                             "' ] && break; sleep 0.05; done"});
  // The wait is bounded at 3000 pauses of 20 ms, a minute. The result is only asserted at the end,
  // so that the holder is released and the files are removed even when it is false.
  for (int i = 0; i < 3000 && !std::filesystem::exists(held); ++i) Sleep(20);
  const bool holds = std::filesystem::exists(held);
  ztest::in_own_process([&] {
    static Log child_log;
    relay::WindowSlot slot([] { return std::make_unique<RecordingHost>(child_log); });
    relay::RelayServer server(slot);
    EXPECT_FALSE(server.InitializeForm());
  });
  // Creating the file ends the holder's loop at its next look. If it cannot be created, the holder
  // still ends by itself after 1200 pauses of 0.05 seconds, so the wait below is finite.
  std::FILE* done = std::fopen(release.c_str(), "w");
  if (done) std::fclose(done);
  holder.wait();
  std::remove(release.c_str());
  std::remove(held.c_str());
  EXPECT_TRUE(holds) << "the holder never had the lock";
}

}  // namespace
}  // namespace relaytest
