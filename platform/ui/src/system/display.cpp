// The core's side of a real display: loads the back-end module on demand,
// keeps it told about the top-level windows, sends the pixels drawings
// changed, and turns the user's input into raw input for the windows'
// threads.

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "../display_backend.h"
#include "../dialogs/message_box_window.h"
#include "../display_link.h"
#include "../gdi/surface.h"
#include "../ui_core.h"
#include "win/system.h"
#include "win/testing.h"
#include "win/ui/automation.h"
#include "win/ui/display.h"

namespace zwin::ui {
namespace {

// Connects the window core to a display back end loaded from a separate module. Window changes go
// out through display_note, display_forget and display_activate; drawing only marks rectangles
// through display_damage, and display_flush later presents them from each window's raster. Input
// comes back through the callbacks in kHost, on the back end's thread, and is queued to the thread
// that owns the window. The shared DisplayState is guarded by the ui lock, except for the atomic
// flag that says whether a display is on and the double-click record.
constexpr SIZE kHeadlessScreen{1024, 768};
constexpr int kDoubleClickDistance = 4;

struct DisplayState {
  std::shared_ptr<display::Backend> backend;  // under the ui lock
  // Atomic so that display_on can be asked without the ui lock; code that goes on to use the
  // backend takes the lock and must not rely on this flag alone.
  std::atomic<bool> on{false};
  // One bounding rectangle for each window, collected until display_flush sends it.
  std::map<HWND, RECT> dirty;          // window coordinates
  std::vector<HWND> stacking;          // last sent, top first
  std::set<HWND> mapped;               // shown on the display
  SIZE screen = kHeadlessScreen;
  std::once_flag environment_checked;
  // Double clicks, on the back end's thread only.
  HWND last_press_window = 0;
  int last_press_button = 0;
  POINT last_press{};
  uint32_t last_press_time = 0;
  bool last_was_double = false;
};

DisplayState& state() {
  static DisplayState* s = new DisplayState;
  return *s;
}

RECT size_rect(const Window* w) { return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}; }

bool shown_on_display(const Window* w) {
  // Only top-level windows with a raster have a counterpart on the display; null is accepted, so a
  // failed lookup can be passed straight in.
  return w != nullptr && w->parent == desktop() && !w->message_only && w->backing != nullptr;
}

void add_dirty(HWND window, RECT area) {
  // An empty rectangle must not reach the union below, where its corners would still stretch the
  // box.
  if (rect_empty(area)) return;
  auto [it, fresh] = state().dirty.try_emplace(window, area);
  if (fresh) return;
  RECT& r = it->second;
  // Grows to the box around both: {0,0,10,10} and {50,50,60,60} become {0,0,60,60}, which presents
  // more pixels than changed but keeps one rectangle per window.
  r = RECT{std::min(r.left, area.left), std::min(r.top, area.top), std::max(r.right, area.right),
           std::max(r.bottom, area.bottom)};
}

void restack_if_changed() {
  std::vector<HWND> order;
  for (Window* w : desktop()->children) {
    if (shown_on_display(w) && (w->style & WS_VISIBLE)) order.push_back(w->handle);
  }
  // Called after each noted change, so an unchanged order is not sent again.
  if (order == state().stacking) return;
  state().stacking = order;
  state().backend->restack(order);
}

// ---- Calls from the back end's thread --------------------------------------

bool is_double_click(const display::InputEvent& e) {
  DisplayState& s = state();
  // A press that completed a double click cannot start another: four quick presses in one spot
  // give single, double, single, double. After a press at (100,100), one at (104,97) is near
  // enough and one at (105,100) is not.
  bool dbl = !s.last_was_double && e.window == s.last_press_window && e.button == s.last_press_button &&
             e.time - s.last_press_time <= GetDoubleClickTime() &&
             std::abs(e.point.x - s.last_press.x) <= kDoubleClickDistance &&
             std::abs(e.point.y - s.last_press.y) <= kDoubleClickDistance;
  s.last_press_window = e.window;
  s.last_press_button = e.button;
  s.last_press = e.point;
  s.last_press_time = e.time;
  s.last_was_double = dbl;
  return dbl;
}

void on_input(const display::InputEvent& e) {
  RawInput in;
  switch (e.kind) {
    case display::InputEvent::kMotion: in.kind = RawInput::kMouseMove; break;
    case display::InputEvent::kButtonDown: in.kind = RawInput::kButtonDown; break;
    case display::InputEvent::kButtonUp: in.kind = RawInput::kButtonUp; break;
    case display::InputEvent::kKeyDown: in.kind = RawInput::kKeyDown; break;
    case display::InputEvent::kKeyUp: in.kind = RawInput::kKeyUp; break;
  }
  in.point = e.point;
  in.key = e.key;
  in.button = e.button;
  // Judged before the window is looked up, so each press enters the double-click record even if
  // its window is gone.
  if (e.kind == display::InputEvent::kButtonDown) in.double_click = is_double_click(e);
  std::shared_ptr<ThreadState> t;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(e.window);
    if (w == nullptr) return;  // gone meanwhile
    // Holding the thread's state by shared pointer lets the input be posted after the ui lock is
    // released.
    t = w->thread.lock();
  }
  if (!t) return;
  Queued q;
  q.raw = true;
  q.input = in;
  post_to(*t, q);
}

