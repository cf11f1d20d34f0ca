// The formatter. Output is bounded by the caller's span and the loop stops as
// soon as it is full, so no width or argument can make it write further or
// spin: widths only count, they never drive a loop of their own.

#include "format.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zdb {
namespace {

// Where the text goes: everything past the room is dropped.
class Output {
 public:
  Output(char* begin, size_t room) : pos_(begin), end_(begin + room) {}

  bool full() const { return pos_ == end_; }
  char* position() const { return pos_; }

  void put(char c) {
    if (pos_ != end_) *pos_++ = c;
  }
  void put(std::string_view text) {
    size_t n = std::min(text.size(), static_cast<size_t>(end_ - pos_));
    if (n == 0) return;  // an empty view may carry no pointer at all
    std::memcpy(pos_, text.data(), n);
    pos_ += n;
  }
  void fill(char c, size_t count) {
    size_t n = std::min(count, static_cast<size_t>(end_ - pos_));
    std::memset(pos_, c, n);
    pos_ += n;
  }

 private:
  char* pos_;
  char* end_;
};

struct Directive {
  bool left = false;
  bool plus = false;
  bool alternate = false;
  bool zeros = false;
  bool wide = false;  // "l", "L" or "F": an integer argument is a long
  bool near = false;  // "N"
  size_t width = 0;
  long precision = -1;  // -1: none
};

// Beyond any buffer the formatter can be given; keeps the arithmetic sane.
constexpr size_t kWidthLimit = 1u << 30;

// A field: the sign or radix prefix and the body, cut to the precision, then
// padded to the width.
void put_field(Output& out, const Directive& directive, std::string_view prefix, std::string_view body) {
  if (directive.precision >= 0) {
    auto limit = static_cast<size_t>(directive.precision);
    if (prefix.size() >= limit) {
      prefix = prefix.substr(0, limit);
      body = {};
    } else if (prefix.size() + body.size() > limit) {
      body = body.substr(0, limit - prefix.size());
    }
  }
  size_t length = prefix.size() + body.size();
  size_t pad = directive.width > length ? directive.width - length : 0;
  if (directive.left) {
    out.put(prefix);
    out.put(body);
    out.fill(' ', pad);
  } else if (directive.zeros) {
    out.put(prefix);
    out.fill('0', pad);
    out.put(body);
  } else {
    out.fill(' ', pad);
    out.put(prefix);
    out.put(body);
  }
}

constexpr char kLower[] = "0123456789abcdef";
constexpr char kUpper[] = "0123456789ABCDEF";

// The digits of value, written backwards to end at `end`; 64 bytes before it
// always suffice (binary of 64 bits).
char* digits(uint64_t value, unsigned shift_or_ten, const char* alphabet, char* end) {
  char* p = end;
  if (shift_or_ten == 10) {
    do {
      *--p = alphabet[value % 10];
      value /= 10;
    } while (value != 0);
  } else {
    const uint64_t mask = (uint64_t{1} << shift_or_ten) - 1;
    do {
      *--p = alphabet[value & mask];
      value >>= shift_or_ten;
    } while (value != 0);
  }
  return p;
}

// Digits with leading zeros up to `minimum`.
std::string_view padded_digits(uint64_t value, unsigned shift_or_ten, const char* alphabet, size_t minimum,
                               char* end) {
  char* p = digits(value, shift_or_ten, alphabet, end);
  while (static_cast<size_t>(end - p) < minimum) *--p = '0';
  return {p, static_cast<size_t>(end - p)};
}

void put_signed(Output& out, const Directive& directive, int64_t value) {
  char buffer[32];
  char* end = buffer + sizeof buffer;
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* p = digits(magnitude, 10, kLower, end);
  std::string_view sign = value < 0 ? "-" : directive.plus ? "+" : "";
  put_field(out, directive, sign, {p, static_cast<size_t>(end - p)});
}

// The digits and the alternate form's prefix of each unsigned conversion.
struct Radix {
  unsigned shift_or_ten;
  const char* alphabet;
  std::string_view alternate;
};

constexpr Radix radix_of(char conversion) {
  switch (conversion) {
    case 'x': return {4, kLower, "0x"};
    case 'X': return {4, kUpper, "0X"};
    case 'o': return {3, kLower, "0"};
    case 'b': return {1, kLower, {}};
    default: return {10, kLower, {}};
  }
}

void put_unsigned(Output& out, const Directive& directive, uint64_t value, char conversion) {
  char buffer[72];
  char* end = buffer + sizeof buffer;
  const Radix radix = radix_of(conversion);
  char* p = digits(value, radix.shift_or_ten, radix.alphabet, end);
  std::string_view prefix = directive.alternate && value != 0 ? radix.alternate : std::string_view();
  put_field(out, directive, prefix, {p, static_cast<size_t>(end - p)});
}

// Pointers are taken at their full width: "p" keeps the old four-digit form
// as a minimum, "P" the segment:offset form with the low 16 bits as offset.
void put_pointer(Output& out, const Directive& directive, uintptr_t value, char conversion) {
  char buffer[40];
  char* end = buffer + sizeof buffer;
  if (conversion == 'p') {
    put_field(out, directive, {}, padded_digits(value, 4, kLower, 4, end));
    return;
  }
  std::string_view offset = padded_digits(value & 0xFFFF, 4, kUpper, 4, end);
  if (directive.near) {
    put_field(out, directive, {}, offset);
    return;
  }
  char* colon = end - offset.size() - 1;
  *colon = ':';
  std::string_view segment = padded_digits(value >> 16, 4, kUpper, 4, colon);
  put_field(out, directive, {}, {segment.data(), static_cast<size_t>(end - segment.data())});
}

size_t read_count(const char*& p) {
  size_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = std::min(value * 10 + static_cast<size_t>(*p - '0'), kWidthLimit);
    ++p;
  }
  return value;
}

}  // namespace

