#pragma once
// The accelerator board's hardware level, as a device model on the kernel
// host's PCI bus: the bridge's local configuration registers (the register
// window), big-endian board memory (the memory window), the DMA engine, the
// interrupt line and the boot PROM with its status area, mailbox and static
// record. The board operating system plugs in through BoardOs; without one
// the board sits in its PROM after a start command.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/kernel/pci.h"

namespace acbboard {

// Bridge registers, by offset in the register window.
inline constexpr uint32_t kLocalBusRegion = 0x18;
inline constexpr uint32_t kMailbox0 = 0x40;
inline constexpr uint32_t kMailbox1 = 0x44;
inline constexpr uint32_t kMailbox2 = 0x48;
inline constexpr uint32_t kPciToLocalDoorbell = 0x60;
inline constexpr uint32_t kLocalToPciDoorbell = 0x64;
inline constexpr uint32_t kInterruptControl = 0x68;
inline constexpr uint32_t kControl = 0x6C;
inline constexpr uint32_t kRegisterWindowBytes = 0x100;
inline constexpr uint32_t kSoftwareReset = 1u << 30;
// Interrupt control: PCI interrupt enable (8), PCI doorbell interrupt
// enable (9); local interrupt output (16) and local doorbell (17).
inline constexpr uint32_t kPciInterruptEnable = 1u << 8;
inline constexpr uint32_t kPciDoorbellEnable = 1u << 9;
// PCI-to-local doorbell bits.
inline constexpr uint32_t kCommandDoorbell = 1;
inline constexpr uint32_t kDmaDoorbell = 2;

// Board addresses (the top four bits and the two low bits select nothing
// in the memory window).
inline constexpr uint32_t kPromArea = 0x40000600;
inline constexpr uint32_t kPromCommand = 0x40000628;
inline constexpr uint32_t kPromArguments = 0x4000062C;
inline constexpr uint32_t kPromCompletion = 0x4000063C;
inline constexpr uint32_t kPromResult = 0x40000640;
inline constexpr uint32_t kStaticProm = 0x40000700;
inline constexpr uint32_t kDmaList = 0x40001000;  // where the board takes descriptor lists
inline constexpr uint32_t kPromMark = 0x2047;
inline constexpr uint32_t kStaticPromMark = 0x1F2E3D4C;
inline constexpr uint32_t kMemoryTestFailed = 0x80001003;
inline constexpr uint32_t kPromBadCommand = 0x80001001;
inline constexpr uint32_t kPromBadArgument = 0x80001002;

// What a board is: its PROM kind, memory, DMA and the faults it shows.
struct BoardSettings {
  uint16_t prom_kind = 0;              // 0 TX3090, 1 TX3095
  uint32_t memory_start = 0x100000;    // memory figure A
  uint32_t memory_size = 0x2000000;    // memory figure B (bytes)
  uint32_t first_free = 0x140000;      // where the board OS is loaded
  uint16_t prom_version = 0x0102;      // major 1, minor 2
  bool dma = true;                     // mailbox 1 names a descriptor list area
  uint32_t info_flags = 0;             // board information dword at byte 20 (0x1000: a SCSI interface)
  uint16_t board_model = 0;            // the model word of the board information; 0: 11, or 12 for PROM kind 1
  // Faults.
  bool still_heartbeat = false;        // the PROM's heartbeat never moves, and it never comes back from a reset
  bool prom_hung = false;              // mailbox commands are never taken
  bool bad_prom_mark = false;
  bool bad_static_mark = false;
  uint32_t prom_result = 0;            // nonzero: the PROM came up unsound with this status
  bool dma_stalls = false;             // the DMA engine never reports
  uint32_t stuck_bit_address = 0;      // nonzero: bit 0 of this byte reads 0 (host reads, PROM memory test)
};

// Reads the model's keys of a slot (PromKind, MemoryStart, MemorySize,
// FirstFree, PromVersion, Dma, StillHeartbeat, PromHung, BadPromMark,
// BadStaticMark, PromResult, DmaStalls, StuckBitAddress; numbers in C
// notation).
BoardSettings settings_from(const std::map<std::string, std::string>& properties);

class Board;

// The board operating system's place on the board. Called on the thread
// that caused the event, without any lock of the board held.
class BoardOs {
 public:
  virtual ~BoardOs() = default;
  // PROM command 1 entered the OS at `entry`.
  virtual void started(Board& board, uint32_t entry) = 0;
  // The host rang the command doorbell.
  virtual void doorbell(Board& board) = 0;
  // The bridge was reset: the board is back in its PROM.
  virtual void reset(Board& board) = 0;
};

class Board : public zwin::kernel::pci::Device {
 public:
  Board(zwin::kernel::pci::Slot& slot, const BoardSettings& settings);
  ~Board() override;

