// Board memory and the run of one SCSI request on the board.

#include "scsi_request.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "board_command.h"

namespace trnaspi {
namespace {

// Each request makes a round trip through board memory: run_request allocates room for the record,
// and try_once writes it there, has the board execute it and reads the answer back over the same
// address. judge then turns the SCSI status of that answer into a transfer status. A failed board
// call ends a try before judge sees anything, so its status reaches run_request directly. One
// allocation serves all the tries of a run.
constexpr WORD kCmdAllocate = 4, kCmdRelease = 2, kCmdScsiRequest = 564;
constexpr DWORD kMemorySeconds = 1, kRequestSeconds = 100;
constexpr int kBusyRetries = 40;
constexpr DWORD kBusyWaitMs = 5;

// SCSI statuses of the target.
constexpr uint8_t kScsiCheckCondition = 2, kScsiBusy = 8, kScsiReservationConflict = 24, kScsiQueueFull = 40,
                  kScsiTerminated = 34;

// Byte-order formats by request kind; the answer always reads by the first.
constexpr char kExecuteFormat[] = "8b4b1d4b1d1d4b1d34b26b1w";
// A null format means the record is sent unswapped, as happens for the adapter inquiry, kind 0.
const char* format_of(uint8_t kind) {
  switch (kind) {
    case 2: return kExecuteFormat;
    case 3: return "8b1d";
    case 4: return "8b2b14b2b1d34b";
    default: return nullptr;
  }
}

// What the target's SCSI status means for the transfer.
AcbStatus judge(const AcbScsiRequest& answer, SenseArea sense) {
  switch (answer.scsiStatus) {
    case kScsiCheckCondition: {
      // Sense follows the CDB in the same 26 bytes. With a 6-byte CDB and 36 bytes wanted, 20
      // remain and the 18-byte limit decides. Capping the offset keeps the subtraction below from
      // wrapping, since cdbLength comes from the board's answer.
      const size_t at = std::min<size_t>(answer.cdbLength, sizeof answer.cdbAndSense);
      const size_t n = std::min({kTargetSense, sense.wanted, sizeof answer.cdbAndSense - at});
      if (sense.bytes != nullptr) std::memcpy(sense.bytes, answer.cdbAndSense + at, n);
      return kCheckCondition;
    }
    case kScsiBusy: return kTargetBusy;
    case kScsiReservationConflict:
    case kScsiQueueFull: return kScannerFailed;
    case kScsiTerminated: return kScannerAborted;
    default: return 0;
  }
}

// One try: the request to the board, command 564, the answer back.
AcbStatus try_once(DWORD board, DWORD address, AcbScsiRequest request, SenseArea sense, WORD parameter_bytes) {
  auto* bytes = reinterpret_cast<BYTE*>(&request);
  // The request is a by-value copy, so swapping it leaves the caller's record in host order for
  // the next try.
  if (const char* format = format_of(request.kind)) AcbSwap(bytes, format);
  if (AcbStatus status = AcbWriteNByte(board, bytes, address, sizeof request)) return status;
  acbloader::BoardCommand command(kCmdScsiRequest, parameter_bytes, kRequestSeconds);
  command.put(0, address);
  if (AcbStatus status = command.execute(board)) return status;
  if (AcbStatus status = AcbReadNByte(board, address, bytes, sizeof request)) return status;
  AcbSwap(bytes, kExecuteFormat);
  return judge(request, sense);
}

}  // namespace

AcbStatus allocate(DWORD board, DWORD bytes, DWORD* address) {
  acbloader::BoardCommand command(kCmdAllocate, sizeof(DWORD), kMemorySeconds);
  command.put(0, bytes);
  if (AcbStatus status = command.execute(board)) return status;
  *address = command.answer<DWORD>(0);
  return 0;
}

AcbStatus release(DWORD board, DWORD address) {
  return acbloader::send(board, kCmdRelease, {address}, kMemorySeconds);
}

AcbStatus run_request(DWORD board, const AcbScsiRequest& request, SenseArea sense, WORD parameter_bytes) {
  DWORD address = 0;
  if (AcbStatus status = allocate(board, sizeof request, &address)) return status;
  AcbStatus status = try_once(board, address, request, sense, parameter_bytes);
  // The first try plus 40 retries make at most 41 tries, with up to 200 ms of requested waiting
  // between them.
  for (int retry = 0; status == kTargetBusy && retry < kBusyRetries; ++retry) {
    Sleep(kBusyWaitMs);
    status = try_once(board, address, request, sense, parameter_bytes);
  }
  // The status of the release is dropped so that the outcome of the request is what the caller
  // gets.
  release(board, address);
  if (status == kTargetBusy) return kScannerNotReady;
  if (status == kNoTarget) return kNoScanner;
  return status;
}

}  // namespace trnaspi
