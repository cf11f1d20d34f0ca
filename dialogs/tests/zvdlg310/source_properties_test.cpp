// Source Properties (dialog 19) on the simulated session: both sides of a
// scan source, the front of a disk source, the unit switch, the threshold
// clamp, the save.

#include "fixture.h"
#include "resources/resources.h"
#include "sources/source_properties.h"
#include "zrq/session_settings.h"
#include "zrq/settings.h"

namespace zvdlgtest {
namespace {

namespace d = zvdlg::source;

class SourceProperties : public DialogTest {
 protected:
  HWND control(HWND dialog, int id) { return ui::find_control(dialog, id); }
  std::string text(HWND dialog, int id) { return ui::text(control(dialog, id)); }
  ZVPickRect rect(DWORD id) {
    ZVPickRect r{};
    ZRQ_Get(session(), id, 0, sizeof r, &r);
    return r;
  }
};

TEST_F(SourceProperties, MeasuresItsSizeInDialogUnits) {
  open();
  zdtest::present(session(), 19, [&](HWND dlg) {
    RECT units{0, 0, 282, 207}, client{};
    MapDialogRect(dlg, &units);
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, units.right);
    EXPECT_EQ(client.bottom, units.bottom);
    ui::click(control(dlg, IDCANCEL));
  }, {.picture = "source-properties"});
}

// A scan source without duplex: the back side cannot be edited, and OK
// still writes it (a copy of the front while the back side is off).
TEST_F(SourceProperties, AScanSourceWithoutDuplexStillWritesTheBackSide) {
  open();
  const ZVPickRect front{1, 100, 50, 850, 1100};
  ASSERT_EQ(ZRQ_Set(session(), ZVS_PickingRect, 0, sizeof front, reinterpret_cast<DWORD_PTR>(&front)), ZERR_OK);
  ASSERT_EQ(number(ZVS_bDuplex), 0u);
  const Presentation p = zdtest::present(session(), 19, [&](HWND dlg) {
    for (int id : {d::kBackEnabled, d::kBackTopEdit, d::kBackRotate0, d::kBackRotate270, d::kBackThreshold,
                   d::kBackThresholdEdit, d::kBackRectGroup}) {
      EXPECT_FALSE(ui::enabled(control(dlg, id))) << id;
    }
    EXPECT_TRUE(ui::enabled(control(dlg, d::kRotate90)));
    EXPECT_EQ(text(dlg, d::kBackTopEdit), "1.00");
    ui::click(control(dlg, d::kRotate90));
    ui::click(control(dlg, IDOK));
  });
  EXPECT_EQ(p.caption, "Source Properties");
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_EQ(number(ZVS_uRotationFront), 2u);
  const ZVPickRect back = rect(ZVS_PickingRectBack);
  EXPECT_EQ(std::vector<LONG>({back.unit, back.c1, back.c2, back.c3, back.c4}),
            std::vector<LONG>({1, 100, 50, 850, 1100}));
  EXPECT_EQ(number(ZVS_bBacksideEnable), 1u) << "the source can scan both sides";
}

TEST_F(SourceProperties, ADiskSourceEditsTheFrontOnly) {
  open({.diskSource = true});
  const zdtest::Snapshot before = zdtest::snapshot(session());
  const Presentation p = zdtest::present(session(), 19, [&](HWND dlg) {
    EXPECT_FALSE(ui::enabled(control(dlg, d::kBackEnabled)));
    ui::click(control(dlg, d::kRotate180));
    ui::click(control(dlg, IDOK));
  }, {.picture = "source-properties-disk"});
  ASSERT_TRUE(p.shown);
  EXPECT_EQ(p.caption, "Source Properties");
  EXPECT_EQ(p.result, ZERR_OK);
  EXPECT_EQ(zdtest::describe(zdtest::changes(before, zdtest::snapshot(session()))), "uRotationFront: 1 -> 4\n");
}

// English to pixels at 200 dpi: 1.00 inch is 200 pixels, shown as whole
// numbers of up to 7 digits.
TEST_F(SourceProperties, TheUnitSwitchConvertsAtTheSourcesResolution) {
  open();
  ASSERT_EQ(ZVSetSetting(session(), ZVS_srGet_modes_dpi, 0x8, 4), ZERR_OK);
  const ZVPickRect front{1, 100, 25, 850, 1100};
  ASSERT_EQ(ZRQ_Set(session(), ZVS_PickingRect, 0, sizeof front, reinterpret_cast<DWORD_PTR>(&front)), ZERR_OK);
  ASSERT_EQ(ZVSetSetting(session(), ZVS_bPickRectEnabled, 1, 4), ZERR_OK);
  const Presentation p = zdtest::present(session(), 19, [&](HWND dlg) {
    EXPECT_EQ(text(dlg, d::kTopEdit), "1.00");
    EXPECT_EQ(SendMessageA(control(dlg, d::kTopEdit), EM_GETLIMITTEXT, 0, 0), 7);
    ui::click(control(dlg, d::kPixels));
    EXPECT_EQ(text(dlg, d::kTopEdit), "200");
    EXPECT_EQ(text(dlg, d::kLeftEdit), "50");
    EXPECT_EQ(text(dlg, d::kWidthEdit), "1700");
    EXPECT_EQ(SendMessageA(control(dlg, d::kTopEdit), EM_GETLIMITTEXT, 0, 0), 7);
    EXPECT_EQ(zvdlg::switch_source_unit(dlg, FALSE, 3), ZERR_BAD_PARAM);
    EXPECT_EQ(text(dlg, d::kTopEdit), "200");
    ui::click(control(dlg, IDOK));
  });
  EXPECT_EQ(p.result, ZERR_OK);
  const ZVPickRect saved = rect(ZVS_PickingRect);
  EXPECT_EQ(std::vector<LONG>({saved.unit, saved.c1, saved.c2, saved.c3, saved.c4}),
            std::vector<LONG>({4, 200, 50, 1700, 2200}));
}

// A caller in centimetres sees the Metric radio and centimetres; the
// session keeps hundredths of a centimetre.
TEST_F(SourceProperties, ACallerInCentimetresSeesCentimetres) {
  open();
  const ZVPickRect front{1, 100, 0, 850, 1100};
  ASSERT_EQ(ZRQ_Set(session(), ZVS_PickingRect, 0, sizeof front, reinterpret_cast<DWORD_PTR>(&front)), ZERR_OK);
  zdtest::present(session(), 19, [&](HWND dlg) {
    EXPECT_TRUE(ui::visible(control(dlg, d::kMetric)));
    EXPECT_FALSE(ui::visible(control(dlg, d::kEnglish)));
    EXPECT_EQ(ui::check(control(dlg, d::kMetric)), BST_CHECKED);
    EXPECT_EQ(text(dlg, d::kTopEdit), "2.54");
    ui::click(control(dlg, IDOK));
  }, {.units = 2});
  const ZVPickRect saved = rect(ZVS_PickingRect);
  EXPECT_EQ(std::vector<LONG>({saved.unit, saved.c1, saved.c3, saved.c4}), std::vector<LONG>({2, 254, 2159, 2794}));
}

TEST_F(SourceProperties, AThresholdAboveTheMaximumIsClampedOnLeavingTheEdit) {
  open();
  DWORD most = 0;
  ASSERT_EQ(ZRQ_Get(session(), ZVS_dwDeleteFrontSize, -4, sizeof most, &most), ZERR_OK);
  ASSERT_EQ(ZVSetSetting(session(), ZVS_bDeleteFrontCap, 1, 4), ZERR_OK);
  ASSERT_EQ(ZVSetSetting(session(), ZVS_bDeleteFront, 1, 4), ZERR_OK);
  zdtest::present(session(), 19, [&](HWND dlg) {
    const HWND edit = control(dlg, d::kThresholdEdit);
    ASSERT_TRUE(ui::enabled(edit));
    ui::type(edit, "99999999");
    ui::tab_away(edit);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%u", most);
    std::string shown = ui::text(edit);
    shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
    EXPECT_EQ(shown, expected);
    ui::click(control(dlg, IDOK));
  });
  EXPECT_EQ(number(ZVS_dwDeleteFrontSize), most);
}

// "Extensions..." shows only for a source with an extension module.
TEST_F(SourceProperties, ExtensionsAreHiddenWithoutAnExtensionModule) {
  open();
  zdtest::present(session(), 19, [&](HWND dlg) {
    EXPECT_FALSE(ui::visible(control(dlg, d::kExtensions)));
    ui::click(control(dlg, IDCANCEL));
  });
}

// A source whose tasks are open has its extension module: the button shows
// and reaches the module (which does not know uActiveDialog and says so in
// a status box); the board the session opened stays open.
TEST_F(SourceProperties, ExtensionsReachTheSourcesExtensionModule) {
  session_ = std::make_unique<SimulatedSession>(SessionOptions{});
  give_desk_an_extension_module();
  if (HasFatalFailure()) return;
  ASSERT_EQ(session_->open(), ZERR_OK) << session_->failed_step();
  ASSERT_EQ(ZVTasksOpen(session()), ZERR_OK);
  ASSERT_NE(number(ZVS_hBRX), 0u);
  const Presentation p = zdtest::present(session(), 19, [&](HWND dlg) {
    EXPECT_TRUE(ui::visible(control(dlg, d::kExtensions)));
    ui::click(control(dlg, d::kExtensions));
    EXPECT_EQ(number(ZVS_bBoardOpen), 1u);
    ui::click(control(dlg, IDCANCEL));
  });
  EXPECT_EQ(p.result, zvdlg::kCancelled);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Bad identification parameter supplied"});
}

TEST_F(SourceProperties, AnUnreservedSessionIsRefused) {
  open({.reserve = false});
  const Presentation p = zdtest::present(session(), 19);
  EXPECT_FALSE(p.shown);
  EXPECT_EQ(p.result, zvdlg::kNotReserved);
}

}  // namespace
}  // namespace zvdlgtest
