// The scanner's option families (Fujitsu, Ricoh, BHACE, Kodak) in the scan
// transfer: each family is gated by the capability of its first setting;
// without it the family is passed over on the way in and takes its
// defaults on the way out. RicohIPBackTrack, FujitsuIPCPanel and
// KodakATPAdaptiveThreshold have no setting and are not transferred.

#include <span>
#include <type_traits>

#include "object/scan_ctrl.h"
#include "settings/transfer.h"
#include "settings/value_codes.h"

namespace {

using zscan::KodakCode;
using zscan::ScanProperties;

// A property of the families, read and written as a long.
struct Field {
  // Plain function pointers let the tables handle members of different types through one LONG
  // interface.
  LONG (*read)(const ScanProperties&);
  void (*write)(ScanProperties&, LONG);
};
template <auto Member>
constexpr Field field() {
  // The lambdas capture nothing, so they convert to function pointers. Writing casts the LONG back
  // to the member's own type.
  return {[](const ScanProperties& p) { return static_cast<LONG>(p.*Member); },
          [](ScanProperties& p, LONG v) { p.*Member = static_cast<std::remove_cvref_t<decltype(p.*Member)>>(v); }};
}

// How a value is translated between property and setting. kPlain passes it unchanged; the others
// go through the Kodak conversions chosen by kodak_code.
enum class Code { kPlain, kImageFilter, kNoiseFilter, kScreening, kPreset };
// Selector 0 reads the value; -3 and -4 the setting's minimum and maximum.
struct Row {
  Field property;
  DWORD id;
  // Bytes the setting occupies, 2 or 4. Both directions narrow the value to a WORD when it is 2,
  // so it must match the setting.
  DWORD width;
  Code code = Code::kPlain;
  LONG selector = 0;
};

// Fills the property from the member's name; the remaining arguments are id, width and, where
// needed, code and selector.
#define ZS_ROW(name, ...) Row{field<&ScanProperties::name>(), __VA_ARGS__}

// Three rows of the way out share this id: the factor itself and, by selectors -3 and -4, the
// range's ends. The range is not in the table for the way in, so it is never written to the
// scanner.
constexpr DWORD kZoomHorz = 0x100E0A99;  // wFujitZoomHorz

// Written in this order (Preset last).
const Row kFujitsuIn[] = {
    ZS_ROW(FujitsuIPCEnable, 0x100E0A8D, 4),         ZS_ROW(FujitsuIPCDTCMode, 0x100E0A96, 2),
    ZS_ROW(FujitsuIPCEmphasis, 0x100E0A8E, 2),       ZS_ROW(FujitsuIPCGradation, 0x100E0A8F, 4),
    ZS_ROW(FujitsuIPCFiltering, 0x100E0AA2, 4),      ZS_ROW(FujitsuIPCVariance, 0x100E0A90, 2),
    ZS_ROW(FujitsuIPCNoise2x2, 0x100E0A92, 4),       ZS_ROW(FujitsuIPCNoise3x3, 0x100E0A93, 4),
    ZS_ROW(FujitsuIPCNoise4x4, 0x100E0A94, 4),       ZS_ROW(FujitsuIPCNoise5x5, 0x100E0A95, 4),
    ZS_ROW(FujitsuIPCZoomEnable, 0x100E0A98, 4),     ZS_ROW(FujitsuIPCZoomHFactor, kZoomHorz, 2),
    ZS_ROW(FujitsuIPCZoomVFactor, 0x100E0A9A, 2),    ZS_ROW(FujitsuIPCWhiteThreshold, 0x100E0A9B, 4),
    ZS_ROW(FujitsuIPCGamma, 0x100E0A9C, 2),          ZS_ROW(FujitsuIPCOutline, 0x100E0A9D, 4),
    ZS_ROW(FujitsuIPCAutoSeparate, 0x100E0A9E, 4),   ZS_ROW(FujitsuIPCMirror, 0x100E0A9F, 4),
    ZS_ROW(FujitsuIPCReverseFormat, 0x100E0AA0, 4),  ZS_ROW(FujitsuIPCDTCCurve, 0x100E0AA1, 2),
    ZS_ROW(FujitsuIPCOCRSmoothing, 0x100E0AA3, 4),   ZS_ROW(FujitsuIPCPreset, 0x100E0A97, 2),
};
// Read in this order, with the zoom's range after its factors.
const Row kFujitsuOut[] = {
    ZS_ROW(FujitsuIPCEnable, 0x100E0A8D, 4),         ZS_ROW(FujitsuIPCDTCMode, 0x100E0A96, 2),
    ZS_ROW(FujitsuIPCEmphasis, 0x100E0A8E, 2),       ZS_ROW(FujitsuIPCGradation, 0x100E0A8F, 4),
    ZS_ROW(FujitsuIPCFiltering, 0x100E0AA2, 4),      ZS_ROW(FujitsuIPCVariance, 0x100E0A90, 2),
    ZS_ROW(FujitsuIPCNoise2x2, 0x100E0A92, 4),       ZS_ROW(FujitsuIPCNoise3x3, 0x100E0A93, 4),
    ZS_ROW(FujitsuIPCNoise4x4, 0x100E0A94, 4),       ZS_ROW(FujitsuIPCNoise5x5, 0x100E0A95, 4),
    ZS_ROW(FujitsuIPCPreset, 0x100E0A97, 2),         ZS_ROW(FujitsuIPCZoomEnable, 0x100E0A98, 4),
    ZS_ROW(FujitsuIPCZoomHFactor, kZoomHorz, 2),     ZS_ROW(FujitsuIPCZoomVFactor, 0x100E0A9A, 2),
    ZS_ROW(FujitsuIPCZoomFactorMin, kZoomHorz, 2, Code::kPlain, -3),
    ZS_ROW(FujitsuIPCZoomFactorMax, kZoomHorz, 2, Code::kPlain, -4),
    ZS_ROW(FujitsuIPCWhiteThreshold, 0x100E0A9B, 4), ZS_ROW(FujitsuIPCGamma, 0x100E0A9C, 2),
    ZS_ROW(FujitsuIPCOutline, 0x100E0A9D, 4),        ZS_ROW(FujitsuIPCAutoSeparate, 0x100E0A9E, 4),
    ZS_ROW(FujitsuIPCMirror, 0x100E0A9F, 4),         ZS_ROW(FujitsuIPCReverseFormat, 0x100E0AA0, 4),
    ZS_ROW(FujitsuIPCDTCCurve, 0x100E0AA1, 2),       ZS_ROW(FujitsuIPCOCRSmoothing, 0x100E0AA3, 4),
};
// This table, like those of the next two families, serves both directions, so its order is both
// the writing and the reading order. Its first row is also the family's gate.
const Row kRicoh[] = {
    ZS_ROW(RicohIPEnable, 0x100E0A30, 4),          ZS_ROW(RicohIPGamma, 0x100E0A29, 2),
    ZS_ROW(RicohIPMatrixSelect, 0x100E0A2B, 2),    ZS_ROW(RicohIPSPPixel, 0x100E0A2C, 2),
    ZS_ROW(RicohIPChangeRateSense, 0x100E0A2D, 2), ZS_ROW(RicohIPChangeRateAlgo, 0x100E0A31, 2),
    ZS_ROW(RicohIPLowContrast, 0x100E0A2E, 2),     ZS_ROW(RicohIPHighContrast, 0x100E0A2F, 2),
};
const Row kBhace[] = {
    ZS_ROW(BHACEEnable, 0x100E09C5, 4),
    ZS_ROW(BHACEFunction, 0x100E09C6, 2),
    ZS_ROW(BHACESensitivity, 0x100E09C7, 2),
    ZS_ROW(BHACEPanel, 0x100E09C8, 4),
};
const Row kKodak[] = {
    ZS_ROW(KodakATPEnable, 0x100E0AF1, 4),
    ZS_ROW(KodakATPImageFilter, 0x100E0AF3, 4, Code::kImageFilter),
    ZS_ROW(KodakATPNoiseFilter, 0x100E0AF4, 4, Code::kNoiseFilter),
    ZS_ROW(KodakATPScreening, 0x100E0AF7, 4, Code::kScreening),
    ZS_ROW(KodakATPReverse, 0x100E0AF6, 4),
    ZS_ROW(KodakATPPreset, 0x100E0AF2, 2, Code::kPreset),
};

// A family's defaults: all 0, except these.
void fujitsu_defaults(ScanProperties& p) {
  // Runs after GetOptionFamilies has set the family's properties to 0, so only the exceptions are
  // listed.
  p.FujitsuIPCZoomHFactor = 100;
  p.FujitsuIPCZoomVFactor = 100;
  p.FujitsuIPCZoomFactorMin = 25;
  p.FujitsuIPCZoomFactorMax = 800;
}
void bhace_defaults(ScanProperties& p) {
  p.BHACEFunction = 2;
  p.BHACESensitivity = 3;
}
void no_defaults(ScanProperties&) {}

struct Family {
  // The first row's id is the one gate_of queries. Reordering the table can therefore change which
  // capability decides about the whole family.
  std::span<const Row> in;
  std::span<const Row> out;
  // Receives the gate's value on the way out, so callers can see whether the family is available.
  Field cap;
  void (*defaults)(ScanProperties&);
};
const Family kFamilies[] = {
    {kFujitsuIn, kFujitsuOut, field<&ScanProperties::FujitsuIPCCap>(), fujitsu_defaults},
    {kRicoh, kRicoh, field<&ScanProperties::RicohIPCap>(), no_defaults},
    {kBhace, kBhace, field<&ScanProperties::BHACECap>(), bhace_defaults},
    {kKodak, kKodak, field<&ScanProperties::KodakATPCap>(), no_defaults},
};

#undef ZS_ROW

// Expects a code other than kPlain, which the callers test first; the default branch takes
// everything else as the preset.
KodakCode kodak_code(Code code) {
  switch (code) {
    case Code::kImageFilter:
      return KodakCode::kImageFilter;
    case Code::kNoiseFilter:
      return KodakCode::kNoiseFilter;
    case Code::kScreening:
      return KodakCode::kScreening;
    default:
      return KodakCode::kPreset;
  }
}

// The gate: the capability of the family's first setting, 0 when it
// cannot be read.
DWORD gate_of(zscan::Transfer& t, const Family& family) {
  DWORD cap = 0;
  // A failed query is not recorded in the transfer, so an unsupported family is passed over
  // without ending the work on the others.
  if (t.api().get_cap(t.session(), family.in.front().id, &cap, sizeof cap) != 0) return 0;
  return cap;
}

void write_row(zscan::Transfer& t, const ScanProperties& p, const Row& row) {
  const LONG value = row.property.read(p);
  DWORD setting = static_cast<DWORD>(value);
  if (row.code != Code::kPlain) {
    // The conversion runs as a step of the transfer, so that an invalid property value shows up in
    // its status.
    t.step([&] { return zscan::KodakToSetting(kodak_code(row.code), value, &setting); });
  }
  // The setter gets a value of the setting's own width; for width 2 only the low 16 bits are kept,
  // so 0x12345 would be sent as 0x2345.
  t.set(row.id, row.width == 2 ? static_cast<WORD>(setting) : setting, row.width);
}

void read_row(zscan::Transfer& t, ScanProperties& p, const Row& row) {
  DWORD value = 0;
  if (row.selector != 0) {
    // A nonzero selector goes through the general read, since the transfer's own get takes no
    // selector.
    t.step([&] { return t.api().get(t.session(), row.id, row.selector, row.width, &value); });
  } else {
    t.get(row.id, value, row.width);
  }
  // After a failed read the property keeps its old value instead of taking the 0 in `value`.
  if (!t.ok()) return;
  // Two-byte settings are widened without sign: 0xFFFF becomes 65535, not -1.
  LONG property = static_cast<LONG>(row.width == 2 ? static_cast<WORD>(value) : value);
  if (row.code != Code::kPlain) t.step([&] { return zscan::SettingToKodak(kodak_code(row.code), value, &property); });
  if (t.ok()) row.property.write(p, property);
}

}  // namespace

