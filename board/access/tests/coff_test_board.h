#pragma once
// An in-memory board for the linker's tests: board memory from a base
// address, a number of address units per byte, and every write kept.

#include <cstdint>
#include <cstring>
#include <vector>

#include "link/coff_linker.h"

namespace acbtest {

inline constexpr AcbStatus kOutsideBoard = 0x40001001;

class MemoryBoard : public acbaccess::coff::LinkTarget {
 public:
  struct Write {
    uint32_t address;
    uint32_t bytes;
  };

  MemoryBoard(uint32_t base, size_t bytes, uint32_t units_per_byte, uint8_t fill = 0)
      : memory(bytes, fill), base_(base), units_(units_per_byte) {}

  AcbStatus write(uint32_t address, const uint8_t* bytes, uint32_t count) override {
    uint64_t offset = 0;
    if (!locate(address, count, &offset)) return kOutsideBoard;
    std::memcpy(memory.data() + offset, bytes, count);
    writes.push_back({address, count});
    return 0;
  }

  // The bytes at a board address.
  std::vector<uint8_t> at(uint32_t address, size_t count) const {
    uint64_t offset = 0;
    if (!locate(address, count, &offset)) return {};
    return {memory.begin() + static_cast<ptrdiff_t>(offset), memory.begin() + static_cast<ptrdiff_t>(offset + count)};
  }

  std::vector<uint8_t> memory;
  std::vector<Write> writes;

 private:
  bool locate(uint32_t address, uint64_t count, uint64_t* offset) const {
    if (address < base_ || (address - base_) % units_ != 0) return false;
    *offset = (address - base_) / units_;
    return *offset + count <= memory.size();
  }

  uint32_t base_;
  uint32_t units_;
};

}  // namespace acbtest
