// The scanner's scan values and capability masks to and from the session,
// with the colour mode's three settings.

#include <cstring>
#include <string>

#include "object/scan_ctrl.h"
#include "settings/session_settings.h"
#include "settings/transfer.h"
#include "settings/value_codes.h"

namespace {

namespace s = zscan::session;

// GetScanSettings takes this status from the document count read as success, so an engine without
// a count does not fail the whole transfer.
constexpr ZERR kNotSupported = -33;
// These three defaults go to the session in place of a stored 0, which the put rules accept at
// design time although it names no choice.
constexpr DWORD kScanDpiDefault = 8;
constexpr DWORD kScanSizeDefault = 128;
constexpr DWORD kDirectionDefault = 1;

// Keeps the low 16 bits, so a negative value does not carry its sign into the upper half: -32768
// becomes 0x8000, not 0xFFFF8000.
DWORD word(LONG value) { return static_cast<WORD>(value); }

}  // namespace

ZERR CZScanCtrl::SetScanSettings() {
  if (ZERR status = CheckTransfer(true)) return status;
  zscan::Transfer t(EngineSession);
  t.set(s::kDuplex, static_cast<DWORD>(props.ScanDuplex));
  t.set(s::kUnnamedC, 0);
  t.set(s::kUnnamedE, 0);
  t.set(s::kManualStart, static_cast<DWORD>(props.ScanManualStart));
  t.set(s::kContinuous, static_cast<DWORD>(props.ScanContinuous));
  t.set(s::kScanMode, zscan::ScanModeToCode(props.ScanMode));
  // The colour mode is written through a Transfer of its own; step brings its status into this
  // one, including kNoTableRow for a mode the table lacks.
  t.step([&] { return SetColorModeSetting(props.ScanColorMode); });
  // A source or destination of 0 is not sent, so the session keeps the one it has; a direction of
  // 0 is replaced by the default instead.
  if (props.ScanSource != 0) t.set(s::kScanSource, word(props.ScanSource), 2);
  if (props.ScanDestination != 0) t.set(s::kScanDestination, word(props.ScanDestination), 2);
  if (props.ScanDirection != 0) {
    t.set(s::kScanDirection, word(props.ScanDirection), 2);
  } else {
    t.set(s::kScanDirection, kDirectionDefault, 4);
  }
  // Sent even when 0, because 0 is a valid dither choice and must be able to replace an earlier
  // one.
  t.set(s::kScanDither, word(props.ScanDither), 2);
  if (props.ScanDensity != 0) t.set(s::kScanDensity, static_cast<DWORD>(props.ScanDensity));
  if (props.ScanContrast != 0) t.set(s::kScanContrast, static_cast<DWORD>(props.ScanContrast));
  t.set(s::kScanDpi, props.ScanDpi != 0 ? static_cast<DWORD>(props.ScanDpi) : kScanDpiDefault);
  t.set(s::kScanSize, props.ScanSize != 0 ? static_cast<DWORD>(props.ScanSize) : kScanSizeDefault);
  t.set(s::kDocumentCount, static_cast<DWORD>(props.DocumentCount));
  // The length is passed without the terminating zero, and an empty address is still sent, with
  // length 0.
  t.set_bytes(s::kImageAddress, props.ImageAddress.c_str(), static_cast<DWORD>(props.ImageAddress.size()));
  t.step([&] { return SetOptionFamilies(); });
  t.step([&] { return SetCustomCommandSettings(); });
  return t.status();
}