  // The bus side.
  std::vector<zwin::kernel::pci::Bar> bars() const override;
  uint32_t read(int bar, uint64_t offset, int width) override;
  void write(int bar, uint64_t offset, uint32_t value, int width) override;
  void read_block(int bar, uint64_t offset, void* out, size_t bytes, int width) override;
  void write_block(int bar, uint64_t offset, const void* in, size_t bytes, int width) override;

  // The board side, for its OS and for tests; board addresses as the board
  // sees them, values in host order (stored big-endian).
  uint32_t read32(uint32_t address);
  void write32(uint32_t address, uint32_t value);
  uint16_t read16(uint32_t address);
  void write16(uint32_t address, uint16_t value);
  void read_bytes(uint32_t address, void* out, size_t bytes);
  void write_bytes(uint32_t address, const void* in, size_t bytes);
  // Sets bits of the local-to-PCI doorbell: the board interrupts the host
  // when the bridge's doorbell interrupt is enabled.
  void raise_doorbell(uint32_t bits);
  uint32_t register_value(uint32_t offset);

  void set_os(std::shared_ptr<BoardOs> os);
  std::shared_ptr<BoardOs> os();
  // The board as a host process before this one left it: its PROM entered
  // the OS at `entry` and the bridge's interrupt control holds that value.
  // The OS is started as by PROM command 1.
  void resume_os(uint32_t entry, uint32_t interrupt_control);
  bool prom_running();
  // The PROM commands taken since the board was made.
  std::vector<uint32_t> prom_commands();
  const BoardSettings& settings() const { return settings_; }
  uint64_t memory_window_bytes() const { return window_bytes_; }

 private:
  struct Effects;
  uint8_t* cell(uint32_t offset);
  void init_prom_locked();
  void on_memory_read_locked(uint64_t offset, size_t bytes);
  void on_memory_write_locked(uint64_t offset, size_t bytes, Effects& effects);
  void write_register_locked(uint32_t offset, uint32_t value, Effects& effects);
  void run_prom_command_locked(Effects& effects);
  uint32_t memory_test_locked(uint32_t start, uint32_t words, uint16_t pattern, bool multiply);
  void run_dma_locked();
  void stuck_bit_locked(uint64_t offset, void* out, size_t bytes);
  bool dma_out_locked(uint32_t host, uint32_t source, uint32_t count);
  bool line_locked() const;
  void finish(Effects& effects);

  zwin::kernel::pci::Slot& slot_;
  BoardSettings settings_;
  uint64_t window_bytes_;
  std::mutex mutex_;
  uint8_t* memory_;  // the memory window's bytes as they lie
  uint32_t registers_[kRegisterWindowBytes / 4] = {};
  bool prom_running_ = true;
  std::vector<uint32_t> prom_commands_;
  bool line_ = false;
  std::shared_ptr<BoardOs> os_;
};

// Registers the model "acb" with the bus (done when the library loads).
void register_board_model();

}  // namespace acbboard
