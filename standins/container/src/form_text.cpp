// The text form of a form: reading (strict, whole or nothing) and writing.

#include "zv/container/form_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "win/com/activation.h"

namespace zv::container {
namespace {

constexpr size_t kMaxName = 64;
constexpr size_t kMaxProgId = 128;
constexpr size_t kMaxKey = 128;
constexpr size_t kMaxControls = 1024;
constexpr size_t kMaxKeys = 4096;
constexpr char kHeader[] = "ZVFORM 1";
constexpr std::string_view kObject = "object ";

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool valid_name(std::string_view s, size_t max, bool dots) {
  if (s.empty() || s.size() > max || !is_letter(s[0])) return false;
  for (char c : s) {
    if (!is_letter(c) && !is_digit(c) && !(dots && c == '.')) return false;
  }
  return true;
}

bool valid_progid(std::string_view s) {
  if (s.empty() || s.size() > kMaxProgId) return false;
  for (char c : s) {
    if (!is_letter(c) && !is_digit(c) && c != '.') return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

std::optional<int> coordinate(std::string_view s) {
  if (s.empty() || s.size() > 5) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (!is_digit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > 32767) return std::nullopt;
  return v;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> quoted(std::string_view s) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return std::nullopt;
  s = s.substr(1, s.size() - 2);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') return std::nullopt;  // a bare quote inside
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++i >= s.size()) return std::nullopt;
    switch (s[i]) {
      case '\\': out.push_back('\\'); break;
      case '"': out.push_back('"'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'x': {
        if (i + 2 >= s.size()) return std::nullopt;
        const int hi = hex_digit(s[i + 1]), lo = hex_digit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::optional<Value> number(std::string_view s) {
  if (s.empty() || s.size() > 64) return std::nullopt;
  const std::string text(s);
  const bool real = text.find_first_of(".eE") != std::string::npos;
  for (char c : text) {
    if (!is_digit(c) && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') return std::nullopt;
  }
  char* end = nullptr;
  errno = 0;
  if (real) {
    const double d = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(d)) return std::nullopt;
    return Value{d};
  }
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return Value{static_cast<int32_t>(v)};
}

}  // namespace

std::optional<Value> value_from_text(std::string_view text) {
  text = trim(text);
  if (text == "True") return Value{true};
  if (text == "False") return Value{false};
  if (!text.empty() && text.front() == '"') {
    std::optional<std::string> s = quoted(text);
    if (!s) return std::nullopt;
    return Value{*s};
  }
  return number(text);
}

std::string value_to_text(const Value& value) {
  if (const auto* l = std::get_if<int32_t>(&value)) return std::to_string(*l);
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
  if (const auto* d = std::get_if<double>(&value)) {
    // Enough digits to read back the same double; a number that is not
    // finite has no text form and goes out as 0.
    const double v = std::isfinite(*d) ? *d : 0.0;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    std::string s = buffer;
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
  }
  const std::string& s = std::get<std::string>(value);
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

std::variant<FormText, ParseError> parse_form_text(std::string_view text) {
  FormText form;
  std::set<std::string> names;
  std::set<std::string> keys;
  ControlText* open = nullptr;
  Property* object = nullptr;  // the object whose values the lines give
  std::set<std::string> members;
  int line_number = 0;
  bool header = false;
  auto fail = [&](const std::string& message) { return ParseError{line_number, message}; };
  size_t at = 0;
  while (at < text.size() || (at == text.size() && line_number == 0)) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(at, end - at));
    at = end + 1;
    ++line_number;
    if (!header) {
      if (line != kHeader) return fail("the first line is not \"ZVFORM 1\"");
      header = true;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    if (line.find('\0') != std::string_view::npos) return fail("a NUL byte");
    if (open == nullptr) {
      std::vector<std::string_view> w = words(line);
      if (w.empty() || w[0] != "begin") return fail("expected \"begin NAME PROGID LEFT TOP WIDTH HEIGHT\"");
      if (w.size() != 7) return fail("a control needs a name, a ProgID, left, top, width and height");
      if (!valid_name(w[1], kMaxName, false)) return fail("bad control name");
      if (!valid_progid(w[2])) return fail("bad ProgID");
      std::optional<int> c[4];
      for (int i = 0; i < 4; ++i) {
        c[i] = coordinate(w[3 + i]);
        if (!c[i]) return fail("a coordinate is not a whole number from 0 to 32767");
      }
      if (!names.insert(std::string(w[1])).second) return fail("a second control named " + std::string(w[1]));
      if (form.controls.size() >= kMaxControls) return fail("more than 1024 controls");
      form.controls.push_back(ControlText{std::string(w[1]), std::string(w[2]), *c[0], *c[1], *c[2], *c[3], {}});
      open = &form.controls.back();
      keys.clear();
      continue;
    }
    if (line == "end object") {
      if (object == nullptr) return fail("\"end object\" outside an object");
      object = nullptr;
      continue;
    }
    if (line == "end") {
      if (object != nullptr) return fail("object " + object->key + " has no \"end object\"");
      open = nullptr;
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail("expected \"KEY = VALUE\" or \"end\"");
    const std::string_view key = trim(line.substr(0, equals));
    if (!valid_name(key, kMaxKey, true)) return fail("bad key");
    std::vector<Property>& into = object != nullptr ? object->members : open->properties;
    std::set<std::string>& seen = object != nullptr ? members : keys;
    if (!seen.insert(std::string(key)).second) return fail("a second key " + std::string(key));
    if (into.size() >= kMaxKeys) return fail("more than 4096 keys in one control or object");
    const std::string_view right = trim(line.substr(equals + 1));
    if (right.starts_with(kObject)) {
      if (object != nullptr) return fail("an object inside an object");
      const std::string id(trim(right.substr(kObject.size())));
      GUID clsid{};
      if (!zwin::com::guid_from_text(id, clsid)) return fail("bad class id of " + std::string(key));
      into.push_back(Property{std::string(key), Value{std::string()}, zwin::com::guid_text(clsid), {}});
      object = &into.back();
      members.clear();
      continue;
    }
    std::optional<Value> value = value_from_text(right);
    if (!value) return fail("bad value of " + std::string(key));
    into.push_back(Property{std::string(key), std::move(*value), {}, {}});
  }
  if (!header) return ParseError{1, "the first line is not \"ZVFORM 1\""};
  if (object != nullptr) return ParseError{line_number, "object " + object->key + " has no \"end object\""};
  if (open != nullptr) return ParseError{line_number, "control " + open->name + " has no \"end\""};
  return form;
}

std::string form_to_text(const FormText& form) {
  std::string out = std::string(kHeader) + "\n";
  for (const ControlText& c : form.controls) {
    out += "begin " + c.name + " " + c.progid + " " + std::to_string(c.left) + " " + std::to_string(c.top) + " " +
           std::to_string(c.width) + " " + std::to_string(c.height) + "\n";
    for (const Property& p : c.properties) {
      if (p.object_class.empty()) {
        out += "  " + p.key + " = " + value_to_text(p.value) + "\n";
        continue;
      }
      out += "  " + p.key + " = " + std::string(kObject) + p.object_class + "\n";
      for (const Property& m : p.members) out += "    " + m.key + " = " + value_to_text(m.value) + "\n";
      out += "  end object\n";
    }
    out += "end\n";
  }
  return out;
}

}  // namespace zv::container
