// Commands 8 and 10 of the board OS, built as waiting command blocks.

#include "object_commands.h"

#include <cstring>

#include "../waiting_block.h"

namespace acbaccess {
namespace {

// Builds two board OS commands by writing fields at fixed byte offsets into a block, then runs the
// block and, for the query, unpacks its answer.
constexpr WORD kAnnounce = 8;
constexpr WORD kQuery = 10;
constexpr size_t kAnnounceBytes = 32;
constexpr size_t kQueryAnswerBytes = 24;

}  // namespace

AcbStatus announce_object(DWORD board, const Announcement& o) {
  WaitingBlock block(kAnnounce, kAnnounceBytes);
  block.put<DWORD>(0, o.id);
  block.put<WORD>(4, o.first);
  block.put<WORD>(6, o.second);
  block.put<DWORD>(8, o.address);
  block.put<DWORD>(12, o.entry);
  // The fields end at byte 20, while the block is made with 32 parameter bytes.
  block.put<DWORD>(16, o.bytes);
  return block.execute(board);
}

AcbStatus query_memory_file(DWORD board, DWORD id, MemoryFile* file) {
  WaitingBlock block(kQuery, sizeof(DWORD));
  block.put<DWORD>(0, id);
  if (AcbStatus status = block.execute(board)) return status;
  // The answer holds existence at byte 0, address at 12 and size at 20, which ends it at 24.
  BYTE answer_bytes[kQueryAnswerBytes];
  std::memcpy(answer_bytes, block.answer(), sizeof answer_bytes);
  WORD exists;
  std::memcpy(&exists, answer_bytes, sizeof exists);
  file->exists = exists != 0;
  std::memcpy(&file->address, answer_bytes + 12, sizeof file->address);
  std::memcpy(&file->bytes, answer_bytes + 20, sizeof file->bytes);
  return 0;
}

}  // namespace acbaccess
