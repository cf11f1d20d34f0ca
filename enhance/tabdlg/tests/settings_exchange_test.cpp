// The settings exchange on a showing: hub to mirror to controls, the
// deviation band from the traps, the speckle slider, the Analysis labels,
// the profile list, the automatic adjustments and failing reads.

#include "tabdlg_fixture.h"
#include "win/registry.h"

using namespace tabdlgtest;
using osprey::TabDlgWindow;

namespace {

// On the picker, X carries the contrast and Y the brightness; the deviations follow the same axes.
constexpr DISPID kPickerX = 0x6803005D;
constexpr DISPID kPickerY = 0x68030059;
constexpr DISPID kPickerXDeviation = 0x68030072;
constexpr DISPID kPickerYDeviation = 0x68030071;
constexpr DISPID kPickerXBaseLine = 0x68030074;

}  // namespace

// Action 1 means that the trap is ignored; the other actions used here, 4 and 0x10, make its
// threshold the deviation. If just one trap is ignored, its axis gets 100: contrast 4 with 30 and
// brightness 1 with 20 give 30 and 100. The ignored threshold of 20 is not used. With both
// ignored, both are 0.
TEST_F(TabDlgTest, DeviationsComeFromTheTraps) {
  TabDlgWindow& d = initialized();
  struct Case {
    LONG contrast_action, contrast_threshold, brightness_action, brightness_threshold;
    LONG contrast_deviation, brightness_deviation;
  } cases[] = {
      {1, 30, 1, 20, 0, 0},    // both ignored: no band
      {4, 30, 1, 20, 30, 100},
      {1, 30, 0x10, 25, 100, 25},
      {4, 30, 4, 20, 30, 20},
  };
  for (const Case& c : cases) {
    hub_.set(Osprey_SettingID_Trap_ContrastTooLow, c.contrast_action, Osprey_SettingField_TrapAction);
    hub_.set(Osprey_SettingID_Trap_ContrastTooLow, c.contrast_threshold, Osprey_SettingField_TrapThreshold);
    hub_.set(Osprey_SettingID_Trap_BrightnessTooLow, c.brightness_action, Osprey_SettingField_TrapAction);
    hub_.set(Osprey_SettingID_Trap_BrightnessTooLow, c.brightness_threshold, Osprey_SettingField_TrapThreshold);
    // The traps are read at each showing, so the new values only arrive in the settings and the
    // picker with this call.
    shown_minimized();
    EXPECT_EQ(plugin_->settings().contrast_deviation, c.contrast_deviation);
    EXPECT_EQ(plugin_->settings().brightness_deviation, c.brightness_deviation);
    EXPECT_EQ(d.ctrBrightnessContrast.GetLong(kPickerXDeviation), c.contrast_deviation);
    EXPECT_EQ(d.ctrBrightnessContrast.GetLong(kPickerYDeviation), c.brightness_deviation);
  }
}

