#pragma once
// DIAG: checks a board before anything is loaded onto it. The run's state
// and the steps the keyword and its tests share.

#include <string>

#include "arguments.h"
#include "loader_state.h"
#include "win/time.h"

namespace acbloader {

inline constexpr AcbStatus kDiagMismatch = 0x7000100A;
inline constexpr AcbStatus kDiagNoMemory = 0x7000100B;
inline constexpr AcbStatus kDiagMemoryFailure = 0x7000100C;
inline constexpr AcbStatus kDiagInoperable = 0x7000100D;
inline constexpr AcbStatus kDiagInterrupt = 0x7000100E;
inline constexpr DWORD kDiagPollMilliseconds = 5;

// Test bits of the options.
enum DiagBit : WORD {
  kVerify = 0x0001,
  kRepeat = 0x0002,
  kHostPattern = 0x0004,
  kHostBits = 0x0008,
  kOnboardMemory = 0x0010,
  kOnboardBits = 0x0020,
  kHostVideoPattern = 0x0040,
  kHostVideoBits = 0x0080,
  kOnboardVideo = 0x0100,
  kOnboardOnly = 0x0200,
  kInterruptTest = 0x0400,
  kClearMemory = 0x0800,
  kTimeTest = 0x1000,
};
inline constexpr WORD kOnboardBitsMask = kOnboardMemory | kOnboardBits | kOnboardVideo | kOnboardOnly |
                                         kInterruptTest | kClearMemory;

// A stretch of board memory: its first address and its 16-bit words.
struct Range {
  DWORD start = 0;
  DWORD words = 0;
};

struct DiagRun {
  Loader* loader = nullptr;
  DWORD board = 0;
  AcbGspDefinition gsp{};
  WORD options = kVerify;
  bool quiet = false;
  int errors = 0;
  AcbStatus last = 0;
  bool stopped = false;  // a test ended the run
  Range banks[2];

  // Address units of one 16-bit word.
  DWORD unit() const;
  DWORD last_address(const Range& r) const { return r.start + r.words * unit() - 1; }
  bool tx309x() const;

  // Counts a failure; its text is said unless `silent`.
  void count(AcbStatus status, bool silent = false);
  // Counts a failed board call and ends the run; false when it failed.
  bool call(AcbStatus status);
};

// The option tokens' bits; false for a token that names no option.
bool diag_option(const std::string& token, DiagRun* run);

// Board verification and memory detection; false when the run ends.
bool verify_board(DiagRun& run);
bool detect_memory(DiagRun& run);
// The host's tests of board memory, in their order.
void host_tests(DiagRun& run);
// The onboard program's tests, when one of their bits is set.
void onboard_tests(DiagRun& run);

// The failing address, expected and read values of the PROM's last
// memory test.
AcbStatus read_prom_failure(DWORD board, DWORD* failure);
// PROM commands of TX3090 and TX3095 boards, waiting `seconds` for each.
AcbStatus prom_command(DWORD board, DWORD command, const DWORD (&parameters)[4], DWORD seconds);
// Polls until `done` holds or `milliseconds` of the clock pass (sleeping
// between looks, the tick difference taken unsigned); false at the limit.
template <typename Done>
bool poll_for(DWORD milliseconds, Done done) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start > milliseconds) return false;
    Sleep(kDiagPollMilliseconds);
  }
}

}  // namespace acbloader
