#pragma once
// What the scanner code shares: the attribute operations, the attempt of a
// settings get or set, one attribute operation on a board's scanner handle,
// and the session settings the scanner fills, reached through the settings
// table's rows (field, capability word, session-held range).

#include <functional>

#include "session/session.h"

namespace zrq::scanner {

// Attribute operations of board command 158.
inline constexpr WORD kOpValue = 1, kOpRefresh = 2, kOpCapability = 3, kOpSet = 5, kOpApply = 6, kOpOpen = 7,
                      kOpOpenBack = 8, kOpClose = 9, kOpMinimum = 10, kOpMaximum = 11, kOpReadBlock = 18;

// One get or set attempt: the status pair of its last block command and the
// paper-out or jam status one of its steps met.
struct Attempt {
  DWORD pair[2] = {0, 0};
  ZERR paper = 0;
};

// Board model codes 11 and 12 carry attribute scanners.
inline bool attribute_model(DWORD modelCode) { return modelCode == 11 || modelCode == 12; }
inline bool attribute_scanner(const ZVSession& s) { return attribute_model(s.board[0].modelCode); }

// One attribute operation on a board's scanner handle; *out (when given)
// gets the answer's value. Paper out or a jam goes to the attempt.
ZERR attribute(const ZVBoard& board, DWORD handle, WORD op, WORD item, DWORD value, DWORD* out, Attempt& attempt);

// The handles of the master's scanner that are open (front, then back).
int open_handles(const ZVSession& s, DWORD (&handles)[2]);

// A session setting the scanner fills: its value (fields of up to 32 bits),
// its capability word (0, and not kept, for a setting without one), whether
// it is a flag setting (its name begins with "dwf"), and its session-held
// range.
DWORD value_of(const ZVSession& s, DWORD id);
void store(ZVSession& s, DWORD id, DWORD value);
DWORD cap(const ZVSession& s, DWORD id);
void set_cap(ZVSession& s, DWORD id, DWORD value);
bool has_cap(DWORD id);
bool flag_setting(DWORD id);
bool has_range(DWORD id);
void set_range(ZVSession& s, DWORD id, LONG minimum, LONG maximum);
bool in_range(const ZVSession& s, DWORD id, DWORD value);
// Clears the setting's value (the whole field) and its capability.
void clear_setting(ZVSession& s, DWORD id);

// Runs a settings get or set attempt: first reserving the scanner again when
// the session asks for it; an attempt that fails on a stale scanner (its
// last block command answered 0x2xxx) asks for that and runs once more; a
// second such failure is returned.
ZERR with_repetition(ZVSession& s, Attempt& attempt, const std::function<ZERR(Attempt&)>& body);

// A block command's status with the attempt's status pair translated; a
// paper-out or jam status goes to the attempt.
ZERR block_status(DWORD boardStatus, Attempt& attempt);
// The page size of the scanner block (command 143) into sDim.
ZERR read_block_dimensions(ZVSession& s, Attempt& attempt);
void set_dimensions(ZVSession& s, WORD width, WORD height);

// Whether set writes the setting: a flag setting when its value shares a bit
// with its capability, one with a session-held range when its value lies
// within it, any other when its capability is not 0.
bool writable(const ZVSession& s, DWORD id);

}  // namespace zrq::scanner
