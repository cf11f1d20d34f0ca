// ZVScannerSetSettings: the session's scanner settings written to the
// scanner. In order: patch triggers and endorser, the function word's duplex
// bits, the scan mode (or the ACE option's values), the slave's scanner, the
// master's (rotation, paper sizes, scan modes, colour and picking rectangle
// of each handle; or the block scanner's seven mode values), the
// scanner-specific values, apply, the ACE panel's second write, the BRX
// module told, and the page size read back.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "tasks/board_tables.h"
#include "session/brx_module.h"
#include "binding/command_blocks.h"
#include "scanner_channel.h"
#include "scanner_io.h"
#include "scanner_modes.h"
#include "scanner_specific.h"
#include "session/session.h"
#include "session/session_roads.h"
#include "zcl/exception.h"
#include "zpm310.h"
#include "zpm_messages.h"
#include "zrq/helpers.h"
#include "zrq/scanner.h"
#include "zrq/session_settings.h"

namespace zrq::scanner {
namespace {

constexpr ZERR kNotValid = -110;
constexpr ZERR kNotCapable = -33;
constexpr WORD kRotationItem = 120, kPaperSizesItem = 18;
// The picking rectangle's attributes for its first, second, fourth and
// third value, in the order they are written.
constexpr WORD kRectItems[] = {110, 112, 111, 113};
constexpr int kRectOrder[] = {0, 1, 3, 2};
static_assert(std::size(kRectItems) == std::size(kRectOrder));

// The session's density, contrast and function word while the ACE option
// stands in for them.
struct Modes {
  WORD density;
  WORD contrast;
  DWORD function;
};

// The seven values of command 144: the block's modes from the resolution to
// the further mode word.
void seven_values(const ZVScannerModes& m, DWORD (&values)[7]) {
  values[0] = m.dpi;
  values[1] = m.size;
  values[2] = m.source | static_cast<DWORD>(m.destination) << 16;
  values[3] = m.direction | static_cast<DWORD>(m.density) << 16;
  values[4] = m.contrast | static_cast<DWORD>(m.data_type) << 16;
  values[5] = m.function;
  values[6] = m.dither | static_cast<DWORD>(m.spare) << 16;
}

ZERR write_modes_block(ZVSession& s, const ZVBoard& board, Attempt& attempt, bool keepDimensions) {
  DWORD values[7];
  seven_values(s.srGet.modes, values);
  DWORD dimensions = 0;
  if (ZERR status = block_status(acb::AcbPcbCmd144(board.hdl, values, &dimensions, attempt.pair), attempt)) {
    return status;
  }
  if (keepDimensions) std::memcpy(s.sDim, &dimensions, sizeof dimensions);
  return ZERR_OK;
}

// The scan mode as function bits; -33 for a mode of no form.
ZERR function_of_mode(ZVSession& s) {
  DWORD& f = s.srGet.modes.function;
  switch (s.uScanMode) {
    case 1: f = (f | 0x4) & ~0x808u; return ZERR_OK;
    case 2: f &= ~0x80Cu; return ZERR_OK;
    case 4: f = (f | 0x800) & ~0xCu; return ZERR_OK;
    case 0x8000: f = (f | 0x8) & ~0x804u; return ZERR_OK;
    default: return kNotCapable;
  }
}

// The ACE option's density, contrast and function word: with its panel the
// scanner's own (0x200) where it has them, else from the option's function
// and sensitivity.
ZERR ace_modes(ZVSession& s, const Modes& saved) {
  ZVScannerModes& m = s.srGet.modes;
  if (s.bAcePanel) {
    if (cap(s, ZVS_srGet_modes_density) & 0x200) m.density = 0x200;
    if (cap(s, ZVS_srGet_modes_contrast) & 0x200) m.contrast = 0x200;
    if (cap(s, kFunctionCapId) & 0x8) m.function = (m.function & ~0x804u) | 0x8;
    return ZERR_OK;
  }
  DWORD bits = 0;
  if (ZERR status = ZRQAceDensity(s.wBHAceFunction, s.wBHAceSensitivity, &m.density)) return status;
  if (ZERR status = ZRQAceContrast(s.wBHAceFunction, s.wBHAceSensitivity, &m.contrast)) return status;
  if (ZERR status = ZRQAceFunction(s.wBHAceFunction, s.wBHAceSensitivity, &bits)) return status;
  m.function = bits | (saved.function & ~0xC0Cu);
  return ZERR_OK;
}

bool slave_takes_modes(const ZVSession& s) {
  return cap(s, ZVS_bDuplex) != 0 && s.bSlaveOpen && s.board[1].bScanResv;
}

// The slave's scanner: its rotation (when it has a handle) and, on a block
// scanner, the seven mode values.
ZERR write_slave(ZVSession& s, Attempt& attempt) {
  if (!slave_takes_modes(s)) return ZERR_OK;
  const ZVBoard& slave = s.board[1];
  if (s.srGet.rotationCap != 0 && slave.hScan[0] != 0) {
    if (ZERR status = attribute(slave, slave.hScan[0], kOpSet, kRotationItem, s.srGet.rotation[0], nullptr, attempt)) {
      return status;
    }
  }
  if (attribute_model(slave.modelCode)) return ZERR_OK;
  return write_modes_block(s, slave, attempt, false);
}

// Bits per sample and samples per pixel (350 the colour mode, 351, 352),
// when the scanner offers more than one choice of either.
ZERR write_colour(ZVSession& s, DWORD handle, Attempt& attempt) {
  const auto choices = [&](DWORD id) { return __builtin_popcount(cap(s, id)) > 1; };
  if (!choices(ZVS_dwScanBitsPerSamp) && !choices(ZVS_dwScanSampPerPixel)) return ZERR_OK;
  const bool three = (s.dwScanSampPerPixel & 0x2) != 0;
  const DWORD bits = s.dwScanBitsPerSamp;
  const DWORD values[3] = {three ? 4u : (bits & 0x6) != 0 ? 2u : 1u, (bits & 0x4) ? 8u : (bits & 0x2) ? 4u : 1u,
                           three ? 4u : 1u};
  for (WORD i = 0; i < 3; ++i) {
    if (ZERR status = attribute(s.board[0], handle, kOpSet, static_cast<WORD>(350 + i), values[i], nullptr, attempt)) {
      return status;
    }
  }
  return ZERR_OK;
}

// A picking rectangle in pixels at the resolution in use, each value at
// most 0xFFFF; a zero rectangle stays zero.
ZERR rectangle_pixels(const ZVSession& s, const BYTE* record, DWORD (&out)[4]) {
  ZRQUnitRect source{};
  std::memcpy(&source, record, sizeof source);
  std::fill(std::begin(out), std::end(out), 0u);
  if (source.c1 == 0 && source.c2 == 0 && source.c3 == 0 && source.c4 == 0) return ZERR_OK;
  INT dpi = ZRQAcbDpiToInt(s.srGet.modes.dpi);
  if (dpi <= 0) dpi = 100;
  ZRQUnitRect pixels{};
  if (ZERR status = ZRQMakeUnitClip(&source, static_cast<DWORD>(dpi), static_cast<DWORD>(dpi), 4, &pixels)) {
    return status;
  }
  const LONG values[4] = {pixels.c1, pixels.c2, pixels.c3, pixels.c4};
  for (int i = 0; i < 4; ++i) out[i] = std::min<DWORD>(static_cast<DWORD>(values[i]), 0xFFFF);
  return ZERR_OK;
}

// The rectangle of a handle: the front's when enabled for a bitonal scan,
// the back's likewise when the back side is enabled, else the front's.
ZERR picking_rectangle(ZVSession& s, int side, DWORD handle, Attempt& attempt) {
  static constexpr BYTE kZero[20] = {};
  const bool bitonal = s.srGet.modes.data_type == 0;
  const BYTE* rect = s.bPickRectEnabled && bitonal ? s.PickingRect : kZero;
  if (side == 1 && s.bBacksideEnable && bitonal) rect = s.bPickRectEnableBack ? s.PickingRectBack : kZero;
  DWORD values[4];
  if (ZERR status = rectangle_pixels(s, rect, values)) return status;
  for (size_t i = 0; i < std::size(kRectItems); ++i) {
    if (ZERR status = attribute(s.board[0], handle, kOpSet, kRectItems[i], values[kRectOrder[i]], nullptr, attempt)) {
      return status;
    }
  }
  return ZERR_OK;
}

ZERR write_handle(ZVSession& s, int side, DWORD handle, Attempt& attempt) {
  const ZVBoard& board = s.board[0];
  if ((s.dwfPaperSizes & cap(s, ZVS_dwfPaperSizes)) != 0) {
    if (ZERR status = attribute(board, handle, kOpSet, kPaperSizesItem, s.dwfPaperSizes, nullptr, attempt)) {
      return status;
    }
  }
  for (const ModeItem& row : kModeItems) {
    DWORD value = mode_value(s.srGet.modes, row);
    if (row.item == 11) value &= ~0x40000u;
    if (ZERR status = attribute(board, handle, kOpSet, row.item, value, nullptr, attempt)) return status;
  }
  if (ZERR status = write_colour(s, handle, attempt)) return status;
  return picking_rectangle(s, side, handle, attempt);
}

ZERR write_master_attributes(ZVSession& s, Attempt& attempt) {
  DWORD handles[2];
  const int count = open_handles(s, handles);
  if (s.srGet.rotationCap != 0) {
    for (int i = 0; i < count; ++i) {
      // The scanner's own rotation as the pipeline's set-up chose it.
      const DWORD value = s.srGet.rotation[i == 1 && s.bBacksideEnable ? 1 : 0];
      if (ZERR status = attribute(s.board[0], handles[i], kOpSet, kRotationItem, value, nullptr, attempt)) {
        return status;
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    if (ZERR status = write_handle(s, i, handles[i], attempt)) return status;
  }
  return ZERR_OK;
}

ZERR apply_all(ZVSession& s, Attempt& attempt) {
  DWORD handles[2];
  const int count = open_handles(s, handles);
  for (int i = 0; i < count; ++i) {
    if (ZERR status = attribute(s.board[0], handles[i], kOpApply, 0, 0, nullptr, attempt)) return status;
  }
  return ZERR_OK;
}

// The ACE panel's values once more, written on their own.
ZERR ace_panel_again(ZVSession& s, const Modes& saved, Attempt& attempt) {
  if (ZERR status = ace_modes(s, saved)) return status;
  if (!attribute_scanner(s)) return write_modes_block(s, s.board[0], attempt, true);
  const ZVScannerModes& m = s.srGet.modes;
  DWORD handles[2];
  const int count = open_handles(s, handles);
  for (int i = 0; i < count; ++i) {
    for (const auto& [item, value] : {std::pair<WORD, DWORD>{8, m.density}, {9, m.contrast}, {11, m.function}}) {
      if (ZERR status = attribute(s.board[0], handles[i], kOpSet, item, value, nullptr, attempt)) return status;
    }
  }
  return apply_all(s, attempt);
}

ZERR read_back_dimensions(ZVSession& s, Attempt& attempt) {
  if (!attribute_scanner(s)) return read_block_dimensions(s, attempt);
  const ZVBoard& board = s.board[0];
  DWORD width = 0, height = 0;
  if (ZERR status = attribute(board, board.hScan[0], kOpRefresh, 0, 0, nullptr, attempt)) return status;
  if (ZERR status = attribute(board, board.hScan[0], kOpValue, 3, 0, &width, attempt)) return status;
  if (ZERR status = attribute(board, board.hScan[0], kOpValue, 4, 0, &height, attempt)) return status;
  set_dimensions(s, static_cast<WORD>(width), static_cast<WORD>(height));
  return ZERR_OK;
}

// Steps after the scan modes are settled.
ZERR write_scanner(ZVSession& s, const Modes& saved, Attempt& attempt) {
  if (ZERR status = write_slave(s, attempt)) return status;
  const bool attributes = attribute_scanner(s);
  ZERR status = attributes ? write_master_attributes(s, attempt) : write_modes_block(s, s.board[0], attempt, true);
  if (status != ZERR_OK) return status;
  if ((status = attributes ? set_specific(s, attempt) : apply_options(s)) != ZERR_OK) return status;
  if (attributes && (status = apply_all(s, attempt)) != ZERR_OK) return status;
  if (s.bBHAceEnable && s.bAcePanel && (status = ace_panel_again(s, saved, attempt)) != ZERR_OK) return status;
  // The source's BRX module learns that the scanner's settings were written.
  if ((status = brx::command(s.self, ZPM_CMD_OPEN_SOURCE)) != ZERR_OK) return status;
  return read_back_dimensions(s, attempt);
}

ZERR set_attempt(ZVSession& s, Attempt& attempt) {
  if (attribute_scanner(s)) {
    if (ZERR status = set_patch_triggers(s, attempt)) return status;
    if (ZERR status = set_endorser(s, attempt)) return status;
  }
  DWORD& f = s.srGet.modes.function;
  const bool slaveDuplex = cap(s, ZVS_bDuplex) == 1 && s.bDuplex && s.bSlaveOpen && s.board[1].bScanResv;
  f = slaveDuplex ? f | 0x8000 : f & ~0x8000u;
  ZVScannerModes& m = s.srGet.modes;
  const Modes saved{m.density, m.contrast, m.function};
  ZERR status = s.bBHAceEnable ? ace_modes(s, saved) : function_of_mode(s);
  if (status == ZERR_OK) status = write_scanner(s, saved, attempt);
  if (s.bBHAceEnable) {
    m.density = saved.density;
    m.contrast = saved.contrast;
    m.function = saved.function;
  }
  return status;
}

ZERR set(HANDLE token, ZERR* paper) {
  ZVSession* s = ZVSessionResolve(token);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  if (ZERR status = roads::scanner_open_check(*s)) return status;
  if (paper != nullptr) *paper = 0;
  if (!s->bHardware) return ZPM_CallProcessProc(s->hSweng, ZPM_MSG_COMMAND, ZPM_CMD_APPLY_SCANNER, 0, 0, 0);
  if (!s->bScanValid) return kNotValid;
  DWORD& f = s->srGet.modes.function;
  f = cap(*s, ZVS_bDuplex) == 2 && s->bDuplex ? f | 0x10 : f & ~0x10u;
  f = (cap(*s, kFunctionCapId) & 0x4000) != 0 ? f | 0x4000 : f & ~0x4000u;
  Attempt attempt;
  const ZERR status = with_repetition(*s, attempt, [&](Attempt& a) { return set_attempt(*s, a); });
  if (paper != nullptr) *paper = attempt.paper;
  return status;
}

}  // namespace
}  // namespace zrq::scanner

ZRQAPI ZERR WINAPI ZVScannerSetSettings(HANDLE session, ZERR* paperStatus) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::scanner::set(session, paperStatus); });
}
