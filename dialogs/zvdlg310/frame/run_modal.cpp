// Running one of the library's dialog resources modally, with the F1 hook
// installed on the caller's thread for the length of the run.

#include <algorithm>
#include <mutex>
#include <vector>

#include "frame/frame.h"
#include "zcl310.h"

namespace zvdlg {
namespace {

// Bit 31 of a key's flags: the key is going up.
constexpr LPARAM kKeyUp = static_cast<LPARAM>(1) << 31;

// The library's hooks, newest last, with their threads: nested runs stack
// theirs, and the hook procedure hands on what it does not take from the
// newest of its thread.
struct ThreadHook {
  DWORD thread;
  HHOOK hook;
};
std::mutex g_hooksLock;
std::vector<ThreadHook> g_hooks;

HHOOK newest_hook(DWORD thread) {
  std::lock_guard<std::mutex> lock(g_hooksLock);
  for (auto it = g_hooks.rbegin(); it != g_hooks.rend(); ++it) {
    if (it->thread == thread) return it->hook;
  }
  return 0;
}

ZERR boxed(ZERR status) {
  ZDStatusBox(status);
  return status;
}

}  // namespace

ZDDialogRequest* request_of(HWND dialog) {
  return reinterpret_cast<ZDDialogRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

ZERR ZDHookInstall(ZDDialogRequest* request) {
  DWORD thread = 0;
  ZCLGetProcessInfo(nullptr, &thread);
  HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, ZDKeyboardFilterHook, instance(), thread);
  if (hook == 0) return ZERR_GENERAL;
  request->hook = hook;
  std::lock_guard<std::mutex> lock(g_hooksLock);
  g_hooks.push_back({thread, hook});
  return ZERR_OK;
}

ZERR ZDHookRemove(ZDDialogRequest* request) {
  if (request->hook == 0) return ZERR_OK;
  UnhookWindowsHookEx(request->hook);
  {
    std::lock_guard<std::mutex> lock(g_hooksLock);
    std::erase_if(g_hooks, [&](const ThreadHook& h) { return h.hook == request->hook; });
  }
  request->hook = 0;
  return ZERR_OK;
}

ZERR ZDRunModal(ZDDialogRequest* request, HWND parent, DLGPROC procedure, LONG resourceId, LPARAM callerValue) {
  if (!ZCLIsValidDataPtr(request, sizeof *request, ZCL_PTR_READ | ZCL_PTR_WRITE)) return boxed(kNullPointer);
  if (resourceId < 0) return boxed(ZERR_BAD_PARAM);
  if (!ZCLIsValidCodePtr(reinterpret_cast<const void*>(procedure))) return boxed(kCannotMake);
  ZDHookInstall(request);  // a run without help is still a run
  request->resourceId = static_cast<DWORD>(resourceId);
  request->callerValue = callerValue;
  const INT_PTR result = DialogBoxParamA(instance(), MAKEINTRESOURCE(resourceId), parent, procedure,
                                         reinterpret_cast<LPARAM>(request));
  ZDHookRemove(request);
  if (result == -1) return boxed(kCannotRun);
  return static_cast<ZERR>(result);
}

}  // namespace zvdlg

LRESULT CALLBACK ZDKeyboardFilterHook(int code, WPARAM key, LPARAM flags) {
  if (code >= 0 && key == VK_F1 && (flags & zvdlg::kKeyUp) == 0) {
    SendMessageA(GetActiveWindow(), zvdlg::kHelpRequest, 0, 0);
    return 1;
  }
  return CallNextHookEx(zvdlg::newest_hook(GetCurrentThreadId()), code, key, flags);
}
