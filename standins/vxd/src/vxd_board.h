#pragma once
// A board of the virtual device: opened and closed by services 1 and 2, and
// serving every other board service from the service's input block.

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "acb/vxd_interface.h"
#include "win/kernel/ntddk.h"

namespace acbvxd {

// A service's input block, copied from the caller.
struct Request {
  DWORD service;
  alignas(8) uint8_t block[64];
  KPROCESSOR_MODE mode;

  template <typename Block>
  Block in() const {
    Block b;
    std::memcpy(&b, block, sizeof b);
    return b;
  }
};

class VxdBoard {
 public:
  virtual ~VxdBoard() = default;
  // Service 1 with the board's record; service 2.
  virtual DWORD open(const AcbGspDefinition& record) = 0;
  virtual DWORD close() = 0;
  // Any other service of the board.
  virtual DWORD serve(const Request& request) = 0;
  // The configuration string of board `n` ("engine<n> <model> <io> <irq>"),
  // empty when the board has none.
  virtual std::string cfg_string(int n) = 0;
};

// Board n is board k of the board driver ("ACB<k>").
std::unique_ptr<VxdBoard> driver_board(int k);
// Board n is an older board the device holds.
// An older board the device holds: `line` is "<model> <io hex>
// <irq>", `keys` its further keys (acbboard::older_settings_from); null when
// the line names no older model.
std::unique_ptr<VxdBoard> older_board(const std::string& line, const std::map<std::string, std::string>& keys);

// Copies between the caller's memory and the device's; false when the
// caller's side refused.
bool read_caller(void* device, const void* caller, size_t bytes);
bool write_caller(void* caller, const void* device, size_t bytes);
// A 32-bit value into a caller's out slot; 0x40001001 when it refused.
DWORD put_value(DWORD* out, DWORD value);

// Service 31: converts the caller's record by the format when the value is
// not 0; 0, or 0x40001001 when the caller's memory refused.
DWORD swap(const AcbVxdSwapBlock& block);

inline constexpr DWORD kBadParameter = 0x40001001;
inline constexpr DWORD kNoBoard = 0x4000300E;
inline constexpr DWORD kNotInitialized = 0x40003002;
inline constexpr DWORD kOsNotRunning = 0x4000300C;

}  // namespace acbvxd
