// The board's bridge, memory window, PROM and DMA engine.

#include "acbboard/board.h"
#include "board_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace acbboard {
namespace {

// Offset of a board address in the memory window: whole cells, the top four
// bits dropped.
constexpr uint32_t window_offset(uint32_t address) { return address & 0x0FFFFFFFu; }

// The 32-bit count at byte 28 of the PROM area. init_prom_locked starts it at 1, and
// on_memory_read_locked moves it.
constexpr uint32_t kHeartbeat = window_offset(kPromArea) + 28;
constexpr uint32_t kCommandCell = window_offset(kPromCommand);
constexpr size_t kMaxDescriptors = 65536;  // a list that runs in a circle ends here

// The fields of a DMA descriptor are little-endian, unlike those of the PROM area, which go
// through be32 and put_be32. The copy relies on a little-endian host and works at any alignment.
uint32_t le32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Doubles from 4 MB until the window holds both the end of board memory and 4096 bytes from the
// DMA list on, since a PCI window's size is a power of two. If 0x900000 bytes are needed, the size
// goes 0x400000, 0x800000, 0x1000000. The sum is taken in 64 bits so that start plus size cannot
// wrap.
uint64_t window_size(const BoardSettings& s) {
  uint64_t needed = std::max<uint64_t>(uint64_t{s.memory_start} + s.memory_size, window_offset(kDmaList) + 0x1000);
  uint64_t size = 0x400000;
  while (size < needed) size <<= 1;
  return size;
}

// The memory window's bytes: anonymous pages, which the system gives zeroed
// when first touched, so a board's memory takes room on the host only
// where it was written or read.
uint8_t* map_window(uint64_t bytes) {
  void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (at == MAP_FAILED) std::abort();
  return static_cast<uint8_t*>(at);
}

// Zeroes `bytes` at `at` (inside a window from map_window): whole pages are
// given back, to come again zeroed when touched; the rest is cleared.
void zero_window_bytes(uint8_t* window, uint64_t at, uint64_t bytes) {
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // The start is rounded up and the end down to whole pages. With 4096-byte pages, at = 0x1800 and
  // bytes = 0x3000 give first = 0x2000 and last = 0x4000: two pages go back to the system, and
  // 0x800 bytes on either side are cleared by hand.
  const uint64_t first = (at + page - 1) / page * page;
  const uint64_t last = (at + bytes) / page * page;
  // The range covers no whole page, so there is nothing to give back.
  if (first >= last) {
    std::memset(window + at, 0, bytes);
    return;
  }
  std::memset(window + at, 0, first - at);
  if (madvise(window + first, last - first, MADV_DONTNEED) != 0) std::memset(window + first, 0, last - first);
  std::memset(window + last, 0, at + bytes - last);
}

}  // namespace

// What an access set off, done once the board's lock is let go.
struct Board::Effects {
  // Collected under the mutex and carried out by finish after it is released. The OS handlers get
  // the board itself and may call its locking methods, which would deadlock if the mutex were
  // still held.
  bool line_changed = false;
  bool os_doorbell = false;
  bool os_reset = false;
  bool os_started = false;
  // Only has a meaning together with os_started.
  uint32_t entry = 0;
};

Board::Board(zwin::kernel::pci::Slot& slot, const BoardSettings& settings)
    : slot_(slot), settings_(settings), window_bytes_(window_size(settings)) {
  memory_ = map_window(window_bytes_);
  registers_[kMailbox0 / 4] = settings_.still_heartbeat ? 0 : 1;
  // A list address of 0 makes run_dma_locked return at once, which is how a board without DMA
  // ignores the DMA doorbell.
  registers_[kMailbox1 / 4] = settings_.dma ? kDmaList : 0;
  init_prom_locked();
}

Board::~Board() { munmap(memory_, window_bytes_); }

std::vector<zwin::kernel::pci::Bar> Board::bars() const { return {{kRegisterWindowBytes, true}, {window_bytes_, true}}; }

// Takes a window offset, not a board address, and checks nothing: callers convert with
// window_offset and keep the access inside window_bytes_.
uint8_t* Board::cell(uint32_t offset) { return memory_ + offset; }

