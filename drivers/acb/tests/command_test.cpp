// Command blocks through the driver to the board OS stand-in, the board OS
// control through the boot PROM, and the host command channel, all from
// user mode through CreateFileA and DeviceIoControl.

#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "acbboard/board_os.h"
#include "acbboard/parallel_port.h"
#include "coffwrite/coff_writer.h"
#include "driver_fixture.h"
#include "win/clock.h"
#include "win/testing.h"

namespace acbtest {
namespace {

using acbboard::OsAnswer;
using acbboard::OsCommand;

constexpr WORD kClass = 346;
constexpr WORD kHeld = 200;  // a command the board keeps until the test answers it
constexpr WORD kEcho = 201;  // answered at once with its parameters, each byte plus 1

// The board keeps the host channel and the held command; counts its resets.
class TestOs : public acbboard::StandInOs {
 public:
  explicit TestOs(const acbboard::BoardSettings& s) : StandInOs(s) {
    set_command(kHeld, [](const OsCommand&) -> std::optional<OsAnswer> { return std::nullopt; });
    set_command(kEcho, [](const OsCommand& c) -> std::optional<OsAnswer> {
      OsAnswer a;
      a.data = c.parameters;
      for (uint8_t& b : a.data) ++b;
      return a;
    });
  }
  void reset(acbboard::Board& b) override {
    ++resets;
    StandInOs::reset(b);
  }
  std::atomic<int> resets{0};
  std::vector<OsCommand> taken_with(WORD code) {
    std::vector<OsCommand> out;
    for (const OsCommand& c : taken())
      if (c.code == code) out.push_back(c);
    return out;
  }
};

// A command block in the caller's memory: head, parameters, answer.
struct Block {
  alignas(8) uint8_t bytes[256] = {};
  Block(WORD command, WORD flags, std::vector<uint8_t> parameters = {}) {
    head().pcbClass = kClass;
    head().command = command;
    head().flags = flags;
    head().parameterBytes = static_cast<WORD>(parameters.size());
    if (!parameters.empty()) std::memcpy(bytes + 40, parameters.data(), parameters.size());
  }
  AcbPcbHead& head() { return *reinterpret_cast<AcbPcbHead*>(bytes); }
  uint32_t dword(size_t offset) const {
    uint32_t v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
  }
};

std::vector<uint8_t> dword_bytes(uint32_t v) {
  std::vector<uint8_t> out(4);
  std::memcpy(out.data(), &v, 4);
  return out;
}

// Spins (yielding) until the condition holds; bounded in rounds, not time.
template <typename Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 5'000'000; ++i) {
    if (condition()) return true;
    std::this_thread::yield();
  }
  return condition();
}

class CommandTest : public DriverTest {
 public:
  void TearDown() override {
    DriverTest::TearDown();
    zwin_test_clock_release();
  }
  // Boards with the stand-in OS, opened and the OS initialised.
  void start(std::vector<zwin::kernel::pci::SlotConfig> slots = {board_slot()}) {
    boards(slots);
    for (size_t i = 0; i < slots.size(); ++i) {
      acbboard::Board& b = board(static_cast<int>(i) + 1);
      auto os = std::make_shared<TestOs>(b.settings());
      b.set_os(os);
      os_.push_back(os);
      HANDLE h = open("acb" + std::to_string(i + 1));
      ASSERT_NE(h, INVALID_HANDLE_VALUE);
      h_.push_back(h);
    }
  }
  // As the board access library brings a board up: back to the PROM (which
  // enables the bridge's interrupts), then the OS.
  void bring_up(int n = 0) {
    ASSERT_EQ(os_control(IOCTL_ACB_RESET_ACBOS, n), 0u);
    ASSERT_EQ(os_control(IOCTL_ACB_INIT_ACBOS, n), 0u);
  }
  void start_running() {
    start();
    bring_up();
  }
  DWORD os_control(DWORD code, int n = 0) {
    DWORD block = kUntouched;
    EXPECT_TRUE(control(h_[n], code, block));
    return block;
  }
  DWORD pcb(DWORD code, Block* b, DWORD timeout = 0, int n = 0) {
    DWORD status = kUntouched;
    AcbPcbBlock block{&status, b != nullptr ? b->bytes : nullptr, timeout};
    EXPECT_TRUE(control(h_[n], code, block));
    return status;
  }
  TestOs& os(int n = 0) { return *os_[n]; }
  uint16_t hrb_pending(int slot = 1) { return board(slot).read16(acbboard::kHrb + acbboard::kHrbPending); }

