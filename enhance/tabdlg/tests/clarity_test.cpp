// The Clarity page on the real dialog of the plug-in class, driven through
// the platform's automation as a person would, with the hub recording what
// the class writes: the picker, the spinners, the typed boxes and the gamma
// slider, and the scale each change is previewed at.

#include <algorithm>
#include <string>
#include <vector>

#include "control_ids.h"
#include "page_support.h"
#include "tabdlg_fixture.h"
#include "win/ui/automation.h"

using namespace tabdlgtest;
namespace za = zwin::automation;
using osprey::TabDlgWindow;

namespace {

// One send of the Clarity page as the hub saw it.
struct ClaritySend {
  // One record stands for one send. A field the send did not write keeps its 0 or false, so a 0 in
  // scale or gamma can also mean that the setting was absent from that send.
  LONG brightness, contrast, gamma, scale;
  bool bool_override, contrast_override;
};

// Opens the page with known hub values and turns the hub's flat list of writes into whole sends,
// so that a test can count them and compare the values that went together.
class ClarityPage : public TabDlgTest {
 protected:
  void SetUp() override {
    // The hub gets its values before the dialog is initialized, because the tests count on the
    // page opening with brightness 40 and contrast 60.
    TabDlgTest::SetUp();
    hub_.set(Osprey_SettingID_Brightness, 40);
    hub_.set(Osprey_SettingID_Contrast, 60);
    TabDlgWindow& d = initialized();
    shown_minimized();
    d.SetWindowState(zwin::forms::vbNormal);
    d.tabdlgProperties.SetSelectedItem(1);
    za::settle();
    // Opening and switching the page may write settings too. Both records are emptied after the
    // messages have settled, so a test counts just what its own input causes.
    hub_.written.clear();
    hub_.applies = 0;
  }
  TabDlgWindow& d() { return *plugin_->dialog(); }
  // The Clarity page's sends, from the hub's writes.
  std::vector<ClaritySend> sends() const {
    std::vector<ClaritySend> out;
    for (const Written& w : hub_.written) {
      // A brightness write starts a new record and the later writes fill it. The grouping
      // therefore relies on the class writing brightness first in a send; anything written before
      // the first brightness is skipped.
      if (w.id == Osprey_SettingID_Brightness) out.push_back({w.value, 0, 0, 0, false, false});
      if (out.empty()) continue;
      if (w.id == Osprey_SettingID_Contrast) out.back().contrast = w.value;
      if (w.id == Osprey_SettingID_Sensitivity) out.back().gamma = w.value;
      if (w.id == Osprey_SettingID_RescanScaleFactor) out.back().scale = w.value;
      if (w.id == Osprey_SettingID_AutoBrightnessOverride) out.back().bool_override = w.value != 0;
      if (w.id == Osprey_SettingID_AutoContrastOverride) out.back().contrast_override = w.value != 0;
    }
    return out;
  }
  // Keeps the order of the sends, one entry for each, so the last entry is the scale the picture
  // was left at.
  std::vector<LONG> scales() const {
    std::vector<LONG> out;
    for (const ClaritySend& s : sends()) out.push_back(s.scale);
    return out;
  }
  HWND plot() { return za::find_by_class(d().ctrBrightnessContrast.control_window(), "ZwinFormSurface"); }
  HWND edit_of(zwin::forms::OleControl& box) { return za::find_by_class(box.control_window(), "Edit"); }
  std::string text(zwin::forms::OleControl& box) { return osprey::box_text(box); }
  LONG picker(DISPID id) { return d().ctrBrightnessContrast.GetLong(id); }
};

}  // namespace

TEST_F(ClarityPage, APickerPressOverridesAndSendsAtFullScale) {
  // The button stays down until the checks are done, so the one send counted here belongs to the
  // press and not to the release.
  za::mouse_down(plot(), POINT{120, 80});
  EXPECT_TRUE(osprey::g_bBrightnessOverride && osprey::g_bContrastOverride);
  const std::vector<ClaritySend> s = sends();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].scale, 100);
  EXPECT_TRUE(s[0].bool_override && s[0].contrast_override);
  // The picker's horizontal value is the contrast and its vertical value the brightness; the boxes
  // must show the same numbers as the picker.
  EXPECT_EQ(text(d().txtContrast), std::to_string(picker(osprey::kPickerX)));
  EXPECT_EQ(text(d().txtBrightness), std::to_string(picker(osprey::kPickerY)));
  EXPECT_EQ(s[0].contrast, picker(osprey::kPickerX));
  za::mouse_up(plot(), POINT{120, 80});
}

