// The patch code dialogs on a session whose patch code module is the test
// support's settings module: Patch Code Properties (7) and Patch Code
// Properties (Advanced) (21).

#include "fixture.h"
#include "image_pages/patch_code_pages.h"
#include "zrq/session_settings.h"

namespace zvdlgtest {
namespace {

namespace a = zvdlg::patchadv;
namespace p = zvdlg::patch;

// Each test calls open_patch first, then presents a dialog with a script that receives the
// dialog's window. The helpers turn a control id into its window and give back plain values, so a
// script can compare lists, checks and enabled states directly.
class PatchCode : public DialogTest {
 protected:
  // The patch code module with detection and the offset; `items` changes
  // the scanner (20=0/0: it reports no patch codes, so nothing can stop the
  // scan).
  void open_patch(LONG enable, LONG offset, const std::string& items = "") {
    // The module has to be in the chain before its rows can be set, because module(hPatchcode)
    // looks it up in the opened session.
    SessionOptions options{.chain = {"ZDTPATCH.ZPM"}};
    if (!items.empty()) options.slot = {{"ScannerItems", items}};
    open(options);
    // The arguments go into the sixth column, the value the dialog starts from: an offset of 600
    // is shown as 6.00 inches. The assertion needs a helper that returns void, and a failure here
    // leaves only the helper, not the calling test.
    ASSERT_EQ(SimulatedSession::set_rows(module(hPatchcode),
                                         {{bPatchEnable, 5, 0, 1, 1, enable, ""},
                                          {ZVS_uPatchXOffset, 2, 0, 1100, 0, offset, ""}}),
              ZERR_OK);
  }
  HWND control(HWND dialog, int id) { return ui::find_control(dialog, id); }
  bool enabled(HWND dialog, int id) { return ui::enabled(control(dialog, id)); }
  bool checked(HWND dialog, int id) { return ui::check(control(dialog, id)) == BST_CHECKED; }
  std::vector<std::string> items(HWND dialog, int id) { return ui::items(control(dialog, id)); }
};

// The mask 0x5 has two bits set, and the dialog lists those two types, T and III, as in use. The
// other four of the six types land in the second list, so every type is in one list or the other.
TEST_F(PatchCode, TheMaskSplitsTheTypesBetweenInUseAndAvailable) {
  open_patch(1, 600);
  ASSERT_EQ(ZVSetSetting(session(), ZVS_bPatchTrigger, 1, 4), ZERR_OK);
  ASSERT_EQ(ZVSetSetting(session(), ZVS_dwPatchTriggers, 0x5, 4), ZERR_OK);
  const Presentation p = zdtest::present(session(), 21, [&](HWND d) {
    EXPECT_EQ(items(d, a::kInUse), (std::vector<std::string>{"Patch Code Type T", "Patch Code Type III"}));
    EXPECT_EQ(items(d, a::kAvailable), (std::vector<std::string>{"Patch Code Type I", "Patch Code Type II",
                                                                 "Patch Code Type IV", "Patch Code Type VI"}));
    EXPECT_TRUE(checked(d, a::kScanStop));
    // A double click moves a type; "A&dd All" takes them all.
    ASSERT_TRUE(ui::select(control(d, a::kInUse), "Patch Code Type T"));
    // The click goes to whatever lies under the point, not to the selected item. Type T is the
    // first entry in use, so a point near the top edge hits it.
    ui::double_click_at(control(d, a::kInUse), POINT{5, 4});  // on its first item
    EXPECT_EQ(items(d, a::kInUse), std::vector<std::string>{"Patch Code Type III"});
    ASSERT_TRUE(ui::select(control(d, a::kAvailable), "Patch Code Type IV"));
    ui::click(control(d, a::kAdd));
    EXPECT_EQ(items(d, a::kInUse), (std::vector<std::string>{"Patch Code Type III", "Patch Code Type IV"}));
    // By now III and IV are in use. Adding the rest brings in all six types and empties the other
    // list.
    ui::click(control(d, a::kAddAll));
    EXPECT_TRUE(items(d, a::kAvailable).empty());
    ui::click(control(d, IDOK));
  }, {.picture = "patch-code-advanced"});
  EXPECT_EQ(p.caption, "Patch Code Properties (Advanced)");
  EXPECT_EQ(p.result, ZERR_OK);
  // Six types in use give the six low bits, 0x3F, so the types added by button are stored along
  // with the one that stayed from the old mask.
  EXPECT_EQ(number(ZVS_dwPatchTriggers), 0x3Fu);
  // The script never touches the scan stop box, so the switch keeps the 1 it was given before the
  // dialog opened.
  EXPECT_EQ(number(ZVS_bPatchTrigger), 1u);
}

// Unchecking scan stop takes the type buttons away, and turning detection off also unchecks and
// disables the stop box. Turning detection on again must bring the check back from the stored
// switch, which is still 1.
TEST_F(PatchCode, ScanStopComesBackFromTheStoredSwitch) {
  open_patch(1, 600);
  ASSERT_EQ(ZVSetSetting(session(), ZVS_bPatchTrigger, 1, 4), ZERR_OK);
  zdtest::present(session(), 21, [&](HWND d) {
    ui::click(control(d, a::kScanStop));
    EXPECT_FALSE(enabled(d, a::kAddAll));
    ui::click(control(d, a::kEnable));
    EXPECT_FALSE(enabled(d, a::kOffsetEdit));
    EXPECT_FALSE(enabled(d, a::kScanStop));
    EXPECT_FALSE(checked(d, a::kScanStop));
    // The box was unchecked by the first click in the script. A page that restored its own last
    // screen state would therefore come back unchecked, which is how this step tells the two
    // sources apart.
    ui::click(control(d, a::kEnable));
    EXPECT_TRUE(checked(d, a::kScanStop)) << "from the session, not from the screen";
    EXPECT_TRUE(enabled(d, a::kAddAll));
    EXPECT_TRUE(enabled(d, a::kOffsetEdit));
    ui::click(control(d, IDCANCEL));
  });
}

// The snapshot is taken after the setup, so the comparison holds only what the dialog changed
// between opening and OK.
TEST_F(PatchCode, WithoutTriggersNothingStopsTheScanAndNothingOfItIsWritten) {
  open_patch(1, 600, "20=0/0");
  const zdtest::Snapshot before = zdtest::snapshot(session());
  const Presentation p = zdtest::present(session(), 21, [&](HWND d) {
    EXPECT_TRUE(items(d, a::kInUse).empty());
    // All six types are still listed as available, although the controls that would move them are
    // disabled.
    EXPECT_EQ(items(d, a::kAvailable).size(), 6u);
    for (int id : {a::kScanStop, a::kAdd, a::kRemove, a::kAddAll, a::kInUse}) EXPECT_FALSE(enabled(d, id)) << id;
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(p.result, ZERR_OK);
  const std::string text = zdtest::describe(zdtest::changes(before, zdtest::snapshot(session())));
  // The searched text is the part shared by the names of the switch and of the mask, so one search
  // covers both settings.
  EXPECT_EQ(text.find("PatchTrigger"), std::string::npos) << text;
}

// The offset is kept in hundredths of an inch and shown in the caller's
// units.
TEST_F(PatchCode, TheOffsetIsShownInTheCallersUnits) {
  // 100 hundredths are 1.00 inch, shown as 2.54 with units 2 (centimetres). Typing 5.08 means 2.00
  // inches, so 200 is stored.
  open_patch(1, 100);
  const Presentation p = zdtest::present(session(), 21, [&](HWND d) {
    EXPECT_EQ(ui::text(control(d, a::kOffsetEdit)), "2.54");
    EXPECT_EQ(ui::text(control(d, a::kOffsetLabel)), "&Left Offset To Center of Patch Code (cm):");
    ui::type(control(d, a::kOffsetEdit), "5.08");
    ui::tab_away(control(d, a::kOffsetEdit));
    ui::click(control(d, IDOK));
  }, {.units = 2});
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_EQ(number(ZVS_uPatchXOffset), 200u);
}

// With detection off the offset edit is disabled but still shows its stored value, 600 as 6.00.
// Checking detection enables the edit, and 2.5 inches typed there is stored as 250.
TEST_F(PatchCode, PatchCodePropertiesWritesDetectionAndTheOffset) {
  open_patch(0, 600);
  const Presentation p = zdtest::present(session(), 7, [&](HWND d) {
    EXPECT_TRUE(enabled(d, p::kEnable));
    EXPECT_FALSE(enabled(d, p::kOffsetEdit));
    EXPECT_EQ(ui::text(control(d, p::kOffsetLabel)), "&Left Offset To Center of Patch Code (in):");
    EXPECT_EQ(ui::text(control(d, p::kOffsetEdit)), "6.00");
    ui::click(control(d, p::kEnable));
    EXPECT_TRUE(enabled(d, p::kOffsetEdit));
    ui::type(control(d, p::kOffsetEdit), "2.5");
    ui::tab_away(control(d, p::kOffsetEdit));
    ui::click(control(d, IDOK));
  }, {.picture = "patch-code"});
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_EQ(number(bPatchEnable), 1u);
  EXPECT_EQ(number(ZVS_uPatchXOffset), 250u);
}

// The parameter is the number of the dialog to present.
class PatchCodeUnreserved : public PatchCode, public testing::WithParamInterface<LONG> {};

// The module is in the chain and reports the feature, as in open_patch, so the refusal can only
// come from the session not being reserved.
TEST_P(PatchCodeUnreserved, DoesNotOpen) {
  open({.chain = {"ZDTPATCH.ZPM"}, .reserve = false});
  ASSERT_EQ(SimulatedSession::set_rows(module(hPatchcode),
                                       {{bPatchEnable, 5, 0, 1, 1, 0, ""}, {ZVS_uPatchXOffset, 2, 0, 1100, 0, 0, ""}}),
            ZERR_OK);
  const Presentation p = zdtest::present(session(), GetParam());
  EXPECT_FALSE(p.shown);
  EXPECT_EQ(p.result, zvdlg::kNotReserved);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, PatchCodeUnreserved, testing::Values(7, 21));

}  // namespace
}  // namespace zvdlgtest
