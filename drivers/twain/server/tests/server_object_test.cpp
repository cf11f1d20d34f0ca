// The server object in the test process: start-up, reservation, scans
// without the window and their prompt, the presets file's loading with its
// regeneration, the bad-triplet notice, clean-up and the callback calls.

#include "recording_callback.h"
#include "relay_fixture.h"
#include "settings/ini_file.h"
#include "window/wiring.h"
#include "relay/server.h"
#include "win/ui/display.h"

namespace relaytest {
namespace {

using relay::Module;
namespace zscan = relay::ids::zscan;
namespace zsettings = relay::ids::zsettings;

using Failure = RecordingControl::Failure;

// An answer that raises an automation error.
RecordingControl::Answer Fail(SCODE scode, const std::string& text) {
  // The code and text are copied into the answer, so it can run after this call has returned. It
  // throws on reads, writes and calls alike.
  return [scode, text](WORD, const VARIANT*, VARIANT*) { throw Failure{scode, text}; };
}
// Puts an error number into the low 16 bits of an automation error code: 20007, which is 4E27 in
// hexadecimal, becomes 0x800A4E27.
SCODE ErrorScode(WORD id) { return static_cast<SCODE>(0x800A0000u | id); }

// Adds no set-up of its own. Each test calls Initialize or Reserve itself, because many have to
// change the INI file or the controls first.
class ServerObjectTest : public RelayTest {};

TEST_F(ServerObjectTest, StartUpNeedsAScannerSourceCalledTwainSource) {
  const std::function<void(RecordingControl&)> sources[] = {
      [](RecordingControl& c) { c.answers[zscan::DeviceAlias] = Fail(ErrorScode(20007), "No such source"); },
      [](RecordingControl& c) { c.SetLong(zscan::ActiveDevice, 1); },  // a disk source
  };
  for (const auto& source : sources) {
    boxes_.clear();
    // The source's state has to be in place when the window's control is prepared, so each case
    // gets a new slot.
    NewSlot(source);
    EXPECT_FALSE(server().InitializeForm());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text,
              "You must have a scan source called \"TWAIN SOURCE\"\r\n configured within the ZSM Control Panel.");
    EXPECT_EQ(boxes_[0].caption, "Zivra Relay Error");
    server_.reset();
  }
}

TEST_F(ServerObjectTest, StartUpSelectsTheSourceAndDisablesSaving) {
  Initialize();
  EXPECT_TRUE(log_.has("ZScan1.put 70=TWAIN SOURCE"));
  EXPECT_FALSE(window().cmdSaveGroup.Enabled());
  EXPECT_FALSE(window().mnuSaveGroup->Enabled);
  EXPECT_TRUE(window().KeyPreview);
  // The back reference names the server object that holds the window; a second object is refused
  // on account of it.
  EXPECT_EQ(window().m_InterfaceBackRef, &server());
}

TEST_F(ServerObjectTest, ReservationRetriesOnceAfterAReset) {
  const struct {
    const char* name;
    std::vector<WORD> failures;  // errors of the reservations in turn (0: it works)
    bool reserved;
    size_t resets;
    bool scanner_box;
  } cases[] = {
      {"refused", {20197}, false, 0, false},
      {"fails once", {20013, 0}, true, 1, false},
      {"fails twice", {20013, 20013}, false, 1, true},
  };
  // In "fails once" the first reservation raises 20013, one reset follows and the second try takes
  // the 0 and works. In "fails twice" the second try fails as well and the box appears. Error
  // 20197 is taken as final: no reset, no retry and no box.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewSlot();
    Initialize();
    // The answer is a copyable function object, so the remaining turns live behind a shared
    // pointer: each copy uses up the same list, and the list lasts as long as the answer does.
    auto turns = std::make_shared<std::vector<WORD>>(c.failures);
    control("ZScan1").answers[zscan::Action] = [turns](WORD, const VARIANT* v, VARIANT*) {
      // Only writes of the reserve action, value 1, take a turn. The reset and the other actions
      // pass, and so does a reservation once the list is used up.
      if (v == nullptr || v->iVal != 1 || turns->empty()) return;
      const WORD failure = turns->front();
      turns->erase(turns->begin());
      if (failure != 0) throw Failure{ErrorScode(failure), "Scanner not answering"};
    };
    log_.entries.clear();
    boxes_.clear();
    EXPECT_EQ(server().ReserveTheScanner(), c.reserved);
    size_t resets = 0;
    for (const auto& e : log_.entries) resets += e == "ZScan1.put 3=3";
    EXPECT_EQ(resets, c.resets);
    EXPECT_EQ(log_.has("ZScan1.put 3=11"), c.reserved);  // the scanner's settings read after a reservation
    // Stops the test on a wrong count, since the lines below read the first box.
    ASSERT_EQ(boxes_.size(), c.scanner_box ? 1u : 0u);
    if (c.scanner_box) {
      EXPECT_EQ(boxes_[0].caption, "Scanner Error");
      EXPECT_EQ(boxes_[0].text,
                "Unable to communicate with the scanner: \r\nScanner not answering\r\nCommon causes for this problem "
                "include: \r\nBad cable connection and scanner power off.");
    }
  }
}

