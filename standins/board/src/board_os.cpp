// The board OS stand-in: control blocks in board memory, the command
// handshake through the HCB and the answer handshake through the HRB.

#include "acbboard/board_os.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "board_bytes.h"
#include "win/file_replacement.h"

namespace acbboard {
namespace {

constexpr uint32_t kHeapAlignment = 16;
constexpr uint32_t kOsImageBytes = 0x10000;  // board memory the OS keeps for itself above its entry
constexpr size_t kTaskRecordBytes = 44;
constexpr size_t kBoardInfoBytes = 36;


OsAnswer status_answer(uint32_t status) {
  OsAnswer answer;
  answer.status = status;
  return answer;
}

OsAnswer dword_answer(uint32_t value) {
  OsAnswer answer;
  answer.data.resize(4);
  put_dword(answer.data, 0, value);
  return answer;
}

// What one read of the thread's CPU clock costs (a system call). Of a
// scope's two reads, about one read's worth falls outside the time they
// measure, so each scope adds one: the meter's own cost is the board's work,
// not the host's. A few dozen reads give the cost well enough; on a guest
// where the call is dear, hundreds were a millisecond of every metered job.
// The least of them counts: a read the thread was preempted in costs no
// more, and a mean that took it in would add more than the reads cost.
uint64_t clock_read_ns() {
  constexpr int kReads = 32;
  uint64_t least = UINT64_MAX;
  uint64_t last = thread_cpu_ns();
  for (int i = 0; i < kReads; ++i) {
    const uint64_t now = thread_cpu_ns();
    least = std::min(least, now - last);
    last = now;
  }
  return least;
}

// Scopes of the OS's work open on this thread: a scope inside another (an
// answer posted from a command's handler) is already counted.
thread_local int work_depth = 0;

}  // namespace

// Adds the calling thread's CPU time over its scope to the OS's work.
class WorkMeter {
 public:
  explicit WorkMeter(StandInOs& os)
      : os_(os.metered_.load() && work_depth == 0 ? &os : nullptr), start_(os_ ? thread_cpu_ns() : 0) {
    ++work_depth;
  }
  ~WorkMeter() {
    --work_depth;
    if (os_ != nullptr) os_->work_ns_.fetch_add(thread_cpu_ns() - start_ + os_->clock_read_ns_.load());
  }
  WorkMeter(const WorkMeter&) = delete;
  WorkMeter& operator=(const WorkMeter&) = delete;

