#pragma once
// Byte lookup tables of the engine (bytes in the page's order, least
// significant bit leftmost), built once by BarEngineInit.

#include <array>
#include <cstdint>

namespace bar {

struct ByteTables {
  std::array<uint8_t, 256> bitCount;      // black pixels of a byte
  std::array<uint8_t, 256> edgeClass;     // 1: black reaching the right end, 2: the left end, 0: neither
  std::array<uint8_t, 256> edgePosition;  // where an edge lies in the byte (0 none)
};

// The tables (built on first use).
const ByteTables& byte_tables();
void build_byte_tables();

}  // namespace bar
