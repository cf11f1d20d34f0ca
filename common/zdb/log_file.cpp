// Appending to the log file.

#include "log_file.h"

#include <algorithm>

namespace zdb {

// Keeps one log file open and appends to it, opening it on demand. Text is gathered in staging_
// and handed to WriteFile in a single call. written_ outlives close() and open(), so a change of
// file does not bring the opening bytes again.
bool LogFile::open(const std::string& name, bool anew) {
  close();
  handle_ = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        anew ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (!is_open()) return false;
  LONG high = 0;
  // INVALID_SET_FILE_POINTER can also be the low half of a valid position, so the last error
  // decides.
  if (SetFilePointer(handle_, 0, &high, FILE_END) == INVALID_SET_FILE_POINTER && GetLastError() != 0) {
    close();
    return false;
  }
  return true;
}

void LogFile::append(const std::string& name, std::span<const std::string_view> pieces, bool close_after) {
  if (!is_open() && !open(name, false)) return;
  staging_.clear();
  if (!written_) staging_ = "\n\x0c\n";
  for (std::string_view rest : pieces) {
    // Room is counted afresh for each piece, and the opening bytes do not count against it.
    size_t room = kMaxFileWrite;
    while (!rest.empty()) {
      size_t plain = std::min(std::min(rest.find('\n'), rest.size()), room);
      staging_.append(rest.data(), plain);
      room -= plain;
      rest.remove_prefix(plain);
      // A line end goes in whole or not at all.
      if (rest.empty() || rest.front() != '\n' || room < 2) break;
      staging_ += "\r\n";
      room -= 2;
      rest.remove_prefix(1);
    }
  }
  DWORD written = 0;
  // A failed write leaves written_ as it was, so the opening bytes are tried again next time.
  if (WriteFile(handle_, staging_.data(), static_cast<DWORD>(staging_.size()), &written, nullptr)) written_ = true;
  if (close_after) close();
}

void LogFile::close() {
  if (is_open()) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

}  // namespace zdb
