// The engine's send: every selected file checked before the first packet,
// then each sent as a download head and its blocks.

#include <windows.h>

#include <cstring>

#include "download_engine.h"
#include "firmware/image.h"
#include "firmware/loader_packets.h"

namespace flashctl {
namespace {

using firmware::ScannerLoaderPacket;

// Indexed by Slot, so the order must match the enum.
constexpr const char* kTags[kSlotCount] = {"Code", "Asi1", "Asi2", "Asi3"};
constexpr uint8_t kAcceptedMore[4] = {0x04, 0xA1, 0x02, 0x01};
constexpr uint8_t kAcceptedComplete[4] = {0x04, 0xA1, 0x02, 0x00};
constexpr uint8_t kAck = 0xFF, kNak = 0x82;
constexpr int kHeaderAttempts = 11, kBlockAttempts = 4;
constexpr DWORD kRetrySeconds = 2, kBetweenFilesSeconds = 10;
constexpr DWORD kReplyTimeout = 100, kFirstBlockTimeout = 300;
constexpr char kDamaged[] = "Firmware file is damaged or for another scanner.";

// A whole file, at most one byte more than any loader takes; false when it
// does not open.
bool read_file(const std::string& path, std::vector<uint8_t>* bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The extra byte lets an oversized file stay longer than the largest one allowed, instead of
  // being cut down to a length that could pass.
  bytes->assign(firmware::kMostLoaderFile + 1, 0);
  DWORD got = 0;
  const BOOL read = ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &got, nullptr);
  CloseHandle(file);
  bytes->resize(read ? got : 0);
  return read != FALSE;
}

// The stores a slot takes: the firmware slot carries the boot loader too.
bool slot_takes(Slot slot, firmware::Store store) {
  switch (slot) {
    case kFirmwareSlot: return store == firmware::Store::kBootLoader || store == firmware::Store::kFirmware;
    case kFrontEnd1Slot: return store == firmware::Store::kFrontEnd1;
    case kFrontEnd2Slot: return store == firmware::Store::kFrontEnd2;
    default: return store == firmware::Store::kFrontEnd3;
  }
}

bool starts_with(const uint8_t* reply, const uint8_t (&pattern)[4]) { return std::memcmp(reply, pattern, 4) == 0; }

}  // namespace

void FirmwareDownloadEngine::SetFile(Slot slot, bool send, const std::string& path) {
  send_[slot] = send;
  paths_[slot] = path;
}

// Each selected file must open, carry its slot's tag, be a whole image
// whose CRC holds, and name the scanner's own model: a bad file never
// starts a flash.
bool FirmwareDownloadEngine::check_files(LONG* limit) {
  for (int s = kFirmwareSlot; s < kSlotCount; ++s) {
    if (!send_[s]) continue;
    std::vector<uint8_t>& file = files_[s];
    if (!read_file(paths_[s], &file)) return fail(("Could not open file:\r\n" + paths_[s]).c_str());
    if (file.size() < 4 || std::memcmp(file.data(), kTags[s], 4) != 0) return fail("Firmware file contains wrong ID");
    // The image check needs the scanner's model, so the scanner is asked here unless an earlier
    // inquiry succeeded.
    if (!inquired_ && !Inquire()) return fail(kDamaged);
    firmware::ImageInfo info;
    if (firmware::check_image(file, model_, &info) != firmware::ImageCheck::kGood ||
        !slot_takes(static_cast<Slot>(s), info.store))
      return fail(kDamaged);
    *limit += static_cast<LONG>(file.size() / firmware::kMostBlockData);
  }
  return true;
}

bool FirmwareDownloadEngine::SendAll() {
  status_.clear();
  stop_ = false;
  if (std::none_of(send_.begin(), send_.end(), [](bool b) { return b; })) return fail("Nothing to send.");
  if (!uart_open_) return fail("ACB not open.");
  limit_ = count_ = 0;
  LONG limit = 0;
  // All files are read and checked before the first goes out, so a bad second file cannot leave
  // the scanner with just the first one replaced.
  if (!check_files(&limit)) return false;
  limit_ = limit;
  sending_ = true;
  bool first = true, sent = true;
  for (int s = kFirmwareSlot; s < kSlotCount && sent; ++s) {
    if (!send_[s]) continue;
    // The scanner gets 10 seconds between two files, none before the first. A Stop during that
    // wait ends the send, and a file that fails keeps the later slots from being tried.
    if (!first && Wait(kBetweenFilesSeconds, true)) sent = false;
    first = false;
    if (sent) sent = send_file(static_cast<Slot>(s));
  }
  sending_ = false;
  for (auto& file : files_) file.clear();
  return sent;
}

