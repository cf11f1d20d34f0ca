// One registry root in memory and its text form.

#include "registry_hive.h"

#include <charconv>

namespace zwin::registry {
namespace {

// Keeps one registry root as a sorted map from folded path to key, and turns it into escaped text
// lines and back. Parsing makes each key through the same creation step that callers use, so
// missing parents appear whatever the order of the lines. Writing walks the map, so a parent comes
// out before its children. Path lookups expect a path that is already folded, while value names
// are folded during the search. The root key exists from construction and is never removed.
constexpr std::string_view kHeader = "ZIVRA REGISTRY 1";
constexpr char kHex[] = "0123456789ABCDEF";

// Blanks part the fields and newlines part the lines, so neither may stand raw. The parameter is
// unsigned so that bytes from 0x80 up count as plain; as negative signed values they would be
// escaped.
bool plain(unsigned char c) { return c > 0x20 && c != 0x7F && c != '%'; }

void escape(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    if (plain(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: for "%41" i is 0 and the size 3, so 'A' comes out,
    // while "%4" fails.
    if (i + 2 >= text.size()) return false;
    const int hi = hex_digit(text[i + 1]), lo = hex_digit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

bool unhex(std::string_view text, std::string& out) {
  if (text.size() % 2 != 0) return false;
  out.clear();
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

// Splits off the next field at a blank.
std::string_view next_field(std::string_view& rest) {
  // Two blanks in a row give an empty field, which is how the default value reads back: "V  1 00"
  // has the name "", the type 1 and one zero byte.
  const size_t blank = rest.find(' ');
  std::string_view field = rest.substr(0, blank);
  rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
  return field;
}

bool valid_path(std::string_view path) {
  if (path.empty()) return true;
  if (path.front() == '\\' || path.back() == '\\') return false;
  return path.find("\\\\") == std::string_view::npos;
}

}  // namespace

const Value* Key::find(std::string_view name) const {
  const std::string folded = fold(name);
  for (const Value& v : values) {
    if (fold(v.name) == folded) return &v;
  }
  return nullptr;
}

Value* Key::find(std::string_view name) { return const_cast<Value*>(static_cast<const Key*>(this)->find(name)); }

// Maps byte for byte, so an offset found in a folded path also fits the spelled one; create() and
// subkeys() cut by such offsets.
std::string fold(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string join(std::string_view base, std::string_view sub) {
  std::string out(base);
  // An empty side adds no backslash, since valid_path() refuses one at either end.
  if (!out.empty() && !sub.empty()) out.push_back('\\');
  out.append(sub);
  return out;
}

Hive::Hive() { keys_.emplace("", Key{}); }

bool Hive::whole(std::string_view text) { return !text.empty() && text.find('\0') == std::string_view::npos; }

Hive Hive::parse(std::string_view text) {
  Hive hive;
  Key* current = hive.key("");
  std::string a, b;
  bool first = true;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    if (first) {
      first = false;
      if (line == kHeader) continue;
    }
    if (line.size() < 2 || line[1] != ' ') continue;
    std::string_view rest = line.substr(2);
    if (line[0] == 'K') {
      // No key is current until the new path proves good, so values below a bad key line are
      // dropped instead of landing in the key before it.
      current = nullptr;
      if (!unescape(rest, a) || !valid_path(a)) continue;
      // For a path already present, such as the root's "K " line, this changes nothing and the
      // lookup below finds the existing key, which then takes further values.
      hive.create(fold(a), a);
      current = hive.key(fold(a));
    } else if (line[0] == 'V' && current != nullptr) {
      const std::string_view name = next_field(rest), type = next_field(rest), data = next_field(rest);
      DWORD t = 0;
      if (!unescape(name, a) || !unhex(data, b)) continue;
      if (std::from_chars(type.data(), type.data() + type.size(), t).ec != std::errc{}) continue;
      // Of several values whose names differ only in case, the first one read stays.
      if (current->find(a) != nullptr) continue;
      current->values.push_back(Value{a, t, b});
    }
  }
  return hive;
}

std::string Hive::text() const {
  std::string out(kHeader);
  out.push_back('\n');
  for (const auto& [folded, key] : keys_) {
    out.append("K ");
    escape(out, key.path);
    out.push_back('\n');
    for (const Value& v : key.values) {
      out.append("V ");
      escape(out, v.name);
      out.push_back(' ');
      out.append(std::to_string(v.type));
      out.push_back(' ');
      for (unsigned char c : v.data) {
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
      }
      out.push_back('\n');
    }
  }
  return out;
}

const Key* Hive::key(std::string_view folded) const {
  auto it = keys_.find(folded);
  return it == keys_.end() ? nullptr : &it->second;
}

Key* Hive::key(std::string_view folded) {
  auto it = keys_.find(folded);
  return it == keys_.end() ? nullptr : &it->second;
}

bool Hive::create(std::string_view folded, std::string_view spelled) {
  if (!valid_path(folded) || keys_.count(folded) != 0) return false;
  // For "a\b\c" the backslashes at 1 and 3 give the parents "a" and "a\b". Parents already there
  // keep their spelling and values.
  for (size_t at = folded.find('\\'); at != std::string_view::npos; at = folded.find('\\', at + 1)) {
    const std::string parent(folded.substr(0, at));
    if (keys_.count(parent) == 0) keys_.emplace(parent, Key{std::string(spelled.substr(0, at)), {}});
  }
  keys_.emplace(std::string(folded), Key{std::string(spelled), {}});
  return true;
}

std::vector<std::string> Hive::subkeys(std::string_view folded) const {
  std::vector<std::string> names;
  const std::string prefix = folded.empty() ? std::string() : std::string(folded) + '\\';
  // Sorting puts the paths that share a prefix side by side, so the scan starts at the first and
  // ends at the first mismatch. Deeper descendants lie in that range too and are passed over.
  for (auto it = keys_.lower_bound(prefix); it != keys_.end(); ++it) {
    const std::string& path = it->first;
    if (path.compare(0, prefix.size(), prefix) != 0) break;
    if (path.size() == prefix.size()) continue;  // the root itself
    if (path.find('\\', prefix.size()) != std::string::npos) continue;
    names.push_back(it->second.path.substr(prefix.size()));
  }
  return names;
}

bool Hive::has_subkeys(std::string_view folded) const {
  const std::string prefix = folded.empty() ? std::string() : std::string(folded) + '\\';
  auto it = keys_.upper_bound(prefix);
  // The root is itself in the map, so only a second entry means a subkey.
  if (folded.empty()) return keys_.size() > 1;
  return it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

bool Hive::remove_tree(std::string_view folded, bool keep_key) {
  auto self = keys_.find(folded);
  if (self == keys_.end()) return false;
  // The closing backslash spares siblings: removing "ab" erases "ab\c" but not "abc".
  const std::string prefix = folded.empty() ? std::string() : std::string(folded) + '\\';
  auto it = keys_.lower_bound(prefix);
  while (it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0) {
    // The root's prefix is empty and matches the root too, which has to stay.
    if (it->first.empty()) {
      ++it;
      continue;
    }
    it = keys_.erase(it);
  }
  if (!keep_key && !folded.empty()) keys_.erase(std::string(folded));
  return true;
}

}  // namespace zwin::registry
