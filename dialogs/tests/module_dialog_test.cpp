// A process module's table-driven settings dialog, opened through the
// module's dialog message and driven as a user drives it: TESTDLG.ZPM holds
// a row of every kind.

#include <functional>
#include <string>
#include <vector>

#include "helpers_fixture.h"
#include "zpm_test_support.h"

namespace zdtest {
namespace {

using namespace zpmtest;
using Items = std::vector<std::string>;

// TESTDLG's controls, settings and strings.
enum : int {
  // Drives TESTDLG's settings dialog from outside and checks what reaches the module's settings.
  // The fixture creates a fresh module for each test; open() queues a script, sends the dialog
  // message and returns the status with which the dialog ended, 0 after a successful OK and -52
  // after Cancel. Scripts act on controls while the dialog runs, and the tests read the settings
  // back through the module afterwards. The last tests call the dialog entries directly, without
  // the module's own dialog message. These ids repeat the module's own enums, so a change there
  // has to be made here too.
  kDialogId = 1000,
  kCheck = 1001,
  kLocked = 1002,
  kForced = 1003,
  kLengthSpin = 1004,
  kLengthEdit = 1005,
  kColourCombo = 1006,
  kPaperCombo = 1007,
  kSidesList = 1009,
  kNoteText = 1010,
  kMarginSpin = 1014,
  kMarginEdit = 1015,
  kPortrait = 1081,
  kLandscape = 1082,
  kUpsideDown = 1083,
  kDraft = 1111,
  kNormal = 1112,
  kBest = 1113,
  kLevelCombo = 1120,
  kLevelSpin = 1121,
  kLevelEdit = 1122,
  kBrightTrack = 1130,
  kBrightEdit = 1131,
  kAdvice = 1140,
};
enum : DWORD {
  kSetCheck = 1,
  kSetForced = 3,
  kSetLength = 4,
  kSetMargin = 5,
  kSetColour = 6,
  kSetPaper = 7,
  kSetOrient = 8,
  kSetSides = 9,
  kSetNote = 10,
  kSetMode = 11,
  kSetLevel = 12,
  kSetBright = 13,
  // Not a setting of the dialog: it picks which table or resource the module uses the next time it
  // opens one.
  kVariant = 0x100,
};

class ModuleDialog : public testing::Test {
 protected:
  void SetUp() override {
    module_ = create(module_path("TESTDLG.ZPM"));
    ASSERT_NE(module_, 0u);
    ui::clear_help_calls();
  }
  // Runs even when SetUp stopped at its assertion, hence the test for a null module. Scripts are
  // cleared first so that one that was never used cannot run in the next test's dialog.
  void TearDown() override {
    ui::clear_scripts();
    if (module_ != 0) {
      EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    }
  }

  // Opens the module's dialog over no window with the script queued for it.
  ZERR open(const std::function<void(HWND)>& script) {
    // Reset on every call, because a test may open the dialog several times and ask after each
    // whether the script ran.
    ran_ = false;
    // The script is captured by copy: if no dialog appears it stays queued after this call
    // returns, when the caller's temporary function is gone.
    ui::on_dialog([this, script](HWND dialog) {
      ran_ = true;
      script(dialog);
    });
    // The fifth argument is the parent window, here none. The call returns only when the dialog
    // has ended, so results captured by the script are ready afterwards.
    return ZPM_CallProcessProc(module_, ZPM_MSG_DIALOG, 0, 0, 0, 0);
  }

