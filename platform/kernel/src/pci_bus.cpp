// The simulated PCI bus: slots from the configuration, their device models,
// physical addresses for their ranges, the bus driver's physical device
// objects, and the Plug and Play requests it sends to the drivers above.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "bus.h"
#include "interrupt.h"
#include "io_manager.h"
#include "physical.h"
#include "win/kernel/mm.h"
#include "win/kernel/testing.h"
#include "win/module.h"
#include "win/profile.h"

namespace zwin::kernel {

namespace pci {
// Turns slot configurations into device models with physical address ranges and acts as the bus
// driver beneath their drivers' stacks. ensure_slots makes the slots at first need;
// bus_add_service_devices gives each matching one a device object, lets the driver attach and then
// starts it. Stop, remove and power requests enter at the top of the stack, and bus_pnp and
// bus_power answer those that reach the bottom. Register access takes another path: find_bar turns
// a physical address into slot and range, and the bar functions call the model. One recursive
// mutex guards the slot lists, since a driver called under it may enter the bus again.
Device::~Device() = default;
Slot::~Slot() = default;

// Splits the block into register reads of `width` bytes at rising offsets. A value travels in 32
// bits, so width may be at most 4, and a tail shorter than width is not read: 10 bytes at width 4
// give reads at offsets 0 and 4 only.
void Device::read_block(int bar, uint64_t offset, void* out, size_t bytes, int width) {
  auto* p = static_cast<uint8_t*>(out);
  for (size_t i = 0; i + width <= bytes; i += width) {
    uint32_t v = read(bar, offset + i, width);
    std::memcpy(p + i, &v, width);
  }
}

void Device::write_block(int bar, uint64_t offset, const void* in, size_t bytes, int width) {
  auto* p = static_cast<const uint8_t*>(in);
  for (size_t i = 0; i + width <= bytes; i += width) {
    uint32_t v = 0;
    std::memcpy(&v, p + i, width);
    write(bar, offset + i, v, width);
  }
}
}  // namespace pci

// One slot as both sides see it: the model through the pci::Slot interface, the bus through the
// fields. `physical` runs parallel to `bars`, and a non-null `pdo` means a device object stands on
// the slot.
class SlotRecord : public pci::Slot {
 public:
  int number = 0;
  pci::SlotConfig cfg;
  std::shared_ptr<pci::Device> device;
  std::vector<pci::Bar> bars;
  std::vector<uint64_t> physical;
  // Cleared by surprise removal and not set again here. It is atomic because register access,
  // interrupts and DMA test it without taking the bus lock.
  std::atomic<bool> present{true};
  std::atomic<bool> line{false};
  PDEVICE_OBJECT pdo = nullptr;
  // Set when a board was pulled while handles were open; bus_handle_closed then finishes the
  // removal.
  bool remove_on_last_close = false;
  std::vector<uint8_t> raw_list, translated_list;