// Runs at construction and again whenever the board leaves reset. Clearing the 88 bytes also drops
// a command, its arguments and its result left from before. The rest of board memory keeps its
// contents, apart from the 64-byte static record.
void Board::init_prom_locked() {
  uint8_t* area = cell(window_offset(kPromArea));
  std::memset(area, 0, 88);
  put_be16(area, settings_.bad_prom_mark ? 0x1234 : kPromMark);
  put_be16(area + 4, settings_.prom_kind == 1 ? 12 : 11);
  // The same convention as a command's answer at bytes 60 and 64: the word is 1 for success and 0
  // for failure, with the code in the next long.
  put_be16(area + 6, settings_.prom_result != 0 ? 0 : 1);
  put_be32(area + 8, settings_.prom_result);
  put_be32(area + 12, settings_.first_free);
  put_be32(area + 16, settings_.memory_start);
  put_be32(area + 20, settings_.memory_size);
  put_be32(area + 28, 1);
  put_be32(area + 32, uint32_t{settings_.prom_version} << 8);
  uint8_t* record = cell(window_offset(kStaticProm));
  std::memset(record, 0, 64);
  put_be32(record, settings_.bad_static_mark ? 0 : kStaticPromMark);
  put_be16(record + 20, settings_.prom_kind);
  prom_running_ = true;
}

// The heartbeat moves with every read of it while the PROM runs.
void Board::on_memory_read_locked(uint64_t offset, size_t bytes) {
  if (!prom_running_ || settings_.still_heartbeat) return;
  // True when the access touches any of the four heartbeat bytes. The count moves before the
  // caller copies the data, so the first read after a start yields 2. A block read moves it once,
  // whatever its size.
  if (offset <= kHeartbeat + 3 && offset + bytes > kHeartbeat) put_be32(cell(kHeartbeat), be32(cell(kHeartbeat)) + 1);
}

void Board::on_memory_write_locked(uint64_t offset, size_t bytes, Effects& effects) {
  // Any write that touches the cell and leaves it nonzero runs the command within that same write,
  // so the arguments must be in place by then. A block write may carry both, because its bytes are
  // all copied before this check.
  if (offset <= kCommandCell + 3 && offset + bytes > kCommandCell && be32(cell(kCommandCell)) != 0 && prom_running_ &&
      !settings_.prom_hung)
    run_prom_command_locked(effects);
}

uint32_t Board::read(int bar, uint64_t offset, int width) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (bar == 0) {
    if (offset + width > kRegisterWindowBytes) return 0xFFFFFFFFu;
    uint32_t value = registers_[offset / 4];
    // Narrow reads pick their bytes out of the register: two bytes at offset 2 of 0x12345678 give
    // 0x1234. Width 4 is kept apart because shifting a 32-bit 1 by 32 is undefined.
    return width == 4 ? value : (value >> (8 * (offset & 3))) & ((1u << (8 * width)) - 1);
  }
  if (offset + width > window_bytes_) return 0xFFFFFFFFu;
  on_memory_read_locked(offset, width);
  uint32_t value = 0;
  std::memcpy(&value, memory_ + offset, width);
  stuck_bit_locked(offset, &value, width);
  return value;
}

void Board::write(int bar, uint64_t offset, uint32_t value, int width) {
  Effects effects;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (bar == 0) {
      if (offset + width > kRegisterWindowBytes) return;
      uint32_t current = registers_[offset / 4];
      // A narrow write is merged into the register's current value: the byte 0xAB at offset 1 over
      // 0x11223344 gives 0x1122AB44.
      if (width != 4) {
        uint32_t shift = 8 * (offset & 3);
        uint32_t mask = ((1u << (8 * width)) - 1) << shift;
        value = (current & ~mask) | ((value << shift) & mask);
      }
      write_register_locked(static_cast<uint32_t>(offset & ~uint64_t{3}), value, effects);
    } else {
      if (offset + width > window_bytes_) return;
      std::memcpy(memory_ + offset, &value, width);
      on_memory_write_locked(offset, width, effects);
    }
  }
  finish(effects);
}

