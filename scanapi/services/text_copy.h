#pragma once
// Copies a text into a fixed field, cut to the field and always terminated.

#include <cstddef>
#include <cstring>

namespace zrq {

template <size_t N>
void copy_text(char (&to)[N], const char* from) {
  const size_t length = strnlen(from, N - 1);
  std::memmove(to, from, length);
  to[length] = '\0';
}

}  // namespace zrq
