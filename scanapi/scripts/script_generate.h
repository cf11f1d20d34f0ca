#pragma once
// The loader-script writer. It takes what it needs from a plain record that
// the session or the board module fills: the engines, the scanner's make and
// model tokens, the driver directory and the scanner database handle.

#include "win/types.h"
#include "zerr.h"
#include "zrq/acb_config.h"

namespace zrq::scripts {

// Translates a board status; the writer's board calls go through it.
using StatusXlate = ZERR(WINAPI*)(DWORD status, DWORD key);

struct ScriptRecord {
  const char* engines[2] = {nullptr, nullptr};  // master and slave ("" or null: none)
  const char* makeToken = "";
  const char* modelToken = "";
  const char* directory = "";  // the DIR line
  HANDLE* tilda = nullptr;     // the scanner database, opened here on first use
  StatusXlate xlate = nullptr;
};

// The script for the record's boards at level 0 or 1 (flags ZV_SCRIPT_*);
// -109 level above 1, -108 null buffer or length, -32440 no master engine or
// an engine no configuration record names, -27 the buffer ran out, and the
// statuses of the scanner database and the boards.
ZERR write_script(const ScriptRecord& record, DWORD level, DWORD flags, LPSTR buffer, DWORD size, DWORD* length);

// The default script: with ZV_SCRIPT_SCANNER the scanner database's own load
// script of the make and model when it names one, else the written script.
ZERR default_script(const ScriptRecord& record, DWORD level, DWORD flags, LPSTR buffer, DWORD size, DWORD* length);

// Whether the board of an engine talks to its scanner over SCSI. Only the
// board families that can (model codes 272, 273 and 780) are opened and
// asked, and the asking halts the board's operating system.
ZERR board_probe(const char* engine, DWORD model, bool* scsi, StatusXlate xlate);

// The model code of an engine in the board configuration records (-32440
// when no record names it).
ZERR engine_model(const char* name, DWORD* modelCode);

// One configuration record (ZRQ_ParseAcbCFGRecord).
ZERR read_cfg_record(LONG index, AcbCfgRecord* record);

// Script files: load at most size bytes (a null or empty path: "LOADER.SCR"
// of the log directory); save with a dated header.
ZERR load_script(LPCSTR path, LPSTR buffer, DWORD size, DWORD* read);
ZERR save_script(LPCSTR path, LPCSTR text, DWORD size);

}  // namespace zrq::scripts

struct ZVSession;
namespace zrq::scripts {
// The record of a session's boards, scanner and directory.
ScriptRecord session_record(ZVSession& session);
}  // namespace zrq::scripts