void Board::read_block(int bar, uint64_t offset, void* out, size_t bytes, int width) {
  if (bar == 0) {
    Device::read_block(bar, offset, out, bytes, width);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Written as a subtraction so that a huge offset or length cannot wrap around. A block that
  // reaches past the window reads as all ones throughout, not just in the part outside.
  if (offset > window_bytes_ || bytes > window_bytes_ - offset) {
    std::memset(out, 0xFF, bytes);
    return;
  }
  on_memory_read_locked(offset, bytes);
  std::memcpy(out, memory_ + offset, bytes);
  stuck_bit_locked(offset, out, bytes);
}

// The host reads the stuck bit as 0 too.
void Board::stuck_bit_locked(uint64_t offset, void* out, size_t bytes) {
  if (settings_.stuck_bit_address == 0) return;
  const uint64_t stuck = window_offset(settings_.stuck_bit_address);
  // Clears bit 0 of the one byte at the stuck address, in the copy handed out and not in board
  // memory. With the stuck byte at offset 0x203, a 4-byte read at 0x200 has its last byte changed,
  // 0xFF becoming 0xFE.
  if (stuck >= offset && stuck - offset < bytes) static_cast<uint8_t*>(out)[stuck - offset] &= 0xFE;
}

void Board::write_block(int bar, uint64_t offset, const void* in, size_t bytes, int width) {
  if (bar == 0) {
    Device::write_block(bar, offset, in, bytes, width);
    return;
  }
  Effects effects;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (offset > window_bytes_ || bytes > window_bytes_ - offset) return;
    std::memcpy(memory_ + offset, in, bytes);
    on_memory_write_locked(offset, bytes, effects);
  }
  finish(effects);
}

// The line is a level: it stays up while any doorbell bit is pending and both enables are set, and
// falls when the host clears the last bit or drops an enable.
bool Board::line_locked() const {
  uint32_t control = registers_[kInterruptControl / 4];
  bool enabled = (control & kPciInterruptEnable) && (control & kPciDoorbellEnable);
  return enabled && registers_[kLocalToPciDoorbell / 4] != 0;
}

void Board::write_register_locked(uint32_t offset, uint32_t value, Effects& effects) {
  bool line_before = line_locked();
  switch (offset) {
    case kPciToLocalDoorbell:
      // The whole list is moved before the host's register write returns. Neither doorbell bit is
      // stored in the register.
      if (value & kDmaDoorbell) run_dma_locked();
      // The command doorbell reaches the board OS only once the PROM has handed over; while the
      // PROM runs, the bit does nothing.
      if (value & kCommandDoorbell) effects.os_doorbell = !prom_running_;
      break;
    case kLocalToPciDoorbell:
      registers_[offset / 4] &= ~value;  // writing ones clears them
      break;
    case kControl: {
      // Only a change of the reset bit acts. Going in stops the PROM and clears mailbox 0; coming
      // out restarts it. Writing the same state again just stores the value.
      bool was_reset = registers_[offset / 4] & kSoftwareReset;
      registers_[offset / 4] = value;
      if (!was_reset && (value & kSoftwareReset)) {
        registers_[kMailbox0 / 4] = 0;
        prom_running_ = false;
      } else if (was_reset && !(value & kSoftwareReset)) {
        // Out of reset: the PROM starts again and says so in mailbox 0.
        registers_[kLocalToPciDoorbell / 4] = 0;
        // Removes the done report of an earlier DMA run, so the host cannot take it for a new one.
        registers_[kMailbox2 / 4] = 0;
        init_prom_locked();
        if (settings_.still_heartbeat) {
          prom_running_ = false;
        } else {
          registers_[kMailbox0 / 4] |= 1;
        }
        effects.os_reset = true;
      }
      break;
    }
    default:
      registers_[offset / 4] = value;
  }
  // Compared across the whole write, because the interrupt control, the doorbell register and
  // leaving reset can each move the line.
  if (line_locked() != line_before) effects.line_changed = true;
}

