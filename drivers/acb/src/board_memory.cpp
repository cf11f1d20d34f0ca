// Single and bulk accesses of board memory, the DMA read path and the
// bridge's registers.

#include "board_memory.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace acb {
namespace {

// The lock over board memory and the bridge's registers.
class BoardLock {
 public:
  explicit BoardLock(AcbBoardContext& board) : lock_(&board.board_lock), irql_(KfAcquireSpinLock(lock_)) {}
  ~BoardLock() { KfReleaseSpinLock(lock_, irql_); }
  BoardLock(const BoardLock&) = delete;
  BoardLock& operator=(const BoardLock&) = delete;

 private:
  PKSPIN_LOCK lock_;
  KIRQL irql_;
};

// Byte offset of a board address in the memory window: whole cells, the top
// four bits dropped, and folded into the window as the bridge decodes it.
ULONG window_offset(const AcbBoardContext& board, ULONG address) {
  ULONG offset = ((address >> 2) & 0x3FFFFFFu) * 4;
  return board.memory.length != 0 ? offset & (board.memory.length - 1) : 0;
}

volatile ULONG* cell_of(const AcbBoardContext& board, ULONG address) {
  return board.memory.base + window_offset(board, address) / 4;
}

volatile ULONG* register_of(const AcbBoardContext& board, ULONG offset) { return board.registers.base + offset / 4; }

ULONG read_register(const AcbBoardContext& board, ULONG offset) { return READ_REGISTER_ULONG(register_of(board, offset)); }
void write_register(const AcbBoardContext& board, ULONG offset, ULONG value) {
  WRITE_REGISTER_ULONG(register_of(board, offset), value);
}

// Cells from the window in runs that stop at the window's end.
template <typename Run>
void for_window_runs(const AcbBoardContext& board, ULONG address, ULONG cells, Run run) {
  if (board.memory.length == 0) return;
  ULONG done = 0;
  while (done < cells) {
    ULONG offset = window_offset(board, address + done * 4);
    ULONG room = (board.memory.length - offset) / 4;
    ULONG count = std::min(cells - done, room);
    run(board.memory.base + offset / 4, done, count);
    done += count;
  }
}

// Raw cells of the window into a host buffer, outside the lock.
void copy_cells_out(const AcbBoardContext& board, ULONG address, const HostBuffer& host, ULONG cells) {
  UCHAR staging[1024];
  for_window_runs(board, address, cells, [&](volatile ULONG* cell, ULONG done, ULONG count) {
    while (count > 0) {
      ULONG n = std::min<ULONG>(count, sizeof staging / 4);
      READ_REGISTER_BUFFER_ULONG(cell, reinterpret_cast<PULONG>(staging), n);
      host.put(size_t{done} * 4, staging, size_t{n} * 4);  // a locked or driver buffer cannot refuse
      cell += n;
      done += n;
      count -= n;
    }
  });
}

void write_cells(const AcbBoardContext& board, ULONG address, const UCHAR* host, ULONG cells) {
  for_window_runs(board, address, cells, [&](volatile ULONG* cell, ULONG done, ULONG count) {
    WRITE_REGISTER_BUFFER_ULONG(cell, reinterpret_cast<PULONG>(const_cast<UCHAR*>(host) + size_t{done} * 4), count);
  });
}

ULONG be32(ULONG raw) { return __builtin_bswap32(raw); }

// The two bytes of a 16-bit board value inside its cell, as they lie.
int half_of(ULONG address) { return (address & 2) ? 2 : 0; }

struct DmaDescriptor {
  ULONG host_physical;
  ULONG board_address;
  ULONG bytes;
  ULONG next;
};
static_assert(sizeof(DmaDescriptor) == 16);

// The dword the flush reads land in.
std::atomic<ULONG> g_flush_sink;

void flush_read(AcbBoardContext& board) {
  ULONG value = 0;
  AcbxReadDword(board, kFlushAddress, &value);
  g_flush_sink.store(value, std::memory_order_relaxed);
}

// One DMA pass from `address`: builds at most 256 descriptors, copying by
// the processor the cells that cannot go by DMA; returns the cells the pass
// covered and sets `status` to 0x4000101E when the board does not report.
// The staging list is the pass's own, so that passes on several boards, or
// of several threads, never build into one another's list.
ULONG dma_pass(AcbBoardContext& board, ULONG list, ULONG address, const HostBuffer& host, ULONG cells, ULONG& status) {
  DmaDescriptor descriptors[kDmaDescriptors];
  ULONG done = 0;
  ULONG built = 0;
  while (done < cells && built < kDmaDescriptors) {
    ULONG board_at = address + done * 4;
    uintptr_t host_at = reinterpret_cast<uintptr_t>(host.base) + size_t{done} * 4;
    ULONG c = static_cast<ULONG>((PAGE_SIZE - (host_at & (PAGE_SIZE - 1))) / 4);
    if (c == 0) {
      copy_cells_out(board, board_at, host.at(size_t{done} * 4), 1);
      done += 1;
      continue;
    }
    ULONG block_offset = board_at & 0x3FF;
    c = std::min({c, cells - done, (0x400 - block_offset) / 4});
    ULONG end = block_offset + c * 4;
    // Posted reads near a block's end go by the processor.
    ULONG by_processor = end == 0x3FC ? 1 : end == 0x400 ? 2 : 0;
    by_processor = std::min(by_processor, c);
    ULONG by_dma = c - by_processor;
    if (by_dma > 0) {
      DmaDescriptor& d = descriptors[built++];
      d.host_physical = static_cast<ULONG>(MmGetPhysicalAddress(reinterpret_cast<PVOID>(host_at)).QuadPart);
      d.board_address = board_at;
      d.bytes = by_dma * 4;
      d.next = (list + 16 * built) | 8;
    }
    if (by_processor > 0) copy_cells_out(board, board_at + by_dma * 4, host.at(size_t{done + by_dma} * 4), by_processor);
    done += c;
  }
  if (built == 0) return done;
  descriptors[built - 1].next |= 6;
  // The list area is the board's one: it is written under the lock that
  // holds the pass, so that two passes on a board do not mix their lists.
  BoardLock lock(board);
  write_cells(board, list, reinterpret_cast<const UCHAR*>(descriptors), built * 4);
  write_register(board, kLocalBusRegion, read_register(board, kLocalBusRegion) & ~0x100u);
  write_register(board, kMailbox2, 0);
  AcbxIssue309xPCIDMAInterrupt(board);
  ULONG polls = 0;
  while (read_register(board, kMailbox2) == 0 && ++polls < kDmaPolls) KeStallExecutionProcessor(10);
  if (read_register(board, kMailbox2) == 0) status = ACB_STATUS_DMA_TIMEOUT;
  write_register(board, kLocalBusRegion, read_register(board, kLocalBusRegion) | 0x100u);
  return done;
}

}  // namespace