TEST_F(ClarityPage, MovesOverOneWholeValueSendOnce) {
  // The press sends once and the first move to (150, 100) sends again. The two repeated moves and
  // the release stay on the same values and add nothing, which leaves two sends and two applies.
  za::mouse_down(plot(), POINT{60, 40});
  za::mouse_move(plot(), POINT{150, 100});
  za::mouse_move(plot(), POINT{150, 100});
  za::mouse_move(plot(), POINT{150, 100});
  za::mouse_up(plot(), POINT{150, 100});
  const std::vector<ClaritySend> s = sends();
  ASSERT_EQ(s.size(), 2u) << "the press and the first move";
  EXPECT_EQ(s[1].contrast, picker(osprey::kPickerX));
  EXPECT_EQ(s[1].brightness, picker(osprey::kPickerY));
  EXPECT_EQ(d().nLastContrast, picker(osprey::kPickerX));
  EXPECT_EQ(hub_.applies, 2);
}

TEST_F(ClarityPage, ADragDuringAnApplyFollowsButSendsNothing) {
  bool moved = false;
  // The hook runs inside the hub's apply, so the move reaches the dialog while the send of the
  // press is still under way. The flag keeps a further apply from moving the mouse again.
  hub_.during_apply = [&] {
    if (moved) return;
    moved = true;
    za::mouse_move(plot(), POINT{170, 30});
  };
  za::mouse_down(plot(), POINT{60, 120});
  za::mouse_up(plot(), POINT{170, 30});
  ASSERT_TRUE(moved);
  EXPECT_EQ(sends().size(), 1u) << "only the press";
  EXPECT_EQ(text(d().txtContrast), std::to_string(picker(osprey::kPickerX)));
  EXPECT_EQ(text(d().txtBrightness), std::to_string(picker(osprey::kPickerY)));
  // The last values follow the drag although they were never sent, and the release at the same
  // point adds no send either.
  EXPECT_EQ(d().nLastContrast, picker(osprey::kPickerX));
  EXPECT_EQ(d().nLastBrightness, picker(osprey::kPickerY));
}

TEST_F(ClarityPage, SpinnersStopAtTheirEnds) {
  struct Case {
    zwin::forms::UpDown* spin;
    zwin::forms::OleControl* box;
    const char* before;
    bool up;
    const char* after;
    size_t sends;
  } cases[] = {
      {&d().spinBrightness, &d().txtBrightness, "0", false, "0", 0},
      {&d().spinBrightness, &d().txtBrightness, "100", true, "100", 0},
      {&d().spinBrightness, &d().txtBrightness, "50", true, "51", 1},
      {&d().spinContrast, &d().txtContrast, "50", false, "49", 1},
      {&d().spinGamma, &d().txtGamma, "-100", false, "-100", 0},
      {&d().spinGamma, &d().txtGamma, "100", true, "100", 0},
      {&d().spinGamma, &d().txtGamma, "7", true, "8", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spin->Name() + " " + c.before + (c.up ? " up" : " down"));
    // Each row starts from its own text. The old settings are reset and the writes cleared
    // afterwards, so that preparing the box does not count as a send of the click.
    osprey::set_box_text(*c.box, c.before);
    d().ResetOldSettings();
    hub_.written.clear();
    RECT r{};
    GetClientRect(c.spin->hwnd(), &r);
    // The upper half of the spinner counts up and the lower half down. The click lands in the
    // middle of a half: at a height of 20, y is 5 for up and 15 for down.
    za::click_at(c.spin->hwnd(), POINT{r.right / 2, c.up ? r.bottom / 4 : r.bottom * 3 / 4});
    EXPECT_EQ(text(*c.box), c.after);
    EXPECT_EQ(sends().size(), c.sends);
  }
  // These are left over from the last gamma row (7 to 8) and the contrast row (50 to 49): the
  // slider and the picker follow the spinners.
  EXPECT_EQ(d().sliderGamma.Value(), 8);
  EXPECT_EQ(picker(osprey::kPickerX), 49);
}

