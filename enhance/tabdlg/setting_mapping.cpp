// ApplyDialogSetting: the one path by which the dialog changes the hub.
// Each group reads its controls, keeps the values in the mirror, writes the
// hub settings and has the hub process the page again. A step that fails
// is passed over and the next one runs.

#include <cctype>
#include <cmath>
#include <limits>

#include "control_ids.h"
#include "module_routines.h"
#include "page_support.h"
#include "tabdlg_plugin.h"
#include "win/com/automation.h"

namespace osprey {
namespace {

constexpr double kDespeckleStep = 3.125;

// The leading number of a text, as a program reads one: blanks, a sign,
// digits with one decimal point; 0 when there is none.
double leading_value(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) sign = text[i++] == '-' ? -1 : 1;
  double value = 0;
  double scale = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && scale == 0) {
      scale = 1;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        scale /= 10;
        value += (c - '0') * scale;
      }
    } else {
      break;
    }
  }
  return sign * value;
}

// Rounds halves to even; false when the value does not fit 32 bits.
bool to_long(double value, LONG& out) {
  const double r = std::nearbyint(value);
  if (!(r >= std::numeric_limits<LONG>::min() && r <= std::numeric_limits<LONG>::max())) return false;
  out = static_cast<LONG>(r);
  return true;
}

// A box's value as a whole number (halves to even); false when it cannot be read.
bool box_value(zwin::forms::OleControl& box, LONG& out) {
  std::string text;
  return read_box_text(box, text) && to_long(leading_value(text), out);
}

// The polar direction and the residual rotation of a skew angle
// (hundredths of a degree); the residual lies within 45 degrees.
std::pair<SHORT, LONG> split_angle(LONG a) {
  if (a <= 4500) return {1, a};
  if (a <= 13499) return {2, a - 9000};
  if (a <= 22500) return {4, a - 18000};
  if (a <= 31499) return {8, a - 27000};
  return {1, a - 36000};
}

struct Decision {
  SHORT tab;
  SHORT code;  // DialogReturnCode
};
constexpr Decision kDecisions[] = {{-1, 0}, {-2, 1}, {-3, 2}, {-4, 4}, {-5, 3}};

bool is_decision(SHORT tab) { return tab <= -1 && tab >= -5; }

}  // namespace

void ClsOspreyTabDlg::Write(LONG id, const VARIANT& value) {
  if (hub_ == nullptr) return;
  VARIANT copy;
  VariantInit(&copy);
  if (FAILED(VariantCopyInd(&copy, &value))) return;
  hub_->SetSetting(static_cast<eOsprey_SettingID>(id), &copy, 0, 0);
  VariantClear(&copy);
}

void ClsOspreyTabDlg::WriteLong(LONG id, LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  Write(id, v);
}

void ClsOspreyTabDlg::WriteBool(LONG id, bool value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  Write(id, v);
}

void ClsOspreyTabDlg::WriteShort(LONG id, SHORT value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I2;
  v.iVal = value;
  Write(id, v);
}

void ClsOspreyTabDlg::WriteScale(const VARIANT* scale) {
  if (scale == nullptr) {
    WriteShort(Osprey_SettingID_RescanScaleFactor, 100);
  } else {
    Write(Osprey_SettingID_RescanScaleFactor, *scale);
  }
}

void ClsOspreyTabDlg::ApplyClarity(const VARIANT* scale) {
  TabDlgWindow& d = *dialog_;
  SettingsMirror& s = settings_;
  box_value(d.txtBrightness, s.brightness);
  box_value(d.txtContrast, s.contrast);
  box_value(d.txtGamma, s.gamma);
  WriteLong(Osprey_SettingID_Brightness, s.brightness);
  WriteLong(Osprey_SettingID_Contrast, s.contrast);
  WriteLong(Osprey_SettingID_Sensitivity, s.gamma);
  WriteScale(scale);
  WriteBool(Osprey_SettingID_AutoBrightnessOverride, g_bBrightnessOverride);
  WriteBool(Osprey_SettingID_AutoContrastOverride, g_bContrastOverride);
}

void ClsOspreyTabDlg::WriteNoise() {
  TabDlgWindow& d = *dialog_;
  SettingsMirror& s = settings_;
  s.filter_algorithm = d.cboEnhancementFilters.ListIndex();
  s.filter_enable = s.filter_algorithm != 0;
  to_long(d.sliderSpeckleRemoval.Value() * kDespeckleStep, s.despeckle);
  s.despeckle_enable = s.despeckle > 0;
  s.dilation = d.sliderErosionDialation.Value();
  WriteBool(Osprey_SettingID_HdwrIPConvEnable, s.filter_enable);
  WriteLong(Osprey_SettingID_HdwrIPConvAlgo, s.filter_algorithm);
  WriteBool(Osprey_SettingID_DespecEnable, s.despeckle_enable);
  WriteLong(Osprey_SettingID_Despec, s.despeckle);
  WriteBool(Osprey_SettingID_DilateEnable, true);
  WriteLong(Osprey_SettingID_Dilate, s.dilation);
}

void ClsOspreyTabDlg::ApplyNoise(const VARIANT* scale) {
  WriteNoise();
  WriteScale(scale);
}

