// One command's data between the host and the target, through a board
// buffer.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "pass_through.h"

namespace trnaspi {
namespace {

// Data crosses between the work record and the board through a host bounce buffer and a board
// buffer of the same size. carry owns both and decides whether the command goes out whole or in
// two parts; transfer runs one part, placing its data at the given offset of the work record. Both
// parts reuse the board buffer from its start, so the first must be read back before the second
// runs.
constexpr uint8_t kRead10 = 0x28;
constexpr uint8_t kFlagToHost = 0x08, kFlagToDevice = 0x10, kFlagNoData = 0x18;
constexpr uint8_t kTransferAligned = 2, kTransferPlain = 0;
constexpr uint8_t kRequestSense = 14;

uint8_t direction_flags(uint16_t direction) {
  return direction == kToHost ? kFlagToHost : direction == kToDevice ? kFlagToDevice : kFlagNoData;
}

// Borrowed by transfer, which frees neither; both members stay zero for a command without data.
struct Buffers {
  DWORD board_address = 0;
  BYTE* bounce = nullptr;
};

// One transfer of `length` bytes at `offset` of the data area.
AcbStatus transfer(DWORD board, WorkRecord* work, const uint8_t* cdb, uint8_t target, const Buffers& buffers,
                   DWORD offset, DWORD length, uint16_t kind) {
  // The data has to be on the board before the request that sends it to the device runs.
  if (work->direction == kToDevice && length != 0) {
    std::memcpy(buffers.bounce, work->data.data() + offset, length);
    if (AcbStatus status = AcbWriteNByte(board, buffers.bounce, buffers.board_address, length)) return status;
  }
  AcbScsiRequest request{};
  request.kind = kKindExecute;
  request.direction = direction_flags(work->direction);
  request.target = target;
  request.dataLength = length;
  // The request asks for 14 sense bytes whatever the caller wants; the caller's count only limits
  // the copy into work->sense.
  request.senseLength = kRequestSense;
  request.buffer = buffers.board_address;
  request.cdbLength = work->cdbLength;
  std::memcpy(request.cdbAndSense, cdb, work->cdbLength);
  request.transferKind = kind;
  AcbStatus status =
      run_request(board, request, SenseArea{work->sense, work->senseLength}, kPassThroughParameterBytes);
  // After a failure nothing is read back, so this part of the data area keeps its earlier content.
  if (status == 0 && work->direction == kToHost && length != 0) {
    status = AcbReadNByte(board, buffers.board_address, buffers.bounce, length);
    if (status == 0) std::memcpy(work->data.data() + offset, buffers.bounce, length);
  }
  return status;
}

// READ(10) with its transfer length (bytes 7 and 8) set.
void set_read_length(uint8_t* cdb, DWORD length) {
  // High byte first: 4100 is 0x1004, giving 0x10 and 0x04. Lengths derive from a 16-bit field, so
  // two bytes are enough.
  cdb[7] = static_cast<uint8_t>(length >> 8);
  cdb[8] = static_cast<uint8_t>(length);
}

}  // namespace

LONG carry(DWORD board, WorkRecord* work, uint8_t target) {
  // For 10 bytes aligned is 8 and the buffers hold 12; for 3 bytes aligned is 0 and they hold 4.
  const DWORD d = work->dataLength, aligned = d & ~DWORD{3};
  Buffers buffers;
  std::unique_ptr<BYTE[]> bounce;
  if (d != 0) {
    if (AcbStatus status = allocate(board, aligned + 4, &buffers.board_address)) return static_cast<LONG>(status);
    // The nothrow form turns a failed allocation into a null pointer, so the board buffer can be
    // released before returning.
    bounce.reset(new (std::nothrow) BYTE[aligned + 4]);
    if (!bounce) {
      release(board, buffers.board_address);
      return TRNASPI_ERR_NO_BUFFER;
    }
    buffers.bounce = bounce.get();
  }
  uint8_t cdb[TRNASPI_MOST_CDB];
  std::memcpy(cdb, work->cdb, sizeof cdb);
  AcbStatus status = 0;
  // At least 9 CDB bytes are needed because the split rewrites bytes 7 and 8. Other commands keep
  // their CDB as the caller wrote it.
  if (work->cdb[0] == kRead10 && work->cdbLength >= 9 && d != 0 && work->cdb[2] == 0) {
    // The aligned part, then the one to three bytes after it.
    if (aligned != 0) {
      set_read_length(cdb, aligned);
      status = transfer(board, work, cdb, target, buffers, 0, aligned, kTransferAligned);
    }
    // With 10 bytes this reads the last 2 to offset 8. Any failure of the aligned part, a check
    // condition included, skips it.
    if (status == 0 && d != aligned) {
      set_read_length(cdb, d - aligned);
      status = transfer(board, work, cdb, target, buffers, aligned, d - aligned, kTransferPlain);
    }
  } else {
    status = transfer(board, work, cdb, target, buffers, 0, d, kTransferPlain);
  }
  if (d != 0) release(board, buffers.board_address);
  return static_cast<LONG>(status);
}

}  // namespace trnaspi
