// The PCI bridge: the interrupt through the service routine, the software
// reset, and the port reset's writes.

#include <sys/resource.h>

#include <chrono>
#include <utility>

#include "board_memory.h"
#include "driver_fixture.h"
#include "win/clock.h"
#include "win/testing.h"

namespace acbtest {
namespace {

TEST_F(DriverTest, TheServiceRoutineAcknowledgesTheBoardsDoorbell) {
  one_board();
  ASSERT_NE(open("acb1"), INVALID_HANDLE_VALUE);
  acb::AcbBoardContext& ctx = *context(1);
  // The bridge's interrupts are off until a reset enables them.
  board().raise_doorbell(1);
  EXPECT_EQ(board().register_value(acbboard::kLocalToPciDoorbell), 1u);
  {
    zwin::kernel::ThreadScope scope;
    acb::Acb309PCIEnableGSP(ctx);
  }
  // Enabling raised the line: the service routine took the doorbell.
  EXPECT_EQ(board().register_value(acbboard::kInterruptControl) & 0x30300u, 0x30300u);
  EXPECT_EQ(board().register_value(acbboard::kLocalToPciDoorbell), 0u);
  board().raise_doorbell(1);
  EXPECT_EQ(board().register_value(acbboard::kLocalToPciDoorbell), 0u);
}

TEST_F(DriverTest, TheBridgeResetBringsThePromBack) {
  zwin_test_clock_set(0);
  one_board();
  ASSERT_NE(open("acb1"), INVALID_HANDLE_VALUE);
  acb::AcbBoardContext& ctx = *context(1);
  zwin::kernel::ThreadScope scope;
  uint64_t before = zwin::clock::now_us();
  acb::AcbxReset309xPCIBoard(ctx);
  EXPECT_GE(zwin::clock::now_us() - before, 50'000u);  // the 50 ms settle, on the test clock
  EXPECT_EQ(board().register_value(acbboard::kMailbox0) & 1, 1u);
  EXPECT_EQ(board().register_value(acbboard::kControl) & acbboard::kSoftwareReset, 0u);
  EXPECT_EQ(board().register_value(acbboard::kInterruptControl) & 0x30300u, 0x30300u);
  EXPECT_TRUE(board().prom_running());
}

// On the real clock the reset waits its 50 ms settle asleep, not waking
// for each of its stalls: a wake-up is a switch of the thread.
TEST_F(DriverTest, TheBridgeResetSleepsItsSettleInOne) {
  one_board();
  ASSERT_NE(open("acb1"), INVALID_HANDLE_VALUE);
  acb::AcbBoardContext& ctx = *context(1);
  zwin::kernel::ThreadScope scope;
  rusage before{}, after{};
  ASSERT_EQ(::getrusage(RUSAGE_THREAD, &before), 0);
  const auto start = std::chrono::steady_clock::now();
  acb::AcbxReset309xPCIBoard(ctx);
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(::getrusage(RUSAGE_THREAD, &after), 0);
  EXPECT_GE(waited, std::chrono::milliseconds(50));
  EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, 50) << "woken for every stall";
  EXPECT_TRUE(board().prom_running());
}

// The port reset writes its fixed sequence to the I/O ports at the base; the
// two modes differ in the third group.
TEST(AcbPortReset, WritesItsSequenceForBothModes) {
  std::vector<std::pair<uint16_t, uint32_t>> writes;
  int reads = 0;
  zwin::kernel::claim_ports(0x300, 8,
                            {[&](uint16_t, int) -> uint32_t { return ++reads, 0u; },
                             [&](uint16_t port, uint32_t value, int) { writes.emplace_back(port, value); }});
  const std::vector<std::pair<uint16_t, uint32_t>> common = {
      {0x306, 0xC000}, {0x300, 0xFFE0}, {0x302, 0xFFFF}, {0x304, 0xFF80}, {0x300, 0xFFF0},
      {0x302, 0xFFFF}, {0x304, 0xFFFF}, {0x300, 0xFF80}, {0x302, 0xFFFF}, {0x304, 0x0360},
      {0x300, 0xFF90}, {0x302, 0xFFFF}, {0x304, 0xC0FE}, {0x306, 0xD800}};
  struct Case {
    ULONG mode;
    std::vector<std::pair<uint16_t, uint32_t>> group;
  } cases[] = {
      {1, {{0x300, 0x0830}, {0x302, 0x0400}, {0x304, 0x0004}, {0x300, 0x0830}, {0x302, 0x0400}, {0x304, 0x0005}}},
      {0, {{0x300, 0x18D0}, {0x302, 0x061C}, {0x304, 0x0000}, {0x300, 0x18F0}, {0x302, 0x061C}, {0x304, 0x00C8}}},
  };
  for (const Case& c : cases) {
    writes.clear();
    reads = 0;
    acb::AcbxResetBoardByIoAddr(0x300, c.mode);
    auto expected = common;
    expected.insert(expected.end(), c.group.begin(), c.group.end());
    expected.insert(expected.end(), {{0x300, 0x00B0}, {0x302, 0xC000}, {0x304, 0x000C}});
    EXPECT_EQ(writes, expected) << c.mode;
    EXPECT_EQ(reads, 3);
  }
  zwin::kernel::release_ports(0x300);
}

}  // namespace
}  // namespace acbtest
