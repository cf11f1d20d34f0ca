// The service control manager's functions over the registry records and
// the kernel host.

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "service_store.h"
#include "win/error.h"
#include "win/handles.h"
#include "win/module.h"
#include "win/service.h"
#include "win/testing.h"

namespace zwin {
namespace {

using services::Record;
using services::State;

// Implements the service control manager calls on handles that stand for either the manager or one
// service. Rights are worked out when a handle is opened and tested by the later calls, which then
// read the service's record and state from the store. Starting and stopping go through an
// installed driver host, and the new state is stored after the host has acted. Handles to services
// are counted per folded name under one mutex, because deletion only marks a service and the close
// of the last handle removes it. Test hooks share that mutex and can make a call fail or a stop be
// refused.
struct ScObject {
  bool manager = false;
  // Holds specific rights only, as the generic ones are expanded before they are stored;
  // service_of() compares against it.
  DWORD access = 0;
  std::string name;  // a service's name as opened
};

std::string folded(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// One mutex guards all three containers. It is not recursive, so code holding it must not call
// injected(), accepts_stop() or open_handle().
struct Manager {
  std::mutex mutex;
  std::map<std::string, int> open_handles;  // by folded name, this process
  std::map<std::string, DWORD> failures;    // function -> error, once
  std::set<std::string> refuse_stop;        // folded names
};

Manager& manager() {
  // Allocated once and never destroyed, so service calls made while the process ends still find
  // it.
  static auto* m = new Manager;
  return *m;
}

// Written with release and read with acquire, so a thread that sees the pointer also sees the
// host's contents as they were set before it was stored.
std::atomic<const DriverHost*>& host_slot() {
  static std::atomic<const DriverHost*> slot{nullptr};
  return slot;
}

// The kernel host installs itself when loaded; a process that did not link
// it loads it here, once.
const DriverHost* driver_host() {
  const DriverHost* host = host_slot().load(std::memory_order_acquire);
  if (host != nullptr) return host;
  // The static initializer runs once even when threads race here, and a failed load is not tried
  // again. The slot is read anew afterwards because loading the library may have filled it through
  // set_driver_host().
  static const bool loaded = LoadLibraryA("libzwinkernel.so") != 0;
  (void)loaded;
  return host_slot().load(std::memory_order_acquire);
}

// A failure a test asked for, used once.
bool injected(const char* function) {
  Manager& m = manager();
  std::lock_guard<std::mutex> lock(m.mutex);
  auto it = m.failures.find(function);
  if (it == m.failures.end()) return false;
  // The caller returns at once after this, so the requested error is what its own caller reads.
  // Erasing the entry lets the next call to the same function run normally.
  SetLastError(it->second);
  m.failures.erase(it);
  return true;
}

DWORD map_manager_access(DWORD access) {
  // The generic rights sit in the top four bits. They are cut off here and replaced by the
  // specific rights they stand for, so GENERIC_READ alone starts from 0 and ends with the
  // enumerate, lock query, read control and connect rights.
  DWORD out = access & 0x0FFFFFFF;
  if (access & GENERIC_READ) out |= SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS | READ_CONTROL;
  if (access & GENERIC_WRITE) out |= SC_MANAGER_CREATE_SERVICE | SC_MANAGER_MODIFY_BOOT_CONFIG | READ_CONTROL;
  if (access & GENERIC_EXECUTE) out |= SC_MANAGER_CONNECT | SC_MANAGER_LOCK | READ_CONTROL;
  if (access & GENERIC_ALL) out |= SC_MANAGER_ALL_ACCESS;
  // Connect is added to whatever was asked for, even 0, which is why OpenServiceA needs no test
  // for it.
  return out | SC_MANAGER_CONNECT;
}

// Unlike for the manager, nothing is added unasked: a handle opened with access 0 can be closed
// but fails the rights test of the other calls.
DWORD map_service_access(DWORD access) {
  DWORD out = access & 0x0FFFFFFF;
  if (access & GENERIC_READ)
    out |= SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_INTERROGATE | SERVICE_ENUMERATE_DEPENDENTS |
           READ_CONTROL;
  if (access & GENERIC_WRITE) out |= SERVICE_CHANGE_CONFIG | READ_CONTROL;
  if (access & GENERIC_EXECUTE)
    out |= SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE | SERVICE_USER_DEFINED_CONTROL | READ_CONTROL;
  if (access & GENERIC_ALL) out |= SERVICE_ALL_ACCESS;
  return out;
}

ScObject* object_of(SC_HANDLE handle, bool manager_handle) {
  auto* object = resolve<ScObject>(handle, ZWIN_KIND_SERVICE);
  // Manager and service handles share one handle kind, so the flag is what tells a handle of the
  // wrong sort from a right one. The handle keeps ownership of the object returned, which lives
  // until CloseServiceHandle.
  if (object == nullptr || object->manager != manager_handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object;
}

// Takes ownership of the object. If no handle can be registered, the object is freed on return and
// the count stays as it was, since counting comes after registration.
SC_HANDLE open_handle(std::unique_ptr<ScObject> object) {
  HANDLE handle = zwin_handle_register(ZWIN_KIND_SERVICE, object.get());
  if (handle == 0) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return 0;
  }
  if (!object->manager) {
    Manager& m = manager();
    std::lock_guard<std::mutex> lock(m.mutex);
    ++m.open_handles[folded(object->name)];
  }
  // From here the handle owns the object, and CloseServiceHandle takes it back to free it.
  object.release();
  return handle;
}

bool local_machine(LPCSTR machine) { return machine == nullptr || *machine == '\0'; }

// The file name of an image path, which the kernel host loads from its
// module folder.
std::string image_file(const std::string& image) {
  // Accepts both slashes: "system32\drivers\a.sys" gives "a.sys", and a bare "a.sys" stays as it
  // is.
  size_t slash = image.find_last_of("\\/");
  return slash == std::string::npos ? image : image.substr(slash + 1);
}

// A refusal set by a test outranks the host's answer, and without a host nothing can be stopped.
// The lock ends before the host is looked up, so loading the library and running host code never
// happen under the mutex.
bool accepts_stop(const std::string& name) {
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.refuse_stop.count(folded(name)) != 0) return false;
  }
  const DriverHost* host = driver_host();
  return host != nullptr && host->can_stop(name.c_str());
}

void fill_status(const Record& record, const State& state, LPSERVICE_STATUS status) {
  // ControlService passes its caller's pointer on untested, so null means that no status is
  // wanted.
  if (status == nullptr) return;
  *status = SERVICE_STATUS{};
  status->dwServiceType = record.type;
  status->dwCurrentState = state.current;
  status->dwControlsAccepted = state.current == SERVICE_RUNNING ? state.accepted : 0;
}

// The service of a handle with its record; false (last error set) when the
// handle is bad, lacks `needed` or the service has gone.
bool service_of(SC_HANDLE handle, DWORD needed, ScObject** object, Record* record) {
  *object = object_of(handle, false);
  if (*object == nullptr) return false;
  // Every bit of the needed rights must be present, not just one of them. The record is then read
  // for this call instead of being kept in the handle, so a service that was removed after opening
  // is noticed.
  if (((*object)->access & needed) != needed) return fail(ERROR_ACCESS_DENIED);
  if (!services::read_record((*object)->name, record)) return fail(ERROR_SERVICE_DOES_NOT_EXIST);
  return true;
}

// Returns 0 on success, otherwise the error that StartServiceA reports.
DWORD start_driver(const std::string& name, const Record& record) {
  const DriverHost* host = driver_host();
  if (host == nullptr) return ERROR_FILE_NOT_FOUND;
  return host->load(name.c_str(), image_file(record.image).c_str());
}

BOOL stop_service(const std::string& name, const Record& record, State& state) {
  if (state.current != SERVICE_RUNNING) return fail(ERROR_SERVICE_NOT_ACTIVE);
  bool driver = record.type == SERVICE_KERNEL_DRIVER || record.type == SERVICE_FILE_SYSTEM_DRIVER;
  if (!driver || !accepts_stop(name)) return fail(ERROR_INVALID_SERVICE_CONTROL);
  // The host is used without a null test because accepts_stop() is true only when it found one.
  driver_host()->unload(name.c_str());
  // The state belongs to the caller, so ControlService reports the reset state after a stop.
  state = State{};
  if (DWORD error = services::write_state(name, state); error != 0) return fail(error);
  return TRUE;
}

}  // namespace

