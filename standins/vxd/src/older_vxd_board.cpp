// An older board the virtual device holds: memory at bit addresses, its
// banks' figures, its record, the bit-and-byte record of a bit-addressed
// processor, start, reset and clear. It has no board OS: the SCB and options
// services answer 0x40003002, command blocks 0x4000300C.

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "acbboard/older_board.h"
#include "vxd_board.h"

namespace acbvxd {
namespace {

// Serves a board kept wholly in this process, with no driver behind it. serve() answers small
// values and records at once and sends block transfers to read_run() and write_run(), which
// image() calls once a row. These move the data through a stack buffer of kChunk bytes, so that
// the caller's memory is touched only by the checked copies and a large count needs no large
// allocation. older_board() builds the object from a configuration line.
constexpr size_t kChunk = 4096;

// Swaps the halves, then the pairs, then the single bits: 0x13 becomes 0x31, then 0xC4, then 0xC8.
uint8_t reverse_bits(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// A byte through a transfer mode: bit 3 toggles bit 1, then 2 reverses the
// bits, 4 swaps the halves, bit 0 complements.
uint8_t transformed(uint8_t b, DWORD mode) {
  // Bit 3 is folded into bit 1 first: mode 8 acts as 2 and reverses, while mode 10 acts as 0 and
  // changes nothing.
  if (mode & 8) mode ^= 2;
  mode &= 7;
  // With bits 1 and 2 both set neither test holds, so mode 6 keeps the bit order and mode 7 only
  // complements. Each mode undoes itself, so writing and reading with the same mode gives the
  // first bytes back.
  if ((mode & 6) == 2) b = reverse_bits(b);
  if ((mode & 6) == 4) b = static_cast<uint8_t>(b >> 4 | b << 4);
  return mode & 1 ? static_cast<uint8_t>(~b) : b;
}

class OlderVxdBoard : public VxdBoard {
 public:
  OlderVxdBoard(uint32_t io, int32_t irq, const acbboard::OlderBoardSettings& settings)
      : io_(io), irq_(irq), board_(settings) {}

  // There is nothing to attach to, and the opens are counted by the device; the board's memory
  // therefore keeps its contents through close and open.
  DWORD open(const AcbGspDefinition&) override { return 0; }
  DWORD close() override { return 0; }

  std::string cfg_string(int n) override {
    char text[64];
    // The port is written in hex and the interrupt in decimal, as older_board() reads them; a text
    // too long for the buffer is cut.
    std::snprintf(text, sizeof text, "engine%d %s %X %d", n, acbboard::older_model_name(board_.settings().model).c_str(),
                  io_, irq_);
    return text;
  }

  DWORD serve(const Request& r) override {
    switch (r.service) {
      case ACB_VXD_READ_WORD: {
        auto b = r.in<AcbVxdReadBlock>();
        return put_value(b.value, board_.read_word(b.address));
      }
      case ACB_VXD_WRITE_WORD: {
        auto b = r.in<AcbVxdValueBlock>();
        // Only the low 16 bits of the value are written.
        board_.write_word(b.address, static_cast<uint16_t>(b.value));
        return 0;
      }
      case ACB_VXD_READ_DWORD: {
        auto b = r.in<AcbVxdReadBlock>();
        return put_value(b.value, board_.read_dword(b.address));
      }
      case ACB_VXD_WRITE_DWORD: {
        auto b = r.in<AcbVxdValueBlock>();
        board_.write_dword(b.address, b.value);
        return 0;
      }
      case ACB_VXD_READ_NWORD:
      case ACB_VXD_READ_NBYTE: {
        auto b = r.in<AcbVxdTransferBlock>();
        // The count is widened before it is doubled: 0x80000001 words are 0x100000002 bytes, which
        // 32 bits would cut to 2.
        uint64_t bytes = r.service == ACB_VXD_READ_NWORD ? uint64_t{b.count} * 2 : b.count;
        return read_run(b.address, static_cast<uint8_t*>(b.buffer), bytes, 0);
      }
      case ACB_VXD_WRITE_NWORD:
      case ACB_VXD_WRITE_NBYTE: {
        auto b = r.in<AcbVxdTransferBlock>();
        uint64_t bytes = r.service == ACB_VXD_WRITE_NWORD ? uint64_t{b.count} * 2 : b.count;
        return write_run(static_cast<const uint8_t*>(b.buffer), b.address, bytes, 0);
      }
      case ACB_VXD_QREAD_NBYTE: {
        auto b = r.in<AcbVxdModeTransferBlock>();
        return read_run(b.address, static_cast<uint8_t*>(b.buffer), b.count, b.mode);
      }
      case ACB_VXD_QWRITE_NBYTE: {
        auto b = r.in<AcbVxdModeTransferBlock>();
        return write_run(static_cast<const uint8_t*>(b.buffer), b.address, b.count, b.mode);
      }
      case ACB_VXD_READ_IMAGE:
      case ACB_VXD_WRITE_IMAGE: return image(r);
      case ACB_VXD_GET_MEMORY_STATS:
      case ACB_VXD_GET_FREE_MEMORY_STATS: {
        auto b = r.in<AcbVxdFourValuesBlock>();
        // Both services get the same figures. A refused slot ends the loop, with the slots before
        // it already filled.
        auto figures = board_.memory_figures();
        for (int i = 0; i < 4; ++i)
          if (DWORD status = put_value(b.values[i], figures[i])) return status;
        return 0;
      }
      case ACB_VXD_GET_GSP_DEFINITION: {
        auto b = r.in<AcbVxdRecordBlock>();
        // The board number is the one the caller asked with, since this object does not know its
        // own.
        AcbGspDefinition record{b.board, io_, irq_, board_.settings().model, 0};
        return write_caller(b.record, &record, sizeof record) ? 0 : kBadParameter;
      }
      case ACB_VXD_BIT_BYTE: {
        AcbBitByteRecord record{8, {8, 8, 31, 0xFFE0, 1}};
        return write_caller(r.in<AcbVxdRecordBlock>().record, &record, sizeof record) ? 0 : kBadParameter;
      }
      case ACB_VXD_START_ACBOS: board_.start(); return 0;
      case ACB_VXD_RESET_ACBOS: board_.reset(); return 0;
      case ACB_VXD_CLEAR_MEMORY: board_.clear(); return 0;
      case ACB_VXD_GET_SCB:
      case ACB_VXD_GET_SCB_STATE:
      case ACB_VXD_GET_SCB_STATUS:
      case ACB_VXD_GET_OPTIONS:
      case ACB_VXD_PUT_OPTIONS:
      case ACB_VXD_PUT_SCB_BOARD: return kNotInitialized;
      case ACB_VXD_EXECUTE_PCB:
      case ACB_VXD_WAIT_ON_PCB:
      case ACB_VXD_UPDATE_PCB:
      case ACB_VXD_REMOVE_PCB:
      case ACB_VXD_WAIT_ON_ANY_PCB: return kOsNotRunning;
      default: return kBadParameter;
    }
  }

 private:
  // Board bytes from `address` (8 units a byte) into the caller's buffer, a
  // piece at a time.
  DWORD read_run(uint32_t address, uint8_t* host, uint64_t bytes, DWORD mode) {
    uint8_t piece[kChunk];
    for (uint64_t done = 0; done < bytes;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(bytes - done, kChunk));
      // Board addresses count bits, so the second piece, 4096 bytes on, starts 32768 units
      // further. The sum is cut to 32 bits and wraps at the top of the address range.
      board_.read_bytes(static_cast<uint32_t>(address + done * 8), piece, n);
      if (mode != 0)
        for (size_t i = 0; i < n; ++i) piece[i] = transformed(piece[i], mode);
      // A refusal ends the run, and the pieces copied before it stay with the caller.
      if (!write_caller(host + done, piece, n)) return kBadParameter;
      done += n;
    }
    return 0;
  }

  DWORD write_run(const uint8_t* host, uint32_t address, uint64_t bytes, DWORD mode) {
    uint8_t piece[kChunk];
    for (uint64_t done = 0; done < bytes;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(bytes - done, kChunk));
      // The caller's piece is read in full before the board is touched, so a refused piece writes
      // nothing, though earlier pieces stay written.
      if (!read_caller(piece, host + done, n)) return kBadParameter;
      if (mode != 0)
        for (size_t i = 0; i < n; ++i) piece[i] = transformed(piece[i], mode);
      board_.write_bytes(static_cast<uint32_t>(address + done * 8), piece, n);
      done += n;
    }
    return 0;
  }

