#include "section_reader.h"

namespace uploader {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// NUL and other control bytes never stand in a key or value the scanner
// takes; such a line is read but matches nothing.
bool is_text(std::string_view s) {
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\t') || b == 0x7F) return false;
  }
  return true;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The next line of `bytes` from `at`, its end moved past CR LF, LF or CR.
std::string_view next_line(std::string_view bytes, size_t& at) {
  const size_t start = at;
  while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n') ++at;
  std::string_view line = bytes.substr(start, at - start);
  if (at < bytes.size()) {
    if (bytes[at++] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
  }
  return line;
}

// "[name]" gives the name; a header without "]" takes the rest of the line.
bool header_name(std::string_view line, std::string_view* name) {
  if (line.empty() || line.front() != '[') return false;
  line.remove_prefix(1);
  const size_t close = line.find(']');
  *name = trimmed(close == std::string_view::npos ? line : line.substr(0, close));
  return true;
}

}  // namespace

SettingsText::SettingsText(std::string_view bytes) {
  IniSection* current = nullptr;
  // An editor's UTF-8 byte-order mark belongs to no line: the first section
  // header follows it.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  size_t at = bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  for (size_t number = 1; at < bytes.size(); ++number) {
    const std::string_view line = trimmed(next_line(bytes, at));
    std::string_view name;
    if (header_name(line, &name)) {
      sections_.push_back({std::string(name), {}, {}});
      first_of_.emplace(lower(name), sections_.size() - 1);
      current = &sections_.back();
    } else if (current != nullptr && !line.empty() && line.front() != ';') {
      current->lines.emplace_back(line);
      current->line_numbers.push_back(number);
    }
  }
}

std::vector<std::string> SettingsText::SectionNames() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const IniSection& s : sections_) names.push_back(s.name);
  return names;
}

const IniSection* SettingsText::Section(const std::string& name) const {
  const auto found = first_of_.find(lower(name));
  return found == first_of_.end() ? nullptr : &sections_[found->second];
}

std::vector<SectionLine> ReadSection(const SettingsText& text, const SettingsSection& section) {
  std::vector<SectionLine> taken;
  const IniSection* found = text.Section(section.name);
  if (found == nullptr) return taken;
  for (const std::string& line : found->lines) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) break;  // hides the rest of the section
    const std::string key(trimmed(std::string_view(line).substr(0, equals)));
    SectionLine got;
    got.value = std::string(trimmed(std::string_view(line).substr(equals + 1)));
    if (is_text(line)) got.row = FindRow(section, key);
    taken.push_back(std::move(got));
  }
  return taken;
}

size_t StrayLine(const SettingsText& text, const SettingsSection& section) {
  const IniSection* found = text.Section(section.name);
  if (found == nullptr) return 0;
  for (size_t i = 0; i < found->lines.size(); ++i) {
    const std::string& line = found->lines[i];
    if (line.find('=') == std::string::npos || line.find('\0') != std::string::npos) return found->line_numbers[i];
  }
  return 0;
}

}  // namespace uploader
