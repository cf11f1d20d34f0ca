#pragma once
// The base of every control of a form, and the surfaces controls sit on.
//
// A control belongs to one surface (the form, a frame or a picture box) and
// keeps its place and size in twips, relative to that surface. Windowed
// controls are child windows of the surface's window; graphical ones (line
// shapes, filled shapes, images) have no window: the surface draws them, in
// the order they were made, each time it paints.
//
// Events are std::function members named after the event; an empty one is
// an event the form does not handle. A handler may change any control,
// unload its form or run a nested message loop.

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "win/forms/twips.h"
#include "windows.h"

namespace zwin::forms {

class Form;
class Surface;

// Mouse buttons and shift keys as events give them.
enum MouseButtonBits : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };
enum ShiftBits : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };
// Mouse events: button, shift, x and y in twips of the control.
using MouseEvent = std::function<void(int button, int shift, int x, int y)>;

class ZWINAPI_EXPORT Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  // The index in its control array; -1 for a control outside any array.
  int Index() const { return index_; }
  Surface& Container() const { return *surface_; }
  Form& Parent() const;
  // The control's window; 0 for a graphical control.
  HWND hwnd() const { return window_; }

  // Place and size in twips of the container. A negative width or height
  // keeps the present one.
  virtual void Move(int left, int top, int width = -1, int height = -1);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  // Gives the control the keyboard focus; false when it cannot take it.
  bool SetFocus();

  // The help topic F1 opens while the control has the focus (0: its
  // container's).
  long HelpContextID = 0;
  std::string Tag;
  // The pointer over the control's window (the form's pointer constants:
  // vbDefault leaves it to the window), and the cursor of vbCustom.
  int MousePointer() const { return pointer_; }
  void SetMousePointer(int pointer) { pointer_ = pointer; }
  HCURSOR MouseIcon() const { return mouse_icon_; }
  void SetMouseIcon(HCURSOR cursor) { mouse_icon_ = cursor; }
  // Whether Tab stops at the control.
  bool TabStop() const;
  void SetTabStop(bool stop);

  // Keys while the control has the focus, after the form's KeyPreview:
  // KeyDown with the virtual key and shift state, KeyPress with the
  // character. A handler that sets the key to 0 swallows it.
  std::function<void(int& key, int shift)> OnKeyDown;
  std::function<void(int& ascii)> OnKeyPress;
  // The focus came to the control (its window or one inside it, such as
  // an ActiveX control's own) or left it; fired from the message loop once
  // the focus has moved, LostFocus first.
  std::function<void()> OnGotFocus;
  std::function<void()> OnLostFocus;
  // Called by the control's window procedure for a WM_KEYDOWN or WM_CHAR:
  // false when a handler swallowed the key; `key` may have been changed.
  bool fire_key(UINT message, int& key);

  // Called by the surface: a message the control's window sent its parent
  // (WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL). True when handled, with
  // the answer in *result.
  virtual bool on_parent_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  // Keyboard roles: the button Enter or Escape clicks, the access key (the
  // letter after '&' in the caption, lower case) and what pressing it does.
  virtual bool default_button() const { return false; }
  virtual bool cancel_button() const { return false; }
  virtual char access_key() const { return 0; }
  virtual void press() {}
  // A control that holds controls (frame, picture box) is a surface too.
  virtual Surface* as_surface() { return nullptr; }
  // Called by the surface while it paints, for graphical controls.
  virtual void paint(HDC) {}
  // Places the control again (the surface's origin moved).
  void relayout() { apply_rect(); }
  // Pixel rectangle of the control in its surface's client area.
  RECT pixel_rect() const;

 protected:
  friend class Surface;
  Control(Surface& surface, std::string name, int index);
  // Makes the control's window as a child of the surface; a window class of
  // the platform or of the forms layer.
  void create_window(const char* window_class, DWORD style, const char* text, DWORD ex_style = 0);
  // Places the window (or repaints the surface for a graphical control).
  virtual void apply_rect();
  // Repaints what the control covers on its surface.
  void invalidate_surface() const;
  // Fires a mouse event for a message in the control's window (client
  // pixels in lparam).
  void fire_mouse(const MouseEvent& event, WPARAM wparam, LPARAM lparam, int button) const;

  Surface* surface_;
  std::string name_;
  int index_;
  HWND window_ = 0;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  int pointer_ = 0;
  HCURSOR mouse_icon_ = 0;
};

// Where controls sit: the form, a frame or a picture box. It routes its
// children's messages to them and paints its graphical controls.
class ZWINAPI_EXPORT Surface {
 public:
  virtual ~Surface();
  // The window children are made in.
  virtual HWND surface_window() const = 0;
  // Pixels at the top of the window that belong to no control (the form's
  // menu bar): twips coordinates start below them.
  virtual int origin_y() const { return 0; }
  virtual Form& owner_form() = 0;
  // The help topic of the surface itself, for F1 when a child has none.
  virtual long surface_help_context() const { return 0; }

  // Registers a control; the surface does not own it.
  void adopt(Control* control);
  void forget(Control* control);
  const std::vector<Control*>& controls() const { return controls_; }

  // A child's parent message (WM_COMMAND, WM_NOTIFY, scrolls): routed to the
  // control that owns the sending window. True when one handled it.
  bool route(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  // Draws the graphical controls in creation order.
  void paint_graphics(HDC dc);
  Control* control_of(HWND window) const;

 private:
  std::vector<Control*> controls_;
};

// A control array: controls of one kind sharing a name, found by index;
// indexes need not be contiguous. Load makes a new element, Unload removes
// one; the array owns its elements.
template <class T>
class ControlArray {
 public:
  using Maker = std::function<std::unique_ptr<T>(int index)>;
  explicit ControlArray(Maker maker) : maker_(std::move(maker)) {}

  T& Load(int index) {
    for (auto& e : items_) {
      if (e->Index() == index) return *e;
    }
    items_.push_back(maker_(index));
    return *items_.back();
  }
  void Unload(int index) {
    std::erase_if(items_, [&](const std::unique_ptr<T>& e) { return e->Index() == index; });
  }
  // The element of an index; nullptr when there is none.
  T* find(int index) const {
    for (auto& e : items_) {
      if (e->Index() == index) return e.get();
    }
    return nullptr;
  }
  // The element of an index, which must exist (error 340 otherwise, as a
  // std::out_of_range).
  T& operator()(int index) const {
    if (T* e = find(index)) return *e;
    throw std::out_of_range("Control array element '" + std::to_string(index) + "' doesn't exist");
  }
  size_t Count() const { return items_.size(); }
  std::vector<int> indexes() const {
    std::vector<int> out;
    for (auto& e : items_) out.push_back(e->Index());
    return out;
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  Maker maker_;
  std::vector<std::unique_ptr<T>> items_;
};

}  // namespace zwin::forms
