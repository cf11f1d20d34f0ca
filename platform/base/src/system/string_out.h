#pragma once
// The Windows rule for functions that hand back a string.

#include <cstring>
#include <string_view>

#include "win/types.h"

namespace zwin {

// Copies `text` with its NUL when both fit in `size` bytes and returns its
// length; otherwise writes nothing and returns the size needed, NUL included.
inline DWORD copy_string_out(std::string_view text, char* buffer, DWORD size) {
  if (buffer != nullptr && size > text.size()) {
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
  }
  return static_cast<DWORD>(text.size() + 1);
}

}  // namespace zwin