 private:
  StandInOs* os_;
  uint64_t start_;
};

void put_dword(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  if (bytes.size() < offset + 4) bytes.resize(offset + 4);
  std::memcpy(bytes.data() + offset, &value, 4);
}

uint32_t OsCommand::parameter(size_t offset) const {
  uint32_t value = 0;
  if (offset + 4 <= parameters.size()) std::memcpy(&value, parameters.data() + offset, 4);
  return value;
}

StandInOs::StandInOs(const BoardSettings& settings)
    : settings_(settings),
      kept_codes_{kCmdSetBorder, kCmdMinimumGeneral, kCmdAnnounce, kCmdDeleteFile, kCmdStartTask} {
  install_commands();
}

// Board memory: first fit over the memory above the OS image.
void StandInOs::install_commands() {
  auto allocate = [this](const OsCommand& c) -> std::optional<OsAnswer> {
    if (c.parameter(0) == 0) return status_answer(kOsBadParameter);
    return dword_answer(allocate_locked(c.parameter(0)));  // out of memory: address 0
  };
  commands_[kCmdAllocate] = allocate;
  commands_[kCmdAllocateAlt] = allocate;
  commands_[kCmdRelease] = [this](const OsCommand& c) -> std::optional<OsAnswer> {
    return status_answer(release_locked(c.parameter(0)) ? 0 : kOsBadParameter);
  };
  // The task-state record: the heap's free bytes in its first figure.
  commands_[kCmdTaskRecord] = [this](const OsCommand&) -> std::optional<OsAnswer> {
    OsAnswer answer;
    answer.data.assign(kTaskRecordBytes, 0);
    put_dword(answer.data, 0, free_bytes());
    return answer;
  };
  commands_[kCmdBoardInfo] = [this](const OsCommand&) -> std::optional<OsAnswer> {
    OsAnswer answer;
    answer.data.assign(kBoardInfoBytes, 0);
    const uint32_t model = settings_.board_model != 0 ? settings_.board_model : settings_.prom_kind == 1 ? 12 : 11;
    // The board type, the memory as two banks (all of it in the first) and
    // the interface flags.
    put_dword(answer.data, 0, model);
    put_dword(answer.data, 8, settings_.memory_size);
    put_dword(answer.data, 16, 0);
    put_dword(answer.data, 20, settings_.info_flags);
    return answer;
  };
  install_object_commands();
  // The host channel stands until the board has a request for the host.
  commands_[kCmdHostChannel] = [](const OsCommand&) -> std::optional<OsAnswer> { return std::nullopt; };
}

uint32_t StandInOs::allocate_locked(uint32_t requested) {
  if (requested == 0 || requested > 0xFFFFFFFFu - kHeapAlignment) return 0;
  uint32_t bytes = (requested + kHeapAlignment - 1) & ~(kHeapAlignment - 1);
  const uint64_t start = heap_start();
  uint64_t end = uint64_t{settings_.memory_start} + settings_.memory_size;
  // A long job keeps many blocks at the heap's foot (the module's buffers):
  // the walk starts past them, where the first gap can be.
  if (packed_to_ < start || packed_to_ > end) packed_to_ = start;
  uint64_t at = packed_to_;
  for (auto it = allocations_.lower_bound(static_cast<uint32_t>(std::min<uint64_t>(at, 0xFFFFFFFFu)));
       it != allocations_.end(); ++it) {
    if (it->first >= at + bytes) break;
    at = std::max<uint64_t>(at, uint64_t{it->first} + it->second);
  }
  if (at + bytes > end) return 0;
  allocations_[static_cast<uint32_t>(at)] = bytes;
  if (at == packed_to_) {
    for (auto it = allocations_.find(static_cast<uint32_t>(at)); it != allocations_.end() && it->first == packed_to_;
         ++it)
      packed_to_ += it->second;
  }
  return static_cast<uint32_t>(at);
}

bool StandInOs::release_locked(uint32_t address) {
  if (allocations_.erase(address) == 0) return false;
  packed_to_ = std::min<uint64_t>(packed_to_, address);
  return true;
}

uint64_t StandInOs::heap_start() const { return uint64_t{settings_.first_free} + kOsImageBytes; }

uint32_t StandInOs::allocate(uint32_t bytes) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return allocate_locked(bytes);
}

bool StandInOs::release(uint32_t address) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return release_locked(address);
}

bool StandInOs::holds(uint32_t address, uint32_t bytes) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = allocations_.upper_bound(address);
  if (it == allocations_.begin()) return false;
  --it;
  return uint64_t{address} + bytes <= uint64_t{it->first} + it->second;
}

uint32_t StandInOs::heap_bytes() const {
  const uint64_t end = uint64_t{settings_.memory_start} + settings_.memory_size;
  const uint64_t start = heap_start();
  return static_cast<uint32_t>(end > start ? end - start : 0);
}

uint32_t StandInOs::free_bytes() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const uint64_t heap = heap_bytes();
  uint64_t used = 0;
  for (const auto& [address, size] : allocations_) used += size;
  return static_cast<uint32_t>(used >= heap ? 0 : heap - used);
}

void StandInOs::set_command(uint16_t code, Handler handler, const void* owner) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  commands_[code] = std::move(handler);
  if (owner != nullptr) {
    owners_[code] = owner;
  } else {
    owners_.erase(code);
  }
}

void StandInOs::set_fallback(Handler handler, const void* owner) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  fallback_ = std::move(handler);
  fallback_owner_ = owner;
}

StandInOs::Handler StandInOs::handler_of(uint16_t code) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = commands_.find(code);
  return it != commands_.end() ? it->second : fallback_;
}

void StandInOs::set_start_hook(std::function<void()> hook, const void* owner) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  start_hooks_[owner] = std::move(hook);
}

void StandInOs::remove_commands_of(const void* owner) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  start_hooks_.erase(owner);
  if (fallback_ && fallback_owner_ == owner) {
    fallback_ = nullptr;
    fallback_owner_ = nullptr;
  }
  for (auto it = owners_.begin(); it != owners_.end();) {
    if (it->second == owner) {
      commands_.erase(it->first);
      it = owners_.erase(it);
    } else {
      ++it;
    }
  }
}

