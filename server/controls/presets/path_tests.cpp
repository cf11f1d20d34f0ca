// The path and text tests of presets file paths.

#include "path_tests.h"

#include <string>

namespace zsettings {

// Trims, splits and tests Windows paths as plain strings, and looks one up on disk. The splitting
// functions look for backslashes in text trimmed here; text of blanks only trims to an empty
// string. ZFileExists alone touches the file system, and may show a message box.
std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsAllBlank(const std::string& text, SHORT count) {
  for (int i = 0; i < count; ++i) {
    if (static_cast<size_t>(i) >= text.size()) return false;
    if (text[static_cast<size_t>(i)] != ' ' && text[static_cast<size_t>(i)] != '\t') return false;
  }
  return true;
}

namespace {

constexpr DWORD kAlwaysHidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;

bool lets_through(DWORD attributes, LONG mask) {
  // With mask 2, a hidden system file (2 + 4) still has bit 4 left and is refused; a directory
  // passes with mask 16.
  return (attributes & kAlwaysHidden & ~static_cast<DWORD>(mask)) == 0;
}

void report_search_failure(DWORD error) {
  // The run-time error a search gives for a name it cannot take.
  const int number = error == ERROR_NOT_READY ? 71 : 52;
  const char* text = error == ERROR_NOT_READY ? "Disk not ready" : "Bad file name or number";
  const std::string message = "Error in ZFileExists\r\nError # " + std::to_string(number) + "\r\n" + text;
  MessageBoxA(0, message.c_str(), kComponentTitle, MB_OK);
}

}  // namespace

bool ZFileExists(const std::string& path, LONG& mask) {
  // FindFirstFile would expand wildcards and could match some other file, so such names are
  // refused before the search.
  if (path.size() >= MAX_PATH || path.find_first_of("*?") != std::string::npos) {
    report_search_failure(ERROR_INVALID_NAME);
    return false;
  }
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(path.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A missing file or folder is an ordinary negative answer and stays silent.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) report_search_failure(error);
    return false;
  }
  bool found = false;
  do found = lets_through(data.dwFileAttributes, mask);
  while (!found && FindNextFileA(search, &data));
  FindClose(search);
  return found;
}

std::string DirectoryPart(const std::string& path) {
  const std::string t = TrimBlanks(path);
  const size_t last = t.rfind('\\');
  // For C:\a\b.ini the last backslash is at 4, so five characters, C:\a\, are kept.
  const size_t k = last == std::string::npos ? 1 : last + 1;
  return path.substr(0, k);
}

std::string RemoveBackslash(const std::string& path) {
  const std::string t = TrimBlanks(path);
  if (t.empty() || t.back() != '\\') return t;
  return t.substr(0, path.size() - 1);
}

std::string FileNamePart(const std::string& path) {
  const std::string t = TrimBlanks(path);
  const size_t last = t.rfind('\\');
  // A path ending in a backslash gives an empty name.
  return last == std::string::npos ? t : t.substr(last + 1);
}

// The colon and backslash are in the set, so this suits a bare file name, not a full path.
bool HasInvalidFileChars(const std::string& text) { return text.find_first_of("?,/<>*|:\\;") != std::string::npos; }

}  // namespace zsettings
