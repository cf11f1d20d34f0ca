// The automatic endorser with its counter, and the patch triggers, of an
// attribute scanner: their capabilities and ranges at open, their values
// through a settings get and set.

#include <iterator>

#include "scanner_specific.h"
#include "zrq/session_settings.h"

namespace zrq::scanner {
namespace {

constexpr WORD kCounterOn = 200;

// The endorser's settings in the order the scanner takes them; the counter
// switch (200) is written only.
struct EndorserRow {
  WORD item;
  DWORD id;  // 0: the counter switch
};
constexpr EndorserRow kEndorserRows[] = {
    {60, ZVS_bAutoEAEndorse},          {212, ZVS_bAutoEAAnnotate},        {65, ZVS_dwAutoEATextOffsetTop},
    {64, ZVS_dwAutoEATextOffsetLeft},  {62, ZVS_dwAutoEAFontType},        {kCounterOn, 0},
    {209, ZVS_bCounterSkipFirstPatch}, {202, ZVS_lCounterStartNumber},    {204, ZVS_lCounterIncValue},
    {205, ZVS_lCounterIncOnPage},      {207, ZVS_lCounterResetValue},     {208, ZVS_lCounterResetOnPage},
    {201, ZVS_dwCounterStartNumDigit}, {203, ZVS_dwfCounterIncMode},      {206, ZVS_dwfCounterResetMode},
    {210, ZVS_dwfCounterIncOnPatch},   {211, ZVS_dwfCounterResetOnPatch},
};
static_assert(std::size(kEndorserRows) == 17);

// The numeric settings whose minimum and maximum the scanner gives.
struct RangeRow {
  WORD item;
  DWORD id;
};
// Item 61 stands only in this table: its range is learnt, but get_endorser and set_endorser do not
// carry its value.
constexpr RangeRow kRangeRows[] = {
    {65, ZVS_dwAutoEATextOffsetTop}, {64, ZVS_dwAutoEATextOffsetLeft}, {62, ZVS_dwAutoEAFontType},
    {61, ZVS_dwAutoEATextLength},    {202, ZVS_lCounterStartNumber},   {201, ZVS_dwCounterStartNumDigit},
    {204, ZVS_lCounterIncValue},     {205, ZVS_lCounterIncOnPage},     {207, ZVS_lCounterResetValue},
    {208, ZVS_lCounterResetOnPage},
};
static_assert(std::size(kRangeRows) == 10);

// The six patch types (attributes 21 to 26) and their trigger bits.
constexpr DWORD kPatchBits[] = {0x8, 0x2, 0x1, 0x10, 0x4, 0x20};
static_assert(std::size(kPatchBits) == 6);
// The type attributes run in step with kPatchBits: attribute kFirstPatchType + i belongs to
// kPatchBits[i], so 23 goes with bit 0x1. Reordering the array would change which patch type a bit
// selects.
constexpr WORD kPatchReport = 20, kFirstPatchType = 21, kPatchOffset = 41;

// This asks the capabilities, not the session's switches. With both switches off, set_endorser
// therefore still runs and writes the zeros that turn the functions off on the scanner.
bool endorsing(const ZVSession& s) { return cap(s, ZVS_bAutoEAEndorse) != 0 || cap(s, ZVS_bAutoEAAnnotate) != 0; }

// The counter switch has no setting of its own; it is derived from the session: 1 when either
// endorsing switch is on and the increment mode is not 1, otherwise 0.
DWORD counter_on(const ZVSession& s) {
  return (s.bAutoEAEndorse || s.bAutoEAAnnotate) && s.dwfCounterIncMode != 1 ? 1 : 0;
}

}  // namespace

void read_endorser_caps(ZVSession& s) {
  set_cap(s, ZVS_bAutoEAEndorse, read_capability(s, 60));
  set_cap(s, ZVS_bAutoEAAnnotate, read_capability(s, 212));
  set_cap(s, ZVS_dwfAutoEAFontOrient, read_capability(s, 63));
  const ZVBoard& board = s.board[0];
  for (const RangeRow& row : kRangeRows) {
    Attempt scratch;
    DWORD low = 0, high = 0;
    // A range is stored only when both ends were answered. A refused item keeps the range the
    // session already held, and the loop goes on with the next one.
    if (attribute(board, board.hScan[0], kOpMinimum, row.item, 0, &low, scratch) != ZERR_OK) continue;
    if (attribute(board, board.hScan[0], kOpMaximum, row.item, 0, &high, scratch) != ZERR_OK) continue;
    // The ends are kept as signed numbers, so an answer of 0xFFFFFFFF becomes -1.
    set_range(s, row.id, static_cast<LONG>(low), static_cast<LONG>(high));
  }
}

void read_patch_caps(ZVSession& s) {
  DWORD triggers = 0;
  if (read_capability(s, kPatchReport) != 0) {
    for (size_t i = 0; i < std::size(kPatchBits); ++i) {
      // Bit 0x4 says that the type can act as a trigger. If just attributes 21 and 23 have it,
      // triggers becomes 0x8 | 0x1 = 0x9.
      if ((read_capability(s, static_cast<WORD>(kFirstPatchType + i)) & 0x4) != 0) triggers |= kPatchBits[i];
    }
  }
  set_cap(s, ZVS_dwPatchTriggers, triggers);
  set_cap(s, ZVS_bPatchTrigger, triggers != 0 ? 1 : 0);
  // With no trigger type on offer, the session's own choice is dropped too; otherwise the values
  // stay as they are.
  if (triggers == 0) {
    s.bPatchTrigger = FALSE;
    s.dwPatchTriggers = 0;
  }
}

ZERR get_endorser(ZVSession& s, Attempt& attempt) {
  if (!endorsing(s)) return ZERR_OK;
  const ZVBoard& board = s.board[0];
  for (const EndorserRow& row : kEndorserRows) {
    if (row.id == 0) continue;
    DWORD value = 0;
    // The first refusal ends the read, and settings stored by earlier rows keep their new values.
    // Paper out or a jam does not end it, since attribute() returns ZERR_OK for these and notes
    // them in the attempt.
    if (ZERR status = attribute(board, board.hScan[0], kOpValue, row.item, 0, &value, attempt)) return status;
    store(s, row.id, value);
  }
  return ZERR_OK;
}

ZERR set_endorser(ZVSession& s, Attempt& attempt) {
  if (!endorsing(s)) return ZERR_OK;
  const ZVBoard& board = s.board[0];
  for (const EndorserRow& row : kEndorserRows) {
    const DWORD value = row.id == 0 ? counter_on(s) : value_of(s, row.id);
    // Rows before a refused one are already set on the scanner; nothing is rolled back.
    if (ZERR status = attribute(board, board.hScan[0], kOpSet, row.item, value, nullptr, attempt)) return status;
  }
  return ZERR_OK;
}

ZERR set_patch_triggers(ZVSession& s, Attempt& attempt) {
  if (cap(s, ZVS_bPatchTrigger) == 0) return ZERR_OK;
  const ZVBoard& board = s.board[0];
  const DWORD handle = board.hScan[0];
  // Either switch turns the report on, although the types below depend first on bPatchEnable.
  const DWORD report = s.bPatchTrigger || s.bPatchEnable ? 1 : 0;
  if (ZERR status = attribute(board, handle, kOpSet, kPatchReport, report, nullptr, attempt)) return status;
  if (ZERR status = attribute(board, handle, kOpSet, kPatchOffset, s.uPatchXOffset, nullptr, attempt)) return status;
  for (size_t i = 0; i < std::size(kPatchBits); ++i) {
    // Without bPatchEnable each type gets 1, whatever bPatchTrigger says. With both switches on
    // and dwPatchTriggers at 0x9, attributes 21 and 23 get 4 and the other four get 2.
    DWORD value = 2;
    if (!s.bPatchEnable) {
      value = 1;
    } else if (s.bPatchTrigger && (s.dwPatchTriggers & kPatchBits[i]) != 0) {
      value = 4;
    }
    if (ZERR status = attribute(board, handle, kOpSet, static_cast<WORD>(kFirstPatchType + i), value, nullptr,
                                attempt)) {
      return status;
    }
  }
  return ZERR_OK;
}

}  // namespace zrq::scanner
