// Driver services: loading a driver image, its DriverEntry, its devices on
// the bus, its unload; the values of its service key.

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "bus.h"
#include "io_manager.h"
#include "win/kernel/host.h"
#include "win/kernel/rtl.h"
#include "win/module.h"
#include "win/profile.h"

namespace zwin::kernel {
namespace {

struct Service {
  std::string image;
  PDRIVER_INITIALIZE entry = nullptr;
  std::u16string prefix;  // folded
  bool loaded = false;
  HMODULE module = 0;
  std::unique_ptr<DRIVER_OBJECT> driver;
  std::unique_ptr<DRIVER_EXTENSION> extension;
  std::u16string driver_name;
  std::map<std::string, ULONG> values;
};

struct Services {
  std::recursive_mutex mutex;  // DriverEntry may ask for the service's values
  std::map<std::string, Service> by_name;
  // Driver objects of unloaded services: a device the driver failed to
  // delete still points at its object.
  std::vector<std::pair<std::unique_ptr<DRIVER_OBJECT>, std::unique_ptr<DRIVER_EXTENSION>>> retired;
  Services() {
    Service& acb = by_name["acb"];
    acb.image = "acb.sys";
    acb.prefix = u"acb";
    // The Windows 95/98 virtual device of the boards.
    Service& vxd = by_name["acbvxd95"];
    vxd.image = "ACBVXD95.VXD";
    vxd.prefix = u"acbvxd95";
  }
};

Services& services() {
  static auto* s = new Services;
  return *s;
}

NTSTATUS invalid_request(PDEVICE_OBJECT, PIRP irp) {
  irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
  irp->IoStatus.Information = 0;
  IofCompleteRequest(irp, IO_NO_INCREMENT);
  return STATUS_INVALID_DEVICE_REQUEST;
}

// The DWORD values of a service's key in "kernel.ini" ([Services\NAME]).
void read_file_values(const std::string& name, Service& service) {
  std::string section = "Services\\" + name;
  char keys[2048] = {};
  DWORD length = GetPrivateProfileStringA(section.c_str(), nullptr, "", keys, sizeof keys, "kernel.ini");
  for (const char* key = keys; key < keys + length && *key != '\0'; key += std::strlen(key) + 1) {
    if (service.values.count(key) == 0)
      service.values[key] = GetPrivateProfileIntA(section.c_str(), key, 0, "kernel.ini");
  }
}

NTSTATUS load_locked(const std::string& name, Service& service) {
  if (service.loaded) return STATUS_SUCCESS;
  PDRIVER_INITIALIZE entry = service.entry;
  HMODULE module = 0;
  if (entry == nullptr) {
    module = LoadLibraryA(service.image.c_str());
    if (module == 0) return STATUS_OBJECT_NAME_NOT_FOUND;
    entry = reinterpret_cast<PDRIVER_INITIALIZE>(reinterpret_cast<void*>(GetProcAddress(module, "DriverEntry")));
    if (entry == nullptr) {
      FreeLibrary(module);
      return STATUS_OBJECT_NAME_NOT_FOUND;
    }
  }
  read_file_values(name, service);
  auto driver = std::make_unique<DRIVER_OBJECT>();
  auto extension = std::make_unique<DRIVER_EXTENSION>();
  service.driver_name = u"\\Driver\\" + to_u16(name);
  driver->Type = 4;
  driver->Size = sizeof(DRIVER_OBJECT);
  driver->DriverExtension = extension.get();
  driver->DriverName.Buffer = service.driver_name.data();
  driver->DriverName.Length = driver->DriverName.MaximumLength =
      static_cast<USHORT>(service.driver_name.size() * sizeof(WCHAR));
  driver->DriverInit = entry;
  for (auto& dispatch : driver->MajorFunction) dispatch = invalid_request;
  extension->DriverObject = driver.get();
  std::u16string registry_path = u"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\" + to_u16(name);
  UNICODE_STRING path{static_cast<USHORT>(registry_path.size() * 2), static_cast<USHORT>(registry_path.size() * 2),
                      registry_path.data()};
  NTSTATUS status = entry(driver.get(), &path);
  if (!NT_SUCCESS(status)) {
    if (module != 0) FreeLibrary(module);
    return status;
  }
  service.module = module;
  service.driver = std::move(driver);
  service.extension = std::move(extension);
  service.loaded = true;
  bus_add_service_devices(name, service.driver.get());
  return STATUS_SUCCESS;
}

}  // namespace

void register_service(const std::string& name, const std::string& image, PDRIVER_INITIALIZE entry,
                      const std::string& device_prefix) {
  Services& s = services();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Service& service = s.by_name[name];
  service.image = image;
  service.entry = entry;
  service.prefix = fold(to_u16(device_prefix));
}

NTSTATUS load_service(const std::string& name) {
  Services& s = services();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  auto it = s.by_name.find(name);
  if (it == s.by_name.end()) return STATUS_OBJECT_NAME_NOT_FOUND;
  ThreadScope scope;
  return load_locked(name, it->second);
}

void unload_service(const std::string& name) {
  Services& s = services();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  auto it = s.by_name.find(name);
  if (it == s.by_name.end() || !it->second.loaded) return;
  ThreadScope scope;
  bus_remove_service_devices(name);
  Service& service = it->second;
  if (service.driver->DriverUnload != nullptr) service.driver->DriverUnload(service.driver.get());
  s.retired.emplace_back(std::move(service.driver), std::move(service.extension));
  if (service.module != 0) FreeLibrary(service.module);
  service.module = 0;
  service.loaded = false;
}

void set_service_value(const std::string& service, const std::string& name, ULONG value) {
  Services& s = services();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.by_name[service].values[name] = value;
}

bool service_value(const std::string& service, const std::string& name, ULONG& value) {
  Services& s = services();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  auto it = s.by_name.find(service);
  if (it == s.by_name.end()) return false;
  for (auto& [key, v] : it->second.values) {
    if (fold(to_u16(key)) == fold(to_u16(name))) {
      value = v;
      return true;
    }
  }
  return false;
}

// The service whose prefix is the longest one that starts the name serves
// it ("acbvxd95.vxd" is not the board driver's, whose prefix is "acb").
void load_service_for(const std::u16string& name) {
  Services& s = services();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  std::u16string folded = fold(name);
  std::pair<const std::string, Service>* best = nullptr;
  for (auto& entry : s.by_name) {
    const std::u16string& prefix = entry.second.prefix;
    if (prefix.empty() || folded.rfind(prefix, 0) != 0) continue;
    if (best == nullptr || prefix.size() > best->second.prefix.size()) best = &entry;
  }
  if (best != nullptr && !best->second.loaded) {
    ThreadScope scope;
    load_locked(best->first, best->second);
  }
}

}  // namespace zwin::kernel
