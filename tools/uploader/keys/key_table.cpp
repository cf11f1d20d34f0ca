/*
 * Fills the table of sections and keys from section_defs() and searches it. BuildKeyTable writes
 * names, ids and widths but no values, so it can run again over a table that already holds page
 * values. Lookups go through FindSection and then FindRow, both plain scans that return pointers
 * into the table itself, so a change in the number of rows can leave a held row pointer dangling.
 */
#include "key_table.h"

#include <algorithm>

#include "key_rows.h"

namespace uploader {

// Made at the first call and shared from then on; its names stay empty until BuildKeyTable has
// run.
SettingsKeyTable& key_table() {
  static SettingsKeyTable table;
  return table;
}

namespace {

// Sets the three fields one by one instead of assigning a new KeyRow, which would wipe kind,
// number and text.
void place_row(SettingsSection& section, size_t at, const char* name, uint16_t id, uint16_t width) {
  if (section.rows.size() <= at) section.rows.resize(at + 1);
  KeyRow& row = section.rows[at];
  row.name = name;
  row.id = id;
  row.width = width;
}

}  // namespace

void BuildKeyTable(SettingsKeyTable& table) {
  const auto defs = section_defs();
  for (size_t slot = 0; slot < kSectionSlots; ++slot) {
    const SectionDef& def = defs[slot];
    SettingsSection& section = table.sections[slot];
    section.name = def.name != nullptr ? def.name : "";
    section.id = def.id;
    size_t at = 0;
    for (const KeyDef& key : def.keys) {
      place_row(section, at++, key.name, key.id, key.width);
      // An entry with id 86 and a second key fills two rows, 86 and 87.
      if (key.second != nullptr) place_row(section, at++, key.second, static_cast<uint16_t>(key.id + 1), key.width);
    }
    section.rows.resize(at);
  }
}

const KeyRow* FindRow(const SettingsSection& section, const std::string& key) {
  if (key.empty()) return nullptr;
  // Rows past kLookupRows can exist in the table but are never found.
  const size_t n = std::min(section.rows.size(), kLookupRows);
  for (size_t i = 0; i < n; ++i) {
    if (section.rows[i].name == key) return &section.rows[i];
  }
  return nullptr;
}

KeyRow* FindRow(SettingsSection& section, const std::string& key) {
  // Casting const away is allowed here because the caller's section was not const.
  return const_cast<KeyRow*>(FindRow(static_cast<const SettingsSection&>(section), key));
}

const SettingsSection* FindSection(const SettingsKeyTable& table, const std::string& name) {
  if (name.empty()) return nullptr;
  for (const SettingsSection& section : table.sections) {
    if (!section.name.empty() && section.name == name) return &section;
  }
  return nullptr;
}

bool IsAdvancedKey(uint16_t id) {
  return (id >= 42 && id <= 49) || id == 52 || id == 53 || (id >= 56 && id <= 69) || (id >= 94 && id <= 107) ||
         id == 115;
}

}  // namespace uploader
