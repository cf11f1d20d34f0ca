/*
 * Decides whether a text is a number and whether a candidate text may stand under optional limits
 * and a count of decimal places. Candidates and limits given as text are both read by
 * parse_number, which asks for the locale's separator on each call. is_valid_number uses is_set to
 * see which limits apply, number_of to read them and to_single for both sides of a comparison.
 * Unreadable limits and overflow leave as RuleError, while a refused text returns false.
 */
#include "number_rules.h"

#include <cctype>
#include <cfloat>
#include <cmath>

#include "win/com/automation.h"

namespace ztextnum {

namespace {

std::string decimal_separator() {
  char buffer[8] = {};
  // The returned length counts the closing NUL, so 0 is a failure and 1 an empty separator, which
  // would match without consuming a character.
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer) <= 1) return ".";
  return buffer;
}

size_t skip_blanks(const std::string& text, size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

}  // namespace

std::optional<double> parse_number(const std::string& text) {
  const std::string separator = decimal_separator();
  size_t i = skip_blanks(text, 0);
  std::string plain;  // sign, digits and "." for strtod
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
  size_t digits = 0;
  bool point = false;
  while (i < text.size()) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      plain += text[i++];
      ++digits;
    } else if (!point && text.compare(i, separator.size(), separator) == 0) {
      plain += '.';
      i += separator.size();
      point = true;
    } else {
      break;
    }
  }
  i = skip_blanks(text, i);
  if (digits == 0 || i != text.size()) return std::nullopt;
  return std::strtod(plain.c_str(), nullptr);
}

bool is_numeric(const std::string& text) { return parse_number(text).has_value(); }

bool is_set(const VARIANT& value) {
  if (value.vt == VT_EMPTY) return false;
  return !(value.vt == VT_BSTR && SysStringLen(value.bstrVal) == 0);
}

double number_of(const VARIANT& value) {
  if (value.vt == VT_BSTR) {
    if (auto n = parse_number(zwin::com::ansi_from_bstr(value.bstrVal))) return *n;
    throw RuleError{13, "Type mismatch"};
  }
  VARIANT as;
  VariantInit(&as);
  if (FAILED(VariantChangeType(&as, &value, 0, VT_R8))) throw RuleError{13, "Type mismatch"};
  return as.dblVal;
}

float to_single(double value) {
  // NaN compares false with FLT_MAX, so the finite test has to catch it.
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) throw RuleError{6, "Overflow"};
  return static_cast<float>(value);
}

bool is_valid_number(const std::string& text, const Limits& limits) {
  if (text.empty()) return true;
  const bool upper = is_set(limits.upper), lower = is_set(limits.lower), decimals = is_set(limits.decimals);
  const bool plus_allowed = !(upper && number_of(limits.upper) <= 0);
  const bool minus_allowed = !(lower && number_of(limits.lower) >= 0);
  const auto value = parse_number(text);
  const char last = text.back();
  if (value && (last == '-' || last == '+')) return false;
  const bool lone_sign_or_point = text == "-" || text == "+" || text == ".";
  if (!value) {
    if (!lone_sign_or_point) return false;
    if (text == "-" && !minus_allowed) return false;
    if (text == "+" && !plus_allowed) return false;
    if (text == "." && decimals && number_of(limits.decimals) < 1) return false;
  }
  // A text that is neither a number nor a lone sign or point has returned by now, so value is
  // filled here.
  if (!lone_sign_or_point && (upper || lower)) {
    // Both sides are rounded to float: 16777217 becomes 16777216 and passes an upper limit of
    // 16777216.
    const float v = to_single(*value);
    if (upper && v > to_single(number_of(limits.upper))) return false;
    if (lower && v < to_single(number_of(limits.lower))) return false;
  }
  if (decimals) {
    const size_t point = text.find('.');
    // Zero places refuse the point itself; by the count below, "5." has 0 digits after it and
    // would pass.
    if (number_of(limits.decimals) == 0) return point == std::string::npos;
    if (point != std::string::npos && static_cast<double>(text.size() - (point + 1)) > number_of(limits.decimals)) {
      return false;
    }
  }
  return true;
}

}  // namespace ztextnum
