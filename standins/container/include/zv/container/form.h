#pragma once
// A form that sites ActiveX controls, as a host program's form does: named
// sites in order, each a client site (IOleClientSite, IOleInPlaceSite,
// IOleControlSite, and IDispatch for the ambient properties) of one control.
//
// - create: the control is made by ProgID, given its site (before or after
//   its initialisation, as its misc status asks), initialised (InitNew, or
//   Load from a property bag), given the site's rectangle as its extent,
//   connected to an event sink, and shown.
// - Showing: in run mode a control that asks to be active when visible gets
//   its window in place (a child of the form's window); one invisible at run
//   time is not shown; every other control, and every control in design
//   mode, is drawn by the form through IViewObject::Draw at its rectangle.
// - The ambient properties: UserMode is the form's mode, DisplayName the
//   site's name, BackColor and ForeColor the form's colours, Font a font
//   object with the form's font (8.25-point "MS Sans Serif" unless the
//   host changes it before it creates controls). Switching the
//   mode tells every control (OnAmbientPropertyChange with
//   DISPID_AMBIENT_USERMODE) and shows it anew.
// - The extended control (IOleControlSite::GetExtendedControl) answers
//   "Name" (property get or method) with the site's name, "Left", "Top",
//   "Width" and "Height" with its rectangle, and passes every other name to
//   the control.
// - IOleContainer::EnumObjects lists the controls in form order.
// - Events: every event of a control's default source reaches the form's
//   handler with the control's name, the event's name and its arguments in
//   declared order (by-reference arguments write through to the control).
// - remove: the control is deactivated, disconnected, closed and loses its
//   site (OnSetClientSite sees none).
// The form holds a reference on a control across every call into it and
// every event delivery, so a handler that removes the control (or the whole
// form's controls) never frees it under the running call.
// Everything runs on the thread that made the form.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "win/ocx/font.h"
#include "windows.h"
#include "zv/container/form_text.h"

namespace zv::container {

class Site;

// One event as the form's handler receives it.
struct Event {
  std::string control;
  std::string name;  // the event's name in its interface, or "#<id>"
  DISPID id = 0;
  std::span<VARIANT> args;  // declared order; by-reference ones write through
};

// A text-form value as a variant (long VT_I4, double VT_R8, bool VT_BOOL,
// text VT_BSTR; the caller clears it), and a variant as a value (other
// types through their text; false when they have none).
VARIANT variant_of(const Value& value);
bool value_of(const VARIANT& variant, Value& value);

class Form {
 public:
  // A form of the given client size, headless until shown on a display.
  Form(int width, int height);
  // A form that is a child window of `parent`, at its top left corner (a
  // host program's form places one of these where a control goes).
  Form(HWND parent, int width, int height);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  HWND window() const { return window_; }

  // Run mode (TRUE) or design mode.
  void set_user_mode(BOOL run);
  BOOL user_mode() const { return user_mode_; }

  // The form's font, which its controls see as the ambient font.
  CFontHolder& font() { return font_; }

  // Creates a control by ProgID at a rectangle (left, top, width, height);
  // `bag`, when given, is what it loads instead of InitNew. S_OK, or the
  // failure of the step that failed (E_INVALIDARG for a name the form
  // already holds or that is not a valid name), leaving nothing behind.
  HRESULT create(const std::string& name, const std::string& progid, const RECT& rect,
                 const std::vector<Property>* bag = nullptr);
  // Removes a control; FALSE when the form has none of that name.
  BOOL remove(const std::string& name);
  void remove_all();

  // Moves and resizes a site (the control, when in place, follows); FALSE
  // when the form has no such site.
  BOOL move(const std::string& name, const RECT& rect);

  // The control of a site (a new reference), or null.
  IDispatch* control(const std::string& name) const;
  // The extended control of a site (a new reference), or null.
  IDispatch* extended(const std::string& name) const;
  std::vector<std::string> names() const;
  // A site's rectangle in the form; FALSE when there is no such site.
  BOOL rect_of(const std::string& name, RECT* rect) const;

  // The handler of every event of every control.
  void on_event(std::function<void(const Event&)> handler) { handler_ = std::move(handler); }

  // The form as text (each control's ProgID, name, rectangle and property
  // bag), and back. load removes what the form holds only once the whole
  // text has been read; a bad line creates nothing and says which line.
  std::string save_text();
  HRESULT load_text(std::string_view text, std::string* error);

  // A picture of the form with its controls as they show in the mode. A
  // control may change its size while it paints (to its picture's size):
  // the form paints again until the layout stands (at most three times).
  BOOL save_png(const std::string& path);

  // For sites: the form's IOleContainer, and a repaint of a rectangle.
  IOleContainer* container();
  void invalidate(const RECT& rect);
  void deliver(const Event& event);
  void layout_changed() { ++layouts_; }
  const std::vector<Site*>& sites() const { return sites_; }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  class Container;
  void paint(HDC dc);
  void show(Site& site);
  void make_window(HWND parent, DWORD style, int width, int height);

  HWND window_ = 0;
  BOOL user_mode_ = FALSE;
  CFontHolder font_;
  std::vector<Site*> sites_;  // each holds one reference of the form
  std::function<void(const Event&)> handler_;
  Container* container_ = nullptr;
  unsigned layouts_ = 0;
};

}  // namespace zv::container