  static HWND control(HWND dialog, int id) {
    // A missing control is reported but does not stop the script, which must still reach its click
    // on OK or Cancel to end the dialog.
    HWND c = ui::find_control(dialog, id);
    EXPECT_NE(c, 0u) << id;
    return c;
  }
  static std::string text(HWND dialog, int id) { return ui::text(control(dialog, id)); }
  static void picture(HWND dialog, const std::string& name) {
    EXPECT_TRUE(zwin::ui::save_window_png(dialog, ztest::picture_dir() + "/module_" + name + ".png"));
  }
  DWORD setting(DWORD id) const { return dword_of(module_, id); }
  // For a setting stored in 16 bits, such as kSetSides: the size passed is that of a WORD.
  WORD word_setting(DWORD id) const {
    WORD w = 0;
    EXPECT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_GET, id, 0, ptr(&w), sizeof w), 0);
    return w;
  }
  // The setting packs unit and number into one DWORD. Unit 1 is the inch, the unit in which the
  // module creates its margin.
  double margin_inches() const {
    WORD unit = 0;
    double value = 0;
    EXPECT_EQ(ZCLFunitCrack(setting(kSetMargin), &unit, &value), 0);
    EXPECT_EQ(unit, 1);
    return value;
  }

  ZPMHandle module_ = 0;
  bool ran_ = false;
  Boxes boxes_;
};

