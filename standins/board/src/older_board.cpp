// The older boards' memory, probe registers and reset.

#include "acbboard/older_board.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace acbboard {
namespace {

// Addresses count bits and a word has 16 of them, so 0x6020000 is word 0x602000.
constexpr uint32_t word_of(uint32_t address) { return address >> 4; }

// Indexed by model number, so the order has to follow the kTx constants.
constexpr const char* kNames[] = {"",       "TX3000", "TX6000", "TX3060", "TX2000", "TX2050",
                                  "TX3080", "TX3010", "TX1200", "TX1600", "TX6020"};

// Probe registers, as word indexes.
constexpr uint32_t kReverserIn = word_of(0x6000000);
constexpr uint32_t kReverserOut = word_of(0x6020000);
constexpr uint32_t kKindWord = word_of(0xFE140000);     // bit 15: TX2050, TX3060
constexpr uint32_t kVariantWord = word_of(0xFE1C18D0);  // bits 4 to 6: TX3000 .. TX1600
constexpr uint32_t kSetup1 = word_of(0xFE1000F0);
constexpr uint32_t kSetup2 = word_of(0xFE100010);
constexpr uint32_t kMirrorIn = word_of(0xC0000190);     // TX3080
constexpr uint32_t kMirrorOut = word_of(0xC00000B0);
constexpr uint32_t kModule1 = word_of(0x10380);
constexpr uint32_t kModule2 = word_of(0x103C0);
constexpr uint32_t kControl = word_of(0x4100000);       // TX6000, TX6020
constexpr uint32_t kControl2 = word_of(0x4200010);
constexpr uint32_t kTouch = word_of(0x10000000);
constexpr uint32_t kPrinterReset = word_of(0x5000030);
constexpr uint32_t kPrinterSelect = word_of(0x5000000);
constexpr uint32_t kPrinterState = word_of(0x50000A0);

constexpr uint32_t kVideoWords = 0x40000;
// With 0x100 words of 16 bits the mailbox covers addresses 0xFFFFE000 up to, but not including,
// 0xFFFFF000.
constexpr uint32_t kMailboxFirst = 0xFFFFE000;
constexpr uint32_t kMailboxWords = 0x100;
constexpr uint32_t kLocalWords = 0x1000;  // TX3080: program memory below its module words

bool is_printer_model(uint16_t m) { return m == kTx6000 || m == kTx6020; }
bool has_reverser(uint16_t m) { return m != kTx6000 && m != kTx6020 && m != kTx3080; }

uint16_t reverse16(uint16_t v) {
  uint16_t r = 0;
  for (int i = 0; i < 16; ++i) r = static_cast<uint16_t>(r | (((v >> i) & 1) << (15 - i)));
  return r;
}

}  // namespace

// The pattern word at index `i` of a run: the pattern, times 3 at each step
// when multiplying.
uint16_t pattern_at(uint16_t pattern, bool multiply, uint64_t i) {
  if (!multiply) return pattern;
  // Raises 3 to the power i by repeated squaring, modulo 2^16, so a word deep in a long run costs
  // few steps. For i = 5 the factor becomes 3, then 3 * 81 = 243. The masks keep each product
  // within 32 bits.
  uint32_t factor = 1, base = 3;
  for (; i != 0; i >>= 1, base = base * base & 0xFFFF)
    if (i & 1) factor = factor * base & 0xFFFF;
  return static_cast<uint16_t>(pattern * factor);
}

namespace {

OlderBoardSettings::Bank default_bank(uint16_t model) {
  switch (model) {
    case kTx6000: return {0x5800000, 0x80000};
    case kTx6020: return {0x6000000, 0x80000};
    case kTx3080: return {0x100000, 0x40000};
    default: return {0, 0x40000};
  }
}

std::string value_of(const std::map<std::string, std::string>& keys, const char* key) {
  for (const auto& [k, v] : keys)
    if (strcasecmp(k.c_str(), key) == 0) return v;
  return {};
}

}  // namespace

