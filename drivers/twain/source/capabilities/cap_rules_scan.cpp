// Rules of the capabilities carried to the scan control's codes: the
// resolution, the paper size, automatic brightness, brightness and
// contrast.

#include <cstring>
#include <iterator>
#include <vector>

#include "capabilities/cap_conversions.h"
#include "capabilities/cap_rules.h"
#include "capabilities/scan_bridge.h"
#include "link/server_link.h"

namespace zivrads::rules {

namespace {

// Resolution codes in the order the list names them.
constexpr LONG kListOrder[] = {1, 2, 4, 8, 16, 32, 64, 128, 512, 1024, 2048};

// The codes a set accepts, each for the resolutions of its window, in the
// order they are tried. Both bounds are included unless `below_high`.
struct Window {
  LONG code;
  double low, high;
  bool below_high;
};
// Neighbouring windows share a bound, and below_high settles who gets it: 190 goes to code 8 and
// 375 to code 64. Values in a gap, such as 120, belong to no window.
constexpr Window kWindows[] = {{1, 65, 85, false},     {2, 90, 110, false},   {4, 140, 160, false},
                               {512, 170, 190, true},  {8, 190, 215, false},  {16, 225, 255, false},
                               {32, 280, 320, false},  {1024, 340, 375, true}, {64, 375, 425, false},
                               {128, 550, 650, false}, {2048, 660, 800, false}};

bool in_window(const Window& w, double v) { return v >= w.low && (w.below_high ? v < w.high : v <= w.high); }

// This is also the order in which SizesList offers the sizes, after TWSS_NONE.
constexpr TW_UINT16 kSizes[] = {TWSS_A4LETTER, TWSS_B5LETTER, TWSS_USLETTER, TWSS_USLEGAL,
                                TWSS_A5,       TWSS_B4,       TWSS_B6,       TWSS_USLEDGER,
                                TWSS_A3,       TWSS_B3};

TW_UINT32 index_of(const std::vector<TW_UINT16>& items, TW_UINT16 value) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == value) return static_cast<TW_UINT32>(i);
  }
  // A value that is not in the list is reported as index 0, which in SizesList is the TWSS_NONE
  // entry.
  return 0;
}

// Brightness and contrast differ only in their properties and default.
struct Level {
  // Pointers to members let one set of functions serve both capabilities: the code getter, the
  // mask of supported codes, the setter, and the default held in the source's state.
  LONG (ScanControl::*code)();
  LONG (ScanControl::*mask)();
  void (ScanControl::*put)(LONG);
  TW_FIX32 TWAINClass::*default_value;
};
constexpr Level kBrightness{&ScanControl::ScanDensity, &ScanControl::ScanDensityCap, &ScanControl::SetScanDensity,
                            &TWAINClass::default_brightness_};
constexpr Level kContrast{&ScanControl::ScanContrast, &ScanControl::ScanContrastCap, &ScanControl::SetScanContrast,
                          &TWAINClass::default_contrast_};

void level_list(CapCall& call, const Level& level) {
  const LONG code = (call.control.*level.code)();
  // Without the percent bit in the current code there is no continuous scale to describe, so the
  // answer is a single 0 instead of a range.
  if ((code & zscan::kDensityPercent) == 0) {
    BuildOneValueFix32(call.cap, TW_FIX32{});
    return;
  }
  BuildRangeFix32(call.cap, FloatToFix32(-1000), FloatToFix32(1000), FloatToFix32(1),
                  call.state.*level.default_value, LevelToFix32(code));
}

void level_current(CapCall& call, const Level& level) {
  BuildOneValueFix32(call.cap, LevelToFix32((call.control.*level.code)()));
}

void level_default(CapCall& call, const Level& level) { BuildOneValueFix32(call.cap, call.state.*level.default_value); }