void on_close(HWND window) {
  // Posted as the system menu's Close command, so the window's own thread handles it in its
  // message loop.
  if (IsWindow(window)) PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void on_expose(HWND window, RECT area) {
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(window);
    if (!display_on() || !shown_on_display(w)) return;
    add_dirty(window, rect_intersect(area, size_rect(w)));
  }
  // Outside the block above, because display_flush takes the ui lock itself.
  display_flush();
}

void on_lost(const char* why) {
  // Only the call that turns the flag off goes on, so a repeated report, or one arriving after
  // zwin_display_close, changes nothing. The backend object stays in state().
  if (!state().on.exchange(false)) return;
  std::fprintf(stderr, "display: %s; the windows go on without it\n", why);
  // Nobody can answer now: boxes and dialogs shown from here on are answered
  // as without a display (a box by its default, logged), never waited on.
  zwin::automation::set_unattended(zwin::automation::Unattended::kCancel);
  zwin_test_message_box_policy(nullptr, nullptr);
  person_answers_dialogs(false);
}

const display::Host kHost{on_input, on_close, on_expose, on_lost};

// ---- Opening ---------------------------------------------------------------

// The module sits next to this library.
std::string module_path() {
  Dl_info info{};
  // Asks the loader which file holds this very function. From "/opt/ui/libui.so" the part up to
  // and including the last slash is kept and the module's name added; without a slash the bare
  // name is left to dlopen's search.
  if (dladdr(reinterpret_cast<void*>(&module_path), &info) == 0 || info.dli_fname == nullptr) {
    return display::kX11Module;
  }
  std::string self = info.dli_fname;
  size_t slash = self.rfind('/');
  return slash == std::string::npos ? display::kX11Module : self.substr(0, slash + 1) + display::kX11Module;
}

std::shared_ptr<display::Backend> load_backend(const char* name, std::string* error) {
  std::string path = module_path();
  // RTLD_NOW makes unresolved symbols fail here, where the error can be reported, and not at a
  // later call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    *error = std::string("cannot load the X back end: ") + (why != nullptr ? why : path.c_str());
    return nullptr;
  }
  // The module stays loaded: its code may still run in a thread being joined.
  auto open = reinterpret_cast<display::OpenFunction>(dlsym(module, display::kOpenSymbol));
  if (open == nullptr) {
    *error = "the X back end has no entry point";
    return nullptr;
  }
  // A null result from the entry point becomes an empty pointer, which zwin_display_open reports
  // with the text in error.
  return std::shared_ptr<display::Backend>(open(name, &kHost, error));
}

// Call with the ui lock held. The desktop has no frame, so its window and client rectangles are
// the same, and it gets a new raster of the new size before the layout is redone.
void resize_desktop(SIZE size) {
  Window* d = desktop();
  state().screen = size;
  d->rect = RECT{0, 0, size.cx, size.cy};
  d->client = d->rect;
  d->backing = Surface::make(size.cx, size.cy, 24);
  layout_changed();
}

// Shows the windows there are already.
void show_existing() {
  // Children are kept top first, so walking backwards announces the lowest window first.
  for (auto it = desktop()->children.rbegin(); it != desktop()->children.rend(); ++it) {
    display_note(*it);
    if (((*it)->style & WS_VISIBLE) && shown_on_display(*it)) add_dirty((*it)->handle, size_rect(*it));
  }
}

}  // namespace

bool display_on() { return state().on.load(std::memory_order_acquire); }

SIZE display_screen_size() {
  UiLock lock(ui_mutex());
  return state().screen;
}

void display_note(Window* w) {
  // Call with the ui lock held, as for the other functions here that take a Window.
  if (!display_on() || !shown_on_display(w)) return;
  display::TopLevel t;
  t.handle = w->handle;
  t.owner = w->owner;
  t.rect = w->rect;
  t.visible = (w->style & WS_VISIBLE) != 0 && !w->destroying;
  // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole value is compared: a
  // popup with only a border still counts as undecorated.
  t.undecorated_popup = (w->style & WS_POPUP) && (w->style & WS_CAPTION) != WS_CAPTION;
  t.title = w->text;
  state().backend->update(t);
  restack_if_changed();
  // A window activated while it was hidden gets the display's focus when it shows.
  bool newly_shown = false;
  if (t.visible) {
    // insert reports true only when the window was not yet mapped, so later changes to a visible
    // window do not take the focus again.
    newly_shown = state().mapped.insert(w->handle).second;
  } else {
    state().mapped.erase(w->handle);
  }
  auto thread = w->thread.lock();
  if (newly_shown && thread && thread->active == w->handle) state().backend->activate(w->handle);
}

