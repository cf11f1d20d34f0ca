#pragma once
// The scanning API's small services: the error log, the translation of board
// statuses into ZERR codes, board resolution codes, clip rectangles between
// units, annotation font file names and a string tokenizer.

#include "win/types.h"
#include "zerr.h"
#include "zrq/export.h"

// ---- Error log ----

// ZRQLogMsg: appends the message, after the date and time, to the file named
// by "Zivra200.ini" [ErrorLog] Filename. An empty or missing Filename turns
// logging off: 0, nothing written. -108 for a null message; otherwise the
// status of the append (-13 when the file cannot be opened or written).
ZRQAPI ZERR WINAPI ZRQLogMsg(LPCSTR message);

// ZRQLogErr: logs the message (at most 2035 characters of it) followed by
// " 0x" and the status as 8 lower-case hexadecimal digits ("-1" gives
// " 0xffffffff"). Statuses as ZRQLogMsg.
ZRQAPI ZERR WINAPI ZRQLogErr(LPCSTR message, ZERR status);

// ---- Board statuses ----

// ZRQStatusXlate: the ZERR for a board status. 0 stays 0; a status whose high
// word is 0xBABA gives its low word, not sign-extended (0xBABA8404 gives
// 0x00008404). 0x30031003, 0x3003101A and 0x30041005 carry a device reason:
// its low 16 bits (deviceKey) are looked up first, and a reason without a
// translation is logged ("Unable to translate ACB specific status") before
// the status itself is looked up. A status without a translation is logged
// ("ACB Error (not converted to ZERR): ") and returned unchanged. Never fails.
ZRQAPI ZERR WINAPI ZRQStatusXlate(DWORD status, DWORD deviceKey);

// ---- Resolutions ----

// ZRQAcbDpiToInt: dots per inch of a board resolution code (1 75, 2 100,
// 4 150, 8 200, 16 240, 32 300, 64 400, 128 600); any other code gives 300.
ZRQAPI INT WINAPI ZRQAcbDpiToInt(DWORD code);

// ZRQIntToAcbDpi: the board code of a resolution; any other gives 32 (300).
ZRQAPI DWORD WINAPI ZRQIntToAcbDpi(INT dpi);

// ---- Clip rectangles ----

// A rectangle in one unit: 1 English (hundredths of an inch), 2 metric
// (hundredths of a centimetre), 4 pixels; then four coordinates.
typedef struct ZRQUnitRect {
  LONG unit;
  LONG c1;
  LONG c2;
  LONG c3;
  LONG c4;
} ZRQUnitRect;

// ZRQMakeUnitClip: converts source into targetUnit along metric, English,
// pixels, English, metric, from the source's unit on. In pixels c1 and c4
// go with secondDpi, c2 and c3 with firstDpi; every step rounds half up
// (on the magnitude, so negative coordinates mirror positive ones). A source
// already in the target unit is copied.
// -32502 null source or out; -24 a resolution of 0, a target unit or source
// unit other than 1, 2 and 4; the status of a failed conversion (-24 for an
// English length outside +-1,000,000, -31487 for a value beyond 32 bits).
// *out is written only on success.
ZRQAPI ZERR WINAPI ZRQMakeUnitClip(const ZRQUnitRect* source, DWORD firstDpi, DWORD secondDpi, LONG targetUnit,
                                   ZRQUnitRect* out);

// ---- Annotation font files ----

// ZRQFontFilenameCreate: the board annotation font file name of face (1
// "HELV", 2 "TMRM"), digit (1 "2", 2 "3"), orientation flag (1 or 16 "P",
// 32 "9", 128 "2") and size (1 "08", 2 "10", 4 "12"), as "HELV3P08.BFF".
// name must hold bufferLength bytes, at least 15; *characterIndex receives
// 0 to 3 for the orientation flags 1, 16, 32, 128.
// -32502 null name or characterIndex; -24 bufferLength below 15 or a code
// not listed. Nothing is written on failure.
ZRQAPI ZERR WINAPI ZRQFontFilenameCreate(INT face, INT digit, DWORD orientation, INT size, INT bufferLength,
                                         LPSTR name, INT* characterIndex);

// ZRQFontFilenameParse: the codes of a font file name (its first 8
// characters, ignoring case). "P" reads as orientation 1 when
// orientationChoice is 0 and 16 when it is 1.
// -32502 null name or out pointer; -24 a name shorter than 9 characters, a
// part not listed, or another orientationChoice with "P". The outs are
// written only on success.
ZRQAPI ZERR WINAPI ZRQFontFilenameParse(LPCSTR name, INT orientationChoice, INT* face, INT* digit,
                                        DWORD* orientation, INT* size);

// ---- Tokens ----

// Work room of ZRQGetNextToken: texts of up to ZRQ_TOKEN_TEXT_MAX - 1
// characters; token must hold ZRQ_TOKEN_TEXT_MAX bytes.
#define ZRQ_TOKEN_TEXT_MAX 80

// ZRQGetNextToken: token number `number` (1 = the first) of text, split at
// any of the delimiter characters; leading delimiters are passed over and a
// run of them counts as one. *endFlag is cleared first and set to 1 when the
// token does not exist (-24). -24 also for a text of ZRQ_TOKEN_TEXT_MAX
// characters or more, which is refused rather than cut. -32502 for a null
// pointer.
ZRQAPI ZERR WINAPI ZRQGetNextToken(LPCSTR text, INT number, LPCSTR delimiters, LPSTR token, BOOL* endFlag);
