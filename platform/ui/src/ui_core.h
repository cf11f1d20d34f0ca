#pragma once
// The core state of the window system: one recursive lock guards every
// window, class and thread record; window procedures, hooks and callbacks
// are always called with it released.

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <set>
#include <string>
#include <vector>

#include <poll.h>
#include <strings.h>

#include "gdi/region.h"
#include "win/system.h"
#include "win/ui/controls.h"
#include "win/ui/gdi.h"
#include "win/ui/paint.h"
#include "win/ui/messages.h"
#include "win/ui/queue.h"
#include "win/ui/window.h"

namespace zwin::ui {

class Surface;

std::recursive_mutex& ui_mutex();
using UiLock = std::unique_lock<std::recursive_mutex>;

// Bumped whenever something that decides what of a window is visible changes
// (position, size, visibility, z-order, parent, clipping styles).
uint64_t layout_generation();
void layout_changed();

// ---- Classes ---------------------------------------------------------------

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int class_extra = 0;
  int window_extra = 0;
  HINSTANCE instance = 0;
  HICON icon = 0;
  HICON small_icon = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  bool global = false;
  bool system = false;
  std::vector<uint8_t> extra;
  int windows = 0;
};

// The class a window of `instance` gets by that name or atom (the instance's
// own, then a global one, then a system one). Caller holds the lock.
std::shared_ptr<WindowClass> find_class(LPCSTR name, HINSTANCE instance);
// Registers a class of the platform itself (controls, dialogs).
ATOM register_system_class(const WNDCLASSEXA& wc);

// ---- Windows ---------------------------------------------------------------

struct ThreadState;

struct ScrollBarState {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int track_pos = 0;
  bool shown = false;
  UINT disabled_arrows = 0;
};

// The dialog manager's record of a dialog window.
struct DialogState {
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  HWND saved_focus = 0;
  HFONT font = 0;
  bool own_font = false;
  int base_x = 6;  // average character width of the dialog's font
  int base_y = 13; // its height
  int resource_id = 0;
  std::string caption;
  int default_id = 0;  // DM_SETDEFID; 0 when none was set
  bool idle_seen = false;
  bool cancel_sent = false;
};

struct Window : std::enable_shared_from_this<Window> {
  HWND handle = 0;
  std::shared_ptr<WindowClass> cls;
  DWORD style = 0;
  DWORD ex_style = 0;
  std::string text;
  UINT_PTR id = 0;
  HINSTANCE instance = 0;
  WNDPROC proc = nullptr;
  LONG_PTR user_data = 0;
  std::vector<uint8_t> extra;
  Window* parent = nullptr;  // the desktop for top-level windows
  HWND owner = 0;
  std::vector<Window*> children;  // z-order, top first
  RECT rect{};                    // in the parent's client coordinates
  RECT restore_rect{};            // a maximised window's rectangle before it was
  RECT client{};                  // in window coordinates
  DWORD thread_id = 0;
  std::weak_ptr<ThreadState> thread;
  bool message_only = false;
  bool destroying = false;
  bool created = false;

  // Painting.
  Region update;  // client coordinates
  bool erase = false;
  bool frame = false;
  bool internal_paint = false;
  bool redraw = true;
  std::shared_ptr<Surface> backing;  // top-level windows: the whole window rect

  // What of the window shows, in its top-level window's coordinates.
  uint64_t visible_generation = 0;
  Region visible_window;
  Region visible_client;

  ScrollBarState hscroll;
  ScrollBarState vscroll;
  std::unique_ptr<DialogState> dialog;
  std::shared_ptr<void> control;  // state of a platform control
  std::map<std::string, HANDLE> props;
  HFONT font = 0;
};

// The live window of a handle, or null (ERROR_INVALID_WINDOW_HANDLE set).
// Caller holds the lock.
Window* window_of(HWND handle);
Window* window_of_quiet(HWND handle);
// The same, kept alive for the caller.
std::shared_ptr<Window> hold_window(HWND handle);
Window* desktop();
HWND desktop_handle();

// Ancestors up to (not including) the desktop.
Window* top_level_of(Window* w);
bool is_top_level(const Window* w);
bool visible_chain(const Window* w);   // WS_VISIBLE on it and its ancestors
bool paintable_chain(const Window* w); // and redraw on

// Rectangles in screen coordinates; client origin within the top-level window.
RECT window_screen_rect(const Window* w);
RECT client_screen_rect(const Window* w);
POINT client_origin_in_top(const Window* w);
POINT window_origin_in_top(const Window* w);

// Ends every window of a thread without messages (the thread is gone).
void drop_thread_windows(DWORD thread_id);

