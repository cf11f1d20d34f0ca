#pragma once
// The table of every section and key the scanner's settings accept: names,
// ids and value widths, and the value each wizard page puts into its rows
// before a write.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace uploader {

// What a row holds before a write.
enum class ValueKind { kNone, kNumber, kText };

struct KeyRow {
  std::string name;     // matched exactly, letter case included
  uint16_t id = 0;      // written into the binary file
  uint16_t width = 0;   // bytes of the value in the binary file, 1 to 5
  ValueKind kind = ValueKind::kNone;
  long number = 0;
  std::string text;     // a text box's content, or "advanced"
};

struct SettingsSection {
  std::string name;     // empty for the unused slot 3
  uint16_t id = 0;
  std::vector<KeyRow> rows;
};

inline constexpr size_t kSectionSlots = 12;
inline constexpr size_t kMostRows = 116;
inline constexpr size_t kLookupRows = 115;  // only the first 115 rows are looked up
inline constexpr uint16_t kClosingSection = 0;
inline constexpr uint16_t kGslSection = 1;
inline constexpr char kAdvanced[] = "advanced";

struct SettingsKeyTable {
  std::array<SettingsSection, kSectionSlots> sections;
};

// The program's table.
SettingsKeyTable& key_table();

// Writes every section's name and id and every row's name, id and width;
// values already placed in the rows stay.
void BuildKeyTable(SettingsKeyTable& table);
inline void BuildKeyTable() { BuildKeyTable(key_table()); }

// The row of `key` among the first 115 rows of the section; null for an
// empty key or one that matches no row.
const KeyRow* FindRow(const SettingsSection& section, const std::string& key);
KeyRow* FindRow(SettingsSection& section, const std::string& key);

// The section slot of a name, matched exactly; null for none (slot 3 and
// empty names never match).
const SettingsSection* FindSection(const SettingsKeyTable& table, const std::string& name);

// The key ids of section 1 that the pages do not edit (they are marked
// "advanced" before every write).
bool IsAdvancedKey(uint16_t key_id);

}  // namespace uploader