TEST_F(TabDlgTest, TheHubsValuesFillTheControls) {
  TabDlgWindow& d = initialized();
  hub_.set(Osprey_SettingID_Brightness, 61);
  hub_.set(Osprey_SettingID_Contrast, 44);
  hub_.set(Osprey_SettingID_Sensitivity, -12);
  hub_.set(Osprey_SettingID_HdwrIPConvAlgo, 2);
  hub_.set(Osprey_SettingID_Dilate, 7);
  hub_.set(Osprey_SettingID_AcceleratedScan, 1);
  hub_.set(Osprey_SettingID_GrayscaleDeskew, 1);
  hub_.set(Osprey_SettingID_CropCapable, 1);
  hub_.set(Osprey_SettingID_CropEnable, 1);
  hub_.set(Osprey_SettingID_WidthDetected, 2550);
  hub_.set(Osprey_SettingID_HeightDetected, 3300);
  hub_.set(Osprey_SettingID_BrightnessDetected, 52);
  hub_.set(Osprey_SettingID_ContrastDetected, 71);
  hub_.set(Osprey_SettingID_AngleDetected, 123);
  hub_.set(Osprey_SettingID_SpeckleDetected, 9);
  hub_.set(Osprey_SettingID_FoldDetected, 3);
  shown_minimized();
  EXPECT_EQ(d.txtBrightness.GetLong(DISPID_VALUE), 61);
  EXPECT_EQ(d.txtContrast.GetLong(DISPID_VALUE), 44);
  EXPECT_EQ(d.ctrBrightnessContrast.GetLong(kPickerX), 44);
  EXPECT_EQ(d.ctrBrightnessContrast.GetLong(kPickerY), 61);
  EXPECT_EQ(d.ctrBrightnessContrast.GetLong(kPickerXBaseLine), 44) << "the contrast at open";
  EXPECT_EQ(d.sliderGamma.Value(), -12);
  EXPECT_EQ(d.cboEnhancementFilters.ListIndex(), 2);
  EXPECT_EQ(d.sliderErosionDialation.Value(), 7);
  // The label for the correction starts at zero although an angle was detected; the detected one
  // appears only among the Analysis labels.
  EXPECT_EQ(d.lblLargeAngleDeskew.Caption(), "0.00");
  EXPECT_EQ(d.chkAcceleratedScan.Value(), 1);
  EXPECT_EQ(d.chkEnableDeskew.Value(), 1);
  EXPECT_EQ(d.chkImageCropping.Value(), 1);
  EXPECT_TRUE(d.chkImageCropping.Enabled());
  EXPECT_EQ(d.lblInfoDimension.Caption(), "2550 x 3300 pixels");
  EXPECT_EQ(d.lblInfoDensity.Caption(), "52 %");
  EXPECT_EQ(d.lblInfoContrast.Caption(), "71 %");
  EXPECT_EQ(d.lblInfoSpeckleCount.Caption(), "9");
  EXPECT_EQ(d.lblInfoFoldedCorner.Caption(), "3 %");
  // The hub gives angles in hundredths of a degree, so 123 becomes 1.23. The byte B0 is the degree
  // sign in the Windows Western code page.
  EXPECT_EQ(d.lblInfoSkewAngle.Caption(), "1.23 \xB0");
  // What the controls show is what was last sent.
  EXPECT_EQ(d.nLastBrightness, 61);
  EXPECT_EQ(d.nLastGamma, -12);
  EXPECT_EQ(d.nLastFilter, 2);
  // Neither automatic adjustment available: the Intelligent frame is hidden.
  EXPECT_FALSE(d.fraAccuScan.Visible());
  EXPECT_FALSE(d.chkAutoContrast.Visible());
  EXPECT_FALSE(plugin_->IsAutoContrastCapable());
}

// The strength is scaled down from 100 to the slider's 32 steps: 25 gives 8, 10 gives 3.2 and
// shows as 3, 100 gives 32. With the setting disabled the slider stands at 0 whatever strength the
// hub holds.
TEST_F(TabDlgTest, TheSpeckleSliderShowsTheHubsStrength) {
  TabDlgWindow& d = initialized();
  struct Case {
    LONG despec;
    LONG enabled;
    int slider;
  } cases[] = {{25, 1, 8}, {10, 1, 3}, {25, 0, 0}, {100, 1, 32}};
  for (const Case& c : cases) {
    hub_.set(Osprey_SettingID_Despec, c.despec);
    hub_.set(Osprey_SettingID_DespecEnable, c.enabled);
    shown_minimized();
    EXPECT_EQ(d.sliderSpeckleRemoval.Value(), c.slider) << c.despec << " " << c.enabled;
  }
}

TEST_F(TabDlgTest, AutomaticContrastShowsTheDetectedValue) {
  TabDlgWindow& d = initialized();
  // Two entries under one id: the Cap field says that the automatic contrast is available, the
  // plain one that it is on. The density has neither, so its box stays hidden.
  hub_.set(Osprey_SettingID_AutoContrastEnable, 1, Osprey_SettingField_Cap);
  hub_.set(Osprey_SettingID_AutoContrastEnable, 1);
  hub_.set(Osprey_SettingID_Contrast, 40);
  hub_.set(Osprey_SettingID_ContrastDetected, 66);
  shown_minimized();
  EXPECT_TRUE(d.fraAccuScan.Visible());
  EXPECT_TRUE(d.chkAutoContrast.Visible());
  EXPECT_FALSE(d.chkAutoDensity.Visible());
  EXPECT_EQ(d.chkAutoContrast.Value(), 1);
  // While the automatic contrast is on, the detected 66 takes the place of the stored 40 in the
  // text and the picker.
  EXPECT_EQ(d.txtContrast.GetLong(DISPID_VALUE), 66);
  EXPECT_EQ(d.ctrBrightnessContrast.GetLong(kPickerX), 66);
  EXPECT_TRUE(plugin_->IsAutoContrastCapable());
}

