// Bar Code Properties (dialog 5) on a session whose bar code module is the
// test support's settings module.

#include "fixture.h"
#include "image_pages/barcode_page.h"
#include "zrq/session_settings.h"
#include "zrq/testing.h"

namespace zvdlgtest {
namespace {

using namespace zvdlg::barcode;

// Puts a full set of bar code settings into the module, opens the page and checks which controls
// its rules leave enabled, what it warns about and what OK writes back. The struct holds the
// values the tests vary; its defaults are one type, a width of 20, no learning and one direction,
// so a test names just what it changes. bar_rows turns them into the module's settings, and
// open_bar installs those before the dialog loads. Failures of the engine's version read are
// injected into the session between opening it and presenting the page.
struct BarValues {
  LONG types = 0x1;
  LONG width = 20;
  LONG learn = 0;
  LONG angle = 0x1;
};

// Each row gives the setting, its kind and its limits before the value. Recognition itself is
// fixed at on, so tests that need it off click the switch.
std::vector<ZdtSetting> bar_rows(const BarValues& v) {
  return {{ZVS_bBarEnable, 5, 0, 1, 1, 1, ""},          {ZVS_bBarLearn, 5, 0, 1, 1, v.learn, ""},
          {ZVS_ufBarType, 2, 0, 0x3FF, 0x3FF, v.types, ""}, {ZVS_uBarWidth, 2, 0, 50, 0, v.width, ""},
          {ZVS_uBarHeight, 2, 15, 125, 0, 50, ""},       {ZVS_bBarRatio, 5, 0, 1, 1, 0, ""},
          {ZVS_ufBarAngle, 2, 0, 15, 15, v.angle, ""},   {ZVS_uBarPerPage, 2, 1, 64, 0, 4, ""},
          {ZVS_uBarPerLine, 2, 1, 64, 0, 2, ""},         {ZVS_uBarLength, 2, 0, 64, 0, 6, ""},
          {ZVS_ufBarQuality, 2, 1, 3, 7, 2, ""},         {ZVS_ufBarQualifiers, 2, 0, 0xFFFF, 0xFFFF, 0x1, ""}};
}

class Barcode : public DialogTest {
 protected:
  void open_bar(const BarValues& values = {}) {
    open({.chain = {"ZDTBARCD.ZPM"}});
    // The rows go in after open, because the module's handle can be asked for once the chain has
    // loaded it.
    ASSERT_EQ(SimulatedSession::set_rows(module(hBarcode), bar_rows(values)), ZERR_OK);
  }
  HWND control(HWND dialog, int id) { return ui::find_control(dialog, id); }
  bool enabled(HWND dialog, int id) { return ui::enabled(control(dialog, id)); }
  bool checked(HWND dialog, int id) { return ui::check(control(dialog, id)) == BST_CHECKED; }
  std::vector<std::string> items(HWND dialog, int id) { return ui::items(control(dialog, id)); }
};

TEST_F(Barcode, TwoTypesInUseMeanAnyWidth) {
  open_bar();
  zdtest::present(session(), 5, [&](HWND d) {
    // Bit 0x1 of the type setting is shown as Code 39, and the width of 20 keeps "Any Width"
    // unchecked.
    EXPECT_EQ(items(d, kInUse), std::vector<std::string>{"Code 39 (3 of 9)"});
    EXPECT_FALSE(checked(d, kAnyWidth));
    EXPECT_TRUE(enabled(d, kWidthEdit));
    ASSERT_TRUE(ui::select(control(d, kAvailable), "Code 128"));
    ui::click(control(d, kAdd));
    EXPECT_EQ(items(d, kInUse), (std::vector<std::string>{"Code 39 (3 of 9)", "Code 128"}));
    EXPECT_TRUE(checked(d, kAnyWidth));
    // "Any Width" is disabled along with the width it replaces, so it cannot be unchecked while
    // two types are in use.
    for (int id : {kWidthEdit, kWidthSpin, kWidthLabel, kAnyWidth, kRatio}) EXPECT_FALSE(enabled(d, id)) << id;
    ui::click(control(d, IDOK));
  }, {.picture = "barcode"});
  // Code 39 is 0x1 and Code 128 is 0x4, which together make 0x5.
  EXPECT_EQ(number(ZVS_ufBarType), 0x5u);
  // "Any Width" is stored as a width of 0, replacing the 20 that was loaded.
  EXPECT_EQ(number(ZVS_uBarWidth), 0u);
}

TEST_F(Barcode, AWidthOfNothingOpensAsAnyWidth) {
  open_bar({.width = 0});
  const Presentation p = zdtest::present(session(), 5, [&](HWND d) {
    EXPECT_TRUE(checked(d, kAnyWidth));
    EXPECT_FALSE(enabled(d, kWidthEdit));
    // The edit does not show the stored 0 but a usable width, which is what gets saved once "Any
    // Width" is unchecked: 0.010 inch is written as 10 thousandths.
    EXPECT_EQ(ui::text(control(d, kWidthEdit)), "0.010");
    EXPECT_EQ(ui::text(control(d, kWidthLabel)), "&Width (in):");
    ui::click(control(d, kAnyWidth));
    EXPECT_TRUE(enabled(d, kWidthEdit));
    ui::click(control(d, IDOK));
  });
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_EQ(number(ZVS_uBarWidth), 10u);
}

TEST_F(Barcode, LearningLeavesOnlyTypesAndDirections) {
  open_bar({.learn = 1});
  zdtest::present(session(), 5, [&](HWND d) {
    for (int id : {kWidthEdit, kHeightEdit, kLengthEdit, kPerPageEdit, kPerLineSpin, kQuality, kPatch, kChecksum,
                   kAnyWidth, kRatio}) {
      EXPECT_FALSE(enabled(d, id)) << id;
    }
    for (int id : {kAvailable, kInUse, kAdd, kRemove, kAngle0, kAngle270, kLearn}) EXPECT_TRUE(enabled(d, id)) << id;
    // Ending the learning gives the other fields back at once, without closing the page.
    ui::click(control(d, kLearn));
    EXPECT_TRUE(enabled(d, kHeightEdit));
    // The recognition switch outranks learning: with it off, even the lists and the learning
    // switch are disabled.
    ui::click(control(d, kEnable));
    EXPECT_FALSE(enabled(d, kInUse)) << "recognition off";
    EXPECT_FALSE(enabled(d, kLearn));
    ui::click(control(d, IDCANCEL));
  });
}

TEST_F(Barcode, ARefusedCombinationOnlyBeeps) {
  open_bar({.types = 0x8});  // EAN cannot be read with UPC-A
  zdtest::present(session(), 5, [&](HWND d) {
    const std::vector<std::string> available = items(d, kAvailable);
    ASSERT_TRUE(ui::select(control(d, kAvailable), "UPC-A"));
    // The counter is read just before the click, so that beeps from earlier on do not count.
    const DWORD beeps = zwin_test_message_beeps(nullptr);
    ui::click(control(d, kAdd));
    EXPECT_EQ(zwin_test_message_beeps(nullptr), beeps + 1);
    EXPECT_EQ(items(d, kInUse), std::vector<std::string>{"EAN"});
    // The refused type must stay in the available list; otherwise it would be in neither list.
    EXPECT_EQ(items(d, kAvailable), available);
    ui::click(control(d, IDCANCEL));
  });
  EXPECT_TRUE(boxes_.texts().empty());
}

// OK checks before it writes: each warning keeps the dialog open.
TEST_F(Barcode, RecognitionNeedsATypeAndADirection) {
  open_bar({.types = 0x1, .angle = 0});
  // The script copies its findings into these variables because the dialog no longer exists when
  // present returns.
  bool openAfterType = false, openAfterDirection = false;
  const zdtest::Snapshot before = zdtest::snapshot(session());
  const Presentation p = zdtest::present(session(), 5, [&](HWND d) {
    ASSERT_TRUE(ui::select(control(d, kInUse), "Code 39 (3 of 9)"));
    ui::click(control(d, kRemove));
    // Neither a type nor a direction is set now, yet just the warning about the type appears: the
    // checks run in order and stop at the first that fails.
    ui::click(control(d, IDOK));
    openAfterType = ui::visible(d);
    ASSERT_TRUE(ui::select(control(d, kAvailable), "Postnet"));
    ui::click(control(d, kAdd));
    ui::click(control(d, IDOK));
    openAfterDirection = ui::visible(d);
    ui::click(control(d, kAngle90));
    // The qualifiers were loaded as 0x1; the check box adds 0x20 and must leave the other bit
    // alone, which gives 0x21.
    ui::click(control(d, kChecksum));
    ui::click(control(d, IDOK));
  });
  EXPECT_TRUE(openAfterType);
  EXPECT_TRUE(openAfterDirection);
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"Must Select Bar Code or Disable Recognition",
                                                      "Must Select Search Direction or Disable Recognition"}));
  EXPECT_EQ(p.result, ZERR_OK);
  // The list of changed settings is added to the failure messages below.
  const std::string text = zdtest::describe(zdtest::changes(before, zdtest::snapshot(session())));
  EXPECT_EQ(number(ZVS_ufBarType), 0x100u) << text;
  EXPECT_EQ(number(ZVS_ufBarAngle), 0x4u) << text;
  EXPECT_EQ(number(ZVS_ufBarQualifiers), 0x21u) << text;
}

