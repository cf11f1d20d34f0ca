// The board on the kernel host's bus, driven by the toy driver through the
// HAL, as the board driver will drive it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>
#include <fstream>
#include <vector>

#include "acbboard/board.h"
#include "acbboard/board_os.h"
#include "toy_driver.h"
#include "win/clock.h"
#include "win/device.h"
#include "win/error.h"
#include "win/kernel/host.h"
#include "win/kernel/testing.h"
#include "win/path.h"
#include "win/testing.h"

namespace {

using namespace acbboard;
namespace kt = zwin::kernel::testing;

// Works the emulated board from the driver's side and from the board's own side and checks that
// the two views agree. A test describes a bus slot, loads the toy driver over it, then goes
// through the driver's mapped windows or straight to the Board object. Slot properties and flags
// have to be set before the load, since the board is made from them. Driver state and bus are
// global to the process, so teardown unloads and clears them. The last tests repeat that cycle
// inside one test to act out successive host processes sharing a state file.
zwin::kernel::pci::SlotConfig toy_slot() {
  zwin::kernel::pci::SlotConfig slot;
  slot.service = "toy";
  slot.latched = true;
  return slot;
}

// SetUp only registers the board model and the service. Each test loads for itself, because some
// must first change the slot or write a configuration file. The helpers are public so that the
// plain function pointers in the fault table can reach them through a BoardTest reference.
class BoardTest : public testing::Test {
 public:
  void SetUp() override {
    register_board_model();
    zwin::kernel::register_service("toy", "", toy::DriverEntry, "toy");
  }
  // The toy driver goes with the test's board, so the next test loads it
  // afresh over its own (the suite also runs as one process).
  void TearDown() override {
    // The state is cleared after the unload, so whatever the driver records on its way out is
    // wiped as well.
    zwin::kernel::unload_service("toy");
    toy::state() = {};
    zwin::kernel::testing::forget_bus_configuration();
    zwin::kernel::testing::clear_faults();
  }

  // Loads the toy driver over one board.
  void load(zwin::kernel::pci::SlotConfig slot = toy_slot()) {
    zwin::kernel::configure_bus({slot});
    ASSERT_EQ(zwin::kernel::load_service("toy"), STATUS_SUCCESS);
  }

  // Looks the board up in slot 1 on every call. Do not keep the reference over a reload, which
  // puts another board there.
  Board& board() { return static_cast<Board&>(*zwin::kernel::bus_device(1)); }
  toy::State& s() { return toy::state(); }
  // Offsets are in bytes while the mapped pointer counts 4-byte registers, hence the division:
  // offset 0x40 is element 0x10.
  ULONG reg(uint32_t offset) { return READ_REGISTER_ULONG(s().registers + offset / 4); }
  void set_reg(uint32_t offset, ULONG value) { WRITE_REGISTER_ULONG(s().registers + offset / 4, value); }
  // Drops the top four address bits, then turns bytes into cells: 0x40000400 becomes 0x400 and so
  // element 0x100.
  volatile ULONG* cell(uint32_t board_address) { return s().memory + (board_address & 0x0FFFFFFF) / 4; }
  // The board's cells are big-endian and the host is not. The same swap serves for reading and for
  // writing.
  uint32_t be(ULONG raw) { return __builtin_bswap32(raw); }

  // Arguments go in as consecutive words before the command word, because writing the command is
  // what sets the PROM to work. Callers look at the result straight afterwards, without waiting.
  void prom_command(uint32_t command, std::initializer_list<uint32_t> args) {
    uint32_t at = kPromArguments;
    for (uint32_t arg : args) {
      WRITE_REGISTER_ULONG(cell(at), be(arg));
      at += 4;
    }
    WRITE_REGISTER_ULONG(cell(kPromCommand), be(command));
  }
};

TEST_F(BoardTest, StartGetsWindowsByTheirSizeAndTheInterrupt) {
  load();
  const toy::Resources& r = s().resources;
  // The two windows are told apart by length: the one below 0x400000 bytes has to end up as the
  // registers, the one of at least that size as the memory. The vector and level expected below
  // are the slot's defaults, as toy_slot sets neither.
  EXPECT_LT(r.register_length, 0x400000u);
  EXPECT_GE(r.memory_length, 0x400000u);
  EXPECT_EQ(r.vector, 59u);
  EXPECT_EQ(r.level, 11);
  EXPECT_EQ(r.affinity, 1u);
  EXPECT_TRUE(r.latched);
  EXPECT_EQ(static_cast<uint64_t>(r.register_physical.QuadPart), zwin::kernel::bus_bar_address(1, 0));
  EXPECT_EQ((std::vector<std::string>{"add", "start"}), s().events);
}

// A person configures the bus in "kernel.ini" in the Windows directory.
TEST_F(BoardTest, TheBusComesFromTheFile) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the service is loaded and the bus read from it. load() is not used here, since it would
  // configure the bus itself.
  std::ofstream(zwin::native_path("C:\\WINDOWS\\kernel.ini"))
      << "[Slot1]\nService=toy\nVector=0x3C\nLatched=0\nPromKind=1\nMemorySize=0x800000\n"
      << "[Slot2]\nService=other\n";
  ASSERT_EQ(zwin::kernel::load_service("toy"), STATUS_SUCCESS);
  EXPECT_EQ(s().resources.vector, 0x3Cu);
  EXPECT_FALSE(s().resources.latched);
  EXPECT_EQ(board().settings().prom_kind, 1);
  EXPECT_EQ(board().settings().memory_size, 0x800000u);
  EXPECT_EQ((std::vector<std::string>{"add", "start"}), s().events);  // slot 2 is another service's
  // Slot 2 gets its device although no driver was registered for its service; slot 3 is not in the
  // file and has none.
  ASSERT_NE(zwin::kernel::bus_device(2), nullptr);
  EXPECT_EQ(zwin::kernel::bus_device(3), nullptr);
}

