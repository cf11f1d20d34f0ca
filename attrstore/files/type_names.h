#pragma once
// The names of the value types in the file form, indexed by type number.

#include <array>
#include <string_view>

#include "zas.h"

namespace zas {

constexpr std::array<std::string_view, 7> kTypeNames = {
    "UNDEFINED",       // 0: no content
    "ATTRIBUTESTORE",  // 1: a held store, written in its own sections
    "DWORD",           // 2
    "DOUBLE",          // 3
    "STRING",          // 4
    "BUFFER",          // 5
    "IMAGE",           // 6: the descriptor's handle number only
};
static_assert(kTypeNames.size() == ZAS_TYPE_IMAGE + 1);

inline std::string_view type_name(DWORD type) { return type < kTypeNames.size() ? kTypeNames[type] : kTypeNames[0]; }

// The type of a name, or ZAS_TYPE_UNDEFINED for a name not in the list.
inline DWORD type_of_name(std::string_view name) {
  for (DWORD type = 1; type < kTypeNames.size(); ++type) {
    if (kTypeNames[type] == name) return type;
  }
  return ZAS_TYPE_UNDEFINED;
}

}  // namespace zas
