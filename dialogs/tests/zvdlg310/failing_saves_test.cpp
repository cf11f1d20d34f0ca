// What the scanner's dialogs do when the session refuses what they write:
// the scanner and the board are closed behind the open dialog. OK shows the
// status and keeps the dialog open; the Fujitsu page's Cancel shows the
// first failure once and still ends.

#include "fixture.h"
#include "zrq/session_settings.h"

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