void Board::run_prom_command_locked(Effects& effects) {
  uint8_t* area = cell(window_offset(kPromArea));
  uint32_t command = be32(area + 40);
  uint32_t args[4] = {be32(area + 44), be32(area + 48), be32(area + 52), be32(area + 56)};
  uint32_t result = 0;
  prom_commands_.push_back(command);
  switch (command) {
    case 1:  // enter the board OS
      // From here on the heartbeat stands still, writes to the command cell run nothing and
      // command doorbells go to the OS, until a reset brings the PROM back.
      prom_running_ = false;
      effects.os_started = true;
      effects.entry = args[0];
      break;
    case 2:  // clear board memory
      zero_window_bytes(memory_, settings_.memory_start, settings_.memory_size);
      break;
    case 3:  // start the onboard diagnostics
    case 4:  // processor test
      break;
    case 5:
      result = memory_test_locked(args[0], args[1], static_cast<uint16_t>(args[2]), args[3] != 0);
      break;
    default:
      result = kPromBadCommand;
  }
  put_be16(area + 60, result == 0 ? 1 : 0);
  put_be32(area + 64, result);
  // Cleared for unknown commands too, so a later write that touches the cell does not run the old
  // command again. This store bypasses on_memory_write_locked and sets nothing off.
  put_be32(area + 40, 0);
}

// Writes the pattern over the range as 16-bit words and reads it back.
uint32_t Board::memory_test_locked(uint32_t start, uint32_t words, uint16_t pattern, bool multiply) {
  // Overwrites the range and leaves the pattern in it. With multiply, each word is three times the
  // one before, modulo 65536: 0x5555, 0xFFFF, 0xFFFD. Zero words inside board memory pass. The
  // first mismatch ends the test and leaves its window offset, the expected value and the value
  // read at bytes 68, 72 and 76 of the PROM area.
  uint64_t begin = window_offset(start);
  uint64_t end = begin + uint64_t{words} * 2;
  if (begin < settings_.memory_start || end > uint64_t{settings_.memory_start} + settings_.memory_size)
    return kPromBadArgument;
  uint16_t value = pattern;
  for (uint64_t at = begin; at < end; at += 2) {
    put_be16(cell(static_cast<uint32_t>(at)), value);
    if (multiply) value = static_cast<uint16_t>(value * 3);
  }
  // Applied between writing and reading back, so the fault shows only where the pattern sets that
  // bit. At an odd address, 0x5555 reads back as 0x5554 and fails, while 0xAAAA passes.
  if (settings_.stuck_bit_address != 0) {
    uint32_t stuck = window_offset(settings_.stuck_bit_address);
    if (stuck >= begin && stuck < end) *cell(stuck) &= 0xFE;
  }
  value = pattern;
  for (uint64_t at = begin; at < end; at += 2) {
    uint16_t got = be16(cell(static_cast<uint32_t>(at)));
    if (got != value) {
      uint8_t* area = cell(window_offset(kPromArea));
      put_be32(area + 68, static_cast<uint32_t>(at));
      put_be32(area + 72, value);
      put_be32(area + 76, got);
      return kMemoryTestFailed;
    }
    if (multiply) value = static_cast<uint16_t>(value * 3);
  }
  return 0;
}

// Walks the descriptor list that mailbox 1 names: each descriptor moves
// bytes of board memory to a host physical address; a descriptor whose next
// field has bits 1 and 2 set ends the list. Done, the engine reports in
// mailbox 2; a bad descriptor or a master abort stops it without a report.
void Board::run_dma_locked() {
  uint32_t list = registers_[kMailbox1 / 4];
  if (list == 0 || settings_.dma_stalls) return;
  uint32_t at = window_offset(list);
  for (size_t n = 0; n < kMaxDescriptors; ++n) {
    // Summed in 64 bits, so a descriptor near the top of the address range cannot wrap past the
    // check.
    if (uint64_t{at} + 16 > window_bytes_) return;
    const uint8_t* d = cell(at);
    uint32_t host = le32(d);
    uint32_t source = window_offset(le32(d + 4));
    uint32_t count = le32(d + 8);
    uint32_t next = le32(d + 12);
    if (uint64_t{source} + count > window_bytes_) return;
    // An empty descriptor moves nothing, but its next field is still followed. What earlier
    // descriptors moved stays with the host when a later one fails.
    if (count > 0 && !dma_out_locked(host, source, count)) return;
    // Tested after the move, so the last descriptor's data is delivered too. Both bits are needed:
    // a next field of 0x201006 ends the list, while 0x201008 goes on at 0x201000.
    if ((next & 6) == 6) {
      registers_[kMailbox2 / 4] = 1;
      return;
    }
    at = window_offset(next & ~0xFu);
  }
}