ULONG AcbxReadWord(AcbBoardContext& board, ULONG address, USHORT* value) {
  if (!board.pci_board) return 0;
  ULONG raw;
  {
    BoardLock lock(board);
    raw = READ_REGISTER_ULONG(cell_of(board, address));
  }
  UCHAR bytes[4];
  std::memcpy(bytes, &raw, 4);
  int at = half_of(address);
  *value = static_cast<USHORT>(bytes[at] << 8 | bytes[at + 1]);
  return 0;
}

void AcbxWriteWord(AcbBoardContext& board, USHORT value, ULONG address) {
  if (!board.pci_board) return;
  BoardLock lock(board);
  volatile ULONG* cell = cell_of(board, address);
  ULONG raw = READ_REGISTER_ULONG(cell);
  UCHAR bytes[4];
  std::memcpy(bytes, &raw, 4);
  int at = half_of(address);
  bytes[at] = static_cast<UCHAR>(value >> 8);
  bytes[at + 1] = static_cast<UCHAR>(value);
  std::memcpy(&raw, bytes, 4);
  WRITE_REGISTER_ULONG(cell, raw);
}

ULONG AcbxReadDword(AcbBoardContext& board, ULONG address, ULONG* value) {
  if (!board.pci_board) return 0;
  ULONG raw;
  {
    BoardLock lock(board);
    raw = READ_REGISTER_ULONG(cell_of(board, address));
  }
  *value = be32(raw);
  return 0;
}