  std::vector<std::shared_ptr<TestOs>> os_;
  std::vector<HANDLE> h_;
};

// --- Board OS control.

TEST_F(CommandTest, InitStartsTheOsThroughThePromMailbox) {
  start();
  EXPECT_EQ(os_control(IOCTL_ACB_VERIFY_SCB), ACB_STATUS_BAD_SCB_MARK);
  EXPECT_EQ(os_control(IOCTL_ACB_INIT_ACBOS), 0u);
  EXPECT_FALSE(board().prom_running());
  EXPECT_EQ(os_control(IOCTL_ACB_VERIFY_SCB), 0u);
}

TEST_F(CommandTest, InitReportsTheStatusOfAnOsThatFailsToStart) {
  start();
  os().fail_start(0x30005555);
  EXPECT_EQ(os_control(IOCTL_ACB_INIT_ACBOS), 0x30005555u);
}

TEST_F(CommandTest, ResetOfABoardInItsPromDoesNoBridgeReset) {
  start();  // the PROM runs: its heartbeat moves
  EXPECT_EQ(os_control(IOCTL_ACB_RESET_ACBOS), 0u);
  EXPECT_EQ(os().resets, 0);
  // A running OS has stopped the heartbeat: the bridge is reset and the PROM
  // comes back.
  ASSERT_EQ(os_control(IOCTL_ACB_INIT_ACBOS), 0u);
  EXPECT_EQ(os_control(IOCTL_ACB_RESET_ACBOS), 0u);
  EXPECT_EQ(os().resets, 1);
  EXPECT_TRUE(board().prom_running());
  EXPECT_EQ(os_control(IOCTL_ACB_VERIFY_SCB), ACB_STATUS_BAD_SCB_MARK);  // the SCB was invalidated
}

TEST_F(CommandTest, ResetOfABoardWhoseHeartbeatStandsStill) {
  zwin_test_clock_set(0);
  auto slot = board_slot();
  slot.properties["StillHeartbeat"] = "1";
  start({slot});
  EXPECT_EQ(os_control(IOCTL_ACB_RESET_ACBOS), 0x4000101Au);
  EXPECT_EQ(os().resets, 1);
}

