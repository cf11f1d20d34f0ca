#pragma once
// The service control manager of the local machine.
//
// Services are keys of HKEY_LOCAL_MACHINE "System\CurrentControlSet\Services"
// (Type, Start, ErrorControl, ImagePath, DisplayName and, once deleted,
// DeleteFlag). Their current state and the controls they accept are kept in
// the registry as well ("System\CurrentControlSet\Control\ServiceState\NAME"),
// so every process sees one state. A kernel-driver service runs in the
// kernel host: StartServiceA loads the driver whose image is the file name
// of ImagePath ("%SystemRoot%\system32\drivers\acb.sys" loads "acb.sys"
// from the module folder); a failing DriverEntry or an image that does not
// load fails the start with ERROR_FILE_NOT_FOUND or the driver's error. A
// running driver accepts a stop only when it can be unloaded; the stop
// unloads it.
//
// Kept: access rights of the manager's and the services' handles (GENERIC_*
// mapped as Windows maps them); ERROR_SERVICE_EXISTS,
// ERROR_SERVICE_DOES_NOT_EXIST, ERROR_SERVICE_ALREADY_RUNNING,
// ERROR_SERVICE_NOT_ACTIVE, ERROR_INVALID_SERVICE_CONTROL and
// ERROR_SERVICE_MARKED_FOR_DELETE; DeleteService marks the service, and its
// key goes once the service is stopped and its last handle in this process
// is closed (a create meanwhile fails as marked for deletion).
// Left out: other machines (any machine name gives
// RPC_S_SERVER_UNAVAILABLE); services of the Win32 kinds are kept but their
// start fails with ERROR_SERVICE_NO_THREAD (no process runs them); pause and
// continue, dependencies, accounts, security descriptors, enumeration.

#include "win/file.h"
#include "win/registry.h"
#include "win/types.h"

typedef HANDLE SC_HANDLE;
typedef SC_HANDLE* LPSC_HANDLE;

#define SC_MANAGER_CONNECT 0x0001
#define SC_MANAGER_CREATE_SERVICE 0x0002
#define SC_MANAGER_ENUMERATE_SERVICE 0x0004
#define SC_MANAGER_LOCK 0x0008
#define SC_MANAGER_QUERY_LOCK_STATUS 0x0010
#define SC_MANAGER_MODIFY_BOOT_CONFIG 0x0020
#define SC_MANAGER_ALL_ACCESS 0xF003F

#define SERVICE_QUERY_CONFIG 0x0001
#define SERVICE_CHANGE_CONFIG 0x0002
#define SERVICE_QUERY_STATUS 0x0004
#define SERVICE_ENUMERATE_DEPENDENTS 0x0008
#define SERVICE_START 0x0010
#define SERVICE_STOP 0x0020
#define SERVICE_PAUSE_CONTINUE 0x0040
#define SERVICE_INTERROGATE 0x0080
#define SERVICE_USER_DEFINED_CONTROL 0x0100
#define SERVICE_ALL_ACCESS 0xF01FF

#define SERVICE_KERNEL_DRIVER 0x00000001
#define SERVICE_FILE_SYSTEM_DRIVER 0x00000002
#define SERVICE_WIN32_OWN_PROCESS 0x00000010
#define SERVICE_WIN32_SHARE_PROCESS 0x00000020

#define SERVICE_BOOT_START 0x00000000
#define SERVICE_SYSTEM_START 0x00000001
#define SERVICE_AUTO_START 0x00000002
#define SERVICE_DEMAND_START 0x00000003
#define SERVICE_DISABLED 0x00000004

#define SERVICE_ERROR_IGNORE 0x00000000
#define SERVICE_ERROR_NORMAL 0x00000001
#define SERVICE_ERROR_SEVERE 0x00000002
#define SERVICE_ERROR_CRITICAL 0x00000003

#define SERVICE_STOPPED 0x00000001
#define SERVICE_START_PENDING 0x00000002
#define SERVICE_STOP_PENDING 0x00000003
#define SERVICE_RUNNING 0x00000004
#define SERVICE_CONTINUE_PENDING 0x00000005
#define SERVICE_PAUSE_PENDING 0x00000006
#define SERVICE_PAUSED 0x00000007