void AcbxWriteDword(AcbBoardContext& board, ULONG value, ULONG address) {
  if (!board.pci_board) return;
  flush_read(board);
  BoardLock lock(board);
  WRITE_REGISTER_ULONG(cell_of(board, address), be32(value));
}

ULONG AcbxReadNWord(AcbBoardContext& board, ULONG address, const HostBuffer& host, ULONG words) {
  if (!board.pci_board || words == 0) return 0;
  size_t at = 0;
  if (address & 2) {
    USHORT value = 0;
    AcbxReadWord(board, address, &value);
    UCHAR bytes[2] = {static_cast<UCHAR>(value >> 8), static_cast<UCHAR>(value)};
    host.put(0, bytes, 2);
    at = 2;
    address += 2;
    words -= 1;
  }
  ULONG status = AcbxRead309xPCINDword(board, address, host.at(at), words / 2);
  if (status != 0 || words % 2 == 0) return status;
  ULONG last = address + (words / 2) * 4;
  USHORT value = 0;
  AcbxReadWord(board, last, &value);
  UCHAR bytes[2] = {static_cast<UCHAR>(value >> 8), static_cast<UCHAR>(value)};
  host.put(at + size_t{words / 2} * 4, bytes, 2);
  return 0;
}

void AcbxWriteNWord(AcbBoardContext& board, const UCHAR* host, ULONG address, ULONG words) {
  if (!board.pci_board || words == 0) return;
  if (address & 2) {
    AcbxWriteWord(board, static_cast<USHORT>(host[0] << 8 | host[1]), address);
    host += 2;
    address += 2;
    words -= 1;
  }
  AcbxWrite309xPCINDword(board, host, address, words / 2);
  if (words % 2 == 0) return;
  const UCHAR* last = host + size_t{words / 2} * 4;
  AcbxWriteWord(board, static_cast<USHORT>(last[0] << 8 | last[1]), address + (words / 2) * 4);
}

ULONG AcbxRead309xPCINDword(AcbBoardContext& board, ULONG address, const HostBuffer& host, ULONG cells) {
  if (!board.pci_board) return 0;
  ULONG status = 0;
  ULONG done = 0;
  while (done < cells) {
    ULONG list = cells - done >= kDmaThresholdCells ? read_register(board, kMailbox1) : 0;
    if (list == 0) {
      copy_cells_out(board, address + done * 4, host.at(size_t{done} * 4), cells - done);
      break;
    }
    done += dma_pass(board, list, address + done * 4, host.at(size_t{done} * 4), cells - done, status);
  }
  return status;
}

void AcbxWrite309xPCINDword(AcbBoardContext& board, const UCHAR* host, ULONG address, ULONG cells) {
  if (!board.pci_board || cells == 0) return;
  flush_read(board);
  BoardLock lock(board);
  ULONG flushes = 0;
  ULONG done = 0;
  // Runs up to each 1024-byte block's end; each whole run is followed by a
  // read that pushes the posted writes to the board.
  ULONG first = std::min(cells, (0x400 - (address & 0x3FF)) / 4);
  bool first_whole = first < cells || (address + cells * 4) % 0x400 == 0;
  auto run = [&](ULONG count, bool flush) {
    write_cells(board, address + done * 4, host + size_t{done} * 4, count);
    done += count;
    if (flush)
      g_flush_sink.store(READ_REGISTER_ULONG(board.memory.base + (flushes++ % (board.memory.length / 4))),
                         std::memory_order_relaxed);
  };
  run(first, first_whole);
  while (cells - done >= 256) run(256, true);
  if (done < cells) run(cells - done, false);
}

ULONG AcbIssueInterrupt(AcbBoardContext& board) {
  if (board.pci_board) write_register(board, kPciToLocalDoorbell, 1);
  return 0;
}

void AcbxIssue309xPCIDMAInterrupt(AcbBoardContext& board) {
  if (board.pci_board) write_register(board, kPciToLocalDoorbell, 2);
}

