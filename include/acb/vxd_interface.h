#pragma once
// The Windows 95/98 virtual device of the boards, "\\.\ACBVXD95.VXD": one
// device for every board, one service per operation. A service call is a
// device control request whose control code is the service number, whose
// input is the service's block below, and whose output is 4 bytes into
// which the device writes the status.
//
// A block holds the call's arguments in order, the board first; writes put
// the board address before the value and the host buffer after the address.
// Addresses of host memory are pointers of the caller's process
// (pointer-sized, as in the board driver's blocks); every other field is 32
// bits, 16-bit values in the low half. Out values are 32-bit slots.

#include <cstdint>

#include "acb/device_interface.h"
#include "win/types.h"

inline constexpr char ACB_VXD_DEVICE_PATH[] = "\\\\.\\ACBVXD95.VXD";

enum AcbVxdService : DWORD {
  ACB_VXD_OPEN = 1,                   // AcbGspDefinition (board index, I/O base, IRQ, type code)
  ACB_VXD_CLOSE = 2,                  // AcbVxdBoardBlock
  ACB_VXD_WRITE_WORD = 3,             // AcbVxdValueBlock
  ACB_VXD_READ_WORD = 4,              // AcbVxdReadBlock
  ACB_VXD_READ_NWORD = 5,             // AcbVxdTransferBlock, count in words
  ACB_VXD_WRITE_NWORD = 6,            // AcbVxdTransferBlock, count in words
  ACB_VXD_WRITE_DWORD = 7,            // AcbVxdValueBlock
  ACB_VXD_READ_DWORD = 8,             // AcbVxdReadBlock
  ACB_VXD_READ_NBYTE = 9,             // AcbVxdTransferBlock, count in bytes
  ACB_VXD_WRITE_NBYTE = 10,           // AcbVxdTransferBlock, count in bytes
  ACB_VXD_QREAD_NBYTE = 11,           // AcbVxdModeTransferBlock
  ACB_VXD_QWRITE_NBYTE = 12,          // AcbVxdModeTransferBlock
  ACB_VXD_READ_IMAGE = 13,            // AcbVxdImageBlock (board pitch, host pitch)
  ACB_VXD_WRITE_IMAGE = 14,           // AcbVxdImageBlock (host pitch, board pitch)
  ACB_VXD_GET_SCB = 15,               // AcbVxdRecordBlock, a 48-byte SCB image
  ACB_VXD_GET_SCB_STATE = 16,         // AcbVxdRecordBlock, a 32-bit slot
  ACB_VXD_GET_SCB_STATUS = 17,        // AcbVxdRecordBlock, a 32-bit slot
  ACB_VXD_GET_OPTIONS = 18,           // AcbVxdRecordBlock, 16 bytes
  ACB_VXD_PUT_OPTIONS = 19,           // AcbVxdRecordBlock, 16 bytes
  ACB_VXD_PUT_SCB_BOARD = 20,         // AcbVxdBoardValueBlock
  ACB_VXD_START_ACBOS = 21,           // AcbVxdBoardBlock
  ACB_VXD_RESET_ACBOS = 22,           // AcbVxdBoardBlock
  ACB_VXD_GET_MEMORY_STATS = 23,      // AcbVxdFourValuesBlock
  ACB_VXD_GET_FREE_MEMORY_STATS = 24, // AcbVxdFourValuesBlock
  ACB_VXD_GET_GSP_DEFINITION = 25,    // AcbVxdRecordBlock, an AcbGspDefinition
  ACB_VXD_BIT_BYTE = 26,              // AcbVxdRecordBlock, an AcbBitByteRecord
  ACB_VXD_EXECUTE_PCB = 27,           // AcbVxdPcbBlock
  ACB_VXD_WAIT_ON_PCB = 28,           // AcbVxdPcbBlock
  ACB_VXD_UPDATE_PCB = 29,            // AcbVxdUpdateBlock
  ACB_VXD_REMOVE_PCB = 30,            // AcbVxdUpdateBlock
  ACB_VXD_SWAP = 31,                  // AcbVxdSwapBlock
  ACB_VXD_WAIT_ON_ANY_PCB = 32,       // AcbVxdBoardValueBlock (the timeout)
  ACB_VXD_SET_DRIVER_ENVIRONMENT = 33, // AcbVxdFlagBlock
  ACB_VXD_CLEAR_MEMORY = 34,          // AcbVxdBoardBlock
  ACB_VXD_GET_CFG_STRING = 35,        // AcbVxdCfgBlock (a 71-byte text out)
  ACB_VXD_PUT_CFG_STRING = 36,        // AcbVxdCfgBlock
};

// Statuses of the library and the device beside the driver's.
inline constexpr DWORD ACB_STATUS_VXD_NOT_RESPONDING = 0x4000101C;  // no device, or a request it refused
inline constexpr DWORD ACB_STATUS_NOT_SERVED_HERE = 0x40001020;    // the SCB check of the 95/98 back end
inline constexpr DWORD ACB_STATUS_OS_STARTUP = 0x4000300F;         // the board OS did not come up in time

struct AcbVxdBoardBlock {
  DWORD board;
};
struct AcbVxdFlagBlock {
  DWORD flag;
};
struct AcbVxdBoardValueBlock {
  DWORD board;
  DWORD value;
};
struct AcbVxdPcbBlock {
  DWORD board;
  BYTE* pcb;
  DWORD timeout;
};
struct AcbVxdUpdateBlock {  // update and remove
  DWORD board;
  BYTE* pcb;
};
struct AcbVxdFourValuesBlock {
  DWORD board;
  DWORD* values[4];
};
struct AcbVxdRecordBlock {
  DWORD board;
  void* record;
};
struct AcbVxdCfgBlock {
  DWORD index;
  char* text;
};
struct AcbVxdSwapBlock {
  BYTE* record;
  const char* format;
  DWORD value;
};
struct AcbVxdReadBlock {
  DWORD board;
  DWORD address;
  DWORD* value;
};
struct AcbVxdValueBlock {
  DWORD board;
  DWORD address;
  DWORD value;
};
struct AcbVxdTransferBlock {
  DWORD board;
  DWORD address;
  void* buffer;
  DWORD count;
};
struct AcbVxdModeTransferBlock {
  DWORD board;
  DWORD address;
  void* buffer;
  DWORD count;
  DWORD mode;
};
struct AcbVxdImageBlock {
  DWORD board;
  DWORD address;
  void* buffer;
  DWORD bytesPerRow;
  DWORD rows;
  DWORD fromPitch;
  DWORD toPitch;
  DWORD mode;
};
