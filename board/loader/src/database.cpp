// The loader's lookups in the driver database.

#include "database.h"

#include <cstdlib>
#include <utility>

#include "win/profile.h"

namespace acbloader {
namespace {

// Finds board engines, primitives and devices by walking numbered sections of an INI-style file
// until one fits or the numbering runs out. Each value goes through Database::text, which turns a
// missing key into kNoEntry; the numeric readers and required build on it. The device lookup works
// in two stages: device picks the section by make and model, then device_group picks a group
// section by engine bits and optional model id. Nothing is cached, so each lookup reads the
// profile again, starting at number 1.
constexpr DWORD kValueChars = 256;

// Parsing stops at the first character that is no digit of the base, so "12abc" in base 10 gives
// 12 and "NotUsed" gives 0. In base 16 a leading "0x" is accepted.
DWORD leading_number(const std::string& text, int base) {
  return static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, base));
}

// Folds ASCII letters alone and does not depend on the locale; other bytes compare as they are.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// "Engine9" becomes "Engine10" and "Engine" becomes "Engine1". Leading zeros are lost: "Unit007"
// gives "Unit8".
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
  // The loop has no upper bound and ends at the first section without "Processor", so engine
  // sections must be numbered without gaps. A model that is not listed therefore gives
  // kBadIniSection.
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
    // A missing "Engines" reads as 0 through the fallback, so the first gap in the numbering ends
    // the search here.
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

namespace acbloader {

// On failure *value holds the kNoEntry text, so callers must test the status before using it.
AcbStatus Database::required(const std::string& section, const char* key, std::string* value) const {
  *value = text(section, key);
  return *value == kNoEntry ? kBadIniSection : 0;
}

AcbStatus Database::device(std::string_view kind, std::string_view make, std::string_view model, DWORD bits,
                           DeviceEntry* entry) const {
  std::string section = std::string(kind) + "1";
  for (int n = 1; n <= kMostSections; ++n, section = next_section(section)) {
    std::string type, name;
    if (AcbStatus status = required(section, "Type", &type)) return status;
    // Type need only start with the make, while Model below must match in full. A section with
    // another Type is passed over before its Model is required.
    if (type.size() < make.size() || !same_text(std::string_view(type).substr(0, make.size()), make)) continue;
    if (AcbStatus status = required(section, "Model", &name)) return status;
    if (!same_text(name, model)) continue;
    std::string type_id, model_id, group, family;
    for (auto [key, value] : {std::pair{"TypeId", &type_id}, {"ModelId", &model_id}, {"DriverGroup", &group},
                              {"DeviceGroup", &family}})
      if (AcbStatus status = required(section, key, value)) return status;
    entry->type_id = static_cast<DWORD>(std::strtoul(type_id.c_str(), nullptr, 10));
    entry->model_id = static_cast<DWORD>(std::strtoul(model_id.c_str(), nullptr, 10));
    entry->driver_group = static_cast<DWORD>(std::strtoul(group.c_str(), nullptr, 16));
    // The presence of the key decides, not its value: even "Scsi=0" makes this true.
    entry->scsi = text(section, "Scsi") != kNoEntry;
    // entry->model_id must be set by now, because device_group compares it with the group's own
    // "ModelId".
    return device_group(family, bits, entry);
  }
  return kNoMatchingSection;
}

AcbStatus Database::device_group(const std::string& family, DWORD bits, DeviceEntry* entry) const {
  for (int n = 1; n <= kMostSections; ++n) {
    const std::string section = family + std::to_string(n);
    std::string engines;
    if (AcbStatus status = required(section, "Engines", &engines)) return status;
    if ((std::strtoul(engines.c_str(), nullptr, 16) & bits) == 0) continue;
    const std::string model = text(section, "ModelId");
    // A group without "ModelId" serves all models of the family; one with it serves that model
    // alone.
    if (model != kNoEntry && std::strtoul(model.c_str(), nullptr, 10) != entry->model_id) continue;
    // One or two logic files: a count above 2 reads as 2, below 1 as 1.
    const DWORD count = decimal(section, "LcaCount", "1");
    entry->lca_count = count >= 2 ? 2 : 1;
    for (DWORD i = 0; i < entry->lca_count; ++i) {
      // A single file uses the plain keys "LcaId" and "LcaFile"; two files use "LcaId1",
      // "LcaFile1" and "LcaId2", "LcaFile2".
      const std::string suffix = entry->lca_count < 2 ? "" : std::to_string(i + 1);
      entry->lca_ids[i] = hex(section, ("LcaId" + suffix).c_str(), "0x0");
      if (AcbStatus status = required(section, ("LcaFile" + suffix).c_str(), &entry->lca_files[i])) return status;
    }
    return required(section, "DriverFile", &entry->driver_file);
  }
  return kNoMatchingSection;
}

}  // namespace acbloader
