// Patch-code and barcode properties: measurements in English units, the
// value maps of density, quality, orientation and skew, the checksum bit,
// the scanner's trigger settings and the page results.

#include "imgp_ctrl.h"
#include "zcl/bits.h"

namespace {

constexpr DWORD kBarCap = 0x100A0001;
constexpr DWORD kScannerBarCap = 0x1001013F;
constexpr DWORD kPatchCap = 0x10090001;
constexpr DWORD kTriggerCap = 0x10010048;
constexpr DWORD kTriggers = 0x10010047;
constexpr DWORD kQualifiers = 0x100A0015;
constexpr DWORD kDensity = 0x100100C7;
constexpr DWORD kQuality = 0x100A0014;
constexpr DWORD kAngle = 0x100A0008;
constexpr DWORD kSkew = 0x100100C6;
constexpr DWORD kFound = 0x100A000B;
constexpr DWORD kBarText = 0x100A0013;
constexpr DWORD kPatchFound = 0x10090004;
constexpr DWORD kPatchStoppedScan = 0x10010106;
constexpr LONG kChecksumBit = 0x20;
constexpr ZERR kNotCapableStatus = -33;

// Orientation: control bit / session bit (90 and 180 degrees swap).
constexpr ZCLPAIR kOrientationPairs[] = {{1, 1}, {2, 4}, {4, 2}, {8, 8}};
// Skew: control value / session bit, first match only.
constexpr ZCLPAIR kSkewPairs[] = {{0, 1}, {1, 2}, {2, 4}};

}  // namespace

// --- Measurements ------------------------------------------------------------------------

float CZImgpCtrl::GetMeasure(DWORD id, DWORD cap, LONG divisor) {
  // The session holds English units. The value is converted to PrivateUnit as a scaled whole
  // number and only then divided: a converted 8500 with divisor 1000 gives 8.5.
  if (!ReadGuard()) return 0.0f;
  RequireCap(cap);
  LONG value = 0;
  EnglishToUnit(ReadSetting(id), PrivateUnit, &value);
  return static_cast<float>(value) / static_cast<float>(divisor);
}

// The conversion comes first, so a bad unit raises even before loading.
void CZImgpCtrl::SetMeasure(DWORD id, DWORD cap, LONG factor, float value) {
  const LONG scaled = FloatToScaledLong(value, factor);
  LONG english = 0;
  // A zero at factor 1000 skips the conversion and is written as 0, so in that one case the unit
  // is not checked.
  if (!(factor == 1000 && scaled == 0)) UnitToEnglish(scaled, PrivateUnit, &english);
  if (!WriteGuard()) return;
  RequireCap(cap);
  WriteSetting(id, english);
}

// --- Value maps --------------------------------------------------------------------------

BOOL CZImgpCtrl::GetBarChecksum() {
  if (!ReadGuard()) return FALSE;
  RequireCap(kBarCap);
  return (ReadSetting(kQualifiers) & kChecksumBit) != 0 ? TRUE : FALSE;
}

void CZImgpCtrl::SetBarChecksum(BOOL value) {
  if (!WriteGuard()) return;
  ZERR status = 0;
  const LONG cap = QueryCap(kBarCap, &status);
  // A failed query raises its own error first; a query that works but answers 0 raises
  // ZGERRNOTCAPABLE.
  ThrowIfFailed(status);
  if (cap == 0) ThrowErrorId(ZGERRNOTCAPABLE);
  LONG qualifiers = GetSettingLong(kQualifiers);
  // The other qualifier bits share this setting and must survive, hence the read before the write:
  // 0x01 becomes 0x21 when switched on, and 0x21 goes back to 0x01 when switched off.
  qualifiers = value != 0 ? (qualifiers | kChecksumBit) : (qualifiers & ~kChecksumBit);
  RequireCap(kBarCap);
  WriteSetting(kQualifiers, qualifiers);
}

SHORT CZImgpCtrl::GetBarDensity() {
  if (!ReadGuard()) return 0;
  RequireCap(kBarCap);
  const LONG v = ReadSetting(kDensity);
  // Bit 1 is tested before bit 4, so a setting of 5 reads as 2. With neither bit set, as for the
  // code 2 that the setter writes for 0, the result is 0.
  return (v & 0x1) != 0 ? 2 : (v & 0x4) != 0 ? 1 : 0;
}

void CZImgpCtrl::SetBarDensity(SHORT value) {
  // Indexed by the property value, so the range check must come before the lookup: 0, 1 and 2
  // write 2, 4 and 1.
  static constexpr LONG kCodes[] = {2, 4, 1};
  if (value < 0 || value > 2) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  SetLong<kDensity, kBarCap>(kCodes[value]);
}

