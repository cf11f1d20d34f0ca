#pragma once
// Run-transition lines (ZGCOMPREE) of the image library.
//
// A record is a 16-bit byte length that counts itself, the ascending 16-bit
// columns at which the pixel value changes (the first one starts a black run;
// black runs are [p0, p1), [p2, p3) ...), then at least four copies of the
// line width. A run start at or beyond the width ends the line. The empty
// (all-white) line is {10, w, w, w, w}.
//
// Raw lines (ZGCOMPRAW) hold 8 pixels a byte, the first pixel in the most
// significant bit, 1 black.

#include "win/types.h"
#include "zerr.h"

// IPLRAWToRLE: encodes the first `width` pixels of `raw` into positions at
// `positions` (normally record + 1), followed by five copies of the width,
// and writes the record's length L = 2 x positions + 12 to `record`.
//   raw:        (width + 7) / 8 bytes are read; bits after the last pixel in
//               its byte are read as pixels, and positions beyond the width
//               they make are dropped.
//   positions:  room for width + 6 entries; with the length word the record
//               needs width x 2 + 14 bytes. The library sizes its work lines
//               width x 2 + 76 bytes, which always suffices.
// Returns 0; -108 for a null pointer; -24 for a width above 65535 or a record
// whose length would not fit 16 bits (widths above 32760 only); nothing is
// written then.
ZEXPORT ZERR WINAPI IPLRAWToRLE(const BYTE* raw, WORD* positions, DWORD width, WORD* record);

// IPLREEToRAW: sets the black runs of `positions` (the entries after a
// record's length word) into `raw`, which the caller has cleared: only bits
// are set. The caller gives the line at least 2 bytes of room after its last
// byte; this implementation touches only the (width + 7) / 8 bytes of the
// line itself. At most width + 3 entries are read, all that a well-formed line
// of that width can need.
// Returns 0; -108 for a null pointer; -24 for a width above 65535; -22 when
// no run start at or beyond the width comes within those entries (the runs
// before it are set).
ZEXPORT ZERR WINAPI IPLREEToRAW(BYTE* raw, const WORD* positions, DWORD width);

// IPLRLEGetLastRun: the address of the entry that ends the record's last
// black run (an odd position, or the first copy of the width when the run
// reaches the right edge); for an empty line the address of its first entry.
// Searches back from the end of the record as its length says, looking at no
// more than width + 3 entries. Null for a null record or one in which no copy
// of the width follows the last position.
ZEXPORT WORD* WINAPI IPLRLEGetLastRun(WORD* record, DWORD width);

// IPLRLEValidate: always 0; no check is made.
ZEXPORT ZERR WINAPI IPLRLEValidate(const WORD* record, DWORD width);