// Clear memory waits for the PROM as long as the memory figure B gives:
// 0x2000000 bytes are 64 ticks of 50,000 polls of 10 microseconds.
TEST_F(CommandTest, ClearMemoryWaitsSixtyFourTicksForAHungProm) {
  zwin_test_clock_set(0);
  auto slot = board_slot();
  slot.properties["PromHung"] = "1";
  start({slot});
  uint64_t before = zwin::clock::now_us();
  EXPECT_EQ(os_control(IOCTL_ACB_CLEAR_MEMORY), 0x4000101Bu);
  uint64_t waited = zwin::clock::now_us() - before;
  EXPECT_GE(waited, 64u * 500'000);
  EXPECT_LT(waited, 66u * 500'000);
}

TEST_F(CommandTest, ClearMemoryClearsAndLeavesTheBoardInItsProm) {
  start_running();
  board().write32(0x00200000, 0x12345678);
  EXPECT_EQ(os_control(IOCTL_ACB_CLEAR_MEMORY), 0u);
  EXPECT_EQ(board().read32(0x00200000), 0u);
  EXPECT_TRUE(board().prom_running());
}

TEST_F(CommandTest, StartWithABadPromMark) {
  auto slot = board_slot();
  slot.properties["BadPromMark"] = "1";
  start({slot});
  EXPECT_EQ(os_control(IOCTL_ACB_START_ACBOS), 0x4000101Au);
  EXPECT_TRUE(board().prom_running());
}

// --- Command blocks.

TEST_F(CommandTest, ExecuteWithWaitFillsTheBlock) {
  start_running();
  Block b(acbboard::kCmdAllocate, ACB_PCB_FLAG_WAIT, dword_bytes(0x1000));
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b, 3), 0u);
  EXPECT_EQ(b.head().done, 1);
  EXPECT_EQ(b.head().answerStatus, 0u);
  EXPECT_EQ(b.head().answerBytes, 4);
  EXPECT_NE(b.head().flags & ACB_PCB_FLAG_INTERRUPT, 0);  // the board answers by interrupt
  uint32_t address = b.dword(44);  // the answer after the 4 parameter bytes
  EXPECT_GE(address, board().settings().first_free);
  // The host channel went first, so this block has the second sequence number.
  std::vector<OsCommand> taken = os().taken();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].code, acbboard::kCmdHostChannel);
  EXPECT_EQ(taken[1].code, acbboard::kCmdAllocate);
  EXPECT_EQ(taken[1].parameter(0), 0x1000u);
  EXPECT_EQ(b.head().sequence, taken[1].sequence);
  EXPECT_EQ(taken[1].sequence, taken[0].sequence + 1);
  // A failed command's status comes back with done set.
  Block release(acbboard::kCmdRelease, ACB_PCB_FLAG_WAIT, dword_bytes(0x777));
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &release), acbboard::kOsBadParameter);
  EXPECT_EQ(release.head().done, 1);
}

TEST_F(CommandTest, SequenceNumbersWrapToZero) {
  start_running();
  Block first(kEcho, ACB_PCB_FLAG_WAIT);
  ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &first), 0u);
  board().write32(acbboard::kHcb + acbboard::kHcbSequence, 0x7FFFFFFF);
  Block b(kEcho, ACB_PCB_FLAG_WAIT, {1, 2});
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b), 0u);
  EXPECT_EQ(b.head().sequence, 0u);
  EXPECT_EQ(b.bytes[42], 2);
  EXPECT_EQ(b.bytes[43], 3);
}

TEST_F(CommandTest, ExecuteNeedsStateTwoAndIssuesNothingElse) {
  start_running();
  os().set_state(board(), 3, 0x30001234);
  Block b(kEcho, ACB_PCB_FLAG_WAIT);
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b), ACB_STATUS_OS_NOT_RUNNING);
  EXPECT_TRUE(os().taken().empty());
}

TEST_F(CommandTest, BadParameterCounts) {
  start_running();
  // More than the 192 bytes a block can carry: refused, nothing latched.
  Block big(kEcho, ACB_PCB_FLAG_WAIT);
  big.head().parameterBytes = 194;
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &big), ACB_STATUS_BAD_CALLER_MEMORY);
  Block ok(kEcho, ACB_PCB_FLAG_WAIT, {7, 7});
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &ok), 0u);
  // An odd count fails the board until it is reset.
  Block odd(kEcho, ACB_PCB_FLAG_WAIT, {1, 2, 3});
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &odd), ACB_STATUS_ODD_COUNT);
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &ok), ACB_STATUS_ODD_COUNT);
  ASSERT_EQ(os_control(IOCTL_ACB_RESET_ACBOS), 0u);
  ASSERT_EQ(os_control(IOCTL_ACB_INIT_ACBOS), 0u);
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &ok), 0u);
}