// Moves board bytes to the host as they read (with the stuck bit).
bool Board::dma_out_locked(uint32_t host, uint32_t source, uint32_t count) {
  const uint64_t stuck = window_offset(settings_.stuck_bit_address);
  if (settings_.stuck_bit_address == 0 || stuck < source || stuck - source >= count)
    return slot_.dma_to_host(host, cell(source), count);
  // Patches a copy, so board memory keeps the byte as written. Ranges without the stuck byte go
  // straight from the window.
  std::vector<uint8_t> bytes(cell(source), cell(source) + count);
  stuck_bit_locked(source, bytes.data(), count);
  return slot_.dma_to_host(host, bytes.data(), count);
}

void Board::finish(Effects& effects) {
  if (effects.os_started || effects.os_doorbell || effects.os_reset) {
    std::shared_ptr<BoardOs> os;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The copied pointer keeps the OS alive through the calls below, even if set_os replaces it
      // meanwhile.
      os = os_;
    }
    if (os != nullptr) {
      if (effects.os_reset) os->reset(*this);
      if (effects.os_started) os->started(*this, effects.entry);
      if (effects.os_doorbell) os->doorbell(*this);
    }
  }
  if (effects.line_changed) {
    bool line;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Read afresh, since the OS calls above may themselves have raised or cleared doorbell bits.
      line = line_locked();
    }
    slot_.set_interrupt(line);
  }
}

// The board's own side of memory: big-endian, with the address rounded down to a multiple of 4, so
// 0x10000006 reads offset 4. Unlike a host access, it neither moves the heartbeat nor starts a
// PROM command.
uint32_t Board::read32(uint32_t address) {
  std::lock_guard<std::mutex> lock(mutex_);
  return be32(cell(window_offset(address) & ~3u));
}

void Board::write32(uint32_t address, uint32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  put_be32(cell(window_offset(address) & ~3u), value);
}

uint16_t Board::read16(uint32_t address) {
  std::lock_guard<std::mutex> lock(mutex_);
  return be16(cell(window_offset(address) & ~1u));
}

void Board::write16(uint32_t address, uint16_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  put_be16(cell(window_offset(address) & ~1u), value);
}

void Board::read_bytes(uint32_t address, void* out, size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t at = window_offset(address);
  // A range that leaves the window is dropped whole, and the caller's buffer stays as it was.
  if (at > window_bytes_ || bytes > window_bytes_ - at) return;
  std::memcpy(out, cell(at), bytes);
}

void Board::write_bytes(uint32_t address, const void* in, size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t at = window_offset(address);
  if (at > window_bytes_ || bytes > window_bytes_ - at) return;
  std::memcpy(cell(at), in, bytes);
}

void Board::raise_doorbell(uint32_t bits) {
  Effects effects;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bool before = line_locked();
    // Bits add to those still pending. If the line is already up, the slot is not told again, so
    // the host has to look at all the bits it finds.
    registers_[kLocalToPciDoorbell / 4] |= bits;
    effects.line_changed = line_locked() != before;
  }
  finish(effects);
}

uint32_t Board::register_value(uint32_t offset) {
  std::lock_guard<std::mutex> lock(mutex_);
  return offset < kRegisterWindowBytes ? registers_[offset / 4] : 0;
}

void Board::set_os(std::shared_ptr<BoardOs> os) {
  std::lock_guard<std::mutex> lock(mutex_);
  os_ = std::move(os);
}

// Enters the OS without a PROM command, so prom_commands does not show it. The interrupt control
// is in place before the OS starts, so a doorbell raised from started can already reach the line.
void Board::resume_os(uint32_t entry, uint32_t interrupt_control) {
  Effects effects;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    prom_running_ = false;
    registers_[kInterruptControl / 4] = interrupt_control;
    effects.os_started = true;
    effects.entry = entry;
  }
  finish(effects);
}

std::shared_ptr<BoardOs> Board::os() {
  std::lock_guard<std::mutex> lock(mutex_);
  return os_;
}

// A copy of the commands in the order they ran, unknown ones included; a reset does not empty the
// list.
std::vector<uint32_t> Board::prom_commands() {
  std::lock_guard<std::mutex> lock(mutex_);
  return prom_commands_;
}

bool Board::prom_running() {
  std::lock_guard<std::mutex> lock(mutex_);
  return prom_running_;
}

}  // namespace acbboard
