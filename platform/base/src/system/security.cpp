// The process's access token, its privileges and the recorded system
// shutdown.

#include "win/security.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "win/error.h"
#include "win/kernel_object.h"
#include "win/testing.h"

namespace zwin {
namespace {

// Models the privileges of a Windows access token and records shutdown requests instead of
// carrying them out. A token handle carries only its access mask; which privileges are enabled is
// kept in one process-wide TokenState, guarded by its mutex. AdjustTokenPrivileges switches those
// flags, and InitiateSystemShutdownA tests the shutdown flag before it records a request, so that
// privilege has to be enabled first. The test functions read the recorded requests and reset
// requests and flags together.
struct Privilege {
  const char* name;
  DWORD luid;
};

// The privileges an administrator's token holds, with Windows' local ids.
constexpr std::array<Privilege, 6> kPrivileges{{
    {SE_LOAD_DRIVER_NAME, 10},
    {SE_BACKUP_NAME, 17},
    {SE_RESTORE_NAME, 18},
    {SE_SHUTDOWN_NAME, 19},
    {SE_DEBUG_NAME, 20},
    {SE_REMOTE_SHUTDOWN_NAME, 24},
}};

// `enabled` runs parallel to kPrivileges and starts out false: a privilege is held from the
// beginning but must still be switched on.
struct TokenState {
  std::mutex mutex;
  std::array<bool, kPrivileges.size()> enabled{};
  std::vector<ZwinShutdownRequest> shutdowns;
};

// Allocated once and never freed, so it stays usable for calls made while static objects are being
// destroyed.
TokenState& token_state() {
  static auto* state = new TokenState;
  return *state;
}

// The access mask is fixed at opening and tested by AdjustTokenPrivileges. The flags are not
// stored here, so a change made through one handle holds for other tokens too.
class Token : public KernelObject {
 public:
  explicit Token(DWORD access) : access_(access) {}
  DWORD access() const { return access_; }

 private:
  DWORD access_;
};

// Gives the position shared by kPrivileges and `enabled`, or -1 for an id that is not in the
// table.
int privilege_index(const LUID& luid) {
  for (size_t i = 0; i < kPrivileges.size(); ++i)
    if (luid.HighPart == 0 && luid.LowPart == kPrivileges[i].luid) return static_cast<int>(i);
  return -1;
}

// Folds only the ASCII letters, so the result does not depend on the locale.
bool folded_equal(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  // The loop ends with the shorter string; the two match only when both have ended.
  return *a == *b;
}

// The privileges changed, as they were before, into `previous`.
void write_previous(const std::vector<LUID_AND_ATTRIBUTES>& changed, DWORD size, PTOKEN_PRIVILEGES previous,
                    LPDWORD returned) {
  // Room for at least one entry is counted even when nothing changed: with 12-byte entries, none
  // or one needs 16 bytes and two need 28.
  DWORD needed = static_cast<DWORD>(sizeof(DWORD) + std::max<size_t>(changed.size(), 1) * sizeof(LUID_AND_ATTRIBUTES));
  if (returned != nullptr) *returned = needed;
  if (previous == nullptr || size < needed) return;
  previous->PrivilegeCount = static_cast<DWORD>(changed.size());
  for (size_t i = 0; i < changed.size(); ++i) previous->Privileges[i] = changed[i];
}

}  // namespace
}  // namespace zwin

using namespace zwin;

extern "C" BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) {
  if (token == nullptr) return fail(ERROR_INVALID_PARAMETER);
  *token = 0;
  // The value -1 is the pseudo-handle Windows uses for the current process, the one process
  // accepted here.
  if (process != INVALID_HANDLE_VALUE) return fail(ERROR_INVALID_HANDLE);
  HANDLE handle = open_kernel_handle(ZWIN_KIND_TOKEN, std::make_shared<Token>(access));
  if (handle == 0) return FALSE;
  *token = handle;
  return TRUE;
}

extern "C" BOOL WINAPI LookupPrivilegeValueA(LPCSTR system, LPCSTR name, PLUID luid) {
  if (name == nullptr || luid == nullptr) return fail(ERROR_INVALID_PARAMETER);
  // A named system would be another machine; null or an empty name means this one.
  if (system != nullptr && *system != '\0') return fail(RPC_S_SERVER_UNAVAILABLE);
  for (const Privilege& p : kPrivileges) {
    if (folded_equal(p.name, name)) {
      *luid = LUID{p.luid, 0};
      return TRUE;
    }
  }
  return fail(ERROR_NO_SUCH_PRIVILEGE);
}