// The head is the caller's, its parameters lie on a page the caller cannot
// read: the request fails with 0x40001001 instead of faulting, nothing
// reaches the board, and the board serves nothing more until it is reset.
TEST_F(CommandTest, UnreadableParametersFailTheBoard) {
  start_running();
  auto* pages = static_cast<uint8_t*>(mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(mprotect(pages + 4096, 4096, PROT_NONE), 0);
  Block b(kEcho, ACB_PCB_FLAG_WAIT, {1, 2, 3, 4});
  uint8_t* head = pages + 4096 - sizeof(AcbPcbHead);
  std::memcpy(head, b.bytes, sizeof(AcbPcbHead));
  DWORD status = kUntouched;
  AcbPcbBlock block{&status, head, 0};
  EXPECT_TRUE(control(h_[0], IOCTL_ACB_EXECUTE_PCB, block));
  EXPECT_EQ(status, ACB_STATUS_BAD_CALLER_MEMORY);
  EXPECT_TRUE(os().taken_with(kEcho).empty());
  Block ok(kEcho, ACB_PCB_FLAG_WAIT, {7, 7});
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &ok), ACB_STATUS_BAD_CALLER_MEMORY);
  EXPECT_TRUE(os().taken_with(kEcho).empty());
  munmap(pages, 8192);
}

TEST_F(CommandTest, UpdateCollectsAnAnswerThatCameLater) {
  start_running();
  Block b(kHeld, 0, {5, 6});
  ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b), 0u);
  EXPECT_EQ(b.head().done, 0);
  EXPECT_EQ(pcb(IOCTL_ACB_UPDATE_PCB, &b), 0u);
  EXPECT_EQ(b.head().done, 0);
  OsAnswer answer;
  answer.data = {9, 8, 7, 6};
  ASSERT_TRUE(os().answer(board(), b.head().sequence, answer));
  ASSERT_TRUE(eventually([&] { return hrb_pending() == 0; }));
  EXPECT_EQ(pcb(IOCTL_ACB_WAIT_ON_ANY_PCB, nullptr), 0u);
  EXPECT_EQ(pcb(IOCTL_ACB_UPDATE_PCB, &b), 0u);
  EXPECT_EQ(b.head().done, 1);
  EXPECT_EQ(b.bytes[42], 9);
  EXPECT_EQ(b.bytes[45], 6);
  // Collected, the thread has nothing outstanding.
  EXPECT_EQ(pcb(IOCTL_ACB_WAIT_ON_ANY_PCB, nullptr), ACB_STATUS_NO_OUTSTANDING_BLOCK);
}

TEST_F(CommandTest, AnswersOutOfOrder) {
  start_running();
  std::vector<Block> blocks;
  for (uint8_t i = 0; i < 5; ++i) blocks.emplace_back(kHeld, 0, std::vector<uint8_t>{i, 0});
  for (Block& b : blocks) ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b), 0u);
  for (int i : {3, 0, 4, 1, 2}) {
    OsAnswer a;
    a.data = {static_cast<uint8_t>(i * 10), 0};
    ASSERT_TRUE(os().answer(board(), blocks[i].head().sequence, a));
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pcb(IOCTL_ACB_WAIT_ON_PCB, &blocks[i], 5), 0u);
    EXPECT_EQ(blocks[i].bytes[42], i * 10);
  }
}

TEST_F(CommandTest, WaitThatEndsFirstWithdrawsTheBlock) {
  start_running();
  zwin_test_clock_set(0);
  Block b(kHeld, ACB_PCB_FLAG_WAIT);
  uint64_t before = zwin::clock::now_us();
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b, 300), 0x4000200Bu);
  uint64_t waited = zwin::clock::now_us() - before;
  EXPECT_GE(waited, 300'000'000u);
  EXPECT_LT(waited, 301'000'000u);
  EXPECT_EQ(b.head().done, 0);
  // The late answer is taken and dropped.
  ASSERT_TRUE(os().answer(board(), b.head().sequence, OsAnswer{}));
  ASSERT_TRUE(eventually([&] { return hrb_pending() == 0; }));
  // Withdrawing again is harmless.
  EXPECT_EQ(pcb(IOCTL_ACB_REMOVE_PCB, &b), 0u);
  EXPECT_EQ(pcb(IOCTL_ACB_REMOVE_PCB, &b), 0u);
  // Every holder but the host channel's is free again: 39 blocks go out, the
  // 40th finds none.
  std::vector<Block> blocks(40, Block(kHeld, 0));
  for (int i = 0; i < 39; ++i) ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &blocks[i]), 0u) << i;
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &blocks[39]), 0x4000100Au);
}

