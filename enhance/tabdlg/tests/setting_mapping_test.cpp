// ApplyDialogSetting against the recording hub: the ids, types and values
// each group writes, in order, the guard, and the decisions.

#include "tabdlg_fixture.h"

using namespace tabdlgtest;
using osprey::TabDlgWindow;

namespace {

constexpr VARTYPE kBool = VT_BOOL;
constexpr LONG kTrue = VARIANT_TRUE;
constexpr LONG kFalse = VARIANT_FALSE;

class Mapping : public TabDlgTest {
 protected:
  // Opening the dialog may itself reach the hub, so the records are emptied after the showing and
  // a test counts from its own first call.
  TabDlgWindow& active() {
    initialized();
    TabDlgWindow& d = shown_minimized();
    hub_.written.clear();
    hub_.applies = 0;
    return d;
  }
  // Sets the controls a case needs without the pages' own sends, so that
  // only the call under test reaches the hub.
  template <class Set>
  void quietly(Set set) {
    TabDlgWindow& d = *plugin_->dialog();
    // While no plugin is attached, a change of a control has nobody to go to. The plugin must be
    // attached again before the call under test.
    d.Attach(nullptr);
    set();
    d.Attach(plugin_);
  }
};

}  // namespace

// The angle is split into the nearest quarter turn and a rest in hundredths of a degree.
// Directions 1, 2, 4 and 8 are 0, 90, 180 and 270 degrees: 45.01 is 90 - 44.99, hence 2 and -4499.
// On the halfway marks 0 and 180 win: 45.00 stays at 0 with 4500, 135.00 goes to 180 with -4500,
// 225.00 stays at 180, and 315.00 goes on to a full turn.
TEST_F(Mapping, SkewAnglesSplitIntoDirectionAndRotation) {
  TabDlgWindow& d = active();
  struct Case {
    const char* caption;
    SHORT direction;
    LONG rotation;
  } cases[] = {
      {"45.00", 1, 4500},   {"45.01", 2, -4499},  {"135.00", 4, -4500}, {"225.00", 4, 4500},
      {"315.00", 1, -4500}, {"359.50", 1, -50},   {"-0.25", 1, -25},    {"270.00", 8, 0},
  };
  const VARIANT scale = short_variant(50);
  for (const Case& c : cases) {
    // The label's text is the input of the call. Neighbouring rows need different angles, because
    // an angle sent twice in a row writes nothing the second time.
    d.lblLargeAngleDeskew.SetCaption(c.caption);
    hub_.written.clear();
    apply(3, &scale);
    EXPECT_EQ(hub_.written, (std::vector<Written>{{Osprey_SettingID_RotateEnable, kBool, kTrue, ""},
                                                  {Osprey_SettingID_PolarRotateEnable, kBool, kTrue, ""},
                                                  {Osprey_SettingID_PolarRotateDir, VT_I2, c.direction, ""},
                                                  {Osprey_SettingID_RotateAngle, VT_I4, c.rotation, ""},
                                                  {Osprey_SettingID_RescanScaleFactor, VT_I2, 50, ""}}))
        << c.caption;
  }
  // The same angle again writes nothing but still applies.
  hub_.written.clear();
  const int applies = hub_.applies;
  apply(3, &scale);
  EXPECT_TRUE(hub_.written.empty());
  EXPECT_EQ(hub_.applies, applies + 1);
}

// The speckle slider runs to 32 and the hub's strength to 100, so the value sent is slider * 100 /
// 32 as a whole number: 4 gives 12.5 and is sent as 12, 3 gives 9, 32 gives 100. A filter or
// strength of 0 switches its enable setting off, yet the 0 itself is written as well.
TEST_F(Mapping, NoiseWritesFilterSpeckleAndDilation) {
  TabDlgWindow& d = active();
  struct Case {
    int filter, speckle, dilation;
    LONG despec;
  } cases[] = {{0, 4, 5, 12}, {2, 0, 9, 0}, {3, 32, 1, 100}, {1, 3, 3, 9}};
  const VARIANT scale = short_variant(100);
  for (const Case& c : cases) {
    quietly([&] {
      d.cboEnhancementFilters.SetListIndex(c.filter);
      d.sliderSpeckleRemoval.SetValue(c.speckle);
      d.sliderErosionDialation.SetValue(c.dilation);
    });
    hub_.written.clear();
    apply(2, &scale);
    EXPECT_EQ(hub_.written,
              (std::vector<Written>{{Osprey_SettingID_HdwrIPConvEnable, kBool, c.filter != 0 ? kTrue : kFalse, ""},
                                    {Osprey_SettingID_HdwrIPConvAlgo, VT_I4, c.filter, ""},
                                    {Osprey_SettingID_DespecEnable, kBool, c.despec > 0 ? kTrue : kFalse, ""},
                                    {Osprey_SettingID_Despec, VT_I4, c.despec, ""},
                                    {Osprey_SettingID_DilateEnable, kBool, kTrue, ""},
                                    {Osprey_SettingID_Dilate, VT_I4, c.dilation, ""},
                                    {Osprey_SettingID_RescanScaleFactor, VT_I2, 100, ""}}))
        << c.speckle;
  }
  // One apply for each of the four rows; the control changes made in between have added none.
  EXPECT_EQ(hub_.applies, 4);
}

