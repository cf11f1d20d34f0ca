// The board's serial line and the scanner on its far end.

#include "acbboard/uart.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "acbboard/primitives.h"
#include "acbboard/scanner_firmware.h"
#include "firmware/loader_packets.h"
#include "win/time.h"

namespace acbboard {
namespace {

// Answers the OS's four serial commands and plays the scanner at the other end of the line. attach
// puts one handler behind the four codes; serve takes the commands whose parameter size fits and
// passes the rest to whatever held the code before. Written bytes are gathered into packets that
// begin with their own length, a complete packet goes to the scanner firmware at once, and its
// reply waits in a queue for later reads. The line must be opened before it is written or read.
// One mutex guards the settings, the packet and the queue.
constexpr uint16_t kOpenBytes = 20, kWriteBytes = 16, kReadBytes = 12, kCloseBytes = 12;
constexpr uint32_t kMostTransfer = 4096;
constexpr uint32_t kTickMs = 10;  // the read time-out's unit
constexpr uint8_t kAck = 0xFF, kNak = 0x82;

OsAnswer status_answer(uint32_t status) {
  OsAnswer answer;
  answer.status = status;
  return answer;
}

uint16_t word_at(const OsCommand& command, size_t offset) {
  uint16_t value = 0;
  if (offset + 2 <= command.parameters.size()) std::memcpy(&value, command.parameters.data() + offset, 2);
  return value;
}

// The parameter size is what tells a line command from another primitive's command under the same
// number. Anything but open, write and read counts as close, so only the four attached codes may
// be passed in.
uint16_t shape_of(uint16_t code) {
  switch (code) {
    case kCmdUartOpen: return kOpenBytes;
    case kCmdUartWrite: return kWriteBytes;
    case kCmdUartRead: return kReadBytes;
    default: return kCloseBytes;
  }
}

}  // namespace

std::optional<SerialParity> serial_parity_from(const std::string& text) {
  if (strcasecmp(text.c_str(), "odd") == 0) return SerialParity::kOdd;
  if (strcasecmp(text.c_str(), "even") == 0) return SerialParity::kEven;
  return std::nullopt;
}

UartStandIn::UartStandIn(std::shared_ptr<ScannerFirmware> scanner, SerialParity parity)
    : scanner_(std::move(scanner)), parity_(parity) {}

UartStandIn::~UartStandIn() {
  // Handlers with an owner hold it themselves, so nothing is removed here for them. Without one
  // they point at this object and must go before it does, so the OS has to outlive it; then the
  // codes get their earlier handlers back.
  if (os_ == nullptr || owned_) return;
  os_->remove_commands_of(this);
  for (const auto& [code, handler] : before_)
    if (handler) os_->set_command(code, handler);
}

void UartStandIn::set_scanner(std::shared_ptr<ScannerFirmware> scanner, SerialParity parity) {
  std::lock_guard<std::mutex> lock(mutex_);
  scanner_ = std::move(scanner);
  parity_ = parity;
  // Half a packet and unread replies belong to the old scanner. The line stays open with its
  // settings, so the host need not open it again.
  packet_.clear();
  to_host_.clear();
  awaiting_answer_ = false;
}

void UartStandIn::attach(Board& board, StandInOs& os, std::function<bool()> primitive_open,
                         std::shared_ptr<UartStandIn> owner) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    board_ = &board;
    os_ = &os;
    owned_ = owner != nullptr;
    primitive_open_ = std::move(primitive_open);
  }
  // The mutex is released by now: serve takes it with the OS's lock already held, and calling into
  // the OS under it could reverse that order.
  for (uint16_t code : {kCmdUartOpen, kCmdUartWrite, kCmdUartRead, kCmdUartClose}) {
    before_[code] = os.handler_of(code);
    os.set_command(code, [this, owner](const OsCommand& command) {
      (void)owner;  // kept alive with the handler
      return serve(command);
    }, owner ? nullptr : this);
  }
}

// With skip 1 and count 2 the first reply passes, the second and third are marked rejected, and
// the fourth passes again.
void UartStandIn::garble_replies(size_t skip, size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  garble_skip_ = skip;
  garble_count_ = count;
}

bool UartStandIn::is_open() {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

std::vector<uint16_t> UartStandIn::open_words() {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_words_;
}

std::vector<std::vector<uint8_t>> UartStandIn::writes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return writes_;
}

