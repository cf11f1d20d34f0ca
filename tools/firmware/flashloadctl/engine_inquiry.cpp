// The engine's inquiry: the long form, then the short form a scanner in its
// boot loader answers.

#include <cstring>

#include "download_engine.h"
#include "firmware/loader_packets.h"

namespace flashctl {
namespace {

constexpr uint8_t kLongPattern[4] = {0x40, 0xA1, 0x01, 0x00};
constexpr uint8_t kShortPattern[4] = {0x30, 0xA1, 0x01, 0x00};
constexpr DWORD kReplyTimeout = 100;
constexpr size_t kModelAt = 16, kModelChars = 15, kVersionAt = 32, kVersionChars = 9;

// The fields have a fixed width and may be filled to the end without a closing zero, so the length
// is bounded.
std::string text_at(const uint8_t* reply, size_t at, size_t chars) {
  const char* p = reinterpret_cast<const char*>(reply + at);
  return std::string(p, strnlen(p, chars));
}

}  // namespace

bool FirmwareDownloadEngine::inquire_form(bool short_form) {
  const uint8_t ask[4] = {4, 0xA0, 2, 1};
  const uint8_t ask_short[3] = {3, 0xA0, 2};
  uint8_t reply[firmware::kInquiryReplyBytes] = {};
  const size_t length = short_form ? firmware::kShortInquiryReplyBytes : firmware::kInquiryReplyBytes;
  if (UartWrite(short_form ? ask_short : ask, short_form ? 3 : 4, false, true) != 0) return false;
  if (UartRead(reply, length, kReplyTimeout) != 0) return false;
  if (std::memcmp(reply, short_form ? kShortPattern : kLongPattern, 4) != 0) return false;
  const uint8_t ack = 0xFF;
  // The reply is already in hand, so the result of this acknowledgement is not looked at.
  UartWrite(&ack, 1, false, false);
  model_ = text_at(reply, kModelAt, kModelChars);
  // The short form brings no version, so version_ keeps the "not available" that Inquire put
  // there.
  if (!short_form) version_ = text_at(reply, kVersionAt, kVersionChars);
  return true;
}

bool FirmwareDownloadEngine::Inquire() {
  stop_ = false;
  model_ = kNoModel;
  version_ = kNoVersion;
  // The short form is tried only when the long one fails, and neither with the line closed. The
  // texts were reset above, so a failure leaves nothing from an earlier scanner.
  inquired_ = uart_open_ && (inquire_form(false) || inquire_form(true));
  return inquired_;
}

const std::string& FirmwareDownloadEngine::ModelText() {
  // A failed inquiry leaves inquired_ false, so each further call asks the scanner again.
  if (!inquired_) Inquire();
  return model_;
}

const std::string& FirmwareDownloadEngine::VersionText() {
  if (!inquired_) Inquire();
  return version_;
}

}  // namespace flashctl
