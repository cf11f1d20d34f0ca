// The search for the target: the host adapter first, then ids 0 to 7.

#include <cstring>

#include "scsi_request.h"

namespace trnaspi {
namespace {

constexpr uint8_t kInquiry = 0x12, kInquiryBytes = 36, kMostTargetId = 7;
constexpr uint8_t kFlagToHost = 0x08;
constexpr uint8_t kRequestSense = 14;
constexpr LONG kNoAdapter = -32494, kNoTargetFound = -198;

// A 36-byte INQUIRY of one id, its data into board memory of its own.
AcbStatus inquire(DWORD board, uint8_t id, WORD parameter_bytes) {
  DWORD address = 0;
  if (AcbStatus status = allocate(board, kInquiryBytes, &address)) return status;
  AcbScsiRequest request{};
  request.kind = kKindExecute;
  request.direction = kFlagToHost;
  request.target = id;
  request.dataLength = kInquiryBytes;
  request.senseLength = kRequestSense;
  request.buffer = address;
  request.cdbLength = 6;
  const uint8_t cdb[6] = {kInquiry, 0, 0, 0, kInquiryBytes, 0};
  std::memcpy(request.cdbAndSense, cdb, sizeof cdb);
  const AcbStatus status = run_request(board, request, SenseArea{}, parameter_bytes);
  release(board, address);
  return status;
}

}  // namespace

LONG find_target(DWORD board, WORD parameter_bytes, uint8_t* target) {
  AcbScsiRequest adapter{};
  adapter.kind = kKindAdapterInquiry;
  if (run_request(board, adapter, SenseArea{}, parameter_bytes) != 0) return kNoAdapter;
  for (uint8_t id = 0; id <= kMostTargetId; ++id) {
    if (inquire(board, id, parameter_bytes) == 0) {
      *target = id;
      return 0;
    }
  }
  return kNoTargetFound;
}

}  // namespace trnaspi
