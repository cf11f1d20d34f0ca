// The SCSI target's road to the scanner's firmware loader: the two loader
// commands, the not-ready answer of a scanner in its boot loader and the
// unit attention after a power loss.

#include <mutex>

#include "acbboard/scanner_firmware.h"
#include "acbboard/scsi_target.h"
#include "firmware/loader_packets.h"

namespace acbboard {
namespace {

constexpr uint8_t kTestUnitReady = 0x00, kInquiry = 0x12;
constexpr uint8_t kToHost = 0x08, kToDevice = 0x10;
constexpr uint8_t kNotReady = 2, kUnitAttention = 6;
constexpr uint8_t kNotReadyCode = 0x04, kPowerOnCode = 0x29;

}  // namespace

void ScsiTargetStandIn::set_firmware(std::shared_ptr<ScannerFirmware> firmware) {
  std::lock_guard<std::mutex> lock(mutex_);
  firmware_ = std::move(firmware);
}

// Runs with the target's lock held; nothing when the command is not the
// loader's and the scanner has nothing to report first.
std::optional<uint8_t> ScsiTargetStandIn::run_firmware_locked(const std::vector<uint8_t>& cdb, uint8_t direction,
                                                              uint32_t length, uint32_t address,
                                                              std::vector<uint8_t>* sense) {
  if (cdb[0] != kInquiry && firmware_->take_power_loss()) return check_condition(kUnitAttention, kPowerOnCode, sense);
  if (cdb[0] == kTestUnitReady && !firmware_->valid()) return check_condition(kNotReady, kNotReadyCode, sense);
  if (firmware::is_send_cdb(cdb) && direction == kToDevice) {
    std::vector<uint8_t> packet(std::min(firmware::cdb_length(cdb), length));
    if (!packet.empty()) board_->read_bytes(address, packet.data(), packet.size());
    firmware_->take_packet(packet);
    return kScsiGood;
  }
  if (firmware::is_read_cdb(cdb) && direction == kToHost) {
    const std::vector<uint8_t> reply = firmware_->read_reply(std::min(firmware::cdb_length(cdb), length));
    if (!reply.empty()) board_->write_bytes(address, reply.data(), reply.size());
    return kScsiGood;
  }
  return std::nullopt;
}

}  // namespace acbboard