// No bar code engine: the session answers -33 for uBarVersion. The dialog
// opens with "&Enable" disabled (still showing bBarEnable), the enabling
// rule is passed over without an error whenever it runs, and OK saves.
TEST_F(Barcode, WithoutAnEngineEnableIsDisabled) {
  // Two types would force "Any Width" if the enabling rule ran, so an unchecked box shows that it
  // was passed over.
  open_bar({.types = 0x5});
  const ZRQTestSettingReport noEngine{ZRQ_TEST_GET_STATUS, -33, 0, 0};
  // The report is set after the session is open and before the page loads, since the load is what
  // reads the version.
  zrq_test_setting_report(session(), ZVS_uBarVersion, &noEngine);
  bool openAfterLearn = false;
  const Presentation p = zdtest::present(session(), 5, [&](HWND d) {
    EXPECT_FALSE(enabled(d, kEnable));
    EXPECT_TRUE(checked(d, kEnable));
    EXPECT_TRUE(enabled(d, kLearn));
    // Two types in use, yet the rule that would force "Any Width" did not run.
    EXPECT_FALSE(checked(d, kAnyWidth));
    // This click makes the enabling rule run a second time, now outside the load, and it must not
    // close the page.
    ui::click(control(d, kLearn));
    openAfterLearn = ui::visible(d);
    ui::click(control(d, IDOK));
  }, {.picture = "barcode-without-engine"});
  ASSERT_TRUE(p.shown);
  EXPECT_TRUE(openAfterLearn);
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_TRUE(boxes_.texts().empty());
  EXPECT_EQ(number(ZVS_bBarLearn), 1u);
  EXPECT_EQ(number(ZVS_ufBarType), 0x5u);
}

// Any other failure to read the engine's version ends the load with it.
TEST_F(Barcode, AnotherFailingVersionReadEndsTheLoad) {
  open_bar();
  // Just -33 counts as a missing engine; this other status must come out of the dialog unchanged.
  const ZRQTestSettingReport failing{ZRQ_TEST_GET_STATUS, ZERR_NOT_OPEN, 0, 0};
  zrq_test_setting_report(session(), ZVS_uBarVersion, &failing);
  const Presentation p = zdtest::present(session(), 5);
  EXPECT_FALSE(p.shown);
  EXPECT_EQ(p.result, ZERR_NOT_OPEN);
}

TEST_F(Barcode, AnUnreservedSessionIsRefused) {
  // open_bar is not used because it has no way to leave the session unreserved. The rows are still
  // set, so that the missing reservation is what stops the page.
  open({.chain = {"ZDTBARCD.ZPM"}, .reserve = false});
  ASSERT_EQ(SimulatedSession::set_rows(module(hBarcode), bar_rows({})), ZERR_OK);
  const Presentation p = zdtest::present(session(), 5);
  EXPECT_FALSE(p.shown);
  EXPECT_EQ(p.result, zvdlg::kNotReserved);
}

}  // namespace
}  // namespace zvdlgtest
