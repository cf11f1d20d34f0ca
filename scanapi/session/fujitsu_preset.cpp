// The Fujitsu image-processing presets 1 to 6: each clears the options,
// puts the scan modes back to their plain values and writes its own
// settings, which differ for scanners with the third IPC generation.

#include <array>
#include <span>

#include "session_access.h"
#include "zrq/settings.h"

namespace zrq::session {
namespace {

// When a write of a preset applies.
enum class When { kAlways, kDitherCapable, kContrastCapable };

// One row of a preset table. A row that names no condition gets kAlways and is written on whatever
// scanner the table serves.
struct PresetWrite {
  DWORD id;
  DWORD value;
  When when = When::kAlways;
};

// Width of each write: words for the w settings and the scan-mode words,
// 32 bits for the rest.
DWORD size_of(DWORD id) {
  // ZVSetSetting is given this width beside the value: kEmphasis goes out as 2 bytes, kScanMode as
  // 4. An id with no case falls to 4, which matters when a table gains a new id.
  switch (id) {
    case ZVS_wFujitEmphasis:
    case ZVS_wFujitVariance:
    case ZVS_wFujitDTCMode:
    case ZVS_wFujitDTCCurve:
    case ZVS_wFujitGamma:
    case ZVS_srGet_modes_density:
    case ZVS_srGet_modes_contrast:
      return 2;
    default:
      return 4;
  }
}

constexpr DWORD kEmphasis = ZVS_wFujitEmphasis;
constexpr DWORD kScanMode = ZVS_uScanMode;
constexpr DWORD kDtcMode = ZVS_wFujitDTCMode;
constexpr DWORD kVariance = ZVS_wFujitVariance;
constexpr DWORD kDtcCurve = ZVS_wFujitDTCCurve;
constexpr DWORD kMatrix5 = ZVS_bFujitNRMatrix5x5;
constexpr DWORD kAutoSep = ZVS_bFujitAutoSep;
constexpr DWORD kGamma = ZVS_wFujitGamma;
constexpr DWORD kDither = ZVS_srGet_modes_dither;
constexpr DWORD kContrast = ZVS_srGet_modes_contrast;

// The writes of modes 1 to 6, with and without the third IPC generation.
using Writes = std::span<const PresetWrite>;
constexpr PresetWrite kIpc3Mode1[] = {{kEmphasis, 2}, {kScanMode, 1}, {kDtcMode, 1}, {kVariance, 4}};
constexpr PresetWrite kIpc3Mode2[] = {{kScanMode, 1}, {kEmphasis, 0}, {kDtcMode, 1}, {kVariance, 4}};
constexpr PresetWrite kIpc3Mode3[] = {{kScanMode, 1}, {kEmphasis, 4}, {kDtcMode, 1}, {kVariance, 2}};
constexpr PresetWrite kIpc3Mode4[] = {{kScanMode, 1}, {kDtcMode, 2}, {kDtcCurve, 4}, {kMatrix5, 1}};
// The dither row applies only where bit 0 of the dither capability is set; elsewhere it is passed
// over and dither stays at the 0 that reset_modes wrote.
constexpr PresetWrite kIpc3Mode5[] = {
    {kAutoSep, 1}, {kDither, 1, When::kDitherCapable}, {kDtcMode, 1}, {kVariance, 0}};
constexpr PresetWrite kIpc3Mode6[] = {{kEmphasis, 0}, {kDtcMode, 1}, {kVariance, 4}};
// With no scan mode row, this preset keeps what reset_modes left: 2 where the capability has bit
// 1, otherwise the value from before the call.
constexpr PresetWrite kMode1[] = {{kEmphasis, 2}, {kDtcMode, 0}};
constexpr PresetWrite kMode2[] = {{kEmphasis, 2}, {kDtcMode, 1}, {kScanMode, 2}};
constexpr PresetWrite kMode3[] = {{kEmphasis, 2}, {kDtcMode, 0}, {kScanMode, 2}, {kGamma, 1}};
constexpr PresetWrite kMode4[] = {{kEmphasis, 1}, {kDtcMode, 0}, {kScanMode, 1}};
constexpr PresetWrite kMode5[] = {
    {kEmphasis, 1}, {kDtcMode, 0}, {kScanMode, 1}, {kContrast, 0x803A, When::kContrastCapable}, {kAutoSep, 1}};
constexpr PresetWrite kMode6[] = {
    {kAutoSep, 1}, {kDither, 1, When::kDitherCapable}, {kEmphasis, 2}, {kScanMode, 1}};

// Indexed by mode - 1, so the order of the entries is the preset numbering.
constexpr std::array<Writes, 6> kIpc3Presets{kIpc3Mode1, kIpc3Mode2, kIpc3Mode3, kIpc3Mode4, kIpc3Mode5, kIpc3Mode6};
constexpr std::array<Writes, 6> kPresets{kMode1, kMode2, kMode3, kMode4, kMode5, kMode6};

// Checked before either array is indexed, so it has to equal the length of both.
constexpr DWORD kMaxPreset = 6;

// The options every preset starts from.
void clear_options(ZVSession& s) {
  // These go straight into the record, with no ZVSetSetting call and no status. Rows such as
  // kMatrix5 or kGamma have to be written afterwards, or they would be wiped.
  s.bFujitGradation = s.bFujitFiltering = FALSE;
  s.bFujitNRMatrix2x2 = s.bFujitNRMatrix3x3 = s.bFujitNRMatrix4x4 = s.bFujitNRMatrix5x5 = FALSE;
  s.bFujitOutline = s.bFujitMirror = s.bFujitReverseFormat = s.bFujitOCRCharSmooth = FALSE;
  s.bFujitWhiteThresh = s.bFujitAutoSep = FALSE;
  s.wFujitVariance = s.wFujitEmphasis = s.wFujitDTCCurve = s.wFujitGamma = 0;
}

ZERR write(ZVSession& s, DWORD id, DWORD value) { return ZVSetSetting(s.self, id, value, size_of(id)); }

ZERR capability(ZVSession& s, DWORD id, DWORD* out) {
  // The capability is read as 16 bits and widened unsigned: 0x8000 arrives as 0x00008000, ready
  // for the bit tests. The output is stored even on failure, so callers go by the status.
  WORD word = 0;
  ZERR status = ZVGetCap(s.self, id, &word, sizeof word);
  *out = word;
  return status;
}

// The scan modes back to plain values, as far as the scanner can take them.
ZERR reset_modes(ZVSession& s, DWORD* ditherCap, DWORD* contrastCap) {
  DWORD densityCap = 0;
  DWORD scanModeCap = 0;
  if (ZERR status = capability(s, ZVS_srGet_modes_density, &densityCap)) return status;
  // A scanner without bit 0x10 keeps its current density, and the reset goes on with contrast.
  if ((densityCap & 0x10) != 0) {
    if (ZERR status = write(s, ZVS_srGet_modes_density, 0x10)) return status;
  }
  // This word also goes back to the caller, because applies tests its bit 0x8000 again for the
  // 0x803A row of mode 5.
  if (ZERR status = capability(s, ZVS_srGet_modes_contrast, contrastCap)) return status;
  if ((*contrastCap & 0x8000) != 0) {
    if (ZERR status = write(s, ZVS_srGet_modes_contrast, 0x10)) return status;
  }
  if (ZERR status = capability(s, ZVS_uScanMode, &scanModeCap)) return status;
  if ((scanModeCap & 2) != 0) {
    if (ZERR status = write(s, ZVS_uScanMode, 2)) return status;
  }
  // Unlike the three modes above, dither is written without asking its capability first, so a
  // refusal here ends the whole preset.
  if (ZERR status = write(s, ZVS_srGet_modes_dither, 0)) return status;
  return capability(s, ZVS_srGet_modes_dither, ditherCap);
}

bool applies(When when, DWORD ditherCap, DWORD contrastCap) {
  switch (when) {
    case When::kDitherCapable:
      return (ditherCap & 1) != 0;
    case When::kContrastCapable:
      return (contrastCap & 0x8000) != 0;
    default:
      return true;
  }
}

}  // namespace

ZERR apply_fujitsu_preset(ZVSession& s, DWORD mode) {
  // Mode 0 succeeds without touching the options, the scan modes or wFujitPresetMode.
  if (mode == 0) return ZERR_OK;
  if (mode > kMaxPreset) return ZERR_BAD_VALUE;
  clear_options(s);
  DWORD ditherCap = 0;
  DWORD contrastCap = 0;
  if (ZERR status = reset_modes(s, &ditherCap, &contrastCap)) return status;
  BOOL ipc3 = FALSE;
  if (ZERR status = ZVGetSetting(s.self, ZVS_bFujitIPC3Cap, &ipc3, sizeof ipc3)) return status;
  // Mode 5 on a third-generation scanner takes kIpc3Presets[4], which is kIpc3Mode5. The two
  // checks on mode keep the index within 0 to 5.
  const Writes writes = (ipc3 ? kIpc3Presets : kPresets)[mode - 1];
  for (const PresetWrite& w : writes) {
    if (!applies(w.when, ditherCap, contrastCap)) continue;
    // The first failing write ends the call: earlier writes stay in place and wFujitPresetMode
    // keeps its former number.
    if (ZERR status = write(s, w.id, w.value)) return status;
  }
  s.wFujitPresetMode = static_cast<WORD>(mode);
  return ZERR_OK;
}

}  // namespace zrq::session
