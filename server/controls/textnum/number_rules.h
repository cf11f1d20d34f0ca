#pragma once
// What the numeric text box accepts: the numeric test of the user's locale,
// conversions of limits and counts, and the rule behind typing and the Text
// put. Pure functions over the control's state, so the rules are tested
// without a window.

#include <optional>
#include <string>

#include "windows.h"

namespace ztextnum {

// A run-time error of the rules: number and text (13 "Type mismatch",
// 6 "Overflow").
struct RuleError {
  int number;
  const char* description;
};

// The number a text stands for under the user's locale: optional blanks,
// an optional sign, digits with one optional decimal separator (at least
// one digit), optional blanks; nothing else. Empty when it is no number.
std::optional<double> parse_number(const std::string& text);
bool is_numeric(const std::string& text);
// A limit or count is set when it is neither empty nor the empty string.
bool is_set(const VARIANT& value);
// The value of a limit or count as a number (a text through parse_number);
// throws RuleError 13 when it is no number.
double number_of(const VARIANT& value);
// A number in single precision; throws RuleError 6 beyond its range.
float to_single(double value);

struct Limits {
  const VARIANT& upper;
  const VARIANT& lower;
  const VARIANT& decimals;
};
// The check of a candidate text; throws RuleError for a run-time error.
bool is_valid_number(const std::string& text, const Limits& limits);

}  // namespace ztextnum
