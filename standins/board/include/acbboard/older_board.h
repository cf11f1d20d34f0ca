#pragma once
// The older boards, reached only through the Windows 95/98 virtual device:
// a bit-addressed processor with 16-bit memory (16 address units a word, 8 a
// byte), one or two banks, video memory on most models, and the registers
// the host probes to tell the models apart. There is no board OS: a start
// runs the onboard diagnostic program when its image lies at address 0, and
// the program takes commands through a mailbox in high memory.

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace acbboard {

// Type codes of the older models.
enum OlderModel : uint16_t {
  kTx3000 = 1,
  kTx6000 = 2,
  kTx3060 = 3,
  kTx2000 = 4,
  kTx2050 = 5,
  kTx3080 = 6,
  kTx3010 = 7,
  kTx1200 = 8,
  kTx1600 = 9,
  kTx6020 = 10,
};

// The model of a name ("TX3000"), 0 for none of the older ones.
uint16_t older_model_of(const std::string& name);
// The name of a type code, "" for none.
std::string older_model_name(uint16_t model);

// The diagnostic program's mailbox (board addresses).
inline constexpr uint32_t kDiagStatus = 0xFFFFE800;   // 1 ready or done, 2 busy, 4 fault
inline constexpr uint32_t kDiagCommand = 0xFFFFE810;  // cleared when taken
inline constexpr uint32_t kDiagResult = 0xFFFFE820;   // 1 passed, 2 unexpected interrupt
inline constexpr uint32_t kDiagParameters = 0xFFFFE830;  // start, word count (u32), pattern, multiply
inline constexpr uint32_t kDiagAnswer = 0xFFFFE900;      // failure flag, address, expected, got (u32)
enum DiagCommand : uint16_t { kDiagStart = 1, kDiagEnd = 2, kDiagMemoryTest = 3, kDiagCpuTest = 5, kDiagClear = 6 };

// The first bytes of the diagnostic program's image: a start finds the
// program by them at address 0.
inline constexpr char kDiagMarker[] = "ZVDIAGPG";

// How the diagnostic program misbehaves.
enum class DiagFault {
  none,
  silent,     // never comes up: the status word stays 0
  hang,       // never takes a command: the command word stays
  busy,       // takes commands and stays busy
  interrupt,  // the processor test ends with a fault: an unexpected interrupt
};

struct OlderBoardSettings {
  uint16_t model = kTx3000;   // what the board is configured as
  uint16_t answers_as = 0;    // the model its probes answer as; 0: the configured one
  struct Bank {
    uint32_t start = 0;
    uint32_t words = 0;
  };
  std::array<Bank, 2> banks{};  // empty: the model's own
  bool printer = false;                 // TX6000, TX6020: a printer interface
  std::array<uint16_t, 2> modules{0, 1};  // TX3080: the two I/O module words
  uint32_t stuck_address = 0;           // a word whose bit `stuck_bit` reads 0
  uint16_t stuck_bit = 0;
  DiagFault diag_fault = DiagFault::none;
};

// Settings from the words of a "kernel.ini" line's keys: "Banks" (start and
// words, hexadecimal, one or two pairs), "Answers" (a model name),
// "Printer" (1), "Modules" (two hexadecimal words), "StuckBit" (a
// hexadecimal word address and a bit), "DiagFault" (silent, hang, busy,
// interrupt).
OlderBoardSettings older_settings_from(uint16_t model, const std::map<std::string, std::string>& keys);

// The word at index `i` of a test pattern: the pattern, times 3 (16 bits)
// at each step when multiplying.
uint16_t pattern_at(uint16_t pattern, bool multiply, uint64_t i);

class OlderBoard {
 public:
  explicit OlderBoard(const OlderBoardSettings& settings);

  const OlderBoardSettings& settings() const { return settings_; }
  uint16_t answers_as() const { return answers_; }

  // Board memory at bit addresses: a word at the 16-unit boundary below the
  // address, a byte at the 8-unit one; values in host order, the low word of
  // a 32-bit value first. Addresses that hold nothing read all ones and keep
  // nothing.
  uint16_t read_word(uint32_t address);
  void write_word(uint32_t address, uint16_t value);
  uint32_t read_dword(uint32_t address);
  void write_dword(uint32_t address, uint32_t value);
  void read_bytes(uint32_t address, uint8_t* out, size_t count);
  void write_bytes(uint32_t address, const uint8_t* in, size_t count);

  // The two banks: words and start of each (0 words: no second bank).
  std::array<uint32_t, 4> memory_figures() const;

  // Runs the diagnostic program when its image lies at address 0.
  void start();
  // Back to a halted processor.
  void reset();
  // Zeroes the banks.
  void clear();
  bool program_running() const { return running_; }

 private:
  struct Region {
    uint32_t first_word;  // address / 16
    std::vector<uint16_t> words;
  };
  uint16_t* word_at(uint32_t word);
  // The run of cells from `word` to its region's end (0 cells outside).
  uint16_t* run_at(uint32_t word, uint64_t& cells);
  // The first word of the nearest region above `word` (2^28 for none).
  uint64_t next_region_after(uint32_t word) const;
  uint16_t read_word_locked(uint32_t word);
  void write_word_locked(uint32_t word, uint16_t value);
  bool probe_read(uint32_t word, uint16_t& value);
  bool probe_write(uint32_t word, uint16_t value);
  void run_command_locked(uint16_t command);
  void memory_test_locked();
  void clear_range_locked();
  uint32_t mailbox_dword(uint32_t address);
  void put_mailbox_dword(uint32_t address, uint32_t value);

  OlderBoardSettings settings_;
  uint16_t answers_;
  std::mutex mutex_;
  std::vector<Region> regions_;
  // Probe latches.
  uint16_t reverser_ = 0;
  uint16_t mirror_ = 0xFFFF;
  bool status_touched_ = false;
  bool printer_latch_ = false;
  bool running_ = false;
};

}  // namespace acbboard
