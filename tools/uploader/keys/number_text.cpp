/*
 * Decides whether a text reads as a decimal number by trimming its ends, stepping over one sign
 * and scanning the rest once; it converts nothing, so ranges are left to the caller.
 */
#include "number_text.h"

#include <cctype>

namespace uploader {

namespace {
bool blank(char c) { return c == ' ' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool ReadsAsNumber(std::string_view text) {
  size_t at = 0, end = text.size();
  while (at < end && blank(text[at])) ++at;
  while (end > at && blank(text[end - 1])) --end;
  if (at < end && (text[at] == '+' || text[at] == '-')) ++at;
  bool digits = false, point = false;
  for (; at < end; ++at) {
    if (digit(text[at])) {
      digits = true;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // Without this flag "", "-" and "." would pass, as the loop finds nothing wrong in them.
  return digits;
}

}  // namespace uploader
