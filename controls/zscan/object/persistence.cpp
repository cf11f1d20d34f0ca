// The scan control's persistent properties: one list, run against the
// container's persistence or against the control's INI file and section
// (Actions 8 and 9). The order of the groups is the order of the
// container's stream.

#include <strings.h>

#include <functional>
#include <limits>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>

#include "object/scan_ctrl.h"
#include "settings/put_rules.h"

namespace {

using zscan::ScanProperties;

enum class Kind { kShort, kLong, kBool };

// What a load does with a handler's failure besides dropping it.
enum Options : unsigned {
  kPlain = 0,
  kTagged = 1,      // its error id becomes the exchange's tag
  kZeroStored = 2,  // a loaded 0 (the scanner's own setting) is stored as it is
};

// A number exchanged in the form of its kind, carried in a long.
void PxNumber(CZivraPropExchange& px, Kind kind, LPCSTR key, LONG& value, LONG def) {
  switch (kind) {
    case Kind::kShort: {
      SHORT v = static_cast<SHORT>(value);
      px.PX_Short(key, v, static_cast<SHORT>(def));
      value = v;
      break;
    }
    case Kind::kLong:
      px.PX_Long(key, value, def);
      break;
    case Kind::kBool: {
      BOOL v = value != 0 ? TRUE : FALSE;
      px.PX_Bool(key, v, def != 0 ? TRUE : FALSE);
      value = v;
      break;
    }
  }
}

// Runs a property's handler; its failure is dropped (and, tagged, its error
// id kept as the tag: an automation error's number, 0 for anything else).
// FALSE when it failed. Kept out of line: a failure's unwinding then stops
// in this small frame instead of reading the whole property list's.
template <class F>
[[gnu::noinline]] bool Handled(CZivraPropExchange& px, unsigned options, F&& handler) {
  try {
    handler();
    return true;
  } catch (const CException& e) {
    if ((options & kTagged) != 0) px.SetTag(CZivraOcx::GetExceptionErrorCode(e));
  } catch (...) {
    if ((options & kTagged) != 0) px.SetTag(0);
  }
  return false;
}

// Stores a loaded value through its put rule. A refusal comes back as a
// value and is handled as a thrown one would be: dropped, or as the tag.
template <auto Field, class T>
void Load(CZScanCtrl& c, CZivraPropExchange& px, unsigned options, T value) {
  Handled(px, options, [&] {
    const LONG refused = zscan::TryStorePlain<Field>(c, std::move(value));
    if (refused != 0 && (options & kTagged) != 0) px.SetTag(refused & 0xFFFF);
  });
}

template <auto Field>
using FieldType = std::remove_cvref_t<decltype(std::declval<ScanProperties&>().*Field)>;

// A plain property through a temporary: loading, the put handler alone
// decides what is stored; saving, the get handler's value (its member).
template <auto Field>
void Through(CZScanCtrl& c, CZivraPropExchange& px, Kind kind, LPCSTR key, LONG def, unsigned options = kPlain) {
  using T = FieldType<Field>;
  LONG value = px.IsLoading() ? def : static_cast<LONG>(c.props.*Field);
  PxNumber(px, kind, key, value, def);
  if (!px.IsLoading()) return;
  if (value == 0 && (options & kZeroStored) != 0) {
    c.props.*Field = 0;
    return;
  }
  Load<Field>(c, px, options, static_cast<T>(value));
}

// A scanner option: loading, read straight into its member, which is then
// handed to the put handler, so that a refused value stays; every failure
// is the tag.
template <auto Field>
void StraightThenPut(CZScanCtrl& c, CZivraPropExchange& px, Kind kind, LPCSTR key, LONG def) {
  using T = FieldType<Field>;
  LONG value = static_cast<LONG>(c.props.*Field);
  PxNumber(px, kind, key, value, def);
  if (!px.IsLoading()) return;
  c.props.*Field = static_cast<T>(value);
  Load<Field>(c, px, kTagged, static_cast<T>(value));
}

template <auto Field>
void StraightThenPutText(CZScanCtrl& c, CZivraPropExchange& px, LPCSTR key) {
  std::string& member = c.props.*Field;
  px.PX_String(key, member, "");
  if (px.IsLoading()) Load<Field>(c, px, kTagged, std::string(member));
}

// A text property through its own get and put handlers (a put may give
// its refusal as a status: dropped as a raised one is).
using TextGet = std::string (CZScanCtrl::*)();

template <class Put>
void ThroughText(CZScanCtrl& c, CZivraPropExchange& px, LPCSTR key, const char* def, TextGet get, Put put) {
  std::string value = def;
  if (!px.IsLoading() && !Handled(px, kPlain, [&] { value = (c.*get)(); })) return;
  px.PX_String(key, value, def);
  if (px.IsLoading()) Handled(px, kPlain, [&] { std::invoke(put, c, value.c_str()); });
}

void ReadAndDrop(CZivraPropExchange& px, LPCSTR key) {
  std::string value;
  px.PX_String(key, value, "(default)");
}

// A whole number kept as a float: the stored integer as a float, and the
// float loaded truncated toward zero (held within a long's range).
void PxWholeAsFloat(CZivraPropExchange& px, const std::string& key, LONG& member) {
  float value = static_cast<float>(member);
  px.PX_Float(key.c_str(), value, 0.0f);
  if (!(value == value)) {
    member = 0;
  } else if (value >= 2147483648.0f) {
    member = std::numeric_limits<LONG>::max();
  } else if (value <= -2147483648.0f) {
    member = std::numeric_limits<LONG>::min();
  } else {
    member = static_cast<LONG>(value);
  }
}

void PxSideBool(CZivraPropExchange& px, const std::string& key, LONG& member) {
  BOOL value = member != 0 ? TRUE : FALSE;
  px.PX_Bool(key.c_str(), value, FALSE);
  member = value;
}

// 1. Straight into the members.
void ExchangeGeneral(CZScanCtrl& c, CZivraPropExchange& px) {
  px.PX_Short("DeviceTimeout", c.props.DeviceTimeout, 15);
  px.PX_Bool("Display", c.props.Display, TRUE);
  px.PX_Bool("hDCCreate", c.props.hDCCreate, FALSE);
  px.PX_Short("Unit", c.Unit, 0);
  px.PX_String("DialogTitle", c.m_strDialogTitle, "");
  px.PX_String("IniFileName", c.props.IniFileName, "zscan.ini");
  px.PX_String("IniSectionName", c.props.IniSectionName, "ZScan");
  px.PX_Short("DeviceCache", c.props.DeviceCache, 1);
}

constexpr const char* kSelectionKeys[] = {"DeviceEngineMaster", "DeviceEngineSlave", "ScanMake", "ScanModel"};
constexpr TextGet kSelectionGets[] = {&CZScanCtrl::GetDeviceEngineMaster, &CZScanCtrl::GetDeviceEngineSlave,
                                      &CZScanCtrl::GetScanMake, &CZScanCtrl::GetScanModel};
// Make and model give a refusal as a status.
using LoadPut = void (*)(CZScanCtrl&, LPCSTR);
constexpr LoadPut kSelectionPuts[] = {[](CZScanCtrl& c, LPCSTR t) { c.SetDeviceEngineMaster(t); },
                                      [](CZScanCtrl& c, LPCSTR t) { c.SetDeviceEngineSlave(t); },
                                      [](CZScanCtrl& c, LPCSTR t) { c.StoreScanMake(t); },
                                      [](CZScanCtrl& c, LPCSTR t) { c.StoreScanModel(t); }};

bool NoSource(const std::string& alias) { return alias.empty() || strcasecmp(alias.c_str(), "(none)") == 0; }

// 2. The device group. A reserved device keeps its selection: the container's
// keys are read and dropped, the INI file's are not read. A source fixes
// engines, make and model, so theirs are loaded only without one.
void ExchangeDeviceGroup(CZScanCtrl& c, CZivraPropExchange& px) {
  constexpr const char* kDefault = "(default)";
  const bool container = px.GetMode() == CZivraPropExchange::kContainer;
  if (px.IsLoading() && c.IsReserved()) {
    if (!container) return;
    ReadAndDrop(px, "ActiveDevice");
    ReadAndDrop(px, "DeviceAlias");
    for (const char* key : kSelectionKeys) ReadAndDrop(px, key);
    return;
  }
  Through<&ScanProperties::ActiveDevice>(c, px, Kind::kShort, "ActiveDevice", c.props.ActiveDevice);
  ThroughText(c, px, "DeviceAlias", kDefault, &CZScanCtrl::GetDeviceAlias, &CZScanCtrl::SetDeviceAlias);
  bool selection = !px.IsLoading();
  if (!selection) Handled(px, kPlain, [&] { selection = NoSource(c.GetDeviceAlias()); });
  for (size_t i = 0; i < std::size(kSelectionKeys); ++i) {
    if (selection) {
      ThroughText(c, px, kSelectionKeys[i], kDefault, kSelectionGets[i], kSelectionPuts[i]);
    } else if (container) {
      ReadAndDrop(px, kSelectionKeys[i]);
    }
  }
}

// 3. The scanner group; with the INI file only while the scanner is the
// active device.
void ExchangeScannerGroup(CZScanCtrl& c, CZivraPropExchange& px) {
  if (!c.IsScannerOnlyRelevant(px)) return;
#define ZS_THROUGH(name, kind, def, ...) Through<&ScanProperties::name>(c, px, Kind::kind, #name, def __VA_OPT__(, ) __VA_ARGS__)
  ZS_THROUGH(ScanBack, kBool, FALSE);
  ZS_THROUGH(ScanDuplex, kBool, FALSE);
  ZS_THROUGH(ScanManualStart, kBool, FALSE);
  ZS_THROUGH(ScanPad, kBool, FALSE);
  ZS_THROUGH(ScanSizePixels, kBool, FALSE);
  ZS_THROUGH(ScanContinuous, kBool, TRUE);
  ZS_THROUGH(ScanWithoutSetSettings, kBool, FALSE);
  ZS_THROUGH(ScanCustomDevice, kShort, 0);
  ZS_THROUGH(ScanMode, kShort, 2);
  ZS_THROUGH(ScanSideMode, kShort, 0);
  ZS_THROUGH(ScanStartTimeout, kShort, 10);
  ZS_THROUGH(ScanSource, kShort, 0);
  ZS_THROUGH(ScanDestination, kShort, 0);
  ZS_THROUGH(ScanDirection, kShort, 0);
  ZS_THROUGH(ScanSize, kLong, 0);
  ZS_THROUGH(ScanColorMode, kLong, 1);
  ZS_THROUGH(ScanContrast, kLong, 0, kTagged | kZeroStored);
  ZS_THROUGH(ScanDensity, kLong, 0, kTagged | kZeroStored);
  ZS_THROUGH(ScanDither, kShort, 0);
  ZS_THROUGH(ScanDpi, kLong, 8);
}

// 4. Storage.
void ExchangeStorage(CZScanCtrl& c, CZivraPropExchange& px) {
  ThroughText(c, px, "IOStgFlt", "TIFF", &CZScanCtrl::GetIOStgFlt, &CZScanCtrl::StoreIOStgFlt);
  LONG compression = 8;
  if (!px.IsLoading() && !Handled(px, kPlain, [&] { compression = c.GetIOCompression(); })) return;
  px.PX_Long("IOCompression", compression, 8);
  if (px.IsLoading()) Handled(px, kPlain, [&] { c.StoreIOCompression(compression); });
}

// 5. The device sides, straight into the per-side values.
void ExchangeSides(CZScanCtrl& c, CZivraPropExchange& px) {
  constexpr const char* kSuffix[] = {"_FRONT", "_BACK"};
  CZScanCtrl::SideCache& s = c.SideSettings;
  for (int side = 0; side < 2; ++side) {
    const std::string suffix = kSuffix[side];
    SHORT rotate = s.rotate[side];
    px.PX_Short(("DeviceRotate" + suffix).c_str(), rotate, 0);
    s.rotate[side] = rotate;
    PxSideBool(px, "DevicePickingRect" + suffix, s.pick_rect[side]);
    PxSideBool(px, "DevicePickingPixels" + suffix, s.pick_pixels[side]);
    PxWholeAsFloat(px, "DevicePickingTop" + suffix, s.top[side]);
    PxWholeAsFloat(px, "DevicePickingLeft" + suffix, s.left[side]);
    PxWholeAsFloat(px, "DevicePickingWidth" + suffix, s.width[side]);
    PxWholeAsFloat(px, "DevicePickingHeight" + suffix, s.height[side]);
    PxWholeAsFloat(px, "DeviceDelete" + suffix, s.del[side]);
    PxSideBool(px, "DeviceDeleteChecked" + suffix, s.del_checked[side]);
    PxSideBool(px, "DeviceDeleteEnabled" + suffix, s.del_enabled[side]);
  }
}

#define ZS_OPTION(name, kind, def) StraightThenPut<&ScanProperties::name>(c, px, Kind::kind, #name, def)

// 7 to 9. The option families, each when allowed.
void ExchangeFamilies(CZScanCtrl& c, CZivraPropExchange& px) {
  if (c.IsIniRelevant(px, &CZScanCtrl::OptionCap<&ScanProperties::FujitsuIPCCap>)) {
    ZS_OPTION(FujitsuIPCEnable, kBool, TRUE);
    ZS_OPTION(FujitsuIPCDTCMode, kShort, 0);
    ZS_OPTION(FujitsuIPCEmphasis, kShort, 0);
    ZS_OPTION(FujitsuIPCGradation, kBool, FALSE);
    ZS_OPTION(FujitsuIPCFiltering, kBool, FALSE);
    ZS_OPTION(FujitsuIPCVariance, kShort, 0);
    ZS_OPTION(FujitsuIPCNoise2x2, kBool, FALSE);
    ZS_OPTION(FujitsuIPCNoise3x3, kBool, FALSE);
    ZS_OPTION(FujitsuIPCNoise4x4, kBool, FALSE);
    ZS_OPTION(FujitsuIPCNoise5x5, kBool, FALSE);
    ZS_OPTION(FujitsuIPCPreset, kShort, 0);
    ZS_OPTION(FujitsuIPCZoomEnable, kBool, FALSE);
    ZS_OPTION(FujitsuIPCZoomHFactor, kShort, 100);
    ZS_OPTION(FujitsuIPCZoomVFactor, kShort, 100);
    ZS_OPTION(FujitsuIPCWhiteThreshold, kBool, FALSE);
    ZS_OPTION(FujitsuIPCGamma, kShort, 0);
    ZS_OPTION(FujitsuIPCOutline, kBool, FALSE);
    ZS_OPTION(FujitsuIPCAutoSeparate, kBool, FALSE);
    ZS_OPTION(FujitsuIPCMirror, kBool, FALSE);
    ZS_OPTION(FujitsuIPCReverseFormat, kBool, FALSE);
    ZS_OPTION(FujitsuIPCDTCCurve, kShort, 0);
    ZS_OPTION(FujitsuIPCOCRSmoothing, kBool, FALSE);
  }
  if (c.IsIniRelevant(px, &CZScanCtrl::OptionCap<&ScanProperties::RicohIPCap>)) {
    ZS_OPTION(RicohIPEnable, kBool, TRUE);
    ZS_OPTION(RicohIPGamma, kShort, 0);
    ZS_OPTION(RicohIPMatrixSelect, kShort, 0);
    ZS_OPTION(RicohIPSPPixel, kShort, 0);
    ZS_OPTION(RicohIPChangeRateSense, kShort, 0);
    ZS_OPTION(RicohIPChangeRateAlgo, kShort, 0);
    ZS_OPTION(RicohIPLowContrast, kShort, 50);
    ZS_OPTION(RicohIPHighContrast, kShort, 50);
    ZS_OPTION(RicohIPBackTrack, kShort, 0);
  }
  if (c.IsIniRelevant(px, &CZScanCtrl::OptionCap<&ScanProperties::BHACECap>)) {
    ZS_OPTION(BHACEEnable, kBool, TRUE);
    ZS_OPTION(BHACEFunction, kShort, 2);
    ZS_OPTION(BHACESensitivity, kShort, 0);
    ZS_OPTION(BHACEPanel, kBool, FALSE);
  }
}

// 10. The late part: always with the INI file; with the container only from
// version 3.1, which this control never writes.
void ExchangeLatePart(CZScanCtrl& c, CZivraPropExchange& px) {
  if (px.GetMode() == CZivraPropExchange::kContainer) {
    const DWORD version = px.GetVersion();
    if (HIWORD(version) < 3 || LOWORD(version) < 1) return;
  }
  if (c.IsIniRelevant(px, &CZScanCtrl::OptionCap<&ScanProperties::KodakATPCap>)) {
    ZS_OPTION(KodakATPEnable, kBool, TRUE);
    ZS_OPTION(KodakATPPreset, kShort, 0);
    ZS_OPTION(KodakATPImageFilter, kShort, 0);
    ZS_OPTION(KodakATPScreening, kShort, 0);
    ZS_OPTION(KodakATPNoiseFilter, kShort, 0);
    ZS_OPTION(KodakATPReverse, kBool, FALSE);
    ZS_OPTION(DocumentCount, kLong, 0);
    StraightThenPutText<&ScanProperties::ImageAddress>(c, px, "ImageAddress");
  }
  ZS_THROUGH(ActionResetMode, kShort, 0);
  ZS_THROUGH(ActiveDialog, kShort, 0);
  ZS_THROUGH(DeviceMethod, kShort, 0);
  ZS_THROUGH(HImageFormat, kShort, 0);
}

#undef ZS_OPTION
#undef ZS_THROUGH

}  // namespace

void CZScanCtrl::ExchangeProperties(CZivraPropExchange& px) {
  ExchangeGeneral(*this, px);
  ExchangeDeviceGroup(*this, px);
  ExchangeScannerGroup(*this, px);
  ExchangeStorage(*this, px);
  ExchangeSides(*this, px);
  ExchangeBoundNames(px);
  ExchangeFamilies(*this, px);
  ExchangeLatePart(*this, px);
  PropertiesLoaded = TRUE;
}
