// The lock, the window registry, the desktop window and the thread records.

#include "ui_core.h"

#include <atomic>
#include <unordered_map>

#include "gdi/surface.h"
#include "win/error.h"
#include "win/handles.h"
#include "win/system.h"

namespace zwin::ui {

namespace {

// Keeps the window registry, which maps handles and thread ids to records, and answers questions
// about the window tree. The registry owns windows through shared_ptr while tree links are raw
// pointers, so a Window* is good only under the ui lock unless hold_window supplied a reference.
// current_thread makes a thread's record on first use, and a thread_local holder ends it by
// releasing waiting senders and dropping the thread's windows. Messages to parents go out after
// the lock is released.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Windows are owned here, but threads are held weakly: the strong reference sits in the thread's
// own t_holder.
struct Registry {
  std::unordered_map<HWND, std::shared_ptr<Window>> windows;
  std::unordered_map<DWORD, std::weak_ptr<ThreadState>> threads;
  std::shared_ptr<Window> desktop;
};

Registry& registry() {
  // Never destroyed: threads end and windows go during process exit.
  static Registry* r = new Registry;
  return *r;
}

// Starts at 1, so it differs from the visible_generation of 0 that a new Window carries.
std::atomic<uint64_t> g_layout{1};

// Ends the thread's record when the thread ends.
struct ThreadHolder {
  std::shared_ptr<ThreadState> state;
  ~ThreadHolder() {
    if (!state) return;
    std::deque<std::shared_ptr<SentMessage>> pending;
    {
      // The queue is emptied under this thread's mutex and the senders are answered after it is
      // released, so two threads' queue mutexes are never held together here. Once alive is false,
      // post_to discards new messages.
      std::lock_guard<std::mutex> lock(state->mutex);
      state->alive = false;
      pending.swap(state->sent);
      state->posted.clear();
    }
    // Senders waiting on this thread get 0.
    for (auto& m : pending) {
      if (!m->sender) continue;
      std::lock_guard<std::mutex> lock(m->sender->mutex);
      // result is left as it stands, 0 by default; done is set under the sender's mutex, the one
      // signal_thread expects to be held.
      m->done = true;
      signal_thread(*m->sender);
    }
    // Runs with the queue mutex released, since the ui lock must be taken before a queue mutex,
    // never after.
    drop_thread_windows(state->thread_id);
    UiLock lock(ui_mutex());
    registry().threads.erase(state->thread_id);
  }
};

thread_local ThreadHolder t_holder;

}  // namespace

std::recursive_mutex& ui_mutex() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

uint64_t layout_generation() { return g_layout.load(std::memory_order_acquire); }
void layout_changed() { g_layout.fetch_add(1, std::memory_order_acq_rel); }

Window* window_of_quiet(HWND handle) {
  if (handle == 0) return nullptr;
  return zwin::resolve<Window>(handle, ZWIN_KIND_WINDOW);
}

Window* window_of(HWND handle) {
  Window* w = window_of_quiet(handle);
  if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// The reference is taken before the lock is released, so the record stays in memory even if the
// window is destroyed meanwhile. The handle may still stop resolving.
std::shared_ptr<Window> hold_window(HWND handle) {
  UiLock lock(ui_mutex());
  Window* w = window_of(handle);
  return w ? w->shared_from_this() : nullptr;
}

// Made on first call under the lock, which is recursive, so callers that already hold it may come
// here. Its parent stays null, and that is how the coordinate walk recognises it.
Window* desktop() {
  Registry& r = registry();
  UiLock lock(ui_mutex());
  if (!r.desktop) {
    auto d = std::make_shared<Window>();
    d->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_POPUP;
    d->rect = RECT{0, 0, kScreenWidth, kScreenHeight};
    d->client = d->rect;
    d->text = "";
    d->proc = DefWindowProcA;
    d->backing = Surface::make(kScreenWidth, kScreenHeight, 24);
    d->handle = zwin_handle_register(ZWIN_KIND_WINDOW, d.get());
    d->created = true;
    r.windows[d->handle] = d;
    r.desktop = d;
  }
  return r.desktop.get();
}

HWND desktop_handle() { return desktop()->handle; }

void register_window(const std::shared_ptr<Window>& w) { registry().windows[w->handle] = w; }

// The handle stops resolving before the registry's reference goes. Erasing may free the Window, so
// a caller that still needs it must hold its own reference.
void unregister_window(HWND handle) {
  zwin_handle_unregister(handle, ZWIN_KIND_WINDOW);
  registry().windows.erase(handle);
}

bool is_top_level(const Window* w) { return w->parent == desktop(); }

// Also stops at a null parent, so in a subtree detached from the desktop it gives that subtree's
// root.
Window* top_level_of(Window* w) {
  Window* d = desktop();
  if (w == d) return w;
  while (w->parent != nullptr && w->parent != d) w = w->parent;
  return w;
}

bool visible_chain(const Window* w) {
  const Window* d = desktop();
  for (; w != nullptr && w != d; w = w->parent) {
    if (!(w->style & WS_VISIBLE)) return false;
  }
  return true;
}

bool paintable_chain(const Window* w) {
  const Window* d = desktop();
  for (; w != nullptr && w != d; w = w->parent) {
    if (!(w->style & WS_VISIBLE) || !w->redraw) return false;
  }
  return true;
}

// Adds each ancestor's window position and client offset. A child at (10, 20) in a top-level
// window at (100, 50) whose client starts at (4, 23) lands at (114, 93).
RECT window_screen_rect(const Window* w) {
  RECT r = w->rect;
  for (const Window* p = w->parent; p != nullptr; p = p->parent) {
    int dx = p->rect.left + p->client.left;
    int dy = p->rect.top + p->client.top;
    if (p->parent == nullptr) dx = dy = 0;  // the desktop's client is the screen
    r = rect_offset(r, dx, dy);
  }
  return r;
}

RECT client_screen_rect(const Window* w) {
  RECT r = window_screen_rect(w);
  return RECT{r.left + w->client.left, r.top + w->client.top, r.left + w->client.right, r.top + w->client.bottom};
}

POINT window_origin_in_top(const Window* w) {
  Window* top = top_level_of(const_cast<Window*>(w));
  RECT a = window_screen_rect(w);
  RECT t = window_screen_rect(top);
  return POINT{a.left - t.left, a.top - t.top};
}

POINT client_origin_in_top(const Window* w) {
  POINT p = window_origin_in_top(w);
  return POINT{p.x + w->client.left, p.y + w->client.top};
}

std::vector<std::shared_ptr<Window>> windows_of_thread(DWORD thread_id) {
  std::vector<std::shared_ptr<Window>> out;
  for (auto& [handle, w] : registry().windows) {
    if (w->thread_id == thread_id && w.get() != registry().desktop.get()) out.push_back(w);
  }
  return out;
}

void detach_from_tree(Window* w);

// The vector's references keep the records alive while both passes run. All windows are detached
// first; a child whose parent went first still stands in that parent's children, which the second
// pass clears before unregistering.
void drop_thread_windows(DWORD thread_id) {
  UiLock lock(ui_mutex());
  auto windows = windows_of_thread(thread_id);
  for (auto& w : windows) {
    w->destroying = true;
    detach_from_tree(w.get());
  }
  for (auto& w : windows) {
    if (w->cls) --w->cls->windows;
    w->children.clear();
    w->parent = nullptr;
    unregister_window(w->handle);
  }
  layout_changed();
}

// ---- Threads ---------------------------------------------------------------

std::shared_ptr<ThreadState> current_thread() {
  // The strong reference must end up in t_holder, or the registry's weak entry would expire as
  // soon as the caller let go.
  if (t_holder.state) return t_holder.state;
  auto state = std::make_shared<ThreadState>();
  state->thread_id = GetCurrentThreadId();
  {
    UiLock lock(ui_mutex());
    registry().threads[state->thread_id] = state;
  }
  t_holder.state = state;
  return state;
}

// Gives null for an expired entry as well as for an unknown thread.
std::shared_ptr<ThreadState> thread_state(DWORD thread_id) {
  auto it = registry().threads.find(thread_id);
  return it == registry().threads.end() ? nullptr : it->second.lock();
}

void wake_thread(ThreadState& t) {
  std::lock_guard<std::mutex> lock(t.mutex);
  signal_thread(t);
}

void post_to(ThreadState& t, const Queued& q) {
  std::lock_guard<std::mutex> lock(t.mutex);
  if (!t.alive) return;
  t.posted.push_back(q);
  signal_thread(t);
}

// ---- Messages from the platform --------------------------------------------

LRESULT send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return SendMessageA(window, message, wparam, lparam);
}

void notify_parent(HWND control, UINT code) {
  HWND parent = 0;
  UINT_PTR id = 0;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(control);
    if (w == nullptr || w->parent == nullptr || w->parent == desktop()) {
      // A top-level control has no parent window to tell, so its owner gets the command if it has
      // one.
      if (w != nullptr && w->owner != 0) parent = w->owner;
    } else {
      parent = w->parent->handle;
    }
    if (w != nullptr) id = w->id;
  }
  // The id goes in the low word and the code in the high word: id 5 with code 1 gives 0x10005.
  if (parent != 0) SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), static_cast<LPARAM>(control));
}

LRESULT notify_parent_nm(HWND control, NMHDR* header, UINT code) {
  HWND parent = 0;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(control);
    if (w == nullptr) return 0;
    header->hwndFrom = control;
    header->idFrom = w->id;
    header->code = code;
    // Unlike notify_parent, there is no fallback to the owner: a top-level control gets 0 back,
    // with the header already filled in.
    if (w->parent != nullptr && w->parent != desktop()) parent = w->parent->handle;
  }
  if (parent == 0) return 0;
  return SendMessageA(parent, WM_NOTIFY, static_cast<WPARAM>(header->idFrom), reinterpret_cast<LPARAM>(header));
}

}  // namespace zwin::ui