TEST_F(Mapping, ClarityReadsTheTextsAndSendsTheOverrides) {
  TabDlgWindow& d = active();
  d.txtBrightness.PutString(DISPID_VALUE, "62");
  // An empty text is sent as 0, not left out.
  d.txtContrast.PutString(DISPID_VALUE, "");
  d.txtGamma.PutString(DISPID_VALUE, "-7");
  osprey::g_bContrastOverride = true;
  SHORT live = 50;
  VARIANT by_ref;
  VariantInit(&by_ref);
  // The scale comes as a reference to a short here. The hub must receive the plain VT_I2 50, so
  // the call has to follow the pointer before it writes.
  by_ref.vt = VT_I2 | VT_BYREF;
  by_ref.piVal = &live;
  apply(1, &by_ref);
  EXPECT_EQ(hub_.written, (std::vector<Written>{{Osprey_SettingID_Brightness, VT_I4, 62, ""},
                                                {Osprey_SettingID_Contrast, VT_I4, 0, ""},
                                                {Osprey_SettingID_Sensitivity, VT_I4, -7, ""},
                                                {Osprey_SettingID_RescanScaleFactor, VT_I2, 50, ""},
                                                {Osprey_SettingID_AutoBrightnessOverride, kBool, kFalse, ""},
                                                {Osprey_SettingID_AutoContrastOverride, kBool, kTrue, ""}}));
  EXPECT_EQ(hub_.applies, 1);
  // The flag is a global and outlives this test; left set, it would show up as an override in the
  // tests that follow.
  osprey::g_bContrastOverride = false;
}

TEST_F(Mapping, SwitchingAutomaticContrastOnEndsWithoutApply) {
  // The capability is stored under its own field. The setting itself stays 0, so the automatic
  // contrast is available but off when the dialog opens.
  hub_.set(Osprey_SettingID_AutoContrastEnable, 1, Osprey_SettingField_Cap);
  hub_.set(Osprey_SettingID_ContrastDetected, 77);
  hub_.set(Osprey_SettingID_Contrast, 40);
  TabDlgWindow& d = active();
  quietly([&] {
    d.chkEnableDeskew.SetValue(1);
    d.chkAutoContrast.SetValue(1);
  });
  apply(5);
  // The deskew option goes out before the switch, and the switch ends the call: the scale factor,
  // the override settings and the apply do not follow.
  EXPECT_EQ(hub_.written, (std::vector<Written>{{Osprey_SettingID_GrayscaleDeskew, kBool, kTrue, ""},
                                                {Osprey_SettingID_AutoContrastEnable, kBool, kTrue, ""}}));
  EXPECT_EQ(hub_.applies, 0);
  EXPECT_EQ(d.txtContrast.GetLong(DISPID_VALUE), 77);
  EXPECT_EQ(d.ctrBrightnessContrast.GetLong(0x6803005D), 77);
  // Off again: the contrast read when the dialog opened.
  quietly([&] { d.chkAutoContrast.SetValue(0); });
  apply(5);
  EXPECT_EQ(d.txtContrast.GetLong(DISPID_VALUE), 40);
  // Unchanged: the options are written and applied.
  hub_.written.clear();
  quietly([&] { d.chkAcceleratedScan.SetValue(1); });
  apply(5);
  // Deskew is written again because its box is still ticked from the first step. No scale was
  // passed to this call, and 100 is sent in its place.
  EXPECT_EQ(hub_.written, (std::vector<Written>{{Osprey_SettingID_GrayscaleDeskew, kBool, kTrue, ""},
                                                {Osprey_SettingID_AcceleratedScan, kBool, kTrue, ""},
                                                {Osprey_SettingID_RescanScaleFactor, VT_I2, 100, ""},
                                                {Osprey_SettingID_AutoBrightnessOverride, kBool, kFalse, ""},
                                                {Osprey_SettingID_AutoContrastOverride, kBool, kFalse, ""}}));
  // This count covers all three calls: the two that switched the automatic contrast added nothing,
  // the third added one.
  EXPECT_EQ(hub_.applies, 1);
}

