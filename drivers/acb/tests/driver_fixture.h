#pragma once
// The board driver on the kernel host's bus, reached from user mode through
// CreateFileA and DeviceIoControl as the board access library reaches it.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "acb/device_interface.h"
#include "acbboard/board.h"
#include "board_context.h"
#include "driver.h"
#include "win/device.h"
#include "win/testing.h"
#include "win/file.h"
#include "win/kernel/host.h"
#include "win/kernel/testing.h"

namespace acbtest {

inline zwin::kernel::pci::SlotConfig board_slot(int prom_kind = 0, ULONG vector = 59) {
  zwin::kernel::pci::SlotConfig slot;
  slot.vector = vector;
  slot.properties["PromKind"] = std::to_string(prom_kind);
  return slot;
}

class DriverTest : public testing::Test {
 public:
  void SetUp() override {
    acbboard::register_board_model();
    // The driver's objects linked into this suite serve the service.
    zwin::kernel::register_service("acb", "", entry, "acb");
  }
  // The driver goes with the test's boards, so the next test loads it
  // afresh over its own (the suite also runs as one process).
  void TearDown() override {
    for (HANDLE h : handles_) CloseHandle(h);
    handles_.clear();
    zwin::kernel::unload_service("acb");
    zwin::kernel::testing::forget_bus_configuration();
    zwin::kernel::testing::clear_faults();
    zwin::kernel::testing::clear_error_log();
    // A test that held the clock gives it back: a wait of a later test
    // would otherwise end at once when a sleeping thread moves it on.
    zwin_test_clock_release();
  }

  // Puts boards on the bus; the driver loads at the first open.
  void boards(std::vector<zwin::kernel::pci::SlotConfig> slots) { zwin::kernel::configure_bus(slots); }
  void one_board(int prom_kind = 0, ULONG vector = 59) { boards({board_slot(prom_kind, vector)}); }

  HANDLE open(const std::string& name) {
    HANDLE h = CreateFileA(("\\\\.\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
    if (h != INVALID_HANDLE_VALUE) handles_.push_back(h);
    return h;
  }
  void close(HANDLE h) {
    std::erase(handles_, h);
    CloseHandle(h);
  }

  // Sends a control code with its input block; the request's own success.
  template <typename Block>
  static bool control(HANDLE h, DWORD code, Block& block) {
    DWORD returned = 0;
    return DeviceIoControl(h, code, &block, sizeof block, nullptr, 0, &returned, nullptr) != FALSE;
  }

  acbboard::Board& board(int slot = 1) { return static_cast<acbboard::Board&>(*zwin::kernel::bus_device(slot)); }

  // The context of board number `number` of the driver.
  static acb::AcbBoardContext* context(int number);
  static NTSTATUS entry(PDRIVER_OBJECT driver, PUNICODE_STRING path);
  static PDRIVER_OBJECT driver();

 private:
  std::vector<HANDLE> handles_;
};

// A status word the driver must write: starts with a value it never writes.
inline constexpr DWORD kUntouched = 0xA5A5A5A5;

}  // namespace acbtest

namespace acbtest {

// The board model with a record of the memory window's accesses, so that
// tests see the runs and flush reads the driver makes.
struct WindowAccess {
  char kind;  // 'r' or 'w'
  uint64_t offset;
  size_t bytes;
  bool operator==(const WindowAccess&) const = default;
};

class RecordingBoard : public acbboard::Board {
 public:
  using Board::Board;
  uint32_t read(int bar, uint64_t offset, int width) override {
    if (bar == 1) note('r', offset, width);
    return Board::read(bar, offset, width);
  }
  void write(int bar, uint64_t offset, uint32_t value, int width) override {
    if (bar == 1) note('w', offset, width);
    Board::write(bar, offset, value, width);
  }
  void read_block(int bar, uint64_t offset, void* out, size_t bytes, int width) override {
    if (bar == 1) note('r', offset, bytes);
    Board::read_block(bar, offset, out, bytes, width);
  }
  void write_block(int bar, uint64_t offset, const void* in, size_t bytes, int width) override {
    if (bar == 1) note('w', offset, bytes);
    Board::write_block(bar, offset, in, bytes, width);
  }
  std::vector<WindowAccess> take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(accesses_, {});
  }

 private:
  void note(char kind, uint64_t offset, size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    accesses_.push_back({kind, offset, bytes});
  }
  std::mutex mutex_;
  std::vector<WindowAccess> accesses_;
};

// Makes the bus's boards recording ones.
inline void use_recording_boards() {
  zwin::kernel::pci::register_model("acb", [](zwin::kernel::pci::Slot& slot) {
    return std::make_shared<RecordingBoard>(slot, acbboard::settings_from(slot.config().properties));
  });
}

}  // namespace acbtest