TEST_F(ServerObjectTest, AReservedScannerIsReleasedBeforeItIsReservedAgain) {
  Initialize();
  // The control claims to be reserved already, as it would be after an earlier session.
  control("ZScan1").SetBool(zscan::DeviceReserved, true);
  log_.entries.clear();
  ASSERT_TRUE(server().ReserveTheScanner());
  const auto actions = log_.starting("ZScan1.put 3=");
  // Reserving is followed by further actions, so only the first two are pinned: the release, then
  // the new reservation.
  ASSERT_GE(actions.size(), 2u);
  EXPECT_EQ(actions[0], "ZScan1.put 3=2");
  EXPECT_EQ(actions[1], "ZScan1.put 3=1");
}

TEST_F(ServerObjectTest, ThePollStartsUnlessThePresetsFileIsAnEnhancementScannersOne) {
  const struct {
    const char* model;
    bool polled;
  } cases[] = {{"CV-20", true}, {"CVN 310", false}};
  for (const auto& c : cases) {
    WriteRelayIni(std::string("ScanMake=Corvid\r\nScanModel=") + c.model + "\r\n");
    Initialize();
    // The control reports the model that the file already records, so this is no change of
    // scanner.
    control("ZScan1").SetString(zscan::ScanModel, c.model);
    ASSERT_TRUE(server().ReserveTheScanner()) << c.model;
    EXPECT_EQ(window().tmrPollClient.Enabled(), c.polled) << c.model;
    // The flag is the opposite of the timer's state: it records that this scanner is not to be
    // polled.
    EXPECT_EQ(window().m_NoClientPoll, !c.polled) << c.model;
    EXPECT_EQ(window().tmrPollClient.Interval(), 10000);
  }
}

TEST_F(ServerObjectTest, ScanWithoutUIReadsOrAsksForTheKindOfScan) {
  const struct {
    const char* show;    // ShowNonUI, nullptr: missing
    const char* always;  // AlwaysBatch
    bool prompt;
    const char* scan;
  } cases[] = {
      {nullptr, nullptr, true, "ScanBatch"},  // the prompt's default, Scan Batch pressed below
      {"False", "True", false, "ScanBatch"},
      {"false", "True", false, "ScanBatch"},
      {"False", "true", false, "ScanSingle"},
      {"False", nullptr, true, "ScanBatch"},
  };
  // The two settings are compared differently. ShowNonUI accepts "false" as well as "False", while
  // AlwaysBatch must be exactly "True": with "true" the scan is a single one. If either key is
  // missing, the prompt appears.
  for (const auto& c : cases) {
    std::string general;
    if (c.show != nullptr) general += std::string("ShowNonUI=") + c.show + "\r\n";
    if (c.always != nullptr) general += std::string("AlwaysBatch=") + c.always + "\r\n";
    // The whole file is written again, so a key left out here is really missing and not left over
    // from the case before.
    WriteRelayIni(general);
    Initialize();
    log_.entries.clear();
    modal_captions_.clear();
    bool batch_selected = false, options_enabled = true;
    on_modal_ = [&](zwin::forms::Form& form) {
      auto& prompt = dynamic_cast<relay::frmNonUI&>(form);
      batch_selected = prompt.optAlwaysBatch.Value();
      options_enabled = prompt.optAlwaysBatch.Enabled() || prompt.optAlwaysSingle.Enabled();
      prompt.cmdScanBatch.press();
    };
    // The kind of scan comes from the settings or the prompt: passing true or false here gives the
    // same result.
    for (bool batch_mode : {true, false}) {
      log_.entries.clear();
      EXPECT_EQ(server().ScanWithoutUI("C:\\TEMP\\page", batch_mode), 0);
      EXPECT_TRUE(Scans().empty()) << "the call answers before the scan starts";
      RunPendingStart();
      EXPECT_EQ(Scans(), std::vector<std::string>{c.scan}) << general;
    }
    EXPECT_EQ(window().m_FileName, "C:\\TEMP\\page");
    EXPECT_EQ(!modal_captions_.empty(), c.prompt) << general;
    if (c.prompt) {
      EXPECT_EQ(modal_captions_[0], "Zivra Relay");
      EXPECT_TRUE(batch_selected);
      EXPECT_FALSE(options_enabled);
      // Both keys are in the file after the prompt, also in the first case, where it had neither.
      EXPECT_EQ(Ini("ShowNonUI"), "True");
      EXPECT_EQ(Ini("AlwaysBatch"), "True");
    }
  }
}