TEST_F(BoardTest, DoorbellInterruptRunsTheServiceRoutineThenTheDpc) {
  load();
  board().raise_doorbell(1);
  // The DPC ran on the interrupted thread, at dispatch level, before the
  // access that raised the interrupt returned.
  EXPECT_EQ(s().dpc_count, 1);
  EXPECT_EQ(s().dpc_thread, KeGetCurrentThread());
  EXPECT_EQ(s().dpc_irql, DISPATCH_LEVEL);
  EXPECT_EQ(KeGetCurrentIrql(), PASSIVE_LEVEL);
  // A negative time is relative and counts units of 100 ns, so this allows up to 5 seconds. The
  // DPC has already run, so the wait should end at once.
  LARGE_INTEGER wait{.QuadPart = -10'000'000LL * 5};
  ASSERT_EQ(KeWaitForSingleObject(&s().dpc_ran, Executive, KernelMode, FALSE, &wait), STATUS_SUCCESS);
  EXPECT_EQ(s().isr_claimed, 1);
  EXPECT_EQ(s().doorbell_after_isr, 0u);  // writing 1 cleared bit 0
  EXPECT_EQ((std::vector<std::string>{"add", "start", "isr-mine", "dpc"}), s().events);
  // A doorbell while the bridge's doorbell interrupt is off raises nothing.
  set_reg(kInterruptControl, 0);
  board().raise_doorbell(1);
  // The doorbell bit itself is still set and stays so, because no service routine ran to clear it;
  // the claim count remains at 1.
  EXPECT_EQ(reg(kLocalToPciDoorbell) & 1, 1u);
  EXPECT_EQ(s().isr_claimed, 1);
}

TEST_F(BoardTest, MemoryWindowIsBigEndianCells) {
  load();
  // Address 0x402 is the second half of the cell at 0x400, so the two bytes must show up as bytes
  // 2 and 3 of the raw value, high byte first.
  board().write16(0x40000402, 0xBEEF);
  ULONG raw = READ_REGISTER_ULONG(cell(0x40000400));
  uint8_t bytes[4];
  std::memcpy(bytes, &raw, 4);
  EXPECT_EQ(bytes[2], 0xBE);
  EXPECT_EQ(bytes[3], 0xEF);
  // The top four bits select nothing.
  EXPECT_EQ(READ_REGISTER_ULONG(cell(0x00000400)), raw);
  // The opposite direction: a swapped value written through the window reads as the plain number
  // on the board's side, here also without the address's top bits.
  WRITE_REGISTER_ULONG(cell(0x40100000), be(0x12345678));
  EXPECT_EQ(board().read32(0x00100000), 0x12345678u);
}

TEST_F(BoardTest, PlainDereferenceOfAWindowFaults) {
  load();
  // The windows may only be reached through the register access functions. The dereference runs in
  // the death test's child process, so the crash does not take the suite with it.
  EXPECT_DEATH({ (void)*s().registers; }, "");
}

TEST_F(BoardTest, SoftwareResetSetsMailboxZeroAgain) {
  load();
  EXPECT_EQ(reg(kMailbox0) & 1, 1u);
  // Mailbox 0 is cleared by hand first, so the ready bit seen at the end can only come from the
  // reset. It must stay 0 while the reset bit is held and return once the bit is let go.
  ULONG control = reg(kControl);
  set_reg(kMailbox0, 0);
  set_reg(kControl, control | kSoftwareReset);
  EXPECT_EQ(reg(kMailbox0) & 1, 0u);
  set_reg(kControl, control);
  EXPECT_EQ(reg(kMailbox0) & 1, 1u);
}