  void set_interrupt(bool asserted) override {
    // Only the change from low to high delivers: asserting a line that is already high does
    // nothing until it has been lowered. The level is recorded even when nothing is delivered, as
    // for a pulled board or vector 0.
    bool was = line.exchange(asserted);
    if (asserted && !was && present.load() && cfg.vector != 0) deliver_interrupt(cfg.vector);
  }
  bool dma_to_host(uint64_t address, const void* data, size_t bytes) override {
    return present.load() && physical_copy(address, const_cast<void*>(data), bytes, true);
  }
  bool dma_from_host(uint64_t address, void* data, size_t bytes) override {
    return present.load() && physical_copy(address, data, bytes, false);
  }
  const pci::SlotConfig& config() const override { return cfg; }
};

namespace {

constexpr int kMaxSlots = 8;

struct ModelLibrary {
  const char* model;
  const char* library;
};
constexpr ModelLibrary kModelLibraries[] = {{"acb", "acbboard.so"}};
static_assert(std::size(kModelLibraries) == 1);

struct Bus {
  std::recursive_mutex mutex;
  bool configured = false;
  std::vector<pci::SlotConfig> configs;
  std::vector<std::shared_ptr<SlotRecord>> slots;  // made at first need
  // Slots of an earlier configuration whose devices a driver still holds:
  // the bus's device objects point at them, and the driver's unload or the
  // last close of a surprise-removed board still removes them through them.
  std::vector<std::shared_ptr<SlotRecord>> retired;
  std::map<std::string, pci::ModelFactory> models;
  DRIVER_OBJECT driver{};
  std::u16string driver_name = u"\\Driver\\PCI";
};

Bus& bus() {
  static auto* b = new Bus;
  return *b;
}

// The slots of "kernel.ini" in the Windows directory.
std::vector<pci::SlotConfig> read_config_file() {
  // Every slot's section and key is a read of the one file: it is checked
  // against the disk once for all of them.
  zwin::ProfileReadBatch one_look;
  std::vector<pci::SlotConfig> configs;
  // Empty or absent sections are passed over without leaving a gap, so with only Slot1 and Slot3
  // present the second configuration becomes slot number 2.
  for (int n = 1; n <= kMaxSlots; ++n) {
    std::string section = "Slot" + std::to_string(n);
    char keys[4096] = {};
    DWORD length = GetPrivateProfileStringA(section.c_str(), nullptr, "", keys, sizeof keys, "kernel.ini");
    if (length == 0) continue;
    pci::SlotConfig cfg;
    // With no key named, the call returns the section's key names one after another, each ended by
    // a zero character, so the step is the name's length plus one.
    for (const char* key = keys; key < keys + length && *key != '\0'; key += std::strlen(key) + 1) {
      char value[256] = {};
      GetPrivateProfileStringA(section.c_str(), key, "", value, sizeof value, "kernel.ini");
      std::string k = to_ansi(fold(to_u16(key)));
      // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal: 0x1F gives 31 and 010 gives
      // 8. Text that is no number gives 0.
      unsigned long number = std::strtoul(value, nullptr, 0);
      if (k == "model") cfg.model = value;
      else if (k == "service") cfg.service = value;
      else if (k == "vector") cfg.vector = static_cast<ULONG>(number);
      else if (k == "level") cfg.level = static_cast<ULONG>(number);
      else if (k == "irql") cfg.irql = static_cast<KIRQL>(number);
      else if (k == "affinity") cfg.affinity = number;
      else if (k == "latched") cfg.latched = number != 0;
      else cfg.properties[key] = value;
    }
    configs.push_back(cfg);
  }
  return configs;
}

// A model not yet registered may live in a library, so the table is tried before a second lookup.
// If loading calls register_model on this thread, that takes the bus lock again, which the
// recursive mutex allows. An unknown model gives a null factory, and the slot then has no device.
pci::ModelFactory factory_for(Bus& b, const std::string& model) {
  auto it = b.models.find(model);
  if (it != b.models.end()) return it->second;
  for (const ModelLibrary& entry : kModelLibraries) {
    if (model == entry.model) LoadLibraryA(entry.library);  // registers itself
  }
  it = b.models.find(model);
  return it != b.models.end() ? it->second : nullptr;
}

// Physical addresses: memory ranges top down from 0xF0000000, each aligned
// to its size.
void assign_addresses(Bus& b, SlotRecord& slot) {
  // Static and only ever lowered, so a range of a retired slot is not handed out again to a later
  // configuration.
  static uint64_t next_top = 0xF0000000ull;
  for (const pci::Bar& bar : slot.bars) {
    uint64_t size = std::max<uint64_t>(bar.length, PAGE_SIZE);
    // The mask rounds down to a multiple of size, which needs a power of two. From 0xF0000000 a
    // 0x1000 range lands at 0xEFFFF000; a following 0x400000 range first gives 0xEFBFF000 and is
    // rounded to 0xEF800000.
    uint64_t base = (next_top - size) & ~(size - 1);
    next_top = base;
    slot.physical.push_back(base);
  }
  (void)b;
}

// Makes the slots once; caller holds the bus lock.
void ensure_slots(Bus& b) {
  if (!b.slots.empty()) return;
  if (!b.configured) {
    b.configs = read_config_file();
    b.configured = true;
  }
  int number = 0;
  for (const pci::SlotConfig& cfg : b.configs) {
    auto slot = std::make_shared<SlotRecord>();
    slot->number = ++number;
    slot->cfg = cfg;
    if (pci::ModelFactory factory = factory_for(b, cfg.model)) slot->device = factory(*slot);
    if (slot->device != nullptr) {
      slot->bars = slot->device->bars();
      assign_addresses(b, *slot);
    }
    // A slot without a device is listed too, so that number - 1 remains its index in the list.
    b.slots.push_back(slot);
  }
}

// Numbers count from 1. The shared pointer keeps the slot alive for the caller even if the
// configuration is replaced after the lock is released.
std::shared_ptr<SlotRecord> slot_of(int number) {
  Bus& b = bus();
  std::lock_guard<std::recursive_mutex> lock(b.mutex);
  ensure_slots(b);
  if (number < 1 || number > static_cast<int>(b.slots.size())) return nullptr;
  return b.slots[number - 1];
}

void complete(PIRP irp, NTSTATUS status) {
  irp->IoStatus.Status = status;
  IofCompleteRequest(irp, IO_NO_INCREMENT);
}

// The extension holds a plain pointer, not a share of ownership. It stays valid because a slot
// with a device object is moved to the retired list rather than dropped.
SlotRecord* slot_of_pdo(PDEVICE_OBJECT pdo) { return *static_cast<SlotRecord**>(pdo->DeviceExtension); }

// The bus driver's answers for its physical device objects.
NTSTATUS bus_pnp(PDEVICE_OBJECT pdo, PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  NTSTATUS status = STATUS_SUCCESS;
  // The configured start status lets a slot play a board that fails to start; every other Plug and
  // Play request that gets here succeeds.
  if (stack->MinorFunction == IRP_MN_START_DEVICE) status = slot_of_pdo(pdo)->cfg.start_status;
  complete(irp, status);
  return status;
}

NTSTATUS bus_power(PDEVICE_OBJECT, PIRP irp) {
  PoStartNextPowerIrp(irp);
  complete(irp, STATUS_SUCCESS);
  return STATUS_SUCCESS;
}

NTSTATUS bus_other(PDEVICE_OBJECT, PIRP irp) {
  // Requests without a handler of their own keep the status they arrived with; it is read first
  // because the request may be gone once completed.
  NTSTATUS status = irp->IoStatus.Status;
  IofCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

PDRIVER_OBJECT bus_driver(Bus& b) {
  if (b.driver.Type == 0) {
    b.driver.Type = 4;
    b.driver.Size = sizeof(DRIVER_OBJECT);
    b.driver.DriverName = {static_cast<USHORT>(b.driver_name.size() * 2), static_cast<USHORT>(b.driver_name.size() * 2),
                           b.driver_name.data()};
    // The default goes into every entry first, so the two assignments below can replace it for
    // Plug and Play and power.
    for (auto& dispatch : b.driver.MajorFunction) dispatch = bus_other;
    b.driver.MajorFunction[IRP_MJ_PNP] = bus_pnp;
    b.driver.MajorFunction[IRP_MJ_POWER] = bus_power;
  }
  return &b.driver;
}

// Raw and translated resource lists of a slot.
void build_lists(SlotRecord& slot) {
  const pci::SlotConfig& cfg = slot.cfg;
  std::vector<CM_PARTIAL_RESOURCE_DESCRIPTOR> raw, translated;
  for (size_t i = 0; i < slot.bars.size(); ++i) {
    // Ranges below 4 MB count as the register window and larger ones as the memory window, so that
    // a configuration can leave out either.
    bool small = slot.bars[i].length < 0x400000;
    if ((small && cfg.drop_register_window) || (!small && cfg.drop_memory_window)) continue;
    CM_PARTIAL_RESOURCE_DESCRIPTOR d{};
    d.Type = slot.bars[i].memory ? CmResourceTypeMemory : CmResourceTypePort;
    d.Flags = CM_RESOURCE_MEMORY_READ_WRITE;
    d.u.Memory.Start.QuadPart = static_cast<LONGLONG>(slot.physical[i]);
    d.u.Memory.Length = static_cast<ULONG>(slot.bars[i].length);
    raw.push_back(d);
    // The raw entry is already stored, so only the translated one moves: 0xEFFFF000 becomes
    // 0x1EFFFF000.
    if (cfg.translated_differs) d.u.Memory.Start.QuadPart += 0x100000000LL;  // no device answers there
    translated.push_back(d);
  }
  if (cfg.vector != 0 && !cfg.drop_interrupt) {
    CM_PARTIAL_RESOURCE_DESCRIPTOR d{};
    d.Type = CmResourceTypeInterrupt;
    d.ShareDisposition = 3;  // shared
    d.Flags = cfg.latched ? CM_RESOURCE_INTERRUPT_LATCHED : CM_RESOURCE_INTERRUPT_LEVEL_SENSITIVE;
    // The raw entry carries the bus level in both fields. The translated entry below carries the
    // IRQL and the vector, and that vector is the one set_interrupt delivers.
    d.u.Interrupt.Level = cfg.level;
    d.u.Interrupt.Vector = cfg.level;
    d.u.Interrupt.Affinity = cfg.affinity;
    raw.push_back(d);
    d.u.Interrupt.Level = cfg.irql;
    d.u.Interrupt.Vector = cfg.vector;
    translated.push_back(d);
  }
  auto pack = [](const std::vector<CM_PARTIAL_RESOURCE_DESCRIPTOR>& parts, std::vector<uint8_t>& out) {
    size_t bytes = sizeof(CM_RESOURCE_LIST) + sizeof(CM_PARTIAL_RESOURCE_DESCRIPTOR) * std::max<size_t>(parts.size(), 1);
    out.assign(bytes, 0);
    auto* list = reinterpret_cast<PCM_RESOURCE_LIST>(out.data());
    list->Count = 1;
    list->List[0].InterfaceType = PCIBus;
    list->List[0].PartialResourceList.Version = 1;
    list->List[0].PartialResourceList.Revision = 1;
    list->List[0].PartialResourceList.Count = static_cast<ULONG>(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) zwin::kernel::partial_descriptors(list->List[0].PartialResourceList)[i] = parts[i];
  };
  pack(raw, slot.raw_list);
  pack(translated, slot.translated_list);
}

// Sends a Plug and Play or power request to the top of a slot's stack.
NTSTATUS send_to_stack(SlotRecord& slot, UCHAR major, UCHAR minor, void (*fill)(SlotRecord&, PIO_STACK_LOCATION) = nullptr) {
  if (slot.pdo == nullptr) return STATUS_NO_SUCH_DEVICE;
  ThreadScope scope;
  PDEVICE_OBJECT top = IoGetAttachedDevice(slot.pdo);
  PIRP irp = new_request(top, major, minor);
  if (irp == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  // The top driver will see the next stack location as its current one, so parameters are written
  // there before sending.
  if (fill != nullptr) fill(slot, IoGetNextIrpStackLocation(irp));
  NTSTATUS status = send_request(top, irp);
  IoFreeIrp(irp);
  return status;
}

void fill_start(SlotRecord& slot, PIO_STACK_LOCATION stack) {
  if (slot.cfg.no_resources) return;
  stack->Parameters.StartDevice.AllocatedResources = reinterpret_cast<PCM_RESOURCE_LIST>(slot.raw_list.data());
  stack->Parameters.StartDevice.AllocatedResourcesTranslated =
      reinterpret_cast<PCM_RESOURCE_LIST>(slot.translated_list.data());
}

// The removal request, then the bus's own device goes.
NTSTATUS remove_stack(SlotRecord& slot) {
  NTSTATUS status = send_to_stack(slot, IRP_MJ_PNP, IRP_MN_REMOVE_DEVICE);
  // The device goes even if the drivers answered with an error. On a slot without a stack nothing
  // is sent, and the caller gets STATUS_NO_SUCH_DEVICE.
  if (slot.pdo != nullptr) IoDeleteDevice(slot.pdo);
  slot.pdo = nullptr;
  slot.remove_on_last_close = false;
  return status;
}

// The query request; when every driver agrees `act`, otherwise the cancel
// request, as the system sends them.
NTSTATUS query_then(int number, UCHAR query, UCHAR cancel, NTSTATUS (*act)(SlotRecord&)) {
  auto slot = slot_of(number);
  if (slot == nullptr) return STATUS_NO_SUCH_DEVICE;
  std::lock_guard<std::recursive_mutex> lock(bus().mutex);
  NTSTATUS status = send_to_stack(*slot, IRP_MJ_PNP, query);
  // The cancel lets drivers that had already agreed go back to work, and the caller gets the
  // query's status, not the cancel's.
  if (!NT_SUCCESS(status)) {
    send_to_stack(*slot, IRP_MJ_PNP, cancel);
    return status;
  }
  return act(*slot);
}

int stack_handles(SlotRecord& slot) {
  int handles = 0;
  for (PDEVICE_OBJECT d = slot.pdo; d != nullptr; d = d->AttachedDevice) handles += handle_count(d);
  return handles;
}

// Every slot of this configuration and of earlier ones that still have a
// device stack, in turn (over a copy of the lists, as a removal may reach
// the bus again); retired slots whose stack went are let go. Caller holds
// the bus lock.
template <typename Act>
void for_each_slot(Bus& b, Act act) {
  std::vector<std::shared_ptr<SlotRecord>> all = b.slots;
  all.insert(all.end(), b.retired.begin(), b.retired.end());
  for (auto& slot : all) act(*slot);
  std::erase_if(b.retired, [](const std::shared_ptr<SlotRecord>& slot) { return slot->pdo == nullptr; });
}

}  // namespace

void pci::register_model(const std::string& name, ModelFactory factory) {
  Bus& b = bus();
  std::lock_guard<std::recursive_mutex> lock(b.mutex);
  b.models[name] = std::move(factory);
}

namespace {

// A new configuration (none: the file's, read at the next need); the slots
// whose devices a driver still holds are retired.
void replace_configuration(const std::vector<pci::SlotConfig>& slots, bool configured) {
  Bus& b = bus();
  std::lock_guard<std::recursive_mutex> lock(b.mutex);
  b.configs = slots;
  b.configured = configured;
  for (auto& slot : b.slots) {
    if (slot->pdo != nullptr) b.retired.push_back(slot);
  }
  b.slots.clear();
}

}  // namespace

void configure_bus(const std::vector<pci::SlotConfig>& slots) { replace_configuration(slots, true); }

void testing::forget_bus_configuration() { replace_configuration({}, false); }

std::optional<BarHit> find_bar(uint64_t physical) {
  Bus& b = bus();
  std::lock_guard<std::recursive_mutex> lock(b.mutex);
  ensure_slots(b);
  // Retired slots are searched too, as their drivers may still reach for the registers.
  for (const auto* list : {&b.slots, &b.retired}) {
    for (const auto& slot : *list) {
      for (size_t i = 0; i < slot->physical.size(); ++i) {
        // Subtracting after the first test avoids an overflow in base plus length. With a range at
        // 0xEF800000 of length 0x400000, address 0xEF800010 gives offset 0x10 and 0x3FFFF0 bytes
        // remaining.
        if (physical >= slot->physical[i] && physical - slot->physical[i] < slot->bars[i].length)
          return BarHit{slot, static_cast<int>(i), physical - slot->physical[i],
                        slot->bars[i].length - (physical - slot->physical[i])};
      }
    }
  }
  return std::nullopt;
}

uint32_t bar_read(SlotRecord& slot, int bar, uint64_t offset, int width) {
  // A pulled board reads as all ones: 0xFF for width 1, 0xFFFF for width 2. Width 4 is a case of
  // its own because shifting a 32-bit value by 32 is undefined.
  if (!slot.present.load(std::memory_order_acquire)) return width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
  return slot.device->read(bar, offset, width);
}

void bar_write(SlotRecord& slot, int bar, uint64_t offset, uint32_t value, int width) {
  if (slot.present.load(std::memory_order_acquire)) slot.device->write(bar, offset, value, width);
}

void bar_read_block(SlotRecord& slot, int bar, uint64_t offset, void* out, size_t bytes, int width) {
  if (!slot.present.load(std::memory_order_acquire)) {
    std::memset(out, 0xFF, bytes);
    return;
  }
  slot.device->read_block(bar, offset, out, bytes, width);
}

void bar_write_block(SlotRecord& slot, int bar, uint64_t offset, const void* in, size_t bytes, int width) {
  if (slot.present.load(std::memory_order_acquire)) slot.device->write_block(bar, offset, in, bytes, width);
}

void bus_add_service_devices(const std::string& service, PDRIVER_OBJECT driver) {
  Bus& b = bus();
  std::vector<int> added;
  {
    std::lock_guard<std::recursive_mutex> lock(b.mutex);
    ensure_slots(b);
    for (auto& slot : b.slots) {
      if (slot->cfg.service != service || slot->pdo != nullptr || slot->device == nullptr) continue;
      PDEVICE_OBJECT pdo = nullptr;
      if (!NT_SUCCESS(IoCreateDevice(bus_driver(b), sizeof(SlotRecord*), nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &pdo)))
        continue;
      *static_cast<SlotRecord**>(pdo->DeviceExtension) = slot.get();
      pdo->Flags &= ~DO_DEVICE_INITIALIZING;
      slot->pdo = pdo;
      // The lists must be there before bus_start, whose request points into them.
      build_lists(*slot);
      PDRIVER_ADD_DEVICE add = driver->DriverExtension->AddDevice;
      // AddDevice must both succeed and attach a device above the bus's object; otherwise there is
      // no stack to start, and the object is taken back.
      if (add == nullptr || !NT_SUCCESS(add(driver, pdo)) || pdo->AttachedDevice == nullptr) {
        IoDeleteDevice(pdo);
        slot->pdo = nullptr;
        continue;
      }
      added.push_back(slot->number);
    }
  }
  // Starting waits until every matching slot has been added; bus_start takes the lock again for
  // each.
  for (int number : added) bus_start(number);
}

void bus_remove_service_devices(const std::string& service) {
  Bus& b = bus();
  std::lock_guard<std::recursive_mutex> lock(b.mutex);
  for_each_slot(b, [&](SlotRecord& slot) {
    if (slot.cfg.service == service && slot.pdo != nullptr) remove_stack(slot);
  });
}

// The closed object is not looked at. Every slot waiting for its last close is checked, because
// handles are counted over the whole stack.
void bus_handle_closed(PDEVICE_OBJECT) {
  Bus& b = bus();
  std::lock_guard<std::recursive_mutex> lock(b.mutex);
  for_each_slot(b, [](SlotRecord& slot) {
    if (slot.remove_on_last_close && stack_handles(slot) == 0) remove_stack(slot);
  });
}

// After a failed start the slot has no device object, so another bus_start gives
// STATUS_NO_SUCH_DEVICE until the service's devices are added again.
NTSTATUS bus_start(int number) {
  auto slot = slot_of(number);
  if (slot == nullptr) return STATUS_NO_SUCH_DEVICE;
  std::lock_guard<std::recursive_mutex> lock(bus().mutex);
  NTSTATUS status = send_to_stack(*slot, IRP_MJ_PNP, IRP_MN_START_DEVICE, fill_start);
  // A device that fails to start is removed, as the system does.
  if (!NT_SUCCESS(status)) remove_stack(*slot);
  return status;
}

// The device object stays after a stop, so bus_start can be used again.
NTSTATUS bus_stop(int number) {
  return query_then(number, IRP_MN_QUERY_STOP_DEVICE, IRP_MN_CANCEL_STOP_DEVICE,
                    [](SlotRecord& slot) { return send_to_stack(slot, IRP_MJ_PNP, IRP_MN_STOP_DEVICE); });
}

NTSTATUS bus_remove(int number) {
  return query_then(number, IRP_MN_QUERY_REMOVE_DEVICE, IRP_MN_CANCEL_REMOVE_DEVICE, remove_stack);
}

NTSTATUS bus_surprise_remove(int number) {
  auto slot = slot_of(number);
  if (slot == nullptr) return STATUS_NO_SUCH_DEVICE;
  // Cleared before the drivers are told, so that their register reads already give all ones while
  // they handle the removal.
  slot->present.store(false, std::memory_order_release);
  if (slot->device != nullptr) slot->device->detached();
  std::lock_guard<std::recursive_mutex> lock(bus().mutex);
  NTSTATUS status = send_to_stack(*slot, IRP_MJ_PNP, IRP_MN_SURPRISE_REMOVAL);
  if (slot->pdo == nullptr) return status;
  // With open handles the stack has to stay until the last one closes; bus_handle_closed does the
  // removal then.
  if (stack_handles(*slot) == 0) return remove_stack(*slot);
  slot->remove_on_last_close = true;
  return status;
}

NTSTATUS bus_set_power(int number, DEVICE_POWER_STATE state) {
  auto slot = slot_of(number);
  if (slot == nullptr) return STATUS_NO_SUCH_DEVICE;
  // `fill` is a plain function pointer, so the lambda below can't capture `state`. The value goes
  // through a variable of this thread, which another thread's call can't overwrite.
  static thread_local DEVICE_POWER_STATE wanted;
  wanted = state;
  std::lock_guard<std::recursive_mutex> lock(bus().mutex);
  return send_to_stack(*slot, IRP_MJ_POWER, IRP_MN_SET_POWER, [](SlotRecord&, PIO_STACK_LOCATION stack) {
    stack->Parameters.Power.Type = DevicePowerState;
    stack->Parameters.Power.State.DeviceState = wanted;
  });
}

// Null for an unknown number and for a slot whose model gave no device.
std::shared_ptr<pci::Device> bus_device(int number) {
  auto slot = slot_of(number);
  return slot != nullptr ? slot->device : nullptr;
}

uint64_t bus_bar_address(int number, int bar) {
  auto slot = slot_of(number);
  if (slot == nullptr || bar < 0 || bar >= static_cast<int>(slot->physical.size())) return 0;
  return slot->physical[bar];
}

}  // namespace zwin::kernel