void level_set(CapCall& call, const Level& level) {
  const TW_ONEVALUE one = RequireOneValue(call, TWTY_FIX32);
  TW_FIX32 fix{};
  // Item carries the fixed-point number as raw bits, so they are copied back into a TW_FIX32 and
  // not converted as an integer.
  std::memcpy(&fix, &one.Item, sizeof fix);
  const float v = Fix32ToFloat(fix);
  // Checked before the conversion to a percentage, so the result stays between 0 and 100.
  if (v < -1000.0f || v > 1000.0f) refuse_cap(TWCC_BADVALUE, __LINE__);
  try {
    // With percentages supported, 500 becomes 25 and is written together with the percent bit.
    // Without them only values from -25 to 25, within 1.25 points of 50 %, are accepted, and they
    // select one fixed level.
    if (((call.control.*level.mask)() & zscan::kDensityPercent) != 0) {
      (call.control.*level.put)(zscan::kDensityPercent | Fix32ToPercent(v));
    } else if (v >= -25.0f && v <= 25.0f) {
      (call.control.*level.put)(zscan::kDensity5);
    } else {
      refuse_cap(TWCC_BUMMER, __LINE__);
    }
  } catch (...) {
    // Also catches the refusal raised just above and raises it again with the same condition, so
    // control errors and unsupported values look alike to the application.
    refuse_cap(TWCC_BUMMER, __LINE__);
  }
}

}  // namespace

void ResolutionList(CapCall& call) {
  const LONG supported = call.control.ScanDpiCap() & ~zscan::kDpiPanel;
  const LONG current = call.control.ScanDpi();
  std::vector<TW_FIX32> items;
  TW_UINT32 current_index = 0, default_index = 0;
  for (LONG code : kListOrder) {
    if ((supported & code) == 0) continue;
    const int dpi = DpiFromCode(code);
    // Taken before the push, when the list's size is the position this item will get. With 200 and
    // 300 supported and 300 current, the index is 1. A current or default resolution that is not
    // listed leaves its index at 0.
    if (code == current) current_index = static_cast<TW_UINT32>(items.size());
    if (dpi == call.state.default_resolution_) default_index = static_cast<TW_UINT32>(items.size());
    items.push_back(TW_FIX32{static_cast<TW_INT16>(dpi), 0});
  }
  const TW_UINT16 unit = CurrentTwainUnit(call.control);
  // Converted only after the indexes are found, because the default is compared in dots per inch.
  // The order does not change, so the indexes still hold.
  for (TW_FIX32& item : items) item = ResolutionInUnit(Fix32ToFloat(item), unit);
  BuildEnumFix32(call.cap, items, current_index, default_index);
}

void ResolutionCurrent(CapCall& call) {
  // A code that names no single resolution gives 0 here, and so an answer of 0 for inches and
  // centimetres.
  const float dpi = static_cast<float>(DpiFromCode(call.control.ScanDpi()));
  BuildOneValueFix32(call.cap, ResolutionInUnit(dpi, CurrentTwainUnit(call.control)));
}

void ResolutionDefault(CapCall& call) {
  const float dpi = static_cast<float>(call.state.default_resolution_);
  BuildOneValueFix32(call.cap, ResolutionInUnit(dpi, CurrentTwainUnit(call.control)));
}

// An enumeration is reported to the server and changes nothing.
void ResolutionSet(CapCall& call) {
  if (call.cap.ConType == TWON_ENUMERATION) {
    // The report needs a server link; without one the enumeration is passed over silently. Either
    // way the call ends without a refusal.
    if (call.server != nullptr) {
      relay_calls::BadTriplet(*call.server, DG_CONTROL, DAT_CAPABILITY, MSG_SET, static_cast<short>(call.cap.Cap));
    }
    return;
  }
  const TW_ONEVALUE one = RequireOneValue(call, TWTY_FIX32);
  TW_FIX32 fix{};
  std::memcpy(&fix, &one.Item, sizeof fix);
  double v = Fix32ToFloat(fix);
  const TW_UINT16 unit = CurrentTwainUnit(call.control);
  // In pixels a resolution has no meaning to carry over, so the set is accepted and the control
  // stays as it is.
  if (unit == TWUN_PIXELS) return;
  // The windows are in dots per inch: 118.11 per centimetre becomes about 300 and falls in the
  // window from 280 to 320.
  if (unit == TWUN_CENTIMETERS) v *= 2.54;
  const LONG supported = call.control.ScanDpiCap();
  for (const Window& w : kWindows) {
    // A window counts only if the scanner supports its code. If 300 is asked for and code 32 is
    // not supported, the set is refused; no nearby resolution is substituted.
    if ((supported & w.code) != 0 && in_window(w, v)) {
      call.control.SetScanDpi(w.code);
      return;
    }
  }
  refuse_cap(TWCC_BADVALUE, __LINE__);
}

