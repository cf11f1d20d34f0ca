// The connection in layers: the connection (page-record buffers, the
// image-source object's font and directory, the board binding), the board
// (its open, host mailbox task, addressing record and information), and the
// whole open, close and reset of the commands.

#include "pipeline/connection.h"

#include <cstring>
#include <vector>

#include "binding/acb_binding.h"
#include "binding/command_blocks.h"
#include "pipeline/pipeline.h"
#include "pipeline/status.h"
#include "scripts/script_generate.h"
#include "scripts/script_paths.h"
#include "scripts/script_run.h"
#include "sources/source_config.h"
#include "tasks/board_font.h"
#include "tilda310.h"
#include "zcl/memory.h"
#include "zrq/scripts.h"

namespace trn {
namespace {

namespace acb = zrq::acb;

constexpr DWORD kHostMailboxTask = 13;
// page_reader.cpp reads its own kRecordBytes, also 229, into buffers of this size, so the two
// constants must stay equal.
constexpr DWORD kPageRecordBytes = 229;
constexpr DWORD kBoardTiming = 15;
constexpr DWORD kG4 = 0x8;
constexpr char kMainIni[] = "Zivra200.ini";
constexpr char kDeviceDescription[] = "Clearvane";
// The reset's script: scanner line and a DIAG check line per board, level 1.
constexpr DWORD kScriptOptions = ZV_SCRIPT_SCANNER | ZV_SCRIPT_DIAG_CHECK;
constexpr DWORD kScriptLevel = 1;
constexpr size_t kScriptLimit = 4000;
constexpr DWORD kFailedLineRoom = 80;

ZERR xlate(AcbStatus status) { return status_xlate(status, 0); }
// The same translation in the callback form that the script and font code takes; it passes the key
// on where xlate fixes it at 0.
ZERR WINAPI script_xlate(DWORD status, DWORD key) { return status_xlate(status, key); }

// Needs an attached board: the number is -1 otherwise, and the cast would turn that into a huge
// board number.
DWORD board_of(const TrnInstance& self) { return static_cast<DWORD>(self.board.number); }

// Copies at most N - 1 characters into a zeroed field, so a text that is too long is cut and the
// field still ends in a null.
template <size_t N>
void put_text(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::memcpy(field, text, strnlen(text, N - 1));
}

// The scanner open's failures a board load may cure.
bool cured_by_reset(ZERR status) {
  switch (status) {
    case kWrongModel:
    case kWrongMake:
    case -133:  // communication
    case kAlreadyReserved:
    case -26:
    case -25:
    case -24:
      return true;
    default:
      return false;
  }
}

// What connection_open makes, undone in reverse; each part once.
void release_connection_parts(TrnInstance& self) {
  // make_connection does not create this handle; read_descriptions does on first need, and
  // reset_script lends out its address. Zero means there is nothing to destroy.
  if (self.hTilda != 0) {
    TILDestroyTilda(self.hTilda);
    self.hTilda = 0;
  }
  for (BYTE*& record : self.pageRecords) {
    if (record != nullptr) ZCLFree(record);
    record = nullptr;
  }
  for (TrnPageReader& reader : self.readers) {
    if (reader.data != nullptr) ZCLFree(reader.data);
    // The whole reader is reset, not just its pointer, so no old size or side survives into the
    // next connection.
    reader = TrnPageReader{};
  }
  if (self.hSourceConfig != 0) {
    ZVSourceConfigDestroy(self.hSourceConfig);
    self.hSourceConfig = 0;
  }
}

// Names the ini file as the database first, then asks for the default font and driver directory.
// On failure the config handle stays in self, where release_connection_parts finds and destroys
// it.
ZERR read_source_texts(TrnInstance& self) {
  if (ZERR status = ZVSourceConfigCreate(&self.hSourceConfig)) return status;
  // The size counts the closing null: 13 bytes for the 12 characters.
  if (ZERR status = ZVSourceConfigSet(self.hSourceConfig, ZRQ_SET_szDATABASEFILE, 0, sizeof kMainIni,
                                     reinterpret_cast<DWORD_PTR>(kMainIni))) {
    return status;
  }
  if (ZERR status = ZVSourceConfigGet(self.hSourceConfig, ZRQ_SET_szDEFAULTFONT, 0, sizeof self.szDefaultFont,
                                      self.szDefaultFont)) {
    return status;
  }
  return ZVSourceConfigGet(self.hSourceConfig, ZRQ_SET_szDEFAULTDRIVERDIR, 0, sizeof self.szDriverDir,
                           self.szDriverDir);
}

// Stops at the first failure and leaves what it has made in self; connection_open does the
// undoing. The binding must stay last, since that cleanup does not unbind.
ZERR make_connection(TrnInstance& self) {
  // One record buffer per output task, which read_page_record indexes by type minus kTypeOutput.
  for (BYTE*& record : self.pageRecords) {
    ZERR status = ZERR_OK;
    record = static_cast<BYTE*>(ZCLAlloc(kPageRecordBytes, ZCL_ALLOC_ZEROINIT, &status));
    if (record == nullptr) return status != ZERR_OK ? status : ZERR_NO_MEMORY;
  }
  if (ZERR status = read_source_texts(self)) return status;
  return xlate(acb::AcbDynBind());
}

// The reset's script into `script`: the scanner database's load script of
// the make and model, or the written one.
ZERR reset_script(TrnInstance& self, std::vector<char>& script) {
  zrq::scripts::ScriptRecord record;
  record.engines[0] = self.board.szName;
  record.makeToken = self.szMakeToken;
  record.modelToken = self.szModelToken;
  record.directory = self.szDriverDir;
  record.tilda = &self.hTilda;
  record.xlate = script_xlate;
  // Room beyond the limit, so a script at or over it is told from one that fits.
  script.assign(2 * kScriptLimit + 1, '\0');
  DWORD length = 0;
  // The buffer holds 8001 characters but only 8000 are offered, so the last one stays null and the
  // strlen below has an end to find.
  const ZERR status = zrq::scripts::default_script(record, kScriptLevel, kScriptOptions, script.data(),
                                                   static_cast<DWORD>(script.size() - 1), &length);
  if (status == ZERR_BUFFER_SMALL) return kScriptTooLong;
  if (status != ZERR_OK) return status;
  // The longest script accepted is 3999 characters; one of exactly 4000 is refused.
  return std::strlen(script.data()) >= kScriptLimit ? kScriptTooLong : ZERR_OK;
}

}  // namespace

bool attribute_board(const TrnInstance& self) { return self.wBoardType == 11 || self.wBoardType == 12; }

ZERR connection_open(TrnInstance& self) {
  if (self.bConnectionOpen) return kAlreadyOpen;
  // Set before the parts are made and taken back if one fails, so a failed open can be tried
  // again.
  self.bConnectionOpen = TRUE;
  const ZERR status = make_connection(self);
  if (status != ZERR_OK) {
    // The binding is the last part, so a failure never holds it.
    release_connection_parts(self);
    self.bConnectionOpen = FALSE;
  }
  return status;
}

ZERR connection_close(TrnInstance& self) {
  if (!self.bConnectionOpen) return kNotOpen;
  self.bConnectionOpen = FALSE;
  // The board has to be detached while the binding is still held, because closing its task and the
  // board goes through the binding. Unbinding therefore comes last.
  if (self.bBoardOpen) board_detach(self);
  release_connection_parts(self);
  acb::AcbDynUnbind();
  return ZERR_OK;
}

// Opens the board, then its host mailbox task, then reads the addressing record. A failure closes
// what was opened, in reverse order, and puts the numbers back to -1. It leaves bBoardOpen alone;
// board_open sets that.
ZERR board_attach(TrnInstance& self) {
  for (TrnTaskSlot& slot : self.board.slots) slot = TrnTaskSlot{};
  self.board.number = -1;
  self.board.hostMailbox = -1;
  self.board.bFontLoaded = FALSE;
  DWORD number = 0;
  if (ZERR status = xlate(acb::AcbPcbOpen(&number, self.board.szName))) return status;
  self.board.number = static_cast<LONG>(number);
  DWORD task = 0;
  ZERR status = xlate(acb::AcbPcbTaskOpen(number, &task, kHostMailboxTask));
  if (status == ZERR_OK) {
    self.board.hostMailbox = static_cast<LONG>(task);
    BYTE record[16] = {};
    status = xlate(acb::AcbDynBitByte(number, record));
    if (status != ZERR_OK) {
      DWORD handle = task;
      acb::AcbPcbTaskClose(number, &handle, task);
      self.board.hostMailbox = -1;
    }
  }
  if (status != ZERR_OK) {
    acb::AcbPcbClose(number);
    self.board.number = -1;
  }
  return status;
}

// Takes the board type from the two bytes at offset 0 and the memory size as the sum of the 32-bit
// values at offsets 8 and 16.
ZERR board_info(TrnInstance& self) {
  BYTE info[36] = {};
  if (ZERR status = xlate(acb::AcbPcbBoardInfo(board_of(self), info))) return status;
  DWORD low = 0, high = 0;
  std::memcpy(&self.wBoardType, info, 2);
  std::memcpy(&low, info + 8, 4);
  std::memcpy(&high, info + 16, 4);
  self.dwBoardMemory = low + high;
  return ZERR_OK;
}

ZERR board_open(TrnInstance& self) {
  if (self.bBoardOpen) return kAlreadyOpen;
  if (self.board.szName[0] == '\0') return kNoEngine;
  self.timing = kBoardTiming;
  self.board.number = -1;
  if (ZERR status = board_attach(self)) return status;
  // Must be set before board_info: board_detach refuses to work without it, and the failure path
  // below relies on board_detach to close the board.
  self.bBoardOpen = TRUE;
  if (ZERR status = board_info(self)) {
    board_detach(self);
    return status;
  }
  self.compressFormat = kG4;
  return ZERR_OK;
}

// Once the board is known to be open, close failures are only logged, so the state always ends as
// closed and callers can go on tearing down.
ZERR board_detach(TrnInstance& self) {
  if (!self.bBoardOpen) return kNotOpen;
  const DWORD board = board_of(self);
  // The mailbox task belongs to the board, so it is closed first, while the board number is still
  // valid.
  if (self.board.hostMailbox != -1) {
    DWORD handle = static_cast<DWORD>(self.board.hostMailbox);
    if (ZERR status = xlate(acb::AcbPcbTaskClose(board, &handle, handle))) {
      log_status("Closing the host mailbox task failed", static_cast<DWORD>(status));
    }
    self.board.hostMailbox = -1;
  }
  if (ZERR status = xlate(acb::AcbPcbClose(board))) log_status("Closing the board failed", static_cast<DWORD>(status));
  self.board.number = -1;
  self.bBoardOpen = FALSE;
  return ZERR_OK;
}

// Builds the layers in order: connection, board, tasks, scanner. With resetAllowed, a failed board
// open or a curable scanner failure leads to a board reset and one more try of that layer. Any
// final failure takes the whole connection down again, so the caller has nothing to close.
ZERR open(TrnInstance& self, bool resetAllowed) {
  if (self.bScannerOpen) return ZERR_OK;
  split_config(self);
  if (ZERR status = connection_open(self)) return status;
  ZERR status = board_open(self);
  if (status != ZERR_OK && resetAllowed) {
    status = reset_board(self);
    // The board was not open before this reset, and reset_work reopens only a board that was, so
    // it is opened here.
    if (status == ZERR_OK) status = board_open(self);
  }
  if (status == ZERR_OK) {
    open_tasks(self);
    status = scanner_open(self);
    if (status != ZERR_OK && resetAllowed && cured_by_reset(status)) {
      status = reset_board(self);
      if (status == ZERR_OK) {
        open_tasks(self);  // the board was loaded again
        status = scanner_open(self);
      }
    }
  }
  if (status == ZERR_OK) {
    put_text(self.szDevDescrip, kDeviceDescription);
    self.bScannerKnown = TRUE;
    return ZERR_OK;
  }
  // The command needs a valid board number, so it has to run before connection_close detaches the
  // board.
  if (self.bScannerOpen) {
    acb::AcbPcbCmd149(board_of(self));
    self.bScannerOpen = FALSE;
    self.board.bScannerReserved = FALSE;
  }
  connection_close(self);
  return status;
}

// The connection is closed even when closing the scanner fails; the status returned is the
// scanner's.
ZERR close_scanner(TrnInstance& self) {
  ZERR status = ZERR_OK;
  if (self.bScannerOpen) status = scanner_close(self);
  if (self.bConnectionOpen) connection_close(self);
  return status;
}

ZERR reset(TrnInstance& self) {
  const bool wasOpen = self.bScannerOpen;
  if (wasOpen) {
    if (ZERR status = close_scanner(self)) return status;
  }
  ZERR status = reset_board(self);
  if (wasOpen && status == ZERR_OK) {
    self.bScannerKnown = FALSE;
    // Passing false keeps open from starting another reset right after this one.
    status = open(self, false);
  }
  return status;
}

ZERR reset_board(TrnInstance& self) {
  // A failed reset is not run again: later calls get the kept status at once. After a successful
  // one, a further call does reset the board again.
  if (self.bResetTried && self.nResetStatus != ZERR_OK) return self.nResetStatus;
  self.bResetTried = TRUE;
  // Only a connection opened here is closed here; when open calls this function, its own
  // connection stays up.
  const bool ownConnection = !self.bConnectionOpen;
  ZERR status = ownConnection ? connection_open(self) : ZERR_OK;
  if (status == ZERR_OK) {
    split_config(self);
    std::vector<char> script;
    status = reset_script(self, script);
    if (status == ZERR_OK) status = reset_with_dialog(self, script.data());
    if (ownConnection) connection_close(self);
  }
  self.nResetStatus = status;
  return status;
}

// Saves the script, detaches the board if it is open, runs the script and reopens the board. A
// failed save is only logged, since the run uses the script in memory and not the file.
ZERR reset_work(TrnInstance& self, const char* script, ResetProgress progress, DWORD_PTR value,
                std::string* failed) {
  namespace scripts = zrq::scripts;
  const DWORD size = static_cast<DWORD>(std::strlen(script) + 1);
  char path[MAX_PATH] = {};
  if (scripts::script_path(scripts::kLoaderScript, nullptr, path, sizeof path) != ZERR_OK ||
      scripts::save_script(path, script, size) != ZERR_OK) {
    log_message("ZVScriptSave Failed!");
  }
  const bool boardWasOpen = self.bBoardOpen;
  if (boardWasOpen) board_detach(self);
  char failedLine[kFailedLineRoom] = {};
  ZERR status = scripts::script_path(scripts::kLoaderLog, nullptr, path, sizeof path);
  if (status == ZERR_OK) {
    status = scripts::run_script(progress, value, script, size, failedLine, sizeof failedLine, path, script_xlate);
  }
  if (failed != nullptr) *failed = failedLine;
  // The board is reopened even after a failed script, so the caller gets back the state it had.
  // The script's failure is reported ahead of the reopening's.
  if (boardWasOpen) {
    const ZERR reopened = board_open(self);
    if (status == ZERR_OK) status = reopened;
  }
  return status;
}

// With no open board or no default font there is nothing to load, which counts as success. The id,
// name and flag are stored only after the load succeeds, so unload_font never uses an id that was
// not loaded.
ZERR load_font(TrnInstance& self) {
  if (!self.bBoardOpen || self.szDefaultFont[0] == '\0') return ZERR_OK;
  const std::string file = zrq::fonts::font_path(self.szDriverDir, self.szDefaultFont);
  DWORD id = 0;
  if (ZERR status = zrq::fonts::load_font(board_of(self), file, &id, script_xlate)) return status;
  self.board.fontId = id;
  put_text(self.szLoadedFont, self.szDefaultFont);
  self.board.bFontLoaded = TRUE;
  return ZERR_OK;
}

ZERR unload_font(TrnInstance& self) {
  if (!self.bBoardOpen || !self.board.bFontLoaded) return ZERR_OK;
  // Cleared before the call, so a failed unload is reported once and not tried again.
  self.board.bFontLoaded = FALSE;
  return zrq::fonts::unload_font(board_of(self), self.board.fontId, script_xlate);
}

// The make's id has to be found first, because both model lookups need it. The handle made here is
// kept for later calls until the connection's parts are released. A failure on the model leaves
// the make's description already filled in.
ZERR read_descriptions(TrnInstance& self) {
  if (self.hTilda == 0) {
    if (ZERR status = TILInitTilda(&self.hTilda)) return status;
  }
  LONG make = 0, model = 0;
  INT length = 0;
  if (ZERR status = TIL_GetMakeIdFromName(self.hTilda, self.szMakeToken, &make)) return status;
  if (ZERR status = TIL_GetMakeDescription(self.hTilda, make, self.szMakeDesc, sizeof self.szMakeDesc, &length)) {
    return status;
  }
  if (ZERR status = TIL_GetModelIdFromName(self.hTilda, make, self.szModelToken, &model)) return status;
  return TIL_GetModelDescription(self.hTilda, make, model, self.szModelDesc, sizeof self.szModelDesc, &length);
}

}  // namespace trn
