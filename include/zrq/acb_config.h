#pragma once
// Board configuration records: the record of each started board as the
// board access library reports it, and the text file of engine lines
// ("ACB.CFG", or the file the environment variable ACBCFG names) that
// installers edit.

#include "win/types.h"
#include "zerr.h"
#include "zrq/export.h"

typedef struct AcbCfgRecord {
  DWORD ioBase;
  LONG irq;            // -1 when the board uses none
  DWORD modelCode;     // 0 when none; bit 0x1000: no I/O base and interrupt
  char szEngine[9];    // such as ENGINE0
  char szModel[9];     // such as TX3000
  char szOptions[90];  // added to the end of the engine's file line when not empty
} AcbCfgRecord;

// ZRQ_ParseAcbCFGRecord: the record of the board with configuration index
// `index` (the board libraries are bound for the call). The record is zeroed
// first. -24 a negative index or null record; -83 no board at that index;
// -26 the board libraries failed; -32440 a board type of no known model.
ZRQAPI ZERR WINAPI ZRQ_ParseAcbCFGRecord(LONG index, AcbCfgRecord* record);

// Write flags: insert before line `index`, replace it, delete it, append
// after the last line; create the file when it is missing (not with delete).
#define ZRQ_CFG_INSERT 0x0001u
#define ZRQ_CFG_REPLACE 0x0002u
#define ZRQ_CFG_DELETE 0x0004u
#define ZRQ_CFG_APPEND 0x0008u
#define ZRQ_CFG_CREATE 0x1000u

// ZRQ_WriteAcbCFGRecord: rewrites the configuration file through a temporary
// file that replaces it only when every line was copied: "ENGINE MODEL" and,
// for boards with I/O, " IOBASE(hex) IRQ", then " OPTIONS" when given.
// -24 negative index, no operation flag, null record without delete, or an
// options text that could break the file (a control character, "=", "[", "]",
// "|", a leading ";"); -201 such an engine name, an empty one or one with a
// blank; -32440 an unknown model code; -26 a board with I/O but a zero I/O
// base or IRQ; -61 no configuration file (and no create); -13 the file cannot
// be created or written; -83 the index lies past the last line, or a delete
// emptied the file (which is then written); -27 a line of the file too long
// to copy whole (the file is left unchanged).
ZRQAPI ZERR WINAPI ZRQ_WriteAcbCFGRecord(LONG index, const AcbCfgRecord* record, DWORD flags);