SHORT CZImgpCtrl::GetBarQuality() {
  if (!ReadGuard()) return 0;
  RequireCap(kBarCap);
  const LONG v = ReadSetting(kQuality);
  // The session counts from 1 and the property from 0. A code other than 2 or 3 reads as 0.
  return v == 2 ? 1 : v == 3 ? 2 : 0;
}

void CZImgpCtrl::SetBarQuality(SHORT value) {
  if (value < 0 || value > 2) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  SetLong<kQuality, kBarCap>(value + 1);
}

SHORT CZImgpCtrl::GetBarOrientation() {
  if (!ReadGuard()) return 0;
  RequireCap(kBarCap);
  // Every row is applied, so combined orientations are translated bit by bit: session bits 2 and 8
  // (10) become 4 and 8 (12).
  const DWORD bits = ZCLCvtBits(kOrientationPairs, 4, static_cast<DWORD>(ReadSetting(kAngle)),
                                ZCL_CVT_B_TO_A | ZCL_CVT_ALL_ROWS, nullptr);
  return CheckMax(static_cast<LONG>(bits), ZGERRBADORIENT, 32767);
}

void CZImgpCtrl::SetBarOrientation(SHORT value) {
  // At least one orientation is needed, and only the low four bits may be set. Through USHORT a
  // negative value such as -1 becomes 0xFFFF and is refused as well.
  if (value == 0 || (static_cast<USHORT>(value) & ~0x000Fu) != 0) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  const DWORD bits = ZCLCvtBits(kOrientationPairs, 4, static_cast<USHORT>(value), ZCL_CVT_A_TO_B | ZCL_CVT_ALL_ROWS,
                                nullptr);
  SetLong<kAngle, kBarCap>(static_cast<LONG>(bits));
}

SHORT CZImgpCtrl::GetBarSkew() {
  if (!ReadGuard()) return 0;
  RequireCap(kBarCap);
  const LONG v = ReadSetting(kSkew);
  for (const ZCLPAIR& p : kSkewPairs) {
    // The lowest session bit wins: a setting of 6 has bits 2 and 4 and reads as 1. With none of
    // the three bits set the loop falls through to 0, the same answer as for bit 1.
    if ((static_cast<LONG>(p.b) & v) != 0) return static_cast<SHORT>(p.a);
  }
  return 0;
}

// The first pair whose control value shares a bit with the value: 0
// writes 0.
void CZImgpCtrl::SetBarSkew(SHORT value) {
  // The pair with control value 0 can never share a bit, so 0 keeps this start value. 1 writes 2
  // and 2 writes 4; 3 matches the pair for 1 first and writes 2. There is no range check: 4 shares
  // no bit and writes 0.
  LONG code = 0;
  for (const ZCLPAIR& p : kSkewPairs) {
    if ((static_cast<LONG>(p.a) & value) != 0) {
      code = static_cast<LONG>(p.b);
      break;
    }
  }
  SetLong<kSkew, kBarCap>(code);
}

SHORT CZImgpCtrl::GetBarMaxCap() {
  ThrowIfNoShow();
  if (!Loaded) return 0;
  ZERR status = 0;
  const LONG cap = QueryCap(kBarCap, &status);
  ThrowIfFailed(status);
  if (cap == 0) ThrowErrorId(ZGERRNOTCAPABLE);
  // The setting is a LONG and the property a SHORT, hence the bound of 32767.
  return CheckMax(ReadSetting(0x100A0009, -4), ZGERRVBINVALIDPROPERTYVALUE, 32767);
}

BOOL CZImgpCtrl::GetScannerBarcode() {
  if (!ReadGuard()) return FALSE;
  ZERR status = 0;
  // The status is not raised here: a query that answers 0, failed or not, just means FALSE.
  // GetPEBarCodeCount can thus use this as a plain test.
  if (QueryCap(kScannerBarCap, &status) == 0) return FALSE;
  return ReadSetting(kScannerBarCap) != 0 ? TRUE : FALSE;
}

// --- Barcode results -----------------------------------------------------------------------

SHORT CZImgpCtrl::GetPEBarCodeCount() {
  ThrowIfNoShow();
  CheckPageEnd();
  // The scanner's own barcode reading is asked about only when setting 0x100A0001 is off. Both
  // ways read the same count, but each requires its own capability.
  if (GetBool<0x100A0001, kBarCap>() != 0) return GetShort<kFound, kBarCap>();
  if (GetScannerBarcode() != 0) return GetShort<kFound, kScannerBarCap>();
  return 0;
}

