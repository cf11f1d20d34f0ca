// The engine's byte tables.

#include "engine/tables.h"

#include <bit>

namespace bar {
namespace {

// Holds the engine's per-byte lookup tables in one shared copy, filled by build_byte_tables and
// read through byte_tables. The getter does not build them, so build_byte_tables must run first;
// until then every entry is zero.
ByteTables g_tables;

constexpr uint8_t kRightEnd[] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF, 0xF7, 0xFB, 0xFD};
constexpr uint8_t kLeftEnd[] = {0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xBF, 0xDF, 0xEF};

// The first set bit in the order 2, 3, 4, 1, 5, 6 wins, so 0x12 gives 4, not 1.
uint8_t edge_position(unsigned b) {
  if (b & 0x04) return 2;
  if (b & 0x08) return 3;
  if (b & 0x10) return 4;
  if (b & 0x02) return 1;
  if (b & 0x20) return 5;
  if (!(b & 0x01) && (b & 0x40)) return 6;
  return 0;
}

}  // namespace

void build_byte_tables() {
  for (unsigned b = 0; b < 256; ++b) {
    g_tables.bitCount[b] = static_cast<uint8_t>(std::popcount(b));
    g_tables.edgeClass[b] = 0;
    g_tables.edgePosition[b] = edge_position(b);
  }
  for (uint8_t b : kRightEnd) g_tables.edgeClass[b] = 1;
  for (uint8_t b : kLeftEnd) g_tables.edgeClass[b] = 2;
}

const ByteTables& byte_tables() { return g_tables; }

}  // namespace bar
