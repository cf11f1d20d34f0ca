// The frame of the library's dialogs: the runner's failures, F1 help, the
// texts helpers and the session checks.

#include <fstream>

#include "fixture.h"

namespace zvdlgtest {
namespace {

using namespace zvdlg;

// ---- Running ------------------------------------------------------------------

INT_PTR CALLBACK never_called(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
// Data, not code.
char g_notCode[16];
// Goes through void* because C++ has no direct cast from a data pointer to a function pointer that
// all compilers accept. The address is valid and not null, so a null check alone would not catch
// it.
const DLGPROC kNotCode = reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(g_notCode));

// One way to make ZDRunModal fail before a dialog appears, with the status it must return.
struct RunFailure {
  const char* what;
  bool nullRequest;
  DLGPROC procedure;
  LONG resourceId;
  ZERR result;
};
class RunFailures : public DialogTest, public testing::WithParamInterface<RunFailure> {};

// These cases open no session; the runner must fail on its arguments alone.
TEST_P(RunFailures, AreReturnedAndShownOnce) {
  const RunFailure& f = GetParam();
  ZDDialogRequest request{};
  // Serves as a probe. If a dialog did come up, the script would cancel it instead of letting the
  // test hang, and the pending count below would drop to 0.
  ui::on_dialog([](HWND dialog) { ui::click(ui::find_control(dialog, IDCANCEL)); });
  EXPECT_EQ(ZDRunModal(f.nullRequest ? nullptr : &request, 0, f.procedure, f.resourceId, 0), f.result) << f.what;
  EXPECT_EQ(boxes_.texts().size(), 1u) << f.what;
  EXPECT_EQ(ui::pending_scripts(), 1u) << "no dialog came up";
  // A keyboard hook left behind after a failure would go on seeing the thread's keys with no
  // dialog to serve.
  EXPECT_EQ(request.hook, 0u) << "the hook is gone";
}

// -1 is refused as a parameter, while 0 and 4000 pass that check and fail when the dialog is to be
// run. The bad procedure is paired with resource 1600, which exists, so the procedure is what
// fails.
INSTANTIATE_TEST_SUITE_P(
    Runner, RunFailures,
    testing::Values(RunFailure{"no request", true, never_called, 1600, kNullPointer},
                    RunFailure{"negative resource", false, never_called, -1, ZERR_BAD_PARAM},
                    RunFailure{"procedure that is no code", false, kNotCode, 1600, kCannotMake},
                    RunFailure{"resource the library lacks", false, never_called, 4000, kCannotRun},
                    RunFailure{"resource 0", false, never_called, 0, kCannotRun}));

// ---- Help ----------------------------------------------------------------------

// F1 with the focus on a control, presses F1 and gives the help call.
ui::HelpCall help_at(HWND dialog, int control) {
  // Forgets earlier calls, so that the count below belongs to this key press.
  ui::clear_help_calls();
  SetFocus(GetDlgItem(dialog, control));
  ui::press_key(VK_F1);
  const auto calls = ui::help_calls();
  // With no call or several, the result carries the count as its file name, such as "(0 calls)",
  // so the caller's comparison fails with a readable text.
  return calls.size() == 1 ? calls[0] : ui::HelpCall{0, "(" + std::to_string(calls.size()) + " calls)", 0, 0};
}

// OK and Cancel have no topic of their own and open the dialog's resource number, 1600; control
// 1601 opens its own. Raising the resource number to 4200 switches both the file and the topic OK
// leads to.
TEST_F(DialogTest, F1OpensTheLibrarysHelpAtTheFocusedControl) {
  open();
  std::vector<ui::HelpCall> calls;
  zdtest::present(session(), 8, [&](HWND dialog) {
    calls.push_back(help_at(dialog, IDOK));
    calls.push_back(help_at(dialog, IDCANCEL));
    calls.push_back(help_at(dialog, 1601));
    // The endorser dialogs have a help file of their own.
    request_of(dialog)->resourceId = 4200;
    calls.push_back(help_at(dialog, IDOK));
    ui::click(ui::find_control(dialog, IDCANCEL));
  });
  // Stops here if the script broke off early, since the loop below takes one expected entry for
  // each call.
  ASSERT_EQ(calls.size(), 4u);
  const std::pair<std::string, ULONG_PTR> expected[] = {
      {"ZVDLG.HLP", 1600}, {"ZVDLG.HLP", 1600}, {"ZVDLG.HLP", 1601}, {"ENDORSE.HLP", 4200}};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].file, expected[i].first) << i;
    EXPECT_EQ(calls[i].data, expected[i].second) << i;
    EXPECT_EQ(calls[i].command, static_cast<UINT>(HELP_CONTEXT)) << i;
  }
}

