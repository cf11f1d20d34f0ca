// Commands 8 and 10 of the board OS, built as waiting command blocks.

#include "object_commands.h"

#include <cstring>

#include "acb/device_interface.h"

namespace acbaccess {
namespace {

// Sends two commands to the board OS as raw byte blocks: a header, then parameters at fixed
// offsets. The block's constructor fills the header, put places each parameter, and execute hands
// the bytes to the board with a time limit. A query's answer is read back from the same block,
// behind its parameter.
constexpr WORD kClass = 346;
constexpr DWORD kTimeoutSeconds = 3;
constexpr WORD kAnnounce = 8;
constexpr WORD kQuery = 10;
constexpr size_t kAnnounceBytes = 32;
constexpr size_t kQueryAnswerBytes = 24;

struct Block {
  // Zeroed from the start, so bytes 20 to 31 of an announcement's parameters, which no put writes,
  // go out as zero.
  alignas(8) BYTE bytes[sizeof(AcbPcbHead) + 2 * ACB_PCB_MAX_PARAMETERS] = {};

  Block(WORD command, WORD parameter_bytes) {
    AcbPcbHead head{};
    head.pcbClass = kClass;
    head.command = command;
    head.parameterBytes = parameter_bytes;
    head.flags = ACB_PCB_FLAG_WAIT;
    std::memcpy(bytes, &head, sizeof head);
  }
  BYTE* parameters() { return bytes + sizeof(AcbPcbHead); }
  template <typename T>
  void put(size_t offset, T value) {
    std::memcpy(parameters() + offset, &value, sizeof value);
  }
  AcbStatus execute(DWORD board) { return AcbExecutePCB(board, bytes, kTimeoutSeconds); }
};

}  // namespace

AcbStatus announce_object(DWORD board, const Announcement& o) {
  Block block(kAnnounce, kAnnounceBytes);
  block.put<DWORD>(0, o.id);
  block.put<WORD>(4, o.first);
  block.put<WORD>(6, o.second);
  block.put<DWORD>(8, o.address);
  block.put<DWORD>(12, o.entry);
  block.put<DWORD>(16, o.bytes);
  return block.execute(board);
}

AcbStatus query_memory_file(DWORD board, DWORD id, MemoryFile* file) {
  Block block(kQuery, sizeof(DWORD));
  block.put<DWORD>(0, id);
  if (AcbStatus status = block.execute(board)) return status;
  // The answer follows the 4 parameter bytes, so its address field lies at parameter offset 16 and
  // its size at 24.
  const BYTE* answer = block.parameters() + sizeof(DWORD);
  BYTE answer_bytes[kQueryAnswerBytes];
  std::memcpy(answer_bytes, answer, sizeof answer_bytes);
  WORD exists;
  std::memcpy(&exists, answer_bytes, sizeof exists);
  file->exists = exists != 0;
  std::memcpy(&file->address, answer_bytes + 12, sizeof file->address);
  std::memcpy(&file->bytes, answer_bytes + 20, sizeof file->bytes);
  return 0;
}

}  // namespace acbaccess