TEST_F(Mapping, TheIntelligentBoxSwitchesWithoutMarkingAnOverride) {
  hub_.set(Osprey_SettingID_AutoContrastEnable, 1, Osprey_SettingField_Cap);
  hub_.set(Osprey_SettingID_ContrastDetected, 77);
  TabDlgWindow& d = active();
  // Both flags start out set, so that finding them cleared below proves that the switch resets
  // them and does not merely leave them alone.
  osprey::g_bBrightnessOverride = true;
  osprey::g_bContrastOverride = true;
  d.chkAutoContrast.SetValue(1);  // the operator's click
  // The detected contrast shown in the picker is the hub's value, not a change
  // of the operator's: nothing more is sent and nothing is marked overridden.
  EXPECT_EQ(hub_.written, (std::vector<Written>{{Osprey_SettingID_GrayscaleDeskew, kBool, kFalse, ""},
                                                {Osprey_SettingID_AutoContrastEnable, kBool, kTrue, ""}}));
  EXPECT_EQ(hub_.applies, 0);
  EXPECT_EQ(d.ctrBrightnessContrast.GetLong(0x6803005D), 77);
  EXPECT_FALSE(osprey::g_bBrightnessOverride || osprey::g_bContrastOverride);
  // The next Clarity send carries no override either.
  hub_.written.clear();
  // The click changes the contrast by hand, so this send marks the contrast as overridden again.
  // The flag that was cleared above is raised by this change alone.
  d.spinContrast.OnUpClick();
  EXPECT_EQ(hub_.writes_of(Osprey_SettingID_AutoContrastOverride),
            (std::vector<Written>{{Osprey_SettingID_AutoContrastOverride, kBool, kTrue, ""}}))
      << "a change by the operator is one";
}

// The last argument of apply selects the operation on the named profile. 2 deletes it and does not
// serialize, 0 makes the name the active one and then serializes with 0 to store, 1 serializes
// with VARIANT_TRUE to load.
TEST_F(Mapping, ProfilesDeleteStoreAndLoad) {
  TabDlgWindow& d = active();
  VARIANT name;
  VariantInit(&name);
  name.vt = VT_BSTR;
  name.bstrVal = zwin::com::bstr_from_ansi("Legal");
  apply(4, &name, 2);
  EXPECT_EQ(hub_.written, (std::vector<Written>{{Osprey_SettingID_DeleteConfigName, VT_BSTR, 0, "Legal"}}));
  EXPECT_EQ(hub_.applies, 1);
  EXPECT_TRUE(hub_.serialized.empty());
  hub_.written.clear();
  apply(4, &name, 0);
  EXPECT_EQ(hub_.written, (std::vector<Written>{{Osprey_SettingID_ConfigActive, VT_BSTR, 0, "Legal"}}));
  EXPECT_EQ(hub_.serialized, std::vector<SHORT>{0});
  // A load brings the profile's values into the dialog and applies them all.
  hub_.set(Osprey_SettingID_Brightness, 33);
  hub_.set(Osprey_SettingID_Despec, 25);
  hub_.set(Osprey_SettingID_DespecEnable, 1);
  hub_.written.clear();
  hub_.applies = 0;
  apply(4, &name, 1);
  EXPECT_EQ(hub_.serialized, (std::vector<SHORT>{0, VARIANT_TRUE}));
  EXPECT_EQ(d.txtBrightness.GetLong(DISPID_VALUE), 33);
  // The strength 25 shows as 25 * 32 / 100 = 8 on the slider, and 8 * 100 / 32 gives 25 again, so
  // the write checked next loses nothing.
  EXPECT_EQ(d.sliderSpeckleRemoval.Value(), 8);
  EXPECT_EQ(hub_.writes_of(Osprey_SettingID_Despec), (std::vector<Written>{{Osprey_SettingID_Despec, VT_I4, 25, ""}}));
  EXPECT_EQ(hub_.applies, 2) << "the whole set, then the common apply";
  EXPECT_TRUE(plugin_->dialog_active());
  VariantClear(&name);
}

