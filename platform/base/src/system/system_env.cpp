// The process environment with Windows' case-blind names.

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "string_out.h"
#include "win/error.h"
#include "win/system.h"

// POSIX environments are a null-terminated array of NAME=value strings, which set_spelling walks
// because getenv matches exact spellings only.
extern char** environ;

namespace {

std::mutex env_mutex;

// An entry is split at its first '=', so a name holding one could not be told from its value.
bool valid_name(const char* name) { return name != nullptr && *name != '\0' && std::strchr(name, '=') == nullptr; }

// The spelling of a set variable matching `name`: the exact one first, then
// the first that differs only in case. Caller holds env_mutex.
std::optional<std::string> set_spelling(const char* name) {
  if (std::getenv(name) != nullptr) return std::string(name);
  size_t length = std::strlen(name);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    // Comparing only the name's length would let PATH match PATHEXT=x; the '=' right behind it
    // rules that out. With Path=/bin set, PATH comes back as Path.
    if (::strncasecmp(*entry, name, length) == 0 && (*entry)[length] == '=') return std::string(*entry, length);
  }
  return std::nullopt;
}

}  // namespace

extern "C" {

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  if (!valid_name(name)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::lock_guard<std::mutex> lock(env_mutex);
  std::optional<std::string> spelling = set_spelling(name);
  if (!spelling) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::string value = std::getenv(spelling->c_str());
  // A copied empty value returns 0, the same as a failure, so clearing the last error is what
  // tells them apart.
  if (value.empty()) SetLastError(NO_ERROR);
  return zwin::copy_string_out(value, buffer, size);
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  if (!valid_name(name)) return zwin::fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> lock(env_mutex);
  // Setting PATH while Path is set rewrites Path, so no second spelling appears; a new name keeps
  // the caller's case.
  std::string spelling = set_spelling(name).value_or(name);
  int result = value == nullptr ? ::unsetenv(spelling.c_str()) : ::setenv(spelling.c_str(), value, 1);
  return result == 0 ? TRUE : zwin::fail_errno(errno);
}

}  // extern "C"
