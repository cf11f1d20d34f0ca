// The host adapter inquiry and the search for the target on ids 0 to 7.

#include "pass_through.h"

namespace trnaspi {
namespace {

constexpr uint8_t kInquiry = 0x12, kInquiryBytes = 36, kMostTargetId = 7;

// A standard INQUIRY with 36 bytes of data to the host.
WorkRecord inquiry_record() {
  WorkRecord work;
  work.cdbLength = 6;
  work.cdb[0] = kInquiry;
  work.cdb[4] = kInquiryBytes;
  work.direction = kToHost;
  work.dataLength = kInquiryBytes;
  work.data.assign(2048, 0);
  return work;
}

}  // namespace

PassThrough& pass_through() {
  static PassThrough state;
  return state;
}

LONG find_target(DWORD board) {
  AcbScsiRequest adapter{};
  adapter.kind = kKindAdapterInquiry;
  WorkRecord none;
  if (run_request(board, adapter, &none) != 0) return TRNASPI_ERR_NO_ADAPTER;
  for (uint8_t id = 0; id <= kMostTargetId; ++id) {
    WorkRecord work = inquiry_record();
    if (carry(board, &work, id) == 0) {
      pass_through().target = id;
      pass_through().scan_due = false;
      return 0;
    }
  }
  return TRNASPI_ERR_NO_TARGET;
}

}  // namespace trnaspi
