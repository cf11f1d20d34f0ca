// The test-automation interface: scripts for modal dialogs, input as a user
// gives it, and reading controls back.

#include "win/ui/automation.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>

#include "dialog_internal.h"
#include "win/ui/controls.h"
#include "win/ui/drop_files.h"

namespace zwin::ui {
namespace {

// Drives windows as a user would: raw mouse and key input is queued on the calling thread, and
// settle() pumps messages until none remain, so these calls belong on the thread that owns the
// windows. Scripts queued by on_dialog are taken in order by automation_modal_idle, one at a
// dialog's first idle; without a script, the unattended policy decides whether the dialog waits or
// is cancelled. Scripts and policy share their own mutex, window state uses the UI mutex, and the
// two are not held together. The reading functions mostly query controls with messages.
struct Scripts {
  std::mutex mutex;
  std::deque<automation::DialogScript> queue;
  automation::Unattended policy = automation::Unattended::kCancel;
};

// The object is never deleted, so it stays usable while other static objects are destroyed at
// exit.
Scripts& scripts() {
  static Scripts* s = new Scripts;
  return *s;
}

// Only queues the input. No window sees it until settle() or another message loop runs on this
// thread.
void inject(const RawInput& input) {
  Queued q;
  q.raw = true;
  q.input = input;
  post_to(*current_thread(), q);
}

POINT to_screen(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

// Takes screen coordinates, so callers convert client points with to_screen first.
void mouse(RawInput::Kind kind, POINT screen, bool dbl = false,
           zwin::automation::MouseButton button = zwin::automation::MouseButton::kLeft) {
  RawInput in;
  in.kind = kind;
  in.point = screen;
  in.double_click = dbl;
  in.button = button == zwin::automation::MouseButton::kRight ? 1 : 0;
  inject(in);
}

void key(RawInput::Kind kind, UINT vk) {
  RawInput in;
  in.kind = kind;
  in.key = vk;
  inject(in);
}

// Holds the modifier keys (MK_SHIFT, MK_CONTROL) down while it lives.
class HeldKeys {
 public:
  // Must be constructed before the mouse input it modifies is queued, since the key presses enter
  // the queue here.
  explicit HeldKeys(UINT keys) : keys_(keys) {
    if (keys_ & MK_SHIFT) key(RawInput::kKeyDown, VK_SHIFT);
    if (keys_ & MK_CONTROL) key(RawInput::kKeyDown, VK_CONTROL);
  }
  // Releases in reverse order, then pumps, so that no modifier is still down when the next action
  // starts. With no keys held, nothing was queued and there is nothing to pump.
  ~HeldKeys() {
    if (keys_ & MK_CONTROL) key(RawInput::kKeyUp, VK_CONTROL);
    if (keys_ & MK_SHIFT) key(RawInput::kKeyUp, VK_SHIFT);
    if (keys_ != 0) zwin::automation::settle();
  }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  UINT keys_;
};

std::string class_of(HWND w) {
  char name[64] = {};
  GetClassNameA(w, name, sizeof name);
  return name;
}

bool is_combo(HWND w) { return ::strcasecmp(class_of(w).c_str(), WC_COMBOBOXA) == 0; }

// Removes mnemonic marks as a label shows them: "&Save && exit" becomes "Save & exit". A single
// '&' at the end is dropped.
std::string plain(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

// Depth first: a child comes before its own children, and those before its next sibling. The find
// functions return the first match in this order, which settles duplicates.
void descendants(HWND root, std::vector<HWND>& out) {
  for (HWND c = GetWindow(root, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
    out.push_back(c);
    descendants(c, out);
  }
}

// Gives a window the focus as Tab would.
void focus_like_tab(HWND window) {
  if (GetFocus() == window) return;
  HWND dialog = dialog_of(window);
  // Only a direct child goes through the dialog, which can then also update its default button;
  // deeper controls get the focus directly. The TRUE says that wparam is a window handle and not a
  // direction.
  if (dialog != 0 && dialog != window && GetAncestor(window, GA_PARENT) == dialog) {
    SendMessageA(dialog, WM_NEXTDLGCTL, static_cast<WPARAM>(window), TRUE);
  } else {
    SetFocus(window);
  }
  automation::settle();
}

bool thread_has_timers() {
  auto t = current_thread();
  UiLock lock(ui_mutex());
  return !t->timers.empty();
}

}  // namespace

// Returns true when it acted on the dialog and false when it left it alone. Without a script,
// repeated idles escalate: the first sends a cancel, and a later one ends the dialog by force.
bool automation_modal_idle(HWND dialog) {
  bool first;
  std::string caption;
  int id;
  {
    UiLock lock(ui_mutex());
    DialogState* s = dialog_state(dialog);
    if (s == nullptr) return false;
    first = !s->idle_seen;
    // Marked before the script runs, because the script may pump messages and idle this same
    // dialog again, which must not use up a script meant for the next one.
    s->idle_seen = true;
    caption = s->caption;
    id = s->resource_id;
  }
  if (first) {
    automation::DialogScript script;
    {
      Scripts& sc = scripts();
      std::lock_guard<std::mutex> lock(sc.mutex);
      if (!sc.queue.empty()) {
        // The script is moved out under the lock but runs after it is released: it may call
        // on_dialog or open another dialog, and both lock this non-recursive mutex.
        script = std::move(sc.queue.front());
        sc.queue.pop_front();
      }
    }
    if (script) {
      script(dialog);
      return true;
    }
  }
  {
    Scripts& sc = scripts();
    std::lock_guard<std::mutex> lock(sc.mutex);
    if (sc.policy == automation::Unattended::kWait) return false;
  }
  // A pending timer may still move the dialog along or close it, so the dialog is not cancelled
  // while the thread has one.
  if (thread_has_timers()) return false;
  bool cancel_sent;
  {
    UiLock lock(ui_mutex());
    // The state is looked up again because the mutex was released in between and the dialog may be
    // gone.
    DialogState* s = dialog_state(dialog);
    if (s == nullptr) return false;
    cancel_sent = s->cancel_sent;
    s->cancel_sent = true;
  }
  if (!cancel_sent) {
    std::fprintf(stderr, "Dialog \"%s\" (%d) was not driven: cancelled\n", caption.c_str(), id);
    // Sent as a click on the Cancel button would arrive, so the dialog procedure runs its normal
    // cancel path and can ignore it.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
  } else {
    std::fprintf(stderr, "Dialog \"%s\" (%d) ignored the cancel: ended\n", caption.c_str(), id);
    EndDialog(dialog, IDCANCEL);
  }
  return true;
}

}  // namespace zwin::ui

namespace zwin::automation {

using namespace zwin::ui;

// Each script serves one dialog. If the first script opens a second dialog, that one takes the
// next script in the queue.
void on_dialog(DialogScript script) {
  Scripts& s = scripts();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.queue.push_back(std::move(script));
}

size_t pending_scripts() {
  Scripts& s = scripts();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.queue.size();
}

void clear_scripts() {
  Scripts& s = scripts();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.queue.clear();
}

// Takes effect at the next idle, even for a dialog already open, since the policy is read afresh
// each time.
void set_unattended(Unattended policy) {
  Scripts& s = scripts();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.policy = policy;
}

// Considers only visible top-level windows of the calling thread. Handles are gathered under the
// mutex, and each is checked under a new lock; a window with no dialog state is passed over.
HWND find_dialog(int resource_id) {
  std::vector<HWND> tops;
  {
    UiLock lock(ui_mutex());
    DWORD me = GetCurrentThreadId();
    for (Window* w : desktop()->children) {
      if (w->thread_id == me && (w->style & WS_VISIBLE)) tops.push_back(w->handle);
    }
  }
  for (HWND h : tops) {
    UiLock lock(ui_mutex());
    DialogState* s = dialog_state(h);
    if (s != nullptr && s->resource_id == resource_id) return h;
  }
  return 0;
}

// The caption must match exactly, including case and any '&'. The dialog test runs after the mutex
// is released.
HWND find_dialog(std::string_view caption) {
  std::vector<HWND> tops;
  {
    UiLock lock(ui_mutex());
    DWORD me = GetCurrentThreadId();
    for (Window* w : desktop()->children) {
      if (w->thread_id == me && (w->style & WS_VISIBLE) && w->text == caption) tops.push_back(w->handle);
    }
  }
  for (HWND h : tops) {
    if (is_dialog(h)) return h;
  }
  return 0;
}

int dialog_resource_id(HWND dialog) {
  UiLock lock(ui_mutex());
  DialogState* s = dialog_state(dialog);
  return s != nullptr ? s->resource_id : 0;
}

// Searches every depth, so controls inside nested child windows are found too. Returns 0 when no
// control has the id.
HWND find_control(HWND root, int id) {
  std::vector<HWND> all;
  descendants(root, all);
  for (HWND h : all) {
    if (GetDlgCtrlID(h) == id) return h;
  }
  return 0;
}

// The index counts matches from zero. It is decremented only when the class matches, because &&
// stops earlier otherwise: with index 1 the first match lowers it to 0 and the second is returned.
HWND find_by_class(HWND root, std::string_view class_name, int index) {
  std::vector<HWND> all;
  descendants(root, all);
  for (HWND h : all) {
    if (::strcasecmp(class_of(h).c_str(), std::string(class_name).c_str()) == 0 && index-- == 0) return h;
  }
  return 0;
}

HWND find_by_text(HWND root, std::string_view wanted) {
  std::vector<HWND> all;
  descendants(root, all);
  // Marks are stripped from both sides, so "OK" finds a button labelled "&OK" and the other way
  // round.
  std::string want = plain(wanted);
  for (HWND h : all) {
    if (plain(text(h)) == want) return h;
  }
  return 0;
}

void settle() {
  MSG msg;
  // The limit ends the loop when handlers keep posting new messages, which would otherwise never
  // let it return.
  for (int guard = 0; guard < 200000; ++guard) {
    if (!PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) return;
    if (msg.message == WM_QUIT) {
      // The quit message has been removed from the queue, so it is posted again for the outer
      // message loop. Returning at once is needed, or the next round would fetch it again.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    HWND dialog = dialog_of(msg.hwnd);
    // Dialog messages get keyboard navigation first, so Tab, Enter and Escape act as in a modal
    // loop; only what the dialog does not consume is translated and dispatched.
    if (dialog == 0 || !IsDialogMessageA(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  std::fprintf(stderr, "settle: messages keep coming; stopped\n");
}

// Press and release are pumped separately, so the window has finished handling the press, such as
// taking the capture, before the release is queued.
void click_at(HWND window, POINT client, MouseButton button, UINT keys) {
  POINT p = to_screen(window, client);
  HeldKeys held(keys);
  mouse(RawInput::kMouseMove, p);
  mouse(RawInput::kButtonDown, p, false, button);
  settle();
  mouse(RawInput::kButtonUp, p, false, button);
  settle();
}

// Leaves the button down on return, to be ended by mouse_up. The modifier keys are released on
// return, so each call of such a sequence must pass them again.
void mouse_down(HWND window, POINT client, MouseButton button, UINT keys) {
  POINT p = to_screen(window, client);
  HeldKeys held(keys);
  mouse(RawInput::kMouseMove, p);
  mouse(RawInput::kButtonDown, p, false, button);
  settle();
}

void mouse_move(HWND window, POINT client, UINT keys) {
  HeldKeys held(keys);
  mouse(RawInput::kMouseMove, to_screen(window, client));
  settle();
}

void mouse_up(HWND window, POINT client, MouseButton button, UINT keys) {
  POINT p = to_screen(window, client);
  HeldKeys held(keys);
  mouse(RawInput::kMouseMove, p);
  mouse(RawInput::kButtonUp, p, false, button);
  settle();
}

// Returns false for a window that does not accept files, as a real drop would be refused there.
// The name pointers borrow from the caller's strings, which outlive their use here.
bool drop_files(HWND window, const std::vector<std::string>& files, POINT client) {
  if (!IsWindow(window) || (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) == 0) return false;
  std::vector<const char*> names;
  for (const std::string& f : files) names.push_back(f.c_str());
  HDROP drop = zwin::ui::make_drop(names.data(), names.size(), client);
  if (drop == 0) return false;
  // Once posted, the drop belongs to the receiver, which ends it with DragFinish. Only a failed
  // post leaves it to be released here.
  if (!PostMessageA(window, WM_DROPFILES, static_cast<WPARAM>(drop), 0)) {
    DragFinish(drop);
    return false;
  }
  settle();
  return true;
}

void click(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  click_at(window, POINT{r.right / 2, r.bottom / 2});
}

void double_click_at(HWND window, POINT client, MouseButton button, UINT keys) {
  POINT p = to_screen(window, client);
  HeldKeys held(keys);
  mouse(RawInput::kMouseMove, p);
  mouse(RawInput::kButtonDown, p, false, button);
  mouse(RawInput::kButtonUp, p, false, button);
  settle();
  // Only the second press carries the double-click mark; the first press and release are a
  // complete click that the window has already handled.
  mouse(RawInput::kButtonDown, p, true, button);
  mouse(RawInput::kButtonUp, p, false, button);
  settle();
}

void double_click(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  double_click_at(window, POINT{r.right / 2, r.bottom / 2});
}

void drag(HWND window, POINT from, POINT to, MouseButton button, UINT keys) {
  POINT a = to_screen(window, from), b = to_screen(window, to);
  HeldKeys held(keys);
  mouse(RawInput::kMouseMove, a);
  mouse(RawInput::kButtonDown, a, false, button);
  settle();
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    // Multiplying before dividing makes the last step land exactly on the target: from 0 to 100
    // the steps are 12, 25, 37 and so on up to 100. Each step is pumped so the window sees the
    // movement in between.
    mouse(RawInput::kMouseMove, POINT{a.x + (b.x - a.x) * i / kSteps, a.y + (b.y - a.y) * i / kSteps});
    settle();
  }
  mouse(RawInput::kButtonUp, b, false, button);
  settle();
}

void key_down(UINT vk) {
  key(RawInput::kKeyDown, vk);
  settle();
}

void key_up(UINT vk) {
  key(RawInput::kKeyUp, vk);
  settle();
}

// Modifiers go down before the key and come up after it in reverse order. Everything is queued
// first and pumped once.
void press_key(UINT vk, bool shift, bool control, bool alt) {
  if (shift) key(RawInput::kKeyDown, VK_SHIFT);
  if (control) key(RawInput::kKeyDown, VK_CONTROL);
  if (alt) key(RawInput::kKeyDown, VK_MENU);
  key(RawInput::kKeyDown, vk);
  key(RawInput::kKeyUp, vk);
  if (alt) key(RawInput::kKeyUp, VK_MENU);
  if (control) key(RawInput::kKeyUp, VK_CONTROL);
  if (shift) key(RawInput::kKeyUp, VK_SHIFT);
  settle();
}

// The focus is set once, and each character goes to whatever holds the focus at that moment. If a
// character moves the focus, the rest follow it.
void type(HWND window, std::string_view chars) {
  focus_like_tab(window);
  for (char c : chars) {
    UINT vk;
    bool shift;
    if (key_for_char(static_cast<unsigned char>(c), &vk, &shift)) {
      if (shift) key(RawInput::kKeyDown, VK_SHIFT);
      key(RawInput::kKeyDown, vk);
      key(RawInput::kKeyUp, vk);
      if (shift) key(RawInput::kKeyUp, VK_SHIFT);
    } else {
      // A character no key types arrives as the character alone.
      HWND focus = GetFocus();
      // The unsigned cast keeps characters above 127 from being sign-extended into a huge value.
      // The 1 is the repeat count.
      if (focus != 0) PostMessageA(focus, WM_CHAR, static_cast<unsigned char>(c), 1);
    }
    settle();
  }
}

void tab_away(HWND window) {
  focus_like_tab(window);
  press_key(VK_TAB);
}

// Chooses the item with a real click, so the control sends its usual notifications. Returns false
// for a hidden or disabled control or an index out of range; true means the item was clicked, not
// that the selection was read back.
bool select_index(HWND control, int index) {
  if (!IsWindow(control) || !IsWindowVisible(control) || !IsWindowEnabled(control)) return false;
  HWND list = control;
  if (is_combo(control)) {
    int count = static_cast<int>(SendMessageA(control, CB_GETCOUNT, 0, 0));
    if (index < 0 || index >= count) return false;
    // Open the list with the arrow at the right, then click the item.
    RECT r{};
    GetClientRect(control, &r);
    // Clicks only when the list is closed, since a click on an open combo box would close it.
    if (!SendMessageA(control, CB_GETDROPPEDSTATE, 0, 0)) click_at(control, POINT{r.right - 8, r.bottom / 2});
    // The drop-down is a separate window whose handle the combo box keeps as a property. From here
    // on it is handled as a list box.
    list = static_cast<HWND>(GetPropA(control, "ZwinComboList"));
    if (list == 0 || !IsWindowVisible(list)) return false;
  } else {
    int count = static_cast<int>(SendMessageA(control, LB_GETCOUNT, 0, 0));
    if (index < 0 || index >= count) return false;
  }
  RECT item{};
  // Scroll the item into view as a user would.
  RECT client{};
  GetClientRect(list, &client);
  SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  if (item.top < 0 || item.bottom > client.bottom) {
    SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    // Scrolling moved the item, so its rectangle must be read again: an item at 100 to 120 in a
    // list 60 high may now lie at 0 to 20.
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
  click_at(list, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  return true;
}

bool select(HWND control, std::string_view item_text) {
  std::string t(item_text);
  UINT find = is_combo(control) ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT;
  // The -1 starts the search at the first item. The match covers the whole text but ignores case,
  // and a negative result means nothing was found.
  LRESULT index = SendMessageA(control, find, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(t.c_str()));
  if (index < 0) return false;
  return select_index(control, static_cast<int>(index));
}

void drag_trackbar(HWND trackbar, int position) {
  RECT thumb{}, channel{};
  SendMessageA(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageA(trackbar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  int min = static_cast<int>(SendMessageA(trackbar, TBM_GETRANGEMIN, 0, 0));
  int max = static_cast<int>(SendMessageA(trackbar, TBM_GETRANGEMAX, 0, 0));
  bool vertical = (GetWindowLongA(trackbar, GWL_STYLE) & TBS_VERT) != 0;
  POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  POINT to = from;
  // An empty range would otherwise divide by zero below.
  int span = std::max(max - min, 1);
  position = std::clamp(position, min, max);
  if (vertical) {
    int len = channel.bottom - channel.top;
    to.y = channel.top + static_cast<int>(static_cast<int64_t>(position - min) * len / span);
  } else {
    int len = channel.right - channel.left;
    // Maps the value onto the channel: for a range of 0 to 10 and a channel from 20 to 220,
    // position 5 gives 20 + 5 * 200 / 10 = 120. The 64-bit product avoids overflow on large
    // ranges.
    to.x = channel.left + static_cast<int>(static_cast<int64_t>(position - min) * len / span);
  }
  drag(trackbar, from, to);
}

std::string text(HWND window) {
  int n = GetWindowTextLengthA(window);
  // One byte more than the length leaves room for the terminator, and the string is then cut to
  // what was really copied.
  std::string s(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
  int got = GetWindowTextA(window, s.data(), static_cast<int>(s.size()));
  s.resize(static_cast<size_t>(std::max(got, 0)));
  return s;
}

int check(HWND button) { return static_cast<int>(SendMessageA(button, BM_GETCHECK, 0, 0)); }
bool enabled(HWND window) { return IsWindowEnabled(window) != FALSE; }
bool visible(HWND window) { return IsWindowVisible(window) != FALSE; }
bool focused(HWND window) { return GetFocus() == window; }

int selection(HWND control) {
  return static_cast<int>(SendMessageA(control, is_combo(control) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
}

std::vector<int> selections(HWND list) {
  int n = static_cast<int>(SendMessageA(list, LB_GETSELCOUNT, 0, 0));
  // A single-selection list answers the count with an error, which is negative, so it yields an
  // empty result like a list with nothing selected.
  if (n <= 0) return {};
  std::vector<int> out(static_cast<size_t>(n));
  int got = static_cast<int>(SendMessageA(list, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(out.data())));
  out.resize(static_cast<size_t>(std::max(got, 0)));
  return out;
}

std::vector<std::string> items(HWND control) {
  bool combo = is_combo(control);
  int n = static_cast<int>(SendMessageA(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    int len = static_cast<int>(SendMessageA(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
    // The control writes a terminator after the text, so the buffer has one extra byte that the
    // resize below removes.
    std::string s(static_cast<size_t>(std::max(len, 0)) + 1, '\0');
    SendMessageA(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(std::max(len, 0)));
    out.push_back(s);
  }
  return out;
}

// The class decides which message to send. For a tab control the position is the selected tab's
// index; a class not listed gives 0, which is also a valid position elsewhere.
int position(HWND control) {
  std::string cls = class_of(control);
  auto is = [&](const char* name) { return ::strcasecmp(cls.c_str(), name) == 0; };
  if (is(TRACKBAR_CLASSA)) return static_cast<int>(SendMessageA(control, TBM_GETPOS, 0, 0));
  if (is(UPDOWN_CLASSA)) return static_cast<int>(SendMessageA(control, UDM_GETPOS32, 0, 0));
  if (is(PROGRESS_CLASSA)) return static_cast<int>(SendMessageA(control, PBM_GETPOS, 0, 0));
  if (is(WC_TABCONTROLA)) return static_cast<int>(SendMessageA(control, TCM_GETCURSEL, 0, 0));
  if (is(WC_SCROLLBARA)) return static_cast<int>(SendMessageA(control, SBM_GETPOS, 0, 0));
  return 0;
}

}  // namespace zwin::automation
