#pragma once
// Arguments of a script line read token by token, as the scan formats
// "%8s", "%d", "%x" and "%s" read them; a missing token or one that does not
// scan fails.

#include <cstdlib>
#include <string>

#include "win/types.h"

namespace acbloader {

class Arguments {
 public:
  explicit Arguments(const std::string& line) : text_(line) {}
  bool word(std::string& out, size_t most = std::string::npos) {
    skip();
    size_t end = at_;
    while (end < text_.size() && !separator(text_[end]) && end - at_ < most) ++end;
    if (end == at_) return false;
    out = text_.substr(at_, end - at_);
    at_ = end;
    return true;
  }
  bool decimal(long& out) { return number(out, 10); }
  bool hex(DWORD& out) {
    long value = 0;
    if (!number(value, 16)) return false;
    out = static_cast<DWORD>(value);
    return true;
  }

  // From now on commas separate tokens as blanks do.
  void commas_separate() { commas_ = true; }

 private:
  bool separator(char c) const { return c == ' ' || (commas_ && c == ','); }
  void skip() {
    while (at_ < text_.size() && separator(text_[at_])) ++at_;
  }
  bool number(long& out, int base) {
    skip();
    const char* start = text_.c_str() + at_;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(start, &end, base);
    if (end == start) return false;
    out = static_cast<long>(*start == '-' ? -static_cast<long long>(std::strtoull(start + 1, nullptr, base))
                                          : static_cast<long long>(value));
    at_ += static_cast<size_t>(end - start);
    return true;
  }
  std::string text_;
  size_t at_ = 0;
  bool commas_ = false;
};

// A token read as "%d" reads it: leading digits after an optional sign.
inline bool decimal_text(const std::string& token, DWORD* value) {
  Arguments args(token);
  long n = 0;
  if (!args.decimal(n)) return false;
  *value = static_cast<DWORD>(n);
  return true;
}

}  // namespace acbloader
