#pragma once
// Boards on the kernel host's simulated bus, served by the driver image
// "acb.sys" that the first open of "\\.\acbN" loads, each with the board OS
// stand-in: every call of the library goes through the real device.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "acb/acbwin32.h"
#include "acbboard/board.h"
#include "acbboard/board_os.h"
#include "backends/backend.h"
#include "win/kernel/host.h"
#include "win/kernel/testing.h"
#include "win/testing.h"

namespace acbtest {

// The configuration string the driver makes for board n (from 1) of a bus
// whose boards all take interrupt vector 59.
inline std::string driver_string(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "engine%d TX3090 %X 59", n, 0x12C + n);
  return text;
}

class AccessTest : public testing::Test {
 public:
  // The board's waits run on the test clock.
  void SetUp() override {
    acbboard::register_board_model();
    zwin_test_clock_set(0);
  }
  // The kernel host, its bus and the loaded driver live as long as the
  // process: the driver goes with the test's boards, so the next test loads
  // it afresh over its own (the suite also runs as one process).
  void TearDown() override {
    zwin_test_clock_release();
    for (DWORD board = 0; board < acbaccess::kBoardSlots; ++board)
      while (AcbClose(board) == 0) {
      }
    acbaccess::install_log_hook(nullptr);
    zwin::kernel::unload_service("acb");
    zwin::kernel::testing::forget_bus_configuration();
    zwin::kernel::testing::clear_faults();
    zwin::kernel::testing::clear_error_log();
  }

  // Puts `count` boards on the bus, each with the board OS stand-in.
  void boards(int count) {
    std::vector<zwin::kernel::pci::SlotConfig> slots(count);
    for (auto& slot : slots) {
      slot.vector = 59;
      slot.properties["PromKind"] = "0";
    }
    zwin::kernel::configure_bus(slots);
    for (int n = 1; n <= count; ++n) {
      auto os = std::make_shared<acbboard::StandInOs>(board(n).settings());
      board(n).set_os(os);
      os_.push_back(os);
    }
  }
  acbboard::Board& board(int slot = 1) { return static_cast<acbboard::Board&>(*zwin::kernel::bus_device(slot)); }
  acbboard::StandInOs& os(int slot = 1) { return *os_[slot - 1]; }

  // One board, opened as "engine1" and its OS running, as a host brings it up.
  void running_board() {
    boards(1);
    DWORD index = 99;
    ASSERT_EQ(AcbOpen("engine1", &index), 0u);
    ASSERT_EQ(index, 1u);
    ASSERT_EQ(AcbResetACBOS(1), 0u);
    ASSERT_EQ(AcbInitACBOS(1), 0u);
  }

 private:
  std::vector<std::shared_ptr<acbboard::StandInOs>> os_;
};

}  // namespace acbtest
