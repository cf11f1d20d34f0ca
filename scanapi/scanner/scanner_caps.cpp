// The capabilities at the scanner's open: from an attribute scanner's
// attributes or a block scanner's 136-byte block, then what every board
// scanner has (ACE panel, endorser, patch triggers, scan stop), a software
// source's formats, and for all the duplex and scan-mode capabilities.

#include "scanner_caps.h"

#include <cstring>
#include <iterator>

#include "binding/board_open.h"
#include "tasks/board_tables.h"
#include "binding/command_blocks.h"
#include "scanner_modes.h"
#include "scanner_specific.h"
#include "sources/source_config.h"
#include "zrq/scanner.h"
#include "zrq/session_settings.h"
#include "zrq/source_config.h"
#include "win/profile.h"

namespace zrq::scanner {
namespace {

constexpr WORD kRotationItem = 120;
constexpr DWORD kNoSource = static_cast<DWORD>(-999);

// The make-specific options and the scanner-specific settings: what a
// software source and a closed scanner do not have.
constexpr DWORD kOptionIds[] = {
    ZVS_bBHAceEnable,       ZVS_bAcePanel,           ZVS_bRicohIPEnable,       ZVS_bFujitIPCEnable,
    ZVS_bFujitZoomEnable,   ZVS_bFujitIPC3Cap,       ZVS_bKodakATPEnable,      ZVS_bKodakImageAddressCap,
    ZVS_bPanasAdvEnable,    ZVS_bScannerImageMgr,    ZVS_bScannerBarEnable,    ZVS_bScannerPatchEnable,
    ZVS_bScannerMixedMode,  ZVS_dwfScannerCalibrate, ZVS_bScannerLampSaver,    ZVS_bScannerDeskew,
    ZVS_bScannerAutoCrop,   ZVS_bScannerBorderRemove, ZVS_dwfScannerThickMFDetect, ZVS_dwfScannerJPEGQuality,
    ZVS_bScannerColorPatchDetect, ZVS_bScannerStartInColor, ZVS_dwfScannerColorFilter, ZVS_bScannerStopOnMFeed,
    ZVS_bScannerClearBuffers, ZVS_dwfScannerLampColor, ZVS_dwfKodakImageFilter, ZVS_dwfKodakNoiseFilter,
    ZVS_bKodakReversePolarity, ZVS_dwfKodakHalftone,
};
static_assert(std::size(kOptionIds) == 30);

// What a block scanner does not have.
constexpr DWORD kNotOnBlockScanners[] = {
    ZVS_bKodakATPEnable,   ZVS_dwfKodakImageFilter, ZVS_dwfKodakNoiseFilter,  ZVS_bKodakReversePolarity,
    ZVS_dwfKodakHalftone,  ZVS_bKodakImageAddressCap, ZVS_bPanasAdvEnable,    ZVS_bScannerImageMgr,
    ZVS_bScannerDeskew,    ZVS_bScannerAutoCrop,    ZVS_bScannerBorderRemove, ZVS_dwfScannerCalibrate,
    ZVS_bHdwrIPConv,       ZVS_dwfHdwrIPConv,
};
static_assert(std::size(kNotOnBlockScanners) == 14);

void clear(ZVSession& s, std::initializer_list<DWORD> ids) {
  for (DWORD id : ids) clear_setting(s, id);
}
template <size_t N>
void clear(ZVSession& s, const DWORD (&ids)[N]) {
  for (DWORD id : ids) clear_setting(s, id);
}

bool ace_capable(const ZVSession& s) { return s.srGet.type == 1 && (s.srGet.board_functions & 0x4) != 0; }

// The scanner's own rotation: its capability, and both sides set to 0.
ZERR rotation(ZVSession& s) {
  bool read = false;
  const DWORD rotationCap = read_capability(s, kRotationItem, &read);
  if (!read) return ZERR_OK;
  s.srGet.rotationCap = rotationCap;
  DWORD handles[2];
  const int count = open_handles(s, handles);
  for (int i = 0; i < count; ++i) {
    Attempt scratch;
    if (ZERR status = attribute(s.board[0], handles[i], kOpSet, kRotationItem, 0, nullptr, scratch)) return status;
  }
  return ZERR_OK;
}

ZERR mode_caps(ZVSession& s) {
  const ZVBoard& board = s.board[0];
  for (const ModeItem& row : kModeItems) {
    Attempt scratch;
    DWORD value = 0;
    if (ZERR status = attribute(board, board.hScan[0], kOpCapability, row.item, 0, &value, scratch)) return status;
    if (row.capId != 0) {
      set_cap(s, row.capId, value);
    } else {
      s.srGet.spareCap = static_cast<WORD>(value);
    }
  }
  return ZERR_OK;
}

// Colour mode (350), bits per sample (351: 1, 4 with bit 0x4, 8 with bit
// 0x8) and samples per pixel (352: one, three with bit 0x4).
void colour_caps(ZVSession& s) {
  bool read = false;
  const DWORD mode = read_capability(s, 350, &read);
  if (!read) {
    set_cap(s, ZVS_dwfScanColorMode, 1);
    set_cap(s, ZVS_dwScanBitsPerSamp, 1);
    set_cap(s, ZVS_dwScanSampPerPixel, 1);
    return;
  }
  set_cap(s, ZVS_dwfScanColorMode, mode);
  const DWORD bits = read_capability(s, 351);
  set_cap(s, ZVS_dwScanBitsPerSamp, 1u | ((bits & 0x4) ? 2u : 0u) | ((bits & 0x8) ? 4u : 0u));
  set_cap(s, ZVS_dwScanSampPerPixel, (read_capability(s, 352) & 0x4) ? 3u : 1u);
}

// The type and kind words (14, 15) and the board functions (16).
ZERR identity(ZVSession& s) {
  const ZVBoard& board = s.board[0];
  Attempt scratch;
  DWORD type = 0, kind = 0;
  if (ZERR status = attribute(board, board.hScan[0], kOpValue, 14, 0, &type, scratch)) return status;
  if (ZERR status = attribute(board, board.hScan[0], kOpValue, 15, 0, &kind, scratch)) return status;
  s.srGet.type = static_cast<WORD>(type);
  s.srGet.model = static_cast<WORD>(kind);
  s.srGet.board_functions = static_cast<WORD>(read_capability(s, 16));
  return ZERR_OK;
}

// The convolver and the paper sizes of the active source's configuration.
ZERR source_settings(ZVSession& s) {
  if (static_cast<DWORD>(s.activeSourceIndex) == kNoSource) return ZERR_OK;
  const struct {
    DWORD configId;
    DWORD id;
  } reads[] = {{ZRQ_SET_bSRCHDWRIPCONV, ZVS_bHdwrIPConv},
               {ZRQ_SET_dwfSRCHDWRIPCONV, ZVS_dwfHdwrIPConv},
               {ZRQ_SET_dwfSRCPAPERSIZES, ZVS_dwfPaperSizes}};
  for (const auto& read : reads) {
    DWORD value = 0;
    if (ZERR status = ZVSourceConfigGet(s.hSourceConfig, read.configId, s.activeSourceIndex, sizeof value, &value)) {
      return status;
    }
    store(s, read.id, value);
  }
  return ZERR_OK;
}

void options_follow_caps(ZVSession& s) {
  for (DWORD id : {ZVS_bBHAceEnable, ZVS_bFujitIPCEnable, ZVS_bKodakATPEnable, ZVS_bPanasAdvEnable,
                   ZVS_bScannerImageMgr, ZVS_bRicohIPEnable}) {
    store(s, id, cap(s, id) != 0 ? 1 : 0);
  }
}

ZERR attribute_caps(ZVSession& s) {
  Attempt scratch;
  if (ZERR status = attribute(s.board[0], s.board[0].hScan[0], kOpRefresh, 0, 0, nullptr, scratch)) return status;
  if (ZERR status = rotation(s)) return status;
  if (ZERR status = mode_caps(s)) return status;
  colour_caps(s);
  if (ZERR status = identity(s)) return status;
  if (ZERR status = read_specific_caps(s)) return status;
  set_cap(s, ZVS_bBHAceEnable, ace_capable(s) ? 1 : 0);
  set_cap(s, ZVS_bRicohIPEnable, 0);
  options_follow_caps(s);
  if (ZERR status = source_settings(s)) return status;
  set_cap(s, ZVS_dwfPaperSizes, read_capability(s, 18));
  return ZERR_OK;
}

template <typename T>
T block_field(const BYTE* block, size_t offset) {
  T value{};
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

// The block's identity, scan modes and their capabilities into srGet.
void take_block(ZVSession& s, const BYTE* block) {
  ZVScannerRecord& r = s.srGet;
  r.type = block_field<WORD>(block, kBlockType);
  std::memcpy(r.type_name, block + kBlockTypeName, sizeof r.type_name - 1);
  r.model = block_field<WORD>(block, kBlockModel);
  std::memcpy(r.model_name, block + kBlockModelName, sizeof r.model_name - 1);
  r.board_functions = block_field<WORD>(block, kBlockBoardFunctions);
  for (const ModeItem& row : kModeItems) {
    DWORD value = 0, capability = 0;
    std::memcpy(&value, block + row.blockValue, row.width);
    std::memcpy(&capability, block + row.blockCap, row.width);
    set_mode_value(r.modes, row, value);
    if (row.capId != 0) {
      set_cap(s, row.capId, capability);
    } else {
      r.spareCap = static_cast<WORD>(capability);
    }
  }
}

ZERR block_caps(ZVSession& s) {
  BYTE block[136] = {};
  DWORD pair[2] = {};
  if (ZERR status = ZVXlateAcbError(acb::AcbPcbCmd143(s.board[0].hdl, block, pair), pair, nullptr)) return status;
  take_block(s, block);
  const ZVScannerRecord& r = s.srGet;
  const bool optionBoard = (r.board_functions & 0x4) != 0;
  set_cap(s, ZVS_bBHAceEnable, ace_capable(s) ? 1 : 0);
  set_cap(s, ZVS_bFujitIPCEnable, r.type == 0 && optionBoard ? 1 : 0);
  const int boardClass = boards::model_class(s.board[0].modelCode);
  set_cap(s, ZVS_bFujitZoomEnable, boardClass == 1 || boardClass == 2 ? 1 : 0);
  set_cap(s, ZVS_bRicohIPEnable, r.type == 3 && (r.model == 1 || optionBoard) ? 1 : 0);
  for (DWORD id : {ZVS_bBHAceEnable, ZVS_bFujitIPCEnable, ZVS_bRicohIPEnable}) store(s, id, cap(s, id) != 0 ? 1 : 0);
  clear(s, kNotOnBlockScanners);
  set_cap(s, ZVS_dwfScanDPIColor, 0);
  set_cap(s, ZVS_dwfScanDPIBitonal, 0);
  return ZERR_OK;
}

// What every board scanner has: the ACE panel, the endorser and the patch
// triggers of attribute scanners, the scan stop.
void hardware_caps(ZVSession& s) {
  const bool panel = cap(s, ZVS_bBHAceEnable) != 0 && (cap(s, ZVS_srGet_modes_contrast) & 0x200) != 0;
  set_cap(s, ZVS_bAcePanel, panel ? 1 : 0);
  DWORD stop = 3;
  if (attribute_scanner(s)) {
    read_endorser_caps(s);
    read_patch_caps(s);
    stop |= read_capability(s, 100) & 0x4;
  } else {
    clear(s, {ZVS_bAutoEAEndorse, ZVS_bAutoEAAnnotate, ZVS_bPatchTrigger, ZVS_dwPatchTriggers});
    set_cap(s, ZVS_dwfAutoEAFontOrient, 0);
  }
  set_cap(s, ZVS_wfScanStop, stop);
  s.wfScanStop = 2;
}

// A software source: the compression formats its data types allow.
void software_caps(ZVSession& s) {
  DWORD formats = 0;
  ZRQFormatCapFromScanner(cap(s, ZVS_srGet_modes_data_type), &formats);
  set_cap(s, ZVS_dwFormat, cap(s, ZVS_dwFormat) | formats);
  if ((s.dwFormat & 0x8) != 0) s.dwFormat = 8;
  clear(s, kOptionIds);
}

// The duplex and scan-mode capabilities from the function capability: both
// sides by the scanner itself (0x40), or through the slave board; the scan
// modes 0x4, 0x800 and 0x8 beside the plain one.
void duplex_and_modes(ZVSession& s) {
  const DWORD functionCap = cap(s, kFunctionCapId);
  DWORD duplex = 0;
  if ((functionCap & 0x40) != 0) {
    duplex = 2;
  } else if ((s.srGet.board_functions & 0x1) != 0 && s.bSlaveOpen) {
    duplex = 1;
  }
  set_cap(s, ZVS_bDuplex, duplex);
  set_cap(s, ZVS_bBacksideEnable, duplex);
  if (s.bHardware) s.bPickRectCap = TRUE;
  DWORD modes = 2;
  if ((functionCap & 0x4) != 0) modes |= 1;
  if ((functionCap & 0x800) != 0) modes |= 4;
  if ((functionCap & 0x8) != 0) modes |= 0x8000;
  set_cap(s, ZVS_uScanMode, modes);
}

}  // namespace

ZERR read_capabilities(ZVSession& s) {
  // Each attribute the scanner refuses is logged, and each log line looks
  // up the log file's name: one look at the settings file for all of them.
  zwin::ProfileReadBatch one_look;
  set_cap(s, ZVS_bScannerBarEnable, 0);
  set_cap(s, ZVS_bScannerPatchEnable, 0);
  if (s.bHardware) {
    set_cap(s, ZVS_bHdwrIPConv, attribute_scanner(s) ? 1 : 0);
    if (ZERR status = attribute_scanner(s) ? attribute_caps(s) : block_caps(s)) return status;
    hardware_caps(s);
  } else {
    software_caps(s);
  }
  duplex_and_modes(s);
  return ZERR_OK;
}

void forget_capabilities(ZVSession& s) {
  clear(s, {ZVS_bDuplex, ZVS_bBacksideEnable, ZVS_bPickRectCap, ZVS_bPatchTrigger, ZVS_dwPatchTriggers});
  clear(s, kOptionIds);
  set_cap(s, ZVS_dwfScanDPIColor, 0);
  set_cap(s, ZVS_dwfScanDPIBitonal, 0);
}

}  // namespace zrq::scanner