void set_driver_host(const DriverHost* host) { host_slot().store(host, std::memory_order_release); }

}  // namespace zwin

using namespace zwin;

extern "C" SC_HANDLE WINAPI OpenSCManagerA(LPCSTR machine, LPCSTR database, DWORD access) {
  if (injected("OpenSCManagerA")) return 0;
  if (!local_machine(machine)) return fail(RPC_S_SERVER_UNAVAILABLE), SC_HANDLE(0);
  // A null database means the default one; a given name is compared without regard to ASCII case.
  if (database != nullptr && folded(database) != "servicesactive") return fail(ERROR_INVALID_NAME), SC_HANDLE(0);
  auto object = std::make_unique<ScObject>();
  object->manager = true;
  object->access = map_manager_access(access);
  return open_handle(std::move(object));
}

extern "C" SC_HANDLE WINAPI OpenServiceA(SC_HANDLE manager_handle, LPCSTR name, DWORD access) {
  if (injected("OpenServiceA")) return 0;
  if (object_of(manager_handle, true) == nullptr) return 0;
  if (!services::valid_name(name)) return fail(ERROR_INVALID_NAME), SC_HANDLE(0);
  Record record;
  if (!services::read_record(name, &record)) return fail(ERROR_SERVICE_DOES_NOT_EXIST), SC_HANDLE(0);
  auto object = std::make_unique<ScObject>();
  object->access = map_service_access(access);
  // Kept as the caller spelled it. Counting folds it, so handles opened as "Abc" and "abc" share
  // one count.
  object->name = name;
  return open_handle(std::move(object));
}

