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
    while (end < text_.size() && text_[end] != ' ' && end - at_ < most) ++end;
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

 private:
  void skip() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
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
};

}  // namespace acbloader