// A negative tab is a decision and not a page. The codes do not run in step with the tabs, as -4
// gives 4 and -5 gives 3, and of the five only -4 applies as well.
TEST_F(Mapping, DecisionsWriteTheReturnCode) {
  active();
  struct Case {
    SHORT tab;
    SHORT code;
    int applies;
  } cases[] = {{-1, 0, 0}, {-2, 1, 0}, {-3, 2, 0}, {-4, 4, 1}, {-5, 3, 0}};
  for (const Case& c : cases) {
    hub_.written.clear();
    hub_.applies = 0;
    apply(c.tab);
    EXPECT_EQ(hub_.written, (std::vector<Written>{{Osprey_SettingID_DialogReturnCode, VT_I2, c.code, ""}})) << c.tab;
    EXPECT_EQ(hub_.applies, c.applies) << c.tab;
  }
}

TEST_F(Mapping, TheGuardDropsSettingsButNeverTheDecision) {
  initialized();
  // Not active (before a showing): nothing is written.
  apply(1, nullptr);
  // Before the first showing even a decision is dropped. The exception made for decisions further
  // down holds only while the dialog is active.
  apply(-3);
  EXPECT_TRUE(hub_.written.empty());
  EXPECT_EQ(hub_.applies, 0);
  TabDlgWindow& d = shown_minimized();
  hub_.written.clear();
  // The hub calls back while it applies: a second change writes nothing and
  // Apply does not nest.
  hub_.during_apply = [&] {
    hub_.during_apply = nullptr;
    apply(2, nullptr);
    apply(-4);  // Abort during a preview: its code, without a second Apply
  };
  const VARIANT scale = short_variant(100);
  apply(1, &scale);
  EXPECT_EQ(hub_.applies, 1);
  // This is the first setting the Noise group writes, so its absence shows that the nested call
  // was turned away before it wrote anything of the group.
  EXPECT_TRUE(hub_.writes_of(Osprey_SettingID_HdwrIPConvEnable).empty());
  EXPECT_EQ(hub_.writes_of(Osprey_SettingID_DialogReturnCode),
            (std::vector<Written>{{Osprey_SettingID_DialogReturnCode, VT_I2, 4, ""}}));
  // The flag has to fall once the outer apply returns, or later setting changes would be held off
  // as nested ones.
  EXPECT_FALSE(osprey::g_bApplying);
  // Apply Page pressed while a preview runs: the decision still arrives.
  hub_.written.clear();
  hub_.applies = 0;
  // The dialog is made visible first, so that finding it hidden at the end shows that the press
  // closed it.
  d.Show();
  hub_.during_apply = [&] {
    hub_.during_apply = nullptr;
    d.cmdOK.SetEnabled(true);
    d.cmdOK.press();
  };
  apply(2, &scale);
  EXPECT_EQ(hub_.applies, 1);
  EXPECT_EQ(hub_.writes_of(Osprey_SettingID_DialogReturnCode),
            (std::vector<Written>{{Osprey_SettingID_DialogReturnCode, VT_I2, 0, ""}}));
  EXPECT_FALSE(d.Visible());
}

// The codes are those of the decisions -3, -1, -2, -4 and -5 in turn. Only -4 applies by itself,
// so the 2 applies for cmdApply and cmdOK come from settings sent before the decision, while
// cmdCancel and cmdRetry apply nothing.
TEST_F(Mapping, TheDialogsButtonsDecideThroughTheClass) {
  TabDlgWindow& d = initialized();
  struct Case {
    zwin::forms::CommandButton* button;
    int tab;
    SHORT code;
    int applies;
  } cases[] = {{&d.cmdApply, 1, 2, 2}, {&d.cmdOK, 1, 0, 2}, {&d.cmdCancel, 2, 1, 0},
               {&d.cmdStop, 1, 4, 1},  {&d.cmdRetry, 1, 3, 0}};
  for (const Case& c : cases) {
    hub_.written.clear();
    hub_.applies = 0;
    d.tabdlgProperties.SetSelectedItem(c.tab);
    // The step passed in presses the button during the showing, and the call has to come back with
    // S_OK whichever button ended it.
    ASSERT_EQ(show_normal(0,
                          [&] {
                            c.button->SetEnabled(true);
                            c.button->press();
                          }),
              S_OK);
    EXPECT_EQ(hub_.writes_of(Osprey_SettingID_DialogReturnCode),
              (std::vector<Written>{{Osprey_SettingID_DialogReturnCode, VT_I2, c.code, ""}}))
        << c.button->Name();
    EXPECT_EQ(hub_.applies, c.applies) << c.button->Name();
  }
}
