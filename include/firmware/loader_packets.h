#pragma once
// The scanner firmware loader's packets and the scanner's replies, as the
// firmware load module (over the board's SCSI bus), the firmware download
// engine (over the board's serial line) and the scanner stand-in exchange
// them, and the two SCSI commands that carry them.
//
// A packet: byte 0 its length, byte 1 0xA0, byte 2 its type:
//   inquiry        {4, 0xA0, 2, x} (x 0 or 1), or the short form {3, 0xA0, 2}
//   download head  {8, 0xA0, 3, kind, length of the file, 32 bits little-endian}
//   data block     {n + 6, 0xA0, 5, block low, block high, n data bytes,
//                   checksum}, n 0 to 128; all bytes of the packet add up
//                   to 0xFF modulo 256
// A reply: byte 0 its length, byte 1 0xA1, byte 2 a status (2 accepted, 0x82
// rejected, 1 for an inquiry), byte 3 1 while the scanner wants more data.
// {3, 0xA1, 0} to a download head: the scanner takes nothing. The inquiry
// reply is 64 bytes (the short form 48, first byte 0x30): model text at 16
// to 31, firmware version text at 32 to 41, maker code at 56, model code at
// 57 (the short form has no codes).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace firmware {

inline constexpr uint8_t kPacketMark = 0xA0;
inline constexpr uint8_t kReplyMark = 0xA1;

// Packet types.
inline constexpr uint8_t kPacketInquiry = 2;
inline constexpr uint8_t kPacketHeader = 3;
inline constexpr uint8_t kPacketBlock = 5;

inline constexpr size_t kInquiryPacketBytes = 4;
inline constexpr size_t kShortInquiryPacketBytes = 3;
inline constexpr size_t kHeaderPacketBytes = 8;
inline constexpr size_t kMostBlockData = 128;
inline constexpr size_t kBlockOverhead = 6;  // length, mark, type, block number, checksum
inline constexpr size_t kMostPacketBytes = kMostBlockData + kBlockOverhead;  // 134: every transfer's size

// Kinds of a download head: firmware (and boot loader, settings), front end.
inline constexpr uint8_t kHeadKindFirmware = 0;
inline constexpr uint8_t kHeadKindFrontEnd = 1;

// Reply statuses and sizes.
inline constexpr uint8_t kReplyInquiry = 1;
inline constexpr uint8_t kReplyAccepted = 2;
inline constexpr uint8_t kReplyRejected = 0x82;
inline constexpr size_t kReplyBytes = 4;
inline constexpr size_t kTakesNothingBytes = 3;
inline constexpr size_t kInquiryReplyBytes = 64;
inline constexpr size_t kShortInquiryReplyBytes = 48;
inline constexpr size_t kReplyModelAt = 16, kReplyModelChars = 16;
inline constexpr size_t kReplyVersionAt = 32, kReplyVersionChars = 10;
inline constexpr size_t kReplyMakerAt = 56, kReplyModelCodeAt = 57;

// Maker and model codes of the inquiry reply, and their names.
inline constexpr uint8_t kMakerFujitsu = 1;
inline constexpr uint8_t kModelM4097D = 0x10;
inline constexpr uint8_t kModelM4099D = 0x11;

// The byte that makes all bytes of a packet add up to 0xFF.
constexpr uint8_t checksum_of(std::span<const uint8_t> bytes) {
  uint8_t sum = 0;
  for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
  return static_cast<uint8_t>(0xFF - sum);
}
constexpr bool sums_to_ff(std::span<const uint8_t> bytes) { return checksum_of(bytes) == 0; }

// A packet to the loader, in a buffer of the size every transfer has; the
// bytes behind the packet are zero.
struct ScannerLoaderPacket {
  std::array<uint8_t, kMostPacketBytes> bytes{};

  size_t length() const { return bytes[0]; }
  uint8_t type() const { return bytes[2]; }