size_t kformat(std::span<char> out_span, const char* format, va_list args) {
  if (out_span.empty()) return 0;
  Output out(out_span.data(), out_span.size() - 1);
  va_list ap;
  va_copy(ap, args);
  const char* p = format != nullptr ? format : "";
  while (*p != '\0' && !out.full()) {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      out.put(std::string_view(p));
      break;
    }
    out.put(std::string_view(p, static_cast<size_t>(percent - p)));
    p = percent + 1;

    Directive directive;
    for (;; ++p) {
      if (*p == '-') directive.left = true;
      else if (*p == '+') directive.plus = true;
      else if (*p == '#') directive.alternate = true;
      else if (*p == '0') directive.zeros = true;
      else break;
    }
    if (*p == '*') {
      ++p;
      int width = va_arg(ap, int);
      if (width < 0) directive.left = true;
      // -INT_MIN does not fit an int; its magnitude does fit a long.
      directive.width = std::min(static_cast<size_t>(width < 0 ? -static_cast<long>(width) : width), kWidthLimit);
    } else {
      directive.width = read_count(p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        ++p;
        int precision = va_arg(ap, int);
        directive.precision = precision < 0 ? -1 : precision;
      } else {
        directive.precision = static_cast<long>(read_count(p));
      }
    }
    for (;; ++p) {
      if (*p == 'l' || *p == 'L' || *p == 'F') directive.wide = true;
      else if (*p == 'N') directive.near = true;
      else if (*p != 'h') break;
    }

    const char conversion = *p;
    if (conversion == '\0') break;
    ++p;
    switch (conversion) {
      case 'd':
      case 'i':
        put_signed(out, directive, directive.wide ? va_arg(ap, long) : va_arg(ap, int));
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
      case 'b':
        put_unsigned(out, directive, directive.wide ? va_arg(ap, unsigned long) : va_arg(ap, unsigned int), conversion);
        break;
      case 'c': {
        const char c = static_cast<char>(va_arg(ap, int));
        put_field(out, directive, {}, {&c, 1});
        break;
      }
      case 's': {
        const char* text = va_arg(ap, const char*);
        if (text == nullptr) text = "(null)";
        // A precision bounds the read as well: the text need not end within it.
        size_t length = 0;
        if (directive.precision < 0) {
          length = std::strlen(text);
        } else {
          while (length < static_cast<size_t>(directive.precision) && text[length] != '\0') ++length;
        }
        put_field(out, directive, {}, {text, length});
        break;
      }
      case 'p':
      case 'P':
        put_pointer(out, directive, reinterpret_cast<uintptr_t>(va_arg(ap, void*)), conversion);
        break;
      case 'S':
        break;
      default:
        out.put(conversion);
        break;
    }
  }
  va_end(ap);
  *out.position() = '\0';
  return static_cast<size_t>(out.position() - out_span.data());
}

size_t kformat_args(std::span<char> out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  size_t length = kformat(out, format, args);
  va_end(args);
  return length;
}

}  // namespace zdb
