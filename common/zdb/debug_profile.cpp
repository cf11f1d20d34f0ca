// Reading and saving [ZDB].

#include "debug_profile.h"

#include <cstring>

namespace zdb {
namespace {

// Turns [ZDB] into a DebugProfile and back, a missing key giving its default text. Route bits go
// through kRouteKeys in both directions, so a key added to that table is read and saved without
// further code. Saved flags are plain hexadecimal digits, which parse_hex reads back to the same
// value.
constexpr char kSection[] = "ZDB";

bool is_on(const char* value) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(value[0]) == 'o' && lower(value[1]) == 'n' && value[2] == '\0';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hexadecimal text as the C library's "%lx" scan reads it, kept to 32 bits.
DWORD parse_hex(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  // The prefix is skipped just when a digit follows: "0x1f" gives 0x1f, while "0xg" reads its "0",
  // stops at the "x" and gives 0.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hex_value(p[2]) >= 0) p += 2;
  DWORD value = 0;
  // Past eight digits the highest fall out of the 32 bits: "123456789" gives 0x23456789.
  for (int digit; (digit = hex_value(*p)) >= 0; ++p) value = (value << 4) | static_cast<DWORD>(digit);
  return value;
}

}  // namespace

std::string kept_file_name(const char* name) {
  size_t length = 0;
  while (length < ZDB_MAX_FILE_NAME && name[length] != '\0') ++length;
  return std::string(name, length);
}

DebugProfile read_debug_profile() {
  DebugProfile profile;
  char value[16];
  for (const RouteKey& key : kRouteKeys) {
    GetProfileStringA(kSection, key.key, "off", value, sizeof value);
    if (is_on(value)) profile.route |= key.bit;
  }
  char name[ZDB_MAX_FILE_NAME + 1];
  GetProfileStringA(kSection, "FileName", "ZDB.LOG", name, sizeof name);
  profile.file_name = name;
  char flags[32];
  GetProfileStringA(kSection, "DebugFlags", "30000000", flags, sizeof flags);
  profile.flags = parse_hex(flags);
  return profile;
}

bool save_debug_profile(const DebugProfile& profile) {
  bool saved = true;
  for (const RouteKey& key : kRouteKeys) {
    // &= evaluates its right side even after a failure, so the remaining keys are still written.
    saved &= WriteProfileStringA(kSection, key.key, (profile.route & key.bit) != 0 ? "on" : "off") != FALSE;
  }
  saved &= WriteProfileStringA(kSection, "FileName", kept_file_name(profile.file_name.c_str()).c_str()) != FALSE;
  static constexpr char kDigits[] = "0123456789abcdef";
  char flags[9];
  // Highest digit first: the shift runs from 28 down to 0.
  for (int i = 0; i < 8; ++i) flags[i] = kDigits[(profile.flags >> (28 - 4 * i)) & 0xF];
  flags[8] = '\0';
  saved &= WriteProfileStringA(kSection, "DebugFlags", flags) != FALSE;
  return saved;
}

}  // namespace zdb
