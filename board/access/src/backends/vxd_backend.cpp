// The Windows 95/98 back end: one virtual device "\\.\ACBVXD95.VXD" for all
// boards, one service per operation; the device writes each call's status
// into a 4-byte output.

#include <cstring>

#include "acb/vxd_interface.h"
#include "backend.h"
#include "pcb_log.h"
#include "win/device.h"
#include "win/file.h"
#include "win/time.h"

namespace acbaccess {
namespace {

// Process-wide, without a lock: callers serialise open and close.
HANDLE g_device = 0;
// Counts the successful opens of all boards together, since they share one device. Between calls
// g_device is non-zero exactly while this is above zero.
DWORD g_uses = 0;
PcbLog g_log;

constexpr DWORD kPollMilliseconds = 10;
// Compared with "greater than", so the watch in init_os gives up once 4000 milliseconds have
// passed.
constexpr DWORD kStartupMilliseconds = 3999;

// Turns the failure value of CreateFileA into 0, so that callers and g_device need a single "no
// device" value.
HANDLE open_device() {
  HANDLE h = CreateFileA(ACB_VXD_DEVICE_PATH, 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, 0);
  return h == INVALID_HANDLE_VALUE ? 0 : h;
}

// One service call on `device`: false when the system refused the request,
// else the device's status.
template <typename Block>
bool call_device(HANDLE device, DWORD service, Block block, DWORD& status) {
  // The result has two channels: the return value says whether the system took the request, and
  // the output buffer receives the device's status. close needs them apart, while service_on folds
  // them into one.
  DWORD returned = 0;
  return DeviceIoControl(device, service, &block, sizeof block, &status, sizeof status, &returned, nullptr) != FALSE;
}

// The same with a refused request as 0x4000101C.
template <typename Block>
AcbStatus service_on(HANDLE device, DWORD service, Block block) {
  DWORD status = 0;
  return call_device(device, service, block, status) ? status : ACB_STATUS_VXD_NOT_RESPONDING;
}

// Uses the shared handle, which is 0 while nothing is open; the system refuses such a request, and
// the caller gets ACB_STATUS_VXD_NOT_RESPONDING.
template <typename Block>
AcbStatus service(DWORD number, Block block) {
  return service_on(g_device, number, block);
}

// --- Operations 0 to 2: the log hook, open and close.

AcbStatus hook(LogWriter writer) { return g_log.hook(writer); }

// The zero test comes first so that the count cannot wrap below zero. Going from 2 to 1 returns
// early; going from 1 to 0 closes the device and clears the handle, so the next open creates a new
// one.
void drop_use() {
  if (g_uses == 0 || --g_uses != 0) return;
  CloseHandle(g_device);
  g_device = 0;
}

AcbStatus open(AcbGspDefinition* record) {
  if (record == nullptr) return kBadParameter;
  if (g_uses == 0) {
    g_device = open_device();
    if (g_device == 0) return ACB_STATUS_VXD_NOT_RESPONDING;
  }
  // The use is counted before the device is asked, so a refusal can be undone by drop_use. If this
  // was the only use, that closes the device again; if other uses exist, they keep it open.
  ++g_uses;
  AcbStatus status = service(ACB_VXD_OPEN, *record);
  if (status != 0) drop_use();
  return status;
}

// With nothing open this is a successful no-op, where the NT back end answers kNoBoard. A request
// the system refuses keeps the use; once the device has answered, the use is dropped whatever the
// status.
AcbStatus close(DWORD board) {
  if (g_uses == 0) return 0;
  DWORD status = 0;
  if (!call_device(g_device, ACB_VXD_CLOSE, AcbVxdBoardBlock{board}, status)) return ACB_STATUS_VXD_NOT_RESPONDING;
  drop_use();
  return status;
}

// --- Command blocks.

AcbStatus execute(DWORD board, BYTE* pcb, DWORD timeout) {
  // The first record shows the block before the device has seen it. The timeout then goes out
  // whole, not cut to 16 bits as on NT.
  g_log.write(kLogExecuting, board, pcb, 0);
  AcbStatus status = service(ACB_VXD_EXECUTE_PCB, AcbVxdPcbBlock{board, pcb, timeout});
  g_log.write(kLogExecuted, board, pcb, status);
  return status;
}

// An answered block returns 0 without a device call. The null test guards the read of the done
// word, and a null block is left for the device to judge.
AcbStatus update(DWORD board, BYTE* pcb) {
  if (pcb != nullptr && done_word(pcb) != 0) {
    g_log.write(kLogAlreadyAnswered, board, pcb, 0);
    return 0;
  }
  AcbStatus status = service(ACB_VXD_UPDATE_PCB, AcbVxdUpdateBlock{board, pcb});
  // On success the log takes the status from the block's answer, but the caller still gets the
  // service's status and must read the block for the board's own.
  g_log.write(kLogUpdated, board, pcb, status != 0 || pcb == nullptr ? status : answer_status(pcb));
  return status;
}

AcbStatus wait(DWORD board, BYTE* pcb, DWORD timeout) {
  AcbStatus status = service(ACB_VXD_WAIT_ON_PCB, AcbVxdPcbBlock{board, pcb, timeout});
  g_log.write(kLogWaited, board, pcb, status);
  return status;
}

AcbStatus wait_any(DWORD board, DWORD timeout) {
  AcbStatus status = service(ACB_VXD_WAIT_ON_ANY_PCB, AcbVxdBoardValueBlock{board, timeout});
  g_log.write(kLogWaitedAny, board, nullptr, status);
  return status;
}

AcbStatus remove(DWORD board, BYTE* pcb) {
  AcbStatus status = service(ACB_VXD_REMOVE_PCB, AcbVxdUpdateBlock{board, pcb});
  g_log.write(kLogRemoved, board, pcb, status);
  return status;
}

// --- Board memory figures and the device's records.

AcbStatus clear_memory(DWORD board) { return service(ACB_VXD_CLEAR_MEMORY, AcbVxdBoardBlock{board}); }

AcbStatus memory_stats(DWORD board, DWORD* a, DWORD* b, DWORD* c, DWORD* d) {
  return service(ACB_VXD_GET_MEMORY_STATS, AcbVxdFourValuesBlock{board, {a, b, c, d}});
}

AcbStatus free_memory_stats(DWORD board, DWORD* a, DWORD* b, DWORD* c, DWORD* d) {
  return service(ACB_VXD_GET_FREE_MEMORY_STATS, AcbVxdFourValuesBlock{board, {a, b, c, d}});
}

// The record is left as the device filled it; unlike the NT back end, this one does not write the
// board number into it afterwards.
AcbStatus gsp_definition(DWORD board, AcbGspDefinition* record) {
  return service(ACB_VXD_GET_GSP_DEFINITION, AcbVxdRecordBlock{board, record});
}

// Only the low 16 bits are sent, so 0x12345 goes out as 0x2345.
AcbStatus put_scb_board(DWORD board, DWORD value) {
  return service(ACB_VXD_PUT_SCB_BOARD, AcbVxdBoardValueBlock{board, value & 0xFFFF});
}

// The board index is dropped: the service's block carries nothing but the flag.
AcbStatus set_driver_environment(DWORD, DWORD flag) {
  return service(ACB_VXD_SET_DRIVER_ENVIRONMENT, AcbVxdFlagBlock{flag});
}

// Answered here without a device call, so the result is the same whether or not a board is open.
AcbStatus verify_scb(DWORD) { return ACB_STATUS_NOT_SERVED_HERE; }

AcbStatus get_scb(DWORD board, BYTE* scb) { return service(ACB_VXD_GET_SCB, AcbVxdRecordBlock{board, scb}); }

AcbStatus bit_byte(DWORD board, AcbBitByteRecord* record) {
  return service(ACB_VXD_BIT_BYTE, AcbVxdRecordBlock{board, record});
}

// 1 when the device converted the record, 0 when it refused.
DWORD conditional_swap(BYTE* record, LPCSTR format, DWORD value) {
  return service(ACB_VXD_SWAP, AcbVxdSwapBlock{record, format, value}) == 0 ? 1 : 0;
}

// A 16-bit out value comes in the low half of a slot of the library's,
// handed on only on success.
template <typename Block>
AcbStatus read_low_half(DWORD number, Block block, const DWORD& slot, WORD* out) {
  // The slot is the caller's local, whose address is already in the block. It must be taken by
  // reference: a copy would be made before the call and would still hold the initial 0.
  AcbStatus status = service(number, block);
  if (status == 0 && out != nullptr) *out = static_cast<WORD>(slot);
  return status;
}

AcbStatus scb_state(DWORD board, WORD* state) {
  DWORD slot = 0;
  return read_low_half(ACB_VXD_GET_SCB_STATE, AcbVxdRecordBlock{board, &slot}, slot, state);
}

AcbStatus scb_status(DWORD board, DWORD* value) {
  return service(ACB_VXD_GET_SCB_STATUS, AcbVxdRecordBlock{board, value});
}

AcbStatus get_options(DWORD board, BYTE* options) {
  return service(ACB_VXD_GET_OPTIONS, AcbVxdRecordBlock{board, options});
}

AcbStatus put_options(DWORD board, const BYTE* options) {
  return service(ACB_VXD_PUT_OPTIONS, AcbVxdRecordBlock{board, const_cast<BYTE*>(options)});
}

// --- Board memory.

AcbStatus read_word(DWORD board, DWORD address, WORD* value) {
  DWORD slot = 0;
  return read_low_half(ACB_VXD_READ_WORD, AcbVxdReadBlock{board, address, &slot}, slot, value);
}

// The arguments give the value first, the block the address first; both are DWORDs, so a mix-up
// would compile.
AcbStatus write_word(DWORD board, DWORD value, DWORD address) {
  return service(ACB_VXD_WRITE_WORD, AcbVxdValueBlock{board, address, value & 0xFFFF});
}

AcbStatus read_dword(DWORD board, DWORD address, DWORD* value) {
  return service(ACB_VXD_READ_DWORD, AcbVxdReadBlock{board, address, value});
}

AcbStatus write_dword(DWORD board, DWORD value, DWORD address) {
  return service(ACB_VXD_WRITE_DWORD, AcbVxdValueBlock{board, address, value});
}

// Shared by the four plain transfers. The count is passed on in the unit of the chosen service, so
// word counts are not doubled as they are on NT. The cast lets one block type carry both read and
// write buffers.
AcbStatus transfer(DWORD number, DWORD board, DWORD address, const void* buffer, DWORD count) {
  return service(number, AcbVxdTransferBlock{board, address, const_cast<void*>(buffer), count});
}

AcbStatus read_nword(DWORD board, DWORD address, void* buffer, DWORD words) {
  return transfer(ACB_VXD_READ_NWORD, board, address, buffer, words);
}

AcbStatus write_nword(DWORD board, const void* buffer, DWORD address, DWORD words) {
  return transfer(ACB_VXD_WRITE_NWORD, board, address, buffer, words);
}

AcbStatus read_nbyte(DWORD board, DWORD address, void* buffer, DWORD bytes) {
  return transfer(ACB_VXD_READ_NBYTE, board, address, buffer, bytes);
}

AcbStatus write_nbyte(DWORD board, const void* buffer, DWORD address, DWORD bytes) {
  return transfer(ACB_VXD_WRITE_NBYTE, board, address, buffer, bytes);
}

// The mode transfers have services and a block type of their own here, while the NT back end sends
// them through the same request as the plain ones.
AcbStatus qread_nbyte(DWORD board, DWORD address, void* buffer, DWORD bytes, DWORD mode) {
  return service(ACB_VXD_QREAD_NBYTE, AcbVxdModeTransferBlock{board, address, buffer, bytes, mode});
}

AcbStatus qwrite_nbyte(DWORD board, const void* buffer, DWORD address, DWORD bytes, DWORD mode) {
  return service(ACB_VXD_QWRITE_NBYTE, AcbVxdModeTransferBlock{board, address, const_cast<void*>(buffer), bytes, mode});
}

AcbStatus read_image(DWORD board, DWORD address, void* buffer, DWORD bytes_per_row, DWORD rows, DWORD board_pitch,
                     DWORD host_pitch, DWORD mode) {
  return service(ACB_VXD_READ_IMAGE,
                 AcbVxdImageBlock{board, address, buffer, bytes_per_row, rows, board_pitch, host_pitch, mode});
}

// Source pitch first, as in read_image: there the board is the source, here the host. Swapping the
// two would compile.
AcbStatus write_image(DWORD board, const void* buffer, DWORD address, DWORD bytes_per_row, DWORD rows,
                      DWORD host_pitch, DWORD board_pitch, DWORD mode) {
  return service(ACB_VXD_WRITE_IMAGE, AcbVxdImageBlock{board, address, const_cast<void*>(buffer), bytes_per_row,
                                                       rows, host_pitch, board_pitch, mode});
}

// --- The board OS.

AcbStatus start_os(DWORD board) { return service(ACB_VXD_START_ACBOS, AcbVxdBoardBlock{board}); }
AcbStatus reset_os(DWORD board) { return service(ACB_VXD_RESET_ACBOS, AcbVxdBoardBlock{board}); }

// Starts the OS and watches the SCB until it runs (state 2) or fails its
// start (state 3, its status), for four seconds of the system's clock. The
// watch sleeps between looks, and the elapsed time is an unsigned tick
// difference, so a wrap of the tick count neither ends nor stretches it.
AcbStatus init_os(DWORD board) {
  // A failed start is returned at once, with no watch. The clock is read only afterwards, so the
  // time spent in the start call does not count against the limit.
  if (AcbStatus status = start_os(board)) return status;
  const DWORD start = GetTickCount();
  for (;;) {
    // The unsigned difference holds across a wrap: from 0xFFFFFF00 to 0x00000100 it is 0x200, or
    // 512 milliseconds.
    if (GetTickCount() - start > kStartupMilliseconds) return ACB_STATUS_OS_STARTUP;
    WORD state = 0;
    // A state that cannot be read ends the watch with that error instead of being retried until
    // the time runs out.
    if (AcbStatus status = scb_state(board, &state)) return status;
    if (state == 2) return 0;
    // Read in each round that did not find state 2, although its value is used only for state 3; a
    // failure to read it ends the watch as well.
    DWORD scb_status_value = 0;
    if (AcbStatus status = scb_status(board, &scb_status_value)) return status;
    if (state == 3) return scb_status_value;
    Sleep(kPollMilliseconds);
  }
}

// --- Configuration strings: on the open device, or on one opened for the
// request when no board is open.

template <typename Block>
AcbStatus cfg_request(DWORD number, Block block) {
  // With a device open the request shares it. Otherwise a private handle is used that is not
  // stored in g_device, so the use count stays at 0 and no board is opened, whereas the NT back
  // end has to open a board for this.
  if (g_uses != 0) return service(number, block);
  HANDLE device = open_device();
  if (device == 0) return ACB_STATUS_VXD_NOT_RESPONDING;
  AcbStatus status = service_on(device, number, block);
  CloseHandle(device);
  return status;
}

AcbStatus get_cfg_string(DWORD index, LPSTR text) {
  return cfg_request(ACB_VXD_GET_CFG_STRING, AcbVxdCfgBlock{index, text});
}

// Only the pointer is sent, with no length as in the NT block, so the device has to find the end
// of the text itself.
AcbStatus put_cfg_string(DWORD index, LPCSTR text) {
  return cfg_request(ACB_VXD_PUT_CFG_STRING, AcbVxdCfgBlock{index, const_cast<LPSTR>(text)});
}

// Positions must match BackEnd one for one, as the exports pick their operation by member. No
// entry is empty; verify_scb has a function with a fixed answer instead.
constexpr BackEnd kVxd{
    hook,          open,          close,          execute,      update,       wait,        wait_any,
    remove,        clear_memory,  memory_stats,   free_memory_stats,          gsp_definition,
    get_cfg_string, put_cfg_string, put_scb_board, set_driver_environment,    verify_scb,  get_scb,
    bit_byte,      conditional_swap, scb_state,   scb_status,   get_options,  put_options, read_word,
    write_word,    read_dword,    write_dword,    read_nword,   write_nword,  read_nbyte,  write_nbyte,
    qread_nbyte,   qwrite_nbyte,  read_image,     write_image,  init_os,      start_os,    reset_os,
};

}  // namespace

const BackEnd& vxd_backend() { return kVxd; }

}  // namespace acbaccess