// Members are filled as the reads proceed and nothing is rolled back, so a failure part-way leaves
// the earlier ones already changed.
ZERR CZScanCtrl::GetScanSettings() {
  if (ZERR status = CheckTransfer(true)) return status;
  zscan::Transfer t(EngineSession);
  // Capabilities.
  DWORD modes = 0;
  t.get_cap(s::kScanMode, modes);
  if (t.ok()) props.ScanModeCap = zscan::ScanModeCapsOfCodes(modes);
  t.get_cap(s::kManualStart, props.ScanManualStartCap);
  t.get_cap(s::kContinuous, props.ScanContinuousCap);
  t.get_cap(s::kScanSource, props.ScanSourceCap, 2);
  t.get_cap(s::kScanDestination, props.ScanDestinationCap, 2);
  t.get_cap(s::kScanDirection, props.ScanDirectionCap, 2);
  DWORD mask = 0;
  t.get_cap(s::kScanDither, mask);
  // The mask variable is shared by three reads; without the ok() test a failed read could store
  // the previous capability in the wrong member.
  if (t.ok()) props.ScanDitherCap = static_cast<SHORT>(mask & 0x7FF);
  t.get_cap(s::kScanDensity, mask);
  // Keeps the ten low bits and the percentage bit 0x8000. With that bit the SHORT is negative
  // (0x83FF is stored as -31745), which is why the put rule casts it to USHORT before testing.
  if (t.ok()) props.ScanDensityCap = static_cast<SHORT>(mask & 0x83FF);
  t.get_cap(s::kScanContrast, mask);
  if (t.ok()) props.ScanContrastCap = static_cast<SHORT>(mask & 0x83FF);
  t.get_cap(s::kScanDpi, props.ScanDpiCap);
  t.get_cap(s::kScanSize, props.ScanSizeCap);
  t.step([&] { return GetColorModeCaps(&props.ScanColorModeCap); });
  // Values.
  if (props.ScanDuplexCap) {
    t.get(s::kDuplex, props.ScanDuplex);
  } else {
    props.ScanDuplex = FALSE;
  }
  t.get(s::kManualStart, props.ScanManualStart);
  t.get(s::kContinuous, props.ScanContinuous);
  DWORD code = 0;
  t.get(s::kScanMode, code);
  if (t.ok()) props.ScanMode = zscan::CodeToScanMode(code);
  t.get(s::kScanSource, props.ScanSource, 2);
  t.get(s::kScanDestination, props.ScanDestination, 2);
  t.get(s::kScanDirection, props.ScanDirection, 2);
  t.get(s::kScanDither, props.ScanDither, 2);
  t.get(s::kScanDensity, props.ScanDensity, 2);
  t.get(s::kScanContrast, props.ScanContrast, 2);
  t.get(s::kScanDpi, props.ScanDpi);
  t.get(s::kScanSize, props.ScanSize);
  t.step([&] { return GetColorModeSetting(&props.ScanColorMode); });
  // The document count is left as it is where the engine has none.
  t.step([&] {
    DWORD count = 0;
    const ZERR status = t.api().get_setting(EngineSession, s::kDocumentCount, &count, sizeof count);
    if (status == 0) props.DocumentCount = static_cast<LONG>(count);
    return status == kNotSupported ? 0 : status;
  });
  // The extra zeroed byte ends the text even when the engine fills the whole buffer; the address
  // stops at the first zero byte.
  char address[s::kImageAddressBytes + 1] = {};
  t.get_bytes(s::kImageAddress, address, s::kImageAddressBytes);
  if (t.ok()) props.ImageAddress = address;
  t.step([&] { return GetOptionFamilies(); });
  t.step([&] { return GetCustomCommandSettings(); });
  return t.status();
}

// --- Colour mode ----------------------------------------------------------------------

ZERR CZScanCtrl::SetColorModeSetting(LONG mode) {
  const zscan::ColorModeRow* row = zscan::ColorModeRowOf(mode);
  if (row == nullptr) return zscan::kNoTableRow;
  zscan::Transfer t(EngineSession);
  t.set(s::kBitsPerSample, row->bits_per_sample);
  t.set(s::kSamplesPerPixel, row->samples_per_pixel);
  t.set(s::kSampleColor, row->color);
  return t.status();
}

ZERR CZScanCtrl::GetColorModeSetting(LONG* mode) {
  zscan::Transfer t(EngineSession);
  DWORD bits = 0, samples = 0, color = 0;
  t.get(s::kBitsPerSample, bits);
  t.get(s::kSamplesPerPixel, samples);
  t.get(s::kSampleColor, color);
  if (!t.ok()) return t.status();
  // All three values must match a row exactly; the first match wins, and without one *mode stays
  // unchanged.
  for (const zscan::ColorModeRow& row : zscan::ColorModeTable()) {
    if (row.bits_per_sample == bits && row.samples_per_pixel == samples && row.color == color) {
      *mode = row.mode;
      return 0;
    }
  }
  return zscan::kNoTableRow;
}

ZERR CZScanCtrl::GetColorModeCaps(LONG* mask) {
  zscan::Transfer t(EngineSession);
  DWORD bits = 0, samples = 0, color = 0;
  t.get_cap(s::kBitsPerSample, bits);
  t.get_cap(s::kSamplesPerPixel, samples);
  t.get_cap(s::kSampleColor, color);
  if (!t.ok()) return t.status();
  LONG modes = 0;
  for (const zscan::ColorModeRow& row : zscan::ColorModeTable()) {
    // One shared bit is enough for each number: 8 bits per sample passes a capability of 9 (8 & 9
    // = 8), 4 does not. Rows with colour 0 need no colour capability.
    if ((row.bits_per_sample & bits) != 0 && (row.samples_per_pixel & samples) != 0 && (row.color == 0 || color != 0))
      modes |= row.mode;
  }
  *mask = modes;
  // An empty mask still counts as success, unlike the search for the current mode, which reports
  // kNoTableRow.
  return 0;
}