TEST_F(ClarityPage, LeavingABoxAppliesIt) {
  struct Case {
    zwin::forms::OleControl* box;
    const char* typed;  // '\b' clears, '\n' is Enter
    bool leave;
    const char* shown;
    LONG brightness, contrast, gamma;
  } cases[] = {
      {&d().txtContrast, "\b", true, "50", 40, 50, 0},  // an empty contrast is the middle
      {&d().txtGamma, "12", true, "12", 40, 50, 12},
      {&d().txtGamma, "\b", true, "0", 40, 50, 0},
      {&d().txtBrightness, "\b", true, "", 0, 50, 0},  // stays empty, the picker at 0
      {&d().txtBrightness, "42\n", false, "42", 42, 50, 0},  // Enter applies as leaving does
      {&d().txtGamma, "-5\n", false, "-5", 42, 50, -5},
  };
  // The rows build on each other and their order matters. Contrast opens at 60, becomes 50 in the
  // first row and is expected as 50 in all later ones; likewise the 42 typed for brightness is
  // still expected in the gamma row after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box->Name() + " " + c.typed);
    hub_.written.clear();
    const HWND edit = edit_of(*c.box);
    ASSERT_NE(edit, 0u);
    za::type(edit, c.typed);
    // The Enter rows leave the focus in the box, so their send cannot come from leaving it.
    if (c.leave) {
      // The operator moves on to the tab strip.
      d().tabdlgProperties.SetFocus();
      za::settle();
    }
    EXPECT_EQ(text(*c.box), c.shown);
    const std::vector<ClaritySend> s = sends();
    ASSERT_FALSE(s.empty());
    // The last send is compared in all three values, which shows that applying one box also
    // carries the current values of the other two.
    EXPECT_EQ(s.back().brightness, c.brightness);
    EXPECT_EQ(s.back().contrast, c.contrast);
    EXPECT_EQ(s.back().gamma, c.gamma);
  }
  EXPECT_EQ(picker(osprey::kPickerY), 42);
  EXPECT_EQ(d().sliderGamma.Value(), -5);
}

TEST_F(ClarityPage, AFocusedBoxHasItsTextSelected) {
  za::click(edit_of(d().txtContrast));
  EXPECT_EQ(d().txtContrast.GetLong(osprey::kTextNumSelStart), 0);
  // Contrast opens as 60, so a selection from 0 of length 2 covers the whole text.
  EXPECT_EQ(d().txtContrast.GetLong(osprey::kTextNumSelLength), 2);
}

TEST_F(ClarityPage, AGammaDragPreviewsAtHalfScaleOnlyWithFastRefresh) {
  const HWND slider = d().sliderGamma.hwnd();
  RECT r{};
  GetClientRect(slider, &r);
  const int y = r.bottom / 2;
  // The full-scale pass has to come first, since the second drag takes hold of the thumb where the
  // first one dropped it, at three quarters of the width.
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "full");
    d().chkEnableFastRefresh.SetValue(fast ? 1 : 0);
    hub_.written.clear();
    // From the thumb's place (the middle at gamma 0, then where the first drag ended).
    const int from = fast ? r.right * 3 / 4 : r.right / 2;
    // On a slider 200 pixels wide the first drag runs from 100 to 150 and the second from 150 back
    // to 50.
    za::drag(slider, POINT{from, y}, POINT{fast ? r.right / 4 : r.right * 3 / 4, y});
    const std::vector<LONG> s = scales();
    ASSERT_GE(s.size(), 2u);
    if (fast) {
      EXPECT_NE(std::find(s.begin(), s.end(), 50), s.end()) << "the drag previews at 50";
      EXPECT_EQ(s.back(), 100) << "once more at full scale after the release";
      // The closing send must carry the value the thumb came to rest on, not one passed during the
      // drag.
      EXPECT_EQ(sends().back().gamma, d().sliderGamma.Value());
    } else {
      EXPECT_EQ(std::find(s.begin(), s.end(), 50), s.end()) << "no send carries 50";
    }
  }
}