// Sends the properties to the session family by family. A family whose gate is 0 is skipped
// without an error, and an error within a family keeps the later families from being started. The
// returned status is the transfer's.
ZERR CZScanCtrl::SetOptionFamilies() {
  zscan::Transfer t(EngineSession);
  for (const Family& family : kFamilies) {
    if (gate_of(t, family) == 0) continue;
    for (const Row& row : family.in) write_row(t, props, row);
    if (!t.ok()) break;
  }
  return t.status();
}

ZERR CZScanCtrl::GetOptionFamilies() {
  zscan::Transfer t(EngineSession);
  for (const Family& family : kFamilies) {
    const DWORD cap = gate_of(t, family);
    // Written even when it is 0, so the Cap property always tells the outcome of the latest query.
    family.cap.write(props, static_cast<LONG>(cap));
    if (cap == 0) {
      // Zeroing has to come before the defaults, which would otherwise be wiped. The Fujitsu table
      // for the way out includes the zoom range, so without the capability it ends as 25 to 800.
      for (const Row& row : family.out) row.property.write(props, 0);
      family.defaults(props);
      continue;
    }
    for (const Row& row : family.out) read_row(t, props, row);
    // Families after the failed one keep their earlier property values, including their Cap.
    if (!t.ok()) break;
  }
  return t.status();
}