void StandInOs::fail_start(uint32_t status) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  start_status_ = status;
}

// An OS image loaded by the host carries its control blocks: the OS then
// serves from the blocks the SCB names. Without them (the PROM started
// whatever lay there) it lays its own out.
void StandInOs::started(Board& board, uint32_t entry) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  held_.clear();
  outbox_.clear();
  shuffled_.clear();
  allocations_.clear();
  packed_to_ = 0;
  objects_.clear();
  started_.clear();
  border_ = general_minimum_ = 0;
  running_ = true;
  for (const auto& [owner, hook] : start_hooks_) hook();
  if (!image_blocks_valid(board)) lay_out_blocks(board);
  board.write32(kScb + kScbStatus, start_status_);
  board.write16(kScb + kScbState, start_status_ != 0 ? 3 : 2);
  if (!keep_file_.empty() && !resuming_) {
    char line[64];
    std::snprintf(line, sizeof line, "started %08X %08X\n", entry, board.register_value(kInterruptControl));
    write_keep_file_locked(line);
  }
}

bool StandInOs::image_blocks_valid(Board& board) {
  uint8_t scb[48];
  board.read_bytes(kScb, scb, sizeof scb);
  if (be16(scb) != kScbMarkValue) return false;
  uint32_t options = be32(scb + 20), hcb = be32(scb + 24), hrb = be32(scb + 28);
  if (board.read16(options) != kOptionsMarkValue || board.read16(hcb) != kHcbMarkValue ||
      board.read16(hrb) != kHrbMarkValue)
    return false;
  hcb_ = hcb;
  hrb_ = hrb;
  board.write16(hcb + kHcbBusy, 0);
  board.write16(hrb + kHrbPending, 0);
  return true;
}

void StandInOs::lay_out_blocks(Board& board) {
  hcb_ = kHcb;
  hrb_ = kHrb;
  uint8_t scb[48] = {};
  put_be16(scb, kScbMarkValue);
  put_be32(scb + 20, kOptionsBlock);
  put_be32(scb + 24, kHcb);
  put_be32(scb + 28, kHrb);
  uint8_t options[16] = {};
  put_be16(options, kOptionsMarkValue);
  uint8_t hcb[24] = {};
  put_be16(hcb, kHcbMarkValue);
  uint8_t hrb[32] = {};
  put_be16(hrb, kHrbMarkValue);
  board.write_bytes(kOptionsBlock, options, sizeof options);
  board.write_bytes(kHcb, hcb, sizeof hcb);
  board.write_bytes(kHrb, hrb, sizeof hrb);
  board.write_bytes(kScb, scb, sizeof scb);
}

void StandInOs::reset(Board&) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  running_ = false;
  held_.clear();
  outbox_.clear();
  shuffled_.clear();
  if (!keep_file_.empty()) write_keep_file_locked("");
}

// --- What outlives the host's process ------------------------------------------------

void StandInOs::keep_code(uint16_t code) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  kept_codes_.insert(code);
}

// Written whole beside its place and put there, so that a process reading
// it meets the old file or the new one.
void StandInOs::write_keep_file_locked(const std::string& text) { zwin::WriteFileReplacing(keep_file_.c_str(), text); }

