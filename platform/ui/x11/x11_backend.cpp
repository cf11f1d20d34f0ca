// The X back end: each visible top-level window is an X window at its screen
// rectangle showing exactly the window's raster; the pointer and keys on
// those windows come back as input. One xcb connection serves the callers
// and the event thread; requests are asynchronous, so presenting costs no
// round trip.

#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "x11_backend.h"

#include "keysym_map.h"
#include "win/ui/queue.h"

namespace zwin::ui::display {
namespace {

// X's request numbers and error codes this back end expects and forgives.
constexpr uint8_t kSetInputFocus = 42;
constexpr uint8_t kBadMatch = 8;
constexpr uint8_t kBadWindow = 3;
// Drawing into a destroyed window fails with this code, while requests that take a window fail
// with kBadWindow; report_error() treats the two alike.
constexpr uint8_t kBadDrawable = 9;

// What the window manager hints say: no decorations of its own.
constexpr uint32_t kMotifDecorationsFlag = 2;

// The X side of one platform window. `shown` holds the state last sent to the server, so update()
// can send only what changed; `made` stays false until the first update() has sent everything.
struct XWindow {
  xcb_window_t id = 0;
  TopLevel shown;
  bool made = false;
};

// How the server wants pixels of the root visual laid out.
struct PixelFormat {
  int bits_per_pixel = 32;
  int scanline_pad = 32;
  bool lsb_first = true;
  uint8_t depth = 24;
};

// Callers and the event thread share the window maps under mutex_ and the marker counts under
// marker_mutex_. Callers' requests go out through c_, while the event thread turns what comes back
// into Host callbacks. Those callbacks run without mutex_ held, so they may call back into methods
// that take it.
class X11Backend final : public Backend {
 public:
  X11Backend(xcb_connection_t* connection, int screen_number, const Host& host)
      : c_(connection), host_(host) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // Steps to the screen that xcb_connect() chose. screen_ points into the connection's setup
    // data and is valid only until the disconnect.
    for (int i = 0; i < screen_number && it.rem > 0; ++i) xcb_screen_next(&it);
    screen_ = it.data;
  }

  ~X11Backend() override {
    // The order matters: the flag must be set before the message arrives, because the event thread
    // tests it then, and the thread must have ended before the connection it reads from is freed.
    stopping_ = true;
    wake_event_thread();
    if (thread_.joinable()) thread_.join();
    xcb_disconnect(c_);
  }

  // Checks the screen's format and starts the event thread; false with the
  // reason.
  bool start(std::string* error) {
    if (!find_format(error)) return false;
    intern_atoms();
    keys_ = KeysymMap(c_);
    // The limit comes in 4-byte units: 65535 units are 262140 bytes.
    uint32_t max_words = xcb_get_maximum_request_length(c_);
    max_request_bytes_ = static_cast<size_t>(max_words) * 4;
    gc_ = xcb_generate_id(c_);
    uint32_t no_exposures = 0;
    xcb_create_gc(c_, gc_, screen_->root, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    // An unmapped window of our own carries the message that ends the event thread.
    waker_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, waker_, screen_->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(c_);
    // Started last, because the loop reads waker_, the atoms and keys_ without a lock.
    thread_ = std::thread([this] { event_loop(); });
    return true;
  }

  void update(const TopLevel& t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lost_.count(t.handle)) return;  // its X window went: it goes on headless
    XWindow& w = windows_[t.handle];
    // The first call creates the window. Until `made` is set, the tests below send the title,
    // owner and visibility even where they equal the defaults in `shown`. Nothing here flushes, so
    // the requests may wait in xcb's buffer until flush().
    if (!w.made) make_window(w, t);
    if (!same_rect(w.shown.rect, t.rect)) configure(w, t.rect);
    if (w.shown.title != t.title || !w.made) set_title(w, t.title);
    if (w.shown.owner != t.owner || !w.made) set_owner(w, t.owner);
    if (w.shown.visible != t.visible || !w.made) {
      if (t.visible) {
        xcb_map_window(c_, w.id);
      } else {
        xcb_unmap_window(c_, w.id);
      }
    }
    w.made = true;
    // Recorded last, since the comparisons above need the previous state.
    w.shown = t;
  }

