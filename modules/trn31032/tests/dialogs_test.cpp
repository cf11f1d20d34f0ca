// The module's dialogs through message 0x100A: Select Scanner over the
// board libraries' stand-ins and the scanner database, and Advanced
// Properties over the module's density and contrast.

#include <windows.h>

#include <win/testing.h>
#include <win/ui/automation.h>

#include "acb_stub_fixture.h"
#include "dialogs/dialogs.h"
#include "pipeline/connection.h"
#include "trn_fixture.h"
#include "zpm310.h"

namespace {

using namespace trntest;
namespace ui = zwin::automation;
namespace s = trn::select_scanner;
namespace a = trn::advanced;

// The message calls carry pointers in an integer argument.
DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

// ENGINE1 and ENGINE3 are boards, SWENG1 a software engine, TX460 a board
// the lists leave out.
constexpr char kBoards[] = "ENGINE1,1,300,10;SWENG1,0,0,-1;TX460,1,280,5;ENGINE3,1,310,11";

// Drives the module only through its message entry, as a host would: settings go in with a set
// message, the dialog runs inside a dialog message, and results are read back with get messages or
// from the ini file.
class TrnDialogs : public testing::Test {
 protected:
  void SetUp() override {
    ztest::write_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT",
                      ztest::read_file(std::string(TILDA_TEST_FIXTURES) + "/BPDRIVER.DAT"));
    // Board2 is preset so that the tests can see it both offered as the second board and cleared.
    main_ini("[Defaults]\r\nDirectory=C:\\ZIVRA\\DRIVERS\r\nBoard2=ENGINE3\r\n");
    ASSERT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "/TRN31032.ZPM").c_str(), nullptr, &module_), 0);
    // The module binds the board libraries when it reads the configuration.
    zrqtest::install_board_stubs(zrqtest::AccessStub::kFull, true);
    boards(kBoards);
    configure("ENGINE1;Corvid;CV-20;");
  }
  void TearDown() override {
    ui::clear_scripts();
    // The handle is still 0 when the creation in SetUp failed. The module is destroyed before the
    // stubs it is bound to are removed.
    if (module_ != 0) {
      EXPECT_EQ(ZPM_ProcessDestroy(module_), 0);
    }
    ::unsetenv("ACB_STUB_BOARDS");
    zrqtest::remove_board_stubs();
  }
  // The list can change after SetUp: tests call this again just before showing a dialog, and the
  // dialog shows the new boards.
  static void boards(const char* list) { ::setenv("ACB_STUB_BOARDS", list, 1); }
  void configure(const char* config) {
    ASSERT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_SET, trn::kConfigStr, 0, ptr(config),
                                  static_cast<DWORD>(std::strlen(config) + 1)),
              ZERR_OK);
  }
  // Shows the dialog of the selection while the script acts on it.
  ZERR show(DWORD selection, ui::DialogScript script) {
    // The selection is a setting of its own, stored before the dialog message, which carries no
    // arguments.
    EXPECT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_SET, ZPM_SET_ACTIVE_DIALOG, 0, selection, 4), ZERR_OK);
    // Registered first because the dialog message returns only once the dialog has closed; a
    // script given later would never get to press a button.
    ui::on_dialog(std::move(script));
    return ZPM_CallProcessProc(module_, ZPM_MSG_DIALOG, 0, 0, 0, 0);
  }
  // The status is ignored, so a setting that cannot be read comes back as an empty string, just
  // like one that is empty.
  std::string text(DWORD id) {
    char value[257] = "";
    ZPM_CallProcessProc(module_, ZPM_MSG_GET, id, 0, ptr(value), sizeof value);
    return value;
  }
  DWORD number(DWORD id) {
    DWORD value = 0;
    EXPECT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_GET, id, 0, ptr(&value), 4), ZERR_OK);
    return value;
  }
  // A missing key and an empty one both read as "", so a test for "" does not tell them apart.
  static std::string ini(const char* key) {
    char value[80] = "";
    GetPrivateProfileStringA("Defaults", key, "", value, sizeof value, "Zivra200.ini");
    return value;
  }
  static HWND control(HWND d, int id) { return ui::find_control(d, id); }
  static std::vector<std::string> items(HWND d, int id) { return ui::items(control(d, id)); }
  static std::string selected(HWND d, int id) {
    const int n = ui::selection(control(d, id));
    // No selection is a negative index, caught before the cast would turn it into a huge one.
    return n < 0 ? "" : items(d, id)[static_cast<size_t>(n)];
  }

  ZPMHandle module_ = 0;
};