// Sends a message from inside the platform (SendMessageA).
LRESULT send(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
// Sends WM_COMMAND with (id, code, control) to the control's parent.
void notify_parent(HWND control, UINT code);
// Sends WM_NOTIFY with an NMHDR-headed record filled with the control's
// handle, id and the code; the parent's answer.
LRESULT notify_parent_nm(HWND control, NMHDR* header, UINT code);

// ---- Threads ---------------------------------------------------------------

struct Timer {
  HWND window = 0;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;
};

// Input not yet routed: a mouse or key event in screen coordinates.
struct RawInput {
  enum Kind { kMouseMove, kButtonDown, kButtonUp, kKeyDown, kKeyUp } kind = kMouseMove;
  POINT point{};
  bool double_click = false;
  int button = 0;  // 0 the left button, 1 the right one
  UINT key = 0;
};

struct Queued {
  MSG msg{};
  bool raw = false;
  RawInput input;
};

struct SentMessage {
  HWND window = 0;
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<ThreadState> sender;
};

// A file descriptor a thread's wait also wakes for (see zwin_watch_descriptor).
struct WatchedDescriptor {
  int fd = -1;
  HWND window = 0;
  UINT message = 0;
  bool posted = false;  // its message is in the queue, not yet taken
};

struct ThreadState : std::enable_shared_from_this<ThreadState> {
  ThreadState();
  ~ThreadState();
  ThreadState(const ThreadState&) = delete;
  ThreadState& operator=(const ThreadState&) = delete;

  DWORD thread_id = 0;

  // The queue, under its own mutex (taken after the ui lock, never before).
  std::mutex mutex;
  // The thread waits in poll(): on `wake_fd` (an eventfd others write while
  // `waiting` is set) and on the descriptors it watches.
  int wake_fd = -1;
  bool waiting = false;
  std::deque<Queued> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quit_code = 0;
  bool alive = true;

  // Under the ui lock.
  std::vector<Timer> timers;
  UINT_PTR next_timer_id = 0x7FF0;
  HWND focus = 0;
  HWND active = 0;
  HWND capture = 0;
  std::array<uint8_t, 256> keys{};
  std::set<HWND> paint_pending;
  int in_send = 0;
  DWORD message_time = 0;
  POINT message_pos{};
  std::vector<HWND> modal_dialogs;  // innermost last

  // Touched by the thread itself only.
  std::vector<WatchedDescriptor> watched;
  bool watch_held = false;
  std::vector<pollfd> poll_set;
};

// The calling thread's record, made on first use.
std::shared_ptr<ThreadState> current_thread();
// A thread's record when it has one. Caller holds the lock.
std::shared_ptr<ThreadState> thread_state(DWORD thread_id);
// Wakes a thread's loop.
void wake_thread(ThreadState& t);
// The same with the queue's lock held.
void signal_thread(ThreadState& t);
// Waits, as the thread itself and with the queue's lock held by `lock`
// (released meanwhile), until another thread signals it or, with `watched`,
// a descriptor it watches is readable (its message is then posted), at most
// `ms` milliseconds (-1: no limit). False when the time ran out.
// `extra` descriptors wake the wait too (objects a message wait watches);
// with `extra_ready`, what poll found for each of them is written there
// (its revents, 0 when it has nothing), and true when poll answered.
bool block_thread(ThreadState& t, std::unique_lock<std::mutex>& lock, int ms, bool watched,
                  std::span<const int> extra = {}, std::span<short> extra_ready = {}, bool* looked = nullptr);
// Looks without waiting whether a watched descriptor is readable; true when
// that posted a message.
bool poll_watched(ThreadState& t);
// Marks the descriptor whose message the thread just took from its queue.
// Caller holds the queue's lock.
void note_taken(ThreadState& t, const MSG& msg);
// Posts into a thread's queue.
void post_to(ThreadState& t, const Queued& q);

// Handles the sent messages waiting for the calling thread.
void serve_sent_messages(ThreadState& t);

// Timers: milliseconds until the thread's next tick (0: due now; UINT64_MAX:
// no timer) and the due timer's message. Caller holds the lock.
uint64_t next_timer_due(const ThreadState& t);
bool take_due_timer(ThreadState& t, MSG* msg, bool remove);
void kill_window_timers(ThreadState& t, HWND window);
bool timer_exists(const ThreadState& t, HWND window, UINT_PTR id, TIMERPROC proc);
uint64_t tick_now();

// Keyboard hooks: true when a hook swallowed the key message.
bool run_keyboard_hooks(DWORD thread_id, const MSG& msg, bool remove);
// CBT hooks: true when a hook refused the step (HCBT_SETFOCUS: the focus
// stays where it is). Called without the lock.
bool run_cbt_hooks(DWORD thread_id, int code, WPARAM wparam, LPARAM lparam);

// Routes a raw input event to its window (sets msg), sending the hit-test
// and activation messages on the way; false when no window takes it. Called
// without the lock.
bool route_input(ThreadState& t, const RawInput& input, MSG* msg);
// Updates the thread's key state for a key message it takes. Caller holds
// the lock.
void note_key_message(ThreadState& t, const MSG& msg);
// The simulated pointer position.
POINT cursor_position();
void set_cursor_position(POINT p);
// The character a key types with the shift, control and caps-lock states,
// or -1; and a key that types a character (false when none does).
int char_for_key(UINT key, bool shift, bool control, bool caps);
bool key_for_char(unsigned char ch, UINT* key, bool* shift);

// ---- Painting --------------------------------------------------------------

// Marks a window as needing paint or not. Caller holds the lock.
void update_paint_pending(Window* w);
// Brings what of the window shows up to date (visible_window, visible_client).
// Caller holds the lock.
void compute_visible(Window* w);
// Invalidates a rectangle of the client area (null: all) with the usual
// child rule; nothing for a window that does not show. Caller holds the lock.
void invalidate(Window* w, const RECT* rect, bool erase, int children /* -1 rule, 0 none, 1 all */);
void invalidate_frame(Window* w);
// Invalidates the whole window with its frame and children.
void invalidate_all(Window* w);
// The window that should get WM_PAINT next, or 0. Caller holds the lock.
HWND next_paint_window(ThreadState& t);

// ---- Focus -----------------------------------------------------------------

// Moves focus and activation away from a window that goes (destroyed,
// hidden or disabled). Called without the lock.
void release_focus_from(HWND window, bool destroyed);

}  // namespace zwin::ui