uint16_t older_model_of(const std::string& name) {
  for (uint16_t m = kTx3000; m <= kTx6020; ++m)
    if (strcasecmp(name.c_str(), kNames[m]) == 0) return m;
  return 0;
}

std::string older_model_name(uint16_t model) { return model >= kTx3000 && model <= kTx6020 ? kNames[model] : ""; }

// A key that is absent gives an empty stream, whose extractions fail and leave the fields at their
// defaults. Banks holds pairs of start address and word count in hex, such as "5800000 80000".
OlderBoardSettings older_settings_from(uint16_t model, const std::map<std::string, std::string>& keys) {
  OlderBoardSettings s;
  s.model = model;
  s.answers_as = older_model_of(value_of(keys, "Answers"));
  std::istringstream banks(value_of(keys, "Banks"));
  for (auto& bank : s.banks) banks >> std::hex >> bank.start >> bank.words;
  s.printer = std::atoi(value_of(keys, "Printer").c_str()) == 1;
  std::istringstream modules(value_of(keys, "Modules"));
  modules >> std::hex >> s.modules[0] >> s.modules[1];
  std::istringstream stuck(value_of(keys, "StuckBit"));
  // The address is read as hex but the bit number as decimal.
  stuck >> std::hex >> s.stuck_address >> std::dec >> s.stuck_bit;
  // Keeps the later shift inside a 16-bit word: 17 becomes bit 1.
  s.stuck_bit &= 15;
  const std::string fault = value_of(keys, "DiagFault");
  const std::pair<const char*, DiagFault> faults[] = {{"silent", DiagFault::silent},
                                                      {"hang", DiagFault::hang},
                                                      {"busy", DiagFault::busy},
                                                      {"interrupt", DiagFault::interrupt}};
  for (const auto& [name, f] : faults)
    if (strcasecmp(fault.c_str(), name) == 0) s.diag_fault = f;
  return s;
}

// answers_ is the model the board shows to the host: the probe registers, the default bank and the
// extra regions follow it, not settings_.model.
OlderBoard::OlderBoard(const OlderBoardSettings& settings)
    : settings_(settings), answers_(settings.answers_as != 0 ? settings.answers_as : settings.model) {
  // An empty first bank replaces both banks, so a second bank given alone is dropped.
  if (settings_.banks[0].words == 0) settings_.banks = {default_bank(answers_), {}};
  // A bank that would run past the end of the address space is cut there.
  for (auto& bank : settings_.banks) {
    // The 32-bit address space holds 2^28 words. A bank at 0xFFFFFF00 starts at word 0xFFFFFF0 and
    // has room for 16.
    uint64_t room = (uint64_t{1} << 28) - word_of(bank.start);
    if (bank.words > room) bank.words = static_cast<uint32_t>(room);
  }
  auto add = [&](uint32_t address, uint32_t words) {
    if (words != 0) regions_.push_back({word_of(address), std::vector<uint16_t>(words, 0)});
  };
  // The banks have to be added before the other regions: clear() finds them by index, and
  // word_at() takes the first match, so a bank hides a later region that overlaps it.
  for (const auto& bank : settings_.banks) add(bank.start, bank.words);
  if (answers_ == kTx6000 || answers_ == kTx6020) {
    add(0, kVideoWords);
  } else if (answers_ != kTx2000 && answers_ != kTx2050 && answers_ != kTx3080) {
    add(0x6800000, kVideoWords);
  }
  if (answers_ == kTx3080) add(0, kLocalWords);
  add(kMailboxFirst, kMailboxWords);
}

// Testing the lower bound first keeps the unsigned subtraction from wrapping. Null means that no
// region holds the word.
uint16_t* OlderBoard::word_at(uint32_t word) {
  for (Region& r : regions_) {
    if (word >= r.first_word && word - r.first_word < r.words.size()) return &r.words[word - r.first_word];
  }
  return nullptr;
}

