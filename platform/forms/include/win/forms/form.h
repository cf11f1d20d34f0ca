#pragma once
// A form: a top-level window (or, for a user control, the face of a control)
// on which controls sit, with the events a form program handles.
//
// - Load fires once per loading: at the first Show, or at Load(); Unload
//   asks QueryUnload (with the unload mode), then fires Unload, then hides
//   the form and marks it unloaded, so the next Show loads it again (its
//   controls keep their values: they are C++ members of the form).
// - The close box and the window menu's Close ask QueryUnload with
//   vbFormControlMenu; Unload() by the program with vbFormCode.
// - Resize fires after every change of the client size, and once when the
//   form is first shown. Paint fires when the form's surface is drawn, after
//   the background and before the graphical controls are drawn over it.
// - With KeyPreview the form's KeyDown sees every key of its controls
//   first; setting the key to 0 swallows it. F1 opens the help file
//   (App::HelpFile) at the HelpContextID of the focused control, or of its
//   container, or of the form, through WinHelp. Enter clicks the Default
//   button and Escape the Cancel button; Alt with a letter clicks the button
//   or check box whose caption has that access key (&).
// - Show(vbModal) runs a nested message loop, with the thread's other
//   top-level windows disabled, until the form is hidden;
//   wait_until_hidden runs such a loop for a form shown modeless.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win/forms/control.h"

namespace zwin::forms {

class MenuBar;
class Menu;

enum UnloadMode : int {
  vbFormControlMenu = 0,  // the close box or the window menu
  vbFormCode = 1,         // Unload by the program
  vbAppWindows = 2,       // the session ends
  vbAppTaskManager = 3,
  vbFormMDIForm = 4,
  vbFormOwner = 5,
};

enum FormWindowState : int { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };
enum ShowStyle : int { vbModeless = 0, vbModal = 1 };
enum FormBorderStyle : int { vbBSNone = 0, vbFixedSingle = 1, vbSizable = 2, vbFixedDialog = 3 };

// Mouse pointers of forms and controls.
enum MousePointerConstants : int {
  vbDefault = 0,
  vbArrow = 1,
  vbCrosshair = 2,
  vbIbeam = 3,
  vbSizeAll = 15,
  vbHourglass = 11,
  vbCustom = 99,
};

// The program's own settings that forms use.
struct ZWINAPI_EXPORT App {
  // The help file F1 opens; empty: F1 opens nothing.
  static std::string HelpFile;
  // The program's title (message boxes).
  static std::string Title;
  // True when another running program of this name and of this ZIVRA_ROOT
  // came first. The first call takes the program's instance lock (a flock
  // of "<name>.instance" in the folder of the COM sockets, held until the
  // process ends) and answers False when it got it.
  static bool PrevInstance(const std::string& name);
  // Ends the process at once with status 0 (nothing more is cleaned up).
  [[noreturn]] static void End();
};

// An input box: the prompt, a text box holding `default_text` and the
// buttons OK and Cancel, titled `title` (the program's title when empty).
// Answers the text on OK or Enter, "" on Cancel or Escape.
ZWINAPI_EXPORT std::string InputBox(const std::string& prompt, const std::string& title = "",
                                    const std::string& default_text = "");

// The screen-wide mouse pointer (vbHourglass while a long step runs);
// vbDefault gives each window its own again.
ZWINAPI_EXPORT void SetScreenMousePointer(int pointer);
ZWINAPI_EXPORT int ScreenMousePointer();

class ZWINAPI_EXPORT Form : public Surface {
 public:
  // A top-level form with a caption and an outer size in twips.
  Form(std::string caption, int width, int height, int border_style = vbSizable);
  // A form that is the face of a control: a child window of `parent`.
  Form(HWND parent, int width, int height);
  ~Form() override;

  HWND hwnd() const { return window_; }

  // Fires Load unless the form is loaded.
  void Load();
  // Shows the form (loading it first); vbModal waits until it is hidden.
  void Show(int style = vbModeless);
  void Hide();
  // Asks QueryUnload and Unload; false when a handler cancelled.
  bool Unload(int mode = vbFormCode);
  bool Loaded() const { return loaded_; }
  bool Visible() const;

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  int WindowState() const;
  void SetWindowState(int state);
  // Outer place and size in twips of the screen.
  void Move(int left, int top, int width = -1, int height = -1);
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  // The client area below the menu bar, in twips.
  int ScaleWidth() const;
  int ScaleHeight() const;
  // Sizes the form so that its client area below the menu bar is `width` x
  // `height` twips (a stored form's designed size): the window grows by its
  // caption, frame and menu bar around it. The place stays.
  void SizeClientArea(int width, int height);
  void SetIcon(HICON icon);
  // The control box: the window menu and the close box of the title bar
  // (with the minimise and maximise boxes, which go with it when it goes).
  bool ControlBox() const;
  void SetControlBox(bool on);

  bool KeyPreview = false;
  // False keeps the form out of the desktop's task list: once shown it is
  // owned by the window that was active (a window manager lists no owned,
  // transient, window); an owner given before is kept.
  bool ShowInTaskbar = true;
  long HelpContextID = 0;
  int MousePointer() const { return pointer_; }
  void SetMousePointer(int pointer);
  // The cursor of vbCustom.
  void SetMouseIcon(HCURSOR cursor);

  // A top-level menu of the menu bar (the bar appears with the first one).
  Menu& AddMenu(const std::string& name, const std::string& caption);
  MenuBar* menu_bar() const { return menu_bar_.get(); }
  // Shows a menu of the form's bar as a pop-up at the mouse and returns
  // once it is closed (an item chosen, Escape, or a click elsewhere); the
  // chosen item's Click has run by then.
  void PopupMenu(Menu& menu);

  // Events.
  std::function<void()> OnLoad;
  std::function<void()> OnActivate;
  std::function<void()> OnDeactivate;
  std::function<void(HDC)> OnPaint;
  std::function<void()> OnResize;
  std::function<void(int& cancel, int unload_mode)> OnQueryUnload;
  std::function<void(int& cancel)> OnUnload;
  std::function<void(int& key, int shift)> OnKeyDown;
  std::function<void(int& key, int shift)> OnKeyUp;
  MouseEvent OnMouseDown;
  MouseEvent OnMouseUp;
  MouseEvent OnMouseMove;
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;

  // Surface
  HWND surface_window() const override { return window_; }
  int origin_y() const override;
  Form& owner_form() override { return *this; }
  long surface_help_context() const override { return HelpContextID; }

  // The keyboard path (called by the forms layer's keyboard hook): true when
  // the key was taken.
  bool preview_key(UINT message, int& key);
  // Gives each control its id for WM_COMMAND.
  int next_control_id() { return next_id_++; }
  // The form of a window (the form's own or one of its descendants).
  static Form* of(HWND window);

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void on_size();
  void on_paint();
  bool on_close();
  bool on_setcursor(HWND under);
  void fire_help();
  bool click_access_key(char letter);
  bool click_default(bool cancel);
  void make_window(HWND parent, DWORD style, const std::string& caption, int width, int height);

  HWND window_ = 0;
  HANDLE token_ = 0;
  bool loaded_ = false;
  bool resized_once_ = false;
  int pointer_ = vbDefault;
  HCURSOR custom_cursor_ = 0;
  int next_id_ = 1000;
  std::unique_ptr<MenuBar> menu_bar_;
};

// Runs a nested message loop until the form is hidden, unloaded or its
// window destroyed, or the thread is asked to quit (the quit message is
// posted again for the outer loop).
ZWINAPI_EXPORT void wait_until_hidden(Form& form);

}  // namespace zwin::forms