void ClsOspreyTabDlg::ApplySkew(const VARIANT* scale) {
  SettingsMirror& s = settings_;
  float angle = 0;
  NormalizeDecimal(dialog_->lblLargeAngleDeskew.Caption(), angle);
  if (!to_long(static_cast<double>(angle) * 100, s.skew_angle)) return;
  if (s.skew_angle == s.last_skew_angle) return;
  WriteBool(Osprey_SettingID_RotateEnable, true);
  WriteBool(Osprey_SettingID_PolarRotateEnable, true);
  const auto [direction, residual] = split_angle(s.skew_angle);
  WriteShort(Osprey_SettingID_PolarRotateDir, direction);
  WriteLong(Osprey_SettingID_RotateAngle, residual);
  WriteScale(scale);
  s.last_skew_angle = s.skew_angle;
}

void ClsOspreyTabDlg::ApplyProfile(const VARIANT* name, SHORT nAction) {
  VARIANT none;
  VariantInit(&none);
  const VARIANT& value = name != nullptr ? *name : none;
  if (nAction == 2) {
    Write(Osprey_SettingID_DeleteConfigName, value);
    return;
  }
  Write(Osprey_SettingID_ConfigActive, value);
  if (hub_ != nullptr) hub_->Serialize(nAction == 1 ? VARIANT_TRUE : VARIANT_FALSE);
  if (nAction != 1) return;
  // The loaded profile comes back into the dialog and is applied.
  GetSettings(false);
  active_ = false;
  SettingsToDialog();
  dialog_->DrawSkewBar();
  active_ = true;
  ApplyAllSettings();
}

bool ClsOspreyTabDlg::SwitchAutomatic(bool contrast) {
  TabDlgWindow& d = *dialog_;
  SettingsMirror& s = settings_;
  bool& value = contrast ? s.auto_contrast : s.auto_brightness;
  const bool checked = (contrast ? d.chkAutoContrast : d.chkAutoDensity).Value() == 1;
  if (checked == value) return false;
  value = checked;
  WriteBool(contrast ? Osprey_SettingID_AutoContrastEnable : Osprey_SettingID_AutoBrightnessEnable, checked);
  const LONG detected = contrast ? s.contrast_detected : s.brightness_detected;
  const LONG at_open = contrast ? s.contrast_at_open : s.brightness_at_open;
  const LONG shown = checked ? detected : at_open;
  // The picker reports a value put by code as the operator's change, which
  // would send the Clarity page and mark the adjustment just switched as
  // overridden: this value is the hub's, so it goes in quietly.
  const bool was_active = active_;
  const bool brightness_override = g_bBrightnessOverride;
  const bool contrast_override = g_bContrastOverride;
  active_ = false;
  try {
    (contrast ? d.txtContrast : d.txtBrightness).PutString(DISPID_VALUE, std::to_string(shown));
  } catch (const CException&) {
  }
  try {
    d.ctrBrightnessContrast.PutLong(contrast ? kPickerX : kPickerY, shown);
  } catch (const CException&) {
  }
  active_ = was_active;
  g_bBrightnessOverride = brightness_override;
  g_bContrastOverride = contrast_override;
  return true;
}

bool ClsOspreyTabDlg::ApplyOptions() {
  TabDlgWindow& d = *dialog_;
  SettingsMirror& s = settings_;
  s.deskew = d.chkEnableDeskew.Value() == 1;
  s.accelerated = d.chkAcceleratedScan.Value() == 1;
  WriteBool(Osprey_SettingID_GrayscaleDeskew, s.deskew);
  if (s.auto_contrast_capable && SwitchAutomatic(true)) return false;
  if (s.auto_brightness_capable && SwitchAutomatic(false)) return false;
  if (s.crop_capable) {
    s.crop = d.chkImageCropping.Value() == 1;
    WriteBool(Osprey_SettingID_CropEnable, s.crop);
  }
  WriteBool(Osprey_SettingID_AcceleratedScan, s.accelerated);
  WriteShort(Osprey_SettingID_RescanScaleFactor, 100);
  WriteBool(Osprey_SettingID_AutoBrightnessOverride, g_bBrightnessOverride);
  WriteBool(Osprey_SettingID_AutoContrastOverride, g_bContrastOverride);
  return true;
}

void ClsOspreyTabDlg::WriteDecision(SHORT nTab) {
  for (const Decision& d : kDecisions) {
    if (d.tab == nTab) WriteShort(Osprey_SettingID_DialogReturnCode, d.code);
  }
}

HRESULT ClsOspreyTabDlg::ApplyDialogSetting(SHORT& nTab, const VARIANT* varSetting, SHORT nAction) {
  if (!active_ || dialog_ == nullptr) return S_OK;
  // While an Apply runs, settings are dropped so that Apply never nests;
  // the operator's decision is still written, or it would be lost.
  if (g_bApplying && !is_decision(nTab)) return S_OK;
  switch (nTab) {
    case 1:
      ApplyClarity(varSetting);
      break;
    case 2:
      ApplyNoise(varSetting);
      break;
    case 3:
      ApplySkew(varSetting);
      break;
    case 4:
      ApplyProfile(varSetting, nAction);
      break;
    case 5:
      if (!ApplyOptions()) return S_OK;
      break;
    default:
      WriteDecision(nTab);
      break;
  }
  if ((is_decision(nTab) && nTab != -4) || !active_ || g_bApplying) return S_OK;
  g_bApplying = true;
  if (hub_ != nullptr) hub_->Apply();
  g_bApplying = false;
  RefreshSpeckleCount();
  return S_OK;
}

}  // namespace osprey
