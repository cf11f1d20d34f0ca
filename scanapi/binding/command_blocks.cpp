// The command-block builders: each a block of the command's length, its
// parameters at their offsets from byte 40, the issue, and the answer copied
// out from its fixed offsets.

#include "command_blocks.h"

#include <cstring>

#include "acb_binding.h"

namespace zrq::acb {
namespace {

// Turns each board command into a byte block, sends it through AcbDynExecutePCB and picks the
// answer out of the same block. Block sets the code and count, the builder adds its parameters,
// and AcbPcbExecute fills in the class and wait fields just before the send. Commands that may
// find the scanner busy go through one of two loops, which either send the command again or poll
// until it is free. Nothing is kept here between calls, but a binding must be held, as it is from
// AcbPcbOpen to AcbPcbClose, or the send answers kNotBound.
constexpr DWORD kTimeout = 20;
constexpr WORD kWait = 1;
constexpr size_t kClassOffset = 8;
constexpr size_t kCodeOffset = 10;
constexpr size_t kCountOffset = 12;
constexpr size_t kWaitOffset = 14;
constexpr size_t kParameters = ACB_PCB_HEADER_SIZE;
constexpr WORD kPauseCode = 103;
constexpr WORD kScannerStatusCode = 157;

// A block of one command: zeroed, with its code and parameter count.
template <size_t Length>
struct Block {
  // Length covers the header, the parameters and the answer: Block<48> has 8 bytes after the
  // header, such as a DWORD sent at 40 and one read back at 44.
  BYTE bytes[Length];
  Block(WORD code, WORD count) {
    AcbPcbZero(bytes, Length);
    put16(kCodeOffset, code);
    put16(kCountOffset, count);
  }
  // The accessors copy through memcpy, as the byte array promises no alignment for wider types.
  // Offsets are not checked, so each must fit within Length.
  void put16(size_t offset, WORD value) { std::memcpy(bytes + offset, &value, 2); }
  void put32(size_t offset, DWORD value) { std::memcpy(bytes + offset, &value, 4); }
  WORD get16(size_t offset) const {
    WORD v;
    std::memcpy(&v, bytes + offset, 2);
    return v;
  }
  DWORD get32(size_t offset) const {
    DWORD v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
  }
  void copy_out(size_t offset, void* out, size_t count) const { std::memcpy(out, bytes + offset, count); }
  AcbStatus issue(DWORD board) { return AcbPcbExecute(board, bytes, kTimeout, kWait); }
};

// The code picks the kind of allocation. The size goes out at 40 and the address comes back at 44;
// on failure the caller's address is set to 0 rather than left as it was.
AcbStatus alloc(DWORD board, WORD code, DWORD* address, DWORD size) {
  Block<48> block(code, 4);
  block.put32(40, size);
  const AcbStatus status = block.issue(board);
  if (address != nullptr) *address = status == 0 ? block.get32(44) : 0;
  return status;
}

AcbStatus value_command(DWORD board, WORD code, DWORD value) {
  Block<44> block(code, 4);
  block.put32(40, value);
  return block.issue(board);
}

template <size_t Length>
void scanner_attribute_parameters(Block<Length>& block, DWORD p1, WORD p2, WORD p3, DWORD p4) {
  // Fills bytes 40 to 51. The count of 16 sent with it reaches byte 55, so the last four stay
  // zero, and the answers start at 56.
  block.put32(40, p1);
  block.put16(44, p2);
  block.put16(46, p3);
  block.put32(48, p4);
}

void zero_pair(DWORD* pair) {
  // Run before the command is sent, so that a failure leaves zeros and not old values.
  if (pair != nullptr) pair[0] = pair[1] = 0;
}

}  // namespace

// Only the argument order changes. A successful open holds one binding reference, which
// AcbPcbClose gives back.
AcbStatus AcbPcbOpen(DWORD* board, LPCSTR engine) { return AcbDynOpen(engine, board); }

AcbStatus AcbPcbClose(DWORD board) { return AcbDynClose(board); }

void AcbPcbZero(BYTE* block, size_t length) { std::memset(block, 0, length); }

// The block needs its code, count and parameters set beforehand, and must be writable, as the
// class and wait fields are stored into it here.
AcbStatus AcbPcbExecute(DWORD board, BYTE* block, DWORD timeoutSeconds, WORD wait) {
  const WORD pcbClass = ACB_PCB_CLASS;
  std::memcpy(block + kClassOffset, &pcbClass, 2);
  std::memcpy(block + kWaitOffset, &wait, 2);
  return AcbDynExecutePCB(board, block, timeoutSeconds);
}

// Sends the same block up to kBusyRetries times, with command 103 after each busy answer. A status
// other than kScannerBusy, success or failure, ends the loop at once.
AcbStatus AcbPcbExecuteBusyRetry(DWORD board, BYTE* block) {
  for (int issue = 0; issue < kBusyRetries; ++issue) {
    const AcbStatus status = AcbPcbExecute(board, block, kTimeout, kWait);
    if (status != kScannerBusy) return status;
    AcbPcbCmd103(board, 1);
  }
  return kScannerBusy;
}

// Sends the command once and never repeats it. After a busy answer the status comes from the polls
// with command 157, so a 0 then means that the scanner stopped being busy. When the polls run out,
// the result is kScannerBusy.
AcbStatus AcbPcbExecuteBusyWait(DWORD board, BYTE* block) {
  AcbStatus status = AcbPcbExecute(board, block, kTimeout, kWait);
  BYTE scratch[96];
  for (int poll = 0; status == kScannerBusy && poll < kBusyRetries; ++poll) {
    status = AcbPcbCmd157(board, scratch);
    if (status == kScannerBusy) AcbPcbCmd103(board, 1);
  }
  return status;
}

AcbStatus AcbPcbAllocMem(DWORD board, DWORD* address, DWORD size) { return alloc(board, 1, address, size); }

AcbStatus AcbPcbAllocMemAlt(DWORD board, DWORD* address, DWORD size) { return alloc(board, 4, address, size); }

// Falls back from code 4 to code 1 only when code 4 succeeds with an address of 0; a failing
// status is returned without a second try. The local variable makes that test work when the caller
// passes no address.
AcbStatus AcbPcbAllocMemAny(DWORD board, DWORD* address, DWORD size) {
  DWORD found = 0;
  const AcbStatus status = alloc(board, 4, &found, size);
  if (status == 0 && found == 0) return alloc(board, 1, address, size);
  if (address != nullptr) *address = found;
  return status;
}

AcbStatus AcbPcbReleaseMem(DWORD board, DWORD address) {
  // Address 0 is what a failed allocation leaves behind, so it is refused without a command being
  // sent.
  if (address == 0) return kZeroArgument;
  return value_command(board, 2, address);
}

AcbStatus AcbPcbCmd3(DWORD board, BYTE* out44) {
  Block<84> block(3, 0);
  const AcbStatus status = block.issue(board);
  // Copied whatever the status; since the block starts zeroed, bytes that nothing fills in read as
  // 0.
  if (out44 != nullptr) block.copy_out(40, out44, 44);
  return status;
}

AcbStatus AcbPcbDeleteFile(DWORD board, DWORD fileId, WORD flag) {
  // The count of 12 covers bytes 40 to 51, of which those after the flag stay zero.
  Block<52> block(9, 12);
  block.put32(40, fileId);
  block.put16(44, flag);
  return block.issue(board);
}

AcbStatus AcbPcbTaskOpen(DWORD board, DWORD* handle, DWORD objectId) {
  Block<52> block(29, 4);
  block.put32(40, objectId);
  const AcbStatus status = block.issue(board);
  // The handle is read from 48, not from the DWORD right after the parameter, and is 0 on failure.
  if (handle != nullptr) *handle = status == 0 ? block.get32(48) : 0;
  return status;
}

AcbStatus AcbPcbTaskClose(DWORD board, DWORD* handleVariable, DWORD handle) {
  Block<52> block(30, 4);
  block.put32(40, handle);
  const AcbStatus status = block.issue(board);
  // Cleared even when the command fails, so close_boards does not close the same queue twice.
  if (handleVariable != nullptr) *handleVariable = 0;
  return status;
}

AcbStatus AcbPcbGetMessage(DWORD board, BYTE* message16, DWORD task) {
  Block<64> block(26, 4);
  block.put32(40, task);
  const AcbStatus status = block.issue(board);
  // A zero word at 44 means that no message came. A real error status takes precedence over
  // kNoMessage, and the caller's buffer stays untouched.
  if (block.get16(44) == 0) return status != 0 ? status : kNoMessage;
  if (message16 != nullptr) block.copy_out(48, message16, 16);
  return status;
}

AcbStatus AcbPcbWaitMessage(DWORD board, BYTE* message16, DWORD task, DWORD wait) {
  Block<72> block(25, 12);
  block.put32(40, task);
  block.put32(44, wait);
  // The time limit grows with the wait, in whole tenths plus 10: a wait of 300 gives 40 and a wait
  // of 25 gives 12. A wait of 0 gives a limit of 0.
  const AcbStatus status = AcbPcbExecute(board, block.bytes, wait != 0 ? wait / 10 + 10 : 0, kWait);
  // The opposite sense to AcbPcbGetMessage: here a nonzero word, at 68 just behind the 16-byte
  // message, means that no message came.
  if (block.get16(68) != 0) return status != 0 ? status : kNoMessage;
  if (message16 != nullptr) block.copy_out(52, message16, 16);
  return status;
}

AcbStatus AcbPcbSendMessage(DWORD board, const BYTE* message16, DWORD task) {
  if (task == 0) return kZeroArgument;
  // The count of 20 is the task's 4 bytes plus the 16 of the message, which ends the block at byte
  // 60. A null message is sent as zeros.
  Block<60> block(28, 20);
  block.put32(40, task);
  if (message16 != nullptr) std::memcpy(block.bytes + 44, message16, 16);
  return block.issue(board);
}

AcbStatus AcbPcbCmd31(DWORD board, DWORD* out, DWORD value) {
  Block<48> block(31, 4);
  block.put32(40, value);
  const AcbStatus status = block.issue(board);
  if (out != nullptr) *out = block.get32(44);
  return status;
}

AcbStatus AcbPcbBoardInfo(DWORD board, BYTE* out36) {
  Block<76> block(56, 0);
  const AcbStatus status = block.issue(board);
  if (out36 != nullptr) block.copy_out(40, out36, 36);
  return status;
}

AcbStatus AcbPcbCmd103(DWORD board, DWORD value) { return value_command(board, kPauseCode, value); }

AcbStatus AcbPcbQueryCode(DWORD board, WORD code, BYTE* out16) {
  // Cleared first because the copy below happens only on success; a caller that reuses one buffer,
  // as read_versions does, never sees the previous answer.
  if (out16 != nullptr) std::memset(out16, 0, 16);
  Block<56> block(code, 0);
  const AcbStatus status = block.issue(board);
  if (status == 0 && out16 != nullptr) block.copy_out(40, out16, 16);
  return status;
}

AcbStatus AcbPcbSendCode(DWORD board, WORD code) {
  // A block of 40 bytes is the header alone: no parameters and no answer.
  Block<40> block(code, 0);
  return block.issue(board);
}

AcbStatus AcbPcbCmd142(DWORD board, BYTE* out16) {
  Block<56> block(142, 0);
  const AcbStatus status = block.issue(board);
  if (out16 != nullptr) block.copy_out(40, out16, 16);
  return status;
}

AcbStatus AcbPcbCmd148(DWORD board, WORD* reserved, DWORD value) {
  Block<48> block(148, 4);
  block.put32(40, value);
  const AcbStatus status = block.issue(board);
  // Gives 1 only when the command succeeded and the word at 44 is 0; a failure and a nonzero word
  // both give 0.
  if (reserved != nullptr) *reserved = status == 0 && block.get16(44) == 0 ? 1 : 0;
  return status;
}

AcbStatus AcbPcbCmd149(DWORD board) {
  Block<40> block(149, 0);
  // Sent again while busy, whereas commands 150 and 151 are sent once and then polled for.
  return AcbPcbExecuteBusyRetry(board, block.bytes);
}

AcbStatus AcbPcbCmd150(DWORD board) {
  Block<40> block(150, 0);
  return AcbPcbExecuteBusyWait(board, block.bytes);
}

AcbStatus AcbPcbCmd151(DWORD board) {
  Block<40> block(151, 0);
  return AcbPcbExecuteBusyWait(board, block.bytes);
}

AcbStatus AcbPcbCmd143(DWORD board, BYTE* out136, DWORD* pair) {
  zero_pair(pair);
  Block<176> block(143, 0);
  const AcbStatus status = AcbPcbExecuteBusyRetry(board, block.bytes);
  if (status != 0) return status;
  // On failure this buffer keeps its old content, while the pair is already zero.
  if (out136 != nullptr) block.copy_out(40, out136, 136);
  if (pair != nullptr) {
    // The pair lies inside the 136 bytes copied above, at their offsets 28 and 32.
    pair[0] = block.get32(68);
    pair[1] = block.get32(72);
  }
  return status;
}

AcbStatus AcbPcbCmd144(DWORD board, const DWORD values[7], DWORD* out, DWORD* pair) {
  zero_pair(pair);
  Block<84> block(144, 28);
  // Seven DWORDs fill bytes 40 to 67, which is the count of 28; the answers follow directly at 68.
  for (size_t i = 0; i < 7; ++i) block.put32(40 + 4 * i, values[i]);
  const AcbStatus status = AcbPcbExecuteBusyRetry(board, block.bytes);
  if (status != 0) return status;
  if (out != nullptr) *out = block.get32(76);
  if (pair != nullptr) {
    pair[0] = block.get32(68);
    pair[1] = block.get32(72);
  }
  return status;
}

AcbStatus AcbPcbCmd152(DWORD board, const BYTE* request88, BYTE* out84) {
  // The request takes bytes 40 to 127 and the answer 128 to 211, so 212 holds both without
  // overlap.
  Block<212> block(152, 88);
  if (request88 != nullptr) std::memcpy(block.bytes + 40, request88, 88);
  const AcbStatus status = block.issue(board);
  if (out84 != nullptr) block.copy_out(128, out84, 84);
  return status;
}

AcbStatus AcbPcbScnAttr(DWORD board, DWORD p1, WORD p2, WORD p3, DWORD p4, DWORD* a, WORD* b, DWORD* c,
                        DWORD* pair) {
  // All results are cleared before the send, so on any failure the caller reads zeros.
  if (a != nullptr) *a = 0;
  if (b != nullptr) *b = 0;
  if (c != nullptr) *c = 0;
  zero_pair(pair);
  Block<80> block(158, 16);
  scanner_attribute_parameters(block, p1, p2, p3, p4);
  const AcbStatus status = AcbPcbExecuteBusyRetry(board, block.bytes);
  if (status != 0) return status;
  if (a != nullptr) *a = block.get32(56);
  if (b != nullptr) *b = block.get16(60);
  if (c != nullptr) *c = block.get32(64);
  if (pair != nullptr) {
    pair[0] = block.get32(68);
    pair[1] = block.get32(72);
  }
  return status;
}

AcbStatus AcbPcbScnAttrAsync(DWORD board, DWORD p1, WORD p2, WORD p3, DWORD p4, BYTE* block80) {
  // Builds the same block as AcbPcbScnAttr, but in the caller's 80 bytes, so that it outlives this
  // call. It is sent once with timeout and wait both 0, and no answer is read here.
  AcbPcbZero(block80, 80);
  const WORD code = 158, count = 16;
  std::memcpy(block80 + kCodeOffset, &code, 2);
  std::memcpy(block80 + kCountOffset, &count, 2);
  std::memcpy(block80 + 40, &p1, 4);
  std::memcpy(block80 + 44, &p2, 2);
  std::memcpy(block80 + 46, &p3, 2);
  std::memcpy(block80 + 48, &p4, 4);
  return AcbPcbExecute(board, block80, 0, 0);
}

AcbStatus AcbPcbCmd157(DWORD board, BYTE* out96) {
  // Sent once, with no busy loop of its own, because AcbPcbExecuteBusyWait uses it as its poll.
  // The answer is copied only on success.
  Block<136> block(kScannerStatusCode, 0);
  const AcbStatus status = block.issue(board);
  if (status == 0 && out96 != nullptr) block.copy_out(40, out96, 96);
  return status;
}

AcbStatus AcbPcbCmd337(DWORD board, DWORD* out, DWORD value) {
  Block<48> block(337, 4);
  block.put32(40, value);
  const AcbStatus status = block.issue(board);
  // Stored whatever the status, unlike the addresses of the allocation commands, which are set to
  // 0 on failure.
  if (out != nullptr) *out = block.get32(44);
  return status;
}

AcbStatus AcbPcbCmd339(DWORD board, DWORD value) { return value_command(board, 339, value); }

}  // namespace zrq::acb
