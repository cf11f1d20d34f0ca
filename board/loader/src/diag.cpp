// DIAG engine [options...]: opens the board, verifies that it answers like
// the model its configuration names, finds its memory, runs the tests the
// options ask for and says how many errors they met.

#include "diag.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>

#include "acb/acbwin32.h"
#include "database.h"
#include "engine_bits.h"

namespace acbloader {
namespace {

// Runs a board's diagnostics in passes around one DiagRun, which holds the board handle, options,
// memory banks, error count and last status. Each pass resets the board, optionally verifies its
// type, finds the memory and then starts the host and onboard tests, which use the banks found.
// Board calls go through DiagRun::call, which counts a failure and sets stopped; later steps check
// that flag or the false result and give up. do_diag opens the board, drives the passes, closes it
// and turns the run into one status.
constexpr DWORD kPromArea = 0x40000600;
constexpr WORD kPromMark = 0x2047;
constexpr AcbStatus kBadReset = 0x4000101A;
constexpr DWORD kPromAreaBytes = 88;

// Reads the PROM information block: its first word must be the mark when
// `marked`. The failing address, expected and read values of a memory
// test (bytes 68, 72 and 76) come as the 32-bit values the PROM wrote.
struct PromArea {
  WORD mark = 0;
  WORD type = 0;
  DWORD first_free = 0;
  DWORD memory_start = 0;
  DWORD version = 0;
  DWORD failure[3] = {};
};

// Puts the most significant byte first whatever the host's byte order: 00 00 12 34 gives 0x1234.
DWORD be32(const BYTE* p) { return DWORD{p[0]} << 24 | DWORD{p[1]} << 16 | DWORD{p[2]} << 8 | p[3]; }

AcbStatus read_prom_area(DWORD board, PromArea* area, bool marked) {
  BYTE bytes[kPromAreaBytes] = {};
  if (AcbStatus status = AcbReadNByte(board, kPromArea, bytes, sizeof bytes)) return status;
  // Taken before AcbSwap changes the buffer. With 2 bytes for a w and 4 for a d, the format below
  // spans 8 + 24 + 20 + 4 + 20 = 76 bytes, so the value at offset 76 lies beyond it and is
  // assembled from its raw bytes.
  const BYTE raw76[4] = {bytes[76], bytes[77], bytes[78], bytes[79]};
  AcbSwap(bytes, "4w6d5d2w5d");
  std::memcpy(&area->mark, bytes, 2);
  std::memcpy(&area->type, bytes + 4, 2);
  std::memcpy(&area->first_free, bytes + 12, 4);
  std::memcpy(&area->memory_start, bytes + 16, 4);
  std::memcpy(&area->version, bytes + 32, 4);
  std::memcpy(&area->failure[0], bytes + 68, 4);
  std::memcpy(&area->failure[1], bytes + 72, 4);
  area->failure[2] = be32(raw76);
  // The fields are filled in even when the mark is wrong; a caller that passes marked as false
  // must do without that check.
  return marked && area->mark != kPromMark ? kBadReset : 0;
}

// A byte or the end of input waiting on standard input; no standard input
// at all ends the repeats too.
bool key_waiting() {
  pollfd input{0, POLLIN, 0};
  // The timeout of 0 makes this a look without waiting, and the byte itself is not consumed. An
  // error from poll (-1) counts as a key as well.
  return poll(&input, 1, 0) != 0;
}

}  // namespace

// failure must have room for three values: address, expected and read. The mark is not checked.
AcbStatus read_prom_failure(DWORD board, DWORD* failure) {
  PromArea area;
  if (AcbStatus status = read_prom_area(board, &area, false)) return status;
  std::copy(area.failure, area.failure + 3, failure);
  return 0;
}

DWORD DiagRun::unit() const { return tx309x() ? 2 : 16; }
bool DiagRun::tx309x() const { return is_tx309x(gsp.boardType); }

// Records an error without stopping the run. last is overwritten, so the most recent error is the
// one do_diag returns.
void DiagRun::count(AcbStatus status, bool silent) {
  ++errors;
  last = status;
  if (!silent) say("\n%s", LoadAcbError(status));
}

// Takes the status of a call already made. In a chain of !call(...) || !call(...) the first
// failure keeps the remaining board accesses from happening.
bool DiagRun::call(AcbStatus status) {
  if (status == 0) return true;
  count(status);
  stopped = true;
  return false;
}

bool diag_option(const std::string& token, DiagRun* run) {
  // Only B and H look at the second character; other options are known by their first letter, so
  // "REPEAT" works like "R". An empty token has '\0' in both places and is refused.
  const char second = token.size() > 1 ? token[1] : '\0';
  switch (token[0]) {
    // Sets all 16 option bits but the repeat bit. A repeat bit already set by an earlier R stays,
    // since bits are only added.
    case 'A': run->options |= static_cast<WORD>(0xFFFF & ~kRepeat); return true;
    case 'C': run->options |= kClearMemory; return true;
    case 'I': run->options |= kInterruptTest; return true;
    case 'R': run->options |= kRepeat; return true;
    case 'T': run->options |= kTimeTest; return true;
    case 'X': run->quiet = true; return true;
    case 'B':
      if (second == '1') run->options |= kOnboardMemory | kOnboardVideo;
      if (second == '2') run->options |= kOnboardBits | kOnboardOnly;
      return second == '1' || second == '2';
    case 'H':
      if (second == '1') run->options |= kHostPattern | kHostVideoPattern;
      if (second == '2') run->options |= kHostBits | kHostVideoBits;
      return second == '1' || second == '2';
    default: return false;
  }
}

namespace {

struct Verified {
  WORD type;
  const char* text;
};

constexpr std::array<Verified, 12> kVerifiedTexts{{
    {2, "\n - Board has been verified of being type TX6000."},
    {1, "\n - Board has been verified of being type TX3000."},
    {7, "\n - Board has been verified of being type TX3010."},
    {8, "\n - Board has been verified of being type TX1200."},
    {9, "\n - Board has been verified of being type TX1600."},
    {4, "\n - Board has been verified of being type TX2000."},
    {5, "\n - Board has been verified of being type TX2050."},
    {3, "\n - Board has been verified of being type TX3060."},
    {6, "\n - Board has been verified of being type TX3080."},
    {10, "\n - Board has been verified of being type TX6020."},
    {11, "\n - Board has been verified of being type TX3090."},
    {12, "\n - Board has been verified of being type TX3095."},
}};

constexpr WORD kTx3000 = 1, kTx6000 = 2, kTx3060 = 3, kTx2000 = 4, kTx2050 = 5, kTx3010 = 7, kTx1200 = 8,
               kTx1600 = 9, kTx6020 = 10;

// The probes of TX6000 and TX6020: the control word's low bits before and
// after the status read, then where the first bank starts.
bool control_word_answers(DiagRun& run, WORD first) {
  const DWORD b = run.board;
  WORD value = 0;
  if (!run.call(AcbWriteWord(b, 0, 0x4200010)) || !run.call(AcbWriteWord(b, first, 0x4100000)) ||
      !run.call(AcbWriteWord(b, 0x30, 0x4100000)) || !run.call(AcbReadWord(b, 0x4100000, &value)))
    return false;
  // Judged now because the next reads reuse value.
  const bool five = (value & 0xF) == 5;
  // The value read at 0x10000000 is thrown away; what matters is that the control word's low bits
  // go from 5 to 0xD after it.
  if (!run.call(AcbReadWord(b, 0x10000000, &value)) || !run.call(AcbReadWord(b, 0x4100000, &value))) return false;
  return five && (value & 0xF) == 0xD;
}

// Compares the start of the first bank alone; the second bank is fetched but not looked at.
bool bank_starts_at(DiagRun& run, std::initializer_list<DWORD> starts) {
  DWORD words1 = 0, start1 = 0, words2 = 0, start2 = 0;
  if (!run.call(AcbGetMemoryStats(run.board, &words1, &start1, &words2, &start2))) return false;
  for (DWORD s : starts)
    if (s == start1) return true;
  return false;
}

// The type the board answers as (0 when it answers as none), or false when
// a board call failed.
bool probe_tx6000(DiagRun& run, WORD* found) {
  if (control_word_answers(run, 0) && bank_starts_at(run, {0x5800000, 0x6800000, 0x7800000})) *found = kTx6000;
  // A board that answers differently still returns true, with *found left at 0, so that
  // verify_board reports a mismatch. This relies on stopped being false on entry.
  return !run.stopped;
}

bool probe_tx6020(DiagRun& run, WORD* found) {
  WORD value = 0;
  if (!run.call(AcbReadWord(run.board, 0x4100000, &value))) return false;
  // The value written first depends on bits 4 and 5 of the control word: 0xC0 when both are clear,
  // otherwise 0.
  const WORD first = (value & 0x30) == 0 ? 0xC0 : 0;
  if (control_word_answers(run, first) && bank_starts_at(run, {0x5000000, 0x6000000, 0x7000000}))
    *found = kTx6020;
  return !run.stopped;
}

bool probe_tx3080(DiagRun& run, WORD* found) {
  WORD value = 0;
  if (!run.call(AcbWriteWord(run.board, 0x5432, 0xC00000B0)) ||
      !run.call(AcbWriteWord(run.board, 0xABCD, 0xC0000190)) ||
      !run.call(AcbReadWord(run.board, 0xC00000B0, &value)))
    return false;
  // The second write went to another address, 0xC0000190. Reading 0xABCD back at 0xC00000B0 shows
  // that both addresses reach the same place; separate cells would still give 0x5432.
  if (value == 0xABCD) *found = kTypeTx3080;
  return true;
}

bool probe_tx309x(DiagRun& run, WORD* found, PromArea* area) {
  // A missing mark comes back as kBadReset, which counts as a failed call: the run stops without
  // the mismatch message.
  if (!run.call(read_prom_area(run.board, area, true))) return false;
  if (is_tx309x(area->type)) *found = area->type;
  return true;
}

// The bit reverser, the board kind bit, video memory and the variant bits.
bool probe_other(DiagRun& run, WORD* found) {
  const DWORD b = run.board;
  WORD reversed = 0, kind = 0, variant = 0;
  DWORD video = 0;
  if (!run.call(AcbWriteWord(b, 0x1234, 0x6000000)) || !run.call(AcbReadWord(b, 0x6020000, &reversed)) ||
      !run.call(AcbWriteWord(b, 12, 0xFE1000F0)) || !run.call(AcbWriteWord(b, 0, 0xFE100010)) ||
      !run.call(AcbReadWord(b, 0xFE140000, &kind)) || !run.call(AcbWriteDword(b, 0x148AFE99, 0x6800000)) ||
      !run.call(AcbReadDword(b, 0x6800000, &video)))
    return false;
  // 0x1234 is 0001 0010 0011 0100 in binary; read from right to left it is 0010 1100 0100 1000, or
  // 0x2C48. Any other value leaves *found at 0.
  if (reversed != 0x2C48) return true;
  // The test value comes back from 0x6800000 only if memory answers there. Together with the kind
  // bit this separates TX3060 from TX2050, and TX2000 from the models told apart by the variant
  // bits.
  const bool has_video = video == 0x148AFE99;
  if (kind & 0x8000) {
    *found = has_video ? kTx3060 : kTx2050;
    return true;
  }
  if (!has_video) {
    *found = kTx2000;
    return true;
  }
  if (!run.call(AcbReadWord(b, 0xFE1C18D0, &variant))) return false;
  switch (variant & 0x70) {
    case 0x00:
    case 0x70: *found = kTx3000; break;
    case 0x10: *found = kTx3010; break;
    case 0x20: *found = kTx1200; break;
    case 0x30: *found = kTx1600; break;
    // Variants 0x40, 0x50 and 0x60 leave *found at 0 and end as a mismatch.
    default: break;
  }
  return true;
}

// Reads the printer bit of a TX6000 or TX6020.
bool report_printer(DiagRun& run, const char* model) {
  const DWORD b = run.board;
  WORD value = 0;
  if (!run.call(AcbWriteWord(b, 0xFFEF, 0x5000030)) || !run.call(AcbWriteWord(b, 0x10, 0x5000030)) ||
      !run.call(AcbReadWord(b, 0x50000A0, &value)))
    return false;
  bool printer = false;
  // Print capability needs a change in bit 15: clear at first, then set after 0 is written to
  // 0x5000000. A bit that is already set at the first read means no printer.
  if (!(value & 0x8000)) {
    if (!run.call(AcbWriteWord(b, 0, 0x5000000)) || !run.call(AcbReadWord(b, 0x50000A0, &value))) return false;
    printer = (value & 0x8000) != 0;
  }
  say(printer ? "\n - %s has print capability." : "\n - %s has no print capability.", model);
  return true;
}

void report_modules(DiagRun& run) {
  const DWORD b = run.board;
  // These reads bypass run.call, so a failed one is handed to engine_bits as false and neither
  // counts as an error nor stops the run.
  const WORD bits = engine_bits(kTypeTx3080, [b](DWORD address, WORD* value) {
    return AcbReadWord(b, address, value) == 0;
  });
  if (bits & 0x8000) say("\n - Video IO Module detected");
  if (bits & 0x4000) say("\n - SCSI IO Module detected");
  if (bits & 0x2000) say("\n - Fujitsu 3893 Printer Module detected");
}

// TX3090 and TX3095 stand in for each other: a board configured as one may answer as the other,
// and the text then names the type found.
bool same_kind(WORD a, WORD b) { return a == b || (is_tx309x(a) && is_tx309x(b)); }

// What the verified board says of itself after its type line.
bool report_verified(DiagRun& run, WORD found, const PromArea& area) {
  for (const Verified& v : kVerifiedTexts)
    if (v.type == found) say("%s", v.text);
  if (found == kTx6000 || found == kTx6020) return report_printer(run, found == kTx6000 ? "TX6000" : "TX6020");
  if (found == kTypeTx3080) report_modules(run);
  // area is filled by probe_tx309x alone, hence the limit to these boards. A version of 0x00030200
  // prints as 3.2.
  if (is_tx309x(found))
    say("\n - Board prom version: %d.%d ", static_cast<int>((area.version >> 16) & 0xFF),
        static_cast<int>((area.version >> 8) & 0xFF));
  return true;
}

}  // namespace

bool verify_board(DiagRun& run) {
  // The configured type selects the probe, so a board is tested for being what it should be, not
  // identified from scratch.
  const WORD configured = run.gsp.boardType;
  WORD found = 0;
  PromArea area;
  bool probed = false;
  if (configured == kTx6000) probed = probe_tx6000(run, &found);
  else if (configured == kTx6020) probed = probe_tx6020(run, &found);
  else if (configured == kTypeTx3080) probed = probe_tx3080(run, &found);
  else if (is_tx309x(configured)) probed = probe_tx309x(run, &found, &area);
  else probed = probe_other(run, &found);
  // A failed board call was already counted by run.call, so no mismatch is added to it.
  if (!probed) return false;
  if (found != 0 && same_kind(found, configured)) return report_verified(run, found, area);
  say("\n\nERROR : Board encountered does not match specified board type.");
  say("\nLoad process is aborted.");
  // Counted silently because the two lines above have already told the user.
  run.count(kDiagMismatch, true);
  run.stopped = true;
  return false;
}

namespace {

// "2Mb", "1.5Mb", ".6Mb": whole megabytes, then the first decimal when the
// size is not whole.
std::string megabytes(DWORD words) {
  // Words are 16 bits wide. Widening before doubling keeps a count of 0x80000000 or more from
  // overflowing.
  const unsigned long long bytes = static_cast<unsigned long long>(words) * 2;
  const unsigned long long whole = bytes >> 20, rest = bytes & ((1ull << 20) - 1);
  std::string text = whole ? std::to_string(whole) : "";
  if (rest) {
    text += '.';
    // The decimal is cut off, not rounded: 0xC0000 words are 1572864 bytes, which leaves 524288
    // after the whole megabyte, and 524288 * 10 >> 20 is 5, giving "1.5Mb".
    text += std::to_string(rest * 10 >> 20);
  }
  return text + "Mb";
}

}  // namespace

bool detect_memory(DiagRun& run) {
  Range (&b)[2] = run.banks;
  if (!run.call(AcbGetMemoryStats(run.board, &b[0].words, &b[0].start, &b[1].words, &b[1].start))) return false;
  // An empty first bank ends the run even if the second has memory.
  if (b[0].words == 0) {
    run.call(kDiagNoMemory);
    return false;
  }
  for (const Range& bank : b)
    if (bank.words)
      say("\n - Memory starts at 0x%07lx for %s.", static_cast<unsigned long>(bank.start), megabytes(bank.words).c_str());
  if (!run.tx309x()) return true;
  // The tests keep to the first bank as the PROM describes it.
  PromArea area;
  if (!run.call(read_prom_area(run.board, &area, false))) return false;
  // The addresses count bytes and the bank counts words, hence the division by 2: a first_free
  // 0x10000 above memory_start takes 0x8000 words off the bank. The sizes printed above are those
  // before this cut.
  const DWORD shrink = (area.first_free - area.memory_start) / 2;
  b[0].words = b[0].words > shrink ? b[0].words - shrink : 0;
  b[0].start = area.first_free;
  return true;
}

namespace {

void run_pass(DiagRun& run, int pass) {
  // The reset comes first in each pass, before the board is probed or its memory is measured.
  if (!run.call(AcbResetACBOS(run.board))) return;
  if (run.options & kRepeat)
    say("\n*** Diagnostic Loop Count = %d. Errors encountered: %d. (Press any key to exit)", pass, run.errors);
  if ((run.options & kVerify) && !verify_board(run)) return;
  // Refills the banks on each pass, which also undoes the cut made for a TX3090 or TX3095 in the
  // pass before.
  if (!detect_memory(run)) return;
  if (run.options & kTimeTest) say("\n * Note: time test not available");
  host_tests(run);
  // host_tests returns no result, so the flag shows whether it ended the run.
  if (!run.stopped) onboard_tests(run);
}

// Repeats while R is given, no test ended the run, the pass met no error
// and nothing waits on standard input.
void run_tests(DiagRun& run) {
  for (int pass = 1;; ++pass) {
    // errors adds up over all passes, so the count from before the pass is needed to see whether
    // this one met any.
    const int before = run.errors;
    run_pass(run, pass);
    if (!(run.options & kRepeat) || run.stopped || run.errors != before || key_waiting()) return;
  }
}

void say_board(const AcbGspDefinition& gsp) {
  say("\n    Board Type   : %s", std::string(model_name(gsp.boardType)).c_str());
  say("\n    IRQ          : %d", static_cast<int>(gsp.irq));
  say("\n    IO Base      : 0x%x", static_cast<unsigned>(gsp.ioBase));
  say("\n");
}

// The board information of an engine that did not open, from its
// configuration record.
void say_configured(const std::string& engine) {
  for (DWORD index = 0;; ++index) {
    char name[16] = {};
    AcbGspDefinition record{};
    const AcbStatus status = AcbGetCFGRecord(index, name, &record);
    // Other failures skip just that record. The index bound ends the loop if the end status never
    // comes.
    if (status == 0x40001001 || index > 64) return;
    if (status == 0 && same_text(name, engine)) {
      say_board(record);
      return;
    }
  }
}

}  // namespace

AcbStatus do_diag(Loader& l, Arguments& args) {
  std::string engine;
  if (!args.word(engine, 8)) return LOADACB_ERR_ARGUMENT;
  DiagRun run;
  run.loader = &l;
  // All options are checked before the board is opened, so a wrong one has no effect on the board.
  for (std::string token; args.word(token);)
    if (!diag_option(token, &run)) return LOADACB_ERR_ARGUMENT;
  if (AcbStatus status = AcbOpen(engine.c_str(), &run.board)) {
    // Only informs the user; the status of the failed open is still what the caller gets.
    say_configured(engine);
    return status;
  }
  if (AcbStatus status = AcbGetGSPDefinition(run.board, &run.gsp)) {
    AcbClose(run.board);
    return status;
  }
  say_board(run.gsp);
  run_tests(run);
  const AcbStatus closed = AcbClose(run.board);
  say("\n\nErrors encountered during diagnostics: %d\n", run.errors);
  // A failed close takes precedence over test errors. With X given, test errors still show in the
  // printed count but the status is 0.
  if (closed) return closed;
  return run.quiet ? 0 : run.last;
}

}  // namespace acbloader
