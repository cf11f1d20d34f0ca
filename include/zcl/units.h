#pragma once
// Units and numbers of the common library: lengths in English (hundredths of
// an inch) and metric (hundredths of a centimetre) fixed point, Funit
// measurements that carry their unit, and decimal and radix text.
//
// Statuses used here: -24 "Bad parameter in parameter list",
// -27 "User data buffer too small", -57 "Image DPI is unknown",
// -108 "Invalid pointer detected", -198 "Invalid unit setting",
// -31484 "Divide by zero", -31487 "Multiply overflow".

#include "zerr.h"
#include "zcl/export.h"
#include "win/types.h"

// A measurement and its unit in 32 bits: bits 24-31 the unit (1 inches,
// 2 centimetres, 4 pixels), bit 23 the sign, bits 16-22 a binary exponent
// biased by 64, bits 0-15 the mantissa; the magnitude is
// mantissa / 65536 * 2^(exponent - 64). Zero has exponent and mantissa 0.
typedef DWORD Funit;

// ---- English and metric lengths (limited to +-1,000,000) ----

// ZCLConvertENGLISHtoMETRIC: metric = english * 127 / 50, a remainder above 24
// rounding up (positive values; negative ones truncate toward zero).
// -108 null out; -24 english outside +-1,000,000 (out untouched).
ZCLAPI ZERR ZCLConvertENGLISHtoMETRIC(LONG english, LONG* metric);

// ZCLConvertMETRICtoENGLISH: english = metric * 50 / 127, a remainder above 63
// rounding up (positive values). -108 null out; -24 when the result is
// outside +-1,000,000 (out untouched). Any LONG input is accepted.
ZCLAPI ZERR ZCLConvertMETRICtoENGLISH(LONG metric, LONG* english);

// ---- Funit ----

// ZCLFunitCreate: packs value in unit (1, 2 or 4). -108 null out; -24 and out
// = 0 for another unit, and for a value that is not finite or whose magnitude
// reaches 2^63. Magnitudes below 2^-65 are stored as zero of the unit.
ZCLAPI ZERR ZCLFunitCreate(INT unit, double value, Funit* out);

// ZCLFunitCrack: unpacks a Funit into its unit and value; pixel values are
// whole numbers, inches and centimetres rounded to 4 decimals.
// -108 either out null; -198 unit byte not 1, 2 or 4 (outs untouched).
ZCLAPI ZERR ZCLFunitCrack(Funit value, WORD* unit, double* number);

// ZCLFunitConvert: the value of a Funit in target unit (1, 2 or 4) at dpi dots
// per inch; pixel results are whole numbers (truncated).
// -108 null out; the status of ZCLFunitCrack; -57 when the target unit differs
// from the value's and dpi is 0; -198 another target unit. Out untouched on
// failure.
ZCLAPI ZERR ZCLFunitConvert(Funit value, DWORD dpi, INT unit, double* out);

// ZCLFunitToPixels: ZCLFunitConvert to pixels, as a 32-bit count.
// -108 null out; statuses of ZCLFunitConvert; -31487 when the count does not
// fit in 32 bits (out untouched).
ZCLAPI ZERR ZCLFunitToPixels(Funit value, DWORD dpi, LONG* pixels);

// ---- Integer text ----
// Parsers never fail: they stop at the first character they do not accept,
// pass over no white space, and read a null text as 0.

// ZCLatol: optional "-", then up to 11 decimal digits; wraps around modulo
// 2^32 on overflow.
ZCLAPI LONG ZCLatol(LPCSTR text);

// ZCLltoa: value in radix 2 to 16 (digits "0123456789ABCDEF"), a "-" before
// the magnitude of a negative value. Returns buffer; another radix leaves the
// buffer untouched. The buffer must hold 34 bytes (radix 2 of -2^31).
ZCLAPI LPSTR ZCLltoa(LONG value, LPSTR buffer, INT radix);

// ZCLIntToAscii: value in radix 2 to 16; a "-" only when is_signed is set and
// the value is negative, otherwise the value is read as unsigned 32 bits
// (-1 in radix 16 is "FFFFFFFF"). Returns buffer. A radix outside 2 to 16 or a
// size below 2 leaves the buffer untouched; a text that does not fit in size
// bytes leaves an empty string.
ZCLAPI LPSTR ZCLIntToAscii(LONG value, INT radix, BOOL is_signed, LPSTR buffer, INT size);

// ZCLAsciiToInt: optional "-", then at most 6 decimal digits.
ZCLAPI INT ZCLAsciiToInt(LPCSTR text);

// ZCLHexAsciiToInt, ZCLHexAsciiToLong: hexadecimal digits of either case from
// the first character, at most 5 and 9 respectively (the ninth shifts the
// first out of 32 bits); no prefix, sign or white space.
ZCLAPI INT ZCLHexAsciiToInt(LPCSTR text);
ZCLAPI LONG ZCLHexAsciiToLong(LPCSTR text);

// ---- Fixed-point decimals ----

// ZCLmtoa: value with `decimals` (0 to 3) implied decimal places as text:
// "-" when negative, at least one digit before the point, exactly `decimals`
// digits after a "." (no point for 0). `flag` has no effect.
// -108 null buffer, size below 2 or decimals outside 0 to 3 (buffer
// untouched); -27 when the text and its terminator do not fit in size bytes
// (buffer left empty). 13 bytes always suffice.
ZCLAPI ZERR ZCLmtoa(LONG value, LPSTR buffer, INT size, BOOL flag, INT decimals);

// ZCLatom: decimal text as a fixed-point value with `decimals` (0 to 4)
// places. Passes over white space, an optional "-" and white space after it,
// at most 32 integer digits, then after a "." up to `decimals` fraction
// digits (more are ignored, missing ones count as 0).
// -108 null out or text; -24 decimals outside 0 to 4. When there are more
// integer digits than max_digits, returns 0 and leaves out untouched.
// -31487 when the value does not fit in a LONG (out untouched).
ZCLAPI ZERR ZCLatom(LPCSTR text, INT max_digits, INT decimals, LONG* out);

// ZCLRoundedDivideDecimal: out = a * c / b in unsigned arithmetic (64-bit
// product), rounded half up. -31484 b is 0; -108 out not writable;
// -31487 the result does not fit in 32 bits (out untouched).
ZCLAPI ZERR ZCLRoundedDivideDecimal(DWORD a, DWORD b, DWORD c, DWORD* out);

// ZCLLocalizeNumberString: in place, every "." becomes the user's decimal
// separator and every "," the thousands separator (the first character of
// WIN.INI [intl] sDecimal and sThousand, read once per process; "." and ","
// when a value is not exactly one character). -108 when the text is not a
// readable string.
ZCLAPI ZERR ZCLLocalizeNumberString(LPSTR text);

// ZCLUnlocalizeNumberString: the reverse: every decimal separator becomes
// "." and otherwise every thousands separator ",". -108 when the text is not
// a readable string.
ZCLAPI ZERR ZCLUnlocalizeNumberString(LPSTR text);
