#pragma once
// The put rules of the plain entries: what a value must satisfy before the
// entry's member takes it. An entry without a rule of its own stores any
// value. Each rule gives the error id of a refused value (0 when it takes
// it), the member left as it was: a dispatch put raises it, a load of the
// property list drops it or keeps it as its tag without raising anything.
// A failing call to the scanning engine still raises.

#include <string>

#include "object/scan_ctrl.h"
#include "settings/value_codes.h"
#include "zcl/bits.h"
#include "zctl/services.h"

namespace zscan {

// Values lo to hi, else 380.
template <LONG Lo, LONG Hi>
struct InRange {
  static LONG refusal(CZScanCtrl&, LONG value) { return value < Lo || value > Hi ? ZGERRVBINVALIDPROPERTYVALUE : 0; }
};

// A single choice: one bit inside its capability mask (0 is accepted at
// design time), else 380.
template <auto Mask>
struct OneBitOf {
  static LONG refusal(CZScanCtrl& c, LONG value) { return c.CapabilityBitRefusal(value, c.props.*Mask); }
};

// Contrast and density: with bit 0x8000 the low byte is a percentage (at
// most 100) and only the high byte is checked against the mask.
template <auto Mask>
struct PercentOrOneBitOf {
  static LONG refusal(CZScanCtrl& c, LONG argument) {
    const LONG value = argument & 0xFFFF;
    const LONG mask = static_cast<USHORT>(c.props.*Mask);
    if ((value & 0x8000) == 0) return c.CapabilityBitRefusal(value, mask);
    if ((value & 0xFF) > 100) return ZGERRVBINVALIDPROPERTYVALUE;
    return c.CapabilityBitRefusal(value & 0xFF00, mask);
  }
};

// A switch: TRUE needs its capability, else 20027; FALSE is always stored.
template <auto Cap>
struct SwitchOf {
  static LONG refusal(CZScanCtrl& c, LONG value) { return value != 0 && !(c.props.*Cap) ? ZGERRNOTCAPABLE : 0; }
};

// Values lo to hi or lo2 to hi2, else 380.
template <LONG Lo, LONG Hi, LONG Lo2, LONG Hi2>
struct InRanges {
  static LONG refusal(CZScanCtrl&, LONG value) {
    return (value < Lo || value > Hi) && (value < Lo2 || value > Hi2) ? ZGERRVBINVALIDPROPERTYVALUE : 0;
  }
};

// An option family's enable switch: TRUE needs the family's capability
// while a device is reserved (20027); before that any value is stored.
template <auto Cap>
struct EnableOf {
  static LONG refusal(CZScanCtrl& c, LONG value) {
    return value != 0 && !(c.props.*Cap) && c.IsReserved() ? ZGERRNOTCAPABLE : 0;
  }
};

// A zoom factor: inside the range Action 11 read, else 380.
struct ZoomFactor {
  static LONG refusal(CZScanCtrl& c, LONG value) {
    return value < c.props.FujitsuIPCZoomFactorMin || value > c.props.FujitsuIPCZoomFactorMax
               ? ZGERRVBINVALIDPROPERTYVALUE
               : 0;
  }
};

// The capability of a scan setting of the session, read at each put.
inline DWORD SessionCap(CZScanCtrl& c, DWORD id) {
  DWORD cap = 0;
  CZivraOcx::ThrowIfFailed(zctl::Services().get_cap(c.GetEngineHandle(), id, &cap, sizeof cap));
  return cap;
}

// The zoom switch takes TRUE only from a scanner capable of it; otherwise
// FALSE is stored and TRUE raises 20027.
struct ZoomSwitch {
  static LONG refusal(CZScanCtrl& c, LONG value) {
    if (SessionCap(c, 0x100E0A98) != 0) return 0;  // bFujitZoomEnable
    c.props.FujitsuIPCZoomEnable = FALSE;
    return value != 0 ? ZGERRNOTCAPABLE : 0;
  }
};

// A Kodak choice: its setting's flag (380 without one) must be inside the
// setting's capability (20027).
template <KodakCode Code, DWORD Id>
struct KodakFlag {
  static LONG refusal(CZScanCtrl& c, LONG value) {
    DWORD flag = 0;
    if (KodakToSetting(Code, value, &flag) != 0) return ZGERRVBINVALIDPROPERTYVALUE;
    return (SessionCap(c, Id) & flag) == 0 ? ZGERRNOTCAPABLE : 0;
  }
};

// The Kodak preset 0 to 17 (380) goes to the scanner as 1 to 18, which
// must lie inside the setting's live range (20027).
struct KodakPreset {
  static LONG refusal(CZScanCtrl& c, LONG value) {
    DWORD engine = 0;
    if (KodakToSetting(KodakCode::kPreset, value, &engine) != 0) return ZGERRVBINVALIDPROPERTYVALUE;
    constexpr DWORD kPresetMode = 0x100E0AF2;  // wKodakPresetMode
    SHORT low = 0;
    SHORT high = 0;
    ZivraOcxServices& api = zctl::Services();
    CZivraOcx::ThrowIfFailed(api.get(c.GetEngineHandle(), kPresetMode, -3, sizeof low, &low));
    CZivraOcx::ThrowIfFailed(api.get(c.GetEngineHandle(), kPresetMode, -4, sizeof high, &high));
    return static_cast<LONG>(engine) < low || static_cast<LONG>(engine) > high ? ZGERRNOTCAPABLE : 0;
  }
};

// Reverse polarity: TRUE needs the capability of its setting (20027).
struct KodakReverse {
  static LONG refusal(CZScanCtrl& c, LONG value) {
    return value != 0 && SessionCap(c, 0x100E0AF6) == 0 ? ZGERRNOTCAPABLE : 0;
  }
};

template <auto Field>
struct PutRule {
  template <class T>
  static LONG refusal(CZScanCtrl&, const T&) {
    return 0;
  }
};

#define ZS_PUT_RULE(name, ...) \
  template <>                   \
  struct PutRule<&ScanProperties::name> : __VA_ARGS__ {};

ZS_PUT_RULE(ActionResetMode, InRange<0, 3>)
ZS_PUT_RULE(ActiveDialog, InRange<0, 5>)
ZS_PUT_RULE(AsyncInterval, InRange<0, 20000>)
ZS_PUT_RULE(DeviceMethod, InRange<0, 1>)
ZS_PUT_RULE(ScanSideMode, InRange<0, 1>)
ZS_PUT_RULE(DeviceCache, InRange<0, 6>)
ZS_PUT_RULE(DeviceTimeout, InRange<0, 180>)
ZS_PUT_RULE(ScanCustomDevice, InRange<0, 0>)
ZS_PUT_RULE(ScanColorMode, OneBitOf<&ScanProperties::ScanColorModeCap>)
ZS_PUT_RULE(ScanDestination, OneBitOf<&ScanProperties::ScanDestinationCap>)
ZS_PUT_RULE(ScanDirection, OneBitOf<&ScanProperties::ScanDirectionCap>)
ZS_PUT_RULE(ScanDpi, OneBitOf<&ScanProperties::ScanDpiCap>)
ZS_PUT_RULE(ScanMode, OneBitOf<&ScanProperties::ScanModeCap>)
ZS_PUT_RULE(ScanSize, OneBitOf<&ScanProperties::ScanSizeCap>)
ZS_PUT_RULE(ScanSource, OneBitOf<&ScanProperties::ScanSourceCap>)
ZS_PUT_RULE(ScanContrast, PercentOrOneBitOf<&ScanProperties::ScanContrastCap>)
ZS_PUT_RULE(ScanDensity, PercentOrOneBitOf<&ScanProperties::ScanDensityCap>)
ZS_PUT_RULE(ScanDuplex, SwitchOf<&ScanProperties::ScanDuplexCap>)
ZS_PUT_RULE(ScanManualStart, SwitchOf<&ScanProperties::ScanManualStartCap>)
ZS_PUT_RULE(ScanContinuous, SwitchOf<&ScanProperties::ScanContinuousCap>)
ZS_PUT_RULE(PEBitSex, InRange<0, 2>)
ZS_PUT_RULE(PEColor, InRange<0, 2>)
ZS_PUT_RULE(HImageFormat, InRange<0, 2>)
// The scanner option families.
ZS_PUT_RULE(FujitsuIPCEnable, EnableOf<&ScanProperties::FujitsuIPCCap>)
ZS_PUT_RULE(RicohIPEnable, EnableOf<&ScanProperties::RicohIPCap>)
ZS_PUT_RULE(BHACEEnable, EnableOf<&ScanProperties::BHACECap>)
ZS_PUT_RULE(KodakATPEnable, EnableOf<&ScanProperties::KodakATPCap>)
ZS_PUT_RULE(FujitsuIPCDTCMode, InRange<0, 2>)
ZS_PUT_RULE(FujitsuIPCEmphasis, InRange<0, 4>)
ZS_PUT_RULE(FujitsuIPCVariance, InRange<0, 7>)
ZS_PUT_RULE(FujitsuIPCPreset, InRange<0, 6>)
ZS_PUT_RULE(FujitsuIPCGamma, InRange<0, 2>)
ZS_PUT_RULE(FujitsuIPCDTCCurve, InRange<0, 7>)
ZS_PUT_RULE(FujitsuIPCZoomEnable, ZoomSwitch)
ZS_PUT_RULE(FujitsuIPCZoomHFactor, ZoomFactor)
ZS_PUT_RULE(FujitsuIPCZoomVFactor, ZoomFactor)
ZS_PUT_RULE(RicohIPGamma, InRanges<0, 10, 31, 31>)
ZS_PUT_RULE(RicohIPBackTrack, InRanges<0, 7, 12, 15>)
ZS_PUT_RULE(RicohIPMatrixSelect, InRange<0, 7>)
ZS_PUT_RULE(RicohIPSPPixel, InRange<0, 3>)
ZS_PUT_RULE(RicohIPChangeRateSense, InRange<0, 3>)
ZS_PUT_RULE(RicohIPChangeRateAlgo, InRange<0, 1>)
ZS_PUT_RULE(RicohIPLowContrast, InRange<0, 100>)
ZS_PUT_RULE(RicohIPHighContrast, InRange<0, 100>)
ZS_PUT_RULE(BHACEFunction, InRange<0, 4>)
ZS_PUT_RULE(BHACESensitivity, InRange<0, 7>)
ZS_PUT_RULE(KodakATPPreset, KodakPreset)
ZS_PUT_RULE(KodakATPImageFilter, KodakFlag<KodakCode::kImageFilter, 0x100E0AF3>)
ZS_PUT_RULE(KodakATPScreening, KodakFlag<KodakCode::kScreening, 0x100E0AF7>)
ZS_PUT_RULE(KodakATPNoiseFilter, KodakFlag<KodakCode::kNoiseFilter, 0x100E0AF4>)
ZS_PUT_RULE(KodakATPReverse, KodakReverse)

#undef ZS_PUT_RULE

// Dither: 0 is always stored; any other value is one bit inside the mask,
// else 20027.
template <>
struct PutRule<&ScanProperties::ScanDither> {
  static LONG refusal(CZScanCtrl& c, LONG value) {
    if (value == 0) return 0;
    const LONG mask = static_cast<USHORT>(c.props.ScanDitherCap);
    return !ZCLOneBit(static_cast<DWORD>(value & 0xFFFF)) || (value & mask) != (value & 0xFFFF) ? ZGERRNOTCAPABLE : 0;
  }
};

// The source cannot change while the device is reserved (20012).
template <>
struct PutRule<&ScanProperties::ActiveDevice> {
  static LONG refusal(CZScanCtrl& c, LONG value) {
    return c.IsReserved() ? ZGERRDEVICEALREADYRESERVED : InRange<0, 1>::refusal(c, value);
  }
};

// The custom command is at most 160 hexadecimal digits (93).
template <>
struct PutRule<&ScanProperties::ScanCustomCmd> {
  static LONG refusal(CZScanCtrl&, const std::string& text) { return text.size() > 160 ? ZGERRVBINVALIDPATTERNSTRING : 0; }
};

// ScanBack is cleared first; TRUE needs the back side's capability, read
// from the engine at each put (20027, the value staying FALSE).
template <>
struct PutRule<&ScanProperties::ScanBack> {
  static LONG refusal(CZScanCtrl& c, LONG value) {
    c.props.ScanBack = FALSE;
    return value != 0 && !c.BackSideCapable() ? ZGERRNOTCAPABLE : 0;
  }
};

// Err takes any id and gives Error its text.
template <>
struct PutRule<&ScanProperties::Err> {
  static LONG refusal(CZScanCtrl& c, LONG id) {
    CZivraOcx::LoadErrorText(id, c.props.Error);
    return 0;
  }
};

// The document counter and image address wait while a job runs (20016).
template <>
struct PutRule<&ScanProperties::DocumentCount> {
  template <class T>
  static LONG refusal(CZScanCtrl& c, const T&) {
    return c.props.DeviceBusy ? ZGERRDEVICEBUSY : 0;
  }
};
template <>
struct PutRule<&ScanProperties::ImageAddress> : PutRule<&ScanProperties::DocumentCount> {};

// A plain entry's put once its access rule has passed: the put rule, then
// the member. The put rule's refusal comes back (0 when the member took
// the value); the property list's loads take it so.
template <auto Field, class T>
LONG TryStorePlain(CZScanCtrl& c, T value) {
  if (const LONG refused = PutRule<Field>::refusal(c, value)) return refused;
  c.props.*Field = std::move(value);
  return 0;
}

// The same for the dispatch put: a refusal is raised.
template <auto Field, class T>
void StorePlain(CZScanCtrl& c, T value) {
  CZivraOcx::ThrowErrorId(TryStorePlain<Field>(c, std::move(value)));
}

}  // namespace zscan
