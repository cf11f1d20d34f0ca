#pragma once
// The kernel host: driver services, the simulated bus's configuration and
// its Plug and Play actions, and the hooks of tests.
//
// Drivers are services: a name, the file of the driver image (an ELF shared
// object exporting DriverEntry, loaded from the module folder) or an entry
// function given in code, and the device-name prefix under which user mode
// opens its devices ("\\.\acb1" is served by the service whose prefix is
// "acb"). Loading a service runs DriverEntry, then the bus adds and starts
// every configured slot that names the service.
//
// The bus configuration comes from the file "kernel.ini" in the Windows
// directory (sections [Slot1] .. [Slot8] with Model, Service, Vector, Level,
// Irql, Affinity, Latched and the model's own keys; section [Services\NAME]
// with the service key's DWORD values), unless a test set it in code.

#include <cstdint>
#include <string>
#include <vector>

#include "win/kernel/io.h"
#include "win/kernel/pci.h"

namespace zwin::kernel {

// Services.
ZWINAPI_EXPORT void register_service(const std::string& name, const std::string& image, PDRIVER_INITIALIZE entry,
                                     const std::string& device_prefix);
// Loads a service once (DriverEntry, then the bus adds and starts its
// slots); the status of DriverEntry, STATUS_OBJECT_NAME_NOT_FOUND for an
// unknown service or an image that does not load.
ZWINAPI_EXPORT NTSTATUS load_service(const std::string& name);
// Removes the service's devices through the bus and calls its unload routine.
ZWINAPI_EXPORT void unload_service(const std::string& name);
// A DWORD value of a service's key (as RtlQueryRegistryValues reads it).
ZWINAPI_EXPORT void set_service_value(const std::string& service, const std::string& name, ULONG value);

// Bus configuration (replaces the file's). The new slots are new boards;
// devices that a loaded driver still holds stay on their old slots until
// the driver's unload (or a surprise removal's last close) removes them, and
// the driver serves the new slots from its next load.
ZWINAPI_EXPORT void configure_bus(const std::vector<pci::SlotConfig>& slots);

// Plug and Play actions on slot `slot` (counted from 1), sent to the top of
// its device stack as the system sends them; each returns the final status
// of the last request sent.
ZWINAPI_EXPORT NTSTATUS bus_start(int slot);         // start (with the slot's resources)
ZWINAPI_EXPORT NTSTATUS bus_stop(int slot);          // query stop, then stop or cancel stop
ZWINAPI_EXPORT NTSTATUS bus_remove(int slot);        // query remove, then remove or cancel remove
// The board is taken away: from now on it answers with all ones; surprise
// removal goes to the driver now, removal when the last handle is closed.
ZWINAPI_EXPORT NTSTATUS bus_surprise_remove(int slot);
ZWINAPI_EXPORT NTSTATUS bus_set_power(int slot, DEVICE_POWER_STATE state);
// The device model in a slot (null when the slot is empty).
ZWINAPI_EXPORT std::shared_ptr<pci::Device> bus_device(int slot);
// The physical address the bus gave a BAR of a slot.
ZWINAPI_EXPORT uint64_t bus_bar_address(int slot, int bar);

// Ports: a device claims a range of the port space.
struct PortHandler {
  std::function<uint32_t(uint16_t port, int width)> read;
  std::function<void(uint16_t port, uint32_t value, int width)> write;
};
ZWINAPI_EXPORT void claim_ports(uint16_t first, uint16_t count, PortHandler handler);
ZWINAPI_EXPORT void release_ports(uint16_t first);

// Caller memory: true when [address, address + bytes) is memory of the
// caller, neither the host's (pool, device windows) nor unmapped; `write`
// asks for write access too.
ZWINAPI_EXPORT bool is_caller_memory(const void* address, size_t bytes, bool write);
// Copies between caller and kernel memory without faulting: false, with
// nothing promised about the destination, when the caller's side is not the
// caller's memory (see is_caller_memory) or cannot be reached.
ZWINAPI_EXPORT bool copy_from_caller(void* kernel, const void* caller, size_t bytes);
ZWINAPI_EXPORT bool copy_to_caller(void* caller, const void* kernel, size_t bytes);

// Threads of the kernel host: while a ThreadScope lives the thread counts as
// running. When the test clock is set and no counted thread runs, waiting
// threads let the clock jump to the earliest deadline. A test that acts on
// the kernel host from a thread of its own while others wait holds one.
class ZWINAPI_EXPORT ThreadScope {
 public:
  ThreadScope();
  ~ThreadScope();
  ThreadScope(const ThreadScope&) = delete;
  ThreadScope& operator=(const ThreadScope&) = delete;
};

}  // namespace zwin::kernel
