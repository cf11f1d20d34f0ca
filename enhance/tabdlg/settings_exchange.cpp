// Moving settings between the hub, the class's mirror and the dialog's
// controls. Each hub read is one step: a failing read is told in a box and
// the next step runs.

#include <cmath>
#include <cstdio>

#include "control_ids.h"
#include "module_routines.h"
#include "tabdlg_plugin.h"
#include "win/com/automation.h"

namespace osprey {
namespace {

// Values come from the hub through ReadLong, ReadBool and ReadText; GetSettings and its helpers
// keep them in settings_, and SettingsToDialog copies settings_ into the controls.
// ApplyAllSettings goes the other way: control texts into settings_, settings_ to the hub, then
// the hub's Apply. SetDialogDefaults prepares ranges and the filter list before any of this.
// Errors raised by controls arrive as exceptions and are either told in a box or turned into an
// HRESULT for the caller.
constexpr const char* kGettingSettings = "while getting settings.";
constexpr const char* kSettingDefaults = "while setting TabDlg defaults.";
// Hub despeckle units per slider step: a hub value of 50 stands at slider position 50 / 3.125 =
// 16.
constexpr double kDespeckleStep = 3.125;

LONG round_even(double value) { return static_cast<LONG>(std::nearbyint(value)); }

std::string decimal(LONG value) { return std::to_string(value); }

// A number with two decimals in the locale's way.
std::string two_decimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string out = text;
  // With "," as the separator 1.25 becomes "1,25". A text without a point is left as it is.
  if (const size_t point = out.find('.'); point != std::string::npos) out.replace(point, 1, g_sDecimalSep);
  return out;
}

// The integer a text box's text converts to; a text that is no number
// raises a type mismatch.
LONG box_long(zwin::forms::OleControl& box) {
  // The variant belongs to this function and may hold a string, so it is cleared before the
  // failure test; raising first would leak it.
  VARIANT text = box.Get(DISPID_VALUE);
  VARIANT number;
  VariantInit(&number);
  const HRESULT hr = VariantChangeType(&number, &text, 0, VT_I4);
  VariantClear(&text);
  // The 13 travels as the exception's m_wCode with no m_scError, so the handlers below build
  // 0x800A0000 | 13 = 0x800A000D from it.
  if (FAILED(hr)) AfxThrowOleDispatchException(13, "Type mismatch");
  return number.lVal;
}

}  // namespace

void ClsOspreyTabDlg::ShowError(HRESULT hr, const char* context) const {
  const std::string text = ErrorMessage(hr, context);
  // Without a dialog the box has no owner window, so errors can still be told before the dialog
  // exists or after it is gone.
  MessageBoxA(dialog_ != nullptr ? dialog_->hwnd() : 0, text.c_str(), g_sProductTitle.c_str(),
              MB_OK | MB_ICONINFORMATION);
}

// Fetches one setting and converts it to a LONG. `out` is written only when both the read and the
// conversion succeed, so after a failure the mirror keeps its earlier value. A missing hub takes
// the same path as a failing read, since hr starts as kObjectNotSetError.
bool ClsOspreyTabDlg::ReadLong(LONG id, LONG& out, const char* context, LONG field) {
  HRESULT hr = kObjectNotSetError;
  VARIANT value;
  VariantInit(&value);
  if (hub_ != nullptr) hr = hub_->GetSetting(static_cast<eOsprey_SettingID>(id), 0, field, &value);
  if (SUCCEEDED(hr)) {
    VARIANT number;
    VariantInit(&number);
    hr = VariantChangeType(&number, &value, 0, VT_I4);
    if (SUCCEEDED(hr)) out = number.lVal;
  }
  // The hub may have answered with a string or an object, which is freed here on success and
  // failure alike. `number` holds a plain VT_I4 and needs no clearing.
  VariantClear(&value);
  if (FAILED(hr)) ShowError(hr, context);
  return SUCCEEDED(hr);
}

bool ClsOspreyTabDlg::ReadBool(LONG id, bool& out, const char* context, LONG field) {
  LONG value = 0;
  if (!ReadLong(id, value, context, field)) return false;
  // Any nonzero value counts as true, which covers both 1 and the automation value -1. A failed
  // read has already returned, leaving `out` untouched.
  out = value != 0;
  return true;
}

