#pragma once
// A command block in the caller's memory with its parameters, as tests
// hand it to the driver, and the answer read back from it.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "acb/device_interface.h"

namespace acbtest {

struct Pcb {
  alignas(8) uint8_t bytes[256] = {};
  Pcb(WORD command, const std::vector<uint8_t>& parameters = {}) {
    head().pcbClass = 346;
    head().command = command;
    head().flags = ACB_PCB_FLAG_WAIT;
    head().parameterBytes = static_cast<WORD>(parameters.size());
    if (!parameters.empty()) std::memcpy(bytes + 40, parameters.data(), parameters.size());
  }
  AcbPcbHead& head() { return *reinterpret_cast<AcbPcbHead*>(bytes); }
  uint32_t dword(size_t offset) const {
    uint32_t v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
  }
  uint16_t word(size_t offset) const {
    uint16_t v;
    std::memcpy(&v, bytes + offset, 2);
    return v;
  }
  std::string text(size_t offset) const { return reinterpret_cast<const char*>(bytes + offset); }
};

// Host-order dwords as parameter bytes.
inline std::vector<uint8_t> dwords(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> out(values.size() * 4);
  uint8_t* at = out.data();
  for (uint32_t v : values) {
    std::memcpy(at, &v, 4);
    at += 4;
  }
  return out;
}

}  // namespace acbtest
