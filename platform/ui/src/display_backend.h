#pragma once
// The seam between the window system and a real display. The core tells the
// back end what its top-level windows show (place, visibility, title, owner,
// stacking, activation) and hands it the pixels a drawing changed; the back
// end shows them and reports the user's input through the host. Only plain
// data crosses, so a back end is a module of its own (the X one links xcb;
// nothing headless does).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/ui/types.h"

namespace zwin::ui::display {

// What a top-level window shows; the rectangle is in screen coordinates.
struct TopLevel {
  HWND handle = 0;
  HWND owner = 0;
  RECT rect{};
  bool visible = false;
  bool undecorated_popup = false;  // shown over everything, outside any window manager
  std::string title;
};

// A window's raster: 24-bit rows, blue, green, red, top row first.
struct Pixels {
  const uint8_t* rows = nullptr;
  ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
};

// Input as the user gave it, in screen coordinates.
struct InputEvent {
  enum Kind { kMotion, kButtonDown, kButtonUp, kKeyDown, kKeyUp } kind = kMotion;
  HWND window = 0;  // the top-level window the event came to
  POINT point{};
  UINT key = 0;     // a virtual key
  int button = 0;   // 0 the left button, 1 the right one
  uint32_t time = 0;  // the display's milliseconds
};

// What the core gives a back end. Called from the back end's own thread
// with none of the back end's locks held.
struct Host {
  void (*input)(const InputEvent& event) = nullptr;
  void (*close)(HWND window) = nullptr;  // the user asks a window to close
  void (*expose)(HWND window, RECT area) = nullptr;  // area in window coordinates
  void (*lost)(const char* why) = nullptr;  // the display is gone
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows a window as described (made on first sight).
  virtual void update(const TopLevel& window) = 0;
  virtual void destroy(HWND window) = 0;
  // The visible top-level windows, top first.
  virtual void restack(const std::vector<HWND>& top_first) = 0;
  virtual void activate(HWND window) = 0;
  // Sends an area (window coordinates) of a window's raster.
  virtual void present(HWND window, const Pixels& pixels, const RECT& area) = 0;
  // Sends what is buffered.
  virtual void flush() = 0;
  // Sends what is buffered and waits until the display has handled it.
  virtual void sync() = 0;
  virtual SIZE screen_size() const = 0;
};

// The entry point of a back-end module: a back end on the named display (the
// environment's when empty), or null with the reason in `error`.
using OpenFunction = Backend* (*)(const char* name, const Host* host, std::string* error);
inline constexpr const char* kX11Module = "libzwinx11.so";
inline constexpr const char* kOpenSymbol = "zwin_x11_open";

}  // namespace zwin::ui::display