bool FirmwareDownloadEngine::send_file(Slot slot) {
  status_ = paths_[slot];
  const std::vector<uint8_t>& file = files_[slot];
  // The three front-end slots share one head kind; the tag inside each file tells them apart.
  const uint8_t kind = slot == kFirmwareSlot ? firmware::kHeadKindFirmware : firmware::kHeadKindFrontEnd;
  return send_header(kind, static_cast<uint32_t>(file.size())) && send_blocks(file);
}

bool FirmwareDownloadEngine::answer(bool ack) {
  const uint8_t byte = ack ? kAck : kNak;
  // A single ACK or NAK is not acknowledged in turn, so this fails only when the byte cannot be
  // placed in board memory.
  return UartWrite(&byte, 1, false, false) == 0;
}

bool FirmwareDownloadEngine::send_header(uint8_t kind, uint32_t length) {
  const ScannerLoaderPacket head = ScannerLoaderPacket::header(kind, length);
  for (int attempt = 1;; ++attempt) {
    uint8_t reply[4] = {};
    // UartWrite repeats on its own up to four times, so the 11 attempts here can put the head on
    // the line as many as 44 times.
    const bool wrote = UartWrite(head.bytes.data(), firmware::kHeaderPacketBytes, true, false) == 0;
    const bool read = wrote && UartRead(reply, sizeof reply, kReplyTimeout) == 0;
    if (read && starts_with(reply, kAcceptedMore)) {
      if (answer(true)) return true;
      return fail("Error occurred acking FW header ACK.");
    }
    if (attempt == kHeaderAttempts) {
      // The text depends on how far the last attempt got: a reply that came but did not match, or
      // no reply at all.
      return fail(read ? "Timeout while waiting for Firmware header ACK."
                       : "Timeout while waiting for Flash Download ACK.");
    }
    if (Wait(kRetrySeconds, true)) return false;
  }
}

// 0 accepted, 1 failed; a block the scanner keeps refusing shows the box.
int FirmwareDownloadEngine::send_block(const uint8_t* packet, size_t length, uint16_t number, bool last) {
  for (int refused = 0;;) {
    uint8_t reply[4] = {};
    if (UartWrite(packet, length, true, false) != 0) return 1;
    // The first block gets three times the usual wait, unless it is also the last. A reply that
    // does not come ends the send at once; only a reply that does not match leads to a repeat.
    if (UartRead(reply, sizeof reply, number == 0 && !last ? kFirstBlockTimeout : kReplyTimeout) != 0) return 1;
    // The expected reply depends on the position: "complete" in the middle of a file counts as a
    // refusal, and so does "more" after the last block.
    if (starts_with(reply, last ? kAcceptedComplete : kAcceptedMore)) return answer(true) ? 0 : 1;
    if (!answer(false)) return 1;
    // The last block is not sent again after a refusal.
    if (last) {
      fail("Timeout while waiting for final ACK.");
      return 1;
    }
    // The fourth refusal ends it, so a block goes out at most four times with three waits of 2
    // seconds between.
    if (++refused == kBlockAttempts) {
      MessageBoxA(0, "Unable to communicate with scanner.  Please power the scanner off and on and try again.",
                  "Firmware Loader", MB_OK | MB_ICONERROR);
      return 1;
    }
    if (Wait(kRetrySeconds, true)) return 1;
  }
}

bool FirmwareDownloadEngine::send_blocks(const std::vector<uint8_t>& file) {
  size_t at = 0;
  uint16_t number = 0;
  // The strict comparison leaves at least one byte for the last block, which must be sent as such
  // to get the "complete" reply. A file of exactly two full blocks sends one here and one below.
  for (; file.size() - at > firmware::kMostBlockData; at += firmware::kMostBlockData, ++number) {
    const auto part = std::span<const uint8_t>(file).subspan(at, firmware::kMostBlockData);
    const ScannerLoaderPacket packet = ScannerLoaderPacket::block(number, part);
    if (send_block(packet.bytes.data(), packet.length(), number, false) != 0) return false;
    progress_step();
    // progress_step has just run the host's messages, so a Stop from a button takes effect here,
    // after the block in flight was answered.
    if (stop_) return false;
  }
  const auto rest = std::span<const uint8_t>(file).subspan(at);
  const ScannerLoaderPacket packet = ScannerLoaderPacket::block(number, rest);
  if (send_block(packet.bytes.data(), packet.length(), number, true) != 0) return false;
  // A Stop during this last step no longer fails the file, but if another is to follow, the wait
  // in SendAll sees it and ends the send.
  progress_step();
  return true;
}

}  // namespace flashctl
