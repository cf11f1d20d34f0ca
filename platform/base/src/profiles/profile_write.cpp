// Writing INI profiles: line edits that keep every other byte, and atomic
// replacement of the file.


#include <climits>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "../files/locked_rewrite.h"
#include "profile_cache.h"
#include "profile_transaction.h"
#include "win/profile.h"
#include "win/profile_update.h"

namespace zwin::profile {
namespace {

enum class Action { set, delete_key, delete_section };

struct Change {
  Action action;
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

// CR and LF would start a new line; NUL cannot occur inside a C string.
bool one_line(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

bool valid_section(std::string_view section) {
  return one_line(section) && section.find(']') == std::string_view::npos;
}

// A key must read back as the same key: not empty, no '=', and not starting
// a comment or a section header.
bool valid_key(std::string_view key) {
  return !key.empty() && one_line(key) && key.find('=') == std::string_view::npos && key.front() != ';' &&
         key.front() != '[';
}

// The file's own line end (its first), or CR LF.
std::string_view line_end_of(std::string_view text, const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    if (line.next > line.end) return text.substr(line.end, line.next - line.end);
  }
  return "\r\n";
}

// The section body is the lines after header i up to the next header.
size_t body_end(const std::vector<Line>& lines, size_t header) {
  size_t j = header + 1;
  while (j < lines.size() && lines[j].kind != LineKind::section) ++j;
  return j;
}

size_t find_section(const std::vector<Line>& lines, std::string_view name, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i].kind == LineKind::section && same_name(lines[i].name, name)) return i;
  }
  return lines.size();
}

bool is_key(const Line& line, std::string_view key) { return line.kind == LineKind::key && same_name(line.name, key); }

// The text without the lines marked for removal; a byte-order mark stays.
std::string without(std::string_view text, const std::vector<Line>& lines, const std::vector<bool>& drop) {
  std::string out;
  out.reserve(text.size());
  out.append(text.substr(0, text_start(text)));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!drop[i]) out.append(text.substr(lines[i].begin, lines[i].next - lines[i].begin));
  }
  return out;
}

std::optional<std::string> set_value(std::string_view text, const std::vector<Line>& lines, const Change& c) {
  const std::string_view eol = line_end_of(text, lines);
  const size_t header = find_section(lines, c.section);
  std::string out;
  if (header == lines.size()) {
    out.reserve(text.size() + c.section.size() + c.key.size() + c.value.size() + 8);
    out.append(text);
    if (!lines.empty() && lines.back().next == lines.back().end) out.append(eol);
    out.append("[").append(c.section).append("]").append(eol);
    out.append(c.key).append("=").append(c.value).append(eol);
    return out;
  }
  const size_t end = body_end(lines, header);
  size_t anchor = header;  // the new key follows the section's last entry
  for (size_t j = header + 1; j < end; ++j) {
    const Line& line = lines[j];
    if (is_key(line, c.key)) {
      if (line.value == read_value(c.value)) return std::nullopt;
      // Keep the line's indent and the key as spelled; replace the rest.
      size_t name_end = static_cast<size_t>(line.name.data() - text.data()) + line.name.size();
      out.reserve(text.size() + c.value.size() + 1);
      out.append(text.substr(0, name_end)).append("=").append(c.value).append(text.substr(line.end));
      return out;
    }
    if (line.kind == LineKind::key || line.kind == LineKind::other) anchor = j;
  }
  const Line& after = lines[anchor];
  out.reserve(text.size() + c.key.size() + c.value.size() + 6);
  out.append(text.substr(0, after.next));
  if (after.next == after.end) out.append(eol);  // the last line had no line end
  out.append(c.key).append("=").append(c.value).append(eol);
  out.append(text.substr(after.next));
  return out;
}

std::optional<std::string> delete_key(std::string_view text, const std::vector<Line>& lines, const Change& c) {
  const size_t header = find_section(lines, c.section);
  if (header == lines.size()) return std::nullopt;
  std::vector<bool> drop(lines.size(), false);
  bool any = false;
  // Every copy in the section that reads see, so no older copy resurfaces.
  for (size_t j = header + 1, end = body_end(lines, header); j < end; ++j) {
    if (is_key(lines[j], c.key)) drop[j] = any = true;
  }
  if (!any) return std::nullopt;
  return without(text, lines, drop);
}

std::optional<std::string> delete_section(std::string_view text, const std::vector<Line>& lines, const Change& c) {
  std::vector<bool> drop(lines.size(), false);
  bool any = false;
  // Every section of that name, so no later duplicate takes its place.
  for (size_t header = find_section(lines, c.section); header < lines.size();
       header = find_section(lines, c.section, header + 1)) {
    drop[header] = any = true;
    for (size_t j = header + 1, end = body_end(lines, header); j < end; ++j) {
      if (lines[j].kind == LineKind::key) drop[j] = true;
    }
  }
  if (!any) return std::nullopt;
  return without(text, lines, drop);
}

// The new text, or nothing when the file already says what was asked.
std::optional<std::string> edit(std::string_view text, const Change& change) {
  const std::vector<Line> lines = split_lines(text);
  switch (change.action) {
    case Action::set:
      return set_value(text, lines, change);
    case Action::delete_key:
      return delete_key(text, lines, change);
    case Action::delete_section:
      return delete_section(text, lines, change);
  }
  return std::nullopt;
}