// The expected values are the defaults in the module's setting rows, seen through each kind of
// row. The level's default 0x8023, for instance, shows as "Custom" with 0x23, which is 35, in the
// edit.
TEST_F(ModuleDialog, LoadsEveryKindOfRowFromTheModule) {
  EXPECT_EQ(open([&](HWND dialog) {
              EXPECT_EQ(ui::dialog_resource_id(dialog), kDialogId);
              // The template's own title is "Test Settings", so this text can only come from the
              // init callback.
              EXPECT_EQ(ui::text(dialog), "TESTDLG Settings") << "the init callback ran";
              EXPECT_EQ(ui::check(control(dialog, kCheck)), 0);
              EXPECT_TRUE(ui::enabled(control(dialog, kCheck)));
              EXPECT_EQ(ui::check(control(dialog, kLocked)), 1);
              EXPECT_FALSE(ui::enabled(control(dialog, kLocked))) << "flag 8 disables";
              EXPECT_TRUE(ui::enabled(control(dialog, kForced))) << "flag 4 enables at capability 0";
              EXPECT_EQ(text(dialog, kLengthEdit), "250");
              EXPECT_EQ(text(dialog, kMarginEdit), "0.50");
              EXPECT_EQ(text(dialog, kColourCombo), "Green");
              // The module's table has a third paper, A4 with bit 0x4, but the capability 0x3
              // covers only the first two. The list of sides loses "Edge" in the same way, while a
              // radio button outside the capability stays and is disabled.
              EXPECT_EQ(ui::items(control(dialog, kPaperCombo)), (Items{"Letter", "Legal"}));
              EXPECT_EQ(text(dialog, kPaperCombo), "Letter");
              EXPECT_EQ(ui::check(control(dialog, kPortrait)), 1);
              EXPECT_FALSE(ui::enabled(control(dialog, kUpsideDown))) << "outside the capability";
              EXPECT_EQ(ui::items(control(dialog, kSidesList)), (Items{"Front", "Back"}));
              EXPECT_EQ(ui::selections(control(dialog, kSidesList)), std::vector<int>{0});
              EXPECT_EQ(text(dialog, kNoteText), "Settings of the test module");
              EXPECT_EQ(ui::check(control(dialog, kNormal)), 1);
              EXPECT_EQ(text(dialog, kLevelCombo), "Custom");
              EXPECT_EQ(text(dialog, kLevelEdit), "35");
              EXPECT_TRUE(ui::enabled(control(dialog, kLevelEdit)));
              EXPECT_EQ(ui::position(control(dialog, kBrightTrack)), 128);
              EXPECT_EQ(text(dialog, kBrightEdit), "128");
              picture(dialog, "loaded");
              ui::click(control(dialog, IDCANCEL));
            }),
            -52);
  EXPECT_TRUE(ran_);
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(ModuleDialog, OkWritesEveryRowBackAndCancelWritesNothing) {
  int dragged = 0;
  // Used for both runs, so that Cancel and OK are compared after the same edits.
  auto edit_everything = [&](HWND dialog) {
    ui::click(control(dialog, kCheck));
    RECT r;
    GetClientRect(control(dialog, kLengthSpin), &r);
    ui::click_at(control(dialog, kLengthSpin), POINT{r.right / 2, 1});  // the upper half steps up
    EXPECT_EQ(text(dialog, kLengthEdit), "251");
    ui::type(control(dialog, kMarginEdit), "3.5");
    // The number is checked when the edit loses the focus, so the test has to leave the control
    // before it reads the corrected text.
    ui::tab_away(control(dialog, kMarginEdit));
    EXPECT_EQ(text(dialog, kMarginEdit), "2.00") << "clamped to the 2-inch limit";
    EXPECT_TRUE(ui::select(control(dialog, kColourCombo), "Blue"));
    EXPECT_TRUE(ui::select(control(dialog, kPaperCombo), "Legal"));
    ui::click(control(dialog, kLandscape));
    // The list allows several selections, so "Back" joins the "Front" that was loaded: 0x1 and 0x2
    // give the 0x3 expected below.
    EXPECT_TRUE(ui::select(control(dialog, kSidesList), "Back"));
    ui::click(control(dialog, kBest));
    EXPECT_TRUE(ui::select(control(dialog, kLevelCombo), "Level 4"));
    ui::drag_trackbar(control(dialog, kBrightTrack), 200);
    // The thumb lands on the position nearest the pixel it was dropped at.
    dragged = ui::position(control(dialog, kBrightTrack));
    EXPECT_NEAR(dragged, 200, 2);
    EXPECT_EQ(text(dialog, kBrightEdit), std::to_string(dragged)) << "the edit follows the thumb";
    picture(dialog, "edited");
  };

  EXPECT_EQ(open([&](HWND dialog) {
              edit_everything(dialog);
              ui::click(control(dialog, IDCANCEL));
            }),
            -52);
  // Read through the module after Cancel: the defaults still stand although every control had been
  // changed.
  EXPECT_EQ(setting(kSetCheck), 0u);
  EXPECT_EQ(setting(kSetLength), 250u);
  EXPECT_EQ(setting(kSetBright), 128u);

  // This run starts from the defaults again because Cancel wrote nothing; the length therefore
  // steps from 250 to 251 a second time.
  EXPECT_EQ(open([&](HWND dialog) {
              edit_everything(dialog);
              ui::click(control(dialog, IDOK));
            }),
            0);
  EXPECT_EQ(setting(kSetCheck), 1u);
  // The row of this check box is marked as not saved, so the setting keeps its 0.
  EXPECT_EQ(setting(kSetForced), 0u);
  EXPECT_EQ(setting(kSetLength), 251u);
  EXPECT_DOUBLE_EQ(margin_inches(), 2.0);
  EXPECT_EQ(setting(kSetColour), 0x4u);
  EXPECT_EQ(setting(kSetPaper), 0x2u);
  EXPECT_EQ(setting(kSetOrient), 0x2u);
  EXPECT_EQ(word_setting(kSetSides), 0x3);
  EXPECT_EQ(setting(kSetMode), 30u);
  EXPECT_EQ(setting(kSetLevel), 0x8u);
  EXPECT_EQ(setting(kSetBright), static_cast<DWORD>(dragged)) << "what was dragged is saved";
  EXPECT_EQ(text_of(module_, kSetNote), "Settings of the test module");
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(ModuleDialog, TheLevelComboSwitchesItsCustomNumber) {
  EXPECT_EQ(open([&](HWND dialog) {
              EXPECT_TRUE(ui::select(control(dialog, kLevelCombo), "Level 2"));
              EXPECT_FALSE(ui::enabled(control(dialog, kLevelEdit)));
              EXPECT_FALSE(ui::enabled(control(dialog, kLevelSpin)));
              picture(dialog, "level_2");
              EXPECT_TRUE(ui::select(control(dialog, kLevelCombo), "Custom"));
              EXPECT_TRUE(ui::enabled(control(dialog, kLevelEdit)));
              EXPECT_TRUE(ui::enabled(control(dialog, kLevelSpin)));
              ui::type(control(dialog, kLevelEdit), "77");
              ui::click(control(dialog, IDOK));
            }),
            0);
  // The custom bit 0x8000 is joined with the number itself: 77 is 0x4D, so the setting reads
  // 0x804D.
  EXPECT_EQ(setting(kSetLevel), 0x8000u | 77);
}

TEST_F(ModuleDialog, F1OpensTheHelpOnceAtTheFocusedControl) {
  EXPECT_EQ(open([&](HWND dialog) {
              SetFocus(control(dialog, kLengthEdit));
              ui::press_key(VK_F1);
              // OK has no help topic of its own, so the second call is expected to fall back to
              // the dialog's id, 1000.
              SetFocus(control(dialog, IDOK));
              ui::press_key(VK_F1);
              ui::click(control(dialog, IDCANCEL));
            }),
            -52);
  const std::vector<ui::HelpCall> calls = ui::help_calls();
  ASSERT_EQ(calls.size(), 2u) << "one call per press: the key's release opens nothing";
  EXPECT_EQ(calls[0].file, "TESTDLG.HLP");
  EXPECT_EQ(calls[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(calls[0].data, static_cast<ULONG_PTR>(kLengthEdit));
  EXPECT_EQ(calls[1].data, static_cast<ULONG_PTR>(kDialogId)) << "OK's context is the dialog's";

  // The hook went with the dialog.
  ui::press_key(VK_F1);
  EXPECT_EQ(ui::help_calls().size(), 2u);
}

TEST_F(ModuleDialog, ARowWithACallbackGetsItsCommand) {
  EXPECT_EQ(open([&](HWND dialog) {
              ui::click(control(dialog, kAdvice));
              picture(dialog, "after_advice");
              EXPECT_NE(ui::find_dialog(kDialogId), 0u) << "the dialog stays";
              ui::click(control(dialog, IDOK));
            }),
            0);
  // The box policy of Boxes records the text and answers OK at once, so the warning does not hold
  // up the script.
  EXPECT_EQ(boxes_.texts(), Items{"Keep the scanner glass clean"});
  EXPECT_EQ(boxes_.beeps(), 1u);
}

// Rows are saved in table order and a failure does not undo earlier ones. The check box is the
// first row and the text row comes after the shared rows, so the check is stored even though the
// dialog then ends with Cancel.
TEST_F(ModuleDialog, ATextRowThatIsSavedLeavesOnlyCancel) {
  ASSERT_EQ(set_dword(module_, kVariant, 3), 0);
  bool stayed = false;
  EXPECT_EQ(open([&](HWND dialog) {
              ui::click(control(dialog, kCheck));
              ui::click(control(dialog, IDOK));
              // Noted inside the script, since the dialog is gone by the time open() returns.
              stayed = ui::find_dialog(kDialogId) == dialog;
              picture(dialog, "ok_refused");
              ui::click(control(dialog, IDCANCEL));
            }),
            -52);
  EXPECT_TRUE(stayed) << "a failed save keeps the dialog open";
  EXPECT_EQ(boxes_.count(), 0u) << "without a message";
  // The rows before the text row were written before it failed.
  EXPECT_EQ(setting(kSetCheck), 1u);
}

TEST_F(ModuleDialog, FailuresBeforeTheDialogShows) {
  struct Case {
    const char* name;
    DWORD variant;
    ZERR status;
    Items boxes;
  };
  // The first two cases fail silently; the last two, whose resource id is -1000 or 1001, also show
  // one box each. Variant 3 is absent because its dialog does open.
  const Case cases[] = {
      {"a table of version 2 ends the dialog at once", 1, -4, {}},
      {"a 16-bit word setting fails the load", 2, -24, {}},
      {"a negative resource id", 4, -24, {"Cannot instantiate dialog box"}},
      {"a resource the module does not have", 5, -32250, {"Cannot run dialog box"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.clear();
    ASSERT_EQ(set_dword(module_, kVariant, c.variant), 0);
    EXPECT_EQ(open([&](HWND dialog) { ui::click(control(dialog, IDOK)); }), c.status);
    EXPECT_FALSE(ran_) << "no dialog waited for the user";
    EXPECT_EQ(boxes_.texts(), c.boxes);
    // The script was queued but no dialog took it, so it must go before the next case queues its
    // own.
    ui::clear_scripts();
  }
  EXPECT_EQ(setting(kSetLength), 250u) << "nothing was written";
}

TEST_F(ModuleDialog, OnlyTheModulesOwnPageIsShown) {
  // The module compares this setting with 1 before it builds anything, and answers -33 otherwise.
  ASSERT_EQ(set_dword(module_, ZPM_SET_ACTIVE_DIALOG, 0), 0);
  EXPECT_EQ(open([&](HWND dialog) { ui::click(control(dialog, IDOK)); }), -33);
  EXPECT_FALSE(ran_);
}

// The module reached through its frame handle, as a caller outside the
// module reaches it.
ZERR WINAPI through_frame(void* module, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  // The pointer is the module handle's number in pointer form and is never dereferenced here; the
  // cast turns it back.
  return ZPM_CallProcessProc(static_cast<ZPMHandle>(reinterpret_cast<uintptr_t>(module)), message, id, index, value,
                             size);
}

// A global, because a dialog procedure is a plain function and cannot capture the test's
// variables.
ZDModuleDialogRequest g_seen{};
INT_PTR CALLBACK own_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Copied whole so that the test can examine the request after the dialog has ended.
    g_seen = *reinterpret_cast<const ZDModuleDialogRequest*>(lParam);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    // 7 is an arbitrary result, different from the usual 0, which shows that the value given to
    // EndDialog comes back to the caller unchanged.
    EndDialog(dialog, LOWORD(wParam) == IDOK ? 7 : -52);
    return TRUE;
  }
  return FALSE;
}

TEST_F(ModuleDialog, AModuleMayRunItsDialogWithItsOwnProcedure) {
  void* module = reinterpret_cast<void*>(static_cast<uintptr_t>(module_));
  bool shown = false;
  ui::on_dialog([&](HWND dialog) {
    // This test does not go through open(), so it keeps its own flag instead of ran_.
    shown = true;
    // The init callback belongs to the module's table, which is not used here, so the title stays
    // as the template has it.
    EXPECT_EQ(ui::text(dialog), "Test Settings") << "the module's own template";
    ui::press_key(VK_F1);
    ui::click(control(dialog, IDOK));
  });
  EXPECT_EQ(ZDModuleDialog(module, through_frame, own_procedure, 0, kDialogId, 42), 7);
  EXPECT_TRUE(shown);
  EXPECT_EQ(g_seen.resourceId, static_cast<DWORD>(kDialogId));
  EXPECT_EQ(g_seen.value, 42);
  EXPECT_EQ(g_seen.instance, static_cast<HINSTANCE>(dword_of(module_, ZPM_SET_PROCESS_DLL)));
  EXPECT_EQ(g_seen.units, 0u);
  EXPECT_TRUE(ui::help_calls().empty()) << "no help hook";
}

TEST_F(ModuleDialog, EntriesRefuseWhatTheyCannotRun) {
  EXPECT_EQ(ZDModuleTableDialog(nullptr, ZPM_DefProcessProc, nullptr, 0, 1000, 0, 0), -108);
  // With a valid id the missing procedure gives -108. The same call with id -1 below gives -24 and
  // a box, so the id is judged first.
  EXPECT_EQ(ZDModuleDialog(this, nullptr, nullptr, 0, 1000, 0), -108);
  EXPECT_EQ(boxes_.count(), 0u);
  EXPECT_EQ(ZDModuleDialog(this, nullptr, nullptr, 0, -1, 0), -24);
  EXPECT_EQ(boxes_.texts(), Items{"Cannot instantiate dialog box"});
  // An id beyond 16 bits would name another dialog: it is refused as well.
  EXPECT_EQ(ZDModuleTableDialog(this, ZPM_DefProcessProc, nullptr, 0, 0x10000 + kDialogId, 0, 0), -24);
  // The count runs on from the box before, so this call added exactly one.
  EXPECT_EQ(boxes_.count(), 2u);
}

}  // namespace
}  // namespace zdtest
