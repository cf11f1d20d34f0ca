// Fixed-point numbers as the text of edit controls, always with "." and ",".

#include "internal.h"

using namespace zd;

namespace {

// The separators of numbers in dialogs. They are written with the fixed
// values on every use, so no locale ever shows through.
char g_decimal = '.';
// Reset by ZDThousandsChar on each call, so a changed value would not last.
char g_thousands = ',';

constexpr char kDecimal = '.';
constexpr char kThousands = ',';

// The longest text of a format: digits, a point and decimals.
LONG longest_text(const ZDNumberFormat& format) {
  // Three digits and two decimals make 3 + 2 + 1 = 6 characters; without decimals there is no
  // point to count. The terminating null is not included.
  return format.decimals > 0 ? format.digits + format.decimals + 1 : format.digits;
}

// Replaces the separators `from` by `to` in place.
ZERR rewrite(LPSTR text, char decimalFrom, char decimalTo, char thousandsFrom, char thousandsTo) {
  if (!readable_text(text)) return ZERR_BAD_POINTER;
  // Each character is tested once against both separators, so even swapping "." and "," would work
  // in one pass, where two passes would undo each other.
  for (char* c = text; *c != '\0'; ++c) {
    if (*c == decimalFrom) {
      *c = decimalTo;
    } else if (*c == thousandsFrom) {
      *c = thousandsTo;
    }
  }
  return ZERR_OK;
}

}  // namespace

ZERR ZDDecimalChar(CHAR* out) {
  if (out == nullptr) return ZERR_BAD_POINTER;
  g_decimal = kDecimal;
  *out = g_decimal;
  return ZERR_OK;
}

ZERR ZDThousandsChar(CHAR* out) {
  if (out == nullptr) return ZERR_BAD_POINTER;
  g_thousands = kThousands;
  *out = g_thousands;
  return ZERR_OK;
}

// With the fixed separators the text comes out unchanged, but it still has to be writable and
// readable as a string.
ZERR ZDLocalizeNumber(LPSTR text) {
  char decimal = '.', thousands = ',';
  ZDDecimalChar(&decimal);
  ZDThousandsChar(&thousands);
  return rewrite(text, '.', decimal, ',', thousands);
}

ZERR ZDDelocalizeNumber(LPSTR text) {
  char decimal = '.', thousands = ',';
  ZDDecimalChar(&decimal);
  ZDThousandsChar(&thousands);
  return rewrite(text, decimal, '.', thousands, ',');
}

// A value outside the limits is refused, not clamped, and the buffer must hold the longest text of
// the format plus its null, however short this number is.
ZERR ZDNumberToText(LPSTR buffer, const ZDNumberFormat* format, LONG minimum, LONG maximum, LONG value, INT size) {
  if (buffer == nullptr || format == nullptr) return ZERR_BAD_POINTER;
  if (value < minimum || value > maximum || size < longest_text(*format) + 1) return ZERR_BAD_PARAM;
  return ZCLmtoa(value, buffer, size, FALSE, format->decimals);
}

ZERR ZDTextToNumber(LPCSTR text, const ZDNumberFormat* format, LONG minimum, LONG maximum, LONG* out) {
  if (text == nullptr || format == nullptr || out == nullptr) return ZERR_BAD_POINTER;
  LONG value = 0;
  if (ZERR status = ZCLatom(text, format->digits, format->decimals, &value)) return status;
  // Typed numbers are clamped: 150 with limits 0 to 100 gives 100. The minimum is applied last, so
  // it wins if the limits cross.
  if (value > maximum) value = maximum;
  if (value < minimum) value = minimum;
  *out = value;
  return ZERR_OK;
}

ZERR ZDSetItemNumber(HWND dialog, INT id, LONG value, const ZDNumberFormat* format, LONG minimum, LONG maximum) {
  if (format == nullptr) return ZERR_BAD_POINTER;
  // Limits typing to what the format can hold; it is set even if the number is then refused.
  SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(longest_text(*format)), 0);
  // Room for 31 characters, so a longer format makes ZDNumberToText return ZERR_BAD_PARAM.
  char text[32] = "";
  if (ZERR status = ZDNumberToText(text, format, minimum, maximum, value, sizeof text)) return status;
  if (ZERR status = ZDLocalizeNumber(text)) return status;
  return ZDSetItemText(dialog, id, text);
}

// Reads the text, puts the separators back to "." and ",", then converts and clamps. *out is
// written only when all three steps succeed.
ZERR ZDGetItemNumber(HWND dialog, INT id, const ZDNumberFormat* format, LONG minimum, LONG maximum, DWORD,
                     LONG* out) {
  if (out == nullptr || format == nullptr) return ZERR_BAD_POINTER;
  char text[81] = "";
  if (ZERR status = ZDGetItemText(dialog, id, text, sizeof text)) return status;
  if (ZERR status = ZDDelocalizeNumber(text)) return status;
  return ZDTextToNumber(text, format, minimum, maximum, out);
}