void display_forget(Window* w) {
  if (!display_on() || w->parent != desktop()) return;
  state().dirty.erase(w->handle);
  state().mapped.erase(w->handle);
  std::erase(state().stacking, w->handle);
  state().backend->destroy(w->handle);
}

void display_activate(HWND top) {
  if (!display_on()) return;
  Window* w = window_of_quiet(top);
  // A hidden window is passed over here; display_note activates it once it shows.
  if (!shown_on_display(w) || !(w->style & WS_VISIBLE)) return;
  state().backend->activate(top);
}

void display_damage(Window* top, const Region& clip) {
  if (!display_on() || !shown_on_display(top) || clip.empty()) return;
  // Nothing is sent yet: the pixels go out with the next display_flush, so several drawings can
  // share one transfer.
  add_dirty(top->handle, clip.bounds());
}

void display_flush() {
  if (!display_on()) return;
  UiLock lock(ui_mutex());
  DisplayState& s = state();
  // The display may have been closed between the first check and taking the lock.
  if (!s.backend) return;
  std::map<HWND, RECT> dirty;
  // Taking the whole map empties the record at once; rectangles of windows that are hidden or gone
  // are dropped by the loop.
  dirty.swap(s.dirty);
  for (const auto& [handle, area] : dirty) {
    Window* w = window_of_quiet(handle);
    if (!shown_on_display(w) || !(w->style & WS_VISIBLE)) continue;
    const Surface& raster = *w->backing;
    // Points straight into the raster without a copy, so present has to run under the ui lock.
    display::Pixels p{raster.row(0), raster.stride(), raster.width(), raster.height()};
    // The window may have shrunk since the area was marked, so it is cut to the present raster.
    RECT r = rect_intersect(area, RECT{0, 0, raster.width(), raster.height()});
    if (!rect_empty(r)) s.backend->present(handle, p, r);
  }
  s.backend->flush();
}

void display_open_from_environment() {
  // Tried once in the process: a failed open is not repeated by later calls.
  std::call_once(state().environment_checked, [] {
    const char* want = std::getenv("ZIVRA_DISPLAY");
    if (want == nullptr || std::strcmp(want, "x11") != 0 || display_on()) return;
    zwin_display_open(nullptr);
  });
}

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

BOOL zwin_display_open(const char* name) {
  if (display_on()) return TRUE;
  std::string error;
  auto backend = load_backend(name, &error);
  if (!backend) {
    const char* shown = name != nullptr && *name != '\0' ? name : std::getenv("DISPLAY");
    std::fprintf(stderr, "display: cannot open X display \"%s\": %s\n", shown != nullptr ? shown : "",
                 error.c_str());
    return FALSE;
  }
  {
    UiLock lock(ui_mutex());
    DisplayState& s = state();
    s.backend = std::move(backend);
    // Leftovers of an earlier display would mislead the new one: an equal stacking order would not
    // be sent, and a window still listed as mapped would not get the focus.
    s.stacking.clear();
    s.dirty.clear();
    s.mapped.clear();
    resize_desktop(s.backend->screen_size());
    // Set after the backend is in place and before show_existing, because display_note does
    // nothing while the flag is off.
    s.on.store(true, std::memory_order_release);
    show_existing();
  }
  // A person answers now: dialogs wait for them, message boxes and the
  // common dialogs show.
  zwin::automation::set_unattended(zwin::automation::Unattended::kWait);
  zwin_test_message_box_policy(message_box_window, nullptr);
  person_answers_dialogs(true);
  display_flush();
  return TRUE;
}

void zwin_display_close(void) {
  std::shared_ptr<display::Backend> backend;
  {
    UiLock lock(ui_mutex());
    DisplayState& s = state();
    s.on.store(false, std::memory_order_release);
    // Moved out under the lock, so later callers find no backend and a second close has nothing
    // left to undo.
    backend = std::move(s.backend);
    s.dirty.clear();
    s.stacking.clear();
    s.mapped.clear();
    if (backend) resize_desktop(kHeadlessScreen);
  }
  if (backend) {
    zwin::automation::set_unattended(zwin::automation::Unattended::kCancel);
    zwin_test_message_box_policy(nullptr, nullptr);
    person_answers_dialogs(false);
  }
  // Joined without the lock: the back end's thread may be waiting for it.
  backend.reset();
}

BOOL zwin_display_active(void) { return display_on() ? TRUE : FALSE; }

void zwin_display_sync(void) {
  display_flush();
  // The copied pointer keeps the backend alive through sync even if another thread closes the
  // display meanwhile.
  std::shared_ptr<display::Backend> backend;
  {
    UiLock lock(ui_mutex());
    if (display_on()) backend = state().backend;
  }
  // Without the lock: the back end's thread may need it to pass events on.
  if (backend) backend->sync();
}

}  // extern "C"