// Unlike ReadLong this shows no box: LoadProfileList takes a failing read as the end of the list.
// The varying argument is the index, not the field.
bool ClsOspreyTabDlg::ReadText(LONG id, std::string& out, LONG index) {
  if (hub_ == nullptr) return false;
  VARIANT value;
  VariantInit(&value);
  HRESULT hr = hub_->GetSetting(static_cast<eOsprey_SettingID>(id), index, 0, &value);
  if (SUCCEEDED(hr)) {
    VARIANT text;
    VariantInit(&text);
    hr = VariantChangeType(&text, &value, 0, VT_BSTR);
    if (SUCCEEDED(hr)) out = zwin::com::ansi_from_bstr(text.bstrVal);
    VariantClear(&text);
  }
  VariantClear(&value);
  return SUCCEEDED(hr);
}

// Takes the picker's deviations from the two traps. An ignored trap counts as 100, so an ignored
// contrast trap beside a brightness threshold of 20 gives 100 and 20. With both ignored, 100 and
// 100 become 0 and 0. The final test looks at the values and not at the actions, so two thresholds
// of 100 also end as 0.
void ClsOspreyTabDlg::ReadDeviations() {
  struct Trap {
    LONG id;
    LONG* deviation;
  };
  const Trap traps[] = {{Osprey_SettingID_Trap_ContrastTooLow, &settings_.contrast_deviation},
                        {Osprey_SettingID_Trap_BrightnessTooLow, &settings_.brightness_deviation}};
  for (const Trap& t : traps) {
    LONG action = 0;
    // A failing read of the action goes on as if the trap were not ignored.
    if (!ReadLong(t.id, action, kGettingSettings, Osprey_SettingField_TrapAction) ||
        action != Osprey_TrapAction_Ignore) {
      // If this read fails the deviation keeps the value it had before.
      ReadLong(t.id, *t.deviation, kGettingSettings, Osprey_SettingField_TrapThreshold);
    } else {
      *t.deviation = 100;
    }
  }
  // No band is drawn when both traps are ignored.
  if (settings_.contrast_deviation == 100 && settings_.brightness_deviation == 100) {
    settings_.contrast_deviation = 0;
    settings_.brightness_deviation = 0;
  }
}

// Asks first whether the hub is capable of each automatic, then for its state. The capability
// decides whether the check box is visible, and AutoToDialog and ApplyAllSettings rely on the
// flags stored here.
void ClsOspreyTabDlg::ReadAutoCapabilities() {
  struct Automatic {
    LONG id;
    bool* capable;
    bool* value;
    zwin::forms::CheckBox* box;
  };
  const Automatic autos[] = {
      {Osprey_SettingID_AutoContrastEnable, &settings_.auto_contrast_capable, &settings_.auto_contrast,
       &dialog_->chkAutoContrast},
      {Osprey_SettingID_AutoBrightnessEnable, &settings_.auto_brightness_capable, &settings_.auto_brightness,
       &dialog_->chkAutoDensity}};
  for (const Automatic& a : autos) {
    const bool read = ReadBool(a.id, *a.capable, kGettingSettings, Osprey_SettingField_Cap);
    // A failed capability read leaves *capable as it was, yet shows the box and still reads the
    // state. Only a definite "not capable" hides the box and forces the state to false.
    if (!read || *a.capable) {
      a.box->SetVisible(true);
      ReadBool(a.id, *a.value, kGettingSettings);
    } else {
      a.box->SetVisible(false);
      *a.value = false;
    }
  }
  // The frame disappears only when neither automatic is available.
  dialog_->fraAccuScan.SetVisible(settings_.auto_contrast_capable || settings_.auto_brightness_capable);
}