TEST_F(CommandTest, WaitWithoutTimeoutWaitsSixHundredSeconds) {
  start_running();
  zwin_test_clock_set(0);
  Block b(kHeld, ACB_PCB_FLAG_WAIT);
  uint64_t before = zwin::clock::now_us();
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b, 0), 0x4000200Bu);
  EXPECT_GE(zwin::clock::now_us() - before, 600'000'000u);
}

TEST_F(CommandTest, TheEleventhThreadFindsNoRecord) {
  start_running();
  std::vector<Block> blocks(11, Block(kHeld, 0));
  // Ten threads with a block out each, all alive at once.
  std::atomic<int> issued{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < 10; ++i) {
    threads.emplace_back([&, i] {
      EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &blocks[i]), 0u);
      ++issued;
      while (!done) std::this_thread::yield();
    });
  }
  ASSERT_TRUE(eventually([&] { return issued == 10; }));
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &blocks[10]), 0x4000100Au);
  // Blocks with the wait flag need no record.
  Block echo(kEcho, ACB_PCB_FLAG_WAIT);
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &echo), 0u);
  done = true;
  for (std::thread& t : threads) t.join();
}

TEST_F(CommandTest, WaitForAnyWakesForTheThreadsBlock) {
  start_running();
  Block b(kHeld, 0);
  ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b), 0u);
  std::atomic<DWORD> status{kUntouched};
  std::atomic<bool> waiting{false};
  std::thread waiter;
  {
    // This thread issued the block; a wait for any in it sees the answer.
    zwin::kernel::ThreadScope scope;
    std::thread answerer([&] {
      zwin::kernel::ThreadScope inner;
      ASSERT_TRUE(eventually([&] { return waiting.load(); }));
      os().answer(board(), b.head().sequence, OsAnswer{});
    });
    waiting = true;
    status = pcb(IOCTL_ACB_WAIT_ON_ANY_PCB, nullptr, 20);
    answerer.join();
  }
  EXPECT_EQ(status.load(), 0u);
  EXPECT_EQ(pcb(IOCTL_ACB_UPDATE_PCB, &b), 0u);
  EXPECT_EQ(b.head().done, 1);
}

TEST_F(CommandTest, ProtocolErrorsOfTheBoardLatch) {
  start_running();
  Block held(kHeld, ACB_PCB_FLAG_WAIT);
  std::thread waiter([&] { EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &held, 20), 0x40003009u); });
  {
    zwin::kernel::ThreadScope scope;
    ASSERT_TRUE(eventually([&] { return os().held().size() == 2; }));
    // An answer longer than a holder takes.
    OsAnswer a;
    a.length = 194;
    ASSERT_TRUE(os().answer(board(), os().held()[1].sequence, a));
  }
  waiter.join();
  Block b(kEcho, ACB_PCB_FLAG_WAIT);
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b), 0x40003009u);
}

TEST_F(CommandTest, AnAnswerWithAStrangeTagFailsTheBoard) {
  start_running();
  Block b(kEcho, ACB_PCB_FLAG_WAIT);
  ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b), 0u);
  uint8_t tag[8] = {41, 0, 0, 0};  // no holder has the number 41
  os().post(board(), tag, OsAnswer{});
  Block next(kEcho, ACB_PCB_FLAG_WAIT);
  ASSERT_TRUE(eventually([&] { return pcb(IOCTL_ACB_EXECUTE_PCB, &next) == 0x40003009u; }));
}

// --- The host command channel.

std::vector<uint8_t> print_request(uint32_t tag, uint16_t port, std::vector<uint8_t> text) {
  std::vector<uint8_t> r(10 + text.size());
  std::memcpy(r.data(), &tag, 4);
  r[4] = 0;  // code 0: print
  std::memcpy(r.data() + 6, &port, 2);
  uint16_t count = static_cast<uint16_t>(text.size());
  std::memcpy(r.data() + 8, &count, 2);
  if (!text.empty()) std::memcpy(r.data() + 10, text.data(), text.size());
  return r;
}

