// The host command channel: a standing command the board answers when it
// needs the host (print on the parallel port, write a value into another
// board's memory, register a board address), served in the answer pass and
// issued again with the result.

#include <cstring>

#include "board_memory.h"
#include "command_blocks.h"

namespace acb {
namespace {

// Lets a board ask the host for work through one command that stays outstanding.
// acb_StartHostCommand issues the block; when the board answers, acb_prm_hostCommand reads the
// request from the answer, carries it out and issues the same block again with the request's tag
// and a result. acb_EndHostCommand ends the exchange with a second block. The table of registered
// addresses is shared by all boards, so a board's slots must be forgotten before its device goes.
constexpr WORD kHostCommand = 60;
constexpr WORD kEndHostCommand = 62;
constexpr WORD kHostParameterBytes = 12;
constexpr ULONG kRequestOffset = sizeof(AcbPcbHead) + kHostParameterBytes;  // 52
constexpr ULONG kRequestRoom = kHostBlockBytes - kRequestOffset;            // 40
// Print data starts at byte 62 of the block, after a 4-byte tag and three WORDs, and may run to
// the block's end at 92.
constexpr ULONG kPrintRoom = kHostBlockBytes - (kRequestOffset + 10);       // 30
constexpr LONG kEndTimeoutSeconds = 5;

constexpr ULONG kResultBadParameter = 0x20001009;
constexpr ULONG kResultNotReady = 0x30041011;
constexpr ULONG kResultNoPaper = 0x30041014;

enum RequestCode : WORD { kPrint = 0, kEnd = 1, kWrite = 2, kRegister = 3 };

// The parallel port's registers and status bits.
constexpr USHORT kDataPort = 0x378;
constexpr USHORT kStatusPort = 0x379;
constexpr USHORT kControlPort = 0x37A;
constexpr UCHAR kNoError = 0x08;
constexpr UCHAR kSelected = 0x10;
constexpr UCHAR kPaperOut = 0x20;
constexpr UCHAR kNotBusy = 0x80;
constexpr ULONG kBusyReads = 0x6FFFF;

enum SendResult : ULONG { kSent = 0, kNotReady = 1, kNoPaper = 2 };

struct BoardAddressSlot {
  const AcbBoardContext* board;
  ULONG address;
};
BoardAddressSlot acb_prm_board_address[4] = {};

template <typename T>
T field(const AcbOwnBlock& block, ULONG offset) {
  T value;
  std::memcpy(&value, block.bytes + offset, sizeof value);
  return value;
}
template <typename T>
void set_field(AcbOwnBlock& block, ULONG offset, T value) {
  std::memcpy(block.bytes + offset, &value, sizeof value);
}

ULONG issue_host_block(AcbBoardContext& board, WORD follows, ULONG tag, ULONG result) {
  AcbOwnBlock& block = board.host_block;
  AcbPcbHead& head = block.head();
  // The 12 parameter bytes follow the 40-byte head: a WORD at 40, the tag at 44 and the result at
  // 48. The board's request begins at 52.
  set_field<WORD>(block, 40, follows);
  set_field<ULONG>(block, 44, tag);
  set_field<ULONG>(block, 48, result);
  head.pcbClass = 0;
  head.flags = 0;
  head.parameterBytes = kHostParameterBytes;
  head.command = kHostCommand;
  return acb_execute_own(board, block, kHostBlockBytes, 0);
}

}  // namespace

ULONG Acbsend_bytes(ULONG port, const UCHAR* bytes, ULONG count) {
  if (port >= 3) return kNotReady;
  for (ULONG i = 0; i < count; ++i) {
    UCHAR status = READ_PORT_UCHAR(reinterpret_cast<PUCHAR>(kStatusPort));
    // Waits only while the printer is selected, free of error and busy. The limit of 0x6FFFF
    // reads, counted afresh for each byte, keeps a stuck printer from holding the loop for good.
    for (ULONG reads = 1; reads < kBusyReads && (status & kSelected) && (status & kNoError) && !(status & kNotBusy);
         ++reads)
      status = READ_PORT_UCHAR(reinterpret_cast<PUCHAR>(kStatusPort));
    // Tested first, because a printer out of paper may also signal an error and would then be
    // reported as not ready.
    if (status & kPaperOut) return kNoPaper;
    if (!(status & kNoError) || !(status & kNotBusy) || !(status & kSelected)) return kNotReady;
    WRITE_PORT_UCHAR(reinterpret_cast<PUCHAR>(kDataPort), bytes[i]);
    // Bit 0 is the strobe: raised, then dropped with the other bits kept, it makes the printer
    // take the byte already on the data port.
    WRITE_PORT_UCHAR(reinterpret_cast<PUCHAR>(kControlPort), 0x0D);
    WRITE_PORT_UCHAR(reinterpret_cast<PUCHAR>(kControlPort), 0x0C);
  }
  return kSent;
}

ULONG acb_StartHostCommand(AcbBoardContext& board) { return issue_host_block(board, 0, 0, 0); }

void acb_prm_hostCommand(AcbBoardContext& board, AcbOwnBlock& block) {
  const AcbPcbHead& head = block.head();
  if (head.command != kHostCommand) return;
  ULONG result = kResultBadParameter;
  const ULONG tag = field<ULONG>(block, kRequestOffset);
  const WORD code = field<WORD>(block, kRequestOffset + 4);
  const bool fits = head.answerBytes <= kRequestRoom;
  switch (code) {
    case kPrint: {
      // Any other state, such as 2 while the channel is being ended, leaves the command unissued.
      if (board.channel_state != 1) return;
      const WORD count = field<WORD>(block, kRequestOffset + 8);
      if (fits && count <= kPrintRoom) {
        switch (Acbsend_bytes(field<WORD>(block, kRequestOffset + 6), block.bytes + kRequestOffset + 10, count)) {
          case kSent: result = 0; break;
          case kNotReady: result = kResultNotReady; break;
          default: result = kResultNoPaper;
        }
      }
      break;
    }
    case kEnd:
      return;
    case kWrite: {
      const LONG slot = field<LONG>(block, kRequestOffset + 8);
      if (fits && slot >= 0 && slot < 4 && acb_prm_board_address[slot].address != 0 &&
          acb_prm_board_address[slot].board != nullptr) {
        AcbBoardContext& target = *const_cast<AcbBoardContext*>(acb_prm_board_address[slot].board);
        AcbxWriteDword(target, field<ULONG>(block, kRequestOffset + 12), acb_prm_board_address[slot].address);
      }
      break;
    }
    case kRegister: {
      const LONG slot = field<LONG>(block, kRequestOffset + 8);
      if (fits && slot >= 0 && slot < 4) acb_prm_board_address[slot] = {&board, field<ULONG>(block, kRequestOffset + 12)};
      break;
    }
    default:
      break;
  }
  issue_host_block(board, 1, tag, result);
}

void acb_EndHostCommand(AcbBoardContext& board) {
  ULONG issued = 1;
  // Only the caller that moves the state from 1 to 2 sends the end command; any other returns at
  // once.
  if (!board.channel_state.compare_exchange_strong(issued, 2)) return;
  // A separate block, as host_block still belongs to the standing command and supplies the
  // sequence number sent here.
  AcbOwnBlock& block = board.end_block;
  AcbPcbHead& head = block.head();
  head = AcbPcbHead{};
  head.command = kEndHostCommand;
  head.flags = ACB_PCB_FLAG_WAIT;
  head.parameterBytes = 4;
  set_field<ULONG>(block, 40, board.host_block.head().sequence);
  acb_execute_own(board, block, kEndBlockBytes, kEndTimeoutSeconds);
  board.channel_state = 0;
}

// Must run before the board's context is freed: a slot left behind would let another board's
// kWrite follow a dead pointer.
void acb_forget_board_addresses(const AcbBoardContext& board) {
  for (BoardAddressSlot& slot : acb_prm_board_address) {
    if (slot.board == &board) slot = {};
  }
}

}  // namespace acb
