#pragma once
// A settings file split into its sections as the profile functions see it,
// read whole (no section or line is cut off), and one section's lines looked
// up in the key table.
//
// Lines end in CR LF, LF or a lone CR; blanks around a line, a key and a
// value are dropped; blank lines and comments (first non-blank ';') are not
// lines of a section; lines before the first "[name]" belong to none. A
// section is found by name without regard to ASCII case, the first of that
// name winning, as the profile functions find it.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "key_table.h"

namespace uploader {

struct IniSection {
  std::string name;
  std::vector<std::string> lines;
  std::vector<size_t> line_numbers;  // each line's number in the file, from 1
};

class SettingsText {
 public:
  explicit SettingsText(std::string_view bytes);
  // Every section name in file order (a name that stands twice, twice).
  std::vector<std::string> SectionNames() const;
  // The first section of that name; none when there is none.
  const IniSection* Section(const std::string& name) const;

 private:
  std::vector<IniSection> sections_;
  std::unordered_map<std::string, size_t> first_of_;  // lower-case name -> section
};

// One line the reader took: its row (null when the key matched none) and
// its value text.
struct SectionLine {
  const KeyRow* row = nullptr;
  std::string value;
};

// The lines of `section` in the file, up to the first line without "=",
// which ends the section's reading. A line holding bytes that are not text
// (control characters, NUL) matches no row.
std::vector<SectionLine> ReadSection(const SettingsText& text, const SettingsSection& section);

// The number in the file of the first line of `section` that is no
// KEY=value line: one without "=", which ends the section's reading and so
// hides every setting after it, or one holding a NUL, which is no text.
// 0 when every line is one.
size_t StrayLine(const SettingsText& text, const SettingsSection& section);

}  // namespace uploader
