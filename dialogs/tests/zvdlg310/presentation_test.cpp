// Presenting dialogs by number: the table, the module that owns a feature,
// the software engine's first chance, the capability guard and the texts of
// the request.

#include <cstring>

#include "fixture.h"
#include "frame/dialog_table.h"
#include "zrq/session_settings.h"

namespace zvdlgtest {
namespace {

using zvdlg::kCannotRun;
using zvdlg::kNotCapable;

// Sorting puts equal numbers next to each other, so adjacent_find reaches the end only when no
// number occurs twice. Number 17 needs no entry of its own, since it is answered by the page
// chosen for the scanner type.
TEST(DialogTable, HoldsEachNumberOnceAndNeither17Nor28) {
  std::vector<LONG> numbers;
  for (const zvdlg::DialogEntry& e : zvdlg::dialog_table()) numbers.push_back(e.number);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
  EXPECT_EQ(zvdlg::find_dialog(17), nullptr);
  EXPECT_EQ(zvdlg::find_dialog(28), nullptr);
  ASSERT_NE(zvdlg::find_dialog(8), nullptr);
  // The addresses are compared, so the entry has to refer to the deskew table itself and not to an
  // equal one.
  EXPECT_EQ(zvdlg::find_dialog(8)->table, &zvdlg::kDeskewTable);
}

// Dialog 17 by scanner type and the type's switch (pages 13 Fujitsu, 15 and
// 16 Dunmore and BellAce, 14, 36 and 40 the Ricoh, Kodak and Panasonic
// pages, 20 the generic one).
TEST(DialogTable, TheScannersAdvancedPageFollowsItsTypeAndOption) {
  // A switchId of 0 means that the type has no switch, and in those rows both pages are the same.
  // Otherwise `on` is the page while the switch is set and `off` the page while it is clear.
  struct Case {
    DWORD type;
    DWORD switchId;
    LONG on, off;
  };
  // Type 1 gives page 16 with its switch on and page 15 with it off. Types 3, 9 and 10 fall back
  // to the generic page 20 when their switch is off.
  const Case cases[] = {{0, 0, 13, 13},         {1, ZVS_bBHAceEnable, 16, 15},   {2, 0, 20, 20},
                        {3, ZVS_bRicohIPEnable, 14, 20}, {4, 0, 20, 20},   {8, 0, 20, 20},
                        {9, ZVS_bPanasAdvEnable, 40, 20}, {10, ZVS_bKodakATPEnable, 36, 20}, {11, 0, 20, 20}};
  for (const Case& c : cases) {
    const zvdlg::ScannerPage& p = zvdlg::scanner_page_of(c.type);
    EXPECT_EQ(p.switchId, c.switchId) << c.type;
    EXPECT_EQ(p.on, c.on) << c.type;
    EXPECT_EQ(p.off, c.off) << c.type;
    // Both pages must be in the dialog table, or the number chosen for the scanner could not be
    // presented.
    EXPECT_NE(zvdlg::find_dialog(p.on), nullptr) << c.type;
    EXPECT_NE(zvdlg::find_dialog(p.off), nullptr) << c.type;
  }
}

TEST(Version, NamesTheLibraryAndIsTerminated) {
  ZDVersionInfo info;
  // The structure is filled with 'x' first, so a terminator found afterwards must have been
  // written by the call and cannot be left over from zeroed memory.
  std::memset(&info, 'x', sizeof info);
  ASSERT_EQ(ZDGetVersion(&info), ZERR_OK);
  // The high byte is 3 and the low byte 0x1E is 30.
  EXPECT_EQ(info.version, 0x031E);
  EXPECT_STREQ(info.name, "ZVDLG.DLL");
  EXPECT_EQ(info.name[12], '\0');
  EXPECT_EQ(ZDGetVersion(nullptr), ZERR_BAD_POINTER);
}

// Numbers the library has no dialog for, and dialogs whose feature the
// source lacks: no window comes up.
struct Refused {
  // One request and its expected outcome: the dialog number, the result and how many message boxes
  // appear on the way.
  LONG number;
  ZERR result;
  size_t boxes;
};
class RefusedNumbers : public DialogTest, public testing::WithParamInterface<Refused> {};

// The fifth column of the row is 0 here, where the patch code tests that open their dialog have 1.
// That column is what makes the guard of dialogs 7 and 21 refuse.
TEST_P(RefusedNumbers, ShowNoWindow) {
  open({.chain = {"ZDTPATCH.ZPM"}});
  // The patch code module offers no patch codes on this source.
  ASSERT_EQ(SimulatedSession::set_rows(module(hPatchcode), {{bPatchEnable, 5, 0, 1, 0, 0, ""}}), ZERR_OK);
  const Presentation p = zdtest::present(session(), GetParam().number);
  EXPECT_EQ(p.result, GetParam().result);
  EXPECT_FALSE(p.shown);
  EXPECT_EQ(boxes_.texts().size(), GetParam().boxes);
}

// The first four numbers have no dialog and give kCannotRun. Dialogs 21 and 7 exist, but their
// feature is absent, so they give kNotCapable. No case brings up a message box.
INSTANTIATE_TEST_SUITE_P(Presentation, RefusedNumbers,
                         testing::Values(Refused{31, kCannotRun, 0}, Refused{39, kCannotRun, 0},
                                         Refused{0, kCannotRun, 0}, Refused{-8, kCannotRun, 0},
                                         Refused{21, kNotCapable, 0}, Refused{7, kNotCapable, 0}));

// The despeckle page is guarded by the switch it edits, not by the streak
// switch that guards the streak page.
TEST_F(DialogTest, DespeckleAndStreakPagesHaveTheirOwnGuards) {
  // The two switches get opposite capabilities, 0 for despeckle and 1 for streak removal. If
  // dialog 24 looked at the streak switch, it would open here.
  open({.chain = {"ZDTSPECK.ZPM"}});
  ASSERT_EQ(SimulatedSession::set_rows(module(0x100100FF),
                                       {{ZVS_bDespeckle, 5, 0, 1, 0, 0, ""}, {ZVS_bStreakRemoval, 5, 0, 1, 1, 0, ""}}),
            ZERR_OK);
  EXPECT_EQ(zdtest::present(session(), 24).result, kNotCapable);
  EXPECT_TRUE(boxes_.texts().empty());
  // The streak page passes its guard.
  const Presentation streak = zdtest::present(session(), 26);
  EXPECT_TRUE(streak.shown);
  EXPECT_EQ(streak.result, zvdlg::kCancelled);
  EXPECT_TRUE(boxes_.texts().empty());
}

// A maximum of 0 tells the library that the module has no dialog. The 77 is what the module would
// answer, so a kCancelled result together with a call count of 0 shows that the module was not
// asked to present anything.
TEST_F(DialogTest, AModuleWithoutADialogLeavesTheDeskewPageToTheLibrary) {
  open({.chain = {"ZDTDESKW.ZPM"}});
  const HANDLE deskew = module(hDeskew);
  ASSERT_EQ(SimulatedSession::set_rows(deskew, deskew_rows()), ZERR_OK);
  ASSERT_EQ(SimulatedSession::set_dialog_maximum(deskew, 0, 77), ZERR_OK);
  const Presentation p = zdtest::present(session(), 8, nullptr, {.picture = "deskew-library-page"});
  EXPECT_TRUE(p.shown);
  EXPECT_EQ(p.caption, "Deskew Properties");
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  EXPECT_EQ(SimulatedSession::dialog_calls(deskew), 0u);
}

// With a maximum of 1 the module takes the request, its 77 comes back unchanged as the result and
// no page of the library appears.
TEST_F(DialogTest, AModuleWithADialogShowsOnlyItsOwn) {
  open({.chain = {"ZDTDESKW.ZPM"}});
  const HANDLE deskew = module(hDeskew);
  ASSERT_EQ(SimulatedSession::set_dialog_maximum(deskew, 1, 77), ZERR_OK);
  const Presentation p = zdtest::present(session(), 8);
  EXPECT_FALSE(p.shown);
  EXPECT_EQ(p.result, 77);
  EXPECT_EQ(SimulatedSession::dialog_calls(deskew), 1u);
  // The variable starts at 0, so the 1 must come from the module. It is the dialog the library
  // made active before calling it.
  DWORD active = 0;
  ZPM_CallProcessProc(deskew, ZPM_MSG_GET, ZDT_GET_ACTIVE_DIALOG, 0, reinterpret_cast<DWORD_PTR>(&active), 4);
  EXPECT_EQ(active, 1u);
}

// The session is not reserved, yet dialog 1 returns the engine's 5 and not kNotReserved. The
// engine is thus asked before the reservation is checked.
TEST_F(DialogTest, ASoftwareEngineWithScannerPropertiesAnswersDialog1) {
  open({.softwareSource = true, .reserve = false});
  const HANDLE engine = module(hSweng);
  ASSERT_NE(engine, 0u);
  ASSERT_EQ(SimulatedSession::set_dialog_maximum(engine, 1, 5), ZERR_OK);
  EXPECT_EQ(zdtest::present(session(), 1).result, 5);
  EXPECT_EQ(SimulatedSession::dialog_calls(engine), 1u);
}

// A maximum of 0 makes the engine refuse dialog 1, so the library has to build the page itself
// from the settings in the rows. The refusal does not count as a dialog call, which is why the
// count stays 0.
TEST_F(DialogTest, ASoftwareEngineWithoutTheDialogLeavesItToTheLibrary) {
  open({.softwareSource = true});
  const HANDLE engine = module(hSweng);
  ASSERT_EQ(SimulatedSession::set_dialog_maximum(engine, 0, 5), ZERR_OK);
  // The scanner settings the engine answers, and its caption text.
  ASSERT_EQ(SimulatedSession::set_rows(engine, {{ZVS_bDuplex, 2, 0, 1, 1, 0, ""},
                                                {ZVS_srGet_modes_dpi, 2, 0, 0x1FF, 0x3F, 0x20, ""},
                                                {ZVS_srGet_modes_size, 2, 0, 0, 0xFF, 0x80, ""},
                                                {ZVS_srGet_modes_source, 3, 0, 0, 0x7, 2, ""},
                                                {ZVS_srGet_modes_destination, 3, 0, 0, 1, 1, ""},
                                                {ZVS_srGet_modes_direction, 3, 0, 0, 5, 1, ""},
                                                {ZVS_wScanTimeout, 2, 0, 180, 1, 15, ""},
                                                {ZVS_dwScanBitsPerSamp, 2, 0, 4, 1, 1, ""},
                                                {ZVS_dwScanSampPerPixel, 2, 0, 2, 1, 1, ""},
                                                {ZVS_bScanSampColor, 2, 0, 1, 0, 0, ""},
                                                {ZVS_dwfScanColorMode, 2, 0, 0, 1, 1, ""},
                                                {ZVS_dwfScanDPIBitonal, 2, 0, 0, 0x3F, 0, ""},
                                                {0x100E001A, 11, 0, 0, 0, 0, "Soft Engine 2.0"}}),
            ZERR_OK);
  // The engine refuses uActiveDialog 1 (-33): the library's own Scanner
  // Properties comes up, captioned with the engine's text.
  const Presentation p = zdtest::present(session(), 1);
  EXPECT_TRUE(p.shown);
  // The engine's text follows the dash, and the expected caption ends in a space.
  EXPECT_EQ(p.caption, "Scanner Properties - Soft Engine 2.0 ");
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  EXPECT_EQ(SimulatedSession::dialog_calls(engine), 0u);
}

// The texts of 25, 100 and 50 characters are longer than their fields. They are kept to 19, 79 and
// 39 characters, each with a terminator after the last one, and the window shows the shortened
// caption too.
TEST_F(DialogTest, TheRequestCarriesTheCallersTextsCutToTheirFields) {
  open();
  const std::string version(25, 'v'), caption(100, 'c'), product(50, 'p');
  ZDDialogRequest seen{};
  const Presentation p = zdtest::present(
      session(), 8,
      [&](HWND dialog) {
        // The request is copied as a whole while the dialog is up, so the checks after it has
        // closed do not depend on the library's own storage.
        seen = *zvdlg::request_of(dialog);
        ui::click(ui::find_control(dialog, IDCANCEL));
      },
      {.callerValue = 1234, .caption = caption.c_str(), .version = version.c_str(), .product = product.c_str(),
       .units = 2});
  ASSERT_TRUE(p.shown);
  EXPECT_EQ(std::string(seen.version), std::string(19, 'v'));
  EXPECT_EQ(std::string(seen.caption), std::string(79, 'c'));
  EXPECT_EQ(std::string(seen.product), std::string(39, 'p'));
  EXPECT_EQ(p.caption, std::string(79, 'c'));
  EXPECT_EQ(seen.number, 8);
  EXPECT_EQ(seen.resourceId, 1600u);
  EXPECT_EQ(seen.callerValue, 1234);
  EXPECT_EQ(seen.units, 2u);
  EXPECT_EQ(seen.reserved3, 1u);
  EXPECT_EQ(seen.sourceMask, 0u);
  EXPECT_NE(seen.hook, 0u);
}

}  // namespace
}  // namespace zvdlgtest
