#pragma once
// A private X server for a test, and a second connection that looks at what
// it shows as another client would.

#include <sys/types.h>
#include <xcb/xcb.h>

#include <string>

#include "win/ui/picture.h"
#include "windows.h"

namespace x11test {

// Starts `Xvfb -displayfd N -screen 0 1024x768x24 -nolisten tcp -r -noreset`;
// stops it by its pid when it goes. ok() is false when no server could start.
class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  bool ok() const { return pid_ > 0 && !display_.empty(); }
  const std::string& display() const { return display_; }
  void stop();

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};

// A client of its own on the server.
class Viewer {
 public:
  explicit Viewer(const std::string& display);
  ~Viewer();
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;
  xcb_connection_t* connection() const { return c_; }
  xcb_window_t root() const { return root_; }

  // The top-level X windows (children of the root), bottom first.
  std::vector<xcb_window_t> windows();
  // The one whose WM_NAME is `name`, or 0.
  xcb_window_t find(const std::string& name);
  std::string name(xcb_window_t window);
  Geometry geometry(xcb_window_t window);
  bool mapped(xcb_window_t window);
  bool override_redirect(xcb_window_t window);
  bool exists(xcb_window_t window);
  // The window's pixels as the screen shows them.
  zwin::ui::Picture image(xcb_window_t window);

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
};

// The window's picture as the platform renders it.
zwin::ui::Picture rendered(HWND window);
// How many pixels differ (all when the sizes differ).
size_t differing_pixels(const zwin::ui::Picture& a, const zwin::ui::Picture& b);

}  // namespace x11test
