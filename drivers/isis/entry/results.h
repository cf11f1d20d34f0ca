#pragma once
// Toolkit statuses as driver codes, the encoding of results, and the two
// diagnostic registry values.

#include "win/types.h"
#include "zerr.h"

namespace zvrscan {

// 0 gives 0, -37 -4401, -52 -4526, any other s s - 1000 when that fits 16
// bits, else -1001 (the general failure's code); a status other than 0 is
// recorded as "Last ZERR".
SHORT isis_code(ZERR status);
// A negative code as (code << 16) | error number, else the code.
LONG encode_result(SHORT code, WORD errorNumber);
// "Last RA61Error": the result, as "%d (0x%x) [%d,%d]".
void record_result(LONG result);
// Forgets what this process last wrote, so the next values are written.
void forget_recorded_values();
// The registry key both values live under.
extern const char kDriverKey[];

}  // namespace zvrscan
