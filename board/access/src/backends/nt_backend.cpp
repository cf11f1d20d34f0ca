// The NT back end: one device "\\.\acbN" per board, one device control
// request per operation, whose input block starts with the address of a
// status word the driver fills (or, for five operations, is one dword that
// holds the board index and receives the status).

#include <cstring>

#include "backend.h"
#include "pcb_log.h"
#include "win/device.h"
#include "win/file.h"

namespace acbaccess {
namespace {

// One slot per board index. The device handle is non-zero only while the open count is above zero,
// because close puts it back to 0, so device_of cannot hand out a handle that was already closed.
struct Board {
  HANDLE device = 0;
  DWORD opens = 0;
};

// Process-wide, without a lock: callers serialise open and close.
Board g_boards[kBoardSlots];
PcbLog g_log;

// The device of a board; 0 for a board never opened or out of range, which
// the platform refuses like any request on a closed handle.
HANDLE device_of(DWORD board) { return board < kBoardSlots ? g_boards[board].device : 0; }

// The block is input only as far as the system knows: no output buffer is passed, so results come
// back through pointers held in the block or, for in_place, in the block itself. That is why it is
// taken by reference. The null overlapped argument makes the call wait for completion, which the
// callers need because the status word is on their stack.
template <typename Block>
bool send(DWORD board, DWORD code, Block& block) {
  DWORD returned = 0;
  return DeviceIoControl(device_of(board), code, &block, sizeof block, nullptr, 0, &returned, nullptr) != FALSE;
}

// A request whose block starts with the address of the status word.
template <typename Block>
AcbStatus request(DWORD board, DWORD code, Block block) {
  // The block is a copy, so callers leave its first field null and the address of this local is
  // put in here. It is valid just for the length of the call.
  DWORD status = 0;
  block.status = &status;
  // A refused request, which includes one for a board that is not open, answers kBadParameter;
  // otherwise the driver's own status is passed on.
  return send(board, code, block) ? status : kBadParameter;
}

// A request whose block is the board index, overwritten with the status.
AcbStatus in_place(DWORD board, DWORD code) {
  // One dword serves both ways: for board 2 it goes in as 2 and comes back as 0 on success. After
  // a refusal it may still hold the index, so it is read only when the call went through.
  AcbStatusBlock block{board};
  return send(board, code, block) ? block.status : kBadParameter;
}

// The driver is given the low 16 bits: 65535 stays as it is, 65536 becomes 0 and 70000 becomes
// 4464.
DWORD timeout16(DWORD seconds) { return seconds & 0xFFFF; }

// --- Operations 0 to 2: the log hook, open and close.

AcbStatus hook(LogWriter writer) { return g_log.hook(writer); }

// Opens are counted per board, and only the first one creates the handle. Of the record, nothing
// but the board number is read. A failed open leaves the slot as it was.
AcbStatus open(AcbGspDefinition* record) {
  if (record == nullptr || record->boardNumber >= kBoardSlots) return kBadParameter;
  Board& b = g_boards[record->boardNumber];
  if (b.opens != 0) {
    ++b.opens;
    return 0;
  }
  char path[] = "\\\\.\\acbX";
  // The size counts the closing NUL, so size minus 2 is the index of the X; board 2 gives
  // "\\.\acb2". A single digit is enough because the index was checked to be below 4.
  path[sizeof path - 2] = static_cast<char>('0' + record->boardNumber);
  HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (h == INVALID_HANDLE_VALUE) return kNoBoard;
  b.device = h;
  b.opens = 1;
  return 0;
}

// Each successful open needs its own close; after two opens the first close only lowers the count
// and the second releases the handle. A board with no opens answers kNoBoard, where the 95/98 back
// end answers 0.
AcbStatus close(DWORD board) {
  if (board >= kBoardSlots || g_boards[board].opens == 0) return kNoBoard;
  Board& b = g_boards[board];
  if (--b.opens == 0) {
    CloseHandle(b.device);
    b.device = 0;
  }
  return 0;
}

// --- Command blocks.

AcbStatus execute(DWORD board, BYTE* pcb, DWORD timeout) {
  // Logged before the request, so the writer sees the block as the caller built it; there is no
  // status yet, hence the 0.
  g_log.write(kLogExecuting, board, pcb, 0);
  AcbStatus status = request(board, IOCTL_ACB_EXECUTE_PCB, AcbPcbBlock{nullptr, pcb, timeout16(timeout)});
  g_log.write(kLogExecuted, board, pcb, status);
  return status;
}

// A block that is already answered costs no driver request. A null block skips the test, which
// would read through it, and goes on to the driver.
AcbStatus update(DWORD board, BYTE* pcb) {
  if (pcb != nullptr && done_word(pcb) != 0) {
    g_log.write(kLogAlreadyAnswered, board, pcb, 0);
    return 0;
  }
  AcbStatus status = request(board, IOCTL_ACB_UPDATE_PCB, AcbPcbBlock{nullptr, pcb, 0});
  // The log gets the board's answer from the block when the request succeeded, and the request's
  // status otherwise. The caller gets the request's status in both cases, so an answer of 5 is
  // logged as 5 while 0 is returned.
  g_log.write(kLogUpdated, board, pcb, status != 0 || pcb == nullptr ? status : answer_status(pcb));
  return status;
}

AcbStatus wait(DWORD board, BYTE* pcb, DWORD timeout) {
  AcbStatus status = request(board, IOCTL_ACB_WAIT_ON_PCB, AcbPcbBlock{nullptr, pcb, timeout16(timeout)});
  g_log.write(kLogWaited, board, pcb, status);
  return status;
}

AcbStatus wait_any(DWORD board, DWORD timeout) {
  AcbStatus status = request(board, IOCTL_ACB_WAIT_ON_ANY_PCB, AcbPcbBlock{nullptr, nullptr, timeout16(timeout)});
  g_log.write(kLogWaitedAny, board, nullptr, status);
  return status;
}

// Unlike the 95/98 back end, this one writes no log record for a remove:
// readers of the host command log know type 8 from that back end only.
AcbStatus remove(DWORD board, BYTE* pcb) {
  return request(board, IOCTL_ACB_REMOVE_PCB, AcbPcbBlock{nullptr, pcb, 0});
}

// --- Board memory figures and the driver's records.

AcbStatus clear_memory(DWORD board) { return in_place(board, IOCTL_ACB_CLEAR_MEMORY); }

AcbStatus memory_stats(DWORD board, DWORD* a, DWORD* b, DWORD* c, DWORD* d) {
  return request(board, IOCTL_ACB_GET_MEMORY_STATS, AcbFourValuesBlock{nullptr, {a, b, c, d}});
}

AcbStatus free_memory_stats(DWORD board, DWORD* a, DWORD* b, DWORD* c, DWORD* d) {
  return request(board, IOCTL_ACB_GET_FREE_MEMORY_STATS, AcbFourValuesBlock{nullptr, {a, b, c, d}});
}

AcbStatus gsp_definition(DWORD board, AcbGspDefinition* record) {
  AcbStatus status = request(board, IOCTL_ACB_GET_GSP_DEFINITION, AcbRecordBlock{nullptr, record});
  // Set after the request so that the caller's index replaces whatever the driver left there; this
  // happens on failure too.
  if (record != nullptr) record->boardNumber = board;
  return status;
}

AcbStatus put_scb_board(DWORD board, DWORD value) {
  return request(board, IOCTL_ACB_PUT_SCB_BOARD, AcbValueBlock{nullptr, value & 0xFFFF});
}

AcbStatus set_driver_environment(DWORD board, DWORD flag) {
  return request(board, IOCTL_ACB_SET_DRIVER_ENVIRONMENT, AcbValueBlock{nullptr, flag});
}

AcbStatus verify_scb(DWORD board) { return in_place(board, IOCTL_ACB_VERIFY_SCB); }

AcbStatus get_scb(DWORD board, BYTE* scb) { return request(board, IOCTL_ACB_GET_SCB, AcbRecordBlock{nullptr, scb}); }

AcbStatus bit_byte(DWORD board, AcbBitByteRecord* record) {
  return request(board, IOCTL_ACB_BIT_BYTE, AcbRecordBlock{nullptr, record});
}

// A real entry instead of an empty one: an empty entry would answer 0x40003021, and a non-zero
// result here means that the record was converted.
DWORD conditional_swap(BYTE*, LPCSTR, DWORD) { return 0; }

AcbStatus scb_state(DWORD board, WORD* state) {
  // The driver gets the address of a whole dword, so a 32-bit write cannot run past the caller's
  // WORD. Only the low half is handed on, and on failure the caller's value stays untouched.
  DWORD slot = 0;
  AcbStatus status = request(board, IOCTL_ACB_GET_SCB_STATE, AcbRecordBlock{nullptr, &slot});
  if (status == 0 && state != nullptr) *state = static_cast<WORD>(slot);
  return status;
}

AcbStatus scb_status(DWORD board, DWORD* value) {
  return request(board, IOCTL_ACB_GET_SCB_STATUS, AcbRecordBlock{nullptr, value});
}

AcbStatus get_options(DWORD board, BYTE* options) {
  return request(board, IOCTL_ACB_GET_OPTIONS, AcbRecordBlock{nullptr, options});
}

AcbStatus put_options(DWORD board, const BYTE* options) {
  return request(board, IOCTL_ACB_PUT_OPTIONS, AcbRecordBlock{nullptr, const_cast<BYTE*>(options)});
}

// --- Board memory.

AcbStatus read_word(DWORD board, DWORD address, WORD* value) {
  DWORD slot = 0;
  AcbStatus status = request(board, IOCTL_ACB_READ_WORD, AcbReadValueBlock{nullptr, address, &slot});
  if (status == 0 && value != nullptr) *value = static_cast<WORD>(slot);
  return status;
}

// The value comes before the address in the arguments but after it in the block. Both are DWORDs,
// so the compiler would not notice a swap.
AcbStatus write_word(DWORD board, DWORD value, DWORD address) {
  return request(board, IOCTL_ACB_WRITE_WORD, AcbWriteValueBlock{nullptr, address, value & 0xFFFF});
}

AcbStatus read_dword(DWORD board, DWORD address, DWORD* value) {
  return request(board, IOCTL_ACB_READ_DWORD, AcbReadValueBlock{nullptr, address, value});
}

AcbStatus write_dword(DWORD board, DWORD value, DWORD address) {
  return request(board, IOCTL_ACB_WRITE_DWORD, AcbWriteValueBlock{nullptr, address, value});
}

// Serves three table entries: the word and byte reads call it with mode 0, and the qread entry
// points straight at it with the caller's mode. The count is in bytes.
AcbStatus read_n(DWORD board, DWORD address, void* buffer, DWORD bytes, DWORD mode) {
  return request(board, IOCTL_ACB_READ_N, AcbTransferBlock{nullptr, address, buffer, bytes, mode});
}

AcbStatus write_n(DWORD board, const void* buffer, DWORD address, DWORD bytes, DWORD mode) {
  return request(board, IOCTL_ACB_WRITE_N, AcbTransferBlock{nullptr, address, const_cast<void*>(buffer), bytes, mode});
}

// The driver counts bytes, so 256 words are sent as 512. The word count must stay below 0x80000000
// for the product to fit a DWORD.
AcbStatus read_nword(DWORD board, DWORD address, void* buffer, DWORD words) {
  return read_n(board, address, buffer, words * 2, 0);
}

AcbStatus write_nword(DWORD board, const void* buffer, DWORD address, DWORD words) {
  return write_n(board, buffer, address, words * 2, 0);
}

AcbStatus read_nbyte(DWORD board, DWORD address, void* buffer, DWORD bytes) {
  return read_n(board, address, buffer, bytes, 0);
}

AcbStatus write_nbyte(DWORD board, const void* buffer, DWORD address, DWORD bytes) {
  return write_n(board, buffer, address, bytes, 0);
}

AcbStatus read_image(DWORD board, DWORD address, void* buffer, DWORD bytes_per_row, DWORD rows, DWORD board_pitch,
                     DWORD host_pitch, DWORD mode) {
  return request(board, IOCTL_ACB_READ_IMAGE,
                 AcbImageBlock{nullptr, address, buffer, bytes_per_row, rows, board_pitch, host_pitch, mode});
}

// The pitches go source first: host then board here, board then host in read_image. The table's
// type leaves these parameters unnamed, so the order has to be kept by hand.
AcbStatus write_image(DWORD board, const void* buffer, DWORD address, DWORD bytes_per_row, DWORD rows,
                      DWORD host_pitch, DWORD board_pitch, DWORD mode) {
  return request(board, IOCTL_ACB_WRITE_IMAGE, AcbImageBlock{nullptr, address, const_cast<void*>(buffer),
                                                             bytes_per_row, rows, host_pitch, board_pitch, mode});
}

// --- The board OS.

AcbStatus init_os(DWORD board) { return in_place(board, IOCTL_ACB_INIT_ACBOS); }
AcbStatus start_os(DWORD board) { return in_place(board, IOCTL_ACB_START_ACBOS); }
AcbStatus reset_os(DWORD board) { return in_place(board, IOCTL_ACB_RESET_ACBOS); }

// --- Configuration strings: sent on the first board that opens.

template <typename Block>
AcbStatus on_any_board(DWORD code, Block block) {
  for (DWORD board = 0; board < kBoardSlots; ++board) {
    // open reads only the board number, so the other fields can be zero.
    AcbGspDefinition record{board, 0, 0, 0, 0};
    if (open(&record) != 0) continue;
    // The first board that opens decides the result, even if its request fails. With board 0
    // absent and board 1 present, board 1 gets the request and boards 2 and 3 are not tried.
    AcbStatus status = request(board, code, block);
    // Gives back the use taken above, after the request that needed the handle. A board the caller
    // already had open just returns to its earlier count.
    close(board);
    return status;
  }
  return kNoBoard;
}

AcbStatus get_cfg_string(DWORD index, LPSTR text) {
  return on_any_board(IOCTL_ACB_GET_CFG_STRING, AcbCfgBlock{nullptr, index, text, 0});
}

AcbStatus put_cfg_string(DWORD index, LPCSTR text) {
  // The length leaves out the closing NUL, and a null text counts as 0.
  DWORD length = text != nullptr ? static_cast<DWORD>(std::strlen(text)) : 0;
  return on_any_board(IOCTL_ACB_PUT_CFG_STRING, AcbCfgBlock{nullptr, index, const_cast<LPSTR>(text), length});
}

// The initialiser is positional and must follow the order of BackEnd. Entries of the same type,
// such as read_nword and read_nbyte, can be swapped without a compile error.
constexpr BackEnd kNt{
    hook,          open,          close,          execute,      update,       wait,        wait_any,
    remove,        clear_memory,  memory_stats,   free_memory_stats,          gsp_definition,
    get_cfg_string, put_cfg_string, put_scb_board, set_driver_environment,    verify_scb,  get_scb,
    bit_byte,      conditional_swap, scb_state,   scb_status,   get_options,  put_options, read_word,
    write_word,    read_dword,    write_dword,    read_nword,   write_nword,  read_nbyte,  write_nbyte,
    read_n,        write_n,       read_image,     write_image,  init_os,      start_os,    reset_os,
};

}  // namespace

// The table is a compile-time constant, so it is ready when another file's static initialiser asks
// for it during load.
const BackEnd& nt_backend() { return kNt; }

// Operation 0 of the table in use.
AcbStatus install_log_hook(LogWriter writer) { return call<&BackEnd::log_hook>(writer); }

}  // namespace acbaccess
