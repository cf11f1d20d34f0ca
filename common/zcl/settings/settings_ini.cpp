// Loading and saving an object's settings as one INI section, one key per
// entry name. Only element 0 of an array travels.

#include <array>

#include "settings/settings_access.h"
#include "zcl/profile.h"

namespace zcl::settings {
namespace {

// Texts of one key: 256 characters and the terminator.
using KeyText = std::array<char, 257>;

struct IniPlace {
  const char* file;
  const char* section;
  DWORD include;
  DWORD exclude;
};

ZERR load_entry(const ZCLSETEntry& entry, void* object, const IniPlace& ini) {
  if (entry.has(ZCLSET_F_NOINILOAD)) return ZERR_OK;
  if (group_test(entry, ini.include, ini.exclude, nullptr) != ZERR_OK) return ZERR_OK;
  if (entry.name == nullptr) return kNotCapable;
  if (entry.has(ZCLSET_F_READONLY)) return ZERR_OK;
  KeyText text{};
  ZERR status =
      ZCLGetProfileString(ini.section, entry.name, "", text.data(), text.size(), ini.file);
  if (status != ZERR_OK && status != ZERR_BUFFER_SMALL) return status;
  // An absent or empty key keeps the value; a string falls back to its default.
  if (text[0] == '\0' && entry.type != ZCLSET_STRING) return ZERR_OK;
  if (entry.type == ZCLSET_LIST || !valid_type(entry.type)) return kBadType;
  if (entry.type == ZCLSET_BINARY) return kNotCapable;
  if (entry.type == ZCLSET_STRING) {
    const char* fallback =
        entry.defaultValue != 0 ? reinterpret_cast<const char*>(entry.defaultValue) : "";
    status =
        ZCLGetProfileString(ini.section, entry.name, fallback, text.data(), text.size(), ini.file);
    if (status != ZERR_OK) return status;
    return write_element(entry, object, 0, text.size(), ini.include, ini.exclude,
                         reinterpret_cast<DWORD_PTR>(text.data()), nullptr, false);
  }
  LONG number = 0;
  status = ZCLGetProfileLong(ini.section, entry.name, static_cast<LONG>(entry.defaultValue),
                             &number, ini.file);
  if (status != ZERR_OK) return status;
  // Written in the number's own width, so a value too wide for a 16-bit
  // setting is refused rather than cut.
  return write_element(entry, object, 0, sizeof(number), ini.include, ini.exclude,
                       static_cast<DWORD>(number), nullptr, false);
}

ZERR save_entry(const ZCLSETEntry& entry, const void* object, const IniPlace& ini) {
  if (entry.has(ZCLSET_F_NOINISAVE)) return ZERR_OK;
  if (group_test(entry, ini.include, ini.exclude, nullptr) != ZERR_OK) return ZERR_OK;
  if (entry.name == nullptr) return kNotCapable;
  if (entry.type == ZCLSET_LIST || !valid_type(entry.type)) return kBadType;
  if (entry.type == ZCLSET_BINARY) return kNotCapable;
  if (entry.type == ZCLSET_STRING) {
    KeyText text{};
    ZERR status =
        read_element(entry, object, 0, text.size(), ini.include, ini.exclude, text.data(), nullptr);
    if (status != ZERR_OK) return status;
    return ZCLSetProfileString(ini.section, entry.name, text.data(), ini.file);
  }
  DWORD number = 0;
  ZERR status =
      read_element(entry, object, 0, sizeof(number), ini.include, ini.exclude, &number, nullptr);
  if (status != ZERR_OK) return status;
  return ZCLSetProfileLong(ini.section, entry.name, static_cast<LONG>(number), ini.file);
}

// Runs step on every entry of a valid table, for a valid object and place.
template <class Step>
ZERR walk_section(ZCLSETTable handle, const void* object, const IniPlace& ini, Step step) {
  Table* table = resolve(handle);
  if (table == nullptr) return ZERR_BAD_HANDLE;
  if (object == nullptr || ini.file == nullptr || ini.section == nullptr) return ZERR_NULL;
  return walk(*table, [&](const ZCLSETEntry& entry) { return step(entry, ini); });
}

}  // namespace
}  // namespace zcl::settings

using namespace zcl::settings;

ZERR WINAPI ZCLSETTableIniRead(ZCLSETTable table, void* object, const char* iniFile,
                               const char* section, DWORD include, DWORD exclude) {
  return walk_section(table, object, {iniFile, section, include, exclude},
                      [object](const ZCLSETEntry& entry, const IniPlace& ini) {
                        return load_entry(entry, object, ini);
                      });
}

ZERR WINAPI ZCLSETTableIniWrite(ZCLSETTable table, void* object, const char* iniFile,
                                const char* section, DWORD include, DWORD exclude) {
  return walk_section(table, object, {iniFile, section, include, exclude},
                      [object](const ZCLSETEntry& entry, const IniPlace& ini) {
                        return save_entry(entry, object, ini);
                      });
}
