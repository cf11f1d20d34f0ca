#pragma once
// The pass-through's process-wide state and its steps: the load and reset
// scripts, the search for the target, and the carrying of one command's
// data through board memory.

#include <mutex>
#include <string>
#include <vector>

#include "scsi_request.h"

namespace trnaspi {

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

struct PassThrough {
  std::mutex mutex;      // one caller at a time
  uint8_t target = 0;    // the target found
  bool scan_due = true;  // until a target was found
};
PassThrough& pass_through();

// The engine a caller names; a null name is ENGINE1 when a configuration
// string names it, else ENGINE0.
std::string engine_of(LPCSTR engine);

// Writes the open (load) or close (reset) script and runs it through the
// board loader; open then finds the target.
LONG open_or_close(const std::string& engine, bool open);

// The host adapter inquiry and the target scan on an open board:
// -32494 when the adapter does not answer, -198 when no target does.
LONG find_target(DWORD board);

// Carries the work record's command to the target: a board buffer and a
// host bounce buffer for the data, a READ(10) split into its aligned part
// and the rest. The status of the transfer.
LONG carry(DWORD board, WorkRecord* work, uint8_t target);

}  // namespace trnaspi
