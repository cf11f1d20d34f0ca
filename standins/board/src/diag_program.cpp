// The onboard diagnostic program of the older boards: commands through the
// mailbox in high memory, run when the host writes the command word.

#include "acbboard/older_board.h"

namespace acbboard {
namespace {

constexpr uint32_t word_of(uint32_t address) { return address >> 4; }

}  // namespace

uint16_t* OlderBoard::run_at(uint32_t word, uint64_t& cells) {
  for (Region& r : regions_) {
    if (word >= r.first_word && word - r.first_word < r.words.size()) {
      cells = r.words.size() - (word - r.first_word);
      return &r.words[word - r.first_word];
    }
  }
  cells = 0;
  return nullptr;
}

uint64_t OlderBoard::next_region_after(uint32_t word) const {
  uint64_t next = uint64_t{1} << 28;
  for (const Region& r : regions_)
    if (r.first_word > word && r.first_word < next) next = r.first_word;
  return next;
}

uint32_t OlderBoard::mailbox_dword(uint32_t address) {
  return read_word_locked(word_of(address)) | uint32_t{read_word_locked(word_of(address) + 1)} << 16;
}

void OlderBoard::put_mailbox_dword(uint32_t address, uint32_t value) {
  write_word_locked(word_of(address), static_cast<uint16_t>(value));
  write_word_locked(word_of(address) + 1, static_cast<uint16_t>(value >> 16));
}

void OlderBoard::run_command_locked(uint16_t command) {
  write_word_locked(word_of(kDiagCommand), 0);
  if (settings_.diag_fault == DiagFault::busy) {
    write_word_locked(word_of(kDiagStatus), 2);
    return;
  }
  uint16_t status = 1, result = 1;
  switch (command) {
    case kDiagStart: break;
    case kDiagEnd: running_ = false; break;
    case kDiagMemoryTest: memory_test_locked(); break;
    case kDiagCpuTest:
      if (settings_.diag_fault == DiagFault::interrupt) status = 4, result = 2;
      break;
    case kDiagClear: clear_range_locked(); break;
    default: status = 4, result = 0;
  }
  write_word_locked(word_of(kDiagResult), result);
  write_word_locked(word_of(kDiagStatus), status);
}

// Writes the pattern over the range, then reads it back; the first word
// that differs is the answer. Only memory that is there is written, so a
// range of any length costs no more than the memory it covers; a word that
// is not there fails the test.
void OlderBoard::memory_test_locked() {
  const uint32_t first = word_of(mailbox_dword(kDiagParameters));
  const uint32_t words = mailbox_dword(kDiagParameters + 0x20);
  const uint16_t pattern = read_word_locked(word_of(kDiagParameters + 0x40));
  const bool multiply = read_word_locked(word_of(kDiagParameters + 0x50)) != 0;
  const uint64_t end = uint64_t{first} + words;
  for (uint64_t word = first; word < end && word < (uint64_t{1} << 28);) {
    uint64_t cells = 0;
    uint16_t* cell = run_at(static_cast<uint32_t>(word), cells);
    if (cell == nullptr) break;  // the check below stops here
    for (uint64_t i = 0; i < cells && word < end; ++i, ++word) cell[i] = pattern_at(pattern, multiply, word - first);
  }
  uint16_t failed = 0;
  uint32_t at = 0, expected = 0, got = 0;
  for (uint64_t word = first; word < end; ++word) {
    uint64_t cells = 0;
    const uint16_t want = pattern_at(pattern, multiply, word - first);
    const uint16_t value = word < (uint64_t{1} << 28) && run_at(static_cast<uint32_t>(word), cells) != nullptr
                               ? read_word_locked(static_cast<uint32_t>(word))
                               : static_cast<uint16_t>(~want);
    if (value != want) {
      failed = 1, at = static_cast<uint32_t>(word << 4), expected = want, got = value;
      break;
    }
  }
  write_word_locked(word_of(kDiagAnswer), failed);
  put_mailbox_dword(kDiagAnswer + 0x10, at);
  put_mailbox_dword(kDiagAnswer + 0x30, expected);
  put_mailbox_dword(kDiagAnswer + 0x50, got);
}

void OlderBoard::clear_range_locked() {
  const uint32_t first = word_of(mailbox_dword(kDiagParameters));
  const uint64_t end = uint64_t{first} + mailbox_dword(kDiagParameters + 0x20);
  for (uint64_t word = first; word < end && word < (uint64_t{1} << 28);) {
    uint64_t cells = 0;
    uint16_t* cell = run_at(static_cast<uint32_t>(word), cells);
    if (cell == nullptr) {
      word = next_region_after(static_cast<uint32_t>(word));  // nothing there to clear
      continue;
    }
    for (uint64_t i = 0; i < cells && word < end; ++i, ++word) cell[i] = 0;
  }
}

}  // namespace acbboard