TEST_F(BoardTest, PromAreaStaticRecordAndHeartbeat) {
  load();
  EXPECT_EQ(be(READ_REGISTER_ULONG(cell(kPromArea))) >> 16, kPromMark);
  EXPECT_EQ(be(READ_REGISTER_ULONG(cell(kStaticProm))), kStaticPromMark);
  EXPECT_EQ(be(READ_REGISTER_ULONG(cell(kStaticProm + 20))) >> 16, 0u);  // kind 0
  // Two reads with nothing between them must differ while the PROM runs. Once command 1 has
  // started the OS, two such reads must agree, which is how the end of the PROM's heartbeat shows.
  uint32_t first = be(READ_REGISTER_ULONG(cell(kPromArea + 28)));
  uint32_t second = be(READ_REGISTER_ULONG(cell(kPromArea + 28)));
  EXPECT_NE(first, second);
  prom_command(1, {0x140004, 0, 0, 0});
  EXPECT_EQ(be(READ_REGISTER_ULONG(cell(kPromCommand))), 0u);
  uint32_t stopped = be(READ_REGISTER_ULONG(cell(kPromArea + 28)));
  EXPECT_EQ(be(READ_REGISTER_ULONG(cell(kPromArea + 28))), stopped);
}

TEST_F(BoardTest, PromClearMemoryCompletesWithOne) {
  load();
  board().write32(0x40100000, 0xDEADBEEF);
  // The offset 0x1FFFFFC is 0x2000000 - 4, the last word of 32 MB, so both ends of the cleared
  // range are checked.
  board().write32(0x40100000 + 0x1FFFFFC, 0xCAFEF00D);
  prom_command(2, {0, 0, 0, 0});
  EXPECT_EQ(be(READ_REGISTER_ULONG(cell(kPromCommand))), 0u);
  EXPECT_EQ(be(READ_REGISTER_ULONG(cell(kPromCompletion))) >> 16, 1u);
  EXPECT_EQ(board().read32(0x40100000), 0u);
  EXPECT_EQ(board().read32(0x40100000 + 0x1FFFFFC), 0u);
}

TEST_F(BoardTest, PromMemoryTestFindsAStuckBit) {
  // The stuck bit is in the word at 0x100000. The first case starts 0x100 bytes above it and
  // passes, the second starts right on it and fails, and the third is turned down for its start
  // address.
  auto slot = toy_slot();
  slot.properties["StuckBitAddress"] = "0x100000";
  load(slot);
  struct Case {
    uint32_t start, words, completion, result;
  } cases[] = {{0x40100100, 0x800, 1, 0}, {0x40100000, 0x100, 0, kMemoryTestFailed}, {0x40000000, 4, 0, kPromBadArgument}};
  for (const Case& c : cases) {
    prom_command(5, {c.start, c.words, 0x5392, 1});
    EXPECT_EQ(be(READ_REGISTER_ULONG(cell(kPromCompletion))) >> 16, c.completion) << c.start;
    EXPECT_EQ(be(READ_REGISTER_ULONG(cell(kPromResult))), c.result) << c.start;
  }
  // Reported without the top four bits. The third case ran after the failure, so this also shows
  // that a refused test leaves the address in place.
  EXPECT_EQ(board().read32(kPromArea + 68), 0x100000u);  // the failing word's address
}

TEST_F(BoardTest, DmaListLandsInALockedCallerBuffer) {
  load();
  const uint32_t source = 0x40200000;
  std::vector<uint8_t> pattern(3 * 4096);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + 3);
  board().write_bytes(source, pattern.data(), pattern.size());
  // One page more than needed, so that three whole pages fit wherever the vector starts. If it is
  // already aligned, the expression below skips a full 4096 bytes and the three pages end exactly
  // at the vector's end.
  std::vector<uint8_t> host(4 * 4096, 0);
  uint8_t* target = host.data() + (4096 - (reinterpret_cast<uintptr_t>(host.data()) & 4095));  // page aligned
  // The list stops 8 bytes short of the third page's end; the bytes behind it show later whether
  // the engine wrote too far.
  PMDL mdl = IoAllocateMdl(target, 3 * 4096 - 8, FALSE, FALSE, nullptr);
  ASSERT_NE(mdl, nullptr);
  MmProbeAndLockPages(mdl, UserMode, IoWriteAccess);
  // One descriptor per page: the pages are not contiguous.
  uint32_t list = reg(kMailbox1);
  ASSERT_EQ(list, kDmaList);
  // Each descriptor is four words: the host's physical address, the board address, the byte count,
  // and the next descriptor's address with flags in its low bits. Entries are 16 bytes apart,
  // which leaves those four bits free. For the last entry the word is (list + 0x30) | 0xE.
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t bytes = i == 2 ? 4096 - 8 : 4096;
    ULONG d[4] = {static_cast<ULONG>(MmGetPhysicalAddress(target + i * 4096).QuadPart), source + i * 4096, bytes,
                  (list + 16 * (i + 1)) | 8 | (i == 2 ? 6u : 0u)};
    WRITE_REGISTER_BUFFER_ULONG(cell(list + 16 * i), d, 4);
  }
  // Makes sure the host really scatters these pages; with neighbouring pages a single descriptor
  // would do and the list would prove nothing.
  EXPECT_NE(MmGetPhysicalAddress(target).QuadPart + 4096, MmGetPhysicalAddress(target + 4096).QuadPart);
  // The engine reports by making mailbox 2 nonzero, so it has to be zero before the doorbell is
  // rung.
  set_reg(kMailbox2, 0);
  set_reg(kPciToLocalDoorbell, kDmaDoorbell);
  EXPECT_NE(reg(kMailbox2), 0u);
  EXPECT_EQ(0, std::memcmp(target, pattern.data(), 3 * 4096 - 8));
  EXPECT_EQ(target[3 * 4096 - 8], 0);  // nothing past the list's bytes
  MmUnlockPages(mdl);
  IoFreeMdl(mdl);
  // Unlocked pages are no longer reachable: the engine stops without a report.
  set_reg(kMailbox2, 0);
  set_reg(kPciToLocalDoorbell, kDmaDoorbell);
  EXPECT_EQ(reg(kMailbox2), 0u);
}

