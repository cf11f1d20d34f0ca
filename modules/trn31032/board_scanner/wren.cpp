// The enhancement hardware on boards 11 and 12: its probe, the settings
// applied to it, its values read back, and the values it detected on a page.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "board_scanner/scanner.h"
#include "board_scanner/scanner_io.h"
#include "pipeline/connection.h"

namespace trn {
namespace {

// Drives the enhancement hardware through attribute calls, with its state kept in TrnInstance.
// wren_probe has to come first: it fills capWrenEnable, and while that is 0 wren_apply and
// wren_read_back return ZERR_OK without a call. wren_apply sends the settings to the master and,
// if there is one, the slave, working out the rotation from a freshly read skew. wren_read_back
// fetches settings and texts from the master, and wren_read_detected the detected values of one
// side. Tables and switches tie the item numbers to members.
constexpr DWORD kNoSkew = 0x8000;
// The answer is the signed -32768, but nWrenSkewRaw holds +32768 for no skew; apply_to converts
// one into the other.
constexpr LONG kNoSkewAnswer = -32768;
constexpr DWORD kModeCapability = 16;
constexpr LONG kMostCorrection = 4500;  // hundredths of a degree
// This factor and the next are 180/3.14159 and 3.14159/180, so they undo each other; change them
// together.
constexpr double kDegreesPerRadian = 57.29582790879778;
constexpr double kRadiansPerDegree = 0.01745327777777778;
// Raw skew and rotation are tangents times 4096, so a slope of 1 in 1 would be 4096.
constexpr double kSkewUnit = 4096.0;
constexpr DWORD kTooLongOffset = 100;

bool on_board(const TrnInstance& self) { return attribute_board(self) && self.board.bScannerReserved; }
bool present(const TrnInstance& self) { return on_board(self) && self.capWrenEnable != 0; }

// Each answer is stored before its status is tested.
ZERR read_into(ScannerCalls& scanner, WORD cls, WORD item, DWORD& word) {
  DWORD answer = 0;
  const ZERR status = scanner.read(cls, item, &answer);
  word = answer;
  return status;
}
ZERR read_into(ScannerCalls& scanner, WORD cls, WORD item, LONG& word) {
  return read_into(scanner, cls, item, reinterpret_cast<DWORD&>(word));
}
ZERR read_limits(ScannerCalls& scanner, WORD item, Limits& limits) {
  if (ZERR status = read_into(scanner, kAttrMinimum, item, limits.minimum)) return status;
  return read_into(scanner, kAttrMaximum, item, limits.maximum);
}

struct CapRow {
  WORD item;
  DWORD TrnInstance::*cap;
};
constexpr CapRow kCaps[] = {
    {303, &TrnInstance::capWrenGrayscaleDeskew},       {331, &TrnInstance::capWrenAutoBrightness},
    {330, &TrnInstance::capWrenAutoContrast},          {332, &TrnInstance::capWrenBlankPageDetect},
    {304, &TrnInstance::capWrenAutoPageSize},          {306, &TrnInstance::capWrenFoldedCorner},
    {308, &TrnInstance::capWrenAcceleratedScan},       {302, &TrnInstance::capWrenRescan},
    {318, &TrnInstance::capWrenContrastLowTrapEnable}, {322, &TrnInstance::capWrenBrightnessLowTrapEnable},
    {353, &TrnInstance::capWrenPaperTooShortTrapEnable}, {355, &TrnInstance::capWrenPaperTooLongTrapEnable},
};

struct LimitRow {
  WORD item;
  Limits TrnInstance::*limits;
};
constexpr LimitRow kLimits[] = {
    {312, &TrnInstance::limWrenMidtone},  {313, &TrnInstance::limWrenShadow},
    {314, &TrnInstance::limWrenHighlight}, {307, &TrnInstance::limWrenFoldedCorner},
    {310, &TrnInstance::limWrenContrast}, {320, &TrnInstance::limWrenBrightnessLowTrapLimit},
};

// The value each applied item carries (items 315 and 357 apart).
DWORD applied_value(const TrnInstance& self, WORD item) {
  switch (item) {
    case 300: return 1;
    case 327: return static_cast<DWORD>(self.nWrenTrapMode);
    case 303: return self.bWrenGrayscaleDeskew;
    // Automatic page size goes out as 0 when cropping is defeated or the hardware lacks it,
    // whatever the setting says.
    case 304: return !self.bWrenCropDefeat && self.capWrenAutoPageSize != 0 ? self.bWrenAutoPageSize : 0;
    case 306: return self.bWrenFoldedCorner;
    case 308: return self.bWrenAcceleratedScan;
    case 302: return self.bWrenRescan || self.bWrenRescanFirstPageOnly ? 1 : 0;
    case 307: return self.dwWrenFoldedCorner;
    case 312: return static_cast<DWORD>(self.dwWrenMidtone);
    case 313: return self.dwWrenShadow;
    case 314: return self.dwWrenHighlight;
    case 310: return self.dwWrenContrast;
    case 311: return self.dwWrenBrightness;
    // Two items share one setting here and in the three cases below; wren_read_back asks just for
    // the first of each pair, 318, 316, 322 and 320.
    case 318: case 319: return self.bWrenContrastLowTrapEnable;
    case 316: case 317: return self.dwWrenContrastLowTrapLimit;
    case 322: case 323: return self.bWrenBrightnessLowTrapEnable;
    case 320: case 321: return self.dwWrenBrightnessLowTrapLimit;
    case 353: return self.bWrenPaperTooShortTrapEnable;
    case 354: return self.dwWrenPaperTooShortTrapLimit;
    case 355: return self.bWrenPaperTooLongTrapEnable;
    // A limit of 50 goes out as 150. store_read_back leaves item 356 alone: stored with the 100 in
    // it, the limit would grow with each write and read.
    case 356: return self.dwWrenPaperTooLongTrapLimit + kTooLongOffset;
    case 153: case 155: return self.bFujitZoomEnable;
    case 154: return self.wFujitZoomHorz;
    case 156: return self.wFujitZoomVert;
    case 331: return self.bWrenAutoBrightness;
    case 330: return self.bWrenAutoContrast;
    case 329: return self.bWrenFlushBack;
    case 332: return self.bWrenBlankPageDetect;
    case 333: return static_cast<DWORD>(self.nWrenBlankPageValue);
    default: return 0;
  }
}

ZERR apply_to(TrnInstance& self, DWORD handle) {
  ScannerCalls scanner(self, handle);
  const auto value = [&self](WORD item) { return applied_value(self, item); };
  if (ZERR status = scanner.set_all({300, 327, 303, 304}, value)) return status;
  if (self.bWrenCropDefeat) {
    if (ZERR status = scanner.set(357, 0)) return status;
  }
  if (ZERR status = scanner.set_all({306, 308, 302, 307, 312, 313, 314, 310, 311, 318, 316, 319, 317, 322, 320, 323,
                                     321, 353, 354, 355, 356},
                                    value)) {
    return status;
  }
  // The skew is asked of the master even while the slave is being set. It must be read before item
  // 315 is sent, because wren_rotation works on nWrenSkewRaw.
  ScannerCalls master(self, self.hScanner);
  DWORD skew = 0;
  if (ZERR status = master.read(kAttrData, 326, &skew)) return status;
  self.nWrenSkewRaw = static_cast<LONG>(skew) == kNoSkewAnswer ? static_cast<LONG>(kNoSkew) : static_cast<LONG>(skew);
  if (ZERR status = scanner.set(315, static_cast<DWORD>(wren_rotation(self)))) return status;
  if (ZERR status = scanner.set_all({153, 154, 155, 156, 331, 330, 329}, value)) return status;
  // Flush back is a single request: once the list with item 329 has gone out it is cleared, and if
  // the list failed it stays set for the next try.
  self.bWrenFlushBack = FALSE;
  return scanner.set_all({332, 333}, value);
}

// Stores a read-back answer into the setting of its item.
void store_read_back(TrnInstance& self, WORD item, DWORD answer) {
  switch (item) {
    case 300: self.bWrenEnable = answer; break;
    case 327: self.nWrenTrapMode = static_cast<LONG>(answer); break;
    case 303: self.bWrenGrayscaleDeskew = answer; break;
    case 304: self.bWrenAutoPageSize = answer; break;
    case 306: self.bWrenFoldedCorner = answer; break;
    case 308: self.bWrenAcceleratedScan = answer; break;
    case 302: self.bWrenRescan = answer; break;
    case 307: self.dwWrenFoldedCorner = answer; break;
    case 312: self.dwWrenMidtone = static_cast<LONG>(answer); break;
    case 313: self.dwWrenShadow = answer; break;
    case 314: self.dwWrenHighlight = answer; break;
    case 310: self.dwWrenContrast = answer; break;
    case 311: self.dwWrenBrightness = answer; break;
    case 318: self.bWrenContrastLowTrapEnable = answer; break;
    case 316: self.dwWrenContrastLowTrapLimit = answer; break;
    case 322: self.bWrenBrightnessLowTrapEnable = answer; break;
    case 320: self.dwWrenBrightnessLowTrapLimit = answer; break;
    case 353: self.bWrenPaperTooShortTrapEnable = answer; break;
    case 354: self.dwWrenPaperTooShortTrapLimit = answer; break;
    case 355: self.bWrenPaperTooLongTrapEnable = answer; break;
    case 332: self.bWrenBlankPageDetect = answer; break;
    case 333: self.nWrenBlankPageValue = static_cast<LONG>(answer); break;
    default: break;  // 356: read, not stored
  }
}

ZERR read_back_items(TrnInstance& self, ScannerCalls& scanner, std::initializer_list<WORD> items) {
  for (WORD item : items) {
    DWORD answer = 0;
    if (ZERR status = scanner.read(kAttrValue, item, &answer)) return status;
    store_read_back(self, item, answer);
  }
  return ZERR_OK;
}

// A text of the hardware, always terminated inside its field.
template <size_t N>
ZERR read_text(TrnInstance& self, WORD item, char (&field)[N]) {
  // Read into a buffer of its own, so a failure leaves the old text in the field.
  BYTE text[N] = {};
  const ZERR status = scn_attr_string(static_cast<DWORD>(self.board.number), self.hScanner, kAttrData, item, text, N);
  if (status != ZERR_OK) return status;
  std::memcpy(field, text, N);
  field[N - 1] = '\0';
  return ZERR_OK;
}

// Scales 0 to 255 to a percentage, rounding down: 128 gives 50. The 64-bit product cannot overflow
// for a DWORD answer.
DWORD percent_of(DWORD answer) { return static_cast<DWORD>(uint64_t{answer} * 100 / 255); }

}  // namespace

// The value for item 315: a tangent times 4096, or 0x8000 when neither rotation nor deskew
// applies. With rotation off, deskewing just negates the detected skew, 120 to -120; with it on
// and degrees off, nWrenRotateAngle passes through untouched.
LONG wren_rotation(const TrnInstance& self) {
  const bool skewed = static_cast<DWORD>(self.nWrenSkewRaw) != kNoSkew;
  if (!self.bWrenRotateEnable) {
    return self.bWrenGrayscaleDeskew && skewed ? -self.nWrenSkewRaw : static_cast<LONG>(kNoSkew);
  }
  if (!self.bWrenAngleUseDegrees) return self.nWrenRotateAngle;
  // Degrees are handled in hundredths. A raw skew of 143 is 143/4096, about 2 degrees, cut to 199;
  // an angle of 500 leaves a correction of 301, and the tangent of 3.01 degrees times 4096 gives
  // 215.
  const LONG detected =
      skewed ? static_cast<LONG>(std::atan(self.nWrenSkewRaw / kSkewUnit) * kDegreesPerRadian * 100) : 0;
  // The clamp to 45 degrees keeps the tangent within 1 and away from its pole at 90; the full 4500
  // yields 4095 after truncation.
  const LONG correction = std::clamp(self.nWrenRotateAngle - detected, -kMostCorrection, kMostCorrection);
  return static_cast<LONG>(std::tan(correction * 0.01 * kRadiansPerDegree) * kSkewUnit);
}

ZERR wren_probe(TrnInstance& self) {
  if (!on_board(self)) return ZERR_OK;
  ScannerCalls scanner(self, self.hScanner);
  // A failure here counts as no enhancement hardware, not as an error. read_into has stored an
  // answer regardless, so the capability is put back to 0 for present() to see.
  if (read_into(scanner, kAttrCapability, 300, self.capWrenEnable) != ZERR_OK) {
    self.capWrenEnable = 0;
    return ZERR_OK;
  }
  // From here on the hardware is taken as there: the density and contrast capabilities in srGet
  // become 16, and a later failure is returned to the caller.
  self.srGet.capDensity = kModeCapability;
  self.srGet.capContrast = kModeCapability;
  if (ZERR status = read_into(scanner, kAttrCapability, 300, self.capWrenEnable)) return status;
  for (const CapRow& row : kCaps) {
    if (ZERR status = read_into(scanner, kAttrCapability, row.item, self.*row.cap)) return status;
  }
  for (const LimitRow& row : kLimits) {
    if (ZERR status = read_limits(scanner, row.item, self.*row.limits)) return status;
  }
  // This range has its ends on two items, the minimum on 316 and the maximum on 317, so it does
  // not fit a row of kLimits.
  if (ZERR status = read_into(scanner, kAttrMinimum, 316, self.limWrenContrastLowTrapLimit.minimum)) return status;
  if (ZERR status = read_into(scanner, kAttrMaximum, 317, self.limWrenContrastLowTrapLimit.maximum)) return status;
  self.capWrenRotateEnable = 1;
  return ZERR_OK;
}

ZERR wren_apply(TrnInstance& self) {
  if (!present(self)) return ZERR_OK;
  if (ZERR status = apply_to(self, self.hScanner)) return status;
  if ((self.bfScanners & 0x1) == 0) return ZERR_OK;
  return apply_to(self, self.hScannerSlave);
}

ZERR wren_read_back(TrnInstance& self) {
  if (!present(self)) return ZERR_OK;
  // The read back comes from the master alone, though wren_apply also sets the slave.
  if (ZERR status = read_text(self, 336, self.szWrenVersionString)) return status;
  if (ZERR status = read_text(self, 338, self.szWrenSerialNumber)) return status;
  ScannerCalls scanner(self, self.hScanner);
  if (ZERR status = read_back_items(self, scanner,
                                    {300, 327, 303, 304, 306, 308, 302, 307, 312, 313, 314, 310, 311, 318, 316, 322, 320})) {
    return status;
  }
  DWORD answer = 0;
  if (ZERR status = scanner.read(kAttrData, 324, &answer)) return status;
  self.dwWrenBrightnessDetected = percent_of(answer);
  if (ZERR status = scanner.read(kAttrData, 325, &answer)) return status;
  self.dwWrenContrastDetected = percent_of(answer);
  return read_back_items(self, scanner, {353, 354, 355, 356, 332, 333});
}

ZERR wren_read_detected(TrnInstance& self) {
  if (present(self)) {
    // The back of a duplex page is the slave's; in simplex the master answers whatever
    // bScanFrontSide says.
    const bool back = self.bDuplex && !self.bScanFrontSide;
    ScannerCalls scanner(self, back ? self.hScannerSlave : self.hScanner);
    if (ZERR status = read_into(scanner, kAttrData, 324, self.dwWrenBrightnessDetected)) return status;
    if (ZERR status = read_into(scanner, kAttrData, 325, self.dwWrenContrastDetected)) return status;
    if (ZERR status = read_into(scanner, kAttrData, 334, self.nWrenFoldDetected)) return status;
  }
  // Unless scanning at 1 bit per sample, the settings replace the detected brightness and
  // contrast, also where the hardware is absent; the fold value stays.
  if (self.dwScanBitsPerSamp != 1) {
    self.dwWrenBrightnessDetected = self.dwWrenBrightness;
    self.dwWrenContrastDetected = self.dwWrenContrast;
  }
  return ZERR_OK;
}

}  // namespace trn
