#pragma once
// The form's menu bar: top-level menus with their items, shown as a strip at
// the top of the form's client area. A click on a menu's title drops its
// items down in a window of their own over everything (on an X display an
// override-redirect window); a click on an enabled item closes it and fires
// the item's Click; a click elsewhere or Escape closes it with no choice.
//
// Items of one name form a control array (`mnuZoomFactor(9)`); hidden items
// take no room, disabled ones are grayed and cannot be chosen, checked ones
// show a tick.
//
// An item may carry a shortcut key (Ctrl+S, F1 ...): pressed anywhere on
// the form it runs the item's Click as the choice of the item would, and
// runs nothing while the item or its menu is disabled or hidden; the
// drop-down shows the key's name at the right. A menu can also be shown as
// a pop-up at the mouse (Form::PopupMenu).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"

namespace zwin::forms {

class Form;
class Menu;

class ZWINAPI_EXPORT MenuItem {
 public:
  MenuItem(Menu& menu, std::string name, int index, std::string caption);
  const std::string& Name() const { return name_; }
  int Index() const { return index_; }

  std::string Caption;
  bool Checked = false;
  bool Enabled = true;
  bool Visible = true;
  long HelpContextID = 0;
  // The shortcut: a virtual-key code (0: none) and the shift keys with it
  // (vbCtrlMask, vbShiftMask, vbAltMask).
  int ShortcutKey = 0;
  int ShortcutShift = 0;
  void SetShortcut(int key, int shift = 0) {
    ShortcutKey = key;
    ShortcutShift = shift;
  }
  // The shortcut's name as menus show it ("Ctrl+S", "F1"); "" for none.
  std::string ShortcutText() const;
  std::function<void()> OnClick;

  // What a person's choice of the item does (nothing when disabled).
  void Click();

 private:
  Menu& menu_;
  std::string name_;
  int index_;
};

class ZWINAPI_EXPORT Menu {
 public:
  Menu(Form& form, std::string name, std::string caption) : form_(form), name_(std::move(name)), Caption(std::move(caption)) {}
  const std::string& Name() const { return name_; }
  Form& form() const { return form_; }

  // Adds an item at the end; index -1 for an item outside any array.
  MenuItem& Add(const std::string& name, int index, const std::string& caption);
  // The item of a name and index; nullptr when there is none.
  MenuItem* Item(const std::string& name, int index = -1) const;
  // The items of a control array, in menu order.
  std::vector<MenuItem*> Array(const std::string& name) const;
  const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }

 private:
  Form& form_;
  std::string name_;

 public:
  std::string Caption;
  bool Enabled = true;
  bool Visible = true;

 private:
  std::vector<std::unique_ptr<MenuItem>> items_;
};

class ZWINAPI_EXPORT MenuBar {
 public:
  explicit MenuBar(Form& form);
  ~MenuBar();
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  Menu& add(const std::string& name, const std::string& caption);
  Menu* menu(const std::string& name) const;
  HWND hwnd() const { return bar_; }
  // Height in pixels (0 while no menu is visible).
  int height() const;
  void layout();

  // The title's rectangle in the bar; empty for a hidden menu.
  RECT title_rect(size_t position) const;
  // Drops a menu down (as a click on its title does); its window, or 0.
  HWND open(size_t position);
  // Shows a menu's items at a point of the screen (a pop-up menu), hidden
  // or not in the bar; its window, or 0.
  HWND open_at(size_t position, POINT screen);
  // The item whose shortcut a key is (the key's shift state with it);
  // runs its Click when it may be chosen. True when the key is a shortcut.
  bool run_shortcut(int key, int shift);
  // The position of a menu in the bar, or -1.
  int position_of(const Menu& menu) const;
  // The open drop-down, 0 when none; the rectangle of an item in it.
  HWND drop_down() const { return drop_; }
  RECT item_rect(const MenuItem& item) const;
  void close();

  static LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK DropProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  LRESULT bar_message(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT drop_message(UINT message, WPARAM wparam, LPARAM lparam);
  void paint_bar(HDC dc);
  void paint_drop(HDC dc);
  std::vector<MenuItem*> shown_items() const;
  MenuItem* item_at(POINT client) const;

  Form& form_;
  HWND bar_ = 0;
  HWND drop_ = 0;
  HANDLE token_ = 0;
  size_t open_ = 0;
  std::vector<std::unique_ptr<Menu>> menus_;
};

}  // namespace zwin::forms
