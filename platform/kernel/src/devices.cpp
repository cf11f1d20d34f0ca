// Device objects, their stacks, names and symbolic links. A device record
// lives until it was deleted and its last reference (an open handle, a
// request on the way) is gone.

#include <cstdlib>
#include <map>
#include <mutex>
#include <new>

#include "faults.h"
#include "io_manager.h"
#include "kernel_memory.h"
#include "win/kernel/io.h"
#include "win/kernel/mm.h"

namespace zwin::kernel {
namespace {

// Keeps each device object inside a host record and resolves names and links to it. IoCreateDevice
// registers the folded name and puts the device on its driver's list; the lookups hand it out with
// one more reference, which is given back through dereference_device. One mutex in Names covers
// both maps, the record counts, the driver lists and attachment changes. IoDeleteDevice takes away
// the name and list entry at once, while the memory waits for the last reference: with one outside
// reference the count goes from 2 to 1 on deletion, and to 0 at the dereference, which frees it.
struct DeviceRecord {
  DEVICE_OBJECT object{};
  std::u16string name;  // folded; empty when unnamed
  int references = 1;   // the driver's, until IoDeleteDevice
  int handles = 0;
  bool deleted = false;
  void* extension = nullptr;
};

struct Names {
  std::mutex mutex;
  std::map<std::u16string, PDEVICE_OBJECT> devices;  // folded name -> device
  std::map<std::u16string, std::u16string> links;    // folded link -> folded device name
};

// Allocated once and never destroyed, so calls that arrive during static destruction still find
// the mutex and maps.
Names& names() {
  static auto* n = new Names;
  return *n;
}

DeviceRecord* record_of(PDEVICE_OBJECT device) { return static_cast<DeviceRecord*>(device->HostObject); }

// "\DosDevices\X", "\??\X" and "\GLOBAL??\X" are one name.
std::u16string link_key(const std::u16string& folded) {
  // The prefixes are lower case, so the text must be folded first: \DosDevices\COM1 folds to
  // \dosdevices\com1 and yields com1. A name with none of them is its own key.
  for (const std::u16string prefix : {u"\\dosdevices\\", u"\\??\\", u"\\global??\\"}) {
    if (folded.rfind(prefix, 0) == 0) return folded.substr(prefix.size());
  }
  return folded;
}

void free_record(DeviceRecord* record) {
  if (record->extension != nullptr) ExFreePool(record->extension);
  delete record;
}

// Drops a reference; caller holds the names lock. True when the record went.
bool release(DeviceRecord* record) {
  // At zero the record and the DEVICE_OBJECT inside it are freed, so the device must not be
  // touched afterwards.
  if (--record->references > 0) return false;
  free_record(record);
  return true;
}

}  // namespace

// Folds ASCII letters only; an accented capital stays distinct from its small form.
std::u16string fold(const std::u16string& text) {
  std::u16string out = text;
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

std::u16string to_u16(const std::string& text) {
  std::u16string out;
  for (unsigned char c : text) out.push_back(c);
  return out;
}

std::string to_ansi(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
  return out;
}

std::u16string from_unicode(PCUNICODE_STRING text) {
  if (text == nullptr || text->Buffer == nullptr) return {};
  // Length counts bytes and no terminator is needed: a Length of 8 gives 4 characters.
  return std::u16string(text->Buffer, text->Length / sizeof(WCHAR));
}

PDEVICE_OBJECT reference_device_by_link(const std::u16string& link_name) {
  Names& n = names();
  std::lock_guard<std::mutex> lock(n.mutex);
  // Only the case is folded here and no prefix is stripped, so callers pass the bare name that
  // link_key left as the key. The target is looked up by name each time, so a link whose device is
  // gone gives null.
  auto link = n.links.find(fold(link_name));
  if (link == n.links.end()) return nullptr;
  auto device = n.devices.find(link->second);
  if (device == n.devices.end()) return nullptr;
  DeviceRecord* record = record_of(device->second);
  if (record->deleted) return nullptr;
  // Taken under the same lock as the lookup, so IoDeleteDevice cannot free the record between the
  // two.
  ++record->references;
  return device->second;
}

PDEVICE_OBJECT reference_device_by_name(const std::u16string& name) {
  Names& n = names();
  std::lock_guard<std::mutex> lock(n.mutex);
  auto device = n.devices.find(fold(name));
  if (device == n.devices.end()) return nullptr;
  DeviceRecord* record = record_of(device->second);
  if (record->deleted) return nullptr;
  ++record->references;
  return device->second;
}

// The record must already be kept alive by another reference, since the device pointer is followed
// at once.
void reference_device(PDEVICE_OBJECT device) {
  std::lock_guard<std::mutex> lock(names().mutex);
  ++record_of(device)->references;
}

void dereference_device(PDEVICE_OBJECT device) {
  std::lock_guard<std::mutex> lock(names().mutex);
  release(record_of(device));
}

bool device_deleted(PDEVICE_OBJECT device) {
  std::lock_guard<std::mutex> lock(names().mutex);
  return record_of(device)->deleted;
}

int handle_count(PDEVICE_OBJECT device) {
  std::lock_guard<std::mutex> lock(names().mutex);
  return record_of(device)->handles;
}

// Handles are counted apart from references: this alone does not keep the record alive.
void count_handle(PDEVICE_OBJECT device, int delta) {
  std::lock_guard<std::mutex> lock(names().mutex);
  record_of(device)->handles += delta;
}

}  // namespace zwin::kernel

using zwin::kernel::DeviceRecord;

extern "C" {

NTSTATUS IoCreateDevice(PDRIVER_OBJECT driver, ULONG extension_size, PUNICODE_STRING name, DEVICE_TYPE type,
                        ULONG characteristics, BOOLEAN exclusive, PDEVICE_OBJECT* device) {
  if (device == nullptr || driver == nullptr) return STATUS_INVALID_PARAMETER;
  *device = nullptr;
  if (NTSTATUS status = zwin::kernel::fault_status(zwin::kernel::testing::Fault::create_device); status != 0)
    return status;
  auto* record = new (std::nothrow) DeviceRecord;
  if (record == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  if (extension_size > 0) {
    // The extension is kernel memory like any pool block.
    record->extension = ExAllocatePoolWithTag(NonPagedPool, extension_size, 0x20747845);
    if (record->extension == nullptr) {
      delete record;
      return STATUS_INSUFFICIENT_RESOURCES;
    }
  }
  PDEVICE_OBJECT object = &record->object;
  object->Type = 3;
  object->Size = sizeof(DEVICE_OBJECT);
  object->ReferenceCount = 0;
  object->DriverObject = driver;
  object->Flags = DO_DEVICE_INITIALIZING | (exclusive ? DO_EXCLUSIVE : 0);
  object->Characteristics = characteristics;
  object->DeviceExtension = record->extension;
  object->DeviceType = type;
  object->StackSize = 1;
  object->HostObject = record;
  auto& n = zwin::kernel::names();
  {
    std::lock_guard<std::mutex> lock(n.mutex);
    if (name != nullptr && name->Length > 0) {
      record->name = zwin::kernel::fold(zwin::kernel::from_unicode(name));
      // The check and the insertion share one lock, so two creators cannot both take a name. On a
      // collision nothing points to the record yet, so it is freed directly, without release.
      if (n.devices.count(record->name) != 0) {
        zwin::kernel::free_record(record);
        return STATUS_OBJECT_NAME_COLLISION;
      }
      n.devices[record->name] = object;
    }
    object->NextDevice = driver->DeviceObject;
    driver->DeviceObject = object;
  }
  *device = object;
  return STATUS_SUCCESS;
}

void IoDeleteDevice(PDEVICE_OBJECT device) {
  if (device == nullptr) return;
  auto& n = zwin::kernel::names();
  std::lock_guard<std::mutex> lock(n.mutex);
  DeviceRecord* record = zwin::kernel::record_of(device);
  if (record->deleted) return;
  record->deleted = true;
  // Dropping the name now lets a new device take it while the old record still has references.
  if (!record->name.empty()) n.devices.erase(record->name);
  PDEVICE_OBJECT* link = &device->DriverObject->DeviceObject;
  while (*link != nullptr && *link != device) link = &(*link)->NextDevice;
  if (*link == device) *link = device->NextDevice;
  // Comes last because it may free the device, whose NextDevice is read above.
  zwin::kernel::release(record);
}

// Takes no lock itself: IoAttachDeviceToDeviceStack calls it while holding the non-recursive names
// mutex.
PDEVICE_OBJECT IoGetAttachedDevice(PDEVICE_OBJECT device) {
  while (device->AttachedDevice != nullptr) device = device->AttachedDevice;
  return device;
}

PDEVICE_OBJECT IoAttachDeviceToDeviceStack(PDEVICE_OBJECT source, PDEVICE_OBJECT target) {
  if (source == nullptr || target == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(zwin::kernel::names().mutex);
  PDEVICE_OBJECT top = IoGetAttachedDevice(target);
  if (zwin::kernel::record_of(top)->deleted) return nullptr;
  top->AttachedDevice = source;
  // One more than the device below: over a fresh device with 1, the first one attached gets 2 and
  // the next 3.
  source->StackSize = static_cast<CCHAR>(top->StackSize + 1);
  return top;
}

// Expects the lower device, the one that attaching returned, and cuts the link above it; stack
// sizes stay as they were.
void IoDetachDevice(PDEVICE_OBJECT lower) {
  if (lower == nullptr) return;
  std::lock_guard<std::mutex> lock(zwin::kernel::names().mutex);
  lower->AttachedDevice = nullptr;
}

NTSTATUS IoCreateSymbolicLink(PUNICODE_STRING link, PUNICODE_STRING device_name) {
  if (link == nullptr || device_name == nullptr || link->Length == 0) return STATUS_OBJECT_NAME_INVALID;
  if (NTSTATUS status = zwin::kernel::fault_status(zwin::kernel::testing::Fault::symbolic_link); status != 0)
    return status;
  auto& n = zwin::kernel::names();
  std::lock_guard<std::mutex> lock(n.mutex);
  std::u16string key = zwin::kernel::link_key(zwin::kernel::fold(zwin::kernel::from_unicode(link)));
  if (n.links.count(key) != 0) return STATUS_OBJECT_NAME_COLLISION;
  // The target need not exist yet, as only its folded name is stored.
  n.links[key] = zwin::kernel::fold(zwin::kernel::from_unicode(device_name));
  return STATUS_SUCCESS;
}

NTSTATUS IoDeleteSymbolicLink(PUNICODE_STRING link) {
  if (link == nullptr) return STATUS_OBJECT_NAME_INVALID;
  auto& n = zwin::kernel::names();
  std::lock_guard<std::mutex> lock(n.mutex);
  // Built the same way as at creation, so a link made under one prefix can be deleted through
  // another.
  std::u16string key = zwin::kernel::link_key(zwin::kernel::fold(zwin::kernel::from_unicode(link)));
  return n.links.erase(key) != 0 ? STATUS_SUCCESS : STATUS_OBJECT_NAME_NOT_FOUND;
}

}  // extern "C"