// The scan left to start once the call has answered is dropped when the
// window unloads first (the data source closed the source meanwhile).
TEST_F(ServerObjectTest, AScanLeftToStartIsDroppedWhenTheWindowUnloads) {
  // With both settings present no prompt appears, and the call goes straight to posting the start.
  WriteRelayIni("ShowNonUI=False\r\nAlwaysBatch=True\r\n");
  Initialize();
  log_.entries.clear();
  EXPECT_EQ(server().ScanWithoutUI("C:\\TEMP\\page", true), 0);
  EXPECT_TRUE(window().ScanStartPending());
  server().Cleanup_COM_Server();
  // The queue is emptied by hand because RunPendingStart would stop at once when nothing is
  // pending. A start message left behind would be delivered here and show up as a scan.
  MSG msg;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_TRUE(Scans().empty());
}

TEST_F(ServerObjectTest, ThePromptsButtonsWriteThePreferences) {
  // AlwaysBatch starts as "keep", so the prompt shows "Always scan a single
  // page" selected.
  const struct {
    bool dont_show;
    int option;  // 1: press "Always scan in batch", 2: "Always scan a single page"
    bool press_batch;
    const char* show;
    const char* always;
    const char* scan;
  } cases[] = {
      {false, 0, false, "True", "False", "ScanSingle"},  // rewritten with the option shown
      {false, 1, true, "True", "keep", "ScanBatch"},     // left as it was; the options are disabled
      {true, 1, true, "False", "True", "ScanBatch"},
      {true, 2, true, "False", "False", "ScanBatch"},
      {true, 1, false, "False", "True", "ScanSingle"},
  };
  // The button pressed decides this scan and the option decides the later ones: in the fourth case
  // a batch is scanned now while "False" is stored. In the second case the box is not ticked, so
  // the option pressed is disabled and "keep" survives.
  for (const auto& c : cases) {
    WriteRelayIni("ShowNonUI=True\r\nAlwaysBatch=keep\r\n");
    Initialize();
    log_.entries.clear();
    on_modal_ = [&](zwin::forms::Form& form) {
      auto& prompt = dynamic_cast<relay::frmNonUI&>(form);
      EXPECT_TRUE(prompt.optAlwaysSingle.Value());
      // Ticked before an option is pressed, because the tick is what enables the options.
      if (c.dont_show) prompt.chkDontShow.press();
      EXPECT_EQ(prompt.optAlwaysBatch.Enabled(), c.dont_show);
      if (c.option != 0) (c.option == 1 ? prompt.optAlwaysBatch : prompt.optAlwaysSingle).press();
      (c.press_batch ? prompt.cmdScanBatch : prompt.cmdOK).press();
    };
    server().ScanWithoutUI("", false);
    RunPendingStart();
    // The case's index, taken from its address in the array; this needs c to be a reference and
    // not a copy.
    const std::string trace = "case " + std::to_string(&c - cases);
    EXPECT_EQ(Ini("ShowNonUI"), c.show) << trace;
    EXPECT_EQ(Ini("AlwaysBatch"), c.always) << trace;
    EXPECT_EQ(Scans(), std::vector<std::string>{c.scan}) << trace;
  }
}

TEST_F(ServerObjectTest, TickingTheCheckBoxSelectsBatchWhenNoOptionIs) {
  // The form is used on its own, without a server or a window slot, so the test loads and unloads
  // it itself.
  relay::frmNonUI prompt;
  prompt.Load();
  prompt.optAlwaysBatch.SetEnabled(false);
  prompt.optAlwaysSingle.SetEnabled(false);
  prompt.chkDontShow.press();
  EXPECT_TRUE(prompt.optAlwaysBatch.Enabled());
  EXPECT_TRUE(prompt.optAlwaysBatch.Value());
  // The second press removes the tick, and the options are disabled again.
  prompt.chkDontShow.press();
  EXPECT_FALSE(prompt.optAlwaysSingle.Enabled());
  prompt.Unload();
}

TEST_F(ServerObjectTest, APromptWhosePreferenceCannotBeWrittenStillScans) {
  WriteRelayIni("ShowNonUI=True\r\nAlwaysBatch=True\r\n");
  Initialize();
  log_.entries.clear();
  // The file cannot be written by the time the button is pressed.
  on_modal_ = [](zwin::forms::Form& form) {
    // The path is changed only once the prompt is open. Changed earlier, it would make
    // ScanWithoutUI itself fail, as the next test shows.
    Module().IniFilePath = "C:\\NOWHERE\\Relay.INI";
    dynamic_cast<relay::frmNonUI&>(form).cmdOK.press();
  };
  server().ScanWithoutUI("", false);
  RunPendingStart();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Zivra Relay Error");
  EXPECT_EQ(boxes_[0].text, "Error = 75\r\nProblem writing to file C:\\NOWHERE\\Relay.INI");
  // The box does not cancel the command: the OK button's single scan follows all the same.
  EXPECT_EQ(Scans(), std::vector<std::string>{"ScanSingle"});
}

