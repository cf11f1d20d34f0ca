#pragma once
// The library's own formatter (the conversions of ZDB_kformat, zdb310.h).

#include <cstdarg>
#include <cstddef>
#include <span>

namespace zdb {

// Formats into `out`, cutting the text to out.size() - 1 characters, and
// NUL-terminates it (nothing is written to an empty span). A null format
// formats as "". Returns the characters stored, without the NUL.
size_t kformat(std::span<char> out, const char* format, va_list args);

// kformat with the arguments given directly.
size_t kformat_args(std::span<char> out, const char* format, ...);

}  // namespace zdb