extern "C" SC_HANDLE WINAPI CreateServiceA(SC_HANDLE manager_handle, LPCSTR name, LPCSTR display_name, DWORD access,
                                           DWORD service_type, DWORD start_type, DWORD error_control,
                                           LPCSTR image_path, LPCSTR load_order_group, LPDWORD tag,
                                           LPCSTR dependencies, LPCSTR account, LPCSTR password) {
  if (injected("CreateServiceA")) return 0;
  ScObject* manager_object = object_of(manager_handle, true);
  if (manager_object == nullptr) return 0;
  if (!(manager_object->access & SC_MANAGER_CREATE_SERVICE)) return fail(ERROR_ACCESS_DENIED), SC_HANDLE(0);
  if (!services::valid_name(name)) return fail(ERROR_INVALID_NAME), SC_HANDLE(0);
  // Types are compared whole, so a known type with a further flag added is refused. The two Win32
  // types can be created, but StartServiceA answers them with ERROR_SERVICE_NO_THREAD.
  bool known_type = service_type == SERVICE_KERNEL_DRIVER || service_type == SERVICE_FILE_SYSTEM_DRIVER ||
                    service_type == SERVICE_WIN32_OWN_PROCESS || service_type == SERVICE_WIN32_SHARE_PROCESS;
  // Options that are not carried into the record are refused instead of dropped silently. An empty
  // group or dependency list counts as absent, but the tag, account and password must be null.
  bool extras = (load_order_group != nullptr && *load_order_group != '\0') || tag != nullptr ||
                (dependencies != nullptr && *dependencies != '\0') || account != nullptr || password != nullptr;
  if (!known_type || start_type > SERVICE_DISABLED || error_control > SERVICE_ERROR_CRITICAL ||
      image_path == nullptr || *image_path == '\0' || extras)
    return fail(ERROR_INVALID_PARAMETER), SC_HANDLE(0);
  Record existing;
  // A service marked for deletion still holds its name until its record is removed, and gets an
  // error of its own.
  if (services::read_record(name, &existing))
    return fail(existing.marked_for_delete ? ERROR_SERVICE_MARKED_FOR_DELETE : ERROR_SERVICE_EXISTS), SC_HANDLE(0);
  const char* shown = display_name != nullptr && *display_name != '\0' ? display_name : name;
  if (DWORD error = services::write_record(name, shown, service_type, start_type, error_control, image_path);
      error != 0)
    return fail(error), SC_HANDLE(0);
  auto object = std::make_unique<ScObject>();
  object->access = map_service_access(access);
  object->name = name;
  return open_handle(std::move(object));
}

// Start arguments are ignored. The order of the tests decides the error: a service that is both
// marked for deletion and disabled reports the mark.
extern "C" BOOL WINAPI StartServiceA(SC_HANDLE handle, DWORD, LPCSTR*) {
  if (injected("StartServiceA")) return FALSE;
  ScObject* object = nullptr;
  Record record;
  if (!service_of(handle, SERVICE_START, &object, &record)) return FALSE;
  if (record.marked_for_delete) return fail(ERROR_SERVICE_MARKED_FOR_DELETE);
  if (record.start == SERVICE_DISABLED) return fail(ERROR_SERVICE_DISABLED);
  if (services::read_state(object->name).current != SERVICE_STOPPED) return fail(ERROR_SERVICE_ALREADY_RUNNING);
  if (record.type != SERVICE_KERNEL_DRIVER && record.type != SERVICE_FILE_SYSTEM_DRIVER)
    return fail(ERROR_SERVICE_NO_THREAD);
  if (DWORD error = start_driver(object->name, record); error != 0) return fail(error);
  // The host is asked only after the driver has loaded, and the running state is stored last, so a
  // failed load leaves the stored state alone.
  State state{SERVICE_RUNNING, accepts_stop(object->name) ? DWORD(SERVICE_ACCEPT_STOP) : 0};
  if (DWORD error = services::write_state(object->name, state); error != 0) return fail(error);
  return TRUE;
}