void SizesList(CapCall& call) {
  const LONG supported = call.control.ScanSizeCap();
  // TWSS_NONE comes first and is offered whatever the scanner supports, so the list is never
  // empty.
  std::vector<TW_UINT16> items{TWSS_NONE};
  for (TW_UINT16 size : kSizes) {
    if ((supported & TwssToSizeCode(size)) != 0) items.push_back(size);
  }
  BuildEnum16(call.cap, TWTY_UINT16, items, index_of(items, SizeCodeToTwss(call.control.ScanSize())),
              index_of(items, call.state.default_size_));
}

void SizesCurrent(CapCall& call) {
  const LONG side = call.control.ScanSideMode();
  // The paper size is read with the front side selected, and the earlier side is put back before
  // the answer is built.
  call.control.SetScanSideMode(zscan::kSideFront);
  TW_UINT16 size = TWSS_NONE;
  // TWSS_NONE is answered when the application chose it or when a picking rectangle is in force,
  // even though the control still holds a paper size.
  if (call.state.current_size_ != TWSS_NONE && !PickingRectInForce(call.control)) {
    size = SizeCodeToTwss(call.control.ScanSize());
  }
  call.control.SetScanSideMode(side);
  BuildOneValue(call.cap, TWTY_UINT16, size);
}

void SizesDefault(CapCall& call) { BuildOneValue(call.cap, TWTY_UINT16, call.state.default_size_); }

void SizesSet(CapCall& call) {
  try {
    const TW_ONEVALUE one = RequireOneValue(call, TWTY_UINT16);
    if (one.Item == TWSS_NONE) {
      // Recorded only in the state: the control's paper size is not touched, and SizesCurrent
      // answers from this field first.
      call.state.current_size_ = TWSS_NONE;
      return;
    }
    // The bound is tested before the cast, which would cut 0x10003 down to 3 and accept it as
    // another size.
    const LONG code = one.Item <= 0xFFFF ? TwssToSizeCode(static_cast<TW_UINT16>(one.Item)) : 0;
    if (code == 0) refuse_cap(TWCC_BADVALUE, __LINE__);
    // A known size that the scanner lacks is passed over without a refusal or a change; a size
    // without a code is refused above.
    if ((call.control.ScanSizeCap() & code) == 0) return;
    call.control.SetScanSize(code);
    // Set after the control has taken the size, so a failing write leaves the state as it was.
    call.state.current_size_ = static_cast<TW_UINT16>(one.Item);
  } catch (...) {
    // Whatever fails above, a control error included, reaches the application as TWCC_BADVALUE.
    refuse_cap(TWCC_BADVALUE, __LINE__);
  }
}

void AutoBright(CapCall& call) {
  if (!call.state.auto_bright_available_) refuse_cap(TWCC_BADCAP, __LINE__);
  // The masked bit is turned into TRUE or FALSE, so the answer does not carry the bit's own
  // number.
  BuildOneValue(call.cap, TWTY_BOOL, (call.control.ScanDensity() & zscan::kDensityAuto) != 0 ? TRUE : FALSE);
}

void BrightnessList(CapCall& call) { level_list(call, kBrightness); }
void BrightnessCurrent(CapCall& call) { level_current(call, kBrightness); }
void BrightnessDefault(CapCall& call) { level_default(call, kBrightness); }
void BrightnessSet(CapCall& call) { level_set(call, kBrightness); }
void ContrastList(CapCall& call) { level_list(call, kContrast); }
void ContrastCurrent(CapCall& call) { level_current(call, kContrast); }
void ContrastDefault(CapCall& call) { level_default(call, kContrast); }
void ContrastSet(CapCall& call) { level_set(call, kContrast); }

}  // namespace zivrads::rules