  void destroy(HWND window) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Done even when no X window is left, so that a new window given the same handle is shown
    // again.
    lost_.erase(window);
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    by_id_.erase(it->second.id);
    // Requests already under way may still fail on this id. Listing it here lets report_error()
    // drop those errors, and with by_id_ cleared, late events find no window.
    gone_.insert(it->second.id);
    xcb_destroy_window(c_, it->second.id);
    windows_.erase(it);
    xcb_flush(c_);
  }

  void restack(const std::vector<HWND>& top_first) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Raising each from the bottom up leaves the first on top, under any
    // window manager (siblings would need a common parent).
    for (auto it = top_first.rbegin(); it != top_first.rend(); ++it) {
      // Handles without an X window are skipped. For the order A, B, C the requests raise C, then
      // B, then A.
      auto w = windows_.find(*it);
      if (w == windows_.end()) continue;
      uint32_t above = XCB_STACK_MODE_ABOVE;
      xcb_configure_window(c_, w->second.id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
  }

  void activate(HWND window) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(window);
    // The server refuses focus to a window that is not viewable, so hidden ones are not tried.
    if (it == windows_.end() || !it->second.shown.visible) return;
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, it->second.id, XCB_CURRENT_TIME);
  }

  void present(HWND window, const Pixels& pixels, const RECT& area) override {
    xcb_window_t id;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = windows_.find(window);
      if (it == windows_.end() || !it->second.shown.visible) return;
      // Only the id is taken under the lock, so converting a large raster does not hold up the
      // event thread. If the window is destroyed meanwhile, the server's error names an id in
      // gone_ and is dropped.
      id = it->second.id;
    }
    const int width = area.right - area.left;
    const size_t row_bytes = padded_row_bytes(width);
    const size_t header = sizeof(xcb_put_image_request_t);
    // Splits the area into strips that fit one request. At 1024 pixels of 32 bits a row takes 4096
    // bytes, so with a limit of 262140 bytes and a 24-byte header 63 rows fit, and 768 rows need
    // 13 requests. The lower bound of 1 keeps the loop below advancing.
    const int rows_per_request =
        std::max<int>(1, static_cast<int>((max_request_bytes_ - header) / std::max<size_t>(row_bytes, 1)));
    for (int y = area.top; y < area.bottom; y += rows_per_request) {
      const int rows = std::min(rows_per_request, static_cast<int>(area.bottom - y));
      convert(pixels, area.left, y, width, rows, row_bytes);
      // xcb has copied or written the data by the time this returns, so the next strip may refill
      // buffer_.
      xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, id, gc_, static_cast<uint16_t>(width),
                    static_cast<uint16_t>(rows), static_cast<int16_t>(area.left), static_cast<int16_t>(y), 0,
                    format_.depth, static_cast<uint32_t>(buffer_.size()), buffer_.data());
    }
  }

  void flush() override { xcb_flush(c_); }

  // Waits until the server has handled every request sent so far and the
  // event thread has passed on every event the server sent before: a marker
  // sent to ourselves comes back behind them.
  void sync() override {
    // The server handles a connection's requests in order, so this reply proves that all earlier
    // ones are done. Only its arrival matters, not its content.
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    std::unique_lock<std::mutex> lock(marker_mutex_);
    // Counting starts at 1, because 0 is the value that wake_event_thread() sends. Holding the
    // lock while sending keeps markers in numerical order when several callers sync at once.
    const uint32_t marker = ++markers_sent_;
    send_marker(marker);
    // The wait releases the lock so that marker_came() can take it. It also ends after five
    // seconds or when the loop has ended. A Host callback must not call sync(): it would block the
    // very thread that has to deliver the marker.
    marker_seen_cv_.wait_for(lock, std::chrono::seconds(5),
                             [&] { return markers_seen_ >= marker || loop_ended_; });
  }

  SIZE screen_size() const override {
    // These are the sizes from connection time; a later resize of the screen does not change them.
    return SIZE{screen_->width_in_pixels, screen_->height_in_pixels};
  }

  xcb_connection_t* connection() const { return c_; }
  xcb_window_t window_id(HWND window) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(window);
    return it == windows_.end() ? 0 : it->second.id;
  }

 private:
  static bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }

  bool find_format(std::string* error) {
    xcb_visualtype_t* visual = nullptr;
    // The masks belong to the root's visual, so every depth is searched for the one with that id.
    for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem > 0; xcb_depth_next(&d)) {
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
        if (v.data->visual_id == screen_->root_visual) visual = v.data;
      }
    }
    if (visual == nullptr || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
      *error = "the screen is not 24-bit true colour";
      return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(c_);
    format_.depth = screen_->root_depth;
    format_.lsb_first = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
      // Depth and storage size differ: pixels of depth 24 may be stored in 32 bits. The server
      // lists the size and row padding for each depth.
      if (f.data->depth != format_.depth) continue;
      format_.bits_per_pixel = f.data->bits_per_pixel;
      format_.scanline_pad = f.data->scanline_pad;
    }
    if (format_.bits_per_pixel != 32 && format_.bits_per_pixel != 24) {
      *error = "the screen's pixels are neither 24 nor 32 bits";
      return false;
    }
    return true;
  }

  xcb_atom_t atom(const char* name) {
    // The 0 asks the server to create the atom if it does not exist yet. Each call waits for a
    // reply, which is why the atoms are fetched once, in start().
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r != nullptr ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(r);
    return a;
  }

  void intern_atoms() {
    wm_protocols_ = atom("WM_PROTOCOLS");
    wm_delete_window_ = atom("WM_DELETE_WINDOW");
    motif_hints_ = atom("_MOTIF_WM_HINTS");
    wake_ = atom("_ZIVRA_WAKE");
  }

  void make_window(XWindow& w, const TopLevel& t) {
    w.id = xcb_generate_id(c_);
    // xcb may hand out the id of a destroyed window again; left in gone_, it would silence real
    // errors about the new window.
    gone_.erase(w.id);
    // The server rejects a window of zero width or height, so an empty rectangle becomes 1x1.
    const int width = std::max<int>(1, t.rect.right - t.rect.left);
    const int height = std::max<int>(1, t.rect.bottom - t.rect.top);
    // No background: the window shows only what we put there, without flicker.
    uint32_t values[] = {XCB_BACK_PIXMAP_NONE, t.undecorated_popup ? 1u : 0u,
                         XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                             XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS |
                             XCB_EVENT_MASK_KEY_RELEASE};
    // The entries in `values` must follow the order of the mask bits from lowest to highest, not
    // the order in which the flags are written. Override-redirect makes the window manager leave
    // popups alone.
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w.id, screen_->root, static_cast<int16_t>(t.rect.left),
                      static_cast<int16_t>(t.rect.top), static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    by_id_[w.id] = t.handle;
    // With this protocol announced, a window manager asks by message when the user closes the
    // window, instead of cutting the connection. handle() receives that message.
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w.id, wm_protocols_, XCB_ATOM_ATOM, 32, 1, &wm_delete_window_);
    if (!t.undecorated_popup) {
      // The platform paints its own caption and frame.
      uint32_t hints[5] = {kMotifDecorationsFlag, 0, 0, 0, 0};
      // The flag in hints[0] marks the decorations word, hints[2], as meaningful, and the 0 there
      // asks for none.
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w.id, motif_hints_, motif_hints_, 32, 5, hints);
    }
    set_position_hints(w.id, t.rect);
  }

  // Asks a window manager to keep the place and size the program chose.
  void set_position_hints(xcb_window_t id, const RECT& r) {
    constexpr uint32_t kUserPosition = 1, kUserSize = 2, kProgramPosition = 4, kProgramSize = 8;
    // The property has a fixed layout of 18 words. Words whose flag is not set in hints[0] are
    // ignored, so they can stay zero.
    uint32_t hints[18] = {};
    hints[0] = kUserPosition | kUserSize | kProgramPosition | kProgramSize;
    hints[1] = static_cast<uint32_t>(r.left);
    hints[2] = static_cast<uint32_t>(r.top);
    hints[3] = static_cast<uint32_t>(r.right - r.left);
    hints[4] = static_cast<uint32_t>(r.bottom - r.top);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
  }

  void configure(XWindow& w, const RECT& r) {
    // The order follows the mask bits: x, y, width, height. A negative position survives the cast,
    // because the server takes the low 16 bits as signed: -10 becomes 0xFFFFFFF6 and is read as
    // -10.
    uint32_t values[] = {static_cast<uint32_t>(r.left), static_cast<uint32_t>(r.top),
                         static_cast<uint32_t>(std::max<int>(1, r.right - r.left)),
                         static_cast<uint32_t>(std::max<int>(1, r.bottom - r.top))};
    xcb_configure_window(c_, w.id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    set_position_hints(w.id, r);
  }

  void set_title(XWindow& w, const std::string& title) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w.id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(title.size()), title.data());
  }

  void set_owner(XWindow& w, HWND owner) {
    auto it = windows_.find(owner);
    // An owner without an X window cannot be named, so any earlier link is removed. For the link
    // to be made, the owner's own update() must come before this one.
    if (owner == 0 || it == windows_.end()) {
      xcb_delete_property(c_, w.id, XCB_ATOM_WM_TRANSIENT_FOR);
      return;
    }
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w.id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        &it->second.id);
  }

  size_t padded_row_bytes(int width) const {
    // Rounds a row up to the server's padding unit. Five pixels of 24 bits are 120 bits; padded to
    // 32 they become 128 bits, or 16 bytes.
    const size_t bits = static_cast<size_t>(width) * format_.bits_per_pixel;
    const size_t pad = static_cast<size_t>(format_.scanline_pad);
    return (bits + pad - 1) / pad * pad / 8;
  }

  // Fills buffer_ with rows of the raster in the server's layout.
  void convert(const Pixels& p, int x, int y, int width, int rows, size_t row_bytes) {
    // The zeros give row padding and the unused byte of 32-bit pixels a defined value. The vector
    // keeps its capacity from call to call.
    buffer_.assign(row_bytes * static_cast<size_t>(rows), 0);
    for (int r = 0; r < rows; ++r) {
      const uint8_t* in = p.rows + static_cast<ptrdiff_t>(y + r) * p.stride + static_cast<ptrdiff_t>(x) * 3;
      uint8_t* out = buffer_.data() + static_cast<size_t>(r) * row_bytes;
      // The raster has three bytes a pixel, blue first, which is already what a server with the
      // low byte first expects, so rows are copied whole. The other cases reverse the colours for
      // a high byte first, add a fourth byte, or both; with the high byte first, the unused byte
      // leads.
      if (format_.bits_per_pixel == 24 && format_.lsb_first) {
        std::memcpy(out, in, static_cast<size_t>(width) * 3);
      } else if (format_.bits_per_pixel == 24) {
        for (int i = 0; i < width; ++i, in += 3, out += 3) {
          out[0] = in[2], out[1] = in[1], out[2] = in[0];
        }
      } else if (format_.lsb_first) {
        for (int i = 0; i < width; ++i, in += 3, out += 4) {
          out[0] = in[0], out[1] = in[1], out[2] = in[2];
        }
      } else {
        for (int i = 0; i < width; ++i, in += 3, out += 4) {
          out[1] = in[2], out[2] = in[1], out[3] = in[0];
        }
      }
    }
  }

  HWND window_of(xcb_window_t id) {
    // The lock ends with this function, so callers hold only the handle when they go on to call
    // the host.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = by_id_.find(id);
    return it == by_id_.end() ? 0 : it->second;
  }

  void send_marker(uint32_t marker) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = waker_;
    e.type = wake_;
    e.data.data32[0] = marker;
    // With an empty event mask the server sends the event to the client that created the window,
    // which is this one. It queues behind events already on their way, and sync() relies on that.
    xcb_send_event(c_, 0, waker_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
  }

  void wake_event_thread() { send_marker(0); }

  void marker_came(uint32_t marker) {
    std::lock_guard<std::mutex> lock(marker_mutex_);
    // The maximum keeps the count from going back, so a wake message carrying 0 satisfies no
    // waiter.
    markers_seen_ = std::max(markers_seen_, marker);
    marker_seen_cv_.notify_all();
  }

  // One line an error. A window of ours that someone else destroyed is
  // forgotten at its first error (the platform window goes on headless),
  // and errors about windows already gone say nothing more.
  void report_error(const xcb_generic_error_t* e) {
    // Focusing a window a window manager has not shown yet is harmless.
    if (e->major_code == kSetInputFocus && e->error_code == kBadMatch) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const bool about_window = e->error_code == kBadWindow || e->error_code == kBadDrawable;
    if (about_window && gone_.count(e->resource_id)) return;
    const char* outcome = "going on";
    auto it = by_id_.find(e->resource_id);
    if (about_window && it != by_id_.end()) {
      // From here on update() ignores the handle instead of making a new X window, until destroy()
      // clears it. windows_ must be erased first, because erasing `it` ends the use of it->second.
      lost_.insert(it->second);
      windows_.erase(it->second);
      by_id_.erase(it);
      gone_.insert(e->resource_id);
      outcome = "the window goes on without the display";
    }
    std::fprintf(stderr, "display: X error %u on request %u (resource 0x%x); %s\n", e->error_code, e->major_code,
                 e->resource_id, outcome);
  }

  void send_input(InputEvent::Kind kind, xcb_window_t id, int16_t x, int16_t y, uint32_t time, UINT key = 0,
                  int button = 0) {
    // Events can still arrive for a window already destroyed. The coordinates passed in are
    // relative to the root, so the host gets screen positions, not positions within the window.
    HWND window = window_of(id);
    if (window == 0) return;  // the window is gone
    InputEvent e;
    e.kind = kind;
    e.window = window;
    e.point = POINT{x, y};
    e.time = time;
    e.key = key;
    e.button = button;
    host_.input(e);
  }

  // Returns false when the loop should end.
  bool handle(const xcb_generic_event_t* ev) {
    // The top bit marks events sent by another client or by ourselves through SendEvent. Without
    // the mask, neither our markers nor a window manager's close message would match a case. Type
    // 0 is an error: requests are sent unchecked, so their errors arrive here.
    switch (ev->response_type & 0x7F) {
      case 0:
        report_error(reinterpret_cast<const xcb_generic_error_t*>(ev));
        break;
      case XCB_EXPOSE: {
        auto e = reinterpret_cast<const xcb_expose_event_t*>(ev);
        if (HWND w = window_of(e->window)) host_.expose(w, RECT{e->x, e->y, e->x + e->width, e->y + e->height});
        break;
      }
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE: {
        auto e = reinterpret_cast<const xcb_button_press_event_t*>(ev);
        if (e->detail != 1 && e->detail != 3) break;  // the left and right buttons only
        auto kind = (ev->response_type & 0x7F) == XCB_BUTTON_PRESS ? InputEvent::kButtonDown : InputEvent::kButtonUp;
        // X numbers the left button 1 and the right 3; the host gets 0 and 1.
        send_input(kind, e->event, e->root_x, e->root_y, e->time, 0, e->detail == 3 ? 1 : 0);
        break;
      }
      case XCB_MOTION_NOTIFY: {
        auto e = reinterpret_cast<const xcb_motion_notify_event_t*>(ev);
        send_input(InputEvent::kMotion, e->event, e->root_x, e->root_y, e->time);
        break;
      }
      case XCB_KEY_PRESS:
      case XCB_KEY_RELEASE: {
        auto e = reinterpret_cast<const xcb_key_press_event_t*>(ev);
        // Zero means the key has no virtual key, and it is dropped.
        UINT vk = keys_.virtual_key(e->detail);
        if (vk == 0) break;
        auto kind = (ev->response_type & 0x7F) == XCB_KEY_PRESS ? InputEvent::kKeyDown : InputEvent::kKeyUp;
        send_input(kind, e->event, e->root_x, e->root_y, e->time, vk);
        break;
      }
      case XCB_CLIENT_MESSAGE: {
        auto e = reinterpret_cast<const xcb_client_message_event_t*>(ev);
        if (e->window == waker_) {
          // Tested before the marker is counted, so once the destructor has set the flag, any
          // message to this window ends the loop.
          if (stopping_) return false;
          marker_came(e->data.data32[0]);
          break;
        }
        if (e->type == wm_protocols_ && e->data.data32[0] == wm_delete_window_) {
          // This only passes on the request; the X window stays until destroy() is called.
          if (HWND w = window_of(e->window)) host_.close(w);
        }
        break;
      }
      case XCB_MAPPING_NOTIFY:
        // The keyboard layout changed, so the table is rebuilt. After start() keys_ is used only
        // on this thread and needs no lock.
        keys_ = KeysymMap(c_);
        break;
      default:
        break;
    }
    return true;
  }

  void event_loop() {
    // xcb returns null once the connection has failed. Each event is allocated by xcb and must be
    // freed, also the one that ends the loop.
    while (xcb_generic_event_t* ev = xcb_wait_for_event(c_)) {
      bool go_on = handle(ev);
      free(ev);
      if (!go_on) return;
    }
    {
      // Releases callers waiting in sync(), since no marker can arrive any more.
      std::lock_guard<std::mutex> lock(marker_mutex_);
      loop_ended_ = true;
      marker_seen_cv_.notify_all();
    }
    if (!stopping_) host_.lost("the connection to the X display was lost");
  }

  xcb_connection_t* c_;
  Host host_;
  xcb_screen_t* screen_ = nullptr;
  PixelFormat format_;
  KeysymMap keys_;
  size_t max_request_bytes_ = 262140;
  xcb_gcontext_t gc_ = 0;
  xcb_window_t waker_ = 0;
  xcb_atom_t wm_protocols_ = 0, wm_delete_window_ = 0, motif_hints_ = 0, wake_ = 0;
  std::vector<uint8_t> buffer_;  // present() runs under the caller's lock
  std::mutex mutex_;
  std::map<HWND, XWindow> windows_;
  // The inverse of windows_. The two change together under mutex_, so each id here has its entry
  // there.
  std::map<xcb_window_t, HWND> by_id_;
  std::set<xcb_window_t> gone_;  // destroyed: their late errors are expected
  std::set<HWND> lost_;          // their X window was destroyed by someone else
  // Atomic because the destructor's thread sets it and the event thread reads it without a lock.
  std::atomic<bool> stopping_{false};
  std::mutex marker_mutex_;
  std::condition_variable marker_seen_cv_;
  uint32_t markers_sent_ = 0, markers_seen_ = 0;
  bool loop_ended_ = false;
  std::thread thread_;
};