// Fills the mirror from the hub. `full` also takes the values at opening and the deviations, which
// the picker shows as its base lines and band; a call with false keeps those from the last full
// read. Since a failing read leaves its field alone, the fields that depend on another are set
// explicitly.
void ClsOspreyTabDlg::GetSettings(bool full) {
  SettingsMirror& s = settings_;
  if (full) {
    ReadLong(Osprey_SettingID_Contrast, s.contrast_at_open, kGettingSettings);
    ReadLong(Osprey_SettingID_Brightness, s.brightness_at_open, kGettingSettings);
    ReadDeviations();
  }
  ReadLong(Osprey_SettingID_Brightness, s.brightness, kGettingSettings);
  ReadLong(Osprey_SettingID_Contrast, s.contrast, kGettingSettings);
  ReadLong(Osprey_SettingID_Sensitivity, s.gamma, kGettingSettings);
  ReadBool(Osprey_SettingID_DespecEnable, s.despeckle_enable, kGettingSettings);
  LONG despeckle = 0;
  // despeckle_enable must be read before this. When enabled, 40 / 3.125 = 12.8 becomes step 13;
  // when disabled the slider value is 0 whatever the hub holds.
  if (ReadLong(Osprey_SettingID_Despec, despeckle, kGettingSettings)) {
    s.despeckle = s.despeckle_enable ? round_even(despeckle / kDespeckleStep) : 0;
  }
  ReadBool(Osprey_SettingID_HdwrIPConvEnable, s.filter_enable, kGettingSettings);
  ReadLong(Osprey_SettingID_HdwrIPConvAlgo, s.filter_algorithm, kGettingSettings);
  ReadLong(Osprey_SettingID_Dilate, s.dilation, kGettingSettings);
  // Both angles start equal, so ApplyAllSettings sends no rotation until the dialog's angle is
  // changed.
  s.skew_angle = 0;
  s.last_skew_angle = 0;
  ReadBool(Osprey_SettingID_AcceleratedScan, s.accelerated, kGettingSettings);
  ReadAutoCapabilities();
  ReadBool(Osprey_SettingID_CropCapable, s.crop_capable, kGettingSettings);
  // Cleared first, so a hub that cannot crop, or a failing read, leaves cropping off and not at a
  // stale value.
  s.crop = false;
  if (s.crop_capable) ReadBool(Osprey_SettingID_CropEnable, s.crop, kGettingSettings);
  ReadBool(Osprey_SettingID_GrayscaleDeskew, s.deskew, kGettingSettings);
  ReadLong(Osprey_SettingID_WidthDetected, s.width_detected, kGettingSettings);
  ReadLong(Osprey_SettingID_HeightDetected, s.height_detected, kGettingSettings);
  ReadLong(Osprey_SettingID_BrightnessDetected, s.brightness_detected, kGettingSettings);
  ReadLong(Osprey_SettingID_ContrastDetected, s.contrast_detected, kGettingSettings);
  ReadLong(Osprey_SettingID_AngleDetected, s.angle_detected, kGettingSettings);
  ReadLong(Osprey_SettingID_SpeckleDetected, s.speckle_detected, kGettingSettings);
  ReadLong(Osprey_SettingID_FoldDetected, s.fold_detected, kGettingSettings);
}

void ClsOspreyTabDlg::SetDialogDefaults() {
  TabDlgWindow& d = *dialog_;
  // Runs one piece of the setup and tells its failure in a box, so a control that fails does not
  // keep the later pieces from running.
  auto step = [this](auto&& body) {
    try {
      body();
    } catch (const COleDispatchException& e) {
      // m_scError holds a complete HRESULT when set; otherwise the 16-bit error number is placed
      // in the 0x800A0000 range.
      ShowError(e.m_scError != 0 ? e.m_scError : static_cast<HRESULT>(0x800A0000 | e.m_wCode), kSettingDefaults);
    } catch (const COleException& e) {
      ShowError(e.m_sc, kSettingDefaults);
    }
  };
  // The limits 0 to 100 stay for the dialog's life, while SettingsToDialog later replaces the
  // position, base lines and deviations.
  const std::pair<DISPID, LONG> picker[] = {{kPickerYLower, 0},   {kPickerYUpper, 100},   {kPickerXLower, 0},
                                            {kPickerXUpper, 100}, {kPickerY, 50},         {kPickerX, 50},
                                            {kPickerXBaseLine, 80}, {kPickerYBaseLine, 80}, {kPickerXDeviation, 10},
                                            {kPickerYDeviation, 10}};
  for (const auto& [id, value] : picker) step([&] { d.ctrBrightnessContrast.PutLong(id, value); });
  step([&] {
    d.spinBrightness.SetRange(0, 100);
    d.spinContrast.SetRange(0, 100);
    d.sliderGamma.SetRange(-100, 100);
    d.spinGamma.SetRange(-100, 100);
  });
  // Comes after SetRange, so the slider already spans -100 to 100. A text that is no number raises
  // a type mismatch, which ends this step only.
  step([&] { d.sliderGamma.SetValue(box_long(d.txtGamma)); });
  step([&] {
    // Cleared first so that a second run does not double the entries. Their order matters:
    // SettingsToDialog uses filter_algorithm as the list index, so 0 selects "None" and 3 "Image
    // cleanup".
    d.cboEnhancementFilters.Clear();
    for (const char* item : {"None", "Descreening", "Image smoothing", "Image cleanup"})
      d.cboEnhancementFilters.AddItem(item);
  });
  d.sliderSpeckleRemoval.SetValue(0);
  d.lblLargeAngleDeskew.SetCaption("0");
}