bool AcbAckInterrupt(AcbBoardContext& board) {
  if (!board.pci_board) return false;
  bool active = read_register(board, kLocalToPciDoorbell) & 1;
  write_register(board, kLocalToPciDoorbell, 1);
  return active;
}

void Acb309PCIEnableGSP(AcbBoardContext& board) {
  if (!board.pci_board) return;
  BoardLock lock(board);
  write_register(board, kInterruptControl, read_register(board, kInterruptControl) | kInterruptEnableBits);
}

void AcbxReset309xPCIBoard(AcbBoardContext& board) {
  if (!board.pci_board) return;
  ULONG control;
  {
    BoardLock lock(board);
    write_register(board, kMailbox0, 0);
    control = read_register(board, kControl);
    write_register(board, kControl, control | (1u << 30));
  }
  KeStallExecutionProcessor(20);
  {
    BoardLock lock(board);
    write_register(board, kControl, control & ~(1u << 30));
  }
  // The thousand stalls of 50 microseconds as one of 50 ms: nothing is read
  // or written between them, and each stall that sleeps costs the host a
  // wake-up of the thread.
  KeStallExecutionProcessor(1000 * 50);
  for (int i = 0; i < 1000 && (read_register(board, kMailbox0) & 1) == 0; ++i) KeStallExecutionProcessor(100);
  AcbAckInterrupt(board);
  Acb309PCIEnableGSP(board);
}

void AcbxResetBoard(AcbBoardContext& board, ULONG mode) {
  if (!board.pci_board) return;
  BoardLock lock(board);
  AcbxResetBoardByIoAddr(board.io_base_copy, mode);
}

void AcbxResetBoardByIoAddr(USHORT port_base, ULONG mode) {
  struct PortWrite {
    USHORT offset, value;
  };
  auto put = [port_base](std::initializer_list<PortWrite> writes) {
    for (const PortWrite& w : writes)
      WRITE_PORT_USHORT(reinterpret_cast<PUSHORT>(uintptr_t{static_cast<USHORT>(port_base + w.offset)}), w.value);
  };
  auto get = [port_base](USHORT offset) {
    return READ_PORT_USHORT(reinterpret_cast<PUSHORT>(uintptr_t{static_cast<USHORT>(port_base + offset)}));
  };
  put({{6, 0xC000}, {0, 0xFFE0}, {2, 0xFFFF}, {4, 0xFF80}, {0, 0xFFF0}, {2, 0xFFFF}, {4, 0xFFFF},
       {0, 0xFF80}, {2, 0xFFFF}, {4, 0x0360}, {0, 0xFF90}, {2, 0xFFFF}, {4, 0xC0FE}});
  get(0);
  get(0);
  KeStallExecutionProcessor(10);
  get(2);
  put({{6, 0xD800}});
  if (mode != 0) {
    put({{0, 0x0830}, {2, 0x0400}, {4, 0x0004}, {0, 0x0830}, {2, 0x0400}, {4, 0x0005}});
  } else {
    put({{0, 0x18D0}, {2, 0x061C}, {4, 0x0000}, {0, 0x18F0}, {2, 0x061C}, {4, 0x00C8}});
  }
  put({{0, 0x00B0}, {2, 0xC000}, {4, 0x000C}});
}

UCHAR* AcbxSwap(UCHAR* data, const char* format) {
  const char* p = format;
  while (*p != '\0') {
    ULONG count = 0;
    bool has_count = false;
    while (*p >= '0' && *p <= '9') {
      count = count * 10 + static_cast<ULONG>(*p++ - '0');
      has_count = true;
      if (count > 0x100000) return data;  // no record is that long
    }
    if (!has_count) count = 1;
    if (count == 0) break;
    switch (*p | 0x20) {
      case 'b':
      case 'c':
        data += count;
        break;
      case 'w':
      case 's':
        for (ULONG i = 0; i < count; ++i, data += 2) std::swap(data[0], data[1]);
        break;
      case 'd':
      case 'l':
      case 'p':
        for (ULONG i = 0; i < count; ++i, data += 4) {
          std::swap(data[0], data[3]);
          std::swap(data[1], data[2]);
        }
        break;
      default:
        return data;
    }
    ++p;
  }
  return data;
}

}  // namespace acb
