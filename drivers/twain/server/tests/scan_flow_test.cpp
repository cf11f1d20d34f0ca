// The window's scans in the test process: the scan control is a recording
// control whose start action plays a feeder's sheets through the window's
// event handlers as the real control fires them, and the data source is a
// recording callback object.

#include <set>

#include "recording_callback.h"
#include "relay_fixture.h"

namespace relaytest {
namespace {

namespace zscan = relay::ids::zscan;
namespace zsettings = relay::ids::zsettings;
namespace zdd = relay::ids::zdualdisplay;
using Failure = RecordingControl::Failure;

// One announced side as the callback records it; calls are compared as whole strings, so the tail
// matters too.
constexpr const char* kPage = "ScanCompleted ZIVRAXXX";

// Tests of whole scans. Feed installs a script on the scan control's Action property, and writing
// the start action runs Play inside that very write. A scan is therefore over, with its events
// fired and callbacks recorded, by the time the command that started it returns.
class ScanFlowTest : public RelayTest {
 protected:
  // The base comes first because it makes the slot that Initialize and server() work on. A page
  // count of -1 means no limit.
  void SetUp() override {
    RelayTest::SetUp();
    Initialize();
    server().Set_Up_COM_Server(&callback_);
    server().SetPageCount(-1);  // as the data source does before each scan
    scan().SetString(zscan::IOStgFltExt, "BMP");
  }
  void TearDown() override {
    // The callback is a member of this fixture, so the server lets go of it while both still
    // exist.
    server().Cleanup_COM_Server();
    RelayTest::TearDown();
  }
  RecordingControl& scan() { return control("ZScan1"); }