  static ScannerLoaderPacket inquiry(uint8_t x = 0) { return with({4, kPacketMark, kPacketInquiry, x}); }
  static ScannerLoaderPacket short_inquiry() { return with({3, kPacketMark, kPacketInquiry}); }
  static ScannerLoaderPacket header(uint8_t kind, uint32_t length) {
    return with({8, kPacketMark, kPacketHeader, kind, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                 static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)});
  }
  // A data block of at most 128 bytes (more are cut), checksum behind them.
  static ScannerLoaderPacket block(uint16_t number, std::span<const uint8_t> data) {
    const size_t n = std::min(data.size(), kMostBlockData);
    ScannerLoaderPacket p;
    p.bytes[0] = static_cast<uint8_t>(n + kBlockOverhead);
    p.bytes[1] = kPacketMark;
    p.bytes[2] = kPacketBlock;
    p.bytes[3] = static_cast<uint8_t>(number);
    p.bytes[4] = static_cast<uint8_t>(number >> 8);
    std::copy_n(data.begin(), n, p.bytes.begin() + 5);
    p.bytes[5 + n] = checksum_of(std::span<const uint8_t>(p.bytes.data(), 5 + n));
    return p;
  }

 private:
  static ScannerLoaderPacket with(std::initializer_list<uint8_t> head) {
    ScannerLoaderPacket p;
    std::copy(head.begin(), head.end(), p.bytes.begin());
    return p;
  }
};

// A reply as read back (64 bytes, the longest; zeros behind what came).
struct ScannerLoaderReply {
  std::array<uint8_t, kInquiryReplyBytes> bytes{};

  size_t length() const { return bytes[0]; }
  uint8_t status() const { return bytes[2]; }
  bool accepted() const { return bytes[0] == kReplyBytes && bytes[2] == kReplyAccepted; }
  bool takes_nothing() const { return bytes[0] == kTakesNothingBytes && bytes[2] == 0; }
  bool wants_more() const { return bytes[3] == 1; }
  bool full_inquiry() const { return bytes[0] == kInquiryReplyBytes && bytes[2] != 0; }
  bool short_inquiry() const { return bytes[0] == kShortInquiryReplyBytes && bytes[2] != 0; }

  // A text field of the reply up to its first zero, never past the field
  // nor past the reply's own length.
  std::string text(size_t at, size_t chars) const {
    const size_t end = std::min(at + chars, std::min<size_t>(length(), bytes.size()));
    std::string out;
    for (size_t i = at; i < end && bytes[i] != 0; ++i) out.push_back(static_cast<char>(bytes[i]));
    return out;
  }
  std::string model_text() const { return text(kReplyModelAt, kReplyModelChars); }
  std::string version_text() const { return text(kReplyVersionAt, kReplyVersionChars); }
  // The codes lie past the short form's end: 0 there.
  uint8_t maker_code() const { return length() > kReplyMakerAt ? bytes[kReplyMakerAt] : 0; }
  uint8_t model_code() const { return length() > kReplyModelCodeAt ? bytes[kReplyModelCodeAt] : 0; }
};

// The SCSI commands that carry a packet to the scanner (WRITE(10) of data
// type 0x80) and bring its reply back (READ(10) of data type 0x70): the
// length in bytes 6 to 8, most significant first.
inline constexpr uint8_t kSendOperation = 0x2A, kSendDataType = 0x80;
inline constexpr uint8_t kReadOperation = 0x28, kReadDataType = 0x70;
inline constexpr size_t kCdbBytes = 10;

constexpr std::array<uint8_t, kCdbBytes> loader_cdb(uint8_t operation, uint8_t type, uint32_t length) {
  return {operation, 0, type, 0, 0, 0, static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
          static_cast<uint8_t>(length), 0};
}
constexpr std::array<uint8_t, kCdbBytes> send_cdb(uint32_t length) {
  return loader_cdb(kSendOperation, kSendDataType, length);
}
constexpr std::array<uint8_t, kCdbBytes> read_cdb(uint32_t length) {
  return loader_cdb(kReadOperation, kReadDataType, length);
}
constexpr bool is_send_cdb(std::span<const uint8_t> cdb) {
  return cdb.size() >= kCdbBytes && cdb[0] == kSendOperation && cdb[2] == kSendDataType;
}
constexpr bool is_read_cdb(std::span<const uint8_t> cdb) {
  return cdb.size() >= kCdbBytes && cdb[0] == kReadOperation && cdb[2] == kReadDataType;
}
constexpr uint32_t cdb_length(std::span<const uint8_t> cdb) {
  return uint32_t(cdb[6]) << 16 | uint32_t(cdb[7]) << 8 | cdb[8];
}

}  // namespace firmware
