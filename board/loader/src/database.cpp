// The loader's lookups in the driver database.

#include "database.h"

#include <cstdlib>

#include "win/profile.h"

namespace acbloader {
namespace {

constexpr DWORD kValueChars = 256;

DWORD leading_number(const std::string& text, int base) {
  return static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, base));
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

std::string next_section(std::string_view name) {
  size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  if (digits == name.size()) return std::string(name) + "1";
  const unsigned long number = std::strtoul(std::string(name.substr(digits)).c_str(), nullptr, 10);
  return std::string(name.substr(0, digits)) + std::to_string(number + 1);
}

std::string Database::text(const std::string& section, const char* key, const char* fallback) const {
  char value[kValueChars] = {};
  GetPrivateProfileStringA(section.c_str(), key, fallback, value, sizeof value, path_.c_str());
  return value;
}

DWORD Database::hex(const std::string& section, const char* key, const char* fallback) const {
  return leading_number(text(section, key, fallback), 16);
}

DWORD Database::decimal(const std::string& section, const char* key, const char* fallback) const {
  return leading_number(text(section, key, fallback), 10);
}

AcbStatus Database::engine_id(std::string_view model, WORD* id) const {
  for (std::string section = "Engine1";; section = next_section(section)) {
    const std::string processor = text(section, "Processor");
    if (processor == kNoEntry) return kBadIniSection;
    if (!same_text(processor, model)) continue;
    const std::string value = text(section, "Id");
    if (value == kNoEntry) return kBadIniSection;
    *id = static_cast<WORD>(leading_number(value, 16));
    return 0;
  }
}

AcbStatus Database::primitive(std::string_view family, DWORD bits, PrimitiveEntry* entry) const {
  for (int n = 1; n <= kMostSections; ++n) {
    const std::string section = std::string(family) + "_" + std::to_string(n);
    const DWORD engines = hex(section, "Engines", "0x0");
    if (engines == 0) return kBadIniEntry;
    if ((engines & bits) == 0) continue;
    const std::string file = text(section, "DriverFile");
    if (file == kNoEntry) return kBadIniSection;
    entry->base = static_cast<WORD>(decimal(section, "Primitive", "0"));
    entry->id = hex(section, "PrimitiveId", "0x0");
    entry->engines = engines;
    entry->file = file;
    return 0;
  }
  return kNoMatchingSection;
}

}  // namespace acbloader