SHORT CZImgpCtrl::CheckBarIndex(SHORT index) {
  ThrowIfNoShow();
  CheckPageEnd();
  if (Engine == 0) ThrowErrorId(ZGERRCONTROLNOTCONNECTED);
  const LONG found = GetSettingLong(kFound);
  // Callers count from 1 and the session from 0: with 3 codes found, 1 to 3 pass and become 0 to
  // 2. When none is found, every index is refused.
  if (index < 1 || index > found) ThrowErrorId(ZGERRVBINVALIDPROPERTYARRAYINDEX);
  return static_cast<SHORT>(index - 1);
}

std::string CZImgpCtrl::GetPEBarCodeString(SHORT index) {
  const SHORT at = CheckBarIndex(index);
  return ReadText(kBarText, zimgp::kBarTextSize, at);
}

// --- Patch codes and the scanner's triggers --------------------------------------------------

// The capability is FALSE for a control not loaded or a device not
// reserved; other failures raise.
BOOL CZImgpCtrl::PatchCapability(DWORD id) {
  ThrowIfNoShow();
  if (!Loaded) return FALSE;
  // Only ReadGuard stands inside the try, so a missing reservation becomes FALSE while an error
  // from the query below still reaches the caller.
  try {
    if (!ReadGuard()) return FALSE;
  } catch (const COleDispatchException& e) {
    if (GetExceptionErrorCode(e) == ZGERRDEVICENOTRESERVED) return FALSE;
    throw;
  }
  ZERR status = 0;
  const LONG cap = QueryCap(id, &status);
  ThrowIfFailed(status);
  return cap != 0 ? TRUE : FALSE;
}

BOOL CZImgpCtrl::GetPatchTriggerCap() {
  ThrowIfNoShow();
  if (!Loaded) return FALSE;
  try {
    if (!ReadGuard()) return FALSE;
  } catch (const COleDispatchException& e) {
    if (GetExceptionErrorCode(e) == ZGERRDEVICENOTRESERVED) return FALSE;
    throw;
  }
  ZERR status = 0;
  const LONG cap = QueryCap(kTriggerCap, &status);
  // This is the difference from PatchCapability: this status is an answer here, not a failure, and
  // has to be caught before ThrowIfFailed turns it into an error.
  if (status == kNotCapableStatus) return FALSE;
  ThrowIfFailed(status);
  return cap != 0 ? TRUE : FALSE;
}

BOOL CZImgpCtrl::GetPatchTrigger() {
  if (!ReadGuard()) return FALSE;
  ZERR status = 0;
  const LONG cap = QueryCap(kTriggerCap, &status);
  ThrowIfFailed(status);
  // Without the capability or with kScanResv at 0 the trigger reads as off, and the setting itself
  // is not touched.
  if (cap == 0 || GetSettingLong(zimgp::kScanResv) == 0) return FALSE;
  return ReadSetting(kTriggerCap) != 0 ? TRUE : FALSE;
}

void CZImgpCtrl::SetPatchTrigger(BOOL value) {
  if (!WriteGuard()) return;
  // Only switching on needs kScanResv; switching off goes on to the capability check.
  if (value != 0 && GetSettingLong(zimgp::kScanResv) == 0) ThrowErrorId(ZGERRNOTCAPABLE);
  RequireCap(kTriggerCap);
  // Any non-zero BOOL is written as TRUE.
  WriteSetting(kTriggerCap, value != 0 ? TRUE : FALSE);
}

SHORT CZImgpCtrl::GetPatchTriggers() {
  if (!ReadGuard()) return 0;
  ZERR status = 0;
  const LONG cap = QueryCap(kTriggerCap, &status);
  ThrowIfFailed(status);
  if (cap == 0 || GetSettingLong(zimgp::kScanResv) == 0) return 0;
  return CheckMax(ReadSetting(kTriggers), ZGERRVBINVALIDPROPERTYVALUE, 32767);
}

void CZImgpCtrl::SetPatchTriggers(SHORT value) {
  if (!WriteGuard()) return;
  // 63 is all six trigger bits together. The check follows WriteGuard, so a bad value raises
  // nothing when WriteGuard declines, unlike in SetBarDensity, which checks first.
  if (value < 0 || value > 63) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  if (GetSettingLong(zimgp::kScanResv) == 0) ThrowErrorId(ZGERRNOTCAPABLE);
  RequireCap(kPatchCap);
  WriteSetting(kTriggers, value);
}

SHORT CZImgpCtrl::GetPEPatchCode() {
  ThrowIfNoShow();
  CheckPageEnd();
  return GetShort<kPatchFound, kPatchCap>();
}

BOOL CZImgpCtrl::GetPEPatchTrigger() {
  ThrowIfNoShow();
  CheckPageEnd();
  // With no patch code on the page, the stop flag is not read at all.
  if (GetShort<kPatchFound, kPatchCap>() == 0) return FALSE;
  return GetBool<kPatchStoppedScan, kPatchCap>();
}