// Faults of the board itself, each as the driver will meet it.
TEST_F(BoardTest, BoardFaultsShowInItsRegistersAndPromArea) {
  // Each row sets one slot property and checks what it changes. The checks are lambdas without
  // captures, so they fit a plain function pointer and get the fixture as an argument.
  struct Case {
    const char* key;
    const char* value;
    void (*check)(BoardTest& t);
  } cases[] = {
      {"DmaStalls", "1",
       [](BoardTest& t) {
         t.set_reg(kMailbox2, 0);
         t.set_reg(kPciToLocalDoorbell, kDmaDoorbell);
         EXPECT_EQ(t.reg(kMailbox2), 0u);
       }},
      {"Dma", "0", [](BoardTest& t) { EXPECT_EQ(t.reg(kMailbox1), 0u); }},
      {"StillHeartbeat", "1",
       [](BoardTest& t) {
         uint32_t first = t.be(READ_REGISTER_ULONG(t.cell(kPromArea + 28)));
         EXPECT_EQ(t.be(READ_REGISTER_ULONG(t.cell(kPromArea + 28))), first);
         ULONG control = t.reg(kControl);
         t.set_reg(kControl, control | kSoftwareReset);
         t.set_reg(kControl, control);
         EXPECT_EQ(t.reg(kMailbox0) & 1, 0u);  // never ready again
       }},
      {"PromHung", "1",
       [](BoardTest& t) {
         t.prom_command(2, {0, 0, 0, 0});
         // The command word keeps its 2; a PROM that works sets it back to 0 when it is done.
         EXPECT_EQ(t.be(READ_REGISTER_ULONG(t.cell(kPromCommand))), 2u);
       }},
      {"BadStaticMark", "1", [](BoardTest& t) { EXPECT_EQ(t.be(READ_REGISTER_ULONG(t.cell(kStaticProm))), 0u); }},
      {"PromResult", "0x80001005",
       [](BoardTest& t) {
         EXPECT_EQ(t.be(READ_REGISTER_ULONG(t.cell(kPromArea + 4))) & 0xFFFF, 0u);  // state not 1
         EXPECT_EQ(t.be(READ_REGISTER_ULONG(t.cell(kPromArea + 8))), 0x80001005u);
       }},
      {"PromKind", "1",
       [](BoardTest& t) {
         EXPECT_EQ(t.be(READ_REGISTER_ULONG(t.cell(kStaticProm + 20))) >> 16, 1u);
         EXPECT_EQ(t.be(READ_REGISTER_ULONG(t.cell(kPromArea + 4))) >> 16, 12u);
       }},
  };
  // A row added or lost fails the build until the count is changed with it.
  static_assert(std::size(cases) == 7);
  for (const Case& c : cases) {
    auto slot = toy_slot();
    slot.properties[c.key] = c.value;
    // A property only counts when the board is made, so every row starts over: unload, clear the
    // driver's state, load with the new slot.
    zwin::kernel::unload_service("toy");
    toy::state() = {};
    load(slot);
    SCOPED_TRACE(c.key);
    c.check(*this);
  }
}

