#pragma once
// The board operating system as far as the host sees it: the SCB, options
// block, host command block (HCB) and host response block (HRB) in board
// memory, commands taken from the HCB when the host rings the command
// doorbell, and answers posted through the HRB with its pending word and the
// board's interrupt (local-to-PCI doorbell bit 0).
//
// Commands are served by a table of handlers, one per command code, that
// callers may extend or replace. A handler answers at once or keeps the
// command; a kept command is answered later, in any order, through
// answer(). Answers that find the HRB occupied wait in order until the host
// takes the one before (it clears the pending word and rings the doorbell).
//
// Calls that answer or post run on the calling thread, which raises the
// board's interrupt; a test calling them while kernel threads wait on the
// set clock holds a zwin::kernel::ThreadScope.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "acbboard/board.h"

namespace acbboard {

// Where this OS lays its blocks out.
inline constexpr uint32_t kScb = 0x40000400;
inline constexpr uint32_t kOptionsBlock = 0x40000800;
inline constexpr uint32_t kHcb = 0x40000820;
inline constexpr uint32_t kHrb = 0x40000900;
inline constexpr uint32_t kHcbSpecificBytes = 192;
inline constexpr uint32_t kHrbSpecificBytes = 192;
inline constexpr uint16_t kScbMarkValue = 0xAAAA;
inline constexpr uint16_t kOptionsMarkValue = 0xABAB;
inline constexpr uint16_t kHcbMarkValue = 0xABCD;
inline constexpr uint16_t kHrbMarkValue = 0xABCE;
// Offsets in the blocks.
inline constexpr uint32_t kScbState = 4;
inline constexpr uint32_t kScbStatus = 8;
inline constexpr uint32_t kHcbBusy = 2;
inline constexpr uint32_t kHcbSequence = 20;
inline constexpr uint32_t kHrbPending = 2;

// Commands this OS serves from the start.
inline constexpr uint16_t kCmdAllocate = 1;
inline constexpr uint16_t kCmdRelease = 2;
inline constexpr uint16_t kCmdTaskRecord = 3;
inline constexpr uint16_t kCmdAllocateAlt = 4;
inline constexpr uint16_t kCmdSetBorder = 5;
inline constexpr uint16_t kCmdMinimumGeneral = 6;
inline constexpr uint16_t kCmdAnnounce = 8;
inline constexpr uint16_t kCmdDeleteFile = 9;
inline constexpr uint16_t kCmdQueryFile = 10;
inline constexpr uint16_t kCmdStartTask = 16;
inline constexpr uint16_t kCmdBoardInfo = 56;
inline constexpr uint16_t kCmdHostChannel = 60;
inline constexpr uint16_t kCmdEndHostChannel = 62;

// Statuses of this OS's answers.
inline constexpr uint32_t kOsUnknownCommand = 0x30001001;
inline constexpr uint32_t kOsBadParameter = 0x30001002;
inline constexpr uint32_t kOsMemoryFileExists = 0x20001003;
inline constexpr uint32_t kOsNoMemoryFile = 0x20001004;

// An object the host loaded into board memory and announced (command 8):
// kept by id, never executed; an id already taken is refused.
struct LoadedObject {
  uint32_t id = 0;
  uint16_t first = 0;
  uint16_t second = 0;
  uint32_t address = 0;
  uint32_t entry = 0;
  uint32_t size = 0;
};

// A loaded object the host started as a task (command 16): the four values
// after the id as the host gave them.
struct StartedTask {
  uint32_t values[4] = {};
  bool operator==(const StartedTask&) const = default;
};

// A command as taken from the HCB.
struct OsCommand {
  uint8_t tag[8] = {};
  uint16_t pcb_class = 0;
  uint16_t code = 0;
  uint16_t parameter_bytes = 0;
  uint16_t flags = 0;
  uint32_t sequence = 0;
  std::vector<uint8_t> parameters;
  uint32_t parameter(size_t offset) const;  // host-order dword at an offset, 0 beyond
};

// An answer: the four words of the answer header and the answer data; the
// length field says data.size() unless `length` names another.
struct OsAnswer {
  uint32_t word0 = 0;
  uint32_t status = 0;
  uint32_t word2 = 0;
  uint16_t word4 = 0;
  std::vector<uint8_t> data;
  std::optional<uint16_t> length;
};

class StandInOs : public BoardOs {
 public:
  // The answer, or nothing to keep the command for later.
  using Handler = std::function<std::optional<OsAnswer>(const OsCommand&)>;

