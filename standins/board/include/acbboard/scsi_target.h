#pragma once
// A SCSI target on the board's SCSI bus, behind the SCSI primitive (560):
// board command 564 carries the board address of a 100-byte request
// (fields big-endian, as the host converted them):
//   0 kind (0 host adapter inquiry, 2 execute a command), 3 direction
//   (0x08 to the host, 0x10 to the device, 0x18 none), 8 target id,
//   12 data length (u32), 16 sense length, 20 data buffer address (u32),
//   28 CDB length, 70 the CDB, 96 transfer kind (u16).
// The answer goes back into the request: the target's SCSI status at 30,
// after a check condition the sense data after the CDB.
//
// Kind 0 answers the host adapter (one adapter, its own id 7 at byte 9).
// Kind 2 to the target's id runs the command; to any other id the command
// fails with 0x300A1002 (no target there). The target serves INQUIRY (36
// bytes: device type 6, vendor, product and revision), TEST UNIT READY,
// REQUEST SENSE (the sense of the last check condition), READ(10) of data
// type 0 (the next bytes of its data, a file or else a counting pattern),
// WRITE BUFFER and READ BUFFER (one buffer it keeps); any other command is
// recorded and answered good. A data buffer that is not board memory handed
// out to the host fails the command with 0x30001002.
//
// With the scanner's firmware set (set_firmware), WRITE(10) 0x2A,0,0x80 and
// READ(10) 0x28,0,0x70 carry its loader's packets and replies; TEST UNIT
// READY answers a check condition (not ready, 0x04) while the firmware is
// not whole, and the first command after a power loss (but INQUIRY) a check
// condition (unit attention, 0x29).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "acbboard/board_os.h"

namespace acbboard {

inline constexpr uint16_t kCmdScsiRequest = 564;
inline constexpr uint32_t kScsiNoTarget = 0x300A1002;
inline constexpr size_t kScsiRequestBytes = 100;

// SCSI statuses.
inline constexpr uint8_t kScsiGood = 0;
inline constexpr uint8_t kScsiCheckCondition = 2;
inline constexpr uint8_t kScsiBusy = 8;

class ScannerFirmware;

struct ScsiTargetProfile {
  uint8_t id = 0;
  std::string vendor = "ZIVRA";
  std::string product = "SCSI SCANNER";
  std::string revision = "1.00";
  std::vector<uint8_t> data;  // what READ(10) of data type 0 delivers; empty: a counting pattern
};

// One request as the target took it.
struct ScsiRequestSeen {
  uint8_t kind = 0;
  uint8_t direction = 0;
  uint8_t target = 0;
  uint32_t data_length = 0;
  uint16_t transfer_kind = 0;
  std::vector<uint8_t> cdb;
  uint8_t status = 0;          // the SCSI status answered
  std::vector<uint8_t> block;  // the 100 request bytes as the board held them
};

class ScsiTargetStandIn {
 public:
  explicit ScsiTargetStandIn(ScsiTargetProfile profile);
  // Gives command 564 back to the OS it serves unless the OS owns it.
  ~ScsiTargetStandIn();
  ScsiTargetStandIn(const ScsiTargetStandIn&) = delete;
  ScsiTargetStandIn& operator=(const ScsiTargetStandIn&) = delete;

  // Serves 564 on that OS of that board; with a test of the primitive being
  // open, a closed primitive answers 0x20001002 (unknown primitive). The OS
  // keeps the target alive when `owner` is given.
  void attach(Board& board, StandInOs& os, std::function<bool()> primitive_open = {},
              std::shared_ptr<ScsiTargetStandIn> owner = nullptr);

  // The next `times` commands to the target answer this SCSI status and do
  // nothing else; a check condition leaves `sense` to be reported (after
  // the CDB in the request, and to REQUEST SENSE).
  void fail_next(uint8_t status, int times, std::vector<uint8_t> sense = {});

  // The scanner's firmware and loader behind the target (scanner_firmware.h).
  void set_firmware(std::shared_ptr<ScannerFirmware> firmware);

  std::vector<ScsiRequestSeen> requests();
  std::vector<uint8_t> buffer();  // what WRITE BUFFER left
  size_t data_position();         // bytes of data READ(10) delivered

 private:
  std::optional<OsAnswer> serve(const OsCommand& command);
  uint8_t run_locked(const std::vector<uint8_t>& cdb, uint8_t direction, uint32_t length, uint32_t address,
                     std::vector<uint8_t>* sense);
  std::optional<uint8_t> run_firmware_locked(const std::vector<uint8_t>& cdb, uint8_t direction, uint32_t length,
                                             uint32_t address, std::vector<uint8_t>* sense);
  std::vector<uint8_t> inquiry() const;
  std::vector<uint8_t> next_data(uint32_t bytes);
  uint8_t check_condition(uint8_t key, uint8_t code, std::vector<uint8_t>* sense);

  ScsiTargetProfile profile_;
  Board* board_ = nullptr;
  StandInOs* os_ = nullptr;
  std::function<bool()> primitive_open_;
  bool owned_ = false;
  std::mutex mutex_;
  std::vector<ScsiRequestSeen> seen_;
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> last_sense_;
  size_t position_ = 0;
  uint8_t fault_status_ = 0;
  int fault_times_ = 0;
  std::vector<uint8_t> fault_sense_;
  std::shared_ptr<ScannerFirmware> firmware_;
};

// The target a bus slot's keys name: ScsiTarget (its id, 0 to 7),
// ScsiInquiry ("vendor,product,revision"), ScsiData (a native path of the
// file READ(10) delivers). Nothing without a ScsiTarget key.
std::optional<ScsiTargetProfile> scsi_target_from(const std::map<std::string, std::string>& keys);

}  // namespace acbboard