// The channel's reissues after the first: (tag, result) of each.
std::vector<std::pair<uint32_t, uint32_t>> results(TestOs& os) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (const OsCommand& c : os.taken_with(acbboard::kCmdHostChannel)) {
    if (c.parameters.size() >= 12 && c.parameters[0] == 1) out.emplace_back(c.parameter(4), c.parameter(8));
  }
  return out;
}

TEST_F(CommandTest, PrintRequestsReachTheParallelPort) {
  acbboard::ParallelPort port;
  start_running();
  Block b(kEcho, ACB_PCB_FLAG_WAIT);
  ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b), 0u);
  ASSERT_EQ(os().taken_with(acbboard::kCmdHostChannel).size(), 1u);
  EXPECT_EQ(os().taken_with(acbboard::kCmdHostChannel)[0].parameter(0), 0u);
  struct Case {
    uint32_t tag;
    uint16_t port;
    std::vector<uint8_t> text;
    uint32_t result;
  } cases[] = {
      {7, 0, {'a', 'b', 'c'}, 0},
      {8, 3, {'x'}, 0x30041011},                                   // no such port
      {9, 1, std::vector<uint8_t>(31, 'z'), 0x20001009},           // more than the block holds
      {10, 2, {}, 0},
  };
  size_t n = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(os().host_request(board(), print_request(c.tag, c.port, c.text)));
    ++n;
    ASSERT_TRUE(eventually([&] { return results(os()).size() == n; }));
    EXPECT_EQ(results(os()).back(), std::make_pair(c.tag, c.result)) << c.tag;
  }
  EXPECT_EQ(port.printed(), (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(port.strobes(), 3u);
  // A printer without paper.
  port.set_condition(acbboard::ParallelPort::Condition::kNoPaper);
  ASSERT_TRUE(os().host_request(board(), print_request(11, 0, {'q'})));
  ASSERT_TRUE(eventually([&] { return results(os()).size() == n + 1; }));
  EXPECT_EQ(results(os()).back().second, 0x30041014u);
}

// A board that answers the channel at once with a print request, and each
// reissue again: every request is served on the thread whose doorbell raised
// the interrupt while that thread still hands blocks to the board, and the
// execute that opened the channel returns.
TEST_F(CommandTest, RequestsAnsweredAtOnceAreServedWhileBlocksAreHandedOver) {
  acbboard::ParallelPort port;
  start_running();
  std::atomic<uint32_t> left{3};
  os().set_command(acbboard::kCmdHostChannel, [&](const OsCommand&) -> std::optional<OsAnswer> {
    if (left == 0) return std::nullopt;
    OsAnswer a;
    a.data = print_request(20 + left--, 0, {'n', 'm'});
    return a;
  });
  Block b(kEcho, ACB_PCB_FLAG_WAIT, {4, 5});
  ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b), 0u);
  EXPECT_EQ(b.bytes[42], 5);
  ASSERT_TRUE(eventually([&] { return results(os()).size() == 3; }));
  using Result = std::pair<uint32_t, uint32_t>;
  EXPECT_EQ(results(os()), (std::vector<Result>{{23, 0}, {22, 0}, {21, 0}}));
  EXPECT_EQ(port.printed(), (std::vector<uint8_t>{'n', 'm', 'n', 'm', 'n', 'm'}));
  EXPECT_EQ(os().held().size(), 1u);  // the last reissue stands
}

TEST_F(CommandTest, AnswerLongerThanTheChannelBlockIsRefused) {
  start_running();
  Block b(kEcho, ACB_PCB_FLAG_WAIT);
  ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b), 0u);
  std::vector<uint8_t> request = print_request(12, 0, {'a'});
  request.resize(60, 0);
  ASSERT_TRUE(os().host_request(board(), request));
  ASSERT_TRUE(eventually([&] { return results(os()).size() == 1; }));
  EXPECT_EQ(results(os()).back(), std::make_pair(12u, 0x20001009u));
}

