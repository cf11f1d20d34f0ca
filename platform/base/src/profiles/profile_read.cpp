// Reading INI profiles: values, integers, name lists and checksummed bytes.

#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "profile_cache.h"
#include "win/profile.h"

namespace zwin::profile {
namespace {

// Copies text cut to fit, NUL-terminated; returns the length copied.
DWORD copy_text(std::string_view text, LPSTR buffer, DWORD size) {
  // Text exactly as long as the buffer is cut too, since the NUL needs a place: "abcd" with size 4
  // copies "abc" and returns 3. Size must be at least 1, or size - 1 would wrap; the exported
  // function turns 0 away first.
  size_t n = text.size() < size ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

// The default as Windows gives it: "" for null, trailing spaces removed.
std::string_view default_text(LPCSTR default_value) {
  // A string_view cannot be built from a null pointer, so null becomes "" here.
  std::string_view d = default_value != nullptr ? default_value : "";
  while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
  return d;
}

// Copies the default; a second NUL follows when there is room, so a caller
// that asked for a list still finds one.
DWORD copy_default(LPCSTR default_value, LPSTR buffer, DWORD size) {
  // The returned length leaves out both NULs: "ab" with size 4 fills the buffer and returns 2,
  // while size 3 has room for one NUL only.
  DWORD n = copy_text(default_text(default_value), buffer, size);
  if (n + 1 < size) buffer[n + 1] = '\0';
  return n;
}

// Names, each NUL-terminated, then a closing NUL. A list that does not fit
// is cut to size - 2 bytes and closed by two NULs.
DWORD copy_list(std::span<const std::string_view> names, LPSTR buffer, DWORD size) {
  size_t total = 0;
  for (std::string_view name : names) total += name.size() + 1;
  // The names "ab" and "c" make total 5 and need 6 bytes. With size 5 room is 3, so the buffer
  // holds "ab" and three NULs and 3 is returned, which is size - 2. With size 1 only the closing
  // NUL is written.
  const size_t room = total + 1 <= size ? total : (size >= 2 ? size - 2 : 0);
  size_t at = 0;
  for (std::string_view name : names) {
    if (at >= room) break;
    size_t n = name.size() < room - at ? name.size() : room - at;
    std::memcpy(buffer + at, name.data(), n);
    at += n;
    // A name cut at the limit gets no NUL here; the two closing ones below end it.
    if (at < room) buffer[at++] = '\0';
  }
  buffer[at] = '\0';
  if (at + 1 < size) buffer[at + 1] = '\0';
  return static_cast<DWORD>(at);
}

// The value of a key, or null when the file, section or key is missing.
const std::string_view* find(const Document* doc, LPCSTR section, LPCSTR key) {
  // The pointer returned belongs to the document, so callers hold their shared_ptr until they have
  // finished with the value.
  if (doc == nullptr || section == nullptr || key == nullptr) return nullptr;
  uint32_t s = doc->find_section(trim(section));
  if (s == Document::npos) return nullptr;
  return doc->find_value(s, trim(key));
}

// The Windows string-to-integer rule.
UINT parse_int(std::string_view text) {
  // Parsing stops at the first character that does not fit, without an error: "12abc" gives 12 and
  // "abc" gives 0.
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  // The prefix is looked for after the sign, so "-0x10" is read as hexadecimal and gives
  // 0xFFFFFFF0.
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    for (i += 2; i < text.size(); ++i) {
      char c = text[i];
      uint32_t digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<uint32_t>(c - 'A' + 10);
      } else {
        break;
      }
      // Unsigned arithmetic keeps the low 32 bits when the number is too long: 0x1FFFFFFFF becomes
      // 0xFFFFFFFF.
      value = value * 16u + digit;
    }
  } else {
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  // Negation wraps as well: "-5" returns 4294967291, which is -5 again once cast to INT.
  return negative ? 0u - value : value;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace
}  // namespace zwin::profile

using namespace zwin::profile;

extern "C" {

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size,
                                      LPCSTR file) {
  if (buffer == nullptr || size == 0) return 0;
  try {
    // The names and values below are views into this document, so it stays referenced until they
    // are copied out.
    std::shared_ptr<const Document> doc = load(file != nullptr ? file : kWinIni);
    if (section == nullptr) {
      static const std::vector<std::string_view> none;
      // The default plays no part in a request for section names; a missing file gives an empty
      // list.
      return copy_list(doc ? doc->section_names() : none, buffer, size);
    }
    if (key == nullptr) {
      uint32_t s = doc ? doc->find_section(trim(section)) : Document::npos;
      // A section that exists but has no keys is answered with the default, just like a missing
      // one.
      if (s == Document::npos || doc->key_names(s).empty()) return copy_default(default_value, buffer, size);
      return copy_list(doc->key_names(s), buffer, size);
    }
    if (const std::string_view* value = find(doc.get(), section, key)) return copy_text(*value, buffer, size);
    return copy_default(default_value, buffer, size);
  } catch (...) {
    // No exception may reach a C caller; the buffer has at least one byte here, so it can be left
    // as an empty string.
    buffer[0] = '\0';
    return 0;
  }
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file) {
  try {
    std::shared_ptr<const Document> doc = load(file != nullptr ? file : kWinIni);
    const std::string_view* value = find(doc.get(), section, key);
    // An empty value counts as missing here, whereas the string function returns it as an empty
    // string.
    if (value == nullptr || value->empty()) return static_cast<UINT>(default_value);
    return parse_int(*value);
  } catch (...) {
    return static_cast<UINT>(default_value);
  }
}

DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR file) {
  return GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer, size, file);
}

BOOL WINAPI GetPrivateProfileStructA(LPCSTR section, LPCSTR key, LPVOID data, UINT size, LPCSTR file) {
  if (data == nullptr) return FALSE;
  try {
    std::shared_ptr<const Document> doc = load(file != nullptr ? file : kWinIni);
    const std::string_view* value = find(doc.get(), section, key);
    // Two digits per byte plus two for the checksum: size 3 needs exactly 8 characters. The 64-bit
    // sum keeps the largest UINT from wrapping to 0.
    if (value == nullptr || value->size() != 2 * (uint64_t{size} + 1)) return FALSE;
    // Decode into a scratch copy so a bad checksum leaves the caller's bytes alone.
    std::vector<unsigned char> bytes(size + size_t{1});
    unsigned sum = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      int hi = hex_digit((*value)[2 * i]);
      int lo = hex_digit((*value)[2 * i + 1]);
      if (hi < 0 || lo < 0) return FALSE;
      bytes[i] = static_cast<unsigned char>(hi * 16 + lo);
      // The last decoded byte is the checksum itself and stays out of the sum. Bytes 01 02 FF add
      // up to 0x102, so the stored text is "0102FF02".
      if (i < size) sum += bytes[i];
    }
    if ((sum & 0xFF) != bytes[size]) return FALSE;
    std::memcpy(data, bytes.data(), size);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

DWORD WINAPI GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size) {
  return GetPrivateProfileStringA(section, key, default_value, buffer, size, kWinIni);
}

UINT WINAPI GetProfileIntA(LPCSTR section, LPCSTR key, INT default_value) {
  return GetPrivateProfileIntA(section, key, default_value, kWinIni);
}

}  // extern "C"

namespace zwin {

BOOL ProfileFileReadable(LPCSTR file) {
  try {
    return profile::load(file != nullptr ? file : profile::kWinIni) != nullptr ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

}  // namespace zwin
