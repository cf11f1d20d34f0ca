#pragma once
// The engines of the board configuration: reading their records, the
// engine type table, the board memory of an engine and the information
// lines that Select Scanner, Select Engine and About show about them.

#include <string>

#include "frame/frame.h"
#include "zrq/acb_config.h"

namespace zvdlg {

constexpr ZERR kNoConfigFile = -61;       // "No ACB configuration file (ACB.CFG) was found"
constexpr ZERR kNoMainIni = -107;
constexpr ZERR kBadEngine = -32440;
constexpr ZERR kConfigEnd = -31739;
constexpr DWORD kSoftwareEngine = 0x1000;  // type bit: no IRQ, I/O address or memory
constexpr LONG kMostRecords = 100;        // record indexes 0 to 99
constexpr char kTx460[] = "TX460";

// The engine type table: the type's display text, or null for a type
// missing from the table.
LPCSTR engine_type_text(DWORD type);
struct EngineType {
  DWORD code;
  LPCSTR text;
};
const EngineType* engine_types(size_t* count);

// Strings of the information lines.
enum : UINT {
  kIrqText = 100,             // "IRQ: "
  kIoText = 101,              // "I/O Address: "
  kTypeText = 102,            // "Type: "
  kMemoryText = 103,          // "Memory: "
  kNotApplicable = 104,       // "n/a"
  kNotInitialised = 105,      // "Board not initialized"
  kBytesText = 106,           // " Bytes"
  kVersionText = 107,         // "Ver. "
  kNoSourceText = 108,        // "----"
  kPrimaryText = 120,         // "Primary Accelerator: "
  kSecondaryText = 121,       // "Secondary Accelerator: "
  kSoftwareTypeText = 122,    // "QVSW"
  kNotAvailable = 133,        // "Not Available"
  kNoEngineAvailable = 12900, // "No Engine Available"
};

// The library's string `id`, empty when it is missing.
std::string library_string(UINT id);

// Reads up to `count` records from index 0 into `records`: records read
// with -32440, -26 or -24 are passed over; the end of the file (-83,
// -31739), index 99 or the count ends the reading without an error; any
// other status is returned. *number is always the number read.
ZERR ZDReadAcbCfgRecords(LONG count, AcbCfgRecord* records, LONG* number);
// ZDReadAcbCfgRecords without the records whose engine name is "TX460".
ZERR ZDReadEngineRecords(LONG count, AcbCfgRecord* records, LONG* number);
// The board's memory: the two memory words of the board information
// (command 56) of the engine's board, opened for the query and closed again.
ZERR ZDBoardMemory(LPCSTR engine, DWORD* size);
// Appends the indented information lines of records[index] to the list box:
// type, IRQ, I/O address and memory; with `module` (an engine of a process
// module source) the type is "QVSW" and the rest "n/a".
ZERR ZDListBoardInfo(HANDLE session, HWND list, LONG index, BOOL module, const AcbCfgRecord* records);
// Fills the list with the lines of the engine named by the combo's text.
ZERR ZDListEngineInfo(HWND dialog, HANDLE session, INT combo, INT list);
// The index of the record whose engine name is the combo's text: -24 for
// no records, -33 when no name matches. The text goes into the buffer.
ZERR ZDFindEngineRecord(HWND dialog, INT combo, const AcbCfgRecord* records, LONG count, LONG* index, LPSTR buffer,
                        INT size);

}  // namespace zvdlg