// Notes the board's calls in order. Its doorbell answer rings back from inside the board's own
// call, so the board must allow being entered again at that point.
class RecordingOs : public BoardOs {
 public:
  void started(Board&, uint32_t entry) override { events.push_back("started " + std::to_string(entry)); }
  void doorbell(Board& board) override {
    events.push_back("doorbell");
    board.raise_doorbell(1);  // answers at once
  }
  void reset(Board&) override { events.push_back("reset"); }
  std::vector<std::string> events;
};

TEST_F(BoardTest, TheBoardOsPlugsIn) {
  load();
  auto os = std::make_shared<RecordingOs>();
  board().set_os(os);
  set_reg(kPciToLocalDoorbell, kCommandDoorbell);  // the PROM runs: no OS takes it
  prom_command(1, {0x140004, 0, 0, 0});
  EXPECT_FALSE(board().prom_running());
  // Only this ring may reach the OS, since the PROM has given way to it by now. The event list
  // below therefore holds a single doorbell, although two were rung.
  set_reg(kPciToLocalDoorbell, kCommandDoorbell);
  LARGE_INTEGER wait{.QuadPart = -10'000'000LL * 5};
  ASSERT_EQ(KeWaitForSingleObject(&s().dpc_ran, Executive, KernelMode, FALSE, &wait), STATUS_SUCCESS);
  ULONG control = reg(kControl);
  // Setting and then clearing the bit makes one reset: the OS hears of it once and the PROM is
  // running again.
  set_reg(kControl, control | kSoftwareReset);
  set_reg(kControl, control);
  EXPECT_TRUE(board().prom_running());
  EXPECT_EQ(os->events, (std::vector<std::string>{"started " + std::to_string(0x140004), "doorbell", "reset"}));
  EXPECT_EQ(s().isr_claimed, 1);
}

TEST_F(BoardTest, ProbeAndLockRefusesKernelMemory) {
  load();
  // The driver's mapped window stands in for a kernel address. The refusal comes as a raised
  // status, not a return value, and the list is freed without unlocking because no pages were
  // locked.
  PMDL mdl = IoAllocateMdl(const_cast<ULONG*>(s().memory), 64, FALSE, FALSE, nullptr);
  bool raised = false;
  try {
    MmProbeAndLockPages(mdl, UserMode, IoWriteAccess);
  } catch (const zwin::kernel::RaisedStatus& e) {
    raised = e.status == STATUS_ACCESS_VIOLATION;
  }
  EXPECT_TRUE(raised);
  IoFreeMdl(mdl);
}

TEST_F(BoardTest, LongWaitsCostNoRealTime) {
  // With the clock set by hand, a wait that times out moves that clock on instead of holding up
  // the thread.
  zwin_test_clock_set(1000);
  KEVENT never;
  KeInitializeEvent(&never, NotificationEvent, FALSE);
  // 300 seconds in units of 100 ns. On the set clock that is 300,000,000 microseconds, while the
  // steady clock must show less than one second.
  LARGE_INTEGER timeout{.QuadPart = -300LL * 10'000'000};
  auto real = std::chrono::steady_clock::now();
  uint64_t before = zwin::clock::now_us();
  EXPECT_EQ(KeWaitForSingleObject(&never, Executive, KernelMode, FALSE, &timeout), STATUS_TIMEOUT);
  EXPECT_EQ(zwin::clock::now_us() - before, 300'000'000u);
  EXPECT_LT(std::chrono::steady_clock::now() - real, std::chrono::seconds(1));
  // A stall moves the set clock by its length.
  KeStallExecutionProcessor(10);
  // Measured from the same starting point as the wait, so the stall's 10 microseconds come on top
  // of the 300 seconds.
  EXPECT_EQ(zwin::clock::now_us() - before, 300'000'010u);
}

TEST_F(BoardTest, PlugAndPlayRequestsArriveInOrder) {
  load();
  EXPECT_EQ(zwin::kernel::bus_set_power(1, PowerDeviceD3), STATUS_SUCCESS);
  EXPECT_EQ(zwin::kernel::bus_stop(1), STATUS_SUCCESS);
  EXPECT_EQ(zwin::kernel::bus_start(1), STATUS_SUCCESS);
  EXPECT_EQ(zwin::kernel::bus_remove(1), STATUS_SUCCESS);
  // Stop and remove each ask first and act second, which gives two events apiece; the power change
  // and the restart give one each.
  EXPECT_EQ((std::vector<std::string>{"add", "start", "power", "query-stop", "stop", "start", "query-remove", "remove"}),
            s().events);
}

TEST_F(BoardTest, ARefusedQueryIsCancelled) {
  load();
  // Set after the load, because the load clears nothing and the start itself must still succeed.
  // Each refused query is followed by its cancel, and the device stays, so the later removal can
  // be asked for too.
  s().refuse_queries = true;
  EXPECT_EQ(zwin::kernel::bus_stop(1), STATUS_UNSUCCESSFUL);
  EXPECT_EQ(zwin::kernel::bus_remove(1), STATUS_UNSUCCESSFUL);
  EXPECT_EQ((std::vector<std::string>{"add", "start", "query-stop", "cancel-stop", "query-remove", "cancel-remove"}),
            s().events);
}