// One line a command: code, class, flags and the parameters in hex.
void StandInOs::keep_locked(const OsCommand& command) {
  if (keep_file_.empty() || resuming_ || kept_codes_.count(command.code) == 0) return;
  std::string line = std::to_string(command.code);
  line += ' ';
  line += std::to_string(command.pcb_class);
  line += ' ';
  line += std::to_string(command.flags);
  line += ' ';
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (uint8_t b : command.parameters) {
    line += kHex[b >> 4];
    line += kHex[b & 15];
  }
  if (command.parameters.empty()) line += '-';
  line += '\n';
  FILE* f = std::fopen(keep_file_.c_str(), "ab");
  if (f == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

namespace {

// A kept command's line, as keep_locked writes it.
bool read_kept_line(const std::string& line, OsCommand* command) {
  unsigned code = 0, pcb_class = 0, flags = 0;
  char hex[2 * kHcbSpecificBytes + 2] = {};
  int used = 0;
  if (std::sscanf(line.c_str(), "%5u %5u %5u %385s%n", &code, &pcb_class, &flags, hex, &used) != 4) return false;
  if (static_cast<size_t>(used) != line.size() || code > 0xFFFF || pcb_class > 0xFFFF || flags > 0xFFFF) return false;
  command->code = static_cast<uint16_t>(code);
  command->pcb_class = static_cast<uint16_t>(pcb_class);
  command->flags = static_cast<uint16_t>(flags);
  command->parameters.clear();
  const std::string digits = std::strcmp(hex, "-") == 0 ? "" : hex;
  if (digits.size() % 2 != 0) return false;
  for (size_t i = 0; i < digits.size(); i += 2) {
    auto nibble = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int high = nibble(digits[i]), low = nibble(digits[i + 1]);
    if (high < 0 || low < 0) return false;
    command->parameters.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  command->parameter_bytes = static_cast<uint16_t>(command->parameters.size());
  return true;
}

}  // namespace

bool StandInOs::keep_loads_in(Board& board, const std::string& file) {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    keep_file_ = file;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) return false;
    std::string text;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    std::fclose(f);
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      if (end == std::string::npos) break;  // a line cut short is not one
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  }
  unsigned entry = 0, interrupt_control = 0;
  int used = 0;
  if (lines.empty() || std::sscanf(lines[0].c_str(), "started %8X %8X%n", &entry, &interrupt_control, &used) != 2 ||
      static_cast<size_t>(used) != lines[0].size())
    return false;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    resuming_ = true;
  }
  board.resume_os(entry, interrupt_control);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (size_t i = 1; i < lines.size(); ++i) {
    OsCommand command;
    if (!read_kept_line(lines[i], &command)) break;
    serve_locked(command);
  }
  resuming_ = false;
  return true;
}

// The host rang: a command waits in the HCB, or the host took an answer
// and the HRB is free for the next.
void StandInOs::doorbell(Board& board) {
  bool interrupt = false;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!running_) return;
    // About every other ring only frees the HRB with no answer queued (the
    // host took one): two reads of the CPU clock cost far more than that
    // look, so only a ring with work to do is metered.
    std::optional<WorkMeter> meter;
    if (!outbox_.empty() || !shuffled_.empty() || board.read16(hcb_ + kHcbBusy) == 1) meter.emplace(*this);
    take_command_locked(board);
    if (outbox_.empty() && !shuffled_.empty()) {
      random_ = random_ * 6364136223846793005ull + 1442695040888963407ull;
      size_t pick = static_cast<size_t>(random_ >> 33) % shuffled_.size();
      outbox_.push_back(std::move(shuffled_[pick]));
      shuffled_.erase(shuffled_.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    interrupt = pump_locked(board);
  }
  if (interrupt) board.raise_doorbell(1);
}

bool StandInOs::take_command_locked(Board& board) {
  uint8_t common[24];
  board.read_bytes(hcb_, common, sizeof common);
  if (be16(common + kHcbBusy) != 1) return false;
  OsCommand command;
  std::memcpy(command.tag, common + 4, 8);
  command.pcb_class = be16(common + 12);
  command.code = be16(common + 14);
  command.parameter_bytes = be16(common + 16);
  command.flags = be16(common + 18);
  command.sequence = be32(common + kHcbSequence);
  command.parameters.resize(std::min<uint32_t>(command.parameter_bytes, kHcbSpecificBytes));
  if (!command.parameters.empty()) board.read_bytes(hcb_ + 24, command.parameters.data(), command.parameters.size());
  board.write16(hcb_ + kHcbBusy, 0);
  if (taken_.size() == kTakenKept) taken_.pop_front();
  taken_.push_back(command);
  if (std::optional<OsAnswer> answer = serve_locked(command)) {
    if (answer->status == 0) keep_locked(command);
    if (shuffle_) {
      Outgoing out;
      std::memcpy(out.tag, command.tag, 8);
      out.answer = std::move(*answer);
      shuffled_.push_back(std::move(out));
    } else {
      queue_locked(command.tag, *answer);
    }
  } else {
    held_.push_back(command);
  }
  return true;
}

