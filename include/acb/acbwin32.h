#pragma once
// AcbWin32.Dll, the board access library: board open and close by engine
// name, the board configuration strings, command blocks, board memory, the
// board OS and its records, and byte order. Every entry is exported under
// its plain name; the platform loader maps the decorated standard-call name
// ("_AcbSwap@8") to it. Every entry returns a board status (0 for success)
// unless said otherwise; 0x40003021 when the running back end lacks the
// service, 0x40001001 when the device refuses a request.

#include "acb/device_interface.h"
#include "win/types.h"

typedef DWORD AcbStatus;

// The record AcbSetEnvironment takes: its first field points to the text.
struct AcbEnvironment {
  LPCSTR text;
};

extern "C" {

// --- Boards and their configuration strings.

// Opens the board whose configuration string carries the engine name (at
// most 8 characters, compared without regard to case); its index (0 to 3) is
// the name's last character minus '0' and comes back through `board`. Opens
// are counted per board. A string's option L starts the host command log
// (its status is then the status returned; the board stays open), option T
// sets the driver environment flag.
AcbStatus WINAPI AcbOpen(LPCSTR engine, DWORD* board);
// Stops one reference of the host command log, then drops one open of the
// board (the device closes with the last); 0x4000300E when it is not open.
AcbStatus WINAPI AcbClose(DWORD board);
// Closes boards 0 to 3 once each; always 0.
AcbStatus WINAPI AcbCloseAll(void);
// Parses configuration string `index`: the engine name (8 characters and a
// zero) and I/O base, IRQ and board type code of the record (its board
// index is left as it was). 0x40001001 when there is no string at the index,
// 0x40001015 when it does not parse or names an unknown model.
AcbStatus WINAPI AcbGetCFGRecord(DWORD index, LPSTR engine, AcbGspDefinition* record);
// Reads configuration string `index` into `text` (room for 71 bytes).
AcbStatus WINAPI AcbGetCfgString(DWORD index, LPSTR text);
// Replaces configuration string `index` (at most 70 characters).
AcbStatus WINAPI AcbPutCfgString(DWORD index, LPCSTR text);
// Keeps the environment text (under 80 characters); a null text clears it.
AcbStatus WINAPI AcbSetEnvironment(const AcbEnvironment* environment);
// Always 1.
DWORD WINAPI AcbPnPActive(void);

// --- Command blocks (the 40-byte head of AcbPcbHead, parameters, answer).

// Hands the block to the board OS; with its wait flag set, returns when the
// board answered (timeout in seconds, 0 for 600).
AcbStatus WINAPI AcbExecutePCB(DWORD board, BYTE* pcb, DWORD timeout);
// 0 at once when the block's done word is set; else brings it up to date.
AcbStatus WINAPI AcbUpdatePCB(DWORD board, BYTE* pcb);
AcbStatus WINAPI AcbWaitOnPCB(DWORD board, BYTE* pcb, DWORD timeout);
// Waits until any block of the calling thread is answered.
AcbStatus WINAPI AcbWaitOnAnyPCB(DWORD board, DWORD timeout);
AcbStatus WINAPI AcbRemovePCB(DWORD board, BYTE* pcb);

// --- Board memory. Board addresses count the board processor's units.

AcbStatus WINAPI AcbClearMemory(DWORD board);
// Bank 1 size in 16-bit words and start, bank 2 size (0: none) and start.
AcbStatus WINAPI AcbGetMemoryStats(DWORD board, DWORD* bank1Words, DWORD* bank1Start, DWORD* bank2Words,
                                   DWORD* bank2Start);
AcbStatus WINAPI AcbGetFreeMemoryStats(DWORD board, DWORD* bank1Words, DWORD* bank1Start, DWORD* bank2Words,
                                       DWORD* bank2Start);
// Reads take the address before the result, writes the value before the address.
AcbStatus WINAPI AcbReadWord(DWORD board, DWORD address, WORD* value);
AcbStatus WINAPI AcbWriteWord(DWORD board, DWORD value, DWORD address);
AcbStatus WINAPI AcbReadDword(DWORD board, DWORD address, DWORD* value);
AcbStatus WINAPI AcbWriteDword(DWORD board, DWORD value, DWORD address);
AcbStatus WINAPI AcbReadNWord(DWORD board, DWORD address, void* buffer, DWORD words);
AcbStatus WINAPI AcbWriteNWord(DWORD board, const void* buffer, DWORD address, DWORD words);
AcbStatus WINAPI AcbReadNByte(DWORD board, DWORD address, void* buffer, DWORD bytes);
AcbStatus WINAPI AcbWriteNByte(DWORD board, const void* buffer, DWORD address, DWORD bytes);
// Transfers whose bytes the driver transforms by an AcbTransferMode.
AcbStatus WINAPI AcbQReadNByte(DWORD board, DWORD address, void* buffer, DWORD bytes, DWORD mode);
AcbStatus WINAPI AcbQWriteNByte(DWORD board, const void* buffer, DWORD address, DWORD bytes, DWORD mode);
// Rectangles: bytes per row, rows, then the source pitch and the target pitch.
AcbStatus WINAPI AcbReadImage(DWORD board, DWORD address, void* buffer, DWORD bytesPerRow, DWORD rows,
                              DWORD boardPitch, DWORD hostPitch, DWORD mode);
AcbStatus WINAPI AcbWriteImage(DWORD board, const void* buffer, DWORD address, DWORD bytesPerRow, DWORD rows,
                               DWORD hostPitch, DWORD boardPitch, DWORD mode);
// Board memory through command blocks of the board OS: allocation (the
// address, 0x40001011 when the board has none left), release, file delete.
AcbStatus WINAPI AcbAllocMem(DWORD board, DWORD* address, DWORD bytes);
AcbStatus WINAPI AcbReleaseMem(DWORD board, DWORD address);
AcbStatus WINAPI AcbDeleteFile(DWORD board, DWORD fileId);

// --- The board OS and the driver's records.

AcbStatus WINAPI AcbInitACBOS(DWORD board);
AcbStatus WINAPI AcbStartACBOS(DWORD board);
AcbStatus WINAPI AcbResetACBOS(DWORD board);
// The board record; its first field always holds the board index given.
AcbStatus WINAPI AcbGetGSPDefinition(DWORD board, AcbGspDefinition* record);
// The 48-byte SCB image.
AcbStatus WINAPI AcbGetSCB(DWORD board, BYTE* scb);
AcbStatus WINAPI AcbGetSCBState(DWORD board, WORD* state);
AcbStatus WINAPI AcbGetSCBStatus(DWORD board, DWORD* status);
// The 16-byte board options block.
AcbStatus WINAPI AcbGetOptions(DWORD board, BYTE* options);
AcbStatus WINAPI AcbPutOptions(DWORD board, const BYTE* options);
AcbStatus WINAPI AcbPutSCBBoard(DWORD board, DWORD value);
AcbStatus WINAPI AcbSetDriverEnvironment(DWORD board, DWORD flag);
AcbStatus WINAPI AcbBitByte(DWORD board, AcbBitByteRecord* record);

// --- Byte order.

// Converts a record in place between host and board byte order by a format
// of items "<count><letter>": b/c pass over bytes, w/s swap 16-bit words,
// d/l/p reverse 32-bit values; a count of 0, any other letter or the end of
// the text ends the conversion. Returns the position after the last item.
BYTE* WINAPI AcbSwap(BYTE* record, LPCSTR format);
// Changes nothing on this system's back end and returns 0.
DWORD WINAPI AcbConditionalSwap(BYTE* record, LPCSTR format, DWORD value);

}  // extern "C"

extern "C" {

// The host command log: type 0 start (file name or null for "acb.log", size
// in bytes, level), 1 stop, 2 pause, 3 resume; starts and stops are counted.
AcbStatus WINAPI AcbHostLog(DWORD type, DWORD level, LPCSTR file, DWORD size, DWORD unused);

}  // extern "C"
