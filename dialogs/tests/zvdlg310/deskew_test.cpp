// The deskew page and the table-driven procedure under it: loading from the
// session, the enabling rules, the angle rule, OK and Cancel.

#include "fixture.h"
#include "resources/resources.h"
#include "table/table_proc.h"

namespace zvdlgtest {
namespace {

using namespace zvdlg::deskew;
using zvdlg::kCancelled;

// Tests the deskew page from loading to saving, and then the table procedure beneath it with small
// tables made for the purpose. The page tests give a module four settings, present dialog 8 and
// let a script type, click and read; results are copied out of the script because the window is
// gone afterwards. The later tests call ZDRunModal directly with a template of two check boxes, to
// reach cases the real page does not have: a failing end callback, a setting the session lacks,
// and tables that cannot be loaded. Flags at namespace scope steer the callbacks, so each test
// sets them before it opens a dialog.
HWND item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// A session whose deskew module holds the rows.
class DeskewTest : public DialogTest {
 protected:
  void open_with(std::vector<ZdtSetting> rows) {
    open({.chain = {"ZDTDESKW.ZPM"}});
    ASSERT_EQ(SimulatedSession::set_rows(module(hDeskew), rows), ZERR_OK);
  }
  // Relies on the order of deskew_rows: detection, correction, minimum, maximum. The angles are
  // tenths of a degree, so 10 and 50 mean 1.0 and 5.0.
  std::vector<ZdtSetting> rows_with(LONG detection, LONG correction, LONG minimum, LONG maximum) {
    std::vector<ZdtSetting> rows = deskew_rows();
    rows[0].value = detection;
    rows[1].value = correction;
    rows[2].value = minimum;
    rows[3].value = maximum;
    return rows;
  }
};

TEST_F(DeskewTest, OpensFromTheSessionAndOkWritesWhatWasChanged) {
  open();  // no deskew module: the session's own settings
  // Taken before the dialog opens, so that the difference at the end holds just what the page
  // wrote.
  const zdtest::Snapshot before = zdtest::snapshot(session());
  bool correctionOff = false, anglesOff = false;
  std::string maximum;
  const Presentation p = zdtest::present(
      session(), 8,
      [&](HWND dialog) {
        correctionOff = !ui::enabled(item(dialog, kCorrection));
        anglesOff = !ui::enabled(item(dialog, kMaximumEdit)) && !ui::enabled(item(dialog, kMinimumSpin));
        maximum = ui::text(item(dialog, kMaximumEdit));
        ui::click(ui::find_by_text(dialog, "&Enable"));
        zdtest::picture(dialog, "deskew-detection-enabled");
        ui::click(ui::find_control(dialog, IDOK));
      },
      {.picture = "deskew-opened"});
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_TRUE(correctionOff) << "no correction without detection";
  EXPECT_TRUE(anglesOff);
  EXPECT_EQ(maximum, "12.0");
  // One line and no more: OK must leave correction and the angles as they were.
  EXPECT_EQ(zdtest::describe(zdtest::changes(before, zdtest::snapshot(session()))), "bSkewDetection: 0 -> 1\n");
}

TEST_F(DeskewTest, CorrectionEnablesTheAnglesOnlyWithDetection) {
  open_with(rows_with(1, 1, 10, 50));
  std::vector<bool> states;
  zdtest::present(session(), 8, [&](HWND dialog) {
    // The four states recorded in this test are the minimum edit with both switches on, the same
    // edit with correction off, then the correction switch and the maximum's spin after detection
    // is turned off.
    states.push_back(ui::enabled(item(dialog, kMinimumEdit)));
    ui::click(item(dialog, kCorrection));  // off
    states.push_back(ui::enabled(item(dialog, kMinimumEdit)));
    ui::click(item(dialog, kCorrection));  // on again
    ui::click(item(dialog, kDetection));   // detection off takes correction with it
    states.push_back(ui::enabled(item(dialog, kCorrection)));
    states.push_back(ui::enabled(item(dialog, kMaximumSpin)));
    ui::click(ui::find_control(dialog, IDCANCEL));
  });
  EXPECT_EQ(states, (std::vector<bool>{true, false, false, false}));
}

TEST_F(DeskewTest, WithoutTheGuardingSettingThePageDoesNotOpen) {
  std::vector<ZdtSetting> rows = rows_with(1, 1, 10, 50);
  rows.erase(rows.begin());  // the module has no detection switch, whose capability guards the page
  open_with(rows);
  // The load fails with the module's answer for the missing setting, before there is a dialog for
  // a script to work.
  const Presentation p = zdtest::present(session(), 8);
  EXPECT_EQ(p.result, ZERR_BAD_ID);
  EXPECT_FALSE(p.shown);
}

// The minimum stays below the maximum, whichever of them is typed.
struct AngleCase {
  LONG minimum, maximum;  // as loaded, tenths of a degree
  int typedInto;
  const char* typed;
  int otherEdit;
  const char* other;  // what the other edit then shows
};
class AngleRule : public DeskewTest, public testing::WithParamInterface<AngleCase> {};

TEST_P(AngleRule, MovesTheOtherAngle) {
  const AngleCase& c = GetParam();
  // Both switches are on, because otherwise the angle edits would be disabled.
  open_with(rows_with(1, 1, c.minimum, c.maximum));
  std::string other;
  zdtest::present(session(), 8, [&](HWND dialog) {
    ui::type(item(dialog, c.typedInto), c.typed);
    // Leaving the edit comes before the other angle is read, as the rule acts on a finished entry
    // and not on each key.
    ui::tab_away(item(dialog, c.typedInto));
    other = ui::text(item(dialog, c.otherEdit));
    ui::click(ui::find_control(dialog, IDCANCEL));
  });
  EXPECT_EQ(other, c.other);
}

INSTANTIATE_TEST_SUITE_P(Deskew, AngleRule,
                         testing::Values(AngleCase{50, 100, kMaximumEdit, "3.0", kMinimumEdit, "2.9"},
                                         AngleCase{10, 60, kMinimumEdit, "8.0", kMaximumEdit, "8.1"},
                                         AngleCase{10, 60, kMinimumEdit, "4.0", kMaximumEdit, "6.0"},
                                         AngleCase{50, 100, kMaximumEdit, "0.0", kMinimumEdit, "0.0"},
                                         AngleCase{10, 60, kMinimumEdit, "12.0", kMaximumEdit, "12.0"}));

TEST_F(DeskewTest, TheSpinStepsTheMinimumBelowTheMaximum) {
  // The angles are one step apart: stepping 5.9 up gives 6.0, which equals the maximum and so
  // pushes it to 6.1.
  open_with(rows_with(1, 1, 59, 60));
  std::string minimum, maximum;
  zdtest::present(session(), 8, [&](HWND dialog) {
    // The upper button of the minimum's spin steps it up to the maximum.
    RECT r;
    GetClientRect(item(dialog, kMinimumSpin), &r);
    // A quarter of the way down lies in the upper of the two buttons: in a spin 20 high that is y
    // = 5.
    ui::click_at(item(dialog, kMinimumSpin), {r.right / 2, r.bottom / 4});
    minimum = ui::text(item(dialog, kMinimumEdit));
    maximum = ui::text(item(dialog, kMaximumEdit));
    ui::click(ui::find_control(dialog, IDCANCEL));
  });
  EXPECT_EQ(minimum, "6.0");
  EXPECT_EQ(maximum, "6.1");
}

TEST_F(DeskewTest, CancelWritesNothing) {
  open_with(rows_with(1, 1, 10, 50));
  const zdtest::Snapshot before = zdtest::snapshot(session());
  const Presentation p = zdtest::present(session(), 8, [&](HWND dialog) {
    ui::click(item(dialog, kDetection));
    ui::type(item(dialog, kMaximumEdit), "9.0");
    ui::tab_away(item(dialog, kMaximumEdit));
    ui::click(ui::find_control(dialog, IDCANCEL));
  });
  // Cancel has its own result, so a caller can tell it from a successful save.
  EXPECT_EQ(p.result, kCancelled);
  EXPECT_EQ(zdtest::describe(zdtest::changes(before, zdtest::snapshot(session()))), "");
}

TEST_F(DeskewTest, AFailingSaveKeepsThePageOpen) {
  std::vector<ZdtSetting> rows = rows_with(0, 1, 10, 50);
  // Detection is loaded as 0 and may be at most 0, so the 1 that OK tries to write is refused.
  rows[0].maximum = 0;  // the module takes no detection
  open_with(rows);
  bool stillOpen = false;
  const Presentation p = zdtest::present(session(), 8, [&](HWND dialog) {
    ui::click(item(dialog, kDetection));
    ui::click(ui::find_control(dialog, IDOK));
    stillOpen = ui::visible(dialog);
    // The page has to be closed by hand after the failed save, which is why the result is that of
    // Cancel.
    ui::click(ui::find_control(dialog, IDCANCEL));
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(p.result, kCancelled);
  ASSERT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.texts()[0], "Bad value parameter supplied");
}

// ---- The table procedure with tables of its own ----------------------------------

enum : int { kTestDialog = 9100, kCheck = 9101 };
// The two check boxes have consecutive ids; the second is kCheck + 1, which the table with the
// lacking setting refers to.
const ZwinDialogItem kItems[] = {
    {"Button", "&Check", kCheck, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 7, 70, 10},
    {"Button", "&Other", kCheck + 1, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 60, 7, 50, 10},
    {"Button", "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 7, 24, 50, 14},
    {"Button", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 60, 24, 50, 14},
};
// The 4 near the end is the number of entries in kItems and must change with it.
const ZwinDialogTemplate kDialogs[] = {{MAKEINTRESOURCE(kTestDialog), DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0,
                                        0, 120, 44, "Table", nullptr, 0, kItems, 4}};

// The end callback is a plain function without a context of its own, so the test steers it through
// this flag.
bool g_endFails = false;
ZERR end_check(HWND, UINT, WPARAM, LPARAM, BOOL*) { return g_endFails ? ZERR_GENERAL : ZERR_OK; }

// A row of zeros ends each list of rows; the table itself carries no count.
const ZDControlRow kCheckRows[] = {{ZD_CTL_CHECK, kCheck, bSkewDetection, 0, nullptr, nullptr},
                                   {0, 0, 0, 0, nullptr, nullptr}};
// The procedure knows no control of kind 11, so loading this row must fail.
const ZDControlRow kOddRows[] = {{11, kCheck, bSkewDetection, 0, nullptr, nullptr}, {0, 0, 0, 0, nullptr, nullptr}};
const ZDControlTable kEndTable = {ZD_CONTROL_TABLE_VERSION, kTestDialog, 0, 0, end_check, nullptr, kCheckRows};
// Like a valid table except for its version number.
const ZDControlTable kVersion2 = {2, kTestDialog, 0, 0, nullptr, nullptr, kCheckRows};
// The second row's setting is one no session has.
const ZDControlRow kLackingRows[] = {{ZD_CTL_CHECK, kCheck + 1, 0x1008000F, 0, nullptr, nullptr},
                                     {ZD_CTL_CHECK, kCheck, bSkewDetection, 0, nullptr, nullptr},
                                     {0, 0, 0, 0, nullptr, nullptr}};
const ZDControlTable kLacking = {ZD_CONTROL_TABLE_VERSION, kTestDialog, 0, 0, nullptr, nullptr, kLackingRows};
const ZDControlTable kOddKind = {ZD_CONTROL_TABLE_VERSION, kTestDialog, 0, 0, nullptr, nullptr, kOddRows};

// Runs a table in the test dialog without going through the session's numbered dialogs. With no
// script it cancels the dialog, so a table that opens against expectation ends with kCancelled and
// does not wait for input.
ZERR run_table(HANDLE session, const ZDControlTable* table, std::function<void(HWND)> script) {
  ZDDialogRequest request{};
  request.handle = session;
  request.table = table;
  ui::on_dialog(script ? script : [](HWND d) { ui::click(ui::find_control(d, IDCANCEL)); });
  const ZERR result = zvdlg::ZDRunModal(&request, 0, ZDDialogProc, kTestDialog, 0);
  // When the load fails, the script has not been used; left in the queue it would run in the next
  // dialog.
  ui::clear_scripts();
  return result;
}

TEST_F(DeskewTest, AFailingEndCallbackKeepsThePageOpenAfterTheSave) {
  open_with(rows_with(0, 0, 10, 50));
  g_endFails = true;
  bool stillOpen = false;
  DWORD written = 0;
  const ZERR result = run_table(session(), &kEndTable, [&](HWND dialog) {
    ui::click(item(dialog, kCheck));
    ui::click(ui::find_control(dialog, IDOK));
    stillOpen = ui::visible(dialog);
    // Read while the dialog is still open, to show that the write came before the callback failed.
    written = number(bSkewDetection);
    // Reset here so that later dialogs with this table do not inherit the failure.
    g_endFails = false;
    ui::click(ui::find_control(dialog, IDCANCEL));
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(written, 1u) << "the settings were written before the end callback";
  // Cancel does not undo the write: the result says cancelled although the setting is already 1.
  EXPECT_EQ(result, kCancelled);
}

TEST_F(DeskewTest, OkWritesTheSettingsTheSessionHasAndPassesOverTheOthers) {
  open_with(rows_with(0, 0, 10, 50));
  bool otherOff = false;
  const ZERR result = run_table(session(), &kLacking, [&](HWND dialog) {
    // A control whose setting the session lacks is disabled, and the load goes on with the next
    // row.
    otherOff = !ui::enabled(item(dialog, kCheck + 1));
    ui::click(item(dialog, kCheck));
    ui::click(ui::find_control(dialog, IDOK));
  });
  EXPECT_EQ(result, ZERR_OK);
  EXPECT_TRUE(otherOff);
  EXPECT_EQ(number(bSkewDetection), 1u);
}

// A dialog procedure of the frame's pattern whose saver fails while
// g_saveFails is set.
bool g_saveFails = false;
// Counts the calls of saver, to show that each OK tries to save again.
int g_saves = 0;
ZERR saver(HWND, ZDDialogRequest&) {
  ++g_saves;
  return g_saveFails ? ZERR_BAD_VALUE : ZERR_OK;
}
INT_PTR CALLBACK framed_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  if (message == WM_INITDIALOG) handled = zvdlg::start(dialog, lParam, nullptr);
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) handled = zvdlg::finish_ok(dialog, saver);
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) handled = zvdlg::finish_cancel(dialog);
  // The bitwise or makes the default handling run even for a message already handled; with || it
  // would be skipped.
  return handled | zvdlg::ZDDefaultMessage(dialog, message, wParam, lParam);
}

TEST_F(DialogTest, TheFramesDialogsEndWithOkOnlyAfterASuccessfulSave) {
  g_saves = 0;
  g_saveFails = true;
  bool stillOpen = false;
  ZDDialogRequest request{};
  ui::on_dialog([&](HWND dialog) {
    // The first OK fails to save, which shows one message and leaves the dialog open; the second
    // succeeds and ends it. That makes two saves but a single box.
    ui::click(ui::find_control(dialog, IDOK));
    stillOpen = ui::visible(dialog);
    g_saveFails = false;
    ui::click(ui::find_control(dialog, IDOK));
  });
  EXPECT_EQ(zvdlg::ZDRunModal(&request, 0, framed_proc, kTestDialog, 0), ZERR_OK);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(g_saves, 2);
  ASSERT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.texts()[0], "Bad value parameter supplied");
}

TEST_F(DeskewTest, TablesTheProcedureCannotLoadEndTheDialog) {
  open_with(rows_with(0, 0, 10, 50));
  // A load error must come back in each of these four calls. The default script would have given
  // kCancelled, so these results also show that no dialog stayed open for it.
  EXPECT_EQ(run_table(session(), nullptr, nullptr), ZERR_BAD_POINTER);
  EXPECT_EQ(run_table(session(), &kVersion2, nullptr), zvdlg::kCorrupt);
  EXPECT_EQ(run_table(session(), &kOddKind, nullptr), ZERR_BAD_PARAM);
  // The table is a valid one here, which leaves the zero session handle as the cause.
  EXPECT_EQ(run_table(0, &kEndTable, nullptr), ZERR_BAD_SPEC) << "no session";
  EXPECT_EQ(ui::pending_scripts(), 0u);
}

}  // namespace
}  // namespace zvdlgtest

// Registers the template of the test dialog, which ZDRunModal asks for by its id. It stands
// outside the namespaces and so needs the qualified name.
ZWIN_RESOURCES(zvdlgtest::kDialogs, nullptr)
