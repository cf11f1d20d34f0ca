// Byte and image transfers.

#include "transfers.h"

#include <array>
#include <cstring>

#include "board_memory.h"
#include "caller_memory.h"

namespace acb {
namespace {

// Bit i of the input lands in bit 7 - i of the result, so 0x01 gives 0x80 and 0x12 gives 0x48.
constexpr UCHAR reverse_bits(UCHAR b) {
  UCHAR r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<UCHAR>(r | (((b >> i) & 1) << (7 - i)));
  return r;
}
// The shift is done in int, so 0x12 becomes 0x120 | 0x01 = 0x121, and the cast drops the top digit
// to leave 0x21.
constexpr UCHAR swap_halves(UCHAR b) { return static_cast<UCHAR>(b << 4 | b >> 4); }

using Table = std::array<UCHAR, 256>;
template <UCHAR (*Rule)(UCHAR)>
constexpr Table make_table() {
  Table t{};
  // The index is an int because a UCHAR would wrap from 255 to 0 and the loop would not end.
  for (int i = 0; i < 256; ++i) t[i] = Rule(static_cast<UCHAR>(i));
  return t;
}
constexpr UCHAR rule_reverse(UCHAR b) { return reverse_bits(b); }
constexpr UCHAR rule_reverse_complement(UCHAR b) { return static_cast<UCHAR>(~reverse_bits(b)); }
constexpr UCHAR rule_swap(UCHAR b) { return swap_halves(b); }
constexpr UCHAR rule_swap_complement(UCHAR b) { return static_cast<UCHAR>(~swap_halves(b)); }

// The translation tables of modes 2 to 5.
constexpr std::array<Table, 4> kTables = {make_table<rule_reverse>(), make_table<rule_reverse_complement>(),
                                          make_table<rule_swap>(), make_table<rule_swap_complement>()};
// A mode picks entry mode - 2, so the order of the tables matters. These checks pin it: mode 3
// reverses 0x01 to 0x80 and complements that to 0x7F.
static_assert(kTables[0][0x01] == 0x80 && kTables[1][0x01] == 0x7F && kTables[2][0x12] == 0x21 &&
              kTables[3][0x12] == 0xDE);

// The table of a mode (after effective_mode), or null.
const Table* AcbGetLookUpTable(ULONG mode) { return mode >= 2 && mode <= 5 ? &kTables[mode - 2] : nullptr; }

// Transforms a run in place: mode 1 complements it, modes 2 to 5 go through
// their tables, the others leave it.
void transform_run(UCHAR* run, size_t bytes, ULONG mode) {
  if (mode == 1) {
    for (size_t i = 0; i < bytes; ++i) run[i] = static_cast<UCHAR>(~run[i]);
  } else if (const Table* table = AcbGetLookUpTable(mode)) {
    for (size_t i = 0; i < bytes; ++i) run[i] = (*table)[run[i]];
  }
}

constexpr ULONG kRunWords = 512;  // the driver buffer of a transfer

// The board byte at an address, read through the word that holds it.
UCHAR board_byte(AcbBoardContext& board, ULONG address) {
  USHORT word = 0;
  AcbxReadWord(board, address & ~1u, &word);
  // The even address is the high half of the word: if the word at 0x100 is 0x1234, address 0x100
  // gives 0x12 and 0x101 gives 0x34.
  return (address & 1) ? static_cast<UCHAR>(word) : static_cast<UCHAR>(word >> 8);
}

// Replaces one board byte, through the word that holds it.
void put_board_byte(AcbBoardContext& board, ULONG address, UCHAR value) {
  USHORT word = 0;
  AcbxReadWord(board, address & ~1u, &word);
  // The neighbouring byte is carried over from the word just read. Putting 0xAB into 0x1234 gives
  // 0xAB34 at the even address and 0x12AB at the odd one.
  word = (address & 1) ? static_cast<USHORT>((word & 0xFF00) | value) : static_cast<USHORT>((word & 0x00FF) | value << 8);
  AcbxWriteWord(board, word, address & ~1u);
}

// A caller buffer locked for the board's DMA, unlocked when done.
class LockedBuffer {
 public:
  LockedBuffer(UCHAR* host, ULONG count) {
    mdl_ = IoAllocateMdl(host, count, FALSE, FALSE, nullptr);
    if (mdl_ == nullptr) return;
    try {
      // Write access is asked for because the board stores into these pages. A failed lock raises
      // instead of returning a status; the handler then frees the MDL and clears it, so the
      // destructor does not free it again.
      MmProbeAndLockPages(mdl_, UserMode, IoWriteAccess);
      locked_ = true;
    } catch (const zwin::kernel::RaisedStatus&) {
      IoFreeMdl(mdl_);
      mdl_ = nullptr;
    }
  }
  ~LockedBuffer() {
    // The pages are unlocked through the MDL, so this has to come before the MDL is freed.
    if (locked_) MmUnlockPages(mdl_);
    if (mdl_ != nullptr) IoFreeMdl(mdl_);
  }
  // A copy would unlock and free the same MDL a second time.
  LockedBuffer(const LockedBuffer&) = delete;
  LockedBuffer& operator=(const LockedBuffer&) = delete;
  bool locked() const { return locked_; }

