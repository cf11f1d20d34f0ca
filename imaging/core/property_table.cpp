// Building and destroying the property tables of the object kinds.

#include "property_table.h"

#include <array>

namespace imglib {
namespace {

std::array<ZCLSETTable, kObjectKinds> tables{};

ZERR build(std::span<const PropertyEntry> entries, ZCLSETTable& out) {
  ZCLSETTable table = 0;
  if (ZERR status = ZCLSETTableCreate(&table)) return status;
  for (const PropertyEntry& p : entries) {
    const DWORD size = p.elementSize != 0 ? p.elementSize : sizeof(DWORD);
    const DWORD count = p.count != 0 ? p.count : 1;
    // Every addition is checked: a table missing a property would answer
    // -25 for it with no hint why.
    ZERR status = ZCLSETAdd(table, p.id, p.flags, 0, p.minimum, p.maximum, 0, 0, p.capability, p.defaultValue,
                            p.name, p.type, size, p.offset, p.capOffset, 0, size * count, 0, 0);
    if (status != ZERR_OK) {
      ZCLSETTableDestroy(table);
      return status;
    }
  }
  out = table;
  return ZERR_OK;
}

}  // namespace

ZERR property_table(ObjectKind kind, std::span<const PropertyEntry> entries, ZCLSETTable& table) {
  ZCLSETTable& slot = tables[static_cast<size_t>(kind)];
  if (slot == 0) {
    if (ZERR status = build(entries, slot)) return status;
  }
  table = slot;
  return ZERR_OK;
}

void destroy_property_tables() {
  for (ZCLSETTable& table : tables) {
    if (table != 0) ZCLSETTableDestroy(table);
    table = 0;
  }
}

}  // namespace imglib
