// The Reset dialog: the board load under a progress line and a gauge, the
// result and the close delay, and the descriptions of script lines.

#include <fstream>
#include <sstream>

#include "board/reset_describe.h"
#include "fixture.h"
#include "resources/resources.h"

namespace zvdlgtest {
namespace {

using namespace zvdlg::reset;

// Keywords match in either case, leading blanks are skipped and only the first line counts.
// LOADPRIM looks up its first argument, so "SCANNER FSCSI.O" gives Scanner, while the unlisted
// CLEAN.O adds nothing. STARTTASK shows its second argument, SCANTASK.
TEST(ResetLines, AreDescribedByTheirKeyword) {
  const std::pair<const char*, std::string> cases[] = {
      {"LOADPRIM clean", "Loading Primitive... \nClean"},
      {"LOADPRIM SCANNER FSCSI.O", "Loading Primitive... \nScanner"},
      {"loadprim clock", "Loading Primitive... \nClock"},
      {"LOADPRIM CLEAN.O", "Loading Primitive... "},
      {"LOADPRIM nosuch", "Loading Primitive... "},
      {"STARTTASK 3 SCANTASK 1", "Starting Task...\nSCANTASK"},
      {"  \tOPEN engine1\r\nHALTOS", "Opening the Board.....\nengine1"},
      {"HALTOS", "Halting OS...\n"},
      {"FROB everything", "Undefined process loading."},
      {"", "Undefined process loading."},
      {"MINGEN 1 2", "Mingen\n1 2"},
  };
  for (const auto& [line, description] : cases) EXPECT_EQ(zvdlg::describe_line(line), description) << line;
  // Of the 200 characters after the keyword 72 are kept. A single word of 200 characters matches
  // no keyword and gets the text for unknown lines.
  const std::string longLine = "REM " + std::string(200, 'x');
  EXPECT_EQ(zvdlg::describe_line(longLine.c_str()), "Rem...\n" + std::string(72, 'x'));
  EXPECT_EQ(zvdlg::describe_line(std::string(200, 'K').c_str()), "Undefined process loading.");
}

// Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
// empty string and no error here.
std::string sample_script() {
  std::ifstream in(zdtest::sample_dir() + "/START.SCR", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The controls of this dialog are direct children, so a plain lookup by id is enough.
HWND item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// The tests hand their script to reset(), which fills the request and presents dialog 12. The
// request points into script_, so both are members and outlive the call.
class ResetTest : public DialogTest {
 protected:
  // The clock is stopped at a fixed time and moves only when a test advances it, so the close
  // delay can be checked to the millisecond without waiting.
  void SetUp() override { zwin_test_clock_set(100000); }
  void TearDown() override {
    // The clock is released before the base class cleans up, so a stopped clock does not carry
    // over into the next test.
    zwin_test_clock_release();
    DialogTest::TearDown();
  }
  Presentation reset(const std::string& script, LONG delay, std::function<void(HWND)> act,
                     const std::string& picture = "") {
    // The copy comes first because the request takes its pointer and length from script_. Changing
    // script_ after that would leave the pointer stale.
    script_ = script;
    // The length counts the terminating zero, hence the added 1.
    request_ = {ZD_RESET_LEADING, script_.c_str(), static_cast<DWORD>(script_.size() + 1), delay};
    PresentOptions options;
    // The request travels as the caller value, so it is passed by address and must stay valid
    // until the dialog ends.
    options.callerValue = reinterpret_cast<LPARAM>(&request_);
    options.product = "Zivra Scanning";
    options.version = "3.30";
    options.picture = picture;
    return zdtest::present(session(), 12, std::move(act), options);
  }
  std::string script_;
  ZDResetRequest request_{};
};

// The script never clicks OK, so the dialog can end only through its delay. What the script sees
// is kept in local variables and checked after the window is gone.
TEST_F(ResetTest, TheSampleScriptLoadsAndTheDialogClosesAfterItsDelay) {
  // The session starts without a loaded board, because loading it is the work of the dialog under
  // test.
  open({.load = false, .open = false});
  std::string status, product;
  bool okShown = false, cancelHidden = false, openAfter4999 = false, gaugeHidden = false;
  const Presentation p = reset(sample_script(), 5, [&](HWND dialog) {
    status = ui::text(item(dialog, kStatus));
    product = ui::text(item(dialog, kProduct));
    okShown = ui::visible(item(dialog, IDOK)) && ui::focused(item(dialog, IDOK));
    cancelHidden = !ui::visible(item(dialog, IDCANCEL));
    gaugeHidden = !ui::visible(item(dialog, kGauge));
    // A delay of 5 is 5000 milliseconds. At 4999 the dialog must still be up, and the next
    // millisecond closes it.
    zwin_test_clock_advance(4999);
    ui::settle();
    openAfter4999 = ui::visible(dialog);
    zwin_test_clock_advance(1);
    ui::settle();
  }, "reset-loaded");
  EXPECT_TRUE(p.shown);
  EXPECT_EQ(p.caption, "Reset");
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_EQ(status, "Zivra Engine Loaded Successfully");
  EXPECT_EQ(product, "Zivra Scanning");
  EXPECT_TRUE(okShown);
  EXPECT_TRUE(cancelHidden);
  EXPECT_TRUE(gaugeHidden);
  EXPECT_TRUE(openAfter4999);
  // No script is left waiting, so the dialog did come up and the script did run.
  EXPECT_EQ(ui::pending_scripts(), 0u);
}

// A minute on the test clock is far beyond the delay of the other test, and the dialog is still
// open. Only the click on OK ends it.
TEST_F(ResetTest, ANegativeDelayWaitsForOk) {
  open({.load = false, .open = false});
  bool openAfterAMinute = false;
  const Presentation p = reset(sample_script(), -1, [&](HWND dialog) {
    zwin_test_clock_advance(60000);
    ui::settle();
    openAfterAMinute = ui::visible(dialog);
    ui::click(item(dialog, IDOK));
  });
  EXPECT_TRUE(openAfterAMinute);
  EXPECT_EQ(p.result, ZERR_OK);
}

// The same load runs without a window for a good script and for one with a missing primitive. The
// failure is told only by the result, with no message box either.
TEST_F(ResetTest, DelayMinus2LoadsWithoutAWindow) {
  open({.load = false, .open = false});
  const Presentation loaded = reset(sample_script(), ZD_RESET_NO_WINDOW, nullptr);
  EXPECT_FALSE(loaded.shown);
  EXPECT_EQ(loaded.result, ZERR_OK);
  const Presentation failed = reset("OPEN engine1\r\nLOADPRIM NOSUCH.O\r\n", ZD_RESET_NO_WINDOW, nullptr);
  EXPECT_FALSE(failed.shown);
  EXPECT_NE(failed.result, ZERR_OK);
  EXPECT_TRUE(boxes_.texts().empty());
}

// NOSUCH.O is not a name the descriptions know, so the status ends right after "Loading
// Primitive... ". OK is hidden and Cancel is the way out, and it returns the status of the load
// and not kCancelled.
TEST_F(ResetTest, AMissingPrimitiveIsShownAndCancelGivesTheLoadsStatus) {
  open({.load = false, .open = false});
  const std::string script = "OPEN engine1\r\nLOADPRIM NOSUCH.O\r\n";
  std::string failedLine;
  char expected[80] = "";
  // The loader is run directly first. It writes the script line it stopped at into the buffer,
  // which shows that the script fails where the test expects it to.
  ZVBoardLoad(session(), nullptr, 0, script.c_str(), static_cast<DWORD>(script.size() + 1), expected,
              sizeof expected);
  std::string status;
  bool cancelShown = false, okHidden = false;
  const Presentation p = reset(script, 5, [&](HWND dialog) {
    status = ui::text(item(dialog, kStatus));
    cancelShown = ui::visible(item(dialog, IDCANCEL));
    okHidden = !ui::visible(item(dialog, IDOK));
    ui::click(item(dialog, IDCANCEL));
  }, "reset-failed");
  EXPECT_EQ(std::string(expected), "LOADPRIM NOSUCH.O") << "the loader names the line";
  EXPECT_EQ(status, "Zivra Engine Loading Aborted While\nLoading Primitive... ");
  EXPECT_TRUE(cancelShown);
  EXPECT_TRUE(okHidden);
  EXPECT_LT(p.result, 0);
  // The script is loaded once more without a window, so the status returned by Cancel can be
  // compared with the load's own.
  const Presentation again = reset(script, ZD_RESET_NO_WINDOW, nullptr);
  EXPECT_EQ(p.result, again.result) << "Cancel gives the load's status";
}

// The list first holds the five settings the dialog gave the gauge, then its position after each
// update. Messages still reach the gauge although it is hidden once the load is done.
TEST_F(ResetTest, TheGaugeIsSetUpAndMovesWithTheLoad) {
  open({.load = false, .open = false});
  std::vector<LRESULT> gauge;
  std::string progress;
  reset(sample_script(), -1, [&](HWND dialog) {
    const HWND g = item(dialog, kGauge);
    gauge = {SendMessageA(g, ZVG_GETORIENT, 0, 0), SendMessageA(g, ZVG_GETEXTRA1, 0, 0),
             SendMessageA(g, ZVG_GETEXTRA2, 0, 0), SendMessageA(g, ZVG_GETFILLCOLOR, 0, 0),
             SendMessageA(g, ZVG_GETBKCOLOR, 0, 0)};
    // A position of 130 is past the end and is held at 100, the sixth value in the expected list.
    EXPECT_EQ(ResetDialogUpdate(dialog, "STARTTASK 3 SCANTASK 1", 130), ZERR_OK);
    gauge.push_back(SendMessageA(g, ZVG_GETPOS, 0, 0));
    progress = ui::text(item(dialog, kStatus));
    // A null line is accepted, and the gauge still moves to 40.
    ResetDialogUpdate(dialog, nullptr, 40);
    gauge.push_back(SendMessageA(g, ZVG_GETPOS, 0, 0));
    ui::click(item(dialog, IDOK));
  });
  EXPECT_EQ(gauge, (std::vector<LRESULT>{0, 2, 1, 0xFF0000, 0xFF8080, 100, 40}));
  EXPECT_EQ(progress, "Resetting Engine\nStarting Task...\nSCANTASK");
}

// Without a caller value there is no request to read. The window still comes up, and Cancel
// returns the failure kNullPointer where other dialogs give kCancelled.
TEST_F(ResetTest, WithoutAScriptRequestTheDialogEndsWithItsFailure) {
  open({.load = false, .open = false});
  const Presentation p = zdtest::present(session(), 12, [](HWND dialog) {
    ui::click(item(dialog, IDCANCEL));
  });
  EXPECT_TRUE(p.shown);
  EXPECT_EQ(p.result, zvdlg::kNullPointer);
}

}  // namespace
}  // namespace zvdlgtest