TEST_F(CommandTest, RegisterAndWriteBetweenBoards) {
  start({board_slot(0, 59), board_slot(0, 60)});
  bring_up(0);
  bring_up(1);
  for (int n : {0, 1}) {
    Block b(kEcho, ACB_PCB_FLAG_WAIT);
    ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b, 0, n), 0u);
  }
  auto request = [](uint16_t code, int32_t slot, uint32_t value) {
    std::vector<uint8_t> r(12);
    r[4] = static_cast<uint8_t>(code);
    std::memcpy(r.data() + 8, &slot, 4);
    r.resize(16);
    std::memcpy(r.data() + 12, &value, 4);
    return r;
  };
  // Board 2 registers an address in slot 1; board 1 writes a value there.
  ASSERT_TRUE(os(1).host_request(board(2), request(3, 1, 0x00300000)));
  ASSERT_TRUE(eventually([&] { return results(os(1)).size() == 1; }));
  ASSERT_TRUE(os(0).host_request(board(1), request(2, 1, 0xCAFEF00D)));
  ASSERT_TRUE(eventually([&] { return results(os(0)).size() == 1; }));
  EXPECT_EQ(board(2).read32(0x00300000), 0xCAFEF00Du);
  // Slot 4 does not exist, slot 2 was never registered.
  ASSERT_TRUE(os(0).host_request(board(1), request(3, 4, 0x00300000)));
  ASSERT_TRUE(eventually([&] { return results(os(0)).size() == 2; }));
  ASSERT_TRUE(os(0).host_request(board(1), request(2, 2, 1)));
  ASSERT_TRUE(eventually([&] { return results(os(0)).size() == 3; }));
  for (auto [tag, result] : results(os(0))) EXPECT_EQ(result, 0x20001009u);
}

TEST_F(CommandTest, CloseEndsTheChannelOnlyWhenIssued) {
  start_running();
  close(h_[0]);
  EXPECT_TRUE(os().taken_with(acbboard::kCmdEndHostChannel).empty());
  HANDLE h = open("acb1");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  h_[0] = h;
  Block b(kEcho, ACB_PCB_FLAG_WAIT);
  ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b), 0u);
  uint32_t channel = os().taken_with(acbboard::kCmdHostChannel)[0].sequence;
  close(h_[0]);
  auto ends = os().taken_with(acbboard::kCmdEndHostChannel);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].parameter(0), channel);
  EXPECT_TRUE(os().held().empty());
  // The next open issues the channel again with its first block.
  h_[0] = open("acb1");
  Block again(kEcho, ACB_PCB_FLAG_WAIT);
  ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &again), 0u);
  EXPECT_EQ(os().taken_with(acbboard::kCmdHostChannel).size(), 2u);
}

// --- Many threads on two boards, answered in random order.