  // Rows of a rectangle; the first pitch is the side read from, the second
  // the side written to (board pitches in bytes).
  DWORD image(const Request& r) {
    auto b = r.in<AcbVxdImageBlock>();
    const bool read = r.service == ACB_VXD_READ_IMAGE;
    // The pitches follow the direction of the transfer, so board and host change places between
    // reading and writing.
    const DWORD board_pitch = read ? b.fromPitch : b.toPitch;
    const DWORD host_pitch = read ? b.toPitch : b.fromPitch;
    auto* host = static_cast<uint8_t*>(b.buffer);
    if (b.bytesPerRow == 0) return 0;  // nothing to move, however many rows
    for (DWORD row = 0; row < b.rows; ++row) {
      // The pitch is in bytes and the address in bits: row 2 with a pitch of 256 starts 2 * 256 *
      // 8 = 4096 units on. The product is made in 64 bits and then cut to the board's 32.
      uint32_t address = static_cast<uint32_t>(b.address + uint64_t{row} * board_pitch * 8);
      uint8_t* line = host + uint64_t{row} * host_pitch;
      DWORD status = read ? read_run(address, line, b.bytesPerRow, b.mode) : write_run(line, address, b.bytesPerRow, b.mode);
      // The first row that fails ends the image; the rows before it are already moved.
      if (status != 0) return status;
    }
    return 0;
  }

  uint32_t io_;
  int32_t irq_;
  acbboard::OlderBoard board_;
};

}  // namespace

std::unique_ptr<VxdBoard> older_board(const std::string& line, const std::map<std::string, std::string>& keys) {
  std::istringstream in(line);
  std::string model_name;
  uint32_t io = 0;
  int32_t irq = 0;
  // The port is read as hex and the interrupt as decimal, so "280 5" gives 0x280 and 5. A line
  // lacking one of the three parts makes no board.
  if (!(in >> model_name >> std::hex >> io >> std::dec >> irq)) return nullptr;
  uint16_t model = acbboard::older_model_of(model_name);
  if (model == 0) return nullptr;
  return std::make_unique<OlderVxdBoard>(io, irq, acbboard::older_settings_from(model, keys));
}

}  // namespace acbvxd
