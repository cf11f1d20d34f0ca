#pragma once
// The text of an INI file: its lines, and an index of its sections and keys
// for fast look-ups.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zwin::profile {

// Blanks trimmed around names and values.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s);

// A value as readers see it: blanks trimmed, then one pair of matching
// surrounding quotes removed.
std::string_view read_value(std::string_view raw);

// Names compare ignoring ASCII case; bytes 0x80 and above compare exactly.
constexpr char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
bool same_name(std::string_view a, std::string_view b);

enum class LineKind : uint8_t { blank, comment, section, key, other };

struct Line {
  size_t begin;  // first byte of the line
  size_t end;    // end of its text, before the line end
  size_t next;   // first byte after the line end
  LineKind kind;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // a key's value as readers see it
};

// A UTF-8 byte-order mark, which editors may put at the start of a file.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Where the lines of a text start: after a byte-order mark, which is no
// part of the first line.
size_t text_start(std::string_view text);

// Splits text at CR LF, LF or a lone CR, from text_start. A NUL byte ends
// what a line means (the bytes after it are kept but never read).
std::vector<Line> split_lines(std::string_view text);

// An immutable parsed file. Views point into its own text, so it is neither
// copied nor moved once built.
class Document {
 public:
  static constexpr uint32_t npos = UINT32_MAX;

  explicit Document(std::string text);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const std::string& text() const { return text_; }

  // The first section of that name, or npos.
  uint32_t find_section(std::string_view name) const;

  // The value of the first key of that name in a section, or null.
  const std::string_view* find_value(uint32_t section, std::string_view key) const;

  // Names for the lists: each once, first spelling, empty names left out
  // (an empty name would end the list early).
  const std::vector<std::string_view>& section_names() const { return listed_sections_; }
  const std::vector<std::string_view>& key_names(uint32_t section) const { return sections_[section]; }

 private:
  struct NameHash {
    size_t operator()(std::string_view s) const;
  };
  struct NameEqual {
    bool operator()(std::string_view a, std::string_view b) const { return same_name(a, b); }
  };
  struct KeyRef {
    uint32_t section;
    std::string_view name;
  };
  struct KeyHash {
    size_t operator()(const KeyRef& k) const;
  };
  struct KeyEqual {
    bool operator()(const KeyRef& a, const KeyRef& b) const {
      return a.section == b.section && same_name(a.name, b.name);
    }
  };

  std::string text_;
  std::vector<std::vector<std::string_view>> sections_;  // listed key names of each section
  std::vector<std::string_view> listed_sections_;
  std::unordered_map<std::string_view, uint32_t, NameHash, NameEqual> section_index_;
  std::unordered_map<KeyRef, std::string_view, KeyHash, KeyEqual> values_;
};

}  // namespace zwin::profile