// Returns false, with value untouched, when the word is no probe register of this model; the
// caller then goes on to memory. Reading can change state, see kTouch.
bool OlderBoard::probe_read(uint32_t word, uint16_t& value) {
  if (has_reverser(answers_) && word == kReverserOut) {
    value = reverse16(reverser_);
  } else if (has_reverser(answers_) && word == kKindWord) {
    value = answers_ == kTx2050 || answers_ == kTx3060 ? 0x8000 : 0;
  } else if (has_reverser(answers_) && word == kVariantWord) {
    // Indexed by model number: entries 7 to 9 are TX3010, TX1200 and TX1600.
    const uint16_t variants[] = {0, 0, 0, 0, 0, 0, 0, 0x10, 0x20, 0x30, 0};
    value = variants[answers_];
  } else if (answers_ == kTx3080 && (word == kMirrorOut || word == kModule1 || word == kModule2)) {
    value = word == kMirrorOut ? mirror_ : settings_.modules[word == kModule1 ? 0 : 1];
  } else if (is_printer_model(answers_) && word == kControl) {
    // Reads 5, or 13 once kTouch has been read; a write to kControl takes it back to 5.
    value = static_cast<uint16_t>(5 | (status_touched_ ? 8 : 0));
  } else if (is_printer_model(answers_) && word == kTouch) {
    status_touched_ = true;
    value = 0xFFFF;
  } else if (is_printer_model(answers_) && word == kPrinterState) {
    // Without a printer bit 15 is constantly set. With one it follows the latch: clear after a
    // write to kPrinterReset, set after a 0 is written to kPrinterSelect.
    value = settings_.printer && printer_latch_ ? 0x8000 : (settings_.printer ? 0 : 0x8000);
  } else {
    return false;
  }
  return true;
}

// Returns true when the write is taken here and must not reach memory. The branches with empty
// bodies accept the write and keep nothing.
bool OlderBoard::probe_write(uint32_t word, uint16_t value) {
  if (has_reverser(answers_) && word == kReverserIn) {
    reverser_ = value;
  } else if (has_reverser(answers_) && (word == kSetup1 || word == kSetup2)) {
  } else if (answers_ == kTx3080 && word == kMirrorIn) {
    mirror_ = value;
  } else if (is_printer_model(answers_) && word == kControl) {
    status_touched_ = false;
  } else if (is_printer_model(answers_) && word == kControl2) {
  } else if (is_printer_model(answers_) && word == kPrinterReset) {
    printer_latch_ = false;
  } else if (is_printer_model(answers_) && word == kPrinterSelect) {
    if (value == 0) printer_latch_ = true;
  } else {
    return false;
  }
  return true;
}

// The caller holds mutex_, which is not recursive. Probe registers come before memory, and a word
// with nothing behind it reads 0xFFFF.
uint16_t OlderBoard::read_word_locked(uint32_t word) {
  uint16_t value = 0xFFFF;
  if (probe_read(word, value)) return value;
  const uint16_t* cell = word_at(word);
  if (cell == nullptr) return 0xFFFF;
  value = *cell;
  // The bit is cleared on reading only, the stored word stays whole: with bit 3 stuck, 0xFFFF
  // reads as 0xFFF7. Address 0 stands for no stuck bit.
  if (settings_.stuck_address != 0 && word == word_of(settings_.stuck_address))
    value = static_cast<uint16_t>(value & ~(1u << settings_.stuck_bit));
  return value;
}

void OlderBoard::write_word_locked(uint32_t word, uint16_t value) {
  if (probe_write(word, value)) return;
  uint16_t* cell = word_at(word);
  if (cell == nullptr) return;
  *cell = value;
  // The command runs to its end inside this write, under the caller's lock. run_command_locked()
  // first writes 0 to this same word, and the test for a nonzero value ends that recursion. Under
  // DiagFault::hang the command stays in the mailbox unanswered.
  if (word == word_of(kDiagCommand) && value != 0 && running_ && settings_.diag_fault != DiagFault::hang)
    run_command_locked(value);
}

