// The board driver's service set-up.

#include "driver_service.h"

#include <cstring>
#include <string>

#include "zcm_app.h"

namespace zcm {
namespace {

// Sets up the board driver as a kernel service: the old entry is removed, the registry parameters
// and event-log source are written, then the service is created and started. InstallDriverService
// runs the steps in that order, and CheckDriverService calls it when the service is not up. A
// failing step ends the set-up with its ZERR, save for the removal, whose result is dropped, and
// the create and start, whose failure sets theApp.m_bReboot. Key and Service close their handles
// on whichever path a step returns.
constexpr char kService[] = "Acb";
constexpr char kServiceKey[] = "System\\CurrentControlSet\\Services\\Acb";
constexpr char kEventLogKey[] = "System\\CurrentControlSet\\Services\\EventLog\\System";
constexpr char kDosDevicesKey[] = "System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices";
constexpr char kImagePath[] = "%SystemRoot%\\system32\\drivers\\acb.sys";
constexpr char kMessageFile[] = "%SystemRoot%\\System32\\IoLogMsg.dll;%SystemRoot%\\System32\\Drivers\\acb.sys";

// A key opened or created, closed with the object.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_ != 0) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Opens the subkey when it exists and creates it otherwise; the disposition that tells which is
  // not looked at. An object takes one successful create or open, since a second would overwrite
  // key_ without closing the first handle.
  bool create(HKEY parent, const char* subkey) {
    DWORD disposition = 0;
    return RegCreateKeyExA(parent, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key_,
                           &disposition) == ERROR_SUCCESS;
  }
  bool open(HKEY parent, const char* subkey) {
    return RegOpenKeyExA(parent, subkey, 0, KEY_ALL_ACCESS, &key_) == ERROR_SUCCESS;
  }
  bool set_dword(const char* name, DWORD value) {
    return RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = 0;
};

// A service handle closed with the object.
class Service {
 public:
  explicit Service(SC_HANDLE handle) : handle_(handle) {}
  ~Service() {
    if (handle_ != 0) CloseServiceHandle(handle_);
  }
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  SC_HANDLE get() const { return handle_; }

 private:
  SC_HANDLE handle_;
};

// Writes one engine under its own subkey of Parameters, named after the record. The && chain stops
// at the first value that fails, and values written before it stay.
ZERR write_engine(HKEY parameters, const ZcmEngineRecord& record) {
  Key engine;
  // strnlen stops at the 9 bytes of the field, so a name without a terminator is not read past its
  // end.
  std::string name(record.name, strnlen(record.name, sizeof record.name));
  if (!engine.create(parameters, name.c_str())) return ZERR_WRITE;
  bool ok = engine.set_dword("PortAddress", record.cfg.ioBase) &&
            engine.set_dword("Interrupt", static_cast<DWORD>(record.cfg.irq)) &&
            engine.set_dword("BoardType", record.cfg.boardType) && engine.set_dword("LogEnable", record.log ? 1 : 0);
  return ok ? ZERR_OK : ZERR_WRITE;
}

}  // namespace

ZERR RemoveDriverService(SC_HANDLE manager) {
  Service service(OpenServiceA(manager, kService, SERVICE_ALL_ACCESS));
  // No such service counts as removed, so a first installation gets ZERR_OK here.
  if (service.get() == 0) return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? ZERR_OK : kServiceFailed;
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service.get(), &status)) return kServiceFailed;
  // The valid states run from SERVICE_STOPPED (1) to SERVICE_PAUSED (7); a 0 or an 8 gives
  // kBadServiceState.
  if (status.dwCurrentState < SERVICE_STOPPED || status.dwCurrentState > SERVICE_PAUSED) return kBadServiceState;
  if (status.dwCurrentState != SERVICE_STOPPED && status.dwCurrentState != SERVICE_STOP_PENDING) {
    if (!(status.dwControlsAccepted & SERVICE_ACCEPT_STOP)) return kServiceFailed;
    if (!ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
      DWORD error = GetLastError();
      // The service may have stopped since the query, or refuse the control in its present state;
      // the deletion is still tried.
      if (error != ERROR_SERVICE_NOT_ACTIVE && error != ERROR_INVALID_SERVICE_CONTROL) return kServiceFailed;
    }
  }
  // DeleteService marks the entry; Windows drops it once the service has stopped and its open
  // handles are closed. Nothing here waits for the stop.
  return DeleteService(service.get()) ? ZERR_OK : kServiceFailed;
}

ZERR DeleteDosDeviceNames() {
  Key devices;
  if (!devices.open(HKEY_LOCAL_MACHINE, kDosDevicesKey)) return ZERR_WRITE;
  RegDeleteValueA(devices.get(), "ACB0");
  RegDeleteValueA(devices.get(), "ACB1");
  return ZERR_OK;
}

