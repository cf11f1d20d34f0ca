/*
 * Offers the text and file helpers on which paths, names and comparisons in the server rest. The
 * text helpers work on copies and leave their argument as it was. The file helpers answer with a
 * bool instead of raising, and the search alone may show a box first.
 */
#include "shared/utilities.h"

#include <algorithm>
#include <cctype>

#include "shared/module_state.h"
#include "windows.h"

namespace relay {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string UpperCase(std::string text) {
  // toupper is undefined for negative values, so bytes above 127 have to arrive as unsigned char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string AddBackslash(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty() || t.back() != '\\') t += '\\';
  return t;
}

std::string RemoveBackslash(const std::string& text) {
  std::string t = Trim(text);
  if (!t.empty() && t.back() == '\\') t.pop_back();
  return t;
}

bool ZFileExists(const std::string& path, unsigned long attributes) {
  if (path.empty()) return false;
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // These three errors simply mean no match; another one is shown before the answer is false.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_NO_MORE_FILES) {
      MsgBox(std::string("Error in ZFileExists") + kCrLf + "Error # " + std::to_string(error) + kCrLf +
                 "File search failed",
             MB_OK, kProgramTitle);
    }
    return false;
  }
  bool hit = false;
  do {
    const bool directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // With mask 0 a wildcard search passes over folders until a file turns up.
    hit = !directory || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  } while (!hit && FindNextFileA(search, &found));
  FindClose(search);
  return hit;
}

std::string StripFileNameChars(const std::string& text) {
  std::string out = text;
  // Looping over a std::string, not the literal, keeps the closing null out of the set.
  for (char c : std::string("?,/\\<>*|;:")) std::erase(out, c);
  return out;
}

bool DeleteFileQuietly(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

}  // namespace relay