// Runs with the OS's lock held (a handler).
std::optional<OsAnswer> UartStandIn::serve(const OsCommand& command) {
  const bool primitive = !primitive_open_ || primitive_open_();
  if (!primitive || command.parameter_bytes != shape_of(command.code)) {
    // Not the line's: a primitive sharing the number, or nobody.
    if (const StandInOs::Handler& before = before_[command.code]) return before(command);
    return status_answer(primitive ? kOsBadParameter : kOsUnknownPrimitive);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  switch (command.code) {
    case kCmdUartOpen: return open(command);
    case kCmdUartWrite: return write(command);
    case kCmdUartRead: return read(command);
    default:
      open_ = false;
      packet_.clear();
      to_host_.clear();
      awaiting_answer_ = false;
      return OsAnswer{};
  }
}

OsAnswer UartStandIn::open(const OsCommand& command) {
  open_words_.clear();
  for (size_t at = 0; at < kOpenBytes; at += 2) open_words_.push_back(word_at(command, at));
  open_ = true;
  packet_.clear();
  to_host_.clear();
  awaiting_answer_ = false;
  return OsAnswer{};
}

OsAnswer UartStandIn::write(const OsCommand& command) {
  if (!open_) return status_answer(kUartNotOpen);
  const uint32_t count = word_at(command, 2);
  const uint32_t address = command.parameter(4);
  if (count == 0 || count > kMostTransfer || !os_->holds(address, count)) return status_answer(kUartBadBuffer);
  std::vector<uint8_t> bytes(count);
  board_->read_bytes(address, bytes.data(), bytes.size());
  writes_.push_back(bytes);
  // A scanner set to the other parity reads nothing but framing errors.
  const uint16_t parity = open_words_.size() > 1 ? open_words_[1] : 0;
  const uint16_t wanted = parity_ == SerialParity::kOdd ? kParityOdd : kParityEven;
  // The write still succeeds and is recorded, so the host notices a wrong parity only when its
  // read times out.
  if (scanner_ == nullptr || parity != wanted) return OsAnswer{};
  for (uint8_t byte : bytes) hear(byte);
  return OsAnswer{};
}

// One byte at the scanner.
void UartStandIn::hear(uint8_t byte) {
  // At a packet's start these two values answer the last reply, one answer to a reply; inside a
  // packet they are plain data.
  if (packet_.empty() && awaiting_answer_ && (byte == kAck || byte == kNak)) {
    awaiting_answer_ = false;  // a NAK makes the host send the packet again
    return;
  }
  awaiting_answer_ = false;
  packet_.push_back(byte);
  const size_t length = packet_[0];
  // A length no packet has is line noise: dropped.
  if (length < firmware::kShortInquiryPacketBytes || length > firmware::kMostPacketBytes) {
    packet_.clear();
    return;
  }
  if (packet_.size() == length) packet_complete();
}

void UartStandIn::packet_complete() {
  const std::vector<uint8_t> packet = std::exchange(packet_, {});
  scanner_->take_packet(packet);
  std::vector<uint8_t> reply = scanner_->read_reply(firmware::kInquiryReplyBytes);
  if (reply[0] == 0) return;  // no answer: the scanner lost its power
  if (garble_skip_ > 0) {
    --garble_skip_;
  } else if (garble_count_ > 0) {
    --garble_count_;
    reply[2] = firmware::kReplyRejected;
  }
  if (packet[2] == firmware::kPacketInquiry && parity_ == SerialParity::kEven) {
    to_host_.insert(to_host_.end(), {2, 3});
  } else {
    to_host_.push_back(kAck);
  }
  // Takes only as many bytes as the reply's own first byte claims, and no more than were read.
  to_host_.insert(to_host_.end(), reply.begin(), reply.begin() + std::min<size_t>(reply[0], reply.size()));
  awaiting_answer_ = true;
}

OsAnswer UartStandIn::read(const OsCommand& command) {
  if (!open_) return status_answer(kUartNotOpen);
  const uint32_t count = word_at(command, 2);
  const uint32_t address = command.parameter(4);
  const uint32_t ticks = command.parameter(8);
  if (count == 0 || count > kMostTransfer || !os_->holds(address, count)) return status_answer(kUartBadBuffer);
  // A short read still delivers what there is: with 3 bytes queued, a count of 8 and 50 ticks, the
  // host gets the 3 bytes, waits 500 ms and is told of a time-out. Those bytes are gone from the
  // queue.
  const size_t got = std::min<size_t>(count, to_host_.size());
  std::vector<uint8_t> bytes(to_host_.begin(), to_host_.begin() + static_cast<std::ptrdiff_t>(got));
  to_host_.erase(to_host_.begin(), to_host_.begin() + static_cast<std::ptrdiff_t>(got));
  if (!bytes.empty()) board_->write_bytes(address, bytes.data(), bytes.size());
  if (got == count) return OsAnswer{};
  // Nothing more will come: the line waits out its time-out.
  Sleep(static_cast<DWORD>(std::min<uint64_t>(uint64_t{ticks} * kTickMs, 0xFFFFFFFFu)));
  return status_answer(kUartTimeout);
}

}  // namespace acbboard
