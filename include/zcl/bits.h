#pragma once
// ZCL310: bits and pair tables, in-place byte and bit buffers, bounded string
// appends, tick-count alarms and the rectangle copy between 1-bit line
// buffers.

#include "win/types.h"
#include "zcl/export.h"
#include "zerr.h"

enum : ZERR {
  ZERR_ALARM_TIMEOUT = -31465,      // "Timeout"
  ZERR_ALARM_NOT_STARTED = -31466,  // "Alarm never started"
  ZERR_ALARM_NOT_SET = -31467,      // "Alarm never set"
  ZERR_BLT_UNSUPPORTED = -31468,    // "Unsupported BLT operation"
};

// ---------------------------------------------------------------------------
// Bits and pair tables

// One row of a pair table: two signed 32-bit columns.
typedef struct tagZCLPAIR {
  LONG a;
  LONG b;
} ZCLPAIR;
static_assert(sizeof(ZCLPAIR) == 8);

// Flags of ZCLCvtBits.
enum : DWORD {
  ZCL_CVT_ALL_ROWS = 0x1,  // every matching row counts, not only the first
  ZCL_CVT_A_TO_B = 0x2,    // value is a set of column a, result of column b
  ZCL_CVT_B_TO_A = 0x4,    // value is a set of column b, result of column a
};

// The index 0 to 31 of the lowest set bit of value; -1 when value is 0.
ZCLAPI INT ZCLBitToIndex(DWORD value);

// 1 when exactly one bit of value is set, else 0.
ZCLAPI BOOL ZCLOneBit(DWORD value);

// Translates the bit set value through rows pairs of table. With
// ZCL_CVT_A_TO_B every row whose a shares a bit with value ORs its b into the
// result; ZCL_CVT_B_TO_A the other way round (A_TO_B wins when both are
// given). Without ZCL_CVT_ALL_ROWS only the first matching row counts.
// *status (may be null) gets 0, -24 when neither direction is given (the
// result is then 0) or -32502 for a null table with rows > 0.
// rows <= 0 matches nothing.
ZCLAPI DWORD ZCLCvtBits(const ZCLPAIR* table, INT rows, DWORD value, DWORD flags, ZERR* status);

// Looks key up in rows pairs of table. direction != 0: the first row whose a
// equals key gives its b; direction 0: the first row whose b equals key gives
// its a. Returns 0, -32502 for a null table or value, -24 for rows <= 0 or
// when no row matches (*value is then unchanged).
ZCLAPI ZERR ZCLDWORDTblLookup(const ZCLPAIR* table, INT rows, DWORD key, DWORD* value, INT direction);

// Looks key up in a table ended by a row whose searched column holds -1.
// direction != 0 searches column a and returns the row's b; direction 0
// searches column b and returns the row's a. Reaching the end row returns
// that row's other column, so the end row carries the "not found" answer.
// The table must hold its end row. A null table gives -1.
ZCLAPI LONG ZCLIntTblLookup(const ZCLPAIR* table, LONG key, INT direction);

// Searches column a of table for key or endMarker: the key's row gives its b,
// the end row gives dflt. The table must hold its end row. A null table gives
// dflt.
ZCLAPI LONG ZCLTableLookup(const ZCLPAIR* table, LONG key, LONG endMarker, LONG dflt);

// ---------------------------------------------------------------------------
// Byte and bit buffers, all in place. Each returns 0, or -32502 for a null
// buffer with a non-zero count (nothing is touched).

// Reverses the bit order of each of count bytes (bit 7 becomes bit 0).
ZCLAPI ZERR ZCLBitsex(LPVOID buffer, DWORD count);

// Complements each of count bytes.
ZCLAPI ZERR ZCLInvertBits(LPVOID buffer, DWORD count);

// Exchanges line i with line lines - 1 - i of a buffer of lines lines of
// bytesPerLine bytes each: the image turns upside down.
ZCLAPI ZERR ZCLReverseLines(LPVOID buffer, DWORD bytesPerLine, DWORD lines);

// Exchanges the two bytes of each of count 16-bit words.
ZCLAPI ZERR ZCLSwapW(LPVOID buffer, DWORD count);

// Reverses the four bytes of each of count 32-bit words.
ZCLAPI ZERR ZCLSwapDW(LPVOID buffer, DWORD count);

// ---------------------------------------------------------------------------
// Bounded string append

// Copies text with its terminator to buffer + *position and advances
// *position by the text's length. When *position + length >= size nothing
// changes and the result is -27. Returns 0, or -32502 for a null argument.
ZCLAPI ZERR ZCLStrAppend(LPSTR buffer, DWORD* position, DWORD size, LPCSTR text);

// ---------------------------------------------------------------------------
// Rectangle copy between 1-bit line buffers

// Operations of ZCLBlt.
enum : DWORD {
  ZCL_BLT_COPY = 8,                 // plain copy
  ZCL_BLT_COPY_INVERTED = 264,      // each pixel complemented
  ZCL_BLT_COPY_BOTTOM_UP = 0x4000,  // source line y + height - 1 goes to destination line y
};

// Copies a width x height rectangle of 1-bit pixels (8 to a byte, the
// leftmost in the most significant bit) from source line srcY, bit column
// srcX of src to line dstY, bit column dstX of dst. Strides are the byte
// distance from one line to the next. In the plain copies the destination
// bits outside the rectangle keep their values; the inverted copy sets those
// bits of each row's first and last byte to 1. No byte outside the
// rectangle's bytes is written; only source bytes
// that hold pixels of the rectangle are read. Source and destination may
// overlap: the result is as if the whole source were read first.
// Returns 0 (also when width or height is 0), -31468 for any other
// operation, -24 for a negative coordinate, width or height, -32502 for a
// null buffer, -9 when overlapping areas find no memory to set the source
// aside.
ZCLAPI ZERR ZCLBlt(DWORD operation, const BYTE* src, LONG srcStride, LONG srcX, LONG srcY, LPBYTE dst,
                   LONG dstStride, LONG dstX, LONG dstY, LONG width, LONG height);

// ---------------------------------------------------------------------------
// Alarms on the millisecond tick count

// Zero an alarm before its first use: a zeroed alarm is "never set".
typedef struct tagZCLAlarm {
  DWORD dwStart;     // tick count when started
  DWORD dwDuration;  // milliseconds
  BOOL bSet;
  BOOL bStarted;
  BOOL bArmed;
} ZCLAlarm;
static_assert(sizeof(ZCLAlarm) == 20);

// Sets the alarm to go off seconds after it is started (at most about 49.7
// days, the span of the tick count); it is left unstarted. Returns 0, or
// -32502 for a null alarm.
ZCLAPI ZERR ZCLAlarmSet(ZCLAlarm* alarm, DWORD seconds);

// Starts the alarm from the current tick count. Returns 0, -31467 when it was
// never set, -32502 for a null alarm.
ZCLAPI ZERR ZCLAlarmStart(ZCLAlarm* alarm);

// Stops the alarm; it keeps its duration. Returns 0, or -32502 for a null
// alarm.
ZCLAPI ZERR ZCLAlarmStop(ZCLAlarm* alarm);

// Returns -31465 once the alarm's duration has passed since its start, 0
// before; -31467 when it was never set, -31466 when it is not started,
// -32502 for a null alarm. The tick count's wrap does not disturb it.
ZCLAPI ZERR ZCLAlarmCheck(ZCLAlarm* alarm);
