#pragma once
// The simulated PCI bus: the device models that sit in its slots, and what
// the bus gives them (their interrupt line, DMA into host memory, time).
//
// A device model is a class derived from pci::Device. The bus maps each of
// its base address ranges (BARs) at a physical address; the HAL's register
// functions on a range that MmMapIoSpace mapped reach the model's read and
// write at once, on the caller's thread. A model raises its interrupt line
// through its slot; the host then runs the service routines connected to the
// slot's vector on the thread that raised it, outside any lock of the model
// (models must not hold their own lock while they call set_interrupt).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/kernel/ntdef.h"

namespace zwin::kernel::pci {

// Configuration of one slot: what the bus reports and the model's own keys.
struct SlotConfig {
  std::string model = "acb";    // the device model (see register_model)
  std::string service = "acb";  // the driver service that serves it
  ULONG vector = 59;            // translated interrupt vector (0: no interrupt resource)
  ULONG level = 11;             // interrupt line (raw vector and level)
  KIRQL irql = 11;              // translated level
  KAFFINITY affinity = 1;
  bool latched = false;         // edge-triggered (the translated flags' bit 0)
  std::map<std::string, std::string> properties;  // the model's own keys, as in the file
  // Faults of the bus for this slot (tests): the status that the bus's own
  // start completes with (0: success), and resource-list faults.
  NTSTATUS start_status = 0;
  bool no_resources = false;         // the start request carries no lists
  bool drop_interrupt = false;       // the lists leave out the interrupt
  bool drop_register_window = false; // ... the range below 4 MB
  bool drop_memory_window = false;   // ... the range of 4 MB or more
  bool translated_differs = false;   // the translated memory entries point elsewhere than the raw ones
};

struct Bar {
  uint64_t length = 0;  // a power of two, at least a page
  bool memory = true;
};

class Slot;

// A device on the bus.
class ZWINAPI_EXPORT Device {
 public:
  virtual ~Device();
  virtual std::vector<Bar> bars() const = 0;
  // Accesses of `width` bytes (1, 2 or 4) at `offset` of a BAR, in host
  // byte order as the bytes lie on the bus.
  virtual uint32_t read(int bar, uint64_t offset, int width) = 0;
  virtual void write(int bar, uint64_t offset, uint32_t value, int width) = 0;
  // Runs of bytes (the HAL's buffer functions); by default item by item.
  virtual void read_block(int bar, uint64_t offset, void* out, size_t bytes, int width);
  virtual void write_block(int bar, uint64_t offset, const void* in, size_t bytes, int width);
  // The slot is taken away (surprise removal or removal): from now on the
  // bus answers for the device with all ones.
  virtual void detached() {}
};

// What the bus gives the device in its slot.
class ZWINAPI_EXPORT Slot {
 public:
  virtual ~Slot();
  // The device's interrupt line.
  virtual void set_interrupt(bool asserted) = 0;
  // DMA into and out of host memory at a physical address (from
  // MmGetPhysicalAddress of a locked page); false (a master abort) when any
  // byte is not locked host memory, in which case nothing was moved.
  virtual bool dma_to_host(uint64_t physical, const void* data, size_t bytes) = 0;
  virtual bool dma_from_host(uint64_t physical, void* data, size_t bytes) = 0;
  virtual const SlotConfig& config() const = 0;
};

using ModelFactory = std::function<std::shared_ptr<Device>(Slot& slot)>;

// Registers a device model by name. Models not registered when a slot needs
// them are loaded from their library: model "acb" from "acbboard.so" in the
// module folder, which registers itself when loaded.
ZWINAPI_EXPORT void register_model(const std::string& name, ModelFactory factory);

}  // namespace zwin::kernel::pci
