#pragma once
// The board SCSI request routines, one source for the SCSI pass-through
// (TrnAspi.Dll) and the ISIS driver, which both carry them (the static
// library trnaspi_scsi): the 100-byte request that board command 564 of the
// SCSI primitive takes, board memory for it and for the data, the run of
// one request with its busy retries, and the search for the target. The one
// difference between the two carriers is the parameter count the command
// block of 564 declares: 16 bytes in TrnAspi, 14 in the driver.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "acb/acbwin32.h"
#include "acb/trnaspi.h"
#include "win/types.h"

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

// Where a check condition's sense goes: at most `wanted` bytes, never more
// than the 18 the target brings back.
struct SenseArea {
  uint8_t* bytes = nullptr;
  size_t wanted = 0;
};

// The parameter bytes command 564's block declares, by carrier.
inline constexpr WORD kPassThroughParameterBytes = 16;
inline constexpr WORD kDriverParameterBytes = 14;

// Board memory through the board OS (command 4, released with 2).
AcbStatus allocate(DWORD board, DWORD bytes, DWORD* address);
AcbStatus release(DWORD board, DWORD address);

// Runs a request with command 564 (its block declaring `parameter_bytes`),
// retrying a busy target after 5 ms up to 40 more times with the request as
// it was; a check condition's sense goes into `sense`. The status of the run:
// 0x300A1009 after a check condition, 0x30031005 for a reservation conflict
// or a full queue, 0x3003100A for a terminated command, a target still busy
// as 0x30031023 and no target as 0x30031024.
AcbStatus run_request(DWORD board, const AcbScsiRequest& request, SenseArea sense, WORD parameter_bytes);

// The host adapter inquiry, then a 36-byte INQUIRY to ids 0 to 7 (host
// adapter 0, logical unit 0) until one answers: 0 and its id in `target`;
// -32494 when the adapter does not answer, -198 when no target does
// (`target` then untouched).
LONG find_target(DWORD board, WORD parameter_bytes, uint8_t* target);

}  // namespace trnaspi
