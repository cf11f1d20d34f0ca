#pragma once
// A printer on the host's parallel port (data 0x378, status 0x379, control
// 0x37A): it takes a byte from the data port on each strobe (control 0x0D,
// then 0x0C) and keeps what it was given.

#include <cstdint>
#include <mutex>
#include <vector>

namespace acbboard {

class ParallelPort {
 public:
  enum class Condition { kReady, kNotSelected, kNoPaper };
  static constexpr uint16_t kData = 0x378;
  static constexpr uint16_t kStatus = 0x379;
  static constexpr uint16_t kControl = 0x37A;

  // Claims the three ports for the life of the object.
  ParallelPort();
  ~ParallelPort();
  ParallelPort(const ParallelPort&) = delete;
  ParallelPort& operator=(const ParallelPort&) = delete;

  void set_condition(Condition condition);
  std::vector<uint8_t> printed();
  uint32_t strobes();

 private:
  uint32_t read(uint16_t port);
  void write(uint16_t port, uint8_t value);

  std::mutex mutex_;
  Condition condition_ = Condition::kReady;
  uint8_t data_ = 0;
  uint8_t control_ = 0x0C;
  uint32_t strobes_ = 0;
  std::vector<uint8_t> printed_;
};

}  // namespace acbboard