  explicit StandInOs(const BoardSettings& settings = {});

  // `owner`: the object the handler calls into, which gives its commands
  // back before it goes (remove_commands_of), so that an OS that outlives it
  // never calls into it.
  void set_command(uint16_t code, Handler handler, const void* owner = nullptr);
  // What answers a command that no handler serves; when it gives nothing
  // the command is unknown (0x30001001), as without a fallback.
  void set_fallback(Handler handler, const void* owner = nullptr);
  // What serves a command now: its handler, else the fallback (may be
  // empty), so that a handler set over it can pass commands on.
  Handler handler_of(uint16_t code);
  // The commands whose handlers that owner set last are unknown again, and
  // its start hook goes.
  void remove_commands_of(const void* owner);
  // Called at every start of the OS (a freshly started OS knows nothing of
  // what the one before it was asked), one per owner.
  void set_start_hook(std::function<void()> hook, const void* owner);
  // At the next start the SCB shows state 3 with this status (0: state 2).
  void fail_start(uint32_t status);

  // A board keeps its OS, and what the host loaded on it, until it is reset
  // or switched off, whichever process loaded it; here a board lives in one
  // process, so what outlives the process is kept in `file` (a path of this
  // machine): each start writes it afresh with the entry and the bridge's
  // interrupt control, each command of a kept code that succeeds is added
  // to it, a reset empties it. Called as the board is made: when the file
  // holds a start, the OS is started on that board again and the kept
  // commands are served again, without answers (true); a file that is
  // missing, empty or holds no start leaves the board in its PROM, and a
  // line that does not read ends what is served again.
  bool keep_loads_in(Board& board, const std::string& file);
  // Commands of this code that succeed are kept (keep_loads_in). Kept from
  // the start: the border (5), the general memory kept free (6), announce
  // (8), delete (9) and start as a task (16); the host's own allocations
  // are not, so what the tasks take from the heap stays theirs.
  void keep_code(uint16_t code);

  // The board's side.
  void started(Board& board, uint32_t entry) override;
  void doorbell(Board& board) override;
  void reset(Board& board) override;

  // Commands taken and not yet answered, in the order taken.
  std::vector<OsCommand> held();
  // The commands taken, in order: every one, up to the last kTakenKept.
  static constexpr size_t kTakenKept = 4096;
  std::vector<OsCommand> taken();
  // Answers a kept command; false when no kept command has the sequence.
  bool answer(Board& board, uint32_t sequence, const OsAnswer& answer);
  // Posts an answer with any tag (one the host never sent included).
  void post(Board& board, const uint8_t tag[8], const OsAnswer& answer);
  // Sends the host a request through the kept host channel command (the
  // request's bytes as the host reads them); false when none is kept.
  bool host_request(Board& board, const std::vector<uint8_t>& request);
  // From now on answers are kept and posted in a random order (one each
  // time the host rings), seeded for repeatable runs.
  void shuffle_answers(uint32_t seed);
  // Sets the SCB state word and status dword.
  void set_state(Board& board, uint16_t state, uint32_t status);
  // The objects announced and not deleted, by id.
  std::map<uint32_t, LoadedObject> objects();
  // The objects started as tasks (16) and not deleted since, by id.
  std::map<uint32_t, StartedTask> started_tasks();
  // The border value of the last SETBORDER (5) and the bytes of general
  // memory the last MINGEN (6) keeps free, since the OS started.
  uint32_t border();
  uint32_t general_minimum();
  // The same for handlers, which run with the OS's lock held.
  const std::map<uint32_t, LoadedObject>& objects_held() const { return objects_; }
  // Board memory blocks handed out and not released (address -> bytes).
  std::map<uint32_t, uint32_t> allocations();
  // Board memory for the board's own tasks, from the heap the host's
  // commands 1, 2 and 4 use (so the host may release what a task hands it):
  // the address, 0 when nothing fits or bytes is 0. Callable from handlers.
  uint32_t allocate(uint32_t bytes);
  bool release(uint32_t address);
  // True when [address, address + bytes) lies inside one block handed out.
  bool holds(uint32_t address, uint32_t bytes);
  // Bytes of the heap not handed out.
  uint32_t free_bytes();
  // Where the HCB and HRB are since the last start.
  uint32_t hcb() { return hcb_; }
  uint32_t hrb() { return hrb_; }
  // The board's own work runs on the host's threads here (inside the
  // doorbell it rings); once metered, the CPU time of that work is summed:
  // commands taken and served, answers posted, not the host's interrupt
  // handling that follows on the same thread, with the meter's own clock
  // reads. Nanoseconds since metering began.
  void meter_work(bool on);
  bool metered() const { return metered_.load(); }
  uint64_t work_nanoseconds() const { return work_ns_.load(); }
  // Work done outside the OS's own scopes (setting the board's scanner up),
  // added while metered.
  void add_work_time(uint64_t nanoseconds);
  // The part of that work spent coding pages (the compress task's coders),
  // which the tasks add while metered.
  void add_coding_time(uint64_t nanoseconds);
  uint64_t coding_nanoseconds() const { return coding_ns_.load(); }

