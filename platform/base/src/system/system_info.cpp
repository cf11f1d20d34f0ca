// System folders, process and thread ids, and the version the system sees.

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "string_out.h"
#include "win/error.h"
#include "win/path.h"
#include "win/system.h"
#include "win/testing.h"

namespace {

constexpr char kWindowsDirectory[] = "C:\\WINDOWS";
constexpr char kSystemDirectory[] = "C:\\WINDOWS\\SYSTEM32";

// The Windows the machine is set to be: ZIVRA_WINDOWS, or what a test set.
struct WindowsVersion {
  DWORD major;
  DWORD minor;
  DWORD build;
  DWORD platform;
};
constexpr WindowsVersion kNt{5, 0, 2195, VER_PLATFORM_WIN32_NT};
constexpr WindowsVersion k98{4, 10, 1998, VER_PLATFORM_WIN32_WINDOWS};
constexpr WindowsVersion k95{4, 0, 950, VER_PLATFORM_WIN32_WINDOWS};

std::string& test_setting() {
  static std::string setting;
  return setting;
}

const WindowsVersion& windows_version() {
  const char* setting = !test_setting().empty() ? test_setting().c_str() : std::getenv("ZIVRA_WINDOWS");
  if (setting == nullptr) return kNt;
  if (std::strcmp(setting, "98") == 0) return k98;
  if (std::strcmp(setting, "95") == 0) return k95;
  return kNt;
}

}  // namespace

extern "C" {

void zwin_test_windows(const char* setting) { test_setting() = setting != nullptr ? setting : ""; }

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  zwin::windows_directory_native();
  return zwin::copy_string_out(kWindowsDirectory, buffer, size);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  ::mkdir((zwin::windows_directory_native() + "/SYSTEM32").c_str(), 0755);
  return zwin::copy_string_out(kSystemDirectory, buffer, size);
}

namespace {

// The process id, asked of the kernel once per process: descriptors and
// files note it on every page. A forked child asks again.
std::atomic<pid_t> known_pid{0};

void forget_pid() { known_pid.store(0, std::memory_order_relaxed); }

pid_t process_id() {
  static const bool watching = ::pthread_atfork(nullptr, nullptr, forget_pid) == 0;
  pid_t pid = known_pid.load(std::memory_order_relaxed);
  if (pid == 0 || !watching) {
    pid = ::getpid();
    known_pid.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

}  // namespace

DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(process_id()); }

HANDLE GetCurrentProcess(void) { return INVALID_HANDLE_VALUE; }

namespace {

// The thread's id, asked of the kernel once per thread: a call across
// processes and every message taken compare it. The thread that forks
// asks again in the child, where it has another id.
thread_local pid_t known_tid = 0;

void forget_tid() { known_tid = 0; }

}  // namespace

DWORD GetCurrentThreadId(void) {
  static const bool watching = ::pthread_atfork(nullptr, nullptr, forget_tid) == 0;
  pid_t tid = known_tid;
  if (tid == 0 || !watching) {
    tid = ::gettid();
    known_tid = tid;
  }
  return static_cast<DWORD>(tid);
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (info == nullptr) return zwin::fail(ERROR_NOACCESS);
  DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) return zwin::fail(ERROR_INSUFFICIENT_BUFFER);
  std::memset(info, 0, size);
  info->dwOSVersionInfoSize = size;
  const WindowsVersion& v = windows_version();
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  info->dwPlatformId = v.platform;
  bool nt = v.platform == VER_PLATFORM_WIN32_NT;
  // Windows 95 and 98 carry the version in the build number's high word.
  info->dwBuildNumber = nt ? v.build : (v.major << 24 | v.minor << 16 | v.build);
  if (nt && size == sizeof(OSVERSIONINFOEXA)) reinterpret_cast<LPOSVERSIONINFOEXA>(info)->wProductType = 1;  // workstation
  return TRUE;
}

}  // extern "C"