TEST_F(ServerObjectTest, ScanWithoutUIFailsWhenTheSettingCannotBeWritten) {
  Initialize();
  // The file written by SetUp has no ShowNonUI, so the call has a setting to write, and the path
  // is unusable before it begins. Here the error reaches the caller as an exception instead of a
  // box.
  Module().IniFilePath = "C:\\NOWHERE\\Relay.INI";
  try {
    server().ScanWithoutUI("", true);
    // Reached only if the call raised nothing.
    FAIL();
  } catch (const relay::VbError& e) {
    EXPECT_EQ(e.Number, 75);
    EXPECT_EQ(e.Description, "Problem writing to file C:\\NOWHERE\\Relay.INI");
  }
}

TEST_F(ServerObjectTest, PresetsLoadBindsTheControlsInOrder) {
  ASSERT_TRUE(Reserve());
  control("ZScan1").SetBool(zscan::ScanBackCap, true);
  // Group 0 is the one that cannot be removed: the menu item checked below is disabled for it,
  // while a later test with group 2 finds it enabled.
  control("ZSettings1").SetLong(zsettings::GroupSelected, 0);
  log_.entries.clear();
  ASSERT_TRUE(server().SetZSettingsINIFile());
  // The full list is compared, so an extra access fails as well as a changed order. The scan and
  // image controls are bound to the presets control before it is given the file name, and the
  // display and result controls follow after that.
  const std::vector<std::string> expected = {
      "ZSettings1.set 6803FE1A=ZScan1",   "ZSettings1.set 6803FE18=ZImgp1",
      "ZSettings1.put 6803FE1B=" + PresetsFile("CV-20.INI"),
      "ZDualDisplay1.set 68030046=ZScan1", "ZJobResultCol1.set 68030004=ZScan1",
      "ZJobResultCol1.set 68030002=ZImgp1",
      // The front side selected: its option's click shows it.
      "ZDualDisplay1.put 68030044=0", "ZDualDisplay1.call 60030062", "ZScan1.put E=True",
      // The remembered preview files shown.
      "ZDualDisplay1.call 60030062"};
  EXPECT_EQ(log_.entries, expected);
  EXPECT_FALSE(window().mnuRemoveGroup->Enabled);
  // The flag is set while the load runs and cleared only at its successful end; a load that breaks
  // off leaves it set.
  EXPECT_FALSE(Module().PresetsLoading);
  EXPECT_EQ(window().m_ViewVersion, "4.00.12");
  EXPECT_TRUE(window().optFrontSide.Value());
}

TEST_F(ServerObjectTest, AnUnreadablePresetsFileIsBackedUpAndWrittenAgain) {
  ASSERT_TRUE(Reserve());
  const std::string file = PresetsFile("CV-20.INI");
  // This takes the first backup number, so the broken file has to go to the next free one, .2.
  ztest::write_file(PresetsFile("CV-20.1"), "older backup");
  ztest::write_file(file, "[General]\r\nGroup Count=broken\r\n");
  // Two failures, then success. The first attempt saves the broken file as .2 and writes a new
  // one, the second saves that new file as .3, and the third attempt loads. Each failure shows a
  // notice, which makes two boxes.
  auto failures = std::make_shared<int>(2);
  control("ZSettings1").answers[zsettings::INIFile] = [failures](WORD, const VARIANT*, VARIANT*) {
    if ((*failures)-- > 0) throw Failure{static_cast<SCODE>(relay::kZsReadIniError), "Error loading selected properties group from INI file"};
  };
  control("ZSettings1").SetLong(zsettings::GroupSelected, 2);
  ASSERT_TRUE(server().SetZSettingsINIFile());
  EXPECT_EQ(ztest::read_file(PresetsFile("CV-20.1")), "older backup");  // never overwritten
  EXPECT_EQ(ztest::read_file(PresetsFile("CV-20.2")), "[General]\r\nGroup Count=broken\r\n");
  EXPECT_TRUE(ztest::file_exists(PresetsFile("CV-20.3")));  // the second failure backed up the fresh file
  EXPECT_EQ(Ini("Group 0", "General", file), "Default");
  // The regenerated file counts from zero: a count of 0 goes with the one group, "Group 0".
  EXPECT_EQ(Ini("Group Count", "General", file), "0");
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].caption, "Error reading presets configuration file");
  EXPECT_EQ(boxes_[0].text, "There has been a problem reading the file\r\n\"" + file +
                                "\".\r\nIt has been regenerated with new data.\r\nThis file has been backed up "
                                "as\r\n\"" + PresetsFile("CV-20.2") + "\".");
  EXPECT_TRUE(window().mnuRemoveGroup->Enabled);
}

