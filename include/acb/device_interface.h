#pragma once
// The board driver's device interface: the control codes of the devices
// "\\.\acbN", the input block of each, the records the driver returns and
// the statuses it writes into the caller's status word.
//
// Every code is METHOD_NEITHER: the input buffer pointer is the address of
// the caller's input block, which the driver reads itself; the lengths the
// caller passes are not looked at. Addresses in the blocks are pointers of
// the caller's process (pointer-sized, as on 64-bit Windows); every other
// field is 32 bits. Every block but five begins with the address of the
// caller's 32-bit status word; the five blocks of one dword (clear memory,
// verify SCB, init, start and reset of the board OS) receive the status over
// that dword.

#include <cstddef>
#include <cstdint>

#include "win/types.h"

namespace acb {

inline constexpr DWORD kDeviceType = 0x8011;
// (device type shl 16) or (function shl 2) or METHOD_NEITHER, any access.
constexpr DWORD control_code(DWORD function) { return (kDeviceType << 16) | (function << 2) | 3; }
constexpr DWORD function_of(DWORD code) { return (code >> 2) & 0xFFF; }

}  // namespace acb

inline constexpr DWORD IOCTL_ACB_EXECUTE_PCB = 0x8011000B;
inline constexpr DWORD IOCTL_ACB_UPDATE_PCB = 0x8011000F;
inline constexpr DWORD IOCTL_ACB_WAIT_ON_PCB = 0x80110013;
inline constexpr DWORD IOCTL_ACB_REMOVE_PCB = 0x80110017;
inline constexpr DWORD IOCTL_ACB_CLEAR_MEMORY = 0x8011001B;
inline constexpr DWORD IOCTL_ACB_GET_MEMORY_STATS = 0x8011001F;
inline constexpr DWORD IOCTL_ACB_GET_GSP_DEFINITION = 0x80110023;
inline constexpr DWORD IOCTL_ACB_PUT_SCB_BOARD = 0x80110027;
inline constexpr DWORD IOCTL_ACB_VERIFY_SCB = 0x8011002B;
inline constexpr DWORD IOCTL_ACB_GET_SCB = 0x8011002F;
inline constexpr DWORD IOCTL_ACB_GET_OPTIONS = 0x80110033;
inline constexpr DWORD IOCTL_ACB_PUT_OPTIONS = 0x80110037;
inline constexpr DWORD IOCTL_ACB_READ_WORD = 0x8011003B;
inline constexpr DWORD IOCTL_ACB_WRITE_WORD = 0x8011003F;
inline constexpr DWORD IOCTL_ACB_READ_DWORD = 0x80110043;
inline constexpr DWORD IOCTL_ACB_WRITE_DWORD = 0x80110047;
inline constexpr DWORD IOCTL_ACB_READ_N = 0x8011004B;
inline constexpr DWORD IOCTL_ACB_WRITE_N = 0x8011004F;
inline constexpr DWORD IOCTL_ACB_READ_IMAGE = 0x80110053;
inline constexpr DWORD IOCTL_ACB_WRITE_IMAGE = 0x80110057;
inline constexpr DWORD IOCTL_ACB_GET_SCB_STATE = 0x8011006B;
inline constexpr DWORD IOCTL_ACB_GET_SCB_STATUS = 0x8011006F;
inline constexpr DWORD IOCTL_ACB_INIT_ACBOS = 0x80110073;
inline constexpr DWORD IOCTL_ACB_START_ACBOS = 0x80110077;
inline constexpr DWORD IOCTL_ACB_RESET_ACBOS = 0x8011007B;
inline constexpr DWORD IOCTL_ACB_WAIT_ON_ANY_PCB = 0x8011007F;
inline constexpr DWORD IOCTL_ACB_BIT_BYTE = 0x80110083;
inline constexpr DWORD IOCTL_ACB_SET_DRIVER_ENVIRONMENT = 0x80110087;
inline constexpr DWORD IOCTL_ACB_GET_FREE_MEMORY_STATS = 0x8011008B;
inline constexpr DWORD IOCTL_ACB_GET_CFG_STRING = 0x8011008F;
inline constexpr DWORD IOCTL_ACB_PUT_CFG_STRING = 0x80110093;
static_assert(IOCTL_ACB_EXECUTE_PCB == acb::control_code(2) && IOCTL_ACB_WRITE_IMAGE == acb::control_code(21));
static_assert(IOCTL_ACB_GET_SCB_STATE == acb::control_code(26) && IOCTL_ACB_PUT_CFG_STRING == acb::control_code(36));