std::optional<OsAnswer> StandInOs::serve_locked(const OsCommand& command) {
  if (command.code == kCmdEndHostChannel) {
    // The standing host channel command is answered with the end request
    // before the end command itself.
    auto channel = std::find_if(held_.begin(), held_.end(), [](const OsCommand& c) { return c.code == kCmdHostChannel; });
    if (channel != held_.end()) {
      OsAnswer end;
      put_dword(end.data, 0, 0);
      end.data.resize(12, 0);
      end.data[4] = 1;  // request code 1: end
      queue_locked(channel->tag, end);
      held_.erase(channel);
    }
    return OsAnswer{};
  }
  auto handler = commands_.find(command.code);
  if (handler != commands_.end()) return handler->second(command);
  if (fallback_) {
    if (std::optional<OsAnswer> answer = fallback_(command)) return answer;
  }
  return status_answer(kOsUnknownCommand);
}

void StandInOs::queue_locked(const uint8_t tag[8], const OsAnswer& answer) {
  Outgoing out;
  std::memcpy(out.tag, tag, 8);
  out.answer = answer;
  outbox_.push_back(std::move(out));
}

// Posts the next answer when the HRB is free; true when one was posted.
bool StandInOs::pump_locked(Board& board) {
  if (outbox_.empty() || board.read16(hrb_ + kHrbPending) != 0) return false;
  Outgoing out = std::move(outbox_.front());
  outbox_.pop_front();
  const OsAnswer& a = out.answer;
  size_t bytes = std::min<size_t>(a.data.size(), kHrbSpecificBytes);
  if (bytes != 0) board.write_bytes(hrb_ + 32, a.data.data(), bytes);
  uint8_t common[32] = {};
  put_be16(common, kHrbMarkValue);
  put_be16(common + kHrbPending, 1);
  std::memcpy(common + 8, out.tag, 8);
  put_be32(common + 16, a.word0);
  put_be32(common + 20, a.status);
  put_be32(common + 24, a.word2);
  put_be16(common + 28, a.length.value_or(static_cast<uint16_t>(a.data.size())));
  put_be16(common + 30, a.word4);
  board.write_bytes(hrb_, common, sizeof common);
  return true;
}

void StandInOs::meter_work(bool on) {
  if (on) clock_read_ns_ = clock_read_ns();
  work_ns_ = 0;
  coding_ns_ = 0;
  metered_ = on;
}

void StandInOs::add_work_time(uint64_t nanoseconds) {
  if (metered_.load()) work_ns_.fetch_add(nanoseconds);
}

void StandInOs::add_coding_time(uint64_t nanoseconds) {
  if (metered_.load()) coding_ns_.fetch_add(nanoseconds);
}

std::vector<OsCommand> StandInOs::held() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return held_;
}

std::vector<OsCommand> StandInOs::taken() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return {taken_.begin(), taken_.end()};
}

bool StandInOs::answer(Board& board, uint32_t sequence, const OsAnswer& answer) {
  bool interrupt = false;
  {
    WorkMeter meter(*this);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = std::find_if(held_.begin(), held_.end(), [&](const OsCommand& c) { return c.sequence == sequence; });
    if (it == held_.end()) return false;
    queue_locked(it->tag, answer);
    held_.erase(it);
    interrupt = pump_locked(board);
  }
  if (interrupt) board.raise_doorbell(1);
  return true;
}

void StandInOs::post(Board& board, const uint8_t tag[8], const OsAnswer& answer) {
  bool interrupt = false;
  {
    WorkMeter meter(*this);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    queue_locked(tag, answer);
    interrupt = pump_locked(board);
  }
  if (interrupt) board.raise_doorbell(1);
}

bool StandInOs::host_request(Board& board, const std::vector<uint8_t>& request) {
  uint32_t sequence = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = std::find_if(held_.begin(), held_.end(), [](const OsCommand& c) { return c.code == kCmdHostChannel; });
    if (it == held_.end()) return false;
    sequence = it->sequence;
  }
  OsAnswer a;
  a.data = request;
  if (a.data.size() % 2 != 0) a.data.push_back(0);  // the board answers in whole words
  return answer(board, sequence, a);
}

void StandInOs::shuffle_answers(uint32_t seed) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  shuffle_ = true;
  random_ = seed;
}

std::map<uint32_t, uint32_t> StandInOs::allocations() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return allocations_;
}

void StandInOs::set_state(Board& board, uint16_t state, uint32_t status) {
  board.write32(kScb + kScbStatus, status);
  board.write16(kScb + kScbState, state);
}

}  // namespace acbboard
