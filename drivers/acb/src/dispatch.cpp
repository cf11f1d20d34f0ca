// The device control dispatch: one table of the control codes with the
// fixed size of each input block and its operation. A request copies its
// block from the caller, runs the operation, writes the results back value
// by value and completes at once.

#include <array>
#include <cstring>
#include <type_traits>

#include "board_memory.h"
#include "board_os.h"
#include "caller_memory.h"
#include "cfg_table.h"
#include "command_blocks.h"
#include "control_blocks.h"
#include "driver.h"
#include "transfers.h"

namespace acb {
namespace {

// One request in progress. Operations take their arguments from the copy in block, so a caller
// changing its memory meanwhile cannot alter them; caller_block is kept for codes that write their
// status over the block.
struct Request {
  AcbBoardContext& board;
  UCHAR* caller_block;
  alignas(8) UCHAR block[64];
  // The result of the IRP, apart from the driver status that report writes to the caller. An
  // operation that fails with an ACB status still completes with STATUS_SUCCESS.
  NTSTATUS completion = STATUS_SUCCESS;

  // The input block as its type (a copy: the bytes came from the caller).
  template <typename Block>
  Block in() const {
    // Checked for each block type at compile time, so a type that outgrows the 64 bytes stops the
    // build instead of reading past them.
    static_assert(sizeof(Block) <= sizeof block && std::is_trivially_copyable_v<Block>);
    Block typed;
    std::memcpy(&typed, block, sizeof typed);
    return typed;
  }
  // The status word of blocks that begin with its address; a fault in
  // writing it is swallowed.
  template <typename Block>
  void report(ULONG status) const {
    write_caller(in<Block>().status, &status, sizeof status);
  }
};

// A value into a caller's out-pointer, under its own guard.
void put_value(DWORD* out, ULONG value) { write_caller(out, &value, sizeof value); }

// Codes with a one-dword block receive their status over it.
template <ULONG (*Operation)(AcbBoardContext&)>
void status_in_block(Request& r) {
  // The table gives these codes a block size of 0: the dword's old content is not used, only its
  // address, which receives the status.
  ULONG status = Operation(r.board);
  write_caller(r.caller_block, &status, sizeof status);
}

ULONG verify_scb(AcbBoardContext& board) { return AcbxVerifySCB(board); }

enum class PcbOperation { kExecute, kUpdate, kWait, kRemove };

// Only the low 16 bits count, and they are signed: 0x0001001E gives 30 seconds, 0x0000FFFF gives
// -1.
LONG timeout_seconds(DWORD field) { return static_cast<SHORT>(field & 0xFFFF); }

template <PcbOperation Operation>
void pcb_request(Request& r) {
  const AcbPcbBlock b = r.in<AcbPcbBlock>();
  PcbCopy pcb;
  // The command block code works on this copy of the head, not on the caller's memory. When the
  // head cannot be read, the operation does not run.
  if (!read_caller(&pcb.head, b.pcb, sizeof pcb.head)) {
    r.report<AcbPcbBlock>(ACB_STATUS_BAD_CALLER_MEMORY);
    return;
  }
  pcb.caller_block = b.pcb;
  // Overwrites whatever the caller had in ownAddress, so the head names the block it really came
  // from. The field keeps 32 bits of the pointer.
  pcb.head.ownAddress = static_cast<DWORD>(reinterpret_cast<uintptr_t>(b.pcb));
  ULONG status = 0;
  switch (Operation) {
    case PcbOperation::kExecute: status = AcbxExecutePCB(r.board, pcb, timeout_seconds(b.timeout)); break;
    case PcbOperation::kUpdate: status = AcbxUpdatePCB(r.board, pcb); break;
    case PcbOperation::kWait: status = AcbxWaitOnPCB(r.board, pcb, timeout_seconds(b.timeout)); break;
    case PcbOperation::kRemove: status = AcbxRemovePCB(r.board, pcb); break;
  }
  // The head goes back whatever the operation's status was, except after a remove, which leaves
  // the caller's head as it is. If the write fails, the operation has already run, but the caller
  // gets STATUS_ACCESS_VIOLATION and no status word.
  if (Operation != PcbOperation::kRemove && !write_caller(b.pcb, &pcb.head, sizeof pcb.head)) {
    r.completion = STATUS_ACCESS_VIOLATION;
    return;
  }
  r.report<AcbPcbBlock>(status);
}

void wait_on_any(Request& r) {
  // Only the timeout and the status address of the block are used; its pcb pointer is not looked
  // at.
  r.report<AcbPcbBlock>(AcbxWaitOnAnyPCB(r.board, timeout_seconds(r.in<AcbPcbBlock>().timeout)));
}

template <ULONG (*Operation)(AcbBoardContext&, ULONG[4])>
void four_values(Request& r) {
  const AcbFourValuesBlock b = r.in<AcbFourValuesBlock>();
  ULONG values[4] = {};
  ULONG status = Operation(r.board, values);
  // All four values are written even when the operation fails, as zeros where it set nothing. Each
  // has its own guard, so one bad pointer does not keep the others from being written.
  for (int i = 0; i < 4; ++i) put_value(b.values[i], values[i]);
  r.report<AcbFourValuesBlock>(status);
}

// Copies a record out; 0x40001001 when it cannot be written.
ULONG record_out(void* caller, const void* record, size_t bytes) {
  return write_caller(caller, record, bytes) ? 0 : ACB_STATUS_BAD_CALLER_MEMORY;
}

void get_gsp_definition(Request& r) {
  r.report<AcbRecordBlock>(record_out(r.in<AcbRecordBlock>().record, &r.board.board, sizeof r.board.board));
}

void put_scb_board(Request& r) {
  r.report<AcbValueBlock>(AcbxPutSCBBoard(r.board, r.in<AcbValueBlock>().value));
}

void get_scb(Request& r) {
  AcbScb scb{};
  ULONG status = AcbxGetSCB(r.board, &scb);
  // A bad mark leaves the caller's record untouched, although the local copy has been filled.
  if (status == 0) status = record_out(r.in<AcbRecordBlock>().record, &scb, sizeof scb);
  r.report<AcbRecordBlock>(status);
}

void get_options(Request& r) {
  UCHAR options[kOptionsBytes] = {};
  ULONG status = AcbxGetOptions(r.board, options);
  if (status == 0) status = record_out(r.in<AcbRecordBlock>().record, options, sizeof options);
  r.report<AcbRecordBlock>(status);
}

void put_options(Request& r) {
  UCHAR options[kOptionsBytes];
  // The caller's record is read in full before the board is touched, so an unreadable one leaves
  // the board's options as they were.
  ULONG status = read_caller(options, r.in<AcbRecordBlock>().record, sizeof options)
                     ? AcbxPutOptions(r.board, options)
                     : ACB_STATUS_BAD_CALLER_MEMORY;
  r.report<AcbRecordBlock>(status);
}

void read_word(Request& r) {
  USHORT value = 0;
  AcbxReadWord(r.board, r.in<AcbReadValueBlock>().address, &value);
  // The word is widened and a whole dword written: 0xABCD arrives as 0x0000ABCD, so the
  // out-pointer needs room for four bytes.
  put_value(r.in<AcbReadValueBlock>().value, value);
  r.report<AcbReadValueBlock>(0);
}

void write_word(Request& r) {
  const AcbWriteValueBlock b = r.in<AcbWriteValueBlock>();
  // The upper half of the value is dropped: 0x12345678 writes 0x5678.
  AcbxWriteWord(r.board, static_cast<USHORT>(b.value), b.address);
  r.report<AcbWriteValueBlock>(0);
}

void read_dword(Request& r) {
  ULONG value = 0;
  AcbxReadDword(r.board, r.in<AcbReadValueBlock>().address, &value);
  put_value(r.in<AcbReadValueBlock>().value, value);
  r.report<AcbReadValueBlock>(0);
}

void write_dword(Request& r) {
  const AcbWriteValueBlock b = r.in<AcbWriteValueBlock>();
  AcbxWriteDword(r.board, b.value, b.address);
  r.report<AcbWriteValueBlock>(0);
}

// Byte transfers report their own failure (a refused caller buffer, the
// board's DMA not finishing), so a caller never takes partial data for whole.
void read_n(Request& r) {
  const AcbTransferBlock b = r.in<AcbTransferBlock>();
  // Source comes before destination in the transfer calls: board address, then buffer here, and
  // the other way round in write_n. The image calls keep the same order, with the source pitch
  // before the destination pitch.
  r.report<AcbTransferBlock>(AcbxQReadNByte(r.board, b.address, static_cast<UCHAR*>(b.buffer), b.count, b.mode));
}

void write_n(Request& r) {
  const AcbTransferBlock b = r.in<AcbTransferBlock>();
  r.report<AcbTransferBlock>(AcbxQWriteNByte(r.board, static_cast<UCHAR*>(b.buffer), b.address, b.count, b.mode));
}

void read_image(Request& r) {
  const AcbImageBlock b = r.in<AcbImageBlock>();
  r.report<AcbImageBlock>(AcbxReadImage(r.board, b.address, static_cast<UCHAR*>(b.buffer), b.bytesPerRow, b.rows,
                                        b.fromPitch, b.toPitch, b.mode));
}

void write_image(Request& r) {
  const AcbImageBlock b = r.in<AcbImageBlock>();
  r.report<AcbImageBlock>(AcbxWriteImage(r.board, static_cast<UCHAR*>(b.buffer), b.address, b.bytesPerRow, b.rows,
                                         b.fromPitch, b.toPitch, b.mode));
}

void get_scb_state(Request& r) {
  USHORT state = 0;
  ULONG status = AcbxGetSCBState(r.board, &state);
  // The 16-bit state also goes out as a dword. When the read fails, the caller's value stays as it
  // was and only the status is written.
  if (status == 0) put_value(static_cast<DWORD*>(r.in<AcbRecordBlock>().record), state);
  r.report<AcbRecordBlock>(status);
}

void get_scb_status(Request& r) {
  ULONG value = 0;
  ULONG status = AcbxGetSCBStatus(r.board, &value);
  if (status == 0) put_value(static_cast<DWORD*>(r.in<AcbRecordBlock>().record), value);
  r.report<AcbRecordBlock>(status);
}

void bit_byte(Request& r) {
  write_caller(r.in<AcbRecordBlock>().record, &r.board.addressing, sizeof r.board.addressing);
  r.report<AcbRecordBlock>(0);
}

void set_driver_environment(Request& r) {
  // Kept in the driver's data, not in the board context, so it is not tied to the board of the
  // request. Only bit 0 is taken: 3 sets 1, 2 sets 0.
  driver_data().environment = r.in<AcbValueBlock>().value & 1;
  r.report<AcbValueBlock>(0);
}

void get_cfg_string(Request& r) {
  const AcbCfgBlock b = r.in<AcbCfgBlock>();
  // One character longer than an entry, so that even a full entry leaves room for the terminator
  // added below.
  char text[ACB_CFG_STRING_CHARS + 1] = {};
  ANSI_STRING entry{0, ACB_CFG_STRING_CHARS, text};
  AcbNTGetCFGRecord(b.index, &entry);
  text[entry.Length] = '\0';
  // Sends the text and its terminator: 5 characters make 6 bytes, an empty entry 1. The length
  // field of the block plays no part, so the caller's buffer must have room for
  // ACB_CFG_STRING_CHARS + 1 bytes.
  r.report<AcbCfgBlock>(record_out(b.text, text, size_t{entry.Length} + 1));
}

// A text longer than an entry holds is refused and the entry left as it was.
void put_cfg_string(Request& r) {
  const AcbCfgBlock b = r.in<AcbCfgBlock>();
  char text[ACB_CFG_STRING_CHARS];
  // The length test has to stand first: it keeps read_caller from copying past the end of text,
  // and it makes the narrowing to USHORT below lossless.
  if (b.length > ACB_CFG_STRING_CHARS || !read_caller(text, b.text, b.length)) {
    r.report<AcbCfgBlock>(ACB_STATUS_BAD_CALLER_MEMORY);
    return;
  }
  ANSI_STRING entry{static_cast<USHORT>(b.length), ACB_CFG_STRING_CHARS, text};
  AcbNTPutCFGRecord(b.index, &entry);
  r.report<AcbCfgBlock>(0);
}

// block_bytes must be the size of the type the operation asks of Request::in. If it were smaller,
// the remaining fields would read as zero, because the block starts out cleared.
struct ControlCode {
  DWORD code;
  size_t block_bytes;
  void (*operation)(Request&);
};

// The count must match the rows. Too many rows do not compile, but a count set too high leaves
// entries with code 0 and a null operation, which a request with code 0 would find and call.
constexpr std::array<ControlCode, 31> kControlCodes = {{
    {IOCTL_ACB_EXECUTE_PCB, sizeof(AcbPcbBlock), pcb_request<PcbOperation::kExecute>},
    {IOCTL_ACB_UPDATE_PCB, sizeof(AcbPcbBlock), pcb_request<PcbOperation::kUpdate>},
    {IOCTL_ACB_WAIT_ON_PCB, sizeof(AcbPcbBlock), pcb_request<PcbOperation::kWait>},
    {IOCTL_ACB_REMOVE_PCB, sizeof(AcbPcbBlock), pcb_request<PcbOperation::kRemove>},
    {IOCTL_ACB_CLEAR_MEMORY, 0, status_in_block<AcbxClearMemory>},
    {IOCTL_ACB_GET_MEMORY_STATS, sizeof(AcbFourValuesBlock), four_values<AcbxGetMemoryStats>},
    {IOCTL_ACB_GET_GSP_DEFINITION, sizeof(AcbRecordBlock), get_gsp_definition},
    {IOCTL_ACB_PUT_SCB_BOARD, sizeof(AcbValueBlock), put_scb_board},
    {IOCTL_ACB_VERIFY_SCB, 0, status_in_block<verify_scb>},
    {IOCTL_ACB_GET_SCB, sizeof(AcbRecordBlock), get_scb},
    {IOCTL_ACB_GET_OPTIONS, sizeof(AcbRecordBlock), get_options},
    {IOCTL_ACB_PUT_OPTIONS, sizeof(AcbRecordBlock), put_options},
    {IOCTL_ACB_READ_WORD, sizeof(AcbReadValueBlock), read_word},
    {IOCTL_ACB_WRITE_WORD, sizeof(AcbWriteValueBlock), write_word},
    {IOCTL_ACB_READ_DWORD, sizeof(AcbReadValueBlock), read_dword},
    {IOCTL_ACB_WRITE_DWORD, sizeof(AcbWriteValueBlock), write_dword},
    {IOCTL_ACB_READ_N, sizeof(AcbTransferBlock), read_n},
    {IOCTL_ACB_WRITE_N, sizeof(AcbTransferBlock), write_n},
    {IOCTL_ACB_READ_IMAGE, sizeof(AcbImageBlock), read_image},
    {IOCTL_ACB_WRITE_IMAGE, sizeof(AcbImageBlock), write_image},
    {IOCTL_ACB_GET_SCB_STATE, sizeof(AcbRecordBlock), get_scb_state},
    {IOCTL_ACB_GET_SCB_STATUS, sizeof(AcbRecordBlock), get_scb_status},
    {IOCTL_ACB_INIT_ACBOS, 0, status_in_block<AcbxInitACBOS>},
    {IOCTL_ACB_START_ACBOS, 0, status_in_block<AcbdStartACBOS>},
    {IOCTL_ACB_RESET_ACBOS, 0, status_in_block<AcbxResetACBOS>},
    {IOCTL_ACB_WAIT_ON_ANY_PCB, sizeof(AcbPcbBlock), wait_on_any},
    {IOCTL_ACB_BIT_BYTE, sizeof(AcbRecordBlock), bit_byte},
    {IOCTL_ACB_SET_DRIVER_ENVIRONMENT, sizeof(AcbValueBlock), set_driver_environment},
    {IOCTL_ACB_GET_FREE_MEMORY_STATS, sizeof(AcbFourValuesBlock), four_values<AcbxGetFreeMemoryStats>},
    {IOCTL_ACB_GET_CFG_STRING, sizeof(AcbCfgBlock), get_cfg_string},
    {IOCTL_ACB_PUT_CFG_STRING, sizeof(AcbCfgBlock), put_cfg_string},
}};

const ControlCode* find_code(DWORD code) {
  for (const ControlCode& entry : kControlCodes) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

}  // namespace

// Codes outside the table (the no-operation functions 22 to 25, other device
// types, methods or access bits) succeed without touching anything. The
// input block is read whole before anything runs; when it cannot be, the
// request fails with STATUS_ACCESS_VIOLATION and nothing is written.
NTSTATUS AcbDeviceControl(PDEVICE_OBJECT device, PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  const ControlCode* entry = find_code(stack->Parameters.DeviceIoControl.IoControlCode);
  if (entry == nullptr) return complete_request(irp, STATUS_SUCCESS);
  // Type3InputBuffer is the caller's own pointer, not a system copy. It means something only in
  // the caller's process context, which is why the request is worked off here and not queued.
  Request request{context_of(device), static_cast<UCHAR*>(stack->Parameters.DeviceIoControl.Type3InputBuffer), {}};
  if (!read_caller(request.block, request.caller_block, entry->block_bytes))
    return complete_request(irp, STATUS_ACCESS_VIOLATION);
  // The operation runs to its end, waits included, on the calling thread. The request lives on
  // this stack, so nothing may keep a reference to it afterwards.
  entry->operation(request);
  return complete_request(irp, request.completion);
}

}  // namespace acb