TEST_F(CommandTest, ManyThreadsOnTwoBoards) {
  start({board_slot(0, 59), board_slot(0, 60)});
  for (int n : {0, 1}) {
    bring_up(n);
    os(n).shuffle_answers(1234 + n);
  }
  constexpr int kThreads = 8;
  constexpr int kRounds = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        int n = (t + r) % 2;
        uint8_t x = static_cast<uint8_t>(t * 16 + r);
        Block b(kEcho, (r % 3 == 0) ? 0 : ACB_PCB_FLAG_WAIT, {x, static_cast<uint8_t>(n)});
        if (pcb(IOCTL_ACB_EXECUTE_PCB, &b, 60, n) != 0) ++failures;
        if (!(b.head().flags & ACB_PCB_FLAG_WAIT)) {
          if (pcb(IOCTL_ACB_WAIT_ON_PCB, &b, 60, n) != 0) ++failures;
        }
        if (b.head().done != 1 || b.bytes[42] != static_cast<uint8_t>(x + 1) || b.bytes[43] != n + 1) ++failures;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

// --- Loaded objects and OS images.

std::vector<uint8_t> announce_parameters(uint32_t id, uint16_t first, uint16_t second, uint32_t address, uint32_t entry,
                                         uint32_t size) {
  std::vector<uint8_t> p(32, 0);
  std::memcpy(p.data(), &id, 4);
  std::memcpy(p.data() + 4, &first, 2);
  std::memcpy(p.data() + 6, &second, 2);
  std::memcpy(p.data() + 8, &address, 4);
  std::memcpy(p.data() + 12, &entry, 4);
  std::memcpy(p.data() + 16, &size, 4);
  return p;
}

TEST_F(CommandTest, ObjectsAreAnnouncedLookedUpAndDeleted) {
  start_running();
  Block alloc(acbboard::kCmdAllocate, ACB_PCB_FLAG_WAIT, dword_bytes(0x400));
  ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &alloc), 0u);
  uint32_t address = alloc.dword(44);
  Block announce(acbboard::kCmdAnnounce, ACB_PCB_FLAG_WAIT, announce_parameters(77, 3, 4, address, address + 8, 0x3F0));
  ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &announce), 0u);
  std::map<uint32_t, acbboard::LoadedObject> objects = os().objects();
  ASSERT_EQ(objects.count(77), 1u);
  EXPECT_EQ(objects[77].first, 3);
  EXPECT_EQ(objects[77].second, 4);
  EXPECT_EQ(objects[77].entry, address + 8);

  struct Query {
    uint32_t id;
    bool exists;
  };
  for (Query q : {Query{77, true}, Query{78, false}}) {
    Block look(acbboard::kCmdQueryFile, ACB_PCB_FLAG_WAIT, dword_bytes(q.id));
    ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &look), 0u);
    // The answer follows the 4 parameter bytes: exists at 0, address at 12, length at 20.
    EXPECT_EQ(look.bytes[44] != 0 || look.bytes[45] != 0, q.exists) << q.id;
    EXPECT_EQ(look.dword(44 + 12), q.exists ? address : 0u) << q.id;
    EXPECT_EQ(look.dword(44 + 20), q.exists ? 0x3F0u : 0u) << q.id;
  }

  // Deleting gives the object's memory back; a second delete finds nothing.
  std::vector<uint8_t> del = dword_bytes(77);
  del.resize(12);
  del[4] = 1;
  Block remove(acbboard::kCmdDeleteFile, ACB_PCB_FLAG_WAIT, del);
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &remove), 0u);
  EXPECT_TRUE(os().objects().empty());
  EXPECT_EQ(os().allocations().count(address), 0u);
  Block again(acbboard::kCmdDeleteFile, ACB_PCB_FLAG_WAIT, del);
  EXPECT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &again), acbboard::kOsNoMemoryFile);
}

// An OS image the host loaded carries its SCB, options block, HCB and HRB;
// once started the OS serves from the blocks its SCB names.
TEST_F(CommandTest, AnOsImageServesFromTheBlocksItCarries) {
  start();
  ASSERT_EQ(os_control(IOCTL_ACB_RESET_ACBOS), 0u);
  coffwrite::Object image = coffwrite::os_image(0x0203);
  const coffwrite::Section& blocks = image.sections[5];
  board().write_bytes(blocks.virtual_address, blocks.data.data(), blocks.data.size());
  EXPECT_EQ(os_control(IOCTL_ACB_VERIFY_SCB), 0u);  // loaded, not yet started
  ASSERT_EQ(os_control(IOCTL_ACB_INIT_ACBOS), 0u);
  coffwrite::OsImageLayout layout;
  EXPECT_EQ(os().hcb(), layout.hcb);
  EXPECT_EQ(os().hrb(), layout.hrb);
  EXPECT_EQ(board().read16(layout.scb + 2), 0x0203);  // the version the image carries
  Block b(kEcho, ACB_PCB_FLAG_WAIT, {1, 2});
  ASSERT_EQ(pcb(IOCTL_ACB_EXECUTE_PCB, &b), 0u);
  EXPECT_EQ(b.bytes[42], 2);
  EXPECT_EQ(board().read16(layout.hrb), acbboard::kHrbMarkValue);
  EXPECT_EQ(board().read16(acbboard::kHcb), 0u);  // the default blocks were never laid out
}

}  // namespace
}  // namespace acbtest
