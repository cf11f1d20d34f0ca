// Temporary folder and uniquely named temporary files.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "../system/string_out.h"
#include "win/error.h"
#include "win/file.h"
#include "win/path.h"
#include "win/system.h"
#include "win/time.h"

namespace {

// The separator a path of this form takes.
char separator_for(const std::string& path) {
  // A backslash or a drive colon marks the Windows form, but one forward slash anywhere overrules
  // both: "C:\tmp" takes a backslash, "C:/tmp" and plain "tmp" take '/'.
  bool windows = path.find('\\') != std::string::npos || (path.size() >= 2 && path[1] == ':');
  return windows && path.find('/') == std::string::npos ? '\\' : '/';
}

std::string with_separator(std::string path) {
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back(separator_for(path));
  return path;
}

std::string temp_folder() {
  char value[4096];
  DWORD length = GetEnvironmentVariableA("TEMP", value, sizeof value);
  // An unset variable gives length 0, and a value too long for the buffer gives the size it needs,
  // so both fall back to "/tmp".
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string("/tmp");
}

std::string file_name(const std::string& folder, const std::string& prefix, UINT number) {
  char tail[16];
  // Only the low 16 bits go into the name: 0x12345 gives "2345.TMP".
  std::snprintf(tail, sizeof tail, "%04X.TMP", number & 0xFFFF);
  return folder + prefix + tail;
}

// lstat, so a link that points to nothing still counts as a taken name.
bool exists(const std::string& native) {
  struct stat st;
  return ::lstat(native.c_str(), &st) == 0;
}

}  // namespace

extern "C" {

DWORD GetTempPathA(DWORD size, LPSTR buffer) { return zwin::copy_string_out(with_separator(temp_folder()), buffer, size); }

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR name) {
  if (path == nullptr || name == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  struct stat st;
  std::string native_folder = zwin::native_path(*path ? path : ".");
  if (::stat(native_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return zwin::fail(ERROR_DIRECTORY), 0;
  std::string folder = *path ? with_separator(path) : std::string();
  std::string pre = prefix == nullptr ? std::string() : std::string(prefix, strnlen(prefix, 3));
  // The number always prints as four digits, so checking with 0 covers every name tried below;
  // ">=" leaves room for the terminator.
  if (file_name(folder, pre, 0).size() >= MAX_PATH) return zwin::fail(ERROR_BUFFER_OVERFLOW), 0;

  // With a number from the caller the name is only composed: no file is created or looked for.
  if (unique != 0) {
    std::string result = file_name(folder, pre, unique);
    std::memcpy(name, result.c_str(), result.size() + 1);
    return unique;
  }
  static std::atomic<UINT> counter{static_cast<UINT>(::getpid()) * 2654435761u ^ GetTickCount()};
  UINT start = counter.fetch_add(1, std::memory_order_relaxed);
  for (UINT i = 0; i < 0x10000; ++i) {
    UINT number = (start + i) & 0xFFFF;
    // Zero is the failure result, so it cannot be a file's number.
    if (number == 0) continue;
    std::string result = file_name(folder, pre, number);
    std::string native = native_folder + "/" + file_name("", pre, number);
    // A name taken in another case is taken too.
    if (exists(zwin::native_path(native.c_str()))) continue;
    // O_EXCL settles the race: a name taken since the look above fails with EEXIST and the next
    // number is tried.
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return zwin::fail_errno(errno), 0;
    }
    ::close(fd);
    // Keeps the folder index current, so the next call's lookup need not read the folder again.
    zwin::note_folder_entry(native);
    counter.store(number + 1, std::memory_order_relaxed);
    std::memcpy(name, result.c_str(), result.size() + 1);
    return number;
  }
  return zwin::fail(ERROR_FILE_EXISTS), 0;
}

}  // extern "C"
