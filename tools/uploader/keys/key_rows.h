#pragma once
// The key rows of every section as the scanner defines them. An entry that
// names two keys stands for two rows with consecutive ids and one width
// (the "_FRONT" key and its "_BACK" twin). The spellings are the scanner's,
// slips included ("BRIGTHNESS", "AGGRESIVENESS"): they are what it matches.

#include <cstddef>
#include <cstdint>
#include <span>

namespace uploader {

struct KeyDef {
  const char* name;
  const char* second;  // the key of the next id, or null
  uint16_t id;
  uint16_t width;
};

struct SectionDef {
  const char* name;  // null for the unused slot
  uint16_t id;
  std::span<const KeyDef> keys;
  size_t key_count;  // rows the entries stand for
};

// The twelve slots, indexed by section id.
std::span<const SectionDef> section_defs();

constexpr size_t row_count(std::span<const KeyDef> defs) {
  size_t n = 0;
  for (const KeyDef& d : defs) n += d.second != nullptr ? 2 : 1;
  return n;
}

}  // namespace uploader
