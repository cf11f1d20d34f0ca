#pragma once
// The board side of a SCSI command: the 100-byte request that board
// command 564 of the SCSI primitive takes, board memory for it and for the
// data, and the run of one request with its busy retries.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "acb/acbwin32.h"
#include "acb/trnaspi.h"

namespace trnaspi {

// Statuses of a transfer.
inline constexpr AcbStatus kNoTarget = 0x300A1002;
inline constexpr AcbStatus kTargetBusy = 0x300A1006;
inline constexpr AcbStatus kCheckCondition = 0x300A1009;
inline constexpr AcbStatus kScannerFailed = 0x30031005;      // "Operational error"
inline constexpr AcbStatus kScannerAborted = 0x3003100A;     // "Operation Terminated by Abort"
inline constexpr AcbStatus kScannerNotReady = 0x30031023;
inline constexpr AcbStatus kNoScanner = 0x30031024;

inline constexpr uint8_t kKindAdapterInquiry = 0;
inline constexpr uint8_t kKindExecute = 2;
inline constexpr size_t kTargetSense = 18;  // sense bytes a check condition brings back

// The request in host byte order; AcbSwap converts it by its kind.
struct AcbScsiRequest {
  uint8_t kind;
  uint8_t zero1;
  uint8_t adapter;
  uint8_t direction;  // 0x08 to the host, 0x10 to the device, 0x18 no data
  uint8_t reserved4[4];
  uint8_t target;
  uint8_t lun;
  uint8_t reserved10[2];
  uint32_t dataLength;
  uint8_t senseLength;
  uint8_t reserved17[3];
  uint32_t buffer;  // board address of the data
  uint8_t reserved24[4];
  uint8_t cdbLength;
  uint8_t reserved29;
  uint8_t scsiStatus;  // the target's answer
  uint8_t reserved31[39];
  uint8_t cdbAndSense[26];  // the CDB, then the sense data of the answer
  uint16_t transferKind;    // 2 the aligned part of a split read, else 0
  uint8_t reserved98[2];
};
static_assert(sizeof(AcbScsiRequest) == 100 && offsetof(AcbScsiRequest, dataLength) == 12 &&
              offsetof(AcbScsiRequest, buffer) == 20 && offsetof(AcbScsiRequest, cdbLength) == 28 &&
              offsetof(AcbScsiRequest, scsiStatus) == 30 && offsetof(AcbScsiRequest, cdbAndSense) == 70 &&
              offsetof(AcbScsiRequest, transferKind) == 96);

// The host's record of one command.
struct WorkRecord {
  uint8_t cdbLength = 0;
  uint8_t cdb[TRNASPI_MOST_CDB] = {};
  uint16_t direction = 0;  // 0 none, 1 to the device, 2 to the host
  uint16_t senseLength = 0;
  uint8_t sense[TRNASPI_SENSE_ROOM] = {};
  uint16_t dataLength = 0;
  std::vector<uint8_t> data;  // the larger of the data length and 2048 bytes
};
inline constexpr uint16_t kNoData = 0, kToDevice = 1, kToHost = 2;

// Board memory through the board OS (command 4, released with 2).
AcbStatus allocate(DWORD board, DWORD bytes, DWORD* address);
AcbStatus release(DWORD board, DWORD address);

// Runs a request with command 564, retrying a busy target; a check
// condition's sense goes into the work record. The status of the run, with
// a target still busy as 0x30031023 and no target as 0x30031024.
AcbStatus run_request(DWORD board, const AcbScsiRequest& request, WorkRecord* work);

}  // namespace trnaspi
