#pragma once
// The scanner's firmware and its loader, as the SCSI target reaches them
// (WRITE(10) 0x2A,0,0x80 carries a loader packet, READ(10) 0x28,0,0x70
// brings the reply back; include/firmware/loader_packets.h).
//
// Stores: boot loader, firmware and front ends 1 to 3, each with its model
// text, version text and image (include/firmware/image.h), and the settings
// store, the last binary settings file the loader accepted. With a folder
// the stores live there as files, written whole under a temporary name and
// renamed into place, so a flash outlives the process:
//   bootcode.img firmware.img asic1.img asic2.img asic3.img  the images
//   <store>.invalid   the store was being programmed and is not whole
//   settings.bin      the accepted settings file
// A store without its file is in its factory state: the scanner's model
// text and factory version, an empty payload.
//
// The loader: an inquiry answers 64 bytes (the 3-byte short form 48); a
// download head {8, 0xA0, 3, kind, length} opens a transfer (length 0 takes
// nothing: {3, 0xA1, 0}); data blocks follow in sequence from 0, each summing
// to 0xFF. Accepted: {4, 0xA1, 2, 1} while more is wanted, {4, 0xA1, 2, 0}
// after the last. Rejected {4, 0xA1, 0x82, 0}, the block not taken: a bad
// checksum, a block out of sequence, data past the head's length, a length
// past what the largest store holds, no transfer open, an image whose header
// fails (tag, kind, length against the head and the store, another model;
// the transfer is then closed), and a whole image whose CRC fails.
//
// Flashing: an image is programmed as its blocks arrive. Once its header
// checked, its store is marked invalid until the last block's checks pass;
// then the image becomes current with its version. A transfer that stops
// short, a failed final check or a power loss leaves the store invalid. While
// any code store is invalid the scanner runs its boot loader: every inquiry
// answers the short form with the model and no version, and the scanner is
// not ready. A whole good image sent again restores it. A settings file is
// staged and replaces the settings store only when it walks to its end.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "firmware/image.h"

namespace acbboard {

struct ScannerFirmwareSettings {
  std::string folder;  // native path; empty: the stores live in memory
  uint8_t maker_code = 1;
  uint8_t model_code = 0x11;
  std::string model_text = "M4099D";
  std::string version = "1.00";  // of every store in its factory state
  std::optional<uint32_t> power_loss_after;  // power fails after this block of the next image transfer
  std::optional<uint32_t> reject_block;      // this block is answered rejected, once
};

// The settings a bus slot's keys give: ScannerFirmware (the folder),
// ScannerMakerCode, ScannerModelCode (numbers in C notation),
// ScannerModelText, ScannerFirmwareVersion, ScannerPowerLoss=N,
// ScannerLoaderReject=N. A key that is no number is said on the standard
// error and left at its default.
ScannerFirmwareSettings scanner_firmware_from(const std::map<std::string, std::string>& keys);

class ScannerFirmware {
 public:
  explicit ScannerFirmware(ScannerFirmwareSettings settings);
  ScannerFirmware(const ScannerFirmware&) = delete;
  ScannerFirmware& operator=(const ScannerFirmware&) = delete;

  // The loader's side: a packet in (the bytes of one transfer), the
  // pending reply out (cut or zero-filled to `bytes`, then gone).
  void take_packet(std::span<const uint8_t> transfer);
  std::vector<uint8_t> read_reply(size_t bytes);
  // True once after a power loss: the target's next command reports it.
  bool take_power_loss();

  // Every code store is whole: the scanner runs its firmware.
  bool valid();

  struct StoreState {
    std::string model;
    std::string version;
    std::vector<uint8_t> image;  // empty in the factory state
    bool valid = true;
  };
  StoreState store(firmware::Store which);
  // The records of the settings store and the file they came from.
  std::vector<firmware::SettingsRecord> settings();
  std::vector<uint8_t> settings_file();
  // Blocks taken of the transfer in progress or the last one.
  uint32_t blocks_taken();
  // Every packet the loader was handed, cut to its own length.
  std::vector<std::vector<uint8_t>> packets();

  // Faults, as the slot keys set them.
  void lose_power_after(uint32_t block);
  void reject_once(uint32_t block);
  // The next download head is answered "takes nothing".
  void decline_next_head();

 private:
  enum class Content { kUnknown, kImage, kSettings };
  struct Transfer {
    bool open = false;
    uint32_t length = 0;
    uint32_t next_block = 0;
    std::vector<uint8_t> staged;
    Content content = Content::kUnknown;
    firmware::Store store = firmware::Store::kFirmware;
    bool programming = false;
  };

  void load_stores();
  std::vector<uint8_t> inquiry_reply(bool short_form) const;
  void head(std::span<const uint8_t> packet);
  void block(std::span<const uint8_t> packet);
  bool classify(std::vector<uint8_t>* reply);
  void finish(std::vector<uint8_t>* reply);
  void mark_invalid(firmware::Store which);
  void save(const std::string& name, const std::vector<uint8_t>& bytes);
  void remove(const std::string& name);
  bool code_valid() const;

  ScannerFirmwareSettings settings_;
  std::mutex mutex_;
  StoreState stores_[firmware::kStoreCount];
  std::vector<uint8_t> settings_file_;
  std::vector<firmware::SettingsRecord> settings_records_;
  Transfer transfer_;
  std::vector<uint8_t> reply_;
  std::vector<std::vector<uint8_t>> packets_;
  bool power_lost_ = false;
  bool decline_head_ = false;
};

}  // namespace acbboard