// Each help file has its own key in [Defaults], and the resource number decides which is used:
// 4300 leads to the endorser's file, as 4200 does in the test above.
TEST_F(DialogTest, TheHelpFilesComeFromTheMainIniFile) {
  open();
  WritePrivateProfileStringA("Defaults", "ZVDLG HelpFile", "C:\\HELP\\SCAN.HLP", "Zivra200.ini");
  WritePrivateProfileStringA("Defaults", "Endorse HelpPath", "C:\\HELP\\STAMP.HLP", "Zivra200.ini");
  std::vector<std::string> files;
  zdtest::present(session(), 8, [&](HWND dialog) {
    files.push_back(help_at(dialog, 1602).file);
    request_of(dialog)->resourceId = 4300;
    files.push_back(help_at(dialog, 1602).file);
    ui::click(ui::find_control(dialog, IDCANCEL));
  });
  EXPECT_EQ(files, (std::vector<std::string>{"C:\\HELP\\SCAN.HLP", "C:\\HELP\\STAMP.HLP"}));
}

// The keys the hook does not take reach the hooks installed before it.
std::vector<WPARAM> g_keys;
LRESULT CALLBACK older_hook(int, WPARAM key, LPARAM flags) {
  // Bit 31 of a keyboard hook's flags is set when a key is released, so each press is recorded
  // once.
  if ((flags & (static_cast<LPARAM>(1) << 31)) == 0) g_keys.push_back(key);
  return 0;
}

TEST_F(DialogTest, KeysOtherThanF1GoOnToTheNextHook) {
  open();
  // The list is global because a hook procedure has no context argument; it is emptied so that
  // keys from an earlier run do not count.
  g_keys.clear();
  // Installed before the dialog's hook and therefore called after it: Windows runs the newest hook
  // first, and this one sees what the newer passes on.
  HHOOK older = SetWindowsHookExA(WH_KEYBOARD, older_hook, 0, GetCurrentThreadId());
  ASSERT_NE(older, 0u);
  zdtest::present(session(), 8, [](HWND dialog) {
    SetFocus(GetDlgItem(dialog, 1601));
    ui::press_key('A');
    ui::press_key(VK_F1);
    ui::click(ui::find_control(dialog, IDCANCEL));
  });
  UnhookWindowsHookEx(older);
  // 'A' arrives and F1 does not, because the dialog's hook keeps the help key to itself.
  EXPECT_EQ(g_keys, std::vector<WPARAM>{'A'});
}

// ---- Texts -----------------------------------------------------------------------

TEST_F(DialogTest, UnitLabelsTakeTheUnitWordAtTheirPlaceholder) {
  open();
  struct Case {
    const char* label;
    DWORD units;
    ZERR status;
    std::string shown;
  };
  // Units 1, 2 and 4 have words; 3 is refused and the label stays as it was. "Width 100% (%s)"
  // shows that a lone percent sign is left untouched, and a label without %s counts as corrupt.
  const Case cases[] = {
      {"&Height (%s):", 1, ZERR_OK, "&Height (in):"},
      {"&Height (%s):", 2, ZERR_OK, "&Height (cm):"},
      {"&Height (%s):", 4, ZERR_OK, "&Height (pixels):"},
      {"&Height (%s):", 3, ZERR_BAD_PARAM, "&Height (%s):"},
      {"Width 100% (%s)", 2, ZERR_OK, "Width 100% (cm)"},
      {"Ma&ximum Angle (degrees):", 1, kCorrupt, "Ma&ximum Angle (degrees):"},
  };
  std::vector<std::pair<ZERR, std::string>> seen;
  std::string longResult;
  zdtest::present(session(), 8, [&](HWND dialog) {
    for (const Case& c : cases) {
      // The same control serves all cases, so its text is set afresh each time.
      SetDlgItemTextA(dialog, 1607, c.label);
      const ZERR status = ZDSetUnitLabel(dialog, 1607, c.units);
      seen.push_back({status, ui::text(GetDlgItem(dialog, 1607))});
    }
    // 250 letters and "pixels" would make 256 characters, which the helper reports as too long.
    const std::string longLabel = std::string(250, 'w') + "%s";
    SetDlgItemTextA(dialog, 1607, longLabel.c_str());
    seen.push_back({ZDSetUnitLabel(dialog, 1607, 4), ui::text(GetDlgItem(dialog, 1607))});
    ui::click(ui::find_control(dialog, IDCANCEL));
  });
  ASSERT_EQ(seen.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(seen[i].first, cases[i].status) << cases[i].label;
    EXPECT_EQ(seen[i].second, cases[i].shown) << cases[i].label;
  }
  EXPECT_EQ(seen.back().first, kLabelTooLong);
  EXPECT_EQ(boxes_.texts().size(), 1u) << "only the label without a placeholder shows a box";
}

