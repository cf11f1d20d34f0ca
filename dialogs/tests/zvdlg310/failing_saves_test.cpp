// What the scanner's dialogs do when the session refuses what they write:
// the scanner and the board are closed behind the open dialog, or the
// session is told to refuse a setting. OK shows the status and keeps the
// dialog open; the Fujitsu page's Cancel shows the first failure once and
// still ends.

#include "fixture.h"
#include "resources/resources.h"
#include "zrq/session_settings.h"
#include "zrq/testing.h"

namespace zvdlgtest {
namespace {

using Slot = std::map<std::string, std::string>;

struct Case {
  const char* name;
  LONG number;
  Slot slot;
};

class AFailingSave : public DialogTest, public testing::WithParamInterface<Case> {};

TEST_P(AFailingSave, IsShownAndKeepsTheDialogOpen) {
  open({.slot = GetParam().slot});
  bool stillOpen = false;
  const Presentation p = zdtest::present(session(), GetParam().number, [&](HWND d) {
    ASSERT_EQ(ZVScannerClose(session()), ZERR_OK);
    ASSERT_EQ(ZVBoardClose(session()), ZERR_OK);
    ui::click(ui::find_control(d, IDOK));
    stillOpen = ui::visible(d);
    ui::click(ui::find_control(d, IDCANCEL));
  });
  ASSERT_TRUE(p.shown);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  EXPECT_EQ(boxes_.texts().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, AFailingSave,
    testing::Values(Case{"ScannerProperties", 1, {}},
                    Case{"AdvancedSetup", 20, {}},
                    Case{"Dunmore", 15, {{"ScannerMake", "Dunmore"}, {"ScannerModel", "DX-40"}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Source Properties writes session settings that stay writable with the
// board closed, so the session refuses wTimeout, the second write of the
// save: the prescan written before it stays, the rotation after it is not
// written, and the dialog shows the failure and stays open.
TEST_F(DialogTest, ARefusedSourcePropertiesWriteStopsTheSaveAndIsShown) {
  open();
  ASSERT_EQ(number(ZVS_uPreScan), 0u);
  const ZRQTestSettingReport refused{ZRQ_TEST_SET_STATUS, 0, ZERR_BAD_VALUE, 0};
  zrq_test_setting_report(session(), ZVS_wTimeout, &refused);
  const zdtest::Snapshot before = zdtest::snapshot(session());
  bool stillOpen = false;
  const Presentation p = zdtest::present(session(), 19, [&](HWND d) {
    SetWindowTextA(ui::find_control(d, zvdlg::source::kPrescanEdit), "3");
    ui::click(ui::find_control(d, zvdlg::source::kRotate180));
    ui::click(ui::find_control(d, IDOK));
    stillOpen = ui::visible(d);
    ui::click(ui::find_control(d, IDCANCEL));
  });
  ASSERT_TRUE(p.shown);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Bad value parameter supplied"});
  EXPECT_EQ(zdtest::describe(zdtest::changes(before, zdtest::snapshot(session()))), "uPreScan: 0 -> 3\n");
}

TEST_F(DialogTest, AFailingWriteBackOnFujitsuCancelIsShownOnceAndThePageEnds) {
  open({.slot = {{"ScannerMake", "Fujitsu"}, {"ScannerModel", "M3096G"}, {"ScannerItems", "129=0/0"}}});
  const Presentation p = zdtest::present(session(), 13, [&](HWND d) {
    ASSERT_EQ(ZVScannerClose(session()), ZERR_OK);
    ui::click(ui::find_control(d, IDCANCEL));
  });
  ASSERT_TRUE(p.shown);
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  EXPECT_EQ(boxes_.texts().size(), 1u);
}

}  // namespace
}  // namespace zvdlgtest