uint16_t OlderBoard::read_word(uint32_t address) {
  std::lock_guard<std::mutex> lock(mutex_);
  return read_word_locked(word_of(address));
}

void OlderBoard::write_word(uint32_t address, uint16_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  write_word_locked(word_of(address), value);
}

uint32_t OlderBoard::read_dword(uint32_t address) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t word = word_of(address);
  // The low half lies in the lower word. For the last word of the address space, word + 1 is 2^28,
  // which no region holds, so the high half reads 0xFFFF.
  return read_word_locked(word) | uint32_t{read_word_locked(word + 1)} << 16;
}

void OlderBoard::write_dword(uint32_t address, uint32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t word = word_of(address);
  // The low word goes first, so if it is the command word, the command has run before the high
  // word is stored.
  write_word_locked(word, static_cast<uint16_t>(value));
  write_word_locked(word + 1, static_cast<uint16_t>(value >> 16));
}

// Bytes lie in their words low byte first.
void OlderBoard::read_bytes(uint32_t address, uint8_t* out, size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts in bytes: byte 5 is the high half of word 2. Each byte reads its word anew through
  // read_word_locked(), so probe registers answer here too.
  uint64_t byte = address >> 3;
  for (size_t i = 0; i < count; ++i, ++byte) {
    uint16_t w = read_word_locked(static_cast<uint32_t>(byte >> 1));
    out[i] = static_cast<uint8_t>(byte & 1 ? w >> 8 : w);
  }
}

// Writes straight into the cells, past the probe registers and the command check, so bytes laid
// over the command word start nothing. Bytes with no memory behind them are dropped and the rest
// still written.
void OlderBoard::write_bytes(uint32_t address, const uint8_t* in, size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t byte = address >> 3;
  for (size_t i = 0; i < count; ++i, ++byte) {
    uint32_t word = static_cast<uint32_t>(byte >> 1);
    uint16_t* cell = word_at(word);
    if (cell == nullptr) continue;
    *cell = byte & 1 ? static_cast<uint16_t>((*cell & 0x00FF) | in[i] << 8)
                     : static_cast<uint16_t>((*cell & 0xFF00) | in[i]);
  }
}

// Gives the sizes after defaults and cutting, as words then start for each bank; an absent second
// bank has start 0.
std::array<uint32_t, 4> OlderBoard::memory_figures() const {
  const auto& b = settings_.banks;
  return {b[0].words, b[0].start, b[1].words, b[1].words != 0 ? b[1].start : 0};
}

// The program counts as loaded only if memory from address 0 begins with kDiagMarker, compared
// without its closing zero. Otherwise, or under DiagFault::silent, the status word is left as it
// was and later commands are ignored.
void OlderBoard::start() {
  std::lock_guard<std::mutex> lock(mutex_);
  char image[sizeof kDiagMarker - 1];
  uint64_t byte = 0;
  for (char& c : image) {
    uint16_t w = read_word_locked(static_cast<uint32_t>(byte >> 1));
    c = static_cast<char>(byte & 1 ? w >> 8 : w);
    ++byte;
  }
  running_ = false;
  if (std::memcmp(image, kDiagMarker, sizeof image) != 0 || settings_.diag_fault == DiagFault::silent) return;
  running_ = true;
  write_word_locked(word_of(kDiagStatus), 1);
}

void OlderBoard::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Memory and probe state stay; commands are ignored until start() finds the marker again.
  running_ = false;
}

// The banks are the first regions.
void OlderBoard::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t banks = 0;
  // Counts just the banks with words, since the constructor adds no region for an empty one. Video
  // memory and the mailbox are not cleared.
  for (const auto& bank : settings_.banks) banks += bank.words != 0;
  for (size_t i = 0; i < banks; ++i) std::fill(regions_[i].words.begin(), regions_[i].words.end(), 0);
}

}  // namespace acbboard
