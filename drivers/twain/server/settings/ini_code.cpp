/*
 * Reads and writes settings as text through the Windows profile calls, with whole numbers layered
 * on top. An empty file name selects WIN.INI, any other the named file, for reading and writing
 * alike. NumberGet goes through StringGet, so a missing key yields defString, which is then parsed
 * as a number.
 */
#include "settings/ini_code.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "shared/vb_error.h"
#include "windows.h"

namespace relay {

std::string INICode::StringGet(const std::string& Section, const std::string& keyName,
                               const std::string& filename) const {
  // The size passed on counts the terminating null, so at most 511 characters of a value come
  // back.
  char buffer[512] = {};
  DWORD n = 0;
  if (filename.empty()) {
    n = GetProfileStringA(Section.c_str(), keyName.c_str(), defString.c_str(), buffer, sizeof buffer);
  } else {
    n = GetPrivateProfileStringA(Section.c_str(), keyName.c_str(), defString.c_str(), buffer, sizeof buffer,
                                 filename.c_str());
  }
  return std::string(buffer, n);
}

double INICode::LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t end = i;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  const size_t digits_from = end;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  }
  // No digit was found, as in "abc", "-" or "."; ".5" passes and gives 0.5.
  if (end == digits_from || (end == digits_from + 1 && text[digits_from] == '.')) return 0;
  // Only the sign, digits and point are handed over, so "1e3" gives 1 and "-12.5mm" gives -12.5.
  return std::strtod(text.substr(i, end - i).c_str(), nullptr);
}

long INICode::NumberGet(const std::string& Section, const std::string& keyName, const std::string& filename) const {
  // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4. The
  // range is checked after rounding, so 2147483647.5 overflows.
  const double rounded = std::nearbyint(LeadingNumber(StringGet(Section, keyName, filename)));
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) Raise(6, "Overflow");
  return static_cast<long>(rounded);
}

long INICode::StringPut(const std::string& Section, const std::string& keyName, const std::string& value,
                        const std::string& filename) const {
  if (filename.empty()) {
    WriteProfileStringA(Section.c_str(), keyName.c_str(), value.c_str());
  } else {
    WritePrivateProfileStringA(Section.c_str(), keyName.c_str(), value.c_str(), filename.c_str());
  }
  return 0;
}

long INICode::NumberPut(const std::string& Section, const std::string& keyName, long value,
                        const std::string& filename) const {
  return StringPut(Section, keyName, std::to_string(value), filename);
}

std::string INICode::StringTranslate(std::string text) {
  // The search resumes behind the inserted line break; "a@@@b" keeps its third @.
  for (size_t at = text.find("@@"); at != std::string::npos; at = text.find("@@", at + 2)) text.replace(at, 2, "\r\n");
  return text;
}

}  // namespace relay
