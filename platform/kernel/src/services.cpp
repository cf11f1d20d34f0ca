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
#include "win/registry.h"
#include "win/service.h"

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
  std::map<std::string, ULONG> values;       // set in code (tests)
  std::map<std::string, ULONG> file_values;  // "kernel.ini"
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
  zwin::ProfileReadBatch one_look;  // the key list and each value: one look at the file
  char keys[2048] = {};
  DWORD length = GetPrivateProfileStringA(section.c_str(), nullptr, "", keys, sizeof keys, "kernel.ini");
  for (const char* key = keys; key < keys + length && *key != '\0'; key += std::strlen(key) + 1) {
    service.file_values[key] = GetPrivateProfileIntA(section.c_str(), key, 0, "kernel.ini");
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

namespace {

bool find_folded(const std::map<std::string, ULONG>& values, const std::string& name, ULONG& value) {
  for (auto& [key, v] : values) {
    if (fold(to_u16(key)) == fold(to_u16(name))) {
      value = v;
      return true;
    }
  }
  return false;
}

// A REG_DWORD of the service's key ("Parameters\\Engine1\\PortAddress" reads
// a value of a subkey).
bool registry_value(const std::string& service, const std::string& name, ULONG& value) {
  std::string path = "System\\CurrentControlSet\\Services\\" + service;
  std::string value_name = name;
  if (size_t slash = name.find_last_of('\\'); slash != std::string::npos) {
    path += '\\';
    path.append(name, 0, slash);
    value_name = name.substr(slash + 1);
  }
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof data;
  bool found = RegQueryValueExA(key, value_name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size) ==
                   ERROR_SUCCESS &&
               type == REG_DWORD && size == sizeof data;
  RegCloseKey(key);
  if (found) value = data;
  return found;
}

}  // namespace

// Values set in code first, then the service's registry key, then
// "kernel.ini".
bool service_value(const std::string& service, const std::string& name, ULONG& value) {
  Services& s = services();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  auto it = s.by_name.find(service);
  if (it == s.by_name.end()) return false;
  if (find_folded(it->second.values, name, value)) return true;
  if (registry_value(service, name, value)) return true;
  return find_folded(it->second.file_values, name, value);
}

// The service whose prefix is the longest one that starts the name serves
// it ("acbvxd95.vxd" is not the board driver's, whose prefix is "acb").
// A Plug and Play driver that the bus gives no device is not kept loaded:
// it would keep serving nothing when a later configuration brings its
// boards, which it takes only from its next load.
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
    if (!NT_SUCCESS(load_locked(best->first, best->second))) return;
    const DRIVER_OBJECT& driver = *best->second.driver;
    if (driver.DriverExtension->AddDevice != nullptr && driver.DeviceObject == nullptr) unload_service(best->first);
  }
}

DWORD win32_error_of(NTSTATUS status);  // user_device.cpp

namespace {

// The service of a name without regard to case; null when none.
std::pair<const std::string, Service>* find_service(Services& s, const std::string& name) {
  for (auto& entry : s.by_name)
    if (fold(to_u16(entry.first)) == fold(to_u16(name))) return &entry;
  return nullptr;
}

// The service control manager's starts and stops. A service the host does
// not know yet is registered with its image and its name as device prefix.
DWORD host_load(const char* name, const char* image) {
  Services& s = services();
  std::string known;
  {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto* entry = find_service(s, name);
    if (entry == nullptr) {
      Service& service = s.by_name[name];
      service.image = image;
      service.prefix = fold(to_u16(name));
      known = name;
    } else {
      known = entry->first;
    }
  }
  NTSTATUS status = load_service(known);
  return NT_SUCCESS(status) ? 0 : win32_error_of(status);
}

void host_unload(const char* name) {
  Services& s = services();
  std::string known;
  {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto* entry = find_service(s, name);
    if (entry == nullptr) return;
    known = entry->first;
  }
  unload_service(known);
}

// A driver can be stopped when it has an unload routine, or is not loaded
// in this process at all.
bool host_can_stop(const char* name) {
  Services& s = services();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  auto* entry = find_service(s, name);
  if (entry == nullptr || !entry->second.loaded) return true;
  return entry->second.driver->DriverUnload != nullptr;
}

constexpr DriverHost kDriverHost{host_load, host_unload, host_can_stop};
[[maybe_unused]] const bool host_installed = (set_driver_host(&kDriverHost), true);

}  // namespace
}  // namespace zwin::kernel
