#pragma once
// TrnAspi.Dll, the SCSI pass-through over the board: a program sends SCSI
// commands to the scanner on the board's SCSI bus with a request block laid
// out like a host adapter's execute-SCSI-command request. Before use the
// board is loaded by a script the library writes ("TrnAspi.scr" in
// "Zivra200.ini" [Defaults] Directory) and runs through the board loader.
// Entries are plain exports; a null engine name means "ENGINE1" when a
// configuration string names it, else "ENGINE0". They return 0, a board
// status, or one of the negative statuses below.

#include <cstddef>

#include "win/export.h"
#include "win/types.h"

inline constexpr DWORD TRNASPI_VERSION = 0x00010000;

// Request flags (byte 3).
inline constexpr BYTE TRNASPI_DATA_TO_HOST = 0x08;
inline constexpr BYTE TRNASPI_DATA_TO_DEVICE = 0x10;

inline constexpr size_t TRNASPI_MOST_CDB = 10;      // CDB bytes sent
inline constexpr size_t TRNASPI_SENSE_ROOM = 36;    // the most sense bytes copied back
inline constexpr DWORD TRNASPI_MOST_DATA = 0xFFFF;  // data bytes of one request

// Statuses of the library's own.
inline constexpr LONG TRNASPI_ERR_NO_SCRIPT = -30457;   // the script file cannot be created
inline constexpr LONG TRNASPI_ERR_LOADER = -169;        // the board loader failed
inline constexpr LONG TRNASPI_ERR_NO_ADAPTER = -32494;  // the host adapter inquiry failed
inline constexpr LONG TRNASPI_ERR_NO_TARGET = -198;     // no target at ids 0 to 7 answered
inline constexpr LONG TRNASPI_ERR_NO_BUFFER = -35;      // no host bounce buffer
inline constexpr LONG TRNASPI_ERR_BAD_PARAM = -24;      // data over 65535 bytes, CDB over 10 bytes
inline constexpr LONG TRNASPI_ERR_BAD_POINTER = -108;   // a data field that is no pointer token

// The caller's request block. `data` is the token under which the data's
// address is registered in the handle table (zwin_handle_register with
// ZWIN_KIND_POINTER), as every 32-bit pointer field of this system.
struct TrnAspiRequest {
  BYTE command;       // 0: not read
  BYTE status;        // 1: not read
  BYTE adapter;       // 2: not read
  BYTE flags;         // 3: TRNASPI_DATA_TO_HOST, TRNASPI_DATA_TO_DEVICE
  DWORD reserved0;    // 4
  BYTE target;        // 8: not read (the target found at open is used)
  BYTE lun;           // 9: not read
  WORD reserved1;     // 10
  DWORD dataLength;   // 12
  DWORD data;         // 16: pointer token
  BYTE senseLength;   // 20: sense bytes the caller takes
  BYTE cdbLength;     // 21
  BYTE reserved2[26]; // 22
  BYTE cdb[16];       // 48
  BYTE sense[TRNASPI_SENSE_ROOM];  // 64
};
static_assert(offsetof(TrnAspiRequest, flags) == 3 && offsetof(TrnAspiRequest, dataLength) == 12 &&
              offsetof(TrnAspiRequest, data) == 16 && offsetof(TrnAspiRequest, senseLength) == 20 &&
              offsetof(TrnAspiRequest, cdbLength) == 21 && offsetof(TrnAspiRequest, cdb) == 48 &&
              offsetof(TrnAspiRequest, sense) == 64 && sizeof(TrnAspiRequest) == 100);

ZEXPORT const DWORD nTrnAspiVersion;

// TRNASPI_VERSION.
ZEXPORT DWORD WINAPI TrnAspiGetVersion(void);
// Loads the board for pass-through (DIAG C, board OS, timer, clock and SCSI
// primitives) and finds the first target of ids 0 to 7 that answers an
// INQUIRY.
ZEXPORT LONG WINAPI TrnAspiPTOpen(LPCSTR engine);
// Resets the board with a diagnostic run (DIAG C).
ZEXPORT LONG WINAPI TrnAspiPTClose(LPCSTR engine);
// Runs one SCSI command on the target: its data moves through board memory,
// sense comes back into the request's sense area (at most its sense length,
// and 18 bytes from the target). Returns the transfer's status: 0x300A1009
// after a check condition, 0x30031023 when the target stays busy,
// 0x30031024 when there is no target, 0x30031005 or 0x3003100A for the
// other failing SCSI statuses.
ZEXPORT LONG WINAPI TrnAspiPTSendCmd(LPCSTR engine, TrnAspiRequest* request);