ZERR WriteEngineParameters(const ZcmEngineRecord* records, DWORD count) {
  Key service, parameters;
  if (!service.create(HKEY_LOCAL_MACHINE, kServiceKey) || !parameters.create(service.get(), "Parameters"))
    return ZERR_WRITE;
  // With null records or a count of 0 the loop is skipped and no engine is written, which is how
  // CheckDriverService reinstalls.
  for (DWORD i = 0; records != nullptr && i < count; ++i) {
    if (is_fixed(records[i].cfg.boardType)) continue;
    if (ZERR status = write_engine(parameters.get(), records[i])) return status;
  }
  return ZERR_OK;
}

ZERR RegisterEventLogSource() {
  Key log, source;
  if (!log.open(HKEY_LOCAL_MACHINE, kEventLogKey) && !log.create(HKEY_LOCAL_MACHINE, kEventLogKey)) return ZERR_WRITE;
  if (!source.create(log.get(), kService)) return ZERR_WRITE;
  // The size counts the closing null, as registry strings require.
  if (RegSetValueExA(source.get(), "EventMessageFile", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(kMessageFile),
                     sizeof kMessageFile) != ERROR_SUCCESS ||
      !source.set_dword("TypesSupported", 7))
    return ZERR_WRITE;
  return ZERR_OK;
}

// *service is cleared before the work, so after a failed create the caller holds 0 and not a stale
// handle. GENERIC_EXECUTE covers the start right that StartDriverService needs. On success the
// caller owns the handle.
ZERR CreateDriverService(SC_HANDLE manager, SC_HANDLE* service) {
  if (service == nullptr) return ZERR_BAD_POINTER;
  *service = 0;
  if (manager == 0) return ZERR_BAD_PARAM;
  *service = CreateServiceA(manager, kService, "ACB device driver", GENERIC_EXECUTE, SERVICE_KERNEL_DRIVER,
                            SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, kImagePath, nullptr, nullptr, nullptr, nullptr,
                            nullptr);
  return *service != 0 ? ZERR_OK : kServiceFailed;
}

ZERR StartDriverService(SC_HANDLE, SC_HANDLE service) {
  return StartServiceA(service, 0, nullptr) ? ZERR_OK : kServiceFailed;
}

ZERR InstallDriverService(const ZcmEngineRecord* records, DWORD count) {
  Service manager(OpenSCManagerA(nullptr, nullptr, GENERIC_WRITE));
  if (manager.get() == 0) return kServiceFailed;
  RemoveDriverService(manager.get());  // whatever it gives, the set-up goes on
  ZERR status = DeleteDosDeviceNames();
  if (status == ZERR_OK) status = WriteEngineParameters(records, count);
  if (status == ZERR_OK) status = RegisterEventLogSource();
  if (status != ZERR_OK) return status;
  SC_HANDLE created = 0;
  // The || leaves out the start when the create failed. An old entry still marked for deletion
  // makes CreateServiceA fail, and a restart clears it.
  if (CreateDriverService(manager.get(), &created) != ZERR_OK || StartDriverService(manager.get(), created) != ZERR_OK)
    theApp.m_bReboot = TRUE;
  Service service(created);
  return ZERR_OK;
}

ZERR CheckDriverService() {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, GENERIC_WRITE);
  if (manager == 0) return -1;
  bool reinstall = true;
  SC_HANDLE service = OpenServiceA(manager, kService, SERVICE_ALL_ACCESS);
  SERVICE_STATUS status{};
  if (service != 0 && QueryServiceStatus(service, &status))
    reinstall = status.dwCurrentState != SERVICE_START_PENDING && status.dwCurrentState != SERVICE_RUNNING &&
                status.dwCurrentState != SERVICE_CONTINUE_PENDING;
  // The handles must go before the reinstall: an open one would keep the deleted service's entry
  // alive and make its creation fail.
  bool closed = (service == 0 || CloseServiceHandle(service)) && CloseServiceHandle(manager);
  if (!closed) return ZERR_BAD_HANDLE;
  return reinstall ? InstallDriverService(nullptr, 0) : ZERR_OK;
}

void RestartComputer(HWND window) {
  HANDLE token = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
    MessageBoxA(window, "OpenProcessToken failed.", nullptr, MB_OK);
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  // AdjustTokenPrivileges can return success without granting the privilege, so the last error is
  // what decides.
  if (GetLastError() != ERROR_SUCCESS) MessageBoxA(window, "AdjustTokenPrivileges enable failed.", nullptr, MB_OK);
  if (!InitiateSystemShutdownA(nullptr, nullptr, 0, FALSE, TRUE))
    MessageBoxA(window, "InitiateSystemShutdown failed.", nullptr, MB_OK);
  privileges.Privileges[0].Attributes = 0;
  AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  if (GetLastError() != ERROR_SUCCESS) MessageBoxA(window, "AdjustTokenPrivileges disable failed.", nullptr, MB_OK);
  if (token != 0) CloseHandle(token);
}

}  // namespace zcm