// Choosing another primary board must reach three places: the ini file, the separate settings
// 0x401 to 0x404, and the configuration string.
TEST_F(TrnDialogs, SelectScannerWritesTheIniFileAndTheModuleSettings) {
  const ZERR result = show(0, [&](HWND d) {
    EXPECT_EQ(ui::text(d), "Select Scanner");
    EXPECT_EQ(selected(d, s::kMake), "Corvid Document Systems");
    EXPECT_EQ(selected(d, s::kModel), "CV-20 Desktop");
    EXPECT_EQ(items(d, s::kPrimary), (std::vector<std::string>{"ENGINE1", "ENGINE3"}));
    EXPECT_TRUE(items(d, s::kSecondary).empty());  // one board
    EXPECT_FALSE(ui::enabled(control(d, s::kSecondary)));
    EXPECT_TRUE(items(d, s::kInformation).empty());
    EXPECT_FALSE(ui::enabled(control(d, s::kInformationLabel)));
    ui::select(control(d, s::kPrimary), "ENGINE3");
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(result, ZERR_OK);
  EXPECT_EQ(ini("Board1"), "ENGINE3");
  // SetUp had put ENGINE3 here. Saving a one-board model clears it, so that no second board is
  // left over from an earlier choice.
  EXPECT_EQ(ini("Board2"), "");
  // The make is stored under "Scanner Makes", and its name is in turn the key that holds the
  // model.
  EXPECT_EQ(ini("Scanner Makes"), "Corvid");
  EXPECT_EQ(ini("Corvid"), "CV-20");
  EXPECT_EQ(text(0x403), "Corvid");
  EXPECT_EQ(text(0x404), "CV-20");
  EXPECT_EQ(text(0x401), "ENGINE3");
  EXPECT_EQ(text(0x402), "");
  EXPECT_EQ(text(trn::kConfigStr), "ENGINE3;Corvid;CV-20;");
}

// The secondary list appears once the model needs two boards. It leaves out ENGINE1, already the
// primary, and puts "None" in front.
TEST_F(TrnDialogs, ATwoBoardModelOffersNoneAndTheOtherEngines) {
  const ZERR result = show(0, [&](HWND d) {
    ui::select(control(d, s::kModel), "CV-90 Twin-board");
    EXPECT_EQ(items(d, s::kSecondary), (std::vector<std::string>{"None", "ENGINE3"}));
    EXPECT_EQ(selected(d, s::kSecondary), "ENGINE3");  // [Defaults] Board2
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(result, ZERR_OK);
  EXPECT_EQ(ini("Board2"), "ENGINE3");
  EXPECT_EQ(text(0x402), "ENGINE3");
  // The configuration string names the primary board only; the second one shows up in setting
  // 0x402 and in the ini file.
  EXPECT_EQ(text(trn::kConfigStr), "ENGINE1;Corvid;CV-90;");
}

TEST_F(TrnDialogs, CancelChangesNothing) {
  const std::string before = ztest::read_file("C:\\WINDOWS\\Zivra200.ini");
  const ZERR result = show(0, [&](HWND d) {
    // Gives the cancel a change to discard; without it the comparison of the whole file would
    // prove little.
    ui::select(control(d, s::kPrimary), "ENGINE3");
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_EQ(result, -52);
  EXPECT_EQ(ztest::read_file("C:\\WINDOWS\\Zivra200.ini"), before);
  EXPECT_EQ(text(trn::kConfigStr), "ENGINE1;Corvid;CV-20;");
}

TEST_F(TrnDialogs, SelectionFourOnlyShows) {
  const ZERR result = show(4, [&](HWND d) {
    // In this mode the lists give way to edit fields holding the same values, and with OK disabled
    // the dialog can only be cancelled.
    for (int id : {s::kMake, s::kModel, s::kPrimary, s::kSecondary}) EXPECT_FALSE(ui::visible(control(d, id))) << id;
    EXPECT_EQ(ui::text(control(d, s::kMakeEdit)), "Corvid Document Systems");
    EXPECT_EQ(ui::text(control(d, s::kPrimaryEdit)), "ENGINE1");
    EXPECT_FALSE(ui::enabled(control(d, IDOK)));
    EXPECT_FALSE(ui::enabled(control(d, s::kInformation)));
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_EQ(result, -52);
}

TEST_F(TrnDialogs, OnlyTx460BoardsLeaveTheListsEmpty) {
  // The configuration still names ENGINE1, but the dialog lists the boards found when it is shown,
  // and the only one now is left out.
  boards("TX460,1,280,5");
  show(0, [&](HWND d) {
    EXPECT_TRUE(items(d, s::kPrimary).empty());
    EXPECT_FALSE(ui::enabled(control(d, s::kPrimary)));
    EXPECT_FALSE(ui::enabled(control(d, s::kPrimaryLabel)));
    EXPECT_FALSE(ui::enabled(control(d, IDOK))) << "no accelerator to keep";
    ui::click(control(d, IDCANCEL));
  });
}

TEST_F(TrnDialogs, SelectScannerNeedsTheIniFileAndARecord) {
  boards("");
  // Both scripts are empty and press nothing, so these calls can return only because the dialog is
  // refused: -61 without any board, -107 without the ini file.
  EXPECT_EQ(show(0, [](HWND) {}), -61);
  // Drops the script of the refused dialog, so that the second call starts with just its own.
  ui::clear_scripts();
  boards(kBoards);
  std::filesystem::remove(ztest::native("C:\\WINDOWS\\Zivra200.ini"));
  EXPECT_EQ(show(0, [](HWND) {}), -107);
}

// Advanced Properties on an instance made in memory whose scanner is known
// (density and contrast are settings of a reserved scanner); the test's
// procedure stands for the module's entry.
ZERR WINAPI memory_proc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  auto& self = *static_cast<trn::TrnInstance*>(instance);
  // The dialog asks its process for the module that holds its resources. That one is answered
  // here, and the other gets and sets go to the instance's own settings.
  if (message == ZPM_MSG_GET && id == ZPM_SET_PROCESS_DLL) {
    *reinterpret_cast<HINSTANCE*>(value) = trn::module_instance();
    return ZERR_OK;
  }
  if (message == ZPM_MSG_GET) return trn::get_setting(self, id, index, value, size);
  if (message == ZPM_MSG_SET) return trn::set_setting(self, id, index, value, size);
  return ZERR_NOT_CAPABLE;
}

TEST(TrnAdvancedProperties, SavesTheChosenLevelsAndShowsAFailingSave) {
  MemoryInstance m;
  m->bScannerKnown = TRUE;
  // Eight bits set, one for each level: Level 1 is 0x01 and Level 8 is 0x80.
  m->srGet.capDensity = 0xFF;
  m->srGet.capContrast = 0xFF;
  m->uActiveDialog = 2;
  ui::on_dialog([&](HWND d) {
    EXPECT_EQ(ui::text(d), "Advanced Properties");
    ui::select(ui::find_control(d, a::kBrightnessCombo), "Level 3");
    ui::select(ui::find_control(d, a::kContrastCombo), "Level 5");
    ui::click(ui::find_control(d, IDOK));
  });
  EXPECT_EQ(trn::show_dialog(*m, memory_proc, 0), ZERR_OK);
  // Level n is stored as bit n - 1, so Level 3 gives 1 << 2 = 0x4 and Level 5 gives 1 << 4 = 0x10.
  EXPECT_EQ(m->srGet.density, 0x4);
  EXPECT_EQ(m->srGet.contrast, 0x10);
  // The scanner goes before OK: the failing save is shown and the dialog
  // stays.
  std::vector<std::string> boxes;
  // The policy is a plain function pointer and cannot capture, so the list of texts travels
  // through the extra argument.
  zwin_test_message_box_policy(
      [](const char* text, const char*, UINT, void* out) {
        static_cast<std::vector<std::string>*>(out)->push_back(text);
        return IDOK;
      },
      &boxes);
  ui::on_dialog([&](HWND d) {
    ui::select(ui::find_control(d, a::kBrightnessCombo), "Level 8");
    // Withdrawn while the dialog is open, so the dialog starts normally and only the save fails.
    m->bScannerKnown = FALSE;
    ui::click(ui::find_control(d, IDOK));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(ui::visible(d));
    ui::click(ui::find_control(d, IDCANCEL));
  });
  EXPECT_EQ(trn::show_dialog(*m, memory_proc, 0), -52);
  // Removed before the list it points to goes out of scope.
  zwin_test_message_box_policy(nullptr, nullptr);
  // Still Level 3 from the first dialog: the refused Level 8 has left no trace.
  EXPECT_EQ(m->srGet.density, 0x4);
}

}  // namespace

namespace {

// The Reset dialog over the board loader's stand-in, which fails the line
// holding ACB_STUB_LOADER_FAIL.
class TrnResetDialog : public testing::Test {
 protected:
  void SetUp() override {
    main_ini();
    zrqtest::install_board_stubs(zrqtest::AccessStub::kFull, true);
  }
  // The failing line is set through the environment, which outlives a test, so it is unset here to
  // keep the next load from failing too.
  void TearDown() override {
    ui::clear_scripts();
    ::unsetenv("ACB_STUB_LOADER_FAIL");
    zrqtest::remove_board_stubs();
  }
  static std::string text(HWND d, int id) { return ui::text(ui::find_control(d, id)); }
};

// Three steps, of which the failing test stops the second. The primitive's name "clean" comes back
// in the dialog's status text as "Clean".
constexpr char kScript[] = "OPEN ENGINE1\r\nLOADPRIM clean\r\nSTARTTASK 3 SCANTASK 1\r\n";
namespace r = trn::reset_dialog;

// The clock stands still, so the close timer (0 ms) waits for the script
// to look at the dialog and move the clock on, however slow the machine.
TEST_F(TrnResetDialog, ASuccessfulLoadClosesByItself) {
  MemoryInstance m;
  // The checks inside the script are skipped silently if no dialog opens; this flag makes that a
  // failure.
  bool shown = false;
  // Has to come before the dialog opens, so that its close timer starts on the stopped clock.
  zwin_test_clock_set(GetTickCount());
  ui::on_dialog([&](HWND d) {
    shown = true;
    EXPECT_EQ(ui::text(d), "Load Firmware");
    EXPECT_EQ(text(d, r::kProduct), "Torrent Hardware ZPM");
    EXPECT_EQ(text(d, r::kVersion), "V1.03.74");
    // One millisecond is enough for the 0 ms timer to fall due, and the dialog then closes without
    // a click.
    zwin_test_clock_advance(1);
  });
  EXPECT_EQ(trn::reset_with_dialog(*m, kScript), ZERR_OK);
  zwin_test_clock_release();
  EXPECT_TRUE(shown);
}

TEST_F(TrnResetDialog, AFailedLoadShowsItsStepAndWaitsForCancel) {
  ::setenv("ACB_STUB_LOADER_FAIL", "LOADPRIM", 1);
  MemoryInstance m;
  ui::on_dialog([&](HWND d) {
    // Lets the load run into its failing line before the status text is read.
    ui::settle();
    EXPECT_EQ(text(d, r::kStatus), "Zivra Engine Loading Aborted While\nLoading Primitive... \nClean");
    EXPECT_TRUE(ui::visible(ui::find_control(d, IDCANCEL)));
    EXPECT_FALSE(ui::visible(ui::find_control(d, IDOK)));
    // After a failure the gauge is gone and Cancel is the only button left, so the dialog stays
    // until it is pressed.
    EXPECT_FALSE(ui::visible(ui::find_control(d, r::kGauge)));
    ui::click(ui::find_control(d, IDCANCEL));
  });
  const ZERR result = trn::reset_with_dialog(*m, kScript);
  EXPECT_NE(result, ZERR_OK);
  // -52 is what a cancelled dialog returns elsewhere. Here Cancel merely dismisses the message,
  // and the caller must get the load's own failure.
  EXPECT_NE(result, -52);
}

}  // namespace