void ClsOspreyTabDlg::ClarityToDialog() {
  TabDlgWindow& d = *dialog_;
  const SettingsMirror& s = settings_;
  d.txtBrightness.PutString(DISPID_VALUE, decimal(s.brightness));
  d.txtContrast.PutString(DISPID_VALUE, decimal(s.contrast));
  // On the picker X is contrast and Y is brightness. The text boxes carry the same numbers and are
  // what ApplyAllSettings reads back.
  d.ctrBrightnessContrast.PutLong(kPickerX, s.contrast);
  d.ctrBrightnessContrast.PutLong(kPickerY, s.brightness);
  d.txtGamma.PutString(DISPID_VALUE, decimal(s.gamma));
  d.sliderGamma.SetValue(s.gamma);
}

// Must run after ClarityToDialog, because it replaces the manual values with the detected ones
// where an automatic is on. With a contrast of 50 and a detected contrast of 62, the box and the
// picker end at 62, and that text is what ApplyAllSettings takes up.
void ClsOspreyTabDlg::AutoToDialog() {
  TabDlgWindow& d = *dialog_;
  const SettingsMirror& s = settings_;
  d.chkAutoContrast.SetValue(s.auto_contrast_capable && s.auto_contrast ? 1 : 0);
  if (s.auto_contrast_capable && d.chkAutoContrast.Value() == 1) {
    d.ctrBrightnessContrast.PutLong(kPickerX, s.contrast_detected);
    d.txtContrast.PutString(DISPID_VALUE, decimal(s.contrast_detected));
  }
  d.chkAutoDensity.SetValue(s.auto_brightness_capable && s.auto_brightness ? 1 : 0);
  if (s.auto_brightness_capable && d.chkAutoDensity.Value() == 1) {
    d.ctrBrightnessContrast.PutLong(kPickerY, s.brightness_detected);
    d.txtBrightness.PutString(DISPID_VALUE, decimal(s.brightness_detected));
  }
}

void ClsOspreyTabDlg::AnalysisToDialog() {
  TabDlgWindow& d = *dialog_;
  const SettingsMirror& s = settings_;
  d.lblInfoDimension.SetCaption(decimal(s.width_detected) + " x " + decimal(s.height_detected) + " pixels");
  d.lblInfoDensity.SetCaption(decimal(s.brightness_detected) + " %");
  d.lblInfoContrast.SetCaption(decimal(s.contrast_detected) + " %");
  d.lblInfoSpeckleCount.SetCaption(decimal(s.speckle_detected));
  d.lblInfoFoldedCorner.SetCaption(decimal(s.fold_detected) + " %");
  // The hub gives the angle in hundredths of a degree: 125 is shown as 1.25. \xB0 is the degree
  // sign in the Windows ANSI code page.
  d.lblInfoSkewAngle.SetCaption(two_decimals(s.angle_detected / 100.0) + " \xB0");
}

// Shows the whole mirror. An exception from any control ends the filling there and becomes the
// returned HRESULT, which LoadDialog hands on to Show; no box is raised here.
HRESULT ClsOspreyTabDlg::SettingsToDialog() {
  TabDlgWindow& d = *dialog_;
  const SettingsMirror& s = settings_;
  try {
    ClarityToDialog();
    d.sliderSpeckleRemoval.SetValue(s.despeckle);
    d.cboEnhancementFilters.SetListIndex(s.filter_algorithm);
    d.sliderErosionDialation.SetValue(s.dilation);
    float zero = 0;
    // NormalizeDecimal returns the text for the caption and stores the number in its second
    // argument, which is not needed here.
    d.lblLargeAngleDeskew.SetCaption(NormalizeDecimal("0.00", zero));
    d.sliderSmallAngleDeskew.SetValue(0);
    d.chkAcceleratedScan.SetValue(s.accelerated ? 1 : 0);
    d.chkImageCropping.SetValue(s.crop_capable && s.crop ? 1 : 0);
    d.chkEnableDeskew.SetValue(s.deskew ? 1 : 0);
    // Cropping can be chosen only together with deskew, and only on a hub capable of it.
    d.chkImageCropping.SetEnabled(d.chkEnableDeskew.Value() == 1 && s.deskew && s.crop_capable);
    d.ctrBrightnessContrast.PutLong(kPickerXBaseLine, s.contrast_at_open);
    d.ctrBrightnessContrast.PutLong(kPickerYBaseLine, s.brightness_at_open);
    d.ctrBrightnessContrast.PutLong(kPickerXDeviation, s.contrast_deviation);
    d.ctrBrightnessContrast.PutLong(kPickerYDeviation, s.brightness_deviation);
    AutoToDialog();
    AnalysisToDialog();
    // Stands last, once the controls hold the mirror's values; an exception above skips it.
    d.ResetOldSettings();
  } catch (const COleDispatchException& e) {
    return e.m_scError != 0 ? e.m_scError : static_cast<HRESULT>(0x800A0000 | e.m_wCode);
  } catch (const COleException& e) {
    return e.m_sc;
  }
  return S_OK;
}

