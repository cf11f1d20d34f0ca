// Action texts and the numbers of cell texts.

#include "action_texts.h"

#include <cctype>
#include <cmath>

#include "error_trap.h"

namespace osprey::trapconfig {

std::string ActionToString(LONG action) {
  for (const ActionText& a : kOfferedActions) {
    if (a.action == action) return a.text;
  }
  return "";
}

LONG StringToAction(const std::string& text) {
  for (const ActionText& a : kOfferedActions) {
    if (text == a.text) return a.action;
  }
  return 0;
}

// Stops at the first character that does not fit and ignores the rest, so "7.5%" gives 7.5 and
// "abc" gives 0.
double LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  double value = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) value = value * 10 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, scale /= 10)
      value += (text[i] - '0') * scale;
  }
  return negative ? -value : value;
}

// Works from the floor, so negative halves also go to the even side: 2.5 gives 2, 3.5 gives 4, and
// -2.5 has floor -3, which is odd, and gives -2.
long RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double rest = value - floor;
  double rounded = rest > 0.5 ? floor + 1 : rest < 0.5 ? floor : (std::fmod(floor, 2) == 0 ? floor : floor + 1);
  // Casting a double outside the range of long is undefined, so it is held to the 32-bit bounds
  // first.
  if (rounded > 2147483647.0) rounded = 2147483647.0;
  if (rounded < -2147483648.0) rounded = -2147483648.0;
  return static_cast<long>(rounded);
}

SHORT RoundToShort(double value) {
  const long rounded = RoundHalfEven(value);
  // The check follows the rounding: 32767.4 still fits, while 32767.5 rounds to 32768 and throws.
  if (rounded < -32768 || rounded > 32767) throw TrapError(kErrOverflow, "TrapConfig", "Overflow");
  return static_cast<SHORT>(rounded);
}

}  // namespace osprey::trapconfig