TEST_F(BoardTest, SurpriseRemovalWaitsForTheLastHandle) {
  load();
  HANDLE device = CreateFileA("\\\\.\\Toy1", 0, 0, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  EXPECT_EQ(zwin::kernel::bus_surprise_remove(1), STATUS_SUCCESS);
  // The open handle holds back the final removal, so the driver's mapping still exists and can be
  // read.
  EXPECT_EQ(reg(kMailbox0), 0xFFFFFFFFu);  // the board is gone: all ones
  EXPECT_EQ(s().events.back(), "surprise-removal");
  EXPECT_TRUE(CloseHandle(device));
  // Closing the handle brings cleanup and close, and only then the remove that was held back.
  EXPECT_EQ((std::vector<std::string>{"add", "start", "create", "surprise-removal", "cleanup", "close", "remove"}),
            s().events);
}

// The board is pulled while a thread works on it: its accesses turn to all
// ones from that moment, and nothing faults.
TEST_F(BoardTest, RemovalWhileAThreadUsesTheBoard) {
  load();
  // An open handle keeps the removal (and the driver's unmapping) back until
  // the worker is done.
  HANDLE device = CreateFileA("\\\\.\\TOY1", 0, 0, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  // Written by the worker and read here after the join; it also ends the worker's loop early.
  std::atomic<bool> saw_all_ones{false};
  std::thread worker([&] {
    zwin::kernel::ThreadScope scope;
    // The bound ends the test even if the board never seems to go. Writing 5 before each read
    // means all ones cannot be a value the worker left there itself.
    for (int i = 0; i < 1'000'000 && !saw_all_ones; ++i) {
      set_reg(kMailbox2, 5);
      if (reg(kMailbox2) == 0xFFFFFFFFu) saw_all_ones = true;
    }
  });
  EXPECT_EQ(zwin::kernel::bus_surprise_remove(1), STATUS_SUCCESS);
  // The worker has to finish before the handle is closed, as closing lets the removal go ahead and
  // the mapped registers go with it.
  worker.join();
  EXPECT_TRUE(saw_all_ones);
  EXPECT_TRUE(CloseHandle(device));
  EXPECT_EQ(s().events.back(), "remove");
}

TEST_F(BoardTest, DeviceNamespaceOpensControlsAndCloses) {
  load();
  HANDLE device = CreateFileA("\\\\.\\TOY1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  int input = 0;
  void* echoed = nullptr;
  DWORD returned = 0;
  // The driver hands back the input pointer it was given. Getting the very same address proves
  // that the request was not passed through a copied buffer.
  ASSERT_TRUE(DeviceIoControl(device, toy::kEchoPointer, &input, 4, &echoed, sizeof echoed, &returned, nullptr));
  EXPECT_EQ(echoed, &input);  // the caller's pointer, unchanged
  EXPECT_EQ(returned, sizeof echoed);
  EXPECT_FALSE(DeviceIoControl(device, 0x12345, nullptr, 0, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // An output pointer into kernel memory is refused, not written.
  EXPECT_FALSE(DeviceIoControl(device, toy::kEchoPointer, &input, 4, const_cast<ULONG*>(s().memory), 8, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOACCESS));
  EXPECT_TRUE(CloseHandle(device));
  EXPECT_EQ(s().events.back(), "close");
  EXPECT_EQ(CreateFileA("\\\\.\\nosuch1", 0, 0, nullptr, OPEN_EXISTING, 0, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(BoardTest, FaultsReachTheDriverAsTheFailingCallsStatus) {
  struct Case {
    const char* name;
    // Runs before the bus is configured, so a row may either change the slot or arrange for a
    // kernel call to fail. Rows of the second kind ignore the slot.
    void (*arrange)(zwin::kernel::pci::SlotConfig&);
    NTSTATUS expected;
  } cases[] = {
      {"no lists", [](auto& c) { c.no_resources = true; }, STATUS_INSUFFICIENT_RESOURCES},
      {"no memory window", [](auto& c) { c.drop_memory_window = true; }, STATUS_INSUFFICIENT_RESOURCES},
      {"no interrupt", [](auto& c) { c.drop_interrupt = true; }, STATUS_INSUFFICIENT_RESOURCES},
      {"translated elsewhere", [](auto& c) { c.translated_differs = true; }, STATUS_INSUFFICIENT_RESOURCES},
      {"bus start fails", [](auto& c) { c.start_status = STATUS_DEVICE_NOT_CONNECTED; }, STATUS_DEVICE_NOT_CONNECTED},
      {"interrupt", [](auto&) { kt::fail(kt::Fault::connect_interrupt, 0, 1, STATUS_INVALID_PARAMETER); }, STATUS_INVALID_PARAMETER},
      {"mapping", [](auto&) { kt::fail(kt::Fault::map_io_space, 1, 1); }, STATUS_INSUFFICIENT_RESOURCES},
      // The bus's and the driver's device extensions come first.
      {"pool", [](auto&) { kt::fail(kt::Fault::pool, 2, 1); }, STATUS_INSUFFICIENT_RESOURCES},
      {"link", [](auto&) { kt::fail(kt::Fault::symbolic_link, 0, 1, STATUS_OBJECT_NAME_COLLISION); }, STATUS_OBJECT_NAME_COLLISION},
  };
  static_assert(std::size(cases) == 9);
  int slot_number = 0;
  for (const Case& c : cases) {
    auto slot = toy_slot();
    c.arrange(slot);
    zwin::kernel::configure_bus({slot});
    toy::state() = {};
    // Nothing is loaded yet for the first row. Each later row must unload the service left by the
    // row before, and clears the state once more because unloading may add to it.
    if (++slot_number == 1) {
      ASSERT_EQ(zwin::kernel::load_service("toy"), STATUS_SUCCESS);
    } else {
      zwin::kernel::unload_service("toy");
      toy::state() = {};
      ASSERT_EQ(zwin::kernel::load_service("toy"), STATUS_SUCCESS);
    }
    // Loading the service succeeds in every row; the failure shows only in the status of the
    // device's start.
    EXPECT_EQ(s().last_start, c.expected) << c.name;
    // A board that fails to start is removed again.
    ASSERT_FALSE(s().events.empty()) << c.name;
    EXPECT_EQ(s().events.back(), "remove") << c.name;
    // A fault that was arranged but not used up must not reach the next row.
    kt::clear_faults();
  }
}

// --- A board that stays loaded from one host process to the next.

class KeptBoardTest : public BoardTest {
 public:
  // The OS stand-in with the standard primitives, keeping its loads in the
  // root.
  zwin::kernel::pci::SlotConfig kept_slot() {
    // The whole property set is replaced, and the state file's path is what lets a later board
    // find what this one was loaded with.
    zwin::kernel::pci::SlotConfig slot = toy_slot();
    slot.properties = {{"Os", "1"}, {"Primitives", "1"}, {"BoardState", state_file()}};
    return slot;
  }
  std::string state_file() { return std::string(zwin::native_path("C:\\board1.state")); }
  // The host's process ends; the next one makes the bus and its board again.
  void next_process() {
    // Everything held in memory goes here, so whatever the next board knows must have come from
    // the state file.
    TearDown();
    SetUp();
    load(kept_slot());
  }
  StandInOs& os() { return static_cast<StandInOs&>(*board().os()); }
  // The host puts one command in the HCB and rings; the status answered.
  uint32_t command(uint16_t code, const std::vector<uint8_t>& parameters = {}) {
    // The pending mark is cleared first, so that a 1 afterwards can only mean an answer to this
    // command. Code, length and parameters come before the busy mark, and the doorbell last, when
    // the block is complete. The answer is read without waiting; if none is pending the result is
    // 0xFFFFFFFF, which no caller expects.
    const uint32_t hcb = os().hcb(), hrb = os().hrb();
    board().write16(hrb + kHrbPending, 0);
    board().write16(hcb + 12, 346);
    board().write16(hcb + 14, code);
    board().write16(hcb + 16, static_cast<uint16_t>(parameters.size()));
    if (!parameters.empty()) board().write_bytes(hcb + 24, parameters.data(), parameters.size());
    board().write16(hcb + kHcbBusy, 1);
    set_reg(kPciToLocalDoorbell, kCommandDoorbell);
    return board().read16(hrb + kHrbPending) == 1 ? board().read32(hrb + 20) : 0xFFFFFFFFu;
  }
  // Copies each value in the host's byte order, low byte first: 0x80300191 becomes 91 01 30 80.
  static std::vector<uint8_t> dwords(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values) out.insert(out.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
    return out;
  }
  // Announces the compression primitive (180) as object `id`.
  uint32_t announce_compression(uint32_t id) { return command(kCmdAnnounce, dwords({id, 180u | 7u << 16, 0x200000, 0x200000, 0x100})); }
};

// What the host loaded stays on the board for the next process: the OS runs
// from its blocks, the objects are held, the task started, the primitive
// open, the bridge's interrupts enabled as the host left them; the host's
// own allocations are not kept. A reset takes it all away for good.
TEST_F(KeptBoardTest, ALoadedBoardStaysLoadedUntilItIsReset) {
  load(kept_slot());
  EXPECT_TRUE(board().prom_running());
  const uint32_t interrupts = kPciInterruptEnable | kPciDoorbellEnable;
  set_reg(kInterruptControl, interrupts);
  prom_command(1, {0x140004, 0, 0, 0});
  ASSERT_FALSE(board().prom_running());
  // The order matters: the object has to be announced before its task can be started and its
  // primitive opened. The allocation is there only to show, in the next process, that it was not
  // kept.
  ASSERT_EQ(announce_compression(0x80300191), 0u);
  ASSERT_EQ(command(kCmdStartTask, dwords({0x80300191, 1, 20, 2048, 1})), 0u);
  ASSERT_EQ(command(180, dwords({1})), 0u);
  ASSERT_EQ(command(kCmdAllocate, dwords({0x1000})), 0u);
  ASSERT_EQ(command(198, dwords({0})), 0u);

  next_process();
  EXPECT_FALSE(board().prom_running());
  EXPECT_EQ(board().read16(kScb), kScbMarkValue);
  EXPECT_EQ(board().read16(kScb + kScbState), 2);
  EXPECT_EQ(reg(kInterruptControl) & interrupts, interrupts);
  ASSERT_EQ(os().objects().count(0x80300191), 1u);
  EXPECT_EQ(os().objects()[0x80300191].first, 180);
  EXPECT_EQ(os().started_tasks()[0x80300191], (StartedTask{{1, 20, 2048, 1}}));
  EXPECT_EQ(os().allocations(), (std::map<uint32_t, uint32_t>{}));
  // Checked before this process sends any command of its own, so an entry here would have come
  // from bringing the board back.
  EXPECT_EQ(os().taken().size(), 0u) << "nothing is asked again of the board";
  EXPECT_EQ(command(198, dwords({0})), 0u) << "the primitive stays open";
  // The refusal shows that the object is really held by the OS and not merely listed.
  EXPECT_EQ(announce_compression(0x80300191), kOsMemoryFileExists);
  // What this process changes is kept as well.
  ASSERT_EQ(command(kCmdDeleteFile, dwords({0x80300191, 1, 0})), 0u);
  next_process();
  EXPECT_FALSE(board().prom_running());
  EXPECT_EQ(os().objects().count(0x80300191), 0u);

  // One more process after the reset shows that the kept state was dropped too, and not just the
  // running OS.
  const ULONG control = reg(kControl);
  set_reg(kControl, control | kSoftwareReset);
  set_reg(kControl, control);
  next_process();
  EXPECT_TRUE(board().prom_running());
  EXPECT_NE(board().read16(kScb), kScbMarkValue);
}

// The file as another process, or anything else, left it: a board comes up
// running only from a whole start line, and serves again the lines that
// read, up to the first that does not.
TEST_F(KeptBoardTest, AFileThatDoesNotReadLeavesTheBoardInItsProm) {
  // The same command that announce_compression sends, as hex of its parameter bytes: 91013080 is
  // 0x80300191 and B4000700 is 180 | 7 << 16, both low byte first.
  const std::string announce = "8 346 3 91013080B4000700000020000000200000010000\n";
  // The text is a std::string so that the binary row can hold a zero byte, which is why that row
  // gives its length of 15. The code 65544 is 65536 + 8 and would pass for the valid code 8 if it
  // were cut to 16 bits. The last row lacks nothing but its line end.
  const struct {
    const char* name;
    std::string text;
    bool running;
    size_t objects;
  } cases[] = {
      {"empty", "", false, 0},
      {"no start", announce, false, 0},
      {"a start cut short", "started 00140004 00000300", false, 0},
      {"a start with more", "started 00140004 00000300 1\n", false, 0},
      {"binary", std::string("\0\xff\x01started 1 2\n", 15), false, 0},
      {"a start alone", "started 00140004 00000300\n", true, 0},
      {"a start and an object", "started 00140004 00000300\n" + announce, true, 1},
      {"a line that does not read ends it", "started 00140004 00000300\n8 346 3 ZZ\n" + announce, true, 0},
      {"odd digits", "started 00140004 00000300\n8 346 3 123\n", true, 0},
      {"too many bytes", "started 00140004 00000300\n8 346 3 " + std::string(2 * 193, '0') + "\n", true, 0},
      {"a code past 16 bits", "started 00140004 00000300\n65544 346 3 00\n", true, 0},
      {"a last line cut short", "started 00140004 00000300\n" + announce.substr(0, announce.size() - 1), true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the whole file, whatever the board of the row before left in it, and must come
    // before the next process, which reads it while loading. Binary mode keeps the bytes exactly
    // as given.
    std::ofstream(state_file(), std::ios::binary) << c.text;
    next_process();
    EXPECT_EQ(board().prom_running(), !c.running);
    EXPECT_EQ(os().objects().size(), c.objects);
  }
}

}  // namespace