// Takes the controls into the mirror and writes them to the hub. The three texts are converted
// before the first write, so a text that is no number returns its error with nothing sent, though
// fields converted before it already hold their new values.
HRESULT ClsOspreyTabDlg::ApplyAllSettings() {
  TabDlgWindow& d = *dialog_;
  SettingsMirror& s = settings_;
  try {
    s.brightness = box_long(d.txtBrightness);
    s.contrast = box_long(d.txtContrast);
    s.gamma = box_long(d.txtGamma);
  } catch (const COleDispatchException& e) {
    return e.m_scError != 0 ? e.m_scError : static_cast<HRESULT>(0x800A0000 | e.m_wCode);
  } catch (const COleException& e) {
    return e.m_sc;
  }
  WriteLong(Osprey_SettingID_Brightness, s.brightness);
  WriteLong(Osprey_SettingID_Contrast, s.contrast);
  WriteLong(Osprey_SettingID_Sensitivity, s.gamma);
  WriteNoise();
  float angle = 0;
  NormalizeDecimal(d.lblLargeAngleDeskew.Caption(), angle);
  // The caption is in degrees and the hub takes hundredths: 1.25 becomes 125.
  s.skew_angle = round_even(static_cast<double>(angle) * 100);
  // Rotation is switched on and sent only for an angle that differs from last_skew_angle;
  // GetSettings sets both to 0.
  if (s.skew_angle != s.last_skew_angle) {
    WriteBool(Osprey_SettingID_RotateEnable, true);
    WriteLong(Osprey_SettingID_RotateAngle, s.skew_angle);
  }
  s.deskew = d.chkEnableDeskew.Value() == 1;
  s.accelerated = d.chkAcceleratedScan.Value() == 1;
  // Settings the hub is not capable of are not written; the same holds for brightness and cropping
  // below.
  if (s.auto_contrast_capable) {
    s.auto_contrast = d.chkAutoContrast.Value() == 1;
    WriteBool(Osprey_SettingID_AutoContrastEnable, s.auto_contrast);
  }
  if (s.auto_brightness_capable) {
    s.auto_brightness = d.chkAutoDensity.Value() == 1;
    WriteBool(Osprey_SettingID_AutoBrightnessEnable, s.auto_brightness);
  }
  WriteBool(Osprey_SettingID_GrayscaleDeskew, s.deskew);
  if (s.crop_capable) {
    s.crop = d.chkImageCropping.Value() == 1;
    WriteBool(Osprey_SettingID_CropEnable, s.crop);
  }
  WriteBool(Osprey_SettingID_AcceleratedScan, s.accelerated);
  // The caller gets the result of Apply, not those of the single writes above.
  return hub_ != nullptr ? hub_->Apply() : kObjectNotSetError;
}

void ClsOspreyTabDlg::LoadProfileList() {
  TabDlgWindow& d = *dialog_;
  std::string active;
  // The active name is read before the list is cleared, so when it cannot be had the old list
  // stays.
  if (!ReadText(Osprey_SettingID_ConfigActive, active)) return;
  d.lstProfiles.Clear();
  // The position counts in 16 bits: a list that never ends stops there.
  for (LONG i = 0; i <= 0x7FFF; ++i) {
    std::string name;
    // A failing read or an empty name marks the end of the names.
    if (!ReadText(Osprey_SettingID_ConfigAllNames, name, i) || name.empty()) break;
    d.lstProfiles.AddItem(name);
    if (name == active) {
      // The hub index serves as the list row too, which holds because the list was cleared and no
      // name is skipped.
      d.lstProfiles.SetSelected(static_cast<int>(i), true);
      d.lstProfiles.SetListIndex(static_cast<int>(i));
    }
  }
  const int current = d.lstProfiles.ListIndex();
  // -1 means no current row; testing it first keeps Selected from being asked about that row.
  d.EnableProfileButtons(current != -1 && d.lstProfiles.Selected(current));
}

void ClsOspreyTabDlg::RefreshSpeckleCount() {
  // On failure ReadLong tells the error and the old count stays on show.
  if (ReadLong(Osprey_SettingID_SpeckleDetected, settings_.speckle_detected, kGettingSettings)) {
    dialog_->lblInfoSpeckleCount.SetCaption(decimal(settings_.speckle_detected));
  }
}

}  // namespace osprey
