// Keyboard and CBT hooks. A hook's handle is a token whose object the hook list
// alone resolves, so a stale or made-up handle is refused.

#include <algorithm>

#include "../ui_core.h"
#include "win/error.h"
#include "win/handles.h"
#include "win/system.h"

namespace zwin::ui {
namespace {

// Keeps hooks in one list, oldest first, guarded by the UI lock. The run functions call only the
// newest hook that fits the kind and thread; older ones get their turn only when a procedure
// passes the event on through CallNextHookEx. Procedures are called after the lock is released, so
// they may install or remove hooks themselves.
struct Hook {
  HHOOK handle = 0;
  int kind = 0;
  HOOKPROC proc = nullptr;
  DWORD thread = 0;  // 0: every thread
};

// Allocated once and not destroyed, so the list stays usable while other statics are torn down at
// exit. Callers hold the UI lock.
std::vector<std::shared_ptr<Hook>>& hooks() {
  static auto* list = new std::vector<std::shared_ptr<Hook>>;
  return *list;
}

// The hooks that apply to a thread, newest first. Caller holds the lock.
std::vector<std::shared_ptr<Hook>> chain_for(DWORD thread, int kind) {
  std::vector<std::shared_ptr<Hook>> out;
  const auto& list = hooks();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if ((*it)->kind == kind && ((*it)->thread == 0 || (*it)->thread == thread)) out.push_back(*it);
  }
  return out;
}

LPARAM key_lparam(const MSG& msg) { return msg.lParam; }

}  // namespace

bool run_keyboard_hooks(DWORD thread_id, const MSG& msg, bool remove) {
  std::shared_ptr<Hook> first;
  {
    UiLock lock(ui_mutex());
    auto chain = chain_for(thread_id, WH_KEYBOARD);
    if (chain.empty()) return false;
    // The shared pointer keeps the Hook record alive if it is unhooked while its procedure is
    // being called.
    first = chain.front();
  }
  LRESULT r = first->proc(remove ? HC_ACTION : HC_NOREMOVE, msg.wParam, key_lparam(msg));
  return r != 0;
}

bool run_cbt_hooks(DWORD thread_id, int code, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<Hook> first;
  {
    UiLock lock(ui_mutex());
    auto chain = chain_for(thread_id, WH_CBT);
    if (chain.empty()) return false;
    first = chain.front();
  }
  return first->proc(code, wparam, lparam) != 0;
}

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE, DWORD thread) {
  if (kind != WH_KEYBOARD && kind != WH_CBT) return zwin::fail(ERROR_INVALID_HOOK_FILTER), 0;
  if (proc == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  auto hook = std::make_shared<Hook>();
  hook->kind = kind;
  hook->proc = proc;
  hook->thread = thread;
  // Registration and insertion share one lock, so no other thread finds the list without the new
  // handle's entry.
  UiLock lock(ui_mutex());
  hook->handle = zwin_handle_register(ZWIN_KIND_POINTER, hook.get());
  if (hook->handle == 0) return zwin::fail(ERROR_NOT_ENOUGH_MEMORY), 0;
  hooks().push_back(hook);
  return hook->handle;
}

BOOL UnhookWindowsHookEx(HHOOK handle) {
  UiLock lock(ui_mutex());
  auto& list = hooks();
  auto it = std::find_if(list.begin(), list.end(), [handle](const auto& h) { return h->handle == handle; });
  if (handle == 0 || it == list.end()) return zwin::fail(ERROR_INVALID_HOOK_HANDLE);
  // The handle is withdrawn first, because erasing the entry may free the Hook that it points to.
  zwin_handle_unregister(handle, ZWIN_KIND_POINTER);
  list.erase(it);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK handle, int code, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<Hook> next;
  {
    UiLock lock(ui_mutex());
    auto& list = hooks();
    auto it = std::find_if(list.begin(), list.end(), [handle](const auto& h) { return h->handle == handle; });
    // A hook that was removed has no place in the list any more, so the chain ends here with 0.
    if (it == list.end()) return 0;
    DWORD thread = GetCurrentThreadId();
    int kind = (*it)->kind;
    // Older hooks sit before it in the list.
    while (it != list.begin()) {
      --it;
      if ((*it)->kind == kind && ((*it)->thread == 0 || (*it)->thread == thread)) {
        next = *it;
        break;
      }
    }
  }
  return next ? next->proc(code, wparam, lparam) : 0;
}

}  // extern "C"