// An empty first part keeps the dialog's present caption as the base; a given one replaces it, as
// "Scanner" does in the third call. Joining adds " - " between the parts.
TEST_F(DialogTest, CaptionsJoinUnlessTheyGrowTooLong) {
  open();
  std::vector<std::string> captions;
  zdtest::present(session(), 8, [&](HWND dialog) {
    EXPECT_EQ(ZDSetCaptionMakeModel(dialog, "", "Corvid", "CV-20"), ZERR_OK);
    captions.push_back(ui::text(dialog));
    // The call reports success although the caption is too long to join, so the status does not
    // tell whether the caption changed.
    EXPECT_EQ(ZDJoinCaption(dialog, std::string(150, 'a').c_str(), std::string(46, 'b').c_str()), ZERR_OK);
    captions.push_back(ui::text(dialog));
    EXPECT_EQ(ZDJoinCaption(dialog, "Scanner", std::string(45, 'b').c_str()), ZERR_OK);
    captions.push_back(ui::text(dialog));
    ui::click(ui::find_control(dialog, IDCANCEL));
  });
  ASSERT_EQ(captions.size(), 3u);
  EXPECT_EQ(captions[0], "Deskew Properties - Corvid CV-20");
  EXPECT_EQ(captions[1], "Deskew Properties - Corvid CV-20") << "150 + 46 + 4 is over 199";
  EXPECT_EQ(captions[2], "Scanner - " + std::string(45, 'b'));
}

TEST_F(DialogTest, WarningsAndComboTextsOfMissingThingsFail) {
  // Runs before the session is opened: showing a warning by its number needs none. Number 9999 has
  // no text, so it returns an error and adds no box.
  EXPECT_EQ(ZDWarningId(2049), ZERR_OK);
  EXPECT_EQ(ZDWarningId(9999), kCorrupt);
  ASSERT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.texts()[0], "cm");
  open();
  char text[16] = "";
  zdtest::present(session(), 8, [&](HWND dialog) {
    // The dialog has no control 999. Unlike the missing text, this failure shows a box, the second
    // of the test.
    EXPECT_EQ(ZDGetComboItemText(dialog, 999, text, sizeof text), kCorrupt);
    ui::click(ui::find_control(dialog, IDCANCEL));
  });
  EXPECT_EQ(boxes_.texts().size(), 2u);
}

// ---- Session checks ------------------------------------------------------------------

TEST_F(DialogTest, ASourceMustBeReserved) {
  // Loaded and opened, but with the scanner still closed; opening the scanner is what turns the
  // answer to OK. A handle that is no session gets a different error than an unreserved one.
  open({.reserve = false});
  EXPECT_EQ(ZDMustBeReserved(session()), kNotReserved);
  ASSERT_EQ(ZVScannerOpen(session()), ZERR_OK);
  EXPECT_EQ(ZDMustBeReserved(session()), ZERR_OK);
  EXPECT_EQ(ZDMustBeReserved(0xBAD), ZERR_BAD_SPEC);
}

TEST_F(DialogTest, AnOpenBoardOnlyGivesItsBrx) {
  open({.reserve = false});
  const zdtest::Snapshot before = zdtest::snapshot(session());
  // Both outputs start with values the call must not leave, so an output that was not written
  // shows up.
  DWORD brx = 0xFFFF;
  BOOL opened = TRUE;
  EXPECT_EQ(ZDOpenSourceForDialog(0, session(), &brx, &opened), ZERR_OK);
  EXPECT_FALSE(opened);
  EXPECT_EQ(brx, number(0x1001014A));
  EXPECT_EQ(number(bReserved), 0u) << "the scanner was not opened";
  // The snapshots compare equal, so asking for the extension module changed no setting.
  EXPECT_EQ(zdtest::describe(zdtest::changes(before, zdtest::snapshot(session()))), "");
}

