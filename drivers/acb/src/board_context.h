#pragma once
// The per-board context (the device extension of each board's device) and
// the driver-wide data every part of the driver works on.

#include <atomic>

#include "acb/device_interface.h"
#include "win/kernel/ntddk.h"

namespace acb {

// Plug and Play states.
enum PnpState : ULONG { kAdded = 0, kStarted = 1, kStopPending = 2, kStopped = 3, kRemovePending = 4,
                        kSurpriseRemoved = 5, kRemoved = 6 };

// A mapped range of the board: the register window (the bridge's registers,
// under 4 MB) or the memory window (board memory, 4 MB or more).
struct Window {
  volatile ULONG* base = nullptr;
  ULONG length = 0;
  PHYSICAL_ADDRESS physical{};
};

// Board addresses of the control blocks, derived from the SCB.
struct ControlBlockAddresses {
  ULONG hcb, hrb, options, hcb_specific, hrb_specific, scb_state, scb_status, hrb_pending, hcb_busy, scb_board;
};

// The host command block's and host response block's common parts, in host
// order.
struct AcbHcbCommon {
  USHORT mark, busy;
  UCHAR tag[8];
  USHORT pcb_class, command, parameter_bytes, flags;
  ULONG sequence;
};
static_assert(sizeof(AcbHcbCommon) == 24);
struct AcbHrbCommon {
  USHORT mark, pending;
  ULONG unused;
  UCHAR tag[8];
  ULONG answer0, answer_status, answer2;
  USHORT answer_bytes, answer4;
};
static_assert(sizeof(AcbHrbCommon) == 32);

struct AcbPcbHolder;

// The driver's own command blocks of a board: the standing host command
// block (head, 12 parameter bytes, 40 answer bytes) and the end command
// block (head, 4 parameter bytes).
inline constexpr ULONG kHostBlockBytes = 92;
inline constexpr ULONG kEndBlockBytes = 44;
struct alignas(8) AcbOwnBlock {
  UCHAR bytes[kHostBlockBytes];
  AcbPcbHead& head() { return *reinterpret_cast<AcbPcbHead*>(bytes); }
};

struct AcbBoardContext {
  AcbGspDefinition board{};
  AcbBitByteRecord addressing{};
  ULONG scb_address = 0;
  ULONG swap_blocks = 0;  // control blocks are converted between byte orders
  ULONG pci_board = 0;    // every board access acts only when set
  USHORT open_flag = 0;
  USHORT io_base_copy = 0;
  USHORT answer_passes = 0;
  USHORT interrupt_flag = 0;  // nonzero: answers arrive by interrupt
  ULONG severe_status = 0;
  USHORT open_count = 0;
  std::atomic<ULONG> channel_state{0};  // host command channel: 0 idle, 1 issued, 2 ending
  AcbOwnBlock host_block{};
  AcbOwnBlock end_block{};
  PKTHREAD drainer = nullptr;  // the thread handing the queue to the board, if any
  AcbPcbHolder* pending = nullptr;
  AcbPcbHead* wait_block = nullptr;
  AcbHrbCommon hrb{};
  AcbHcbCommon hcb{};
  ControlBlockAddresses blocks{};
  std::atomic<ULONG> blocks_valid{0};  // read by the DPC's answer passes too
  PDEVICE_OBJECT device = nullptr;
  PKINTERRUPT interrupt = nullptr;
  KSPIN_LOCK board_lock = 0;
  UNICODE_STRING link_name{};
  KINTERRUPT_MODE interrupt_mode = LevelSensitive;
  Window registers;
  Window memory;
  bool interrupt_connected = false;
  ULONG pnp_state = kAdded;
  PDEVICE_OBJECT physical_device = nullptr;
  PDEVICE_OBJECT lower_device = nullptr;
  KEVENT remove_event{};
  KEVENT stop_event{};
  std::atomic<LONG> requests_in_progress{0};
  KIRQL interrupt_level = 0;
  ULONG interrupt_vector = 0;
  KAFFINITY affinity = 0;
  ULONG board_number = 0;
  UNICODE_STRING device_name{};
  KDPC dpc{};
  std::atomic<LONG> open_handles{0};  // create requests not yet closed
};

inline AcbBoardContext& context_of(PDEVICE_OBJECT device) {
  return *static_cast<AcbBoardContext*>(device->DeviceExtension);
}

// Driver-wide data.
struct DriverData {
  ULONG next_board = 1;
  ULONG environment = 0;  // the driver environment flag (bit 0 of the last request)
};
DriverData& driver_data();

}  // namespace acb