extern "C" BOOL WINAPI AdjustTokenPrivileges(HANDLE handle, BOOL disable_all, PTOKEN_PRIVILEGES state,
                                             DWORD previous_size, PTOKEN_PRIVILEGES previous,
                                             LPDWORD returned_size) {
  auto token = kernel_object_as<Token>(handle, ZWIN_KIND_TOKEN);
  if (token == nullptr) return FALSE;
  if (!(token->access() & TOKEN_ADJUST_PRIVILEGES)) return fail(ERROR_ACCESS_DENIED);
  // Handing out the previous state is a read, so it needs the query right on top of the adjust
  // right.
  if (previous != nullptr && !(token->access() & TOKEN_QUERY)) return fail(ERROR_ACCESS_DENIED);
  if (!disable_all && state == nullptr) return fail(ERROR_INVALID_PARAMETER);
  TokenState& s = token_state();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<LUID_AND_ATTRIBUTES> changed;
  bool all_assigned = true;
  auto set = [&](size_t index, bool on) {
    // A privilege already in the wanted state is not listed. An entry holds the old attributes, so
    // switching one on records 0, and passing that entry back switches it off again.
    if (s.enabled[index] == on) return;
    changed.push_back({LUID{kPrivileges[index].luid, 0}, s.enabled[index] ? DWORD(SE_PRIVILEGE_ENABLED) : 0});
    s.enabled[index] = on;
  };
  if (disable_all) {
    for (size_t i = 0; i < kPrivileges.size(); ++i) set(i, false);
  } else {
    for (DWORD i = 0; i < state->PrivilegeCount; ++i) {
      int index = privilege_index(state->Privileges[i].Luid);
      // An unknown id does not stop the loop: the remaining entries are still applied and the last
      // error tells of the gap.
      if (index < 0) {
        all_assigned = false;
        continue;
      }
      set(static_cast<size_t>(index), (state->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED) != 0);
    }
  }
  write_previous(changed, previous_size, previous, returned_size);
  // The call returns TRUE in both cases, so the last error is set even on full success; otherwise
  // a stale code could be taken for a partial result.
  SetLastError(all_assigned ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
  return TRUE;
}

extern "C" BOOL WINAPI InitiateSystemShutdownA(LPSTR machine, LPSTR message, DWORD timeout, BOOL force_apps_closed,
                                               BOOL reboot) {
  if (machine != nullptr && *machine != '\0') return fail(RPC_S_SERVER_UNAVAILABLE);
  TokenState& s = token_state();
  std::lock_guard<std::mutex> lock(s.mutex);
  LUID shutdown{};
  // Takes no lock itself, so it may be called while the mutex is held.
  LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &shutdown);
  // The shutdown privilege is in kPrivileges, so the index cannot be -1 here.
  if (!s.enabled[static_cast<size_t>(privilege_index(shutdown))]) return fail(ERROR_PRIVILEGE_NOT_HELD);
  ZwinShutdownRequest request{};
  // snprintf cuts a long message to the field and keeps it terminated; without a message the field
  // stays empty.
  if (message != nullptr) std::snprintf(request.message, sizeof request.message, "%s", message);
  request.timeout = timeout;
  request.force_apps_closed = force_apps_closed;
  request.reboot = reboot;
  s.shutdowns.push_back(request);
  std::fprintf(stderr, "[system] %s of this machine asked (timeout %u s%s%s%s); nothing is shut down here\n",
               reboot ? "restart" : "shutdown", static_cast<unsigned>(timeout),
               force_apps_closed ? ", applications forced closed" : "", request.message[0] ? ", message: " : "",
               request.message);
  return TRUE;
}

extern "C" DWORD zwin_test_shutdown_requests(ZwinShutdownRequest* requests, DWORD capacity) {
  TokenState& s = token_state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Copies as many as fit but returns the full count: with capacity 1 and three recorded, one is
  // copied and 3 returned. A null array just counts.
  for (DWORD i = 0; requests != nullptr && i < capacity && i < s.shutdowns.size(); ++i) requests[i] = s.shutdowns[i];
  return static_cast<DWORD>(s.shutdowns.size());
}

// Switches the privileges off as well, so the next shutdown request fails until its privilege is
// enabled again.
extern "C" void zwin_test_shutdown_clear(void) {
  TokenState& s = token_state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.shutdowns.clear();
  s.enabled.fill(false);
}