// Applies the changes one after another to the text in memory; nothing
// when none of them changes it.
std::optional<std::string> edit_all(std::string_view text, std::span<const Change> changes) {
  std::optional<std::string> current;
  for (const Change& change : changes) {
    std::optional<std::string> next = edit(current ? std::string_view(*current) : text, change);
    if (next) current = std::move(next);
  }
  return current;
}

// Rewrites the file under its lock and drops the cached copies of it.
bool update_with(const char* file, const files::Edit& edit) {
  const std::string native = native_file(file);
  if (native.empty()) return false;
  if (bool ok = false; transaction_edit(native, edit, ok)) return ok;
  const bool ok = files::rewrite_locked(native, kMostProfileBytes, edit);
  forget(native);
  char resolved[PATH_MAX];
  if (::realpath(native.c_str(), resolved) != nullptr && native != resolved) forget(resolved);
  return ok;
}

bool update(const char* file, std::span<const Change> changes) {
  return update_with(file, [&](std::string_view text) { return edit_all(text, changes); });
}

// The set changes of entries of one section (views into them); false when
// a key or value cannot be written.
bool set_changes(std::string_view section, std::span<const std::pair<std::string, std::string>> entries,
                 std::vector<Change>& changes) {
  changes.reserve(entries.size());
  for (const auto& [key, value] : entries) {
    Change change{Action::set, section, trim(key), value};
    // A NUL, which no C string can carry, would end what a reader sees.
    if (!valid_key(change.key) || !one_line(change.value) || key.find('\0') != std::string::npos ||
        value.find('\0') != std::string::npos)
      return false;
    changes.push_back(change);
  }
  return true;
}

BOOL write_entry(LPCSTR section, LPCSTR key, const std::string_view* value, LPCSTR file) {
  if (file == nullptr) file = kWinIni;
  if (section == nullptr) return FALSE;
  Change change{Action::delete_section, trim(section), {}, {}};
  if (!valid_section(change.section)) return FALSE;
  if (key != nullptr) {
    change.key = trim(key);
    if (!valid_key(change.key)) return FALSE;
    change.action = Action::delete_key;
    if (value != nullptr) {
      if (!one_line(*value)) return FALSE;
      change.action = Action::set;
      change.value = *value;
    }
  }
  try {
    return update(file, std::span<const Change>(&change, 1)) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace
}  // namespace zwin::profile

namespace zwin {

BOOL WriteProfileStrings(LPCSTR section, std::span<const std::pair<std::string, std::string>> entries, LPCSTR file) {
  using namespace zwin::profile;
  if (file == nullptr) file = kWinIni;
  if (section == nullptr) return FALSE;
  const std::string_view name = trim(section);
  if (!valid_section(name)) return FALSE;
  try {
    std::vector<Change> changes;
    if (!set_changes(name, entries, changes)) return FALSE;
    return update(file, changes) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

BOOL UpdateProfileStrings(LPCSTR section, const std::function<ProfileEntries(const ProfileLookup&)>& choose,
                          LPCSTR file) {
  using namespace zwin::profile;
  if (file == nullptr) file = kWinIni;
  if (section == nullptr || !choose) return FALSE;
  const std::string_view name = trim(section);
  if (!valid_section(name)) return FALSE;
  std::exception_ptr thrown;
  bool refused = false;
  // Runs under the file's lock: what `choose` reads is what gets replaced.
  const files::Edit edit = [&](std::string_view text) -> std::optional<std::string> {
    try {
      const Document document{std::string(text)};
      const uint32_t at = document.find_section(name);
      const ProfileLookup lookup = [&](std::string_view key) -> std::optional<std::string> {
        if (at == Document::npos) return std::nullopt;
        const std::string_view* value = document.find_value(at, trim(key));
        return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
      };
      const ProfileEntries entries = choose(lookup);
      std::vector<Change> changes;
      if (!set_changes(name, entries, changes)) {
        refused = true;
        return std::nullopt;
      }
      return edit_all(text, changes);
    } catch (...) {
      thrown = std::current_exception();
      return std::nullopt;
    }
  };
  bool ok = false;
  try {
    ok = update_with(file, edit);
  } catch (...) {
    return FALSE;
  }
  if (thrown) std::rethrow_exception(thrown);
  return ok && !refused ? TRUE : FALSE;
}

}  // namespace zwin

using namespace zwin::profile;

extern "C" {

BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (section == nullptr && key == nullptr && value == nullptr) {
    // A flush request: writes are never held back, so only the cached copy goes.
    try {
      forget(native_file(file != nullptr ? file : kWinIni));
    } catch (...) {
    }
    return TRUE;
  }
  if (value == nullptr) return write_entry(section, key, nullptr, file);
  const std::string_view text(value);
  return write_entry(section, key, &text, file);
}

BOOL WINAPI WritePrivateProfileStructA(LPCSTR section, LPCSTR key, LPVOID data, UINT size, LPCSTR file) {
  if (data == nullptr || key == nullptr) return write_entry(section, key, nullptr, file);
  try {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string hex;
    hex.reserve(2 * (size_t{size} + 1));
    unsigned sum = 0;
    for (UINT i = 0; i < size; ++i) {
      hex.push_back(kHexDigits[bytes[i] >> 4]);
      hex.push_back(kHexDigits[bytes[i] & 0xF]);
      sum += bytes[i];
    }
    hex.push_back(kHexDigits[(sum >> 4) & 0xF]);
    hex.push_back(kHexDigits[sum & 0xF]);
    const std::string_view text(hex);
    return write_entry(section, key, &text, file);
  } catch (...) {
    return FALSE;
  }
}

BOOL WINAPI WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileStringA(section, key, value, kWinIni);
}

}  // extern "C"
