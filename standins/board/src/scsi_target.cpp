// A SCSI target behind the board's SCSI primitive: requests of command 564
// read from board memory, answered into it.

#include "acbboard/scsi_target.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "acbboard/primitives.h"
#include "board_bytes.h"

namespace acbboard {
namespace {

// Request offsets.
constexpr size_t kKind = 0, kDirection = 3, kTarget = 8, kDataLength = 12, kBuffer = 20, kCdbLength = 28,
                 kStatus = 30, kCdb = 70, kTransferKind = 96;
// A longest CDB ends at byte 86 of the request. serve() refuses a longer one before it copies the
// CDB out, and puts the sense right behind it.
constexpr size_t kMostCdb = 16;
constexpr uint8_t kHostAdapterInquiry = 0, kExecute = 2;
constexpr uint8_t kToHost = 0x08, kToDevice = 0x10;

constexpr uint8_t kTestUnitReady = 0x00, kRequestSense = 0x03, kInquiry = 0x12, kRead10 = 0x28,
                  kWriteBuffer = 0x3B, kReadBuffer = 0x3C;
// The most a target's data file may hold (a small disk's worth).
constexpr size_t kMaxScsiDataBytes = size_t{64} << 20;
// kBufferRoom caps offset plus count of the two buffer commands at 65536 bytes. The buffer itself
// starts empty and grows only as far as a write reaches.
constexpr size_t kInquiryBytes = 36, kSenseBytes = 18, kBufferRoom = 0x10000;
constexpr uint8_t kScannerDevice = 6, kAdapterId = 7;
constexpr uint8_t kIllegalRequest = 5, kInvalidField = 0x24;

OsAnswer status_answer(uint32_t status) {
  OsAnswer answer;
  answer.status = status;
  return answer;
}

uint32_t be24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

// Fixed-width field without a terminator: "AB" in a width of 4 becomes A, B and two spaces, and
// longer text is cut. The caller must have sized bytes to at least at + width.
void put_text(std::vector<uint8_t>& bytes, size_t at, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

// Key names match without regard to case. A missing key and an empty value look the same to the
// callers.
std::string key(const std::map<std::string, std::string>& keys, const char* name) {
  for (const auto& [k, v] : keys) {
    if (strcasecmp(k.c_str(), name) == 0) return v;
  }
  return {};
}

}  // namespace

ScsiTargetStandIn::ScsiTargetStandIn(ScsiTargetProfile profile) : profile_(std::move(profile)) {}

ScsiTargetStandIn::~ScsiTargetStandIn() {
  // An owned target is kept alive by the handler's own capture, so it can only be destroyed once
  // the handler is gone and there is nothing left to remove. An unowned one must take its handler
  // away, because that handler holds a bare this.
  if (os_ != nullptr && !owned_) os_->remove_commands_of(this);
}

// With an owner, the handler shares ownership and the target lives as long as the handler does.
// Without one, the handler is registered under this, and the caller must destroy the target before
// the OS. An empty primitive_open means requests are served at once.
void ScsiTargetStandIn::attach(Board& board, StandInOs& os, std::function<bool()> primitive_open,
                               std::shared_ptr<ScsiTargetStandIn> owner) {
  {
    // The lock ends before set_command: serve() takes mutex_ while the OS's lock is held, and
    // calling into the OS with mutex_ held could take the two in the opposite order.
    std::lock_guard<std::mutex> lock(mutex_);
    board_ = &board;
    os_ = &os;
    primitive_open_ = std::move(primitive_open);
    owned_ = owner != nullptr;
  }
  os.set_command(kCmdScsiRequest, [this, owner](const OsCommand& command) {
    (void)owner;  // kept alive with the handler
    return serve(command);
  }, owner ? nullptr : this);
}

// The next executed commands to this target answer the given status instead of running. Adapter
// inquiries, refused requests and requests to other ids do not use up a count. The sense matters
// only with a check condition.
void ScsiTargetStandIn::fail_next(uint8_t status, int times, std::vector<uint8_t> sense) {
  std::lock_guard<std::mutex> lock(mutex_);
  fault_status_ = status;
  fault_times_ = times;
  fault_sense_ = std::move(sense);
}

std::vector<ScsiRequestSeen> ScsiTargetStandIn::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

std::vector<uint8_t> ScsiTargetStandIn::buffer() {
  std::lock_guard<std::mutex> lock(mutex_);
  return buffer_;
}

size_t ScsiTargetStandIn::data_position() {
  std::lock_guard<std::mutex> lock(mutex_);
  return position_;
}

// Runs with the OS's lock held (a handler), so its memory calls are safe.
std::optional<OsAnswer> ScsiTargetStandIn::serve(const OsCommand& command) {
  // Checked before anything is read, so a request sent while the primitive is closed leaves no
  // trace in requests().
  if (primitive_open_ && !primitive_open_()) return status_answer(kOsUnknownPrimitive);
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t address = command.parameter(0);
  // The answer is written back over the same block, so this one check covers both the read here
  // and the writes below.
  if (!os_->holds(address, kScsiRequestBytes)) return status_answer(kOsBadParameter);
  std::vector<uint8_t> request(kScsiRequestBytes);
  board_->read_bytes(address, request.data(), request.size());

  ScsiRequestSeen seen;
  // Kept as the host sent it; status and sense go into request later, not into this copy.
  seen.block = request;
  seen.kind = request[kKind];
  seen.direction = request[kDirection];
  seen.target = request[kTarget];
  seen.data_length = be32(&request[kDataLength]);
  seen.transfer_kind = be16(&request[kTransferKind]);
  const size_t cdb_length = request[kCdbLength];
  if (seen.kind == kHostAdapterInquiry) {
    seen_.push_back(seen);
    request[8] = 1;  // one adapter
    request[9] = kAdapterId;
    request[kStatus] = kScsiGood;
    board_->write_bytes(address, request.data(), request.size());
    return OsAnswer{};
  }
  // run_locked() reads cdb[0] without a check and relies on the empty CDB being refused here.
  // Requests refused as bad parameters are not recorded.
  if (seen.kind != kExecute || cdb_length == 0 || cdb_length > kMostCdb) return status_answer(kOsBadParameter);
  seen.cdb.assign(&request[kCdb], &request[kCdb] + cdb_length);
  // Another id is recorded, but the failure goes out as the command's own status and the request
  // block in board memory stays untouched.
  if (seen.target != profile_.id) {
    seen_.push_back(seen);
    return status_answer(kScsiNoTarget);
  }
  const uint32_t buffer = be32(&request[kBuffer]);
  // With no data the buffer address is not looked at. Otherwise the whole stated length must lie
  // in board memory, since run_locked() cuts its transfers to that length and checks no address
  // itself.
  if (seen.data_length != 0 && !os_->holds(buffer, seen.data_length)) return status_answer(kOsBadParameter);

  std::vector<uint8_t> sense;
  // An injected fault replaces the command: no data moves, and neither the buffer nor the read
  // position changes. A check condition also stores its sense, so a later REQUEST SENSE reports
  // it.
  if (fault_times_ > 0) {
    --fault_times_;
    seen.status = fault_status_;
    if (fault_status_ == kScsiCheckCondition) last_sense_ = sense = fault_sense_;
  } else {
    seen.status = run_locked(seen.cdb, seen.direction, seen.data_length, buffer, &sense);
  }
  seen_.push_back(seen);
  request[kStatus] = seen.status;
  // The sense has no fixed place, it follows the CDB: at byte 76 after a 6-byte CDB, at 80 after a
  // 10-byte one. It is cut to what is left of the block.
  const size_t room = kScsiRequestBytes - kCdb - cdb_length;
  std::copy_n(sense.begin(), std::min(sense.size(), room), request.begin() + kCdb + cdb_length);
  board_->write_bytes(address, request.data(), request.size());
  // The board command succeeds even when the target reports a check condition; the host finds the
  // SCSI status in byte 30 of the block.
  return OsAnswer{};
}

// Builds fixed-format sense: key in byte 2, code in byte 12, and 10 in byte 7 for the bytes after
// the first eight of 18. A copy stays in last_sense_ for REQUEST SENSE.
uint8_t ScsiTargetStandIn::check_condition(uint8_t key, uint8_t code, std::vector<uint8_t>* sense) {
  sense->assign(kSenseBytes, 0);
  (*sense)[0] = 0x70;
  (*sense)[2] = key;
  (*sense)[7] = kSenseBytes - 8;
  (*sense)[12] = code;
  last_sense_ = *sense;
  return kScsiCheckCondition;
}

// One command to the target: its data moves between the board buffer and
// the target as the command and the direction say.
uint8_t ScsiTargetStandIn::run_locked(const std::vector<uint8_t>& cdb, uint8_t direction, uint32_t length,
                                      uint32_t address, std::vector<uint8_t>* sense) {
  // The firmware goes first because it can override an ordinary answer, such as TEST UNIT READY.
  // When it returns nothing, the command falls through to the cases below.
  if (firmware_) {
    if (std::optional<uint8_t> status = run_firmware_locked(cdb, direction, length, address, sense)) return *status;
  }
  const bool to_host = direction == kToHost, to_device = direction == kToDevice;
  auto deliver = [&](const std::vector<uint8_t>& bytes, size_t most) {
    // The smallest of three wins: what there is, what the CDB allows and what the host's buffer
    // holds. A 36-byte inquiry with an allocation length of 5 delivers 5 bytes. In another
    // direction nothing moves, yet the command still ends good.
    const size_t n = std::min<size_t>({bytes.size(), most, length});
    if (to_host && n != 0) board_->write_bytes(address, bytes.data(), n);
  };
  switch (cdb[0]) {
    case kTestUnitReady:
      return kScsiGood;
    case kInquiry:
      if (cdb.size() < 6) break;
      deliver(inquiry(), cdb[4]);
      return kScsiGood;
    case kRequestSense: {
      if (cdb.size() < 6) break;
      std::vector<uint8_t> reported = last_sense_;
      if (reported.empty()) reported = {0x70, 0, 0, 0, 0, 0, 0, kSenseBytes - 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      // Sense is reported once; the next request gets the all-clear form above. Bytes cut off by a
      // short allocation length are lost.
      last_sense_.clear();
      deliver(reported, cdb[4]);
      return kScsiGood;
    }
    case kRead10: {
      // In a scanner's READ, byte 2 is the data type and bytes 6 to 8 count bytes, not blocks;
      // only type 0, the image, is served.
      if (cdb.size() < 10 || cdb[2] != 0 || !to_host) break;
      // Cut to the host's length before reading, so the position moves only past delivered bytes:
      // 1000 asked with room for 512 moves it by 512.
      deliver(next_data(std::min(be24(&cdb[6]), length)), length);
      return kScsiGood;
    }
    case kWriteBuffer:
    case kReadBuffer: {
      if (cdb.size() < 10) break;
      const uint32_t offset = be24(&cdb[3]), count = std::min(be24(&cdb[6]), length);
      // At offset 65000 there is room for 536 bytes, so a count of 600 is refused rather than cut.
      if (offset > kBufferRoom || count > kBufferRoom - offset) break;
      if (cdb[0] == kWriteBuffer) {
        if (!to_device) break;
        // Only ever grows: a shorter write keeps the older bytes behind it, and a gap before the
        // offset is filled with zeros.
        if (buffer_.size() < offset + count) buffer_.resize(offset + count);
        if (count != 0) board_->read_bytes(address, buffer_.data() + offset, count);
      } else {
        std::vector<uint8_t> bytes(count);
        // Bytes beyond what was ever written stay zero, so a read of an untouched buffer still
        // succeeds.
        for (uint32_t i = 0; i < count && offset + i < buffer_.size(); ++i) bytes[i] = buffer_[offset + i];
        deliver(bytes, count);
      }
      return kScsiGood;
    }
    default:
      // Commands not modelled here succeed without moving data.
      return kScsiGood;
  }
  // Each break above lands here: a short CDB, a wrong direction or a range outside the buffer.
  return check_condition(kIllegalRequest, kInvalidField, sense);
}

std::vector<uint8_t> ScsiTargetStandIn::inquiry() const {
  std::vector<uint8_t> bytes(kInquiryBytes, 0);
  bytes[0] = kScannerDevice;
  bytes[2] = 2;  // the standard's version
  bytes[4] = kInquiryBytes - 5;
  put_text(bytes, 8, profile_.vendor, 8);
  put_text(bytes, 16, profile_.product, 16);
  put_text(bytes, 32, profile_.revision, 4);
  return bytes;
}

// The next bytes of the target's data; past the end of a file, zeros.
std::vector<uint8_t> ScsiTargetStandIn::next_data(uint32_t bytes) {
  std::vector<uint8_t> out(bytes, 0);
  for (uint32_t i = 0; i < bytes; ++i, ++position_) {
    if (profile_.data.empty()) {
      // Without a data file the bytes follow from the position alone, so a test can compute them.
      // The division shifts the pattern: byte 0 is 0, but byte 256 is 1, so it does not repeat
      // every 256 bytes.
      out[i] = static_cast<uint8_t>(position_ * 7 + position_ / 251);
    } else if (position_ < profile_.data.size()) {
      out[i] = profile_.data[position_];
    }
  }
  return out;
}

std::optional<ScsiTargetProfile> scsi_target_from(const std::map<std::string, std::string>& keys) {
  const std::string id = key(keys, "ScsiTarget");
  char* end = nullptr;
  const unsigned long number = std::strtoul(id.c_str(), &end, 0);
  // No key means no target, without a message; only a value that cannot be used is reported.
  if (id.empty()) return std::nullopt;
  if (*end != '\0' || number > 7) {
    std::fprintf(stderr, "simulated board: ScsiTarget \"%s\" is no id from 0 to 7; the board has no SCSI target\n",
                 id.c_str());
    return std::nullopt;
  }
  ScsiTargetProfile profile;
  profile.id = static_cast<uint8_t>(number);
  const std::string inquiry = key(keys, "ScsiInquiry");
  if (!inquiry.empty()) {
    // A part left out keeps the profile's default: "A,B" sets vendor and product and leaves the
    // revision alone. put_text() later pads or cuts each to its field.
    std::istringstream parts(inquiry);
    std::getline(parts, profile.vendor, ',');
    std::getline(parts, profile.product, ',');
    std::getline(parts, profile.revision, ',');
  }
  const std::string data = key(keys, "ScsiData");
  if (!data.empty()) {
    // Only a regular file of a disk's bounded size is read: a folder, a
    // device or a FIFO would fail the read or never end it.
    std::error_code error;
    const auto status = std::filesystem::status(data, error);
    // The size is asked only of a regular file; anything else gets 0 here and is refused by the
    // type test below.
    const auto size = std::filesystem::is_regular_file(status) ? std::filesystem::file_size(data, error) : 0;
    if (error || !std::filesystem::is_regular_file(status) || size > kMaxScsiDataBytes) {
      std::fprintf(stderr, "simulated board: ScsiData \"%s\" is no regular file of at most %zu bytes; "
                   "the board has no SCSI target\n", data.c_str(), kMaxScsiDataBytes);
      return std::nullopt;
    }
    std::ifstream in(data, std::ios::binary);
    profile.data.assign(std::istreambuf_iterator<char>(in), {});
    // The iterators read the stream's buffer and leave its flags alone, so a failure seen here is
    // a failed open. The target is dropped, because empty data would make next_data() deliver its
    // pattern instead.
    if (!in.eof() && in.fail()) return std::nullopt;
  }
  return profile;
}

}  // namespace acbboard