TEST_F(TabDlgTest, TheAngleLabelFollowsTheLocale) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  // The size of 2 counts the comma and its terminating null.
  RegSetValueExA(key, "sDecimal", 0, REG_SZ, reinterpret_cast<const BYTE*>(","), 2);
  RegCloseKey(key);
  // The fixture's plugin was made before the registry value was set, so it is replaced; the dialog
  // must then be initialized anew from the new one.
  plugin_->Release();
  plugin_ = new osprey::ClsOspreyTabDlg();  // the separator is taken when the class is made
  TabDlgWindow& d = initialized();
  hub_.set(Osprey_SettingID_AngleDetected, -250);
  shown_minimized();
  EXPECT_EQ(d.lblInfoSkewAngle.Caption(), "-2,50 \xB0");
  EXPECT_EQ(d.lblLargeAngleDeskew.Caption(), "0,00");
  // The typed angle is read with the same separator: "12,5" is 12.5 degrees, below 45, and goes
  // out as a rotation of 1250 with no quarter turn.
  d.lblLargeAngleDeskew.SetCaption("12,5");
  hub_.written.clear();
  const VARIANT scale = short_variant(100);
  apply(3, &scale);
  EXPECT_EQ(hub_.writes_of(Osprey_SettingID_RotateAngle),
            (std::vector<Written>{{Osprey_SettingID_RotateAngle, VT_I4, 1250, ""}}));
  // The order matters: the separator is read again only after the key is gone, or the comma would
  // stay in force for later tests.
  RegDeleteKeyA(HKEY_CURRENT_USER, "Control Panel\\International");
  osprey::InitDecimalSeparator();
}

TEST_F(TabDlgTest, TheProfileListSelectsTheActiveProfile) {
  TabDlgWindow& d = initialized();
  hub_.profiles = {"Default settings", "Legal", "Photos"};
  hub_.texts[Osprey_SettingID_ConfigActive] = "Legal";
  shown_minimized();
  ASSERT_EQ(d.lstProfiles.ListCount(), 3);
  EXPECT_EQ(d.lstProfiles.List(2), "Photos");
  EXPECT_TRUE(d.lstProfiles.Selected(1));
  EXPECT_FALSE(d.lstProfiles.Selected(0));
  EXPECT_TRUE(d.cmdLoadProfile.Enabled() && d.cmdSaveProfile.Enabled() && d.cmdRemoveProfile.Enabled());
  // No active profile among them: the buttons are disabled.
  hub_.texts[Osprey_SettingID_ConfigActive] = "Gone";
  plugin_->Show(Osprey_ShowMode_Hide, 2, long_variant(0));
  shown_minimized();
  // Still three and not six: a new showing replaces the entries and does not append to them.
  EXPECT_EQ(d.lstProfiles.ListCount(), 3);
  EXPECT_FALSE(d.cmdLoadProfile.Enabled());
  // A failing read ends the list quietly; the list keeps what it had.
  hub_.failing[Osprey_SettingID_ConfigActive] = E_FAIL;
  boxes_.clear();
  shown_minimized();
  EXPECT_EQ(d.lstProfiles.ListCount(), 3);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(TabDlgTest, AFailingReadIsToldAndTheShowingGoesOn) {
  TabDlgWindow& d = initialized();
  hub_.failing[Osprey_SettingID_Brightness] = E_FAIL;
  hub_.set(Osprey_SettingID_Contrast, 45);
  shown_minimized(Osprey_SettingID_Trap_ContrastTooLow);
  // Read twice: once for the picker's base line, once for the value.
  ASSERT_EQ(boxes_.size(), 2u);
  // The number is E_FAIL, 0x80004005, written as a signed decimal.
  EXPECT_EQ(boxes_[0], "Clearvane: Error (-2147467259): Automation error\r\nwhile getting settings.");
  // The reads after the failed one still take place, so the contrast and the status text arrive as
  // usual.
  EXPECT_EQ(d.txtContrast.GetLong(DISPID_VALUE), 45);
  EXPECT_EQ(d.StatusBar.PanelText(1), "Status: Contrast Out of Range");
  // After an apply, the speckle count is read again; a failure there is told too.
  hub_.set(Osprey_SettingID_SpeckleDetected, 17);
  const VARIANT scale = short_variant(100);
  apply(1, &scale);
  EXPECT_EQ(d.lblInfoSpeckleCount.Caption(), "17");
  // The low word of this code, 0x000D, is the 13 in the message; the upper half marks it as a
  // control error.
  hub_.failing[Osprey_SettingID_SpeckleDetected] = static_cast<HRESULT>(0x800A000D);
  boxes_.clear();
  apply(1, &scale);
  // Brightness is still listed as failing, yet only one box appears: after an apply the speckle
  // count is read again, but not the brightness.
  EXPECT_EQ(boxes_, std::vector<std::string>{"Clearvane: Error (13): Type mismatch\r\nwhile getting settings."});
}