const char* connection_error(int code) {
  switch (code) {
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "an extension is missing";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_PARSE_ERR: return "the display name is not valid";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "no such screen";
    default: return "the connection was refused";
  }
}

}  // namespace

// The cast is unchecked: the backend must be one that zwin_x11_open() returned.
xcb_connection_t* x11_connection(Backend& backend) { return static_cast<X11Backend&>(backend).connection(); }
xcb_window_t x11_window(Backend& backend, HWND window) { return static_cast<X11Backend&>(backend).window_id(window); }

}  // namespace zwin::ui::display

using namespace zwin::ui::display;

extern "C" __attribute__((visibility("default"))) Backend* zwin_x11_open(const char* name, const Host* host,
                                                                       std::string* error) {
  // A write to a server that went away must end as a lost connection, not
  // end the process: SIGPIPE is ignored unless the program chose otherwise.
  struct sigaction pipe_action {};
  // Only the default action is replaced; a handler the program installed stays.
  if (::sigaction(SIGPIPE, nullptr, &pipe_action) == 0 && pipe_action.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
  int screen = 0;
  // A null name makes xcb use the DISPLAY variable, and an empty name is treated the same way.
  xcb_connection_t* c = xcb_connect(name != nullptr && *name != '\0' ? name : nullptr, &screen);
  if (int code = xcb_connection_has_error(c)) {
    *error = connection_error(code);
    // xcb_connect() returns an object even on failure, and it still has to be released.
    xcb_disconnect(c);
    return nullptr;
  }
  // The backend now owns the connection, so a failed start() closes it through the destructor. The
  // host is copied and need not outlive this call. On success the caller takes ownership of the
  // backend.
  auto backend = std::make_unique<X11Backend>(c, screen, *host);
  if (!backend->start(error)) return nullptr;
  return backend.release();
}