extern "C" BOOL WINAPI ControlService(SC_HANDLE handle, DWORD control, LPSERVICE_STATUS status) {
  if (injected("ControlService")) return FALSE;
  // A control other than stop or interrogate needs the pause right first and is then refused as
  // invalid, so a handle without that right reports ERROR_ACCESS_DENIED instead.
  DWORD needed = control == SERVICE_CONTROL_STOP          ? DWORD(SERVICE_STOP)
                 : control == SERVICE_CONTROL_INTERROGATE ? DWORD(SERVICE_INTERROGATE)
                                                          : DWORD(SERVICE_PAUSE_CONTINUE);
  ScObject* object = nullptr;
  Record record;
  if (!service_of(handle, needed, &object, &record)) return FALSE;
  State state = services::read_state(object->name);
  // Asked afresh because the answer may have changed since the start, for example through a test's
  // refusal. The result goes into this reply only and is not stored.
  if (state.current == SERVICE_RUNNING) state.accepted = accepts_stop(object->name) ? SERVICE_ACCEPT_STOP : 0;
  BOOL ok = FALSE;
  if (control == SERVICE_CONTROL_STOP)
    ok = stop_service(object->name, record, state);
  else if (control == SERVICE_CONTROL_INTERROGATE)
    ok = state.current == SERVICE_RUNNING ? TRUE : fail(ERROR_SERVICE_NOT_ACTIVE);
  else
    ok = fail(ERROR_INVALID_SERVICE_CONTROL);
  // Filled in on failure too, so a caller whose stop was refused still learns the current state.
  fill_status(record, state, status);
  return ok;
}

extern "C" BOOL WINAPI QueryServiceStatus(SC_HANDLE handle, LPSERVICE_STATUS status) {
  if (injected("QueryServiceStatus")) return FALSE;
  if (status == nullptr) return fail(ERROR_INVALID_PARAMETER);
  ScObject* object = nullptr;
  Record record;
  if (!service_of(handle, SERVICE_QUERY_STATUS, &object, &record)) return FALSE;
  State state = services::read_state(object->name);
  if (state.current == SERVICE_RUNNING) state.accepted = accepts_stop(object->name) ? SERVICE_ACCEPT_STOP : 0;
  fill_status(record, state, status);
  return TRUE;
}

// Only marks the service. The handle used here is still open, so removal waits at least until it
// is closed.
extern "C" BOOL WINAPI DeleteService(SC_HANDLE handle) {
  if (injected("DeleteService")) return FALSE;
  ScObject* object = nullptr;
  Record record;
  if (!service_of(handle, DELETE, &object, &record)) return FALSE;
  if (record.marked_for_delete) return fail(ERROR_SERVICE_MARKED_FOR_DELETE);
  if (DWORD error = services::mark_for_delete(object->name); error != 0) return fail(error);
  return TRUE;
}

extern "C" BOOL WINAPI CloseServiceHandle(SC_HANDLE handle) {
  if (injected("CloseServiceHandle")) return FALSE;
  // Takes the object out of the handle table and frees it on every path below. An injected failure
  // returns before this, so that handle stays open and can be closed again.
  std::unique_ptr<ScObject> object(static_cast<ScObject*>(zwin_handle_unregister(handle, ZWIN_KIND_SERVICE)));
  if (object == nullptr) return fail(ERROR_INVALID_HANDLE);
  if (object->manager) return TRUE;
  int left = 0;
  {
    Manager& m = manager();
    std::lock_guard<std::mutex> lock(m.mutex);
    // With two handles to one service the closes leave 1 and then 0, and at 0 the entry goes, so
    // the map holds only names with open handles.
    left = --m.open_handles[folded(object->name)];
    if (left <= 0) m.open_handles.erase(folded(object->name));
  }
  // A service marked for deletion goes with its last handle once stopped.
  Record record;
  // The store is read after the lock is released. A marked service that still runs keeps its
  // record; it can be opened again, stopped and then removed by that handle's close.
  if (left <= 0 && services::read_record(object->name, &record) && record.marked_for_delete &&
      services::read_state(object->name).current == SERVICE_STOPPED)
    services::remove_service(object->name);
  return TRUE;
}

// Arms one failure for the function whose name matches exactly. Error 0 withdraws it, and arming
// again before it is used replaces the error.
extern "C" void zwin_test_service_fail(const char* function, DWORD error) {
  if (function == nullptr) return;
  Manager& m = manager();
  std::lock_guard<std::mutex> lock(m.mutex);
  if (error == 0)
    m.failures.erase(function);
  else
    m.failures[function] = error;
}

// Lasts until it is withdrawn, unlike an injected failure. A null name lifts all refusals,
// whatever the flag says.
extern "C" void zwin_test_service_refuse_stop(const char* name, BOOL refuse) {
  Manager& m = manager();
  std::lock_guard<std::mutex> lock(m.mutex);
  if (name == nullptr)
    m.refuse_stop.clear();
  else if (refuse)
    m.refuse_stop.insert(folded(name));
  else
    m.refuse_stop.erase(folded(name));
}