  // The feeder: `sheets` sheets, those in `backs` with a back side. A batch
  // scans until the feeder is empty (error 20025) or the scanner is asked to
  // stop at a page's start or after its end; a single scan takes one sheet.
  void Feed(int sheets, std::set<int> backs = {}) {
    // The sheets and backs are copied into the answer, which runs long after Feed has returned. A
    // null value is not a write and is ignored.
    scan().answers[zscan::Action] = [this, sheets, backs](WORD, const VARIANT* v, VARIANT*) {
      if (v == nullptr) return;
      // A stop arrives while Play is still on the stack: a handler or on_side_ writes it, this
      // answer runs again inside the start action, and Play finds the entry in stops_ at its next
      // check.
      if (v->iVal == zscan::kStop || v->iVal == zscan::kStopImmediate) stops_.push_back(v->iVal);
      if (v->iVal == zscan::kStart) Play(sheets, backs);
    };
  }
  // Fires the events of one scan in a fixed order: the batch start, then page start, page end,
  // page done and idle for each side, then an error if there is one, and the batch end. DeviceBusy
  // is set around it all, so the window sees a running scan from within its handlers.
  void Play(int sheets, const std::set<int>& backs) {
    relay::MainWindow& w = window();
    RecordingControl& s = scan();
    // Read when the scan starts, after the window has chosen the scan method.
    const bool batch = s.Long(zscan::DeviceMethod) == zscan::kBatch;
    stops_.clear();
    s.SetBool(zscan::DeviceBusy, true);
    w.ZScan1_BatchStart();
    // Stays true while no paper is known to be left. Five sheets in a batch run the loop out and
    // end in the no-paper error; a stop or a second sheet in a single scan clears it, which also
    // ends the sheet loop.
    bool empty = true;
    for (int sheet = 1; sheet <= sheets && empty; ++sheet) {
      if (!batch && sheet > 1) {
        empty = false;
        break;
      }
      // A sheet listed in backs gives two sides, so five sheets with backs {3} make six.
      for (int side = 0; side < (backs.count(sheet) ? 2 : 1); ++side) {
        w.ZScan1_PageStart();
        // A stop asked for in the page start comes before the side is scanned: it gets no page
        // end, no file entry and no announcement.
        if (!stops_.empty()) {
          empty = false;
          break;
        }
        w.ZScan1_PageEnd();
        // The file name is taken between the page end and the page done events, so it is the one
        // in force for this side.
        page_files_.push_back(s.String(zscan::PEFileName));
        w.ZScan1_PageDone();
        w.ZScan1_Idle();
        // The number passed is the length of page_files_, which Play does not clear: a second scan
        // in one test goes on counting unless the test empties the list.
        if (on_side_) on_side_(static_cast<int>(page_files_.size()));
        if (!stops_.empty()) {
          empty = false;
          // This leaves the loop over the sides only; the cleared flag is what ends the loop over
          // the sheets.
          break;
        }
      }
    }
    // The set error takes the place of the no-paper one and comes after the sheets, so Feed(3)
    // with an error still delivers three pages first.
    if (fail_with_ != 0) {
      w.ZScan1_Error(static_cast<SHORT>(fail_with_), "Scanner jammed");
    } else if (empty && (batch || sheets == 0)) {
      w.ZScan1_Error(static_cast<SHORT>(zscan::kErrNoPaper), "Out of paper");
    }
    // The batch end follows an error as well as a normal finish.
    w.ZScan1_BatchEnd();
    s.SetBool(zscan::DeviceBusy, false);
  }
  // ScanWithoutUI as the data source calls it, with the batch preference set.
  LONG ScanHidden(bool always_batch = true) {
    // With ShowNonUI off and AlwaysBatch present, the scan starts without the prompt. The value's
    // spelling counts: "True" means a batch.
    WritePrivateProfileStringA("General", "ShowNonUI", "False", "C:\\WINDOWS\\Relay.INI");
    WritePrivateProfileStringA("General", "AlwaysBatch", always_batch ? "True" : "False", "C:\\WINDOWS\\Relay.INI");
    const LONG answer = server().ScanWithoutUI("C:\\TEMP\\page", true);
    // The call has already answered by now; the scan itself runs here, from the posted message.
    RunPendingStart();
    return answer;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const Box& b : boxes_) t.push_back(b.text);
    return t;
  }
  size_t Count(const std::string& call) const { return Count(call, callback_); }
  static size_t Count(const std::string& call, const RecordingCallBack& client) {
    return static_cast<size_t>(std::count(client.calls.begin(), client.calls.end(), call));
  }