TEST_F(ServerObjectTest, ThreeUnreadablePresetsFilesInARowGiveUp) {
  ASSERT_TRUE(Reserve());
  // This answer never recovers, unlike the one in the test before, so the attempts run out.
  control("ZSettings1").answers[zsettings::INIFile] =
      Fail(static_cast<SCODE>(relay::kZsReadIniError), "Error loading selected properties group from INI file");
  EXPECT_FALSE(server().SetZSettingsINIFile());
  // One notice for each of the three failed attempts, then the final message. The missing fourth
  // backup shows that no further attempt was made.
  ASSERT_EQ(boxes_.size(), 4u);
  EXPECT_EQ(boxes_[3].caption, "Zivra Relay Error");
  EXPECT_EQ(boxes_[3].text, "Severe property error encountered\r\nPlease contact Zivra technical support.");
  EXPECT_TRUE(ztest::file_exists(PresetsFile("CV-20.3")));
  EXPECT_FALSE(ztest::file_exists(PresetsFile("CV-20.4")));
}

TEST_F(ServerObjectTest, ABindingErrorEndsThePresetsLoadAfterItsOwnBox) {
  ASSERT_TRUE(Reserve());
  // The image control is bound before the file name is set, so the load fails before it ever reads
  // the presets file.
  control("ZSettings1").answers[zsettings::ZImgpCtl] = Fail(ErrorScode(20118), "Control already connected");
  EXPECT_FALSE(server().SetZSettingsINIFile());
  // The binding step has reported its own error; the load returns false without a second box.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Relay_Server Error");
  EXPECT_EQ(boxes_[0].text, "Error in SetupZSettingsControls\r\nControl already connected");
  EXPECT_TRUE(Module().PresetsLoading);
}

TEST_F(ServerObjectTest, BadTripletShowsTheTripletAndItsSwitch) {
  ASSERT_TRUE(Reserve());
  std::string message;
  on_modal_ = [&](zwin::forms::Form& form) {
    auto& notice = dynamic_cast<relay::frmBadTriplet&>(form);
    message = notice.lblBadTripletMessage.Caption();
    // Ticked before OK, so that the choice is already made when the dialog closes.
    notice.chkDontShow.press();
    notice.cmdBadTripletOK.press();
  };
  server().BadTriplet(1, 1, 6, 4376);
  EXPECT_EQ(modal_captions_, std::vector<std::string>{"Bad TWAIN Triplet"});
  EXPECT_EQ(message, "DG = 1\r\nDAT = 1\r\nMSG = 6\r\nCap = 4376");
  EXPECT_EQ(Ini("BadTriplets"), "False");
  // The switch is kept twice: in the file for later sessions and in the module state, which the
  // next call in this process goes by.
  EXPECT_FALSE(Module().ShowBadTriplets);
  server().BadTriplet(1, 2, 3, 4);
  EXPECT_EQ(modal_captions_.size(), 1u);  // no window any more
}

