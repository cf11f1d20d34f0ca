#pragma once
// INICode: read and write keys of an INI file, or of the Windows profile
// (WIN.INI) when the file name is empty.

#include <string>

namespace relay {

class INICode {
 public:
  long defInteger = -1;        // kept for callers; not read
  std::string defString;       // the default of StringGet

  // The key's text, read into a 512-character buffer.
  std::string StringGet(const std::string& Section, const std::string& keyName, const std::string& filename) const;
  // The leading number of the key's text (0 when none), rounded to the
  // nearest integer, halves to even; one out of the 32-bit range raises 6.
  long NumberGet(const std::string& Section, const std::string& keyName, const std::string& filename) const;
  long StringPut(const std::string& Section, const std::string& keyName, const std::string& value,
                 const std::string& filename) const;
  long NumberPut(const std::string& Section, const std::string& keyName, long value, const std::string& filename) const;
  // Every "@@" (from the left) becomes CR LF.
  static std::string StringTranslate(std::string text);
  // The leading number of a text as a double (0 when none).
  static double LeadingNumber(const std::string& text);
};

}  // namespace relay
