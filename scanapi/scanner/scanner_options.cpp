// The make-specific options of block scanners, written over the scanner
// command channel: the Fujitsu image-processing pages 0x58 and 0x5A, and
// the Ricoh image-processing text commands.

#include <array>
#include <cstdio>
#include <cstring>

#include "scanner_channel.h"
#include "zrq/session_settings.h"
#include "zrq/helpers.h"
#include "zrq/settings.h"

namespace zrq::scanner {
namespace {

// Turns a session's Fujitsu or Ricoh options into scanner commands. For Fujitsu, the density is
// first reduced to a Density and the settings are checked, then two page images are filled and
// chosen byte ranges of them are sent, front side first and back side after it where the scanner
// has duplex. For Ricoh, four text lines are formatted and sent in order. The pages and texts are
// built afresh from the session on each call, and the first failing command ends the run.
constexpr ZERR kNotCapable = -33;
constexpr ZERR kBadAnswer = -47;
constexpr ZERR kDtcAt600 = -67;
constexpr ZERR kZoomTooLarge = -253;
constexpr DWORD kDpi600 = 128;
constexpr BYTE kPage58 = 0x58;
constexpr BYTE kPage5A = 0x5A;
constexpr BYTE kBackSide = 0x40;

using Page = std::array<BYTE, 28>;

// The answer test of a page command: its length byte and status letter.
ZERR check_answer(const BYTE* answer) {
  // The length must fit the letter: F with length 4 passes, F with length 3 is kBadAnswer.
  const BYTE length = answer[0];
  switch (answer[1]) {
    case 'F':
    case 'N': return length == 4 ? ZERR_OK : kBadAnswer;
    case 'L': return length == 12 ? ZERR_OK : kBadAnswer;
    case 'R': return length == 2 ? ZERR_OK : kBadAnswer;
    // U is never a success: bit 0x40 of the third byte, with length 3, tells a missing capability
    // from a bad answer.
    case 'U': return length == 3 && (answer[2] & 0x40) != 0 ? kNotCapable : kBadAnswer;
    default: return kBadAnswer;
  }
}

// One page field: [count + 3, page code, field number, page bytes from
// field + 3]; the back side adds 0x40 to the field number.
ZERR send_field(ZVSession& session, const Page& page, BYTE code, BYTE field, BYTE count, bool back) {
  BYTE command[kCommandRoom] = {};
  // The length counts itself, the page code and the field number, so two data bytes give 5.
  command[0] = static_cast<BYTE>(count + 3);
  command[1] = code;
  command[2] = static_cast<BYTE>(field + (back ? kBackSide : 0));
  // Field 1 starts at page byte 4 and field 19 at byte 22. Field + 3 + count must stay within the
  // 28 bytes of a Page.
  std::memcpy(command + 3, page.data() + field + 3, count);
  BYTE answer[kCommandRoom] = {};
  DWORD answered = 0;
  if (ZERR status = scanner::command(session, command, command[0], answer, sizeof answer, kFrame | kTakeAnswer, 0,
                                     &answered)) {
    return status;
  }
  return check_answer(answer);
}

// The highest resolution by model code, in dots per inch; fujitsu_apply uses it to bound zoom
// times resolution.
int top_resolution(WORD model) {
  if (model == 10) return 1600;
  if (model == 11 || model == 19 || model == 20) return 400;
  return 800;
}

// The density code of page 0x58 byte 4 for the 16-bit density, or the
// percentage's bytes 22 and 23; -24 for a density of no known form.
struct Density {
  BYTE code = 0;
  bool percentage = false;
  BYTE percent255 = 0;
  bool form100 = false;
};

ZERR density_of(WORD density, WORD model, Density* out) {
  // Bit 0x200 wins over the other forms and leaves the code at 0.
  if ((density & 0x200) != 0) return ZERR_OK;
  if ((density & 0x8000) != 0) {
    // The low 15 bits are the percentage, and 0 counts as 1.
    const int p = (density & 0x7FFF) != 0 ? density & 0x7FFF : 1;
    if (model > 9) {
      out->code = 0x0C;
      out->percentage = true;
      // Scales 0 to 100 onto 0 to 255 with rounding: 50 gives (12750 + 50) / 100 = 128, and 100
      // gives 255.
      out->percent255 = static_cast<BYTE>((p * 255 + 50) / 100);
      return ZERR_OK;
    }
    // Models up to 9 take one of eight steps, 8 to 15. For 50 percent the loop passes 12, 25 and
    // 37 and stops at 50, giving 11; anything above 87 gives 15.
    constexpr int kSteps[] = {12, 25, 37, 50, 62, 75, 87};
    BYTE code = 8;
    for (int step : kSteps) {
      if (p <= step) break;
      ++code;
    }
    out->code = code;
    return ZERR_OK;
  }
  if ((density & 0x100) != 0) {
    out->form100 = true;
    return ZERR_OK;
  }
  for (BYTE bit = 0; bit < 8; ++bit) {
    // Exactly one of the low eight bits must be set: 0x10 gives 8 + 4 = 12, while 0 or 0x11 falls
    // through to ZERR_BAD_PARAM.
    if (density == (1u << bit)) {
      out->code = static_cast<BYTE>(8 + bit);
      return ZERR_OK;
    }
  }
  return ZERR_BAD_PARAM;
}

ZERR check_ranges(const ZVSession& s) {
  const DWORD mode = s.uScanMode;
  if (s.wFujitGamma > 2 || (mode != 1 && mode != 2 && mode != 4 && mode != 0x8000)) return ZERR_BAD_PARAM;
  // A value is checked only where it is used: emphasis counts without outline, variance in DTC
  // mode 1 and the curve in DTC mode 2. The fill functions rely on these limits.
  if (!s.bFujitOutline && s.wFujitEmphasis > 4) return ZERR_BAD_PARAM;
  if (s.wFujitDTCMode > 2) return ZERR_BAD_PARAM;
  if (s.wFujitDTCMode == 1 && s.wFujitVariance > 7) return ZERR_BAD_PARAM;
  if (s.wFujitDTCMode == 2 && s.wFujitDTCCurve > 7) return ZERR_BAD_PARAM;
  return ZERR_OK;
}

BYTE scan_mode_bits(DWORD mode) {
  if (mode == 1) return 0x60;
  if (mode == 2 || mode == 4) return 0x40;
  return 0;
}

void fill_page58(const ZVSession& s, const Density& density, Page& page) {
  const WORD dtc = s.wFujitDTCMode;
  // The parts do not overlap: the density code fills the low four bits. Code 0x0C with DTC mode 2
  // and scan mode 1 gives 0x0C | 0x10 | 0x60 = 0x7C.
  page[4] = static_cast<BYTE>(density.code | (dtc == 2 ? 0x10 : 0) | scan_mode_bits(s.uScanMode));
  if (dtc == 2) {
    // Bit 0x20 here, and bits 0x20 and 0x01 of byte 7, are inverted: they are set when the option
    // is off.
    page[6] = static_cast<BYTE>((s.wFujitDTCCurve & 0x7) | (s.bFujitOCRCharSmooth ? 0 : 0x20) |
                                (s.bFujitFiltering ? 0x80 : 0));
    const bool matrix = s.bFujitNRMatrix2x2 || s.bFujitNRMatrix3x3 || s.bFujitNRMatrix4x4 || s.bFujitNRMatrix5x5;
    page[7] = static_cast<BYTE>((matrix ? 0 : 0x20) | (s.bFujitNRMatrix2x2 ? 0x02 : 0) |
                                (s.bFujitNRMatrix3x3 ? 0x04 : 0) | (s.bFujitNRMatrix4x4 ? 0x08 : 0) |
                                (s.bFujitNRMatrix5x5 ? 0x10 : 0) | (s.bFujitWhiteThresh ? 0 : 0x01));
  }
  page[22] = static_cast<BYTE>((density.percentage ? 1 : 0) | (s.wFujitGamma == 1 ? 0x10 : 0) |
                               (s.wFujitGamma == 2 ? 0x20 : 0));
  if (density.percentage) page[23] = density.percent255;
}

void fill_page5A(const ZVSession& s, const Density& density, Page& page) {
  const WORD dtc = s.wFujitDTCMode;
  BYTE byte4 = 0x20;
  // Starting from 0x20, DTC mode 0 with mirror alone gives 0x20 | 0x04 | 0x08 = 0x2C.
  if (dtc == 0 || dtc == 2) byte4 |= 0x04;
  if (s.bFujitAutoSep && dtc != 2) byte4 |= 0x06;
  if (density.form100) byte4 |= 0x06;
  if (dtc != 2) byte4 |= static_cast<BYTE>((s.bFujitReverseFormat ? 0x10 : 0) | (s.bFujitMirror ? 0x08 : 0));
  page[4] = byte4;
  // Outline takes effect in DTC mode 0 and shuts out emphasis in every mode; without outline,
  // emphasis 3 gives 0xA3.
  if (dtc == 0 && s.bFujitOutline) {
    page[5] = 0xC0;
  } else if (!s.bFujitOutline && s.wFujitEmphasis >= 1 && s.wFujitEmphasis <= 4) {
    page[5] = static_cast<BYTE>(0xA0 + s.wFujitEmphasis);
  } else {
    page[5] = 0x80;
  }
  page[6] = 0x08;
  if (dtc == 0) page[7] = 0x80;
  // The variance sits in the upper bits: 3 gives 0x0C + 48 = 0x3C, and the highest, 7, gives 0x7C.
  if (dtc == 1) page[7] = static_cast<BYTE>(0x0C + 16 * s.wFujitVariance);
  // DTC mode 2 ignores zoom and takes the fixed values below.
  if (s.bFujitZoomEnable && dtc != 2) {
    page[8] = static_cast<BYTE>(0x0A + (s.wFujitZoomVert > 256 ? 1 : 0));
    page[9] = static_cast<BYTE>(s.wFujitZoomVert & 0xFF);
    page[10] = s.wFujitZoomHorz > 256 ? 1 : 0;
    page[11] = static_cast<BYTE>(s.wFujitZoomHorz & 0xFF);
  } else {
    page[8] = 8;
    page[9] = 100;
    page[10] = 0;
    page[11] = 0;
  }
}

ZERR send_pages(ZVSession& s, const Page& page58, const Page& page5A, bool percentage, bool back) {
  if (ZERR status = send_field(s, page58, kPage58, 1, 1, back)) return status;
  if (ZERR status = send_field(s, page58, kPage58, 3, 2, back)) return status;
  // Field 19 carries bytes 22 and 23, so these go out for a percentage density alone.
  if (percentage) {
    if (ZERR status = send_field(s, page58, kPage58, 19, 2, back)) return status;
  }
  // The back side gets bytes 4 to 7 only; the zoom bytes 8 to 11 are sent once, with the front.
  return send_field(s, page5A, kPage5A, 1, back ? 4 : 8, back);
}

ZERR fujitsu_apply(ZVSession& s) {
  if (!s.bFujitIPCEnable) return ZERR_OK;
  // Starts at 0, so the back side is written only if the query puts something else here. This is
  // the scanner's capability, not the session's duplex choice.
  DWORD duplexCap = 0;
  ZRQ_Get(s.self, ZVS_bDuplex, -1, sizeof duplexCap, &duplexCap);
  Page page58{}, page5A{};
  page58[1] = kPage58;
  page5A[1] = kPage5A;
  if (s.wFujitDTCMode == 2 && s.srGet.modes.dpi == kDpi600) return kDtcAt600;
  if (s.bFujitZoomEnable) {
    const long limit = static_cast<long>(top_resolution(s.srGet.model)) * 100;
    const long dpi = ZRQAcbDpiToInt(s.srGet.modes.dpi);
    // Both sides are in hundredths: with a top of 800 the limit is 80000, so at 300 dpi a zoom of
    // 200 (60000) passes and 300 (90000) does not.
    if (s.wFujitZoomHorz * dpi > limit || s.wFujitZoomVert * dpi > limit) return kZoomTooLarge;
  }
  Density density;
  if (ZERR status = density_of(s.srGet.modes.density, s.srGet.model, &density)) return status;
  if (ZERR status = check_ranges(s)) return status;
  fill_page58(s, density, page58);
  fill_page5A(s, density, page5A);
  // The checks are done by now, so rejected settings send no page command.
  if (ZERR status = send_pages(s, page58, page5A, density.percentage, false)) return status;
  if (duplexCap == 0) return ZERR_OK;
  return send_pages(s, page58, page5A, density.percentage, true);
}

ZERR send_text(ZVSession& s, const char* text) {
  // The length includes the terminating zero. No answer is asked for, so only the status of the
  // command itself is known.
  return scanner::command(s, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1), nullptr,
                          0, kFrame, 0, nullptr);
}

ZERR ricoh_apply(ZVSession& s) {
  if (!s.bRicohIPEnable) return ZERR_OK;
  char text[4][kCommandRoom];
  std::snprintf(text[0], sizeof text[0], "33,%d,%d,%dF", s.wRicohBackTrack, s.wRicohMatrixSel,
                s.wRicohChangeAlgo * 4 + s.wRicohChangeSense);
  std::snprintf(text[1], sizeof text[1], "34,%d,0,%dF", s.wRicohSSPPixel, s.wRicohGammaCurve);
  std::snprintf(text[2], sizeof text[2], "4,%dF", s.wRicohHighContrast);
  std::snprintf(text[3], sizeof text[3], "4,%d,1F", s.wRicohLowContrast);
  for (const char* line : text) {
    if (ZERR status = send_text(s, line)) return status;
  }
  return ZERR_OK;
}

}  // namespace

ZERR apply_options(ZVSession& session) {
  // With both options enabled, the Fujitsu one is applied and the Ricoh one is not.
  if (session.bFujitIPCEnable) return fujitsu_apply(session);
  if (session.bRicohIPEnable) return ricoh_apply(session);
  return ZERR_OK;
}

}  // namespace zrq::scanner