TEST(EngineTypeFilter, TakesBoardsSoftwareOrBoth) {
  struct Case {
    DWORD filter, type;
    BOOL taken;
  };
  // Filters 0 and 3 take both kinds, 1 takes boards and 2 takes software, where type 4096 is
  // software and 272 or 273 a board. Filter 4 takes neither, so it does not act like 0.
  const Case cases[] = {{0, 272, 1}, {3, 5000, 1}, {1, 272, 1}, {1, 273, 1}, {1, 4096, 0},
                        {2, 272, 0}, {2, 4096, 1}, {4, 272, 0}, {4, 4096, 0}};
  for (const Case& c : cases) {
    // Neither TRUE nor FALSE, so a result the filter did not write cannot pass for an answer.
    BOOL taken = 2;
    EXPECT_EQ(ZDEngineTypeFilter(c.filter, c.type, &taken), ZERR_OK);
    EXPECT_EQ(taken, c.taken) << c.filter << " " << c.type;
  }
  EXPECT_EQ(ZDEngineTypeFilter(0, 0, nullptr), ZERR_BAD_POINTER);
}

// With the module's dialog maximum at 0 the call is refused; at 1, dialog 0 runs and its result,
// 9, comes back. The single recorded call proves that the refusal came before the module was
// asked.
TEST_F(DialogTest, AModulesOwnDialogNeedsOne) {
  open({.chain = {"ZDTBARCD.ZPM"}});
  const HANDLE barcode = module(hBarcode);
  ASSERT_EQ(SimulatedSession::set_dialog_maximum(barcode, 0, 9), ZERR_OK);
  EXPECT_EQ(ZDShowModuleDialog(barcode, 0), kUnsupported);
  ASSERT_EQ(SimulatedSession::set_dialog_maximum(barcode, 1, 9), ZERR_OK);
  EXPECT_EQ(ZDShowModuleDialog(barcode, 0), 9);
  EXPECT_EQ(SimulatedSession::dialog_calls(barcode), 1u);
}

}  // namespace
}  // namespace zvdlgtest

namespace zvdlgtest {
namespace {

// A board whose operating system is halted does not open: the Reset dialog
// loads it with the source's default script first (whose diagnostic line
// the simulated board fails), and the second open's failure is returned
// with nothing left open.
TEST_F(DialogTest, AClosedBoardIsLoadedThroughTheResetDialogFirst) {
  open({.load = false, .open = false});
  // The board model lives as long as the process: halt what an earlier test
  // started.
  const std::string halt = "OPEN engine1\r\nHALTOS\r\n";
  char failedLine[80] = "";
  // Loading this short script halts the board's system. The length includes the terminating zero,
  // hence the 1 added to the size.
  ASSERT_EQ(ZVBoardLoad(session(), nullptr, 0, halt.c_str(), static_cast<DWORD>(halt.size() + 1), failedLine,
                        sizeof failedLine),
            ZERR_OK);
  DWORD brx = 0xFFFF;
  BOOL opened = TRUE;
  std::string shown;
  // The text has to be read while the Reset dialog is up; Cancel then closes it so that the open
  // can go on to its second attempt.
  ui::on_dialog([&](HWND dialog) {
    shown = ui::text(GetDlgItem(dialog, 2101));
    ui::click(ui::find_control(dialog, IDCANCEL));
  });
  EXPECT_NE(zvdlg::ZDOpenSourceForDialog(0, session(), &brx, &opened), ZERR_OK);
  EXPECT_EQ(shown, "Zivra Engine Loading Aborted While\nDiag...\nengine1 C");
  // It started as TRUE, so the failing call has to clear it; otherwise a caller would close a
  // source that was not opened for it.
  EXPECT_FALSE(opened);
  EXPECT_EQ(number(0x1001001A), 0u) << "bBoardOpen";
  EXPECT_EQ(number(bReserved), 0u);
}

}  // namespace
}  // namespace zvdlgtest