 private:
  PMDL mdl_ = nullptr;
  bool locked_ = false;
};

// Words straight into the locked caller buffer, then transformed in place.
ULONG read_words_locked(AcbBoardContext& board, ULONG address, UCHAR* host, ULONG words, ULONG mode) {
  HostBuffer caller{host, true};
  ULONG status = AcbxReadNWord(board, address, caller, words);
  // These modes leave the bytes as they are, so the pass over the caller's buffer is skipped.
  if (mode == 0 || mode >= 6) return status;
  UCHAR run[kRunWords * 2];
  for (size_t done = 0; done < size_t{words} * 2; done += sizeof run) {
    // The last run may be short: 700 words are 1400 bytes, taken as 1024 and then 376.
    size_t n = std::min(sizeof run, size_t{words} * 2 - done);
    caller.get(done, run, n);
    transform_run(run, n, mode);
    caller.put(done, run, n);
  }
  return status;
}

// Words through the driver buffer, in runs of at most 512.
ULONG read_words_buffered(AcbBoardContext& board, ULONG address, UCHAR* host, ULONG words, ULONG mode) {
  UCHAR run[kRunWords * 2];
  ULONG status = 0;
  for (ULONG done = 0; done < words;) {
    ULONG n = std::min(words - done, kRunWords);
    ULONG read = AcbxReadNWord(board, address + done * 2, HostBuffer{run, false}, n);
    // The first failure is kept while the later runs are still read and copied out. Only a refusal
    // by the caller's buffer ends the loop early, and it replaces any status kept so far.
    if (status == 0) status = read;
    transform_run(run, size_t{n} * 2, mode);
    if (!write_caller(host + size_t{done} * 2, run, size_t{n} * 2)) return ACB_STATUS_BAD_CALLER_MEMORY;
    done += n;
  }
  return status;
}

// One row or run of either direction.
using RowMove = ULONG (*)(AcbBoardContext&, ULONG board_address, UCHAR* host, ULONG bytes, ULONG mode);

ULONG read_row(AcbBoardContext& board, ULONG address, UCHAR* host, ULONG bytes, ULONG mode) {
  return AcbxQReadNByte(board, address, host, bytes, mode);
}
// Puts the arguments in the order RowMove wants, so that move_image can serve both directions. The
// host pointer is only read from here.
ULONG write_row(AcbBoardContext& board, ULONG address, UCHAR* host, ULONG bytes, ULONG mode) {
  return AcbxQWriteNByte(board, host, address, bytes, mode);
}

ULONG move_image(AcbBoardContext& board, ULONG address, UCHAR* host, ULONG bytes_per_row, ULONG rows,
                 ULONG board_pitch, ULONG host_pitch, ULONG mode, RowMove move) {
  if (address & 7) return ACB_STATUS_BAD_CALLER_MEMORY;
  // With a zero width or pitch there is no rectangle: rows is taken as a plain byte count and
  // moved as one run.
  if (bytes_per_row == 0 || board_pitch == 0 || host_pitch == 0) return move(board, address, host, rows, mode);
  uint64_t total = uint64_t{bytes_per_row} * rows;
  // Rows that touch on both sides go as one run, for example 480 rows of 640 bytes with both
  // pitches 640 as 307,200 bytes. The total is formed in 64 bits because a run's count has only
  // 32; a larger total goes row by row.
  if (bytes_per_row == board_pitch && bytes_per_row == host_pitch && total <= 0xFFFFFFFFu)
    return move(board, address, host, static_cast<ULONG>(total), mode);
  ULONG status = 0;
  ULONG board_offset = 0;
  size_t host_offset = 0;
  for (ULONG row = 0; row < rows; ++row) {
    // A failed row stops the image before the next one is moved; the rows already moved stay.
    if (status != 0) return status;
    status = move(board, address + board_offset, host + host_offset, bytes_per_row, mode);
    board_offset += board_pitch;
    host_offset += host_pitch;
  }
  return status;
}

}  // namespace

ULONG effective_mode(const AcbBoardContext& board, ULONG mode) {
  // On the PCI board mode 8 becomes 10 and ends as 2, while mode 10 becomes 8 and ends as 0. The
  // result has bit 3 clear, so applying this function again changes nothing.
  if ((mode & 8) && board.pci_board) mode ^= 2;
  return mode & 7;
}

UCHAR AcbChangeByte(UCHAR byte, ULONG mode) {
  // The table has to be tried first: modes 3 and 5 also have bit 0 set and would otherwise be
  // merely complemented.
  if (const Table* table = AcbGetLookUpTable(mode)) return (*table)[byte];
  return (mode & 1) ? static_cast<UCHAR>(~byte) : byte;
}

ULONG AcbxQReadNByte(AcbBoardContext& board, ULONG address, UCHAR* host, ULONG count, ULONG mode) {
  if (count == 0) return 0;
  // The lock covers the caller's whole buffer and is held until this function returns, past the
  // last word and byte.
  LockedBuffer lock(host, count);
  mode = effective_mode(board, mode);
  size_t at = 0;
  // An odd start is moved as a single byte so that the words begin at an even address. Reading 6
  // bytes at 0x101 takes the byte at 0x101, two words from 0x102, and the byte at 0x106, which
  // goes to host offset 5.
  if (address & 1) {
    UCHAR byte = AcbChangeByte(board_byte(board, address), mode);
    write_caller(host, &byte, 1);  // a refusal here is passed over, as the run below reports it
    at = 1;
    address += 1;
    count -= 1;
  }
  ULONG words = count / 2;
  ULONG status = lock.locked() ? read_words_locked(board, address, host + at, words, mode)
                               : read_words_buffered(board, address, host + at, words, mode);
  // After a refusal the trailing byte is not tried. With any other failure it is still moved, and
  // the earlier status is the one returned.
  if (status == ACB_STATUS_BAD_CALLER_MEMORY) return status;
  if (count % 2 == 1) {
    ULONG last = address + words * 2;
    UCHAR byte = AcbChangeByte(board_byte(board, last), mode);
    if (!write_caller(host + at + size_t{words} * 2, &byte, 1) && status == 0) status = ACB_STATUS_BAD_CALLER_MEMORY;
  }
  return status;
}

ULONG AcbxQWriteNByte(AcbBoardContext& board, const UCHAR* host, ULONG address, ULONG count, ULONG mode) {
  if (count == 0) return 0;
  mode = effective_mode(board, mode);
  auto single = [&](const UCHAR* from, ULONG at) {
    UCHAR byte;
    // The caller's byte is fetched before the board is touched, so a refusal leaves the board's
    // word unchanged.
    if (!read_caller(&byte, from, 1)) return false;
    put_board_byte(board, at, AcbChangeByte(byte, mode));
    return true;
  };
  if (address & 1) {
    if (!single(host, address)) return ACB_STATUS_BAD_CALLER_MEMORY;
    host += 1;
    address += 1;
    count -= 1;
  }
  ULONG words = count / 2;
  UCHAR run[kRunWords * 2];
  for (ULONG done = 0; done < words;) {
    ULONG n = std::min(words - done, kRunWords);
    if (!read_caller(run, host + size_t{done} * 2, size_t{n} * 2)) return ACB_STATUS_BAD_CALLER_MEMORY;
    // The transformation works on the driver's copy, so the caller's buffer keeps its contents. If
    // a later run is refused, the runs already written stay on the board.
    transform_run(run, size_t{n} * 2, mode);
    AcbxWriteNWord(board, run, address + done * 2, n);
    done += n;
  }
  // For an even count the first test fails and no byte is written.
  if (count % 2 == 1 && !single(host + size_t{words} * 2, address + words * 2)) return ACB_STATUS_BAD_CALLER_MEMORY;
  return 0;
}

ULONG AcbxReadImage(AcbBoardContext& board, ULONG address, UCHAR* host, ULONG bytes_per_row, ULONG rows,
                    ULONG board_pitch, ULONG host_pitch, ULONG mode) {
  return move_image(board, address, host, bytes_per_row, rows, board_pitch, host_pitch, mode, read_row);
}

ULONG AcbxWriteImage(AcbBoardContext& board, const UCHAR* host, ULONG address, ULONG bytes_per_row, ULONG rows,
                     ULONG host_pitch, ULONG board_pitch, ULONG mode) {
  // The pitches arrive host first but move_image takes the board's first, so they change places
  // here. Casting away const is sound because write_row hands the pointer on as const again.
  return move_image(board, address, const_cast<UCHAR*>(host), bytes_per_row, rows, board_pitch, host_pitch, mode,
                    write_row);
}

}  // namespace acb
