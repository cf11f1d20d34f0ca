#include "number_box.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "number_text.h"

namespace uploader {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool blank(char c) { return c == ' ' || c == '\t'; }

// Step 2: a text that reads as a number.
std::string tidy_number(std::string text) {
  if (text.rfind("-0", 0) == 0 || text.rfind("0-", 0) == 0) text = "0";
  if (!text.empty() && (blank(text.front()) || blank(text.back()))) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (blank(text[i])) {
        text.erase(i, 1);
        break;
      }
    }
  }
  if (text.size() > 1 && text[0] == '0') text.erase(0, 1);
  return text;
}

// Step 3: characters that are not digits go until the text reads as a
// number; a scan that runs off the end gives "0".
bool strip_to_number(std::string& text) {
  size_t at = 0;
  for (;;) {
    if (at >= text.size()) return false;
    if ((at == 0 && text[at] == '-') || digit(text[at])) {
      ++at;
      continue;
    }
    text.erase(at, 1);
    if (ReadsAsNumber(text)) return true;
  }
}

}  // namespace

long LeadingNumber(const std::string& text) {
  errno = 0;
  const long n = std::strtol(text.c_str(), nullptr, 10);
  return errno == ERANGE ? 0 : n;
}

std::string SanitizeNumberText(const std::string& typed, long min, long max) {
  std::string text = typed;
  const size_t point = text.find('.');
  if (point != std::string::npos) text.erase(point, 1);
  if (ReadsAsNumber(text)) {
    text = tidy_number(text);
  } else if (!text.empty() && !strip_to_number(text)) {
    return "0";
  }
  if (text.empty()) return text;
  // A number too long for a long is beyond either bound.
  errno = 0;
  const long n = std::strtol(text.c_str(), nullptr, 10);
  const bool negative = text.find('-') != std::string::npos;
  if (errno == ERANGE) return std::to_string(negative ? min : max);
  if (n < min) return std::to_string(min);
  if (n > max) return std::to_string(max);
  return text;
}

std::string TrimNull(const char* text, size_t size) {
  const void* zero = std::memchr(text, 0, size);
  return zero == nullptr ? std::string() : std::string(text, static_cast<const char*>(zero) - text);
}

}  // namespace uploader
