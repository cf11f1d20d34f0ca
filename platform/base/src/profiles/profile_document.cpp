// Parsing of INI text into lines and a look-up index.

#include "profile_document.h"

#include <cstring>

namespace zwin::profile {

// Turns INI text into an index whose names and values are views, not copies. split_lines cuts the
// text and classify gives each line its kind, name and value; the Document constructor then keeps
// the first section of each name and the first key of each name inside it. Keys before any section
// are left out. Look-ups take two steps: find_section gives a number, which find_value needs with
// the key.
std::string_view trim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string_view read_value(std::string_view raw) {
  std::string_view v = trim(raw);
  // The size check keeps a lone quote from pairing with itself. Blanks inside the quotes stay,
  // since nothing is trimmed after they are removed.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return v;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

namespace {

void classify(std::string_view text, Line& line) {
  std::string_view content = text.substr(line.begin, line.end - line.begin);
  if (const void* nul = std::memchr(content.data(), '\0', content.size())) {
    content = content.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - content.data()));
  }
  std::string_view t = trim(content);
  if (t.empty()) {
    line.kind = LineKind::blank;
  } else if (t.front() == ';') {
    line.kind = LineKind::comment;
  } else if (t.front() == '[') {
    size_t close = t.find(']');
    if (close == std::string_view::npos) {
      line.kind = LineKind::other;  // an unclosed header names nothing
    } else {
      line.kind = LineKind::section;
      // Anything after the bracket is ignored: "[ Fonts ] x" names the section "Fonts".
      line.name = trim(t.substr(1, close - 1));
    }
  } else if (size_t eq = t.find('='); eq != std::string_view::npos) {
    line.kind = LineKind::key;
    // Only the first '=' splits the line, so "a=b=c" is key "a" with value "b=c".
    line.name = trim(t.substr(0, eq));
    line.value = read_value(t.substr(eq + 1));
  } else {
    line.kind = LineKind::other;
  }
}

}  // namespace

size_t text_start(std::string_view text) { return text.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0; }

std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  size_t pos = text_start(text);
  while (pos < text.size()) {
    Line line{};
    line.begin = pos;
    size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    line.end = end;
    if (end < text.size()) {
      // CR LF counts as one line end: in "a\r\nb" the end is 1 and the next line begins at 3.
      end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    }
    line.next = end;
    classify(text, line);
    lines.push_back(line);
    pos = end;
  }
  return lines;
}

size_t Document::NameHash::operator()(std::string_view s) const {
  // FNV-1a over the folded bytes: names are short, so this beats anything
  // that would need a folded copy.
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : s) {
    // Folds as same_name does, because names that compare equal must hash alike for the maps to
    // find them.
    h ^= static_cast<unsigned char>(fold(c));
    h *= 0x100000001b3ull;
  }
  return static_cast<size_t>(h);
}

size_t Document::KeyHash::operator()(const KeyRef& k) const {
  return NameHash{}(k.name) ^ (static_cast<size_t>(k.section) * 0x9E3779B97F4A7C15ull);
}

// The lines are split from text_ after the move, since the stored views must point into the member
// and not into the parameter.
Document::Document(std::string text) : text_(std::move(text)) {
  uint32_t current = npos;  // the section whose keys count; npos outside one or in a duplicate
  for (const Line& line : split_lines(text_)) {
    if (line.kind == LineKind::section) {
      // The new section's number is the size before emplace_back, which is the index of the slot
      // added below.
      auto [it, added] = section_index_.try_emplace(line.name, static_cast<uint32_t>(sections_.size()));
      if (added) {
        sections_.emplace_back();
        if (!line.name.empty()) listed_sections_.push_back(line.name);
        current = it->second;
      } else {
        current = npos;
      }
    } else if (line.kind == LineKind::key && current != npos && !line.name.empty()) {
      // try_emplace leaves an existing value alone: with "x=1" and then "X=2" in one section, the
      // value stays "1" and only "x" is listed.
      if (values_.try_emplace(KeyRef{current, line.name}, line.value).second) {
        sections_[current].push_back(line.name);
      }
    }
  }
}

uint32_t Document::find_section(std::string_view name) const {
  auto it = section_index_.find(name);
  return it == section_index_.end() ? npos : it->second;
}

const std::string_view* Document::find_value(uint32_t section, std::string_view key) const {
  // A section of npos finds nothing, because no key is ever stored under it, so a failed
  // find_section can be passed straight in.
  auto it = values_.find(KeyRef{section, key});
  return it == values_.end() ? nullptr : &it->second;
}

}  // namespace zwin::profile