#define SERVICE_ACCEPT_STOP 0x00000001
#define SERVICE_ACCEPT_PAUSE_CONTINUE 0x00000002
#define SERVICE_ACCEPT_SHUTDOWN 0x00000004

#define SERVICE_CONTROL_STOP 0x00000001
#define SERVICE_CONTROL_PAUSE 0x00000002
#define SERVICE_CONTROL_CONTINUE 0x00000003
#define SERVICE_CONTROL_INTERROGATE 0x00000004

#define ERROR_INVALID_SERVICE_CONTROL 1052L
#define ERROR_SERVICE_ALREADY_RUNNING 1056L
#define ERROR_SERVICE_DISABLED 1058L
#define ERROR_SERVICE_DOES_NOT_EXIST 1060L
#define ERROR_SERVICE_CANNOT_ACCEPT_CTRL 1061L
#define ERROR_SERVICE_NOT_ACTIVE 1062L
#define ERROR_SERVICE_NO_THREAD 1054L
#define ERROR_SERVICE_MARKED_FOR_DELETE 1072L
#define ERROR_SERVICE_EXISTS 1073L
#define RPC_S_SERVER_UNAVAILABLE 1722L

typedef struct _SERVICE_STATUS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
} SERVICE_STATUS, *LPSERVICE_STATUS;

extern "C" {

// Connects to the manager of the local machine (a null or empty machine
// name); a null database
// or "ServicesActive". Null with the last error set on failure.
WINBASEAPI SC_HANDLE WINAPI OpenSCManagerA(LPCSTR machine, LPCSTR database, DWORD access);
// Opens a service by name (matched without regard to case).
WINBASEAPI SC_HANDLE WINAPI OpenServiceA(SC_HANDLE manager, LPCSTR name, DWORD access);
// Creates the service's key with its values (the manager needs
// SC_MANAGER_CREATE_SERVICE). Group, tag, dependencies, account and password
// must be null (or an empty group); any other is ERROR_INVALID_PARAMETER.
WINBASEAPI SC_HANDLE WINAPI CreateServiceA(SC_HANDLE manager, LPCSTR name, LPCSTR display_name, DWORD access,
                                           DWORD service_type, DWORD start_type, DWORD error_control,
                                           LPCSTR image_path, LPCSTR load_order_group, LPDWORD tag,
                                           LPCSTR dependencies, LPCSTR account, LPCSTR password);
// Starts the service (arguments are passed over); a kernel driver is loaded
// before this returns and the service is then running.
WINBASEAPI BOOL WINAPI StartServiceA(SC_HANDLE service, DWORD argument_count, LPCSTR* arguments);
// SERVICE_CONTROL_STOP and SERVICE_CONTROL_INTERROGATE; other controls are
// ERROR_INVALID_SERVICE_CONTROL. *status receives the state afterwards.
WINBASEAPI BOOL WINAPI ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status);
WINBASEAPI BOOL WINAPI QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status);
// Marks the service for deletion (the handle needs DELETE).
WINBASEAPI BOOL WINAPI DeleteService(SC_HANDLE service);
WINBASEAPI BOOL WINAPI CloseServiceHandle(SC_HANDLE handle);

}  // extern "C"

#define OpenSCManager OpenSCManagerA
#define OpenService OpenServiceA
#define CreateService CreateServiceA
#define StartService StartServiceA

namespace zwin {

// What the kernel host does for the manager: load a driver (an NTSTATUS of
// its load as a Windows error, 0 on success), unload it, and tell whether a
// loaded driver can be unloaded. The kernel host installs it when it is
// loaded; the manager loads the kernel host on the first driver start of a
// process that did not link it.
struct DriverHost {
  DWORD (*load)(const char* service, const char* image);
  void (*unload)(const char* service);
  bool (*can_stop)(const char* service);
};
WINBASEAPI void set_driver_host(const DriverHost* host);

}  // namespace zwin
