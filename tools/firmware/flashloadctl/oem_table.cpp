// The editions of the machine, from the registry.

#include "oem_table.h"

#include <cstdlib>

namespace flashctl {

void OemTable::load() {
  if (loaded_) return;
  loaded_ = true;  // once, even when it fails
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOemKey, 0, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS) {
    MessageBoxA(0, "oemFlags.Open failed\n\nKEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS", "Error", MB_OK);
    return;
  }
  // The limit counts rows kept, not values seen: an unnamed value moves the index on without using
  // up a row.
  for (DWORD index = 0; rows_.size() < kMostRows; ++index) {
    char name[80] = {}, data[80] = {};
    // One byte is held back because registry text need not come with a terminator; the line after
    // the read adds it.
    DWORD name_size = sizeof name, data_size = sizeof data - 1, type = 0;
    if (RegEnumValueA(key, index, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data), &data_size) !=
        ERROR_SUCCESS)
      break;
    if (name[0] == '\0') continue;
    data[data_size < sizeof data ? data_size : sizeof data - 1] = '\0';
    const LONG mask = std::atol(data);
    rows_.emplace_back(name, mask);
    // Masks 1 and 4 combine to 5.
    mask_ |= mask;
  }
  RegCloseKey(key);
}

LONG OemTable::Mask() {
  load();
  return mask_;
}

std::string OemTable::NameFor(LONG mask) {
  load();
  // Compares whole masks, not bits: with editions 1 and 4, asking for 5 finds no name.
  for (const auto& [name, value] : rows_)
    if (value == mask) return name;
  return kNoOem;
}

}  // namespace flashctl