  RecordingCallBack callback_;
  std::vector<SHORT> stops_;
  std::vector<std::string> page_files_;
  std::function<void(int)> on_side_;
  long fail_with_ = 0;
};

TEST_F(ScanFlowTest, ABatchAnnouncesEachSideThenEndsTheSessionOnce) {
  Feed(5, {3});
  // Drops what start-up logged, so the checks below see this scan alone.
  log_.entries.clear();
  bool dialog_during = true;
  // Once false, the flag stays false, so the stop dialog has to be visible at each of the six
  // sides.
  on_side_ = [&](int) { dialog_during = dialog_during && window().StopDialog && window().StopDialog->Visible(); };
  EXPECT_EQ(ScanHidden(), 0);
  const std::vector<std::string> expected = {kPage, kPage, kPage, kPage, kPage, kPage, "ScanCancelled"};
  EXPECT_EQ(callback_.calls, expected) << "six sides, then the end once; the empty feeder is no Non-UI Error";
  EXPECT_EQ(page_files_, std::vector<std::string>(6, "")) << "no page file for a real scan";
  EXPECT_EQ(log_.starting("ZJobResultCol1.call 60030008").size(), 6u);
  EXPECT_TRUE(log_.has("ZJobResultCol1.put 68030000=C:\\TEMP\\page"));
  EXPECT_TRUE(boxes_.empty()) << "out of paper after pages is the normal end";
  EXPECT_TRUE(dialog_during);
  EXPECT_FALSE(window().StopDialog->Visible());
  EXPECT_FALSE(window().m_StopDialogShown);
  EXPECT_EQ(window().StopDialog->Caption(), "Batch Scanning");
  // The real scan shows no pages; the presets control was off during it.
  for (const char* e : {"ZScan1.put 52=0", "ZScan1.put 53=0", "ZScan1.put 51=False", "ZSettings1.put 6803FE20=False",
                        "ZSettings1.put 6803FE20=True"})
    EXPECT_TRUE(log_.has(e)) << e;
  EXPECT_TRUE(window().tmrPollClient.Enabled()) << "the poll runs again after the scan";
}

TEST_F(ScanFlowTest, ThePageLimitStopsTheScannerAtTheNextPageStart) {
  // A limit of 0 stops the scanner before its first sheet: the hidden
  // session's source hears of a scan without a page, as of a failed one.
  const struct {
    LONG limit;
    size_t announced;
    bool stopped;
    size_t failed;
  } cases[] = {{2, 2, true, 0}, {-1, 5, false, 0}, {0, 0, true, 1}};
  // With limit 2 the first two sides pass and the start of the third writes kStop, so two pages
  // are announced. With -1 all five go through. With 0 the very first start stops the scanner, so
  // no page is announced and the hidden session gets the error instead of the cancellation.
  for (const auto& c : cases) {
    Feed(5);
    callback_.calls.clear();
    // Set again in each round because this call also puts the count of started pages back to 0.
    server().SetPageCount(c.limit);
    ScanHidden();
    EXPECT_EQ(Count(kPage), c.announced) << c.limit;
    // The whole list is compared, so a second stop would fail as well as a missing one.
    EXPECT_EQ(stops_ == std::vector<SHORT>{zscan::kStop}, c.stopped) << c.limit;
    EXPECT_EQ(Count("ScanCancelled"), c.announced > 0 ? 1u : 0u) << c.limit;
    EXPECT_EQ(Count("ScanCompleted Non-UI Error"), c.failed) << c.limit;
  }
}

TEST_F(ScanFlowTest, ARefusedPageStopsTheBatchAndCancelsTwice) {
  Feed(5);
  // Keyed by the number of the call, counted from 1: the first page is accepted and the second
  // refused. The refused page is still in the recorded calls.
  callback_.answers[2] = relay::kErrCorrupted;
  ScanHidden();
  EXPECT_EQ(callback_.calls, (std::vector<std::string>{kPage, kPage, "ScanCancelled", "ScanCancelled"}));
  EXPECT_EQ(stops_, std::vector<SHORT>{zscan::kStop});
}

// A client whose process ended takes no more pages: the scanner stops as
// for a refused page, and the notifications after it go nowhere instead of
// failing in each handler (the end of the batch still closes the stop
// dialog); the next ping finds the client gone. Any other failure of the
// announcement is shown and the batch goes on.
TEST_F(ScanFlowTest, AClientThatIsGoneStopsTheBatch) {
  // In the first case the client lives but its second call fails, which costs one box and no page.
  // In the second it is gone from call 2 on, which costs the remaining three sheets and shows no
  // box.
  const struct {
    int gone_at;
    HRESULT failure;
    size_t pages;
    std::vector<SHORT> stops;
    std::vector<std::string> boxes;
  } cases[] = {{0, E_FAIL, 5, {}, {"Error in Zscan1_PageDone"}}, {2, S_OK, 2, {zscan::kStop}, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gone_at);
    RecordingCallBack client;
    client.gone_at = c.gone_at;
    if (c.failure != S_OK) client.failures = {{2, c.failure}};
    server().Set_Up_COM_Server(&client);
    Feed(5);
    boxes_.clear();
    EXPECT_EQ(ScanHidden(), 0);
    EXPECT_EQ(Count(kPage, client), c.pages);
    EXPECT_EQ(stops_, c.stops);
    std::vector<std::string> first_lines;
    // Only the handler's name on the first line is compared, as the error text follows after the
    // line break. A text without a break is kept whole.
    for (const std::string& t : Texts()) first_lines.push_back(t.substr(0, t.find('\r')));
    EXPECT_EQ(first_lines, c.boxes);
    EXPECT_FALSE(window().m_StopDialogShown);
    EXPECT_FALSE(window().StopDialog->Visible());
    if (c.gone_at != 0) {
      // Gone once, for every later notification too: Close reaches nobody,
      // and the poll's ping fails (the server is then cleaned up).
      window().cmdClose.press();
      EXPECT_TRUE(boxes_.empty());
      EXPECT_FALSE(server().PingClient());
      EXPECT_FALSE(server().HasCallBack());
      EXPECT_EQ(client.calls.size(), c.pages);
    }
    server().Set_Up_COM_Server(&callback_);  // lets go of this iteration's client
  }
}

// The client's connection closed while its scan waits for the feeder: the
// scanner is stopped at once, not at the next sheet's announcement.
TEST_F(ScanFlowTest, AClientWhoseConnectionClosesStopsTheScanAtOnce) {
  RecordingCallBack client;
  server().Set_Up_COM_Server(&client);
  Feed(5);
  on_side_ = [&](int side) {
    // Side 1 has been announced by the time this runs, so the stop falls between two sheets and
    // the second one never starts.
    if (side == 1) server().NoteClientGone();
  };
  EXPECT_EQ(ScanHidden(), 0);
  EXPECT_EQ(stops_, std::vector<SHORT>{zscan::kStopImmediate});
  EXPECT_EQ(client.calls, std::vector<std::string>{kPage});
  EXPECT_TRUE(boxes_.empty());
  // The local client is destroyed at the end of this test, before TearDown, so the server must
  // stop holding it here.
  server().Set_Up_COM_Server(&callback_);
}

TEST_F(ScanFlowTest, AnEmptyFeederIsToldToTheOperatorAndToAHiddenSessionsSource) {
  for (bool shown : {true, false}) {
    // Without a sheet the loop does not run at all, and Play reports no paper even for a single
    // scan.
    Feed(0);
    callback_.calls.clear();
    boxes_.clear();
    if (shown) {
      server().ShowUI("C:\\TEMP\\page");
      window().cmdScanBatch.press();
    } else {
      // The first round left the window showing; the second needs a hidden session.
      server().HideUI();
      ScanHidden();
    }
    EXPECT_EQ(Texts(), std::vector<std::string>{"Please check that there's paper in the scanner."}) << shown;
    EXPECT_EQ(boxes_[0].caption, "Zivra Relay Error");
    EXPECT_EQ(callback_.calls, shown ? std::vector<std::string>{} : std::vector<std::string>{"ScanCompleted Non-UI Error"});
  }
}

TEST_F(ScanFlowTest, AScanErrorIsShownAndTheCommandEndsQuietly) {
  Feed(3);
  // A code other than the no-paper one, so the handler shows the scanner's own text.
  fail_with_ = 20042;
  ScanHidden();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Zscan1_Error\r\nScanner jammed"});
  // The pages before the error count: the session ends with one cancellation, not with the error
  // sent for a scan without a page.
  EXPECT_EQ(callback_.calls, (std::vector<std::string>{kPage, kPage, kPage, "ScanCancelled"}));
  EXPECT_TRUE(window().cmdClose.Enabled());
  EXPECT_TRUE(window().tmrPollClient.Enabled()) << "the failed scan gave the poll back";
}

// A colour scan is refused before the Default preset takes the settings:
// the refused mode is not saved for the next session, from either command.
TEST_F(ScanFlowTest, AColourScanDoesNotStartAndSettingsAreSentWithTheScan) {
  Feed(1);
  for (bool always_batch : {true, false}) {
    SCOPED_TRACE(always_batch);
    // Set in each round, since the refusal puts the mode back to 1.
    scan().SetLong(zscan::ScanColorMode, 2);
    log_.entries.clear();
    boxes_.clear();
    ScanHidden(always_batch);
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Color Mode Violation");
    EXPECT_EQ(scan().Long(zscan::ScanColorMode), 1);
    EXPECT_TRUE(callback_.calls.empty());
    EXPECT_FALSE(log_.has("ZScan1.put 3=4"));
    EXPECT_FALSE(log_.has("ZSettings1.call 6003FE26")) << "the Default preset was saved in colour";
  }
  // The last refusal left the mode at 1, so this scan does start.
  scan().SetBool(zscan::ScanWithoutSetSettings, true);
  log_.entries.clear();
  ScanHidden();
  const auto puts = log_.starting("ZScan1.put ");
  const auto cleared = std::find(puts.begin(), puts.end(), "ZScan1.put 2D=False");
  ASSERT_NE(cleared, puts.end());
  // Positions in the list are the order of the writes: the flag has to be cleared before the start
  // action goes out.
  EXPECT_LT(cleared - puts.begin(), std::find(puts.begin(), puts.end(), "ZScan1.put 3=4") - puts.begin());
}

TEST_F(ScanFlowTest, APageWithoutAResultIsReportedOnceAndTheScanGoesOn) {
  Feed(2);
  int removals = 0;
  // Fails on the first removal only, so page one shows the box and page two runs normally.
  control("ZJobResultCol1").answers[relay::ids::zjobresultcol::Remove] = [&](WORD, const VARIANT*, VARIANT*) {
    if (++removals == 1) throw Failure{static_cast<SCODE>(0x800A0009), "Subscript out of range"};
  };
  ScanHidden();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Error in Zscan1_PageDone\r\nSubscript out of range"});
  // The page whose removal failed is announced too.
  EXPECT_EQ(Count(kPage), 2u);
}

// The scan control keeps DevicePickingRect and DeviceRotate for each side.
struct Sides {
  std::map<std::pair<DISPID, LONG>, LONG> values;
  void Attach(RecordingControl& scan) {
    for (DISPID id : {zscan::DevicePickingRect, zscan::DeviceRotate}) {
      // The side is read at each access, so one property leads to different entries depending on
      // ScanSideMode. The answers keep pointers to this object and the control, and both must
      // exist whenever the property is used.
      scan.answers[id] = [this, id, &scan](WORD kind, const VARIANT* v, VARIANT* result) {
        const LONG side = scan.Long(zscan::ScanSideMode);
        if (v != nullptr) {
          // A true boolean is kept as -1, as COM stores it, which is why the expected picking
          // rectangle is -1.
          values[{id, side}] = v->vt == VT_BOOL ? (v->boolVal ? -1 : 0) : v->iVal;
        } else if (kind & DISPATCH_PROPERTYGET) {
          result->vt = VT_I4;
          // Reading a side that was never set yields 0 and adds an entry to the map.
          result->lVal = values[{id, side}];
        }
      };
    }
  }
};

TEST_F(ScanFlowTest, APreviewStoresBothSidesAndGivesTheSwitchesBack) {
  Feed(1, {1});
  Sides sides;
  sides.Attach(scan());
  // The two sides get different values in both properties, so a restore that mixed up the sides
  // would show.
  sides.values = {{{zscan::DevicePickingRect, 0}, -1}, {{zscan::DevicePickingRect, 1}, 0},
                  {{zscan::DeviceRotate, 0}, 90},     {{zscan::DeviceRotate, 1}, 270}};
  for (DISPID id : {zscan::DeviceRotateCap, zscan::ScanDuplexCap, zscan::ScanDuplex}) scan().SetBool(id, true);
  // Side 1 is selected beforehand so that a preview that simply left the front selected would
  // fail.
  scan().SetLong(zscan::ScanSideMode, 1);
  server().ShowUI("C:\\TEMP\\page");
  bool preview_mode = false;
  std::map<std::pair<DISPID, LONG>, LONG> during;
  on_side_ = [&](int) {
    preview_mode = control("ZJobResultCol1").String(relay::ids::zjobresultcol::PreviewMode) == "True";
    // Overwritten at each side, so it ends up with the settings in force at the last one.
    during = sides.values;
  };
  // The second round shows that the first left no side count behind that would make it begin with
  // the back.
  for (int round = 0; round < 2; ++round) {
    page_files_.clear();
    window().cmdPrescan.press();
    EXPECT_EQ(page_files_, (std::vector<std::string>{"C:\\ZIVRA\\LASTFRNT.BMP", "C:\\ZIVRA\\LASTBACK.BMP"}))
        << "each preview starts with the front";
  }
  EXPECT_TRUE(callback_.calls.empty()) << "a preview announces nothing";
  EXPECT_TRUE(preview_mode);
  EXPECT_EQ(control("ZJobResultCol1").String(relay::ids::zjobresultcol::PreviewMode), "False");
  EXPECT_EQ((during[{zscan::DevicePickingRect, 0}]), 0);
  EXPECT_EQ((during[{zscan::DeviceRotate, 1}]), 0);
  // The map is compared as a whole; all four entries were set above, so reads during the preview
  // add no further key.
  EXPECT_EQ(sides.values, (std::map<std::pair<DISPID, LONG>, LONG>{{{zscan::DevicePickingRect, 0}, -1},
                                                                    {{zscan::DevicePickingRect, 1}, 0},
                                                                    {{zscan::DeviceRotate, 0}, 90},
                                                                    {{zscan::DeviceRotate, 1}, 270}}));
  EXPECT_EQ(scan().Long(zscan::ScanSideMode), 1);
  EXPECT_EQ(Ini("LastFrontPageScanned"), "C:\\ZIVRA\\LASTFRNT.BMP");
  EXPECT_EQ(Ini("LastBackPageScanned"), "C:\\ZIVRA\\LASTBACK.BMP");
  EXPECT_EQ(control("ZDualDisplay1").String(zdd::FilenameFront), "C:\\ZIVRA\\LASTFRNT.BMP");
  EXPECT_EQ(control("ZDualDisplay1").String(zdd::FilenameBack), "C:\\ZIVRA\\LASTBACK.BMP");
  EXPECT_TRUE(log_.has("ZDualDisplay1.call 6003004C(True)"));
  EXPECT_TRUE(log_.has("ZDualDisplay1.call 6003004C(False)"));
  EXPECT_TRUE(window().optBackSide.Enabled());
}

TEST_F(ScanFlowTest, AFailedPreviewStillGivesTheRotationsAndTheSideBack) {
  Feed(1);
  // The error comes after the sheet has been played, when the preview has already changed the
  // settings it must give back.
  fail_with_ = 20042;
  Sides sides;
  sides.Attach(scan());
  sides.values = {{{zscan::DeviceRotate, 0}, 180}};
  scan().SetBool(zscan::DeviceRotateCap, true);
  scan().SetLong(zscan::ScanSideMode, 0);
  server().ShowUI("C:\\TEMP\\page");
  window().cmdPrescan.press();
  EXPECT_EQ(Texts(), std::vector<std::string>{"Zscan1_Error\r\nScanner jammed"});
  // Only this entry is compared, because reading the other side or property may have added zeros
  // to the map.
  EXPECT_EQ((sides.values[{zscan::DeviceRotate, 0}]), 180);
  EXPECT_EQ(scan().Long(zscan::ScanSideMode), 0);
}

TEST_F(ScanFlowTest, CommandsWaitWhileAScanRunsAndCloseEndsTheSession) {
  Feed(3);
  server().ShowUI("C:\\TEMP\\page");
  on_side_ = [&](int side) {
    if (side != 1) return;
    relay::MainWindow& w = window();
    w.cmdClose.press();
    w.cmdPrescan.press();
    // Start-up leaves this button disabled. It is enabled first so that the running scan, and not
    // the button's state, is what holds the command back.
    w.cmdSaveGroup.SetEnabled(true);
    w.cmdSaveGroup.press();
    for (const char* item : {"mnuAddCopyGroup", "mnuRemoveGroup", "mnuRename", "mnuArrange"})
      w.menu_bar()->menu("mnuGroup")->Item(item)->Click();
  };
  window().cmdScanBatch.press();
  // The single cancellation is the one at the end of the scan; Close pressed during side 1 added
  // none.
  EXPECT_EQ(callback_.calls, (std::vector<std::string>{kPage, kPage, kPage, "ScanCancelled"}));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(modal_captions_.empty());
  on_side_ = nullptr;
  callback_.calls.clear();
  // The same button, pressed with no scan running, does end the session.
  window().cmdClose.press();
  EXPECT_EQ(callback_.calls, std::vector<std::string>{"ScanCancelled"});
}

TEST_F(ScanFlowTest, TheDefaultPresetIsSavedFirstAndALockedFileStopsOnlyABatch) {
  const struct {
    const char* command;
    bool lock;
    std::vector<std::string> boxes;
    bool scans;
  } cases[] = {
      {"batch", false, {}, true},
      {"single", false, {}, true},
      {"close", false, {}, false},
      {"batch", true, {"INI file locked", "Zivra Relay Error"}, false},
      {"single", true, {"INI file locked"}, true},
      {"close", true, {"INI file locked"}, false},
  };
  // With the file locked, a batch shows the lock notice and a second error and does not scan, a
  // single scan shows the notice and goes on, and Close shows it and still notifies the source.
  for (const auto& c : cases) {
    Feed(1);
    server().ShowUI("C:\\TEMP\\page");
    control("ZSettings1").answers[zsettings::UpdateFromControls] = [&c](WORD, const VARIANT*, VARIANT*) {
      if (c.lock) throw Failure{relay::kZsWriteIniError, "Permission denied"};
    };
    // Cleared after ShowUI, so the first entry of the log is the first thing the command itself
    // does.
    log_.entries.clear();
    boxes_.clear();
    callback_.calls.clear();
    relay::MainWindow& w = window();
    (std::string(c.command) == "batch" ? w.cmdScanBatch : std::string(c.command) == "single" ? w.cmdOK : w.cmdClose)
        .press();
    std::vector<std::string> captions;
    for (const Box& b : boxes_) captions.push_back(b.caption);
    EXPECT_EQ(captions, c.boxes) << c.command << c.lock;
    if (c.lock && std::string(c.command) == "batch") {
      EXPECT_EQ(boxes_[1].text.rfind("Error in cmdSaveGroup_Click()", 0), 0u);
    }
    EXPECT_EQ(log_.has("ZScan1.put 3=4"), c.scans) << c.command << c.lock;
    ASSERT_FALSE(log_.entries.empty());
    EXPECT_EQ(log_.entries[0], "ZSettings1.call 6003FE26") << "the Default preset is saved first";
    if (std::string(c.command) == "close") {
      EXPECT_EQ(callback_.calls, std::vector<std::string>{"ScanCancelled"});
    }
  }
}

TEST_F(ScanFlowTest, TheStopButtonEndsABatch) {
  // Ten sheets leave seven unscanned, so the three announced pages can only come from the stop.
  Feed(10);
  server().ShowUI("C:\\TEMP\\page");
  on_side_ = [&](int side) {
    // Pressed from within the third side; the button asks for the immediate stop, unlike the page
    // limit, which uses the plain one.
    if (side == 3) window().StopDialog->cmdStop.press();
  };
  window().cmdScanBatch.press();
  EXPECT_EQ(stops_, std::vector<SHORT>{zscan::kStopImmediate});
  EXPECT_EQ(Count(kPage), 3u);
  EXPECT_EQ(callback_.calls.back(), "ScanCancelled");
  EXPECT_FALSE(window().StopDialog->Visible());
}

}  // namespace
}  // namespace relaytest
