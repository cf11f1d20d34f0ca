#pragma once
// The entries of the board access library ("AcbWin32.Dll") and of the board
// loader ("AcbLdr32.Dll") that the scanning API binds at run time, with what
// it relies on of each. Every entry returns a 32-bit board status (0 for
// success) unless said otherwise.

#include "win/types.h"

typedef DWORD AcbStatus;

// Statuses the scanning API meets.
#define ACB_ERR_NO_SERVICE 0x40003021u     // the running back end lacks the service
#define ACB_ERR_DEVICE_CALL 0x40001001u    // a device call failed; no configuration string at the index
#define ACB_ERR_DEVICE_OPEN 0x4000300Eu    // the device does not open; the board is not open
#define ACB_ERR_FONT_FILE 0x40001010u      // the font file does not open
#define ACB_ERR_FONT_MEMORY 0x40001011u    // no host memory for the font
#define ACB_ERR_FONT_HEADER 0x40001016u    // bad font header or short read
#define ACB_ERR_FONT_EXISTS 0x20001003u    // the board already holds a font of that id
#define LOADACB_ERR_OPEN 0x70001001u       // the loader is already open
#define LOADACB_ERR_COMMAND_FILE 0x70001002u  // the command file does not open
#define LOADACB_ERR_MODE 0x70001003u       // bad mode, or mode 1 without a display file
#define LOADACB_ERR_DISPLAY_FILE 0x70001004u  // the display file does not open
#define LOADACB_ERR_NOT_OPEN 0x70001005u   // the loader is not open

// Command blocks: the class word at byte 8, the command at 10, the parameter
// byte count at 12, the flags word at 14 (bit 0: the issuing call waits), the
// sequence number at 16, the answer header at 20 to 31, the answer length at
// 32, the done word at 36, the parameters from 40.
#define ACB_PCB_CLASS 346
#define ACB_PCB_HEADER_SIZE 40

// A board's configuration record as AcbGetCFGRecord gives it: the board
// record of the device interface, whose first field the call leaves as the
// caller had it.
typedef struct AcbCfgValues {
  DWORD board;     // untouched
  DWORD ioBase;
  LONG irq;        // -1 when none
  DWORD boardType;  // the type code in the low 16 bits, 0 above
} AcbCfgValues;

// Options of LoadAcbOpen: mode 0 quiet, 1 messages to the display file, 2 to
// the console; the command file may be null (lines come from the caller).
typedef struct LoadAcbOptions {
  DWORD mode;
  LPCSTR displayFile;
  LPCSTR commandFile;
} LoadAcbOptions;

// Halts the board operating system of an open board.
typedef AcbStatus(WINAPI* AcbResetACBOSProc)(DWORD board);
// Opens the board whose configuration string carries the engine name (at most
// 8 characters compared); its index is the name's last character minus '0'.
// Opens are counted per board.
typedef AcbStatus(WINAPI* AcbOpenProc)(LPCSTR engine, DWORD* board);
// Drops one open; the device closes with the last.
typedef AcbStatus(WINAPI* AcbCloseProc)(DWORD board);
// Fills a 16-byte record of board values: word 0 the address units per byte,
// the word at byte 10 non-zero when the board's byte order differs.
typedef AcbStatus(WINAPI* AcbBitByteProc)(DWORD board, BYTE* record);
// Converts a record in place between host and board byte order by a format
// such as "2d4w"; returns the position after the converted bytes.
typedef BYTE*(WINAPI* AcbSwapProc)(BYTE* record, LPCSTR format);
typedef AcbStatus(WINAPI* AcbReadNByteProc)(DWORD board, DWORD address, void* buffer, DWORD count);
typedef AcbStatus(WINAPI* AcbQReadNByteProc)(DWORD board, DWORD address, void* buffer, DWORD count, DWORD queue);
typedef AcbStatus(WINAPI* AcbReadWordProc)(DWORD board, DWORD address, WORD* word);
// Rectangles: bytes per row, rows, then the source pitch and the target pitch.
typedef AcbStatus(WINAPI* AcbReadImageProc)(DWORD board, DWORD address, void* buffer, DWORD bytesPerRow, DWORD rows,
                                            DWORD boardPitch, DWORD hostPitch, DWORD mode);
typedef AcbStatus(WINAPI* AcbWriteNByteProc)(DWORD board, const void* buffer, DWORD address, DWORD count);
typedef AcbStatus(WINAPI* AcbQWriteNByteProc)(DWORD board, const void* buffer, DWORD address, DWORD count,
                                              DWORD queue);
// The value comes before the address.
typedef AcbStatus(WINAPI* AcbWriteWordProc)(DWORD board, DWORD word, DWORD address);
typedef AcbStatus(WINAPI* AcbWriteImageProc)(DWORD board, const void* buffer, DWORD address, DWORD bytesPerRow,
                                             DWORD rows, DWORD hostPitch, DWORD boardPitch, DWORD mode);
// Issues a command block; with the wait flag it returns the board's answer
// or times out (600 s for a timeout of 0).
typedef AcbStatus(WINAPI* AcbExecutePCBProc)(DWORD board, BYTE* pcb, DWORD timeoutSeconds);
// 0 at once when the block's done word is set, else its current status.
typedef AcbStatus(WINAPI* AcbUpdatePCBProc)(DWORD board, BYTE* pcb);
// The configuration string of an index: engine name (8 characters and a
// terminator) and its values; ACB_ERR_DEVICE_CALL when there is none.
typedef AcbStatus(WINAPI* AcbGetCFGRecordProc)(DWORD index, LPSTR engine, AcbCfgValues* values);
// A static text "%s (0x%8lx)" for a status (not a status).
typedef LPCSTR(WINAPI* AcbGlobalErrorProc)(AcbStatus status);
// Loads a board font file and registers it under the font id.
typedef AcbStatus(WINAPI* AcbLoadFontProc)(DWORD board, LPCSTR file, DWORD fontId, DWORD flag);
typedef AcbStatus(WINAPI* LoadAcbOpenProc)(const LoadAcbOptions* options);
// Runs up to `lines` lines (0: up to 8000) from the cursor, advancing it.
typedef AcbStatus(WINAPI* LoadAcbExecuteProc)(DWORD lines, LPCSTR* cursor, DWORD* done);
typedef AcbStatus(WINAPI* LoadAcbCloseProc)(void);

// The entries by the names they are bound by, in binding order.
#define ACB_SERVICE_COUNT 21
