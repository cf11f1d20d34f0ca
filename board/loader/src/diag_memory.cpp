// DIAG's memory tests: the host's pattern and bit tests through the board
// access library, and the onboard program's tests through the boot PROM
// (TX3090, TX3095) or the program's mailbox (the other boards).

#include <cstdio>
#include <vector>

#include "acb/acb_loads.h"
#include "acb/acbwin32.h"
#include "database.h"
#include "diag.h"
#include "engine_bits.h"
#include "keyword_work.h"

namespace acbloader {
namespace {

// Tests stretches of board memory by writing patterns and comparing what comes back, with either
// the host or a program on the board doing the work. Both sides fit the RangeTest signature, so
// pattern_test, bit_half and memory_bit_tests drive either one. The host tests need only word
// access, while onboard_tests must first reset the board and start its program, and afterwards end
// it. The steps share one DiagRun: a failed board call ends the run through call(), a wrong word
// is only counted, and later steps look at `stopped` before they start.
constexpr DWORD kBlockWords = 2048;
constexpr WORD kPattern = 0x5392;
constexpr DWORD kVideoWords = 0x40000;

// The video memory of the models that have it.
bool video_range(WORD type, Range* r) {
  // Models outside these cases leave `*r` untouched and return false, and the callers then skip
  // their video tests without a message.
  switch (type) {
    case 1: case 3: case 7: case 8: case 9: *r = {0x6800000, kVideoWords}; return true;
    case 2: case 10: *r = {0, kVideoWords}; return true;
    default: return false;
  }
}

void say_range(const char* format, const DiagRun& run, const Range& r) {
  say(format, static_cast<unsigned long>(r.start), static_cast<unsigned long>(run.last_address(r)));
}

// --- the host's tests ---------------------------------------------------

// Writes the pattern to each whole block of the range, then reads the
// blocks back `passes` times; a differing word is said once a block.
void host_pattern(DiagRun& run, const Range& r, WORD pattern, int passes, bool multiply) {
  std::vector<WORD> want(kBlockWords), got(kBlockWords);
  want[0] = pattern;
  // With `multiply` each word is three times the one before, cut to 16 bits: 0x5392, 0xFAB6,
  // 0xF022 and so on. From that start no value repeats within a block, so a word landing at the
  // wrong place in its block shows up. Without it the block holds one value throughout, as the bit
  // tests need.
  for (DWORD i = 1; i < kBlockWords; ++i) want[i] = multiply ? static_cast<WORD>(want[i - 1] * 3) : pattern;
  // The division drops a remainder: 5000 words give two blocks, 4096 words in all.
  const DWORD blocks = r.words / kBlockWords, block_units = kBlockWords * run.unit();
  // All blocks are written before the first is read back, so a write that disturbs an earlier
  // block is still caught.
  for (DWORD b = 0; b < blocks; ++b)
    if (!run.call(AcbWriteNWord(run.board, want.data(), r.start + b * block_units, kBlockWords))) return;
  for (int pass = 0; pass < passes; ++pass)
    for (DWORD b = 0; b < blocks; ++b) {
      const DWORD address = r.start + b * block_units;
      if (!run.call(AcbReadNWord(run.board, address, got.data(), kBlockWords))) return;
      for (DWORD i = 0; i < kBlockWords; ++i)
        if (got[i] != want[i]) {
          say("\nERROR : address = %07lx. Expected 0x%x Got 0x%x ", static_cast<unsigned long>(address + i * run.unit()),
              want[i], got[i]);
          // Counted silently because the line above has already been said; the break then moves on
          // to the next block, and the run continues.
          run.count(kDiagMemoryFailure, true);
          break;
        }
    }
}

// A pattern test of one range: the host's or the onboard program's.
using RangeTest = void (*)(DiagRun&, const Range&, WORD pattern, bool multiply);

// Fixes the number of read passes at one so that host_pattern fits RangeTest.
void host_range(DiagRun& run, const Range& r, WORD pattern, bool multiply) { host_pattern(run, r, pattern, 1, multiply); }

void pattern_test(DiagRun& run, const char* title, const Range& r, RangeTest test) {
  say_range(title, run, r);
  // A RangeTest returns nothing, so success is judged by the error count staying where it was.
  const int before = run.errors;
  test(run, r, kPattern, true);
  if (!run.stopped && run.errors == before) say(" Passed.");
}

// One half of a bit test: each bit alone (set) or every bit but one
// (clear); " Passed." while no error was counted since `since`.
void bit_half(DiagRun& run, const char* title, const Range& r, bool set, RangeTest test, int since) {
  say_range(title, run, r);
  for (int bit = 0; bit < 16 && !run.stopped; ++bit) {
    say("\n -   BIT %d", bit);
    // For bit 3 the set half gives 0x0008 and the clear half 0xFFF7; the cast drops the upper bits
    // that the complement turns on.
    const WORD pattern = static_cast<WORD>(set ? 1u << bit : ~(1u << bit));
    test(run, r, pattern, false);
    if (!run.stopped && run.errors == since) say(bit < 10 ? "  Passed." : " Passed.");
  }
}

// Set halves of both banks, then clear halves.
void memory_bit_tests(DiagRun& run, const char* set_title, const char* clear_title, RangeTest test) {
  for (const bool set : {true, false})
    for (const Range& bank : run.banks) {
      if (run.stopped) return;
      // The address comparison singles out the second bank, the only one dropped for having no
      // words.
      if (&bank != &run.banks[0] && bank.words == 0) continue;
      // The error count is taken afresh for each call, so errors in one half or bank do not hold
      // back " Passed." in the next.
      bit_half(run, set ? set_title : clear_title, bank, set, test, run.errors);
    }
}

void host_memory_pattern(DiagRun& run) {
  pattern_test(run, "\n - HOST memory pattern test. Range 0x%07lx => 0x%07lx.", run.banks[0], host_range);
  if (run.banks[1].words && !run.stopped)
    pattern_test(run, "\n - HOST memory pattern test. Range 0x%06lx => 0x%07lx.", run.banks[1], host_range);
}

void host_video_pattern(DiagRun& run) {
  Range video;
  if (video_range(run.gsp.boardType, &video))
    pattern_test(run, "\n - HOST pattern test of VRAM. Range 0x%07lx => 0x%07lx.", video, host_range);
}

void host_video_bits(DiagRun& run) {
  Range video;
  if (!video_range(run.gsp.boardType, &video)) return;
  // Taken once for both halves, so an error in the set half also holds back " Passed." throughout
  // the clear half.
  const int since = run.errors;
  bit_half(run, "\n - HOST bit test (set) of VRAM. Range 0x%07lx => 0x%07lx.", video, true, host_range, since);
  if (!run.stopped)
    bit_half(run, "\n - HOST bit test (clear) of VRAM. Range 0x%07lx => 0x%07lx.", video, false, host_range, since);
}

// --- the onboard program ------------------------------------------------

constexpr DWORD kPromCommand = 0x40000628, kPromParameters = 0x4000062C, kPromResult = 0x4000063C,
                kPromError = 0x40000640;
constexpr AcbStatus kPromNotResponding = 0x4000101B;
// The one PROM status that means the memory compared wrong rather than the command failing;
// prom_memory_test tells the two apart by it.
constexpr AcbStatus kMemoryTestFailed = 0x80001003;

// Mailbox addresses advance by 0x10 for a word and 0x20 for a double word, which is where the
// offsets used with kBoxParameters and kBoxAnswer come from.
constexpr DWORD kBoxStatus = 0xFFFFE800, kBoxCommand = 0xFFFFE810, kBoxResult = 0xFFFFE820,
                kBoxParameters = 0xFFFFE830, kBoxAnswer = 0xFFFFE900;
// Zero must stay unused as a command, since a zero command word is how the program shows that it
// has taken one.
enum BoxCommand : WORD { kBoxStart = 1, kBoxEnd = 2, kBoxMemoryTest = 3, kBoxCpuTest = 5, kBoxClear = 6 };

AcbStatus read_box(DWORD board, DWORD address, DWORD* value) { return AcbReadDword(board, address, value); }

// Sends a mailbox command: the program must be ready, and take it within
// about a second.
AcbStatus box_command(DWORD board, WORD command) {
  DWORD status = 0;
  if (read_box(board, kBoxStatus, &status) || status != 1) return kDiagInoperable;
  if (AcbWriteWord(board, command, kBoxCommand)) return kDiagInoperable;
  WORD pending = 1;
  // A failed read counts as "not taken yet" and polling goes on until the limit.
  const bool taken = poll_for(1000, [&] { return AcbReadWord(board, kBoxCommand, &pending) == 0 && pending == 0; });
  return taken ? 0 : kDiagInoperable;
}

// Waits for the program to finish a command: done, busy up to `seconds`+1,
// or a fault (2 in the result word: an unexpected interrupt).
AcbStatus box_completion(DWORD board, DWORD seconds) {
  // Starts as busy, so that a first read which fails without storing anything ends as
  // kDiagInoperable and not as success.
  DWORD status = 2;
  // A failed read ends this wait at once, unlike the one in box_command. With `seconds` at 3 the
  // limit is 4000 ms.
  poll_for((seconds + 1) * 1000, [&] { return read_box(board, kBoxStatus, &status) != 0 || status != 2; });
  WORD result = 0;
  if (status == 4) return AcbReadWord(board, kBoxResult, &result) == 0 && result == 2 ? kDiagInterrupt : kDiagInoperable;
  // Reached with 2 when time ran out; only a return to ready, together with a result word of 1,
  // counts as success.
  if (status != 1) return kDiagInoperable;
  return AcbReadWord(board, kBoxResult, &result) == 0 && result == 1 ? 0 : kDiagInoperable;
}

AcbStatus box_run(DWORD board, WORD command, DWORD seconds) {
  if (AcbStatus status = box_command(board, command)) return status;
  return box_completion(board, seconds);
}

// Fills in the range, the pattern and the multiply flag. This has to precede box_run, because the
// program may act on them as soon as it takes the command.
AcbStatus box_parameters(DWORD board, const Range& r, WORD pattern, bool multiply) {
  if (AcbStatus status = AcbWriteDword(board, r.start, kBoxParameters)) return status;
  if (AcbStatus status = AcbWriteDword(board, r.words, kBoxParameters + 0x20)) return status;
  if (AcbStatus status = AcbWriteWord(board, pattern, kBoxParameters + 0x40)) return status;
  return AcbWriteWord(board, multiply ? 1 : 0, kBoxParameters + 0x50);
}

void say_onboard_failure(DiagRun& run, DWORD address, DWORD expected, DWORD got) {
  say("\nERROR : address = %07lx. Expected 0x%lx Got 0x%lx", static_cast<unsigned long>(address),
      static_cast<unsigned long>(expected), static_cast<unsigned long>(got));
  // Not silent, so the status text follows the addresses; the run goes on to its next test.
  run.count(kDiagMemoryFailure);
}

void prom_memory_test(DiagRun& run, const Range& r, WORD pattern, bool multiply) {
  // The time allowed grows with the range: 262144 words get 3 seconds, 1048576 words get 2 + 3 =
  // 5.
  const AcbStatus status =
      prom_command(run.board, 5, {r.start, r.words, pattern, multiply ? 1u : 0u}, r.words / 500000 + 3);
  if (status != kMemoryTestFailed) {
    // Takes success as well as real command failures; only the latter end the run.
    run.call(status);
    return;
  }
  DWORD failure[3] = {};
  if (!run.call(read_prom_failure(run.board, failure))) return;
  say_onboard_failure(run, failure[0], failure[1], failure[2]);
}

void box_memory_test(DiagRun& run, const Range& r, WORD pattern, bool multiply) {
  const DWORD b = run.board;
  // The short circuit keeps the test from starting on parameters that were not fully written.
  if (!run.call(box_parameters(b, r, pattern, multiply)) || !run.call(box_run(b, kBoxMemoryTest, r.words / 500000 + 3)))
    return;
  WORD failed = 0;
  DWORD answer[3] = {};
  // The three values are read whatever the flag says, but are reported only when it is nonzero.
  if (!run.call(AcbReadWord(b, kBoxAnswer, &failed)) || !run.call(read_box(b, kBoxAnswer + 0x10, &answer[0])) ||
      !run.call(read_box(b, kBoxAnswer + 0x30, &answer[1])) || !run.call(read_box(b, kBoxAnswer + 0x50, &answer[2])))
    return;
  if (failed) say_onboard_failure(run, answer[0], answer[1], answer[2]);
}

// Picks the way to the onboard program by board type on each call, so the shared test drivers need
// not know which one is in use.
void onboard_range(DiagRun& run, const Range& r, WORD pattern, bool multiply) {
  (run.tx309x() ? prom_memory_test : box_memory_test)(run, r, pattern, multiply);
}

// The program of the older boards: linked at address 0 from the database's
// "DIAG" file, started with the board OS, then told to start.
bool start_linked_program(DiagRun& run) {
  const Database db = database(*run.loader);
  WORD engine = 0;
  PrimitiveEntry entry;
  AcbStatus status = db.engine_id(model_name(run.gsp.boardType), &engine);
  if (!status) status = db.primitive("DIAG", engine, &entry);
  if (status) {
    say("\n%s", LoadAcbError(status));
    return false;
  }
  std::string file;
  status = file_of_line(*run.loader, entry.file, &file);
  // Linking is tried only when the name resolved; otherwise `status` carries that failure down to
  // run.call.
  if (status == 0) status = AcbLinkLoad(file.c_str(), 0, 0, run.board);
  echo_loader_text();
  if (status == kCannotOpenFile) say("\nCannot open file %s for DIAG command\n", file.c_str());
  if (!run.call(status)) return false;
  const DWORD b = run.board;
  // Both words are cleared before the board OS starts, so a value left in memory can neither pass
  // for a ready program nor be taken as a command.
  if (!run.call(AcbWriteWord(b, 0, kBoxStatus)) || !run.call(AcbWriteWord(b, 0, kBoxCommand)) ||
      !run.call(AcbStartACBOS(b)))
    return false;
  DWORD ready = 0;
  poll_for(2000, [&] { return read_box(b, kBoxStatus, &ready) == 0 && ready != 0; });
  // Being ready is not enough: the start command must also complete before tests may be sent.
  if (ready != 1 || box_run(b, kBoxStart, 2)) return run.call(kDiagInoperable);
  return true;
}

bool start_program(DiagRun& run) {
  if (!run.call(AcbResetACBOS(run.board))) return false;
  if (!run.tx309x()) {
    if (!start_linked_program(run)) return false;
  } else if (prom_command(run.board, 3, {0, 0, 0, 0}, 2) != 0) {
    return run.call(kDiagInoperable);
  }
  say("\n - Onboard diagnostics activated.");
  return true;
}

void processor_test(DiagRun& run) {
  say("\n - Onboard CPU Test.");
  const AcbStatus status =
      run.tx309x() ? prom_command(run.board, 4, {0, 0, 0, 0}, 3) : box_run(run.board, kBoxCpuTest, 2);
  if (run.call(status)) say(" Passed.");
}

void onboard_memory(DiagRun& run) {
  for (const Range& bank : run.banks)
    if (bank.words && !run.stopped)
      pattern_test(run, "\n - GSP memory test. Range 0x%07lx => 0x%07lx.", bank, onboard_range);
}

void onboard_video(DiagRun& run) {
  Range video;
  if (video_range(run.gsp.boardType, &video))
    pattern_test(run, "\n - GSP test of VRAM. Range 0x%07lx => 0x%07lx.", video, onboard_range);
}

void clear_bank(DiagRun& run, const Range& bank) {
  say_range("\n - clearing memory. Range 0x%07lx => 0x%07lx.", run, bank);
  if (run.tx309x()) {
    // A bank under 75000 words divides to zero, which would leave no time to wait, so it gets 3
    // seconds; 1048576 words get 13.
    const DWORD seconds = bank.words / 75000;
    run.call(prom_command(run.board, 2, {bank.start, bank.words, 0, 0}, seconds ? seconds : 3));
    return;
  }
  // Pattern 0 without multiplying; the wait for completion is up to 11 seconds.
  if (!run.call(box_parameters(run.board, bank, 0, false)) || !run.call(box_run(run.board, kBoxClear, 10))) return;
  WORD answer[7] = {};
  for (DWORD i = 0; i < 7; ++i) AcbReadWord(run.board, kBoxAnswer + i * 0x10, &answer[i]);
}

void clear_memory(DiagRun& run) {
  for (const Range& bank : run.banks)
    if (bank.words && !run.stopped) clear_bank(run, bank);
}

// Runs even after a test stopped the run, so that the mailbox program is not left going. The reset
// is made whether or not the end command was taken, and a run already stopped keeps its earlier
// status. PROM boards have no program to end.
void end_program(DiagRun& run) {
  if (run.tx309x()) return;
  const AcbStatus ended = box_command(run.board, kBoxEnd);
  const AcbStatus reset = AcbResetACBOS(run.board);
  if (!run.stopped) run.call(ended ? ended : reset);
}

}  // namespace

// Runs one PROM command as a handshake on a single word: zero means idle, and the PROM clears it
// again when the command is finished. Unlike the mailbox, there is no separate busy status.
AcbStatus prom_command(DWORD board, DWORD command, const DWORD (&parameters)[4], DWORD seconds) {
  DWORD pending = 0;
  if (AcbStatus status = AcbReadDword(board, kPromCommand, &pending)) return status;
  if (pending != 0) return kPromNotResponding;
  for (DWORD i = 0; i < 4; ++i)
    if (AcbStatus status = AcbWriteDword(board, parameters[i], kPromParameters + 4 * i)) return status;
  // Written last because it sets the PROM going, and the parameters must be there by then.
  if (AcbStatus status = AcbWriteDword(board, command, kPromCommand)) return status;
  const bool idle =
      poll_for(seconds * 1000, [&] { return AcbReadDword(board, kPromCommand, &pending) == 0 && pending == 0; });
  if (!idle) return kPromNotResponding;
  WORD result = 0;
  DWORD error = 0;
  if (AcbStatus status = AcbReadWord(board, kPromResult, &result)) return status;
  if (result == 1) return 0;
  if (AcbStatus status = AcbReadDword(board, kPromError, &error)) return status;
  // The PROM's own error word becomes the status, which is how kMemoryTestFailed reaches
  // prom_memory_test.
  return error;
}

void host_tests(DiagRun& run) {
  if (run.options & kHostPattern) host_memory_pattern(run);
  if ((run.options & kHostVideoPattern) && !run.stopped) host_video_pattern(run);
  if ((run.options & kHostBits) && !run.stopped)
    memory_bit_tests(run, "\n - HOST memory bit test (set). Range 0x%07lx => 0x%07lx.",
                     "\n - HOST memory bit test (clear). Range 0x%07lx => 0x%07lx.", host_range);
  if ((run.options & kHostVideoBits) && !run.stopped) host_video_bits(run);
}

void onboard_tests(DiagRun& run) {
  // When the program does not start, end_program is skipped too, as there is nothing to end.
  if (!(run.options & kOnboardBitsMask) || !start_program(run)) return;
  // Has no option bit of its own: it runs whenever some onboard test is asked for.
  processor_test(run);
  if ((run.options & kInterruptTest) && !run.stopped) say("\n * Note: interrupt test not available");
  if ((run.options & kOnboardMemory) && !run.stopped) onboard_memory(run);
  if ((run.options & kOnboardVideo) && !run.stopped) onboard_video(run);
  if ((run.options & kOnboardBits) && !run.stopped)
    memory_bit_tests(run, "\n - GSP memory bit test (set). Range 0x%07lx => 0x%07lx.",
                     "\n - GSP memory bit test (clear). Range 0x%07lx => 0x%07lx.", onboard_range);
  // Clearing comes after the tests, which leave their patterns in memory.
  if ((run.options & kClearMemory) && !run.stopped) clear_memory(run);
  end_program(run);
}

}  // namespace acbloader