// Statuses the driver writes (AcbStatus, class 4: host driver).
inline constexpr DWORD ACB_STATUS_BAD_CALLER_MEMORY = 0x40001001;  // caller memory not readable or writable; bad holder
inline constexpr DWORD ACB_STATUS_BAD_OPTIONS_MARK = 0x40001005;
inline constexpr DWORD ACB_STATUS_ODD_COUNT = 0x40001006;
inline constexpr DWORD ACB_STATUS_NO_OUTSTANDING_BLOCK = 0x40001019;
inline constexpr DWORD ACB_STATUS_DMA_TIMEOUT = 0x4000101E;
inline constexpr DWORD ACB_STATUS_BAD_STATIC_PROM = 0x4000101F;
inline constexpr DWORD ACB_STATUS_BAD_SCB_MARK = 0x40003002;
inline constexpr DWORD ACB_STATUS_BAD_HCB_MARK = 0x40003003;
inline constexpr DWORD ACB_STATUS_BAD_HRB_MARK = 0x40003004;
inline constexpr DWORD ACB_STATUS_OS_NOT_RUNNING = 0x4000300C;
inline constexpr DWORD ACB_STATUS_NO_SERVICE = 0x40003021;  // the operation is not served by this driver

// A board as the driver knows it (IOCTL_ACB_GET_GSP_DEFINITION).
struct AcbGspDefinition {
  DWORD boardNumber;
  DWORD ioBase;    // 0: the driver takes no I/O port range
  LONG irq;        // the interrupt vector granted to the board
  WORD boardType;  // 11 TX3090, 12 TX3095
  WORD reserved;
};
static_assert(sizeof(AcbGspDefinition) == 16);

// How the board addresses memory (IOCTL_ACB_BIT_BYTE): address units per
// byte, then 8, 8, 31, 0xFFE0 and 1.
struct AcbBitByteRecord {
  WORD unitsPerByte;
  WORD values[5];
};
static_assert(sizeof(AcbBitByteRecord) == 12);

// The 40-byte head of a command block, as the caller keeps it.
struct AcbPcbHead {
  DWORD ownAddress;       // written by the driver: the low 32 bits of the block's address
  DWORD holder;           // written by the driver: the holder that keeps the block
  WORD pcbClass;          // 346 for board OS commands
  WORD command;
  WORD parameterBytes;    // even, at most 192
  WORD flags;             // bit 0 wait; bit 1 set by the driver for a board that answers by interrupt
  DWORD sequence;
  DWORD answer0;
  DWORD answerStatus;
  DWORD answer2;
  WORD answerBytes;
  WORD answer4;
  WORD done;
  WORD reserved;
};
static_assert(sizeof(AcbPcbHead) == 40 && offsetof(AcbPcbHead, answerStatus) == 24 && offsetof(AcbPcbHead, done) == 36);
inline constexpr WORD ACB_PCB_FLAG_WAIT = 1;
inline constexpr WORD ACB_PCB_FLAG_INTERRUPT = 2;
inline constexpr size_t ACB_PCB_MAX_PARAMETERS = 192;

// Byte transformations of the transfer codes: 0 none, 1 complement, 2 bits
// reversed, 3 complement of the bits reversed, 4 halves swapped, 5
// complement of the halves swapped; with bit 3 set, bit 1 is toggled first,
// then only bits 0 to 2 count.
enum AcbTransferMode : DWORD {
  ACB_MODE_NONE = 0,
  ACB_MODE_COMPLEMENT = 1,
  ACB_MODE_REVERSE = 2,
  ACB_MODE_REVERSE_COMPLEMENT = 3,
  ACB_MODE_SWAP_HALVES = 4,
  ACB_MODE_SWAP_HALVES_COMPLEMENT = 5,
  ACB_MODE_TOGGLE_REVERSE = 8,
};

// Configuration strings: at most 70 characters; GET needs a 71-byte buffer.
inline constexpr size_t ACB_CFG_STRING_CHARS = 70;
inline constexpr size_t ACB_CFG_TABLE_ENTRIES = 4;

// Input blocks.
struct AcbStatusBlock {  // clear memory, verify SCB, init, start, reset
  DWORD status;
};
struct AcbPcbBlock {  // execute, update, wait, remove, wait for any
  DWORD* status;
  BYTE* pcb;  // unused by wait for any
  DWORD timeout;  // seconds in the low 16 bits, signed; 0 means 600
};
struct AcbFourValuesBlock {  // memory and free memory figures
  DWORD* status;
  DWORD* values[4];
};
struct AcbRecordBlock {  // GSP definition, SCB, options (in and out), SCB state and status, bit-byte record
  DWORD* status;
  void* record;
};
struct AcbValueBlock {  // SCB board field, driver environment flag
  DWORD* status;
  DWORD value;
};
struct AcbReadValueBlock {  // read word, read dword
  DWORD* status;
  DWORD address;
  DWORD* value;
};
struct AcbWriteValueBlock {  // write word, write dword
  DWORD* status;
  DWORD address;
  DWORD value;
};
struct AcbTransferBlock {  // read N, write N
  DWORD* status;
  DWORD address;
  void* buffer;
  DWORD count;
  DWORD mode;
};
struct AcbImageBlock {  // read image (board pitch, host pitch), write image (host pitch, board pitch)
  DWORD* status;
  DWORD address;
  void* buffer;
  DWORD bytesPerRow;
  DWORD rows;
  DWORD fromPitch;
  DWORD toPitch;
  DWORD mode;
};
struct AcbCfgBlock {  // get and put configuration string
  DWORD* status;
  DWORD index;
  char* text;
  DWORD length;  // put: text bytes without a terminating zero
};
