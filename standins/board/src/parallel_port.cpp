// The printer on the parallel port.

#include "acbboard/parallel_port.h"

#include "win/kernel/host.h"

namespace acbboard {
namespace {

// Status bits: 3 no error, 4 selected, 5 paper out, 7 not busy.
constexpr uint8_t kNoError = 0x08;
constexpr uint8_t kSelected = 0x10;
constexpr uint8_t kPaperOut = 0x20;
constexpr uint8_t kNotBusy = 0x80;
constexpr uint8_t kStrobe = 0x01;

}  // namespace

ParallelPort::ParallelPort() {
  // Both handlers capture this object, so it must stay at one address until the destructor
  // releases the ports.
  zwin::kernel::claim_ports(kData, 3, {[this](uint16_t port, int) { return read(port); },
                                       [this](uint16_t port, uint32_t value, int) {
                                         write(port, static_cast<uint8_t>(value));
                                       }});
}

ParallelPort::~ParallelPort() { zwin::kernel::release_ports(kData); }

void ParallelPort::set_condition(Condition condition) {
  std::lock_guard<std::mutex> lock(mutex_);
  condition_ = condition;
}

// Hands out a copy made under the lock, so a caller can go through it while further bytes arrive.
std::vector<uint8_t> ParallelPort::printed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return printed_;
}

uint32_t ParallelPort::strobes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return strobes_;
}

uint32_t ParallelPort::read(uint16_t port) {
  std::lock_guard<std::mutex> lock(mutex_);
  switch (port) {
    case kData: return data_;
    case kControl: return control_;
    case kStatus:
      switch (condition_) {
        // Ready reads as 0x08 | 0x10 | 0x80 = 0x98; out of paper adds 0x20 and reads as 0xB8.
        case Condition::kReady: return kNoError | kSelected | kNotBusy;
        case Condition::kNotSelected: return kNoError | kNotBusy;
        case Condition::kNoPaper: return kNoError | kSelected | kPaperOut | kNotBusy;
      }
  }
  return 0xFF;
}

// The printer takes the data byte when the strobe line drops.
void ParallelPort::write(uint16_t port, uint8_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A data write only latches the byte; it joins the printed bytes through a later write to the
  // control port.
  if (port == kData) data_ = value;
  if (port != kControl) return;
  // Compares with the previous control value: writing 1 and then 0 takes the latched byte once,
  // and another 0 takes nothing.
  if ((control_ & kStrobe) && !(value & kStrobe)) {
    ++strobes_;
    printed_.push_back(data_);
  }
  control_ = value;
}

}  // namespace acbboard
