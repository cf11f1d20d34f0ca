#pragma once
// The simulated PCI bus inside the kernel host.

#include <atomic>
#include <memory>
#include <optional>

#include "win/kernel/host.h"
#include "win/kernel/io.h"
#include "win/kernel/pci.h"

namespace zwin::kernel {

class SlotRecord;

// The device range that holds a physical address.
struct BarHit {
  std::shared_ptr<SlotRecord> slot;
  int bar = 0;
  uint64_t offset = 0;     // of the address in the BAR
  uint64_t remaining = 0;  // bytes of the BAR from there
};
std::optional<BarHit> find_bar(uint64_t physical);

// A BAR access through the slot: all ones (and writes dropped) once the
// device is gone from the bus.
uint32_t bar_read(SlotRecord& slot, int bar, uint64_t offset, int width);
void bar_write(SlotRecord& slot, int bar, uint64_t offset, uint32_t value, int width);
void bar_read_block(SlotRecord& slot, int bar, uint64_t offset, void* out, size_t bytes, int width);
void bar_write_block(SlotRecord& slot, int bar, uint64_t offset, const void* in, size_t bytes, int width);

// Adds and starts the slots that a service serves (at its load), and removes
// them (at its unload).
void bus_add_service_devices(const std::string& service, PDRIVER_OBJECT driver);
void bus_remove_service_devices(const std::string& service);

// Open handles of a device stack's devices come and go; the last close after
// a surprise removal sends the removal.
void bus_handle_closed(PDEVICE_OBJECT device);

}  // namespace zwin::kernel