 private:
  struct Outgoing {
    uint8_t tag[8];
    OsAnswer answer;
  };
  void install_commands();
  void install_object_commands();
  bool image_blocks_valid(Board& board);
  void lay_out_blocks(Board& board);
  std::optional<OsAnswer> serve_locked(const OsCommand& command);
  uint32_t allocate_locked(uint32_t bytes);
  bool release_locked(uint32_t address);
  uint64_t heap_start() const;
  uint32_t heap_bytes() const;  // the heap's whole size
  bool take_command_locked(Board& board);
  void keep_locked(const OsCommand& command);
  void write_keep_file_locked(const std::string& text);
  bool pump_locked(Board& board);
  void queue_locked(const uint8_t tag[8], const OsAnswer& answer);

  BoardSettings settings_;
  // Recursive: handlers run with it held and may call allocate() and the like.
  std::recursive_mutex mutex_;
  std::map<uint16_t, Handler> commands_;
  std::map<uint16_t, const void*> owners_;  // of the handlers set with an owner
  std::map<const void*, std::function<void()>> start_hooks_;
  std::vector<OsCommand> held_;
  std::deque<OsCommand> taken_;  // a long run keeps only the last kTakenKept
  std::deque<Outgoing> outbox_;
  std::vector<Outgoing> shuffled_;
  bool shuffle_ = false;
  uint64_t random_ = 0;
  std::map<uint32_t, uint32_t> allocations_;  // board address -> bytes
  // The heap from its start up to here is taken by allocations with no gap
  // between them: the first fit is looked for above it.
  uint64_t packed_to_ = 0;
  std::map<uint32_t, LoadedObject> objects_;
  std::map<uint32_t, StartedTask> started_;
  uint32_t border_ = 0;
  uint32_t general_minimum_ = 0;
  Handler fallback_;
  const void* fallback_owner_ = nullptr;
  std::atomic<uint32_t> hcb_{kHcb};
  std::atomic<uint32_t> hrb_{kHrb};
  uint32_t start_status_ = 0;
  bool running_ = false;
  std::string keep_file_;
  std::set<uint16_t> kept_codes_;
  bool resuming_ = false;
  std::atomic<bool> metered_{false};
  std::atomic<uint64_t> work_ns_{0};
  std::atomic<uint64_t> coding_ns_{0};
  std::atomic<uint64_t> clock_read_ns_{0};  // what the meter's reads cost, added a scope
  friend class WorkMeter;
};

// A little-endian dword of answer or request bytes.
void put_dword(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

}  // namespace acbboard
