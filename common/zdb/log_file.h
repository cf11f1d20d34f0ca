#pragma once
// The log file of the File route.

#include <span>
#include <string>
#include <string_view>

#include <windows.h>

namespace zdb {

class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile() { close(); }

  // Appends the pieces in one write, each as one output call of the library
  // writes it: every line feed preceded by a carriage return, cut to 256
  // bytes. When no file is open, `name` is opened for reading and writing
  // (created when absent) at its end; when it cannot be, nothing is written.
  // The first write of the process is preceded by a line feed, the byte 12
  // and a line feed. With `close_after` the file is closed after the write.
  void append(const std::string& name, std::span<const std::string_view> pieces, bool close_after);

  // Opens `name` at its end (created when absent), or with `anew` creates it
  // empty, closing the file open before. False when it cannot be opened.
  bool open(const std::string& name, bool anew);

  void close();

  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool written_ = false;
  std::string staging_;
};

// The most bytes one output call puts in the log file.
inline constexpr size_t kMaxFileWrite = 256;

}  // namespace zdb
