// The hub's Show against the scripted board and the plug-in programs: which
// plug-ins are shown for a page's trap, and how the operator's choice in
// DialogReturnCode is carried out.

#include <algorithm>

#include "hub_fixture.h"

namespace {

using ospreytest::HubTest;

size_t count_of(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

bool has(const std::vector<std::string>& lines, const std::string& line) { return count_of(lines, line) > 0; }

class HubShow : public HubTest {};

TEST_F(HubShow, WithoutAnErrorTheCorrectionDialogIsShownAndHiddenWithTheSettingsBackedUp) {
  plugins("[tabdlg]\r\nSteps=get:0x18003;set:0x10001:70\r\nReturnCode=1\r\n");
  ASSERT_NE(hub(), nullptr);
  EXPECT_EQ(show(0), S_OK);
  const std::vector<std::string> expected = {
      "tabdlg OnUpdate 0x0",  // Apply's rescan, before the dialog
      "tabdlg mapping 64x32 1 bits",
      "tabdlg Show 1 2 3:0",
      "tabdlg get 0x18003 -> 0x0 3:1",  // UIDisplayed while shown
      "tabdlg set 0x10001 70 -> 0x0",
      "tabdlg set 0x19001 1 -> 0x0",
      "tabdlg Show 4 2 3:0",
  };
  EXPECT_EQ(plugin_log(), expected);
  EXPECT_EQ(get(Osprey_SettingID_UIDisplayed), 0);
  EXPECT_EQ(get(Osprey_SettingID_Brightness), 50);  // Ignore: the backup taken before the dialog
  EXPECT_EQ(get(Osprey_SettingID_DialogReturnCode), 1);
}

TEST_F(HubShow, APaperJamShowsOnlyTheResolverAndLeavesItsCode) {
  plugins("[autoresolve]\r\nReturnCode=3\r\n");
  ASSERT_NE(hub(), nullptr);
  const DWORD image = board_value(whelk_, 0x800B);
  EXPECT_EQ(show(-38), S_OK);
  const std::vector<std::string> expected = {"autoresolve Show 1 2 3:196570", "autoresolve set 0x19001 3 -> 0x0"};
  EXPECT_EQ(plugin_log(), expected);
  EXPECT_EQ(get(Osprey_SettingID_DialogReturnCode), 3);
  EXPECT_EQ(board_value(whelk_, 0x800B), image);  // the code is the caller's to carry out
  EXPECT_TRUE(log_of("command").empty());
}

TEST_F(HubShow, InterventionAppliesThenShowsViewerResolverAndHidesTheViewer) {
  plugins("[autoresolve]\r\nReturnCode=2\r\n");
  ASSERT_NE(hub(), nullptr);
  ASSERT_EQ(set(Osprey_SettingID_Trap_FoldedCorner, Osprey_TrapAction_Intervention, 1), S_OK);
  clear_plugin_log();
  EXPECT_EQ(show(-295), S_OK);
  const std::vector<std::string> expected = {
      "viewer OnUpdate 0x0",  // the viewer, not the dialog, hears of the rescan
      "viewer mapping 64x32 1 bits",
      "viewer Show 1 2 3:196313",
      "autoresolve Show 1 2 3:196313",
      "autoresolve set 0x19001 2 -> 0x0",
      "viewer Show 4 2 3:196313",
  };
  EXPECT_EQ(plugin_log(), expected);
  EXPECT_EQ(get(Osprey_SettingID_PolarRotateDir), 1);
}

TEST_F(HubShow, TheOperatorsChoiceIsCarriedOut) {
  struct Case {
    LONG code;
    HRESULT result;
    LONG brightness;  // 70 was set in the dialog; 50 is the backup
    size_t pages;     // command 1 sent: Apply's before the dialog, and the choice's
    bool image_kept;  // the scheduler's image
    LONG angle;       // the rotation, reset after a choice carried out
  };
  const Case cases[] = {
      {0, S_OK, 50, 2, true, 0},  {1, S_OK, 50, 2, true, 0},   {2, S_OK, 70, 2, true, 0},
      {3, S_OK, 50, 1, false, 0}, {4, S_OK, 50, 1, false, 0}, {7, 0x2FFFF, 70, 1, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    plugins("[tabdlg]\r\nSteps=set:0x10001:70\r\nReturnCode=" + std::to_string(c.code) + "\r\n");
    ASSERT_NE(hub(), nullptr);
    ASSERT_EQ(set(Osprey_SettingID_RotateAngle, 10), S_OK);
    clear_log();
    EXPECT_EQ(show(0), c.result);
    EXPECT_EQ(get(Osprey_SettingID_Brightness), c.brightness);
    EXPECT_EQ(count_of(log(), "command 1"), c.pages);
    EXPECT_EQ(board_value(whelk_, 0x800B) != 0, c.image_kept);
    EXPECT_EQ(get(Osprey_SettingID_RotateAngle), c.angle);
    EXPECT_EQ(get(Osprey_SettingID_DialogReturnCode), c.code);
    hub_->Terminate();
    hub_->Release();
    hub_ = nullptr;
    EXPECT_EQ(ZPM_ProcessDestroy(whelk_), 0);
    whelk_ = 0;
  }
}

TEST_F(HubShow, TheFrontOfADuplexSheetPushesItsImageOrFlushesTheBack) {
  struct Case {
    LONG code;
    std::vector<std::string> board;  // sets that must be among the board's calls
  };
  const Case cases[] = {
      {0, {"set 080d 0 0 4", "set 081a 0 1 4"}},  // the second pass is of type 2
      {1, {"set 080d 0 0 4", "set 081a 0 1 4"}},
      {3, {"set 0821 0 1 4"}},
      {4, {"set 0821 0 1 4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    script("[Page]\r\nWidth=64\r\nHeight=32\r\n[Values]\r\nbDuplex=1\r\nbScanFrontSide=1\r\n");
    plugins("[tabdlg]\r\nReturnCode=" + std::to_string(c.code) + "\r\n");
    ASSERT_NE(hub(), nullptr);
    EXPECT_EQ(show(-600), S_OK);  // Contrast Out of Range: Interactive
    const std::vector<std::string> sets = log_of("set ");
    for (const std::string& line : c.board) EXPECT_TRUE(has(sets, line)) << line;
    if (c.code == 0) {
      const auto push = std::find_if(sets.begin(), sets.end(), [](const std::string& s) { return s.rfind("set 081c", 0) == 0; });
      ASSERT_NE(push, sets.end());
      EXPECT_NE(*push, "set 081c 0 0 4");  // the page's image handed back to the board
    }
    hub_->Terminate();
    hub_->Release();
    hub_ = nullptr;
    EXPECT_EQ(ZPM_ProcessDestroy(whelk_), 0);
    whelk_ = 0;
  }
}

TEST_F(HubShow, AFailingPluginEndsShowWithItsOwnResult) {
  plugins("[tabdlg]\r\nShowResult=0x80004005\r\nReturnCode=3\r\n");
  ASSERT_NE(hub(), nullptr);
  EXPECT_EQ(show(0), static_cast<HRESULT>(0x80004005));
  EXPECT_FALSE(has(plugin_log(), "tabdlg Show 4 2 3:0"));
  EXPECT_EQ(get(Osprey_SettingID_UIDisplayed), 0);
}

TEST_F(HubShow, TerminateEndsThePluginsInOrder) {
  ASSERT_NE(hub(), nullptr);
  EXPECT_EQ(hub_->Terminate(), S_OK);
  const std::vector<std::string> expected = {"viewer Terminate", "tabdlg Terminate", "autoresolve Terminate"};
  EXPECT_EQ(plugin_log(), expected);
  EXPECT_EQ(hub_->Terminate(), S_OK);  // nothing left to end
  EXPECT_EQ(plugin_log().size(), 3u);
}

// A hub initialised again after Terminate makes its plug-ins anew, so a
// Show after it reaches a live correction dialog.
TEST_F(HubShow, InitializeAfterTerminateMakesThePluginsAgain) {
  plugins("[tabdlg]\r\nReturnCode=1\r\n");
  ASSERT_NE(hub(), nullptr);
  ASSERT_EQ(hub_->Terminate(), S_OK);
  clear_plugin_log();
  EXPECT_EQ(hub_->Initialize(reinterpret_cast<IDispatch*>(static_cast<uintptr_t>(whelk_))), S_OK);
  const std::vector<std::string> made = {"viewer Initialize", "tabdlg Initialize", "autoresolve Initialize"};
  EXPECT_EQ(plugin_log(), made);
  clear_plugin_log();
  EXPECT_EQ(show(0), S_OK);
  EXPECT_TRUE(has(plugin_log(), "tabdlg Show 1 2 3:0"));
}

}  // namespace

namespace {

// The viewer program's library declares the hub's interface too: registering
// the program after the hub and removing it again leaves the interface the
// hub registered, so a plug-in still calls the hub from its own process.
TEST_F(HubShow, RemovingTheViewerProgramLeavesThePluginsCallsToTheHub) {
  std::string output;
  ASSERT_EQ(ztest::run_program({ZV_OSPREYVIEWER, "-RegServer"}, &output), 0) << output;
  ASSERT_EQ(ztest::run_program({ZV_OSPREYVIEWER, "-UnregServer"}, &output), 0) << output;
  // The test's plug-ins under the ProgIDs again (the viewer's removal took its own).
  ASSERT_EQ(ztest::run_program({ZV_OSPREY_PLUGINS, "-RegServer"}, &output), 0) << output;
  plugins("[tabdlg]\r\nSteps=get:0x18003\r\nReturnCode=1\r\n");
  ASSERT_NE(hub(), nullptr);
  EXPECT_EQ(show(0), S_OK);
  EXPECT_TRUE(has(plugin_log(), "tabdlg get 0x18003 -> 0x0 3:1")) << "the plug-in's call across processes";
}

}  // namespace