// Without a display and without anyone to answer it, the notice is not
// shown: the call takes its default answer (OK) and returns at once instead
// of keeping the data source's call waiting for ever.
TEST_F(ServerObjectTest, BadTripletWithoutADisplayTakesTheDefaultAnswer) {
  ASSERT_TRUE(Reserve());
  // The fixture's hook would answer the notice itself; without it the server's own way of showing
  // a dialog is used.
  relay::SetModalHook(nullptr);
  ASSERT_FALSE(zwin_display_active());
  // A wait that never ends is cut short, so that it fails the test.
  const UINT_PTR guard = SetTimer(0, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  const DWORD start = GetTickCount();
  server().BadTriplet(1, 1, 6, 4376);
  KillTimer(0, guard);
  MSG quit;
  // Finds out whether the guard fired and at the same time takes its quit message off the queue,
  // where it would disturb later message loops.
  const bool waited = PeekMessageA(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
  EXPECT_FALSE(waited) << "the call waited for an answer nobody can give";
  // A dialog loop that swallowed the quit message would leave nothing to find above; the elapsed
  // time still gives it away.
  EXPECT_LT(GetTickCount() - start, 3000u);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(Module().ShowBadTriplets) << "the switch is left as it was";
}

// Every other modal dialog of the server takes its default answer at once
// without a display too, and its caller goes on as after that answer: the
// scan prompt leaves the recorded choice (a batch), the scanner-change
// notice lets the new scanner be recorded, and the window's commands end
// without a box.
TEST_F(ServerObjectTest, ModalDialogsWithoutADisplayTakeTheirDefaultAnswer) {
  const struct {
    const char* dialog;
    std::function<void()> show;
    // Checks what the caller did after the default answer; null for the dialogs that leave nothing
    // to check.
    std::function<void()> after;
  } cases[] = {
      {"frmNonUI",
       [&] {
         WriteRelayIni("ShowNonUI=True\r\nAlwaysBatch=True\r\n");
         Initialize();
         server().ScanWithoutUI("C:\\TEMP\\page", true);
         RunPendingStart();
       },
       [&] { EXPECT_EQ(Scans(), std::vector<std::string>{"ScanBatch"}) << "the recorded choice"; }},
      {"frmScannerSwitch",
       [&] {
         Initialize();
         // Written after Initialize so that the change is seen by the call below: the file records
         // CV-20 while the control is made to report CV-90.
         WriteRelayIni("ScanMake=Corvid\r\nScanModel=CV-20\r\n");
         control("ZScan1").SetString(zscan::ScanMake, "Corvid");
         control("ZScan1").SetString(zscan::ScanModel, "CV-90");
         relay::GetINIFile(&control("ZScan1"), &control("ZImgp1"));
       },
       [] { EXPECT_EQ(Ini("ScanModel"), "CV-90") << "the new scanner is recorded"; }},
      {"frmIPProps",
       [&] {
         Initialize();
         window().ShowImageProcessing();
       },
       nullptr},
      {"frmAbout",
       [&] {
         Initialize();
         window().ShowAbout();
       },
       nullptr},
  };
  ASSERT_FALSE(zwin_display_active());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    boxes_.clear();
    log_.entries.clear();
    relay::SetModalHook(nullptr);
    // A wait that never ends is cut short, so that it fails the test.
    const UINT_PTR guard = SetTimer(0, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
    long raised = 0;
    // An error is kept as a number instead of leaving the loop, so the guard timer is stopped in
    // either case.
    try {
      c.show();
    } catch (const relay::VbError& e) {
      raised = e.Number;
    }
    KillTimer(0, guard);
    MSG quit;
    EXPECT_FALSE(PeekMessageA(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the call waited for an answer nobody can give";
    EXPECT_EQ(raised, 0);
    // The streamed text is evaluated only when the check fails, so the first box is not read from
    // an empty list.
    EXPECT_TRUE(boxes_.empty()) << boxes_[0].caption << ": " << boxes_[0].text;
    if (c.after) c.after();
  }
}

TEST_F(ServerObjectTest, ShowUIDisablesSingleScansForBatchOnlyScanners) {
  const struct {
    const char* batch_only;
    bool single;
  } cases[] = {{"corvid cv-20", false}, {"Corvid CV-90", true}};
  // The entry is compared with the make and model joined by a space, ignoring case: "corvid cv-20"
  // matches the control's Corvid and CV-20, while "Corvid CV-90" does not and leaves single scans
  // enabled.
  for (const auto& c : cases) {
    WriteRelayIni("", std::string("[BATCH ONLY]\r\nSCANNER1=") + c.batch_only + "\r\n");
    Initialize();
    server().ShowUI("C:\\TEMP\\stub");
    EXPECT_TRUE(window().Visible());
    EXPECT_TRUE(server().UIisShowing());
    EXPECT_EQ(window().cmdOK.Enabled(), c.single);
    EXPECT_EQ(window().cmdPrescan.Enabled(), c.single);
    EXPECT_EQ(window().m_FileName, "C:\\TEMP\\stub");
    EXPECT_TRUE(log_.has("ZSettings1.call 6003FE35"));
    // Hidden again so that the next case starts from a window that is not showing.
    server().HideUI();
    EXPECT_FALSE(server().UIisShowing());
  }
}

TEST_F(ServerObjectTest, HideUIAsksToSaveAChangedPreset) {
  Initialize();
  control("ZSettings1").SetBool(zsettings::SettingsChanged, true);
  server().HideUI();
  // The same call that the scan commands use to save the Default preset; hiding the window is
  // enough to cause it when settings have changed.
  EXPECT_TRUE(log_.has("ZSettings1.call 6003FE26")) << "the Default preset is saved without a question";
}

// What Cleanup_COM_Server unbinds, in its order.
const std::vector<std::string> kCleanupUnbindings = {
    "ZDualDisplay1.set 68030046=Nothing",  "ZJobResultCol1.set 68030003=Nothing",
    "ZJobResultCol1.set 68030002=Nothing", "ZJobResultCol1.set 68030004=Nothing",
    "ZSettings1.set 6803FE19=Nothing",     "ZSettings1.set 6803FE18=Nothing",
    "ZSettings1.set 6803FE1A=Nothing"};

TEST_F(ServerObjectTest, CleanupUnbindsInOrderAndSavesThePresetsPath) {
  ASSERT_TRUE(Reserve());
  // Set by hand because this test does not load a presets file, which leaves the clean-up without
  // a path to save otherwise.
  Module().PresetsFilePath = PresetsFile("CV-20.INI");
  log_.entries.clear();
  // Taken before the clean-up. The window object outlives its unloading, so its state can still be
  // read through this pointer.
  relay::MainWindow* w = &window();
  server().Cleanup_COM_Server();
  EXPECT_EQ(log_.entries, kCleanupUnbindings);
  EXPECT_EQ(Ini("ZSETTINGS_INI_FILE", "Settings"), PresetsFile("CV-20.INI"));
  EXPECT_FALSE(w->Loaded());
  EXPECT_EQ(w->m_InterfaceBackRef, nullptr);
  EXPECT_TRUE(boxes_.empty());
}

// After a reservation that failed the presets control has no scan control,
// and like the real one it raises 91 when a companion is unbound then: the
// clean-up goes on without a box and still unloads the window.
TEST_F(ServerObjectTest, CleanupAfterAFailedReservationShowsNoBoxAndUnloadsTheWindow) {
  Initialize();
  RecordingControl& settings = control("ZSettings1");
  for (DISPID id : {zsettings::ZFormCtl, zsettings::ZImgpCtl}) {
    // The check is made at each access, so the error depends on what is bound at that moment.
    // Binding the scan control first would make the same unbinding succeed.
    settings.answers[id] = [&settings](WORD, const VARIANT* v, VARIANT*) {
      if (v != nullptr && settings.Bound(zsettings::ZScanCtl) == "Nothing")
        throw Failure{ErrorScode(91), "Object variable or With block variable not set"};
    };
  }
  // Only the reserve action fails, and it does so each time, so the retry after the reset fails
  // too and nothing gets bound to the presets control.
  control("ZScan1").answers[zscan::Action] = [](WORD, const VARIANT* v, VARIANT*) {
    if (v != nullptr && v->iVal == 1) throw Failure{ErrorScode(20013), "Device Is Not Reserved"};
  };
  ASSERT_FALSE(server().ReserveTheScanner());
  // Drops the entries and the box of the failed reservation, so that what follows belongs to the
  // clean-up.
  log_.entries.clear();
  boxes_.clear();
  relay::MainWindow* w = &window();
  server().Cleanup_COM_Server();
  EXPECT_EQ(log_.entries, kCleanupUnbindings) << "every companion unbound, the refused ones too";
  ASSERT_TRUE(boxes_.empty()) << boxes_[0].caption << ": " << boxes_[0].text;
  EXPECT_FALSE(w->Loaded());
}

// The same error while the presets control holds its scan control is a real
// failure of the unbinding: the clean-up reports it.
TEST_F(ServerObjectTest, CleanupReportsACompanionThatFailsWhileTheScanControlIsBound) {
  ASSERT_TRUE(Reserve());
  // Reserving does not bind the presets control, so it is done here directly. With the scan
  // control in place, error 91 no longer counts as the expected refusal.
  relay::SetupZSettingsControls(window());
  control("ZSettings1").answers[zsettings::ZFormCtl] = [](WORD, const VARIANT* v, VARIANT*) {
    if (v != nullptr) throw Failure{ErrorScode(91), "Object variable or With block variable not set"};
  };
  boxes_.clear();
  server().Cleanup_COM_Server();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Error in Relay_Server::Cleanup_COM_Server()");
  // The box shows the plain error number, 91, and not the whole automation code it was raised
  // with.
  EXPECT_EQ(boxes_[0].text, "Error # 91\r\nObject variable or With block variable not set");
}

TEST_F(ServerObjectTest, WithoutACallbackNothingIsNotifiedAndThePingFails) {
  Initialize();
  // Without a client the answer is 0, the same as for a page that was accepted, so a missing
  // callback does not stop a scan.
  EXPECT_EQ(server().NotifyScanCompleted("ZIVRAXXX"), 0);
  server().NotifyScanCancelled();
  EXPECT_FALSE(server().PingClient());
  // The failed ping has cleaned up: the window may not be both loaded and still held by a server
  // object.
  EXPECT_FALSE(window().Loaded() && window().m_InterfaceBackRef != nullptr);
}

TEST_F(ServerObjectTest, SetUpRefusesAnObjectWithoutTheCallbackInterface) {
  Initialize();
  // A real COM object, but one without the callback interface. It is reference counted, so the
  // test ends its life with Release and not with delete.
  RecordingControl* plain = new RecordingControl("plain", log_);
  try {
    server().Set_Up_COM_Server(plain);
    FAIL();
  } catch (const relay::VbError& e) {
    // The automation error for a type mismatch.
    EXPECT_EQ(e.Number, 13);
  }
  plain->Release();
  // The refused object was not kept, so there is no callback to notify later.
  EXPECT_FALSE(server().HasCallBack());
}

// The class serves every client from one process: a second client's object
// leaves the first session's window alone. Every call that needs the window
// is refused with error 70 before it does anything, its clean-up releases
// only its own callback, and the first session goes on.
TEST_F(ServerObjectTest, ASecondClientsObjectLeavesTheFirstSessionAlone) {
  ASSERT_TRUE(Reserve());
  relay::MainWindow& w = window();
  // Shares the slot, and so the window, with the fixture's server. Making it does not take the
  // window over: the back reference stays with the first.
  relay::RelayServer second(*slot_);
  EXPECT_EQ(w.m_InterfaceBackRef, &server());
  RecordingCallBack callback;
  second.Set_Up_COM_Server(&callback);
  // One reference belongs to the test and one to the second server, which may take a callback
  // although it does not hold the window.
  EXPECT_EQ(callback.refs, 2u);
  const std::pair<const char*, std::function<void()>> refused[] = {
      {"InitializeForm", [&] { second.InitializeForm(); }},
      {"ReserveTheScanner", [&] { second.ReserveTheScanner(); }},
      {"SetZSettingsINIFile", [&] { second.SetZSettingsINIFile(); }},
      {"ShowUI", [&] { second.ShowUI("C:\\TEMP\\page"); }},
      {"HideUI", [&] { second.HideUI(); }},
      {"ScanWithoutUI", [&] { second.ScanWithoutUI("C:\\TEMP\\page", true); }},
      {"SetPageCount", [&] { second.SetPageCount(3); }},
      {"GetHWND", [&] { second.GetHWND(); }},
      {"UIisShowing", [&] { second.UIisShowing(); }},
      {"BadTriplet", [&] { second.BadTriplet(1, 1, 6, 4376); }},
  };
  // This state is shared by the whole process, so a refused call that had begun a load would
  // change it for the first session too.
  const bool loading = Module().PresetsLoading;
  // A value that no call here passes: the refused SetPageCount(3) would replace it if it got
  // through.
  w.m_PageLimit = 7;
  log_.entries.clear();
  for (const auto& [name, call] : refused) {
    SCOPED_TRACE(name);
    try {
      call();
      // Records the failure and goes on, so one call that is let through does not hide the results
      // of the others.
      ADD_FAILURE() << "not refused";
    } catch (const relay::VbError& e) {
      EXPECT_EQ(e.Number, 70);
      EXPECT_EQ(e.Description, "The scanner is in use by another application.");
    }
  }
  // Covers all the refused calls together, as the log was cleared before the first of them.
  EXPECT_TRUE(log_.entries.empty()) << "no control touched: " << log_.entries[0];
  EXPECT_EQ(Module().PresetsLoading, loading);
  EXPECT_EQ(w.m_PageLimit, 7);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(Scans().empty());

  // The second object does not hold the window, so this clean-up must neither unbind a control nor
  // unload anything.
  second.Cleanup_COM_Server();
  EXPECT_EQ(callback.refs, 1u) << "its own callback released";
  EXPECT_TRUE(log_.entries.empty()) << "nothing unbound: " << log_.entries[0];
  EXPECT_TRUE(w.Loaded());
  EXPECT_EQ(w.m_InterfaceBackRef, &server());
  EXPECT_TRUE(server().ReserveTheScanner()) << "the first session goes on";

  // Once the first session is cleaned up, the window is free for another.
  server().Cleanup_COM_Server();
  // The same object that was refused above is now accepted, so the refusal depends on who holds
  // the window at the time of the call.
  EXPECT_NO_THROW(second.SetPageCount(2));
}

TEST_F(ServerObjectTest, PageCountAndWindowHandle) {
  Initialize();
  // Pages left over from an earlier scan: a new limit starts counting from 0, so limit 7 allows
  // seven more pages and not two.
  window().m_PagesStarted = 5;
  server().SetPageCount(7);
  EXPECT_EQ(window().m_PageLimit, 7);
  EXPECT_EQ(window().m_PagesStarted, 0);
  EXPECT_EQ(server().GetHWND(), static_cast<LONG>(window().hwnd()));
  // The server hands out the very control objects that the window hosts, compared here by address.
  EXPECT_EQ(server().m_zscanobject(), &control("ZScan1"));
  EXPECT_EQ(server().m_ZJobResultsCol(), &control("ZJobResultCol1"));
}

}  // namespace
}  // namespace relaytest
