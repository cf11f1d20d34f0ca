#pragma once
// The test-automation interface: find dialogs and controls, act on them as a
// user would (the input goes through the thread's queue, is routed to the
// window under the pointer or to the focus, and passes the keyboard hooks
// and the dialog manager), and read their state back. Also the policies that
// answer the common dialogs, and the record of help calls.
//
// A modal dialog is driven by a script queued before it starts: when its
// loop first runs out of messages, the dialog runs the next script, which
// acts on it and usually ends it (clicking OK or Cancel). Scripts run in
// the dialog's thread inside its modal loop, so a dialog that a script opens
// runs the script after it. Acting functions return once the thread has no
// messages left to take.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win/ui/types.h"

namespace zwin::automation {

// ---- Scripts for modal dialogs ---------------------------------------------

using DialogScript = std::function<void(HWND dialog)>;
// Queues a script for the next modal dialog of this thread.
WINUSERAPI void on_dialog(DialogScript script);
WINUSERAPI size_t pending_scripts();
WINUSERAPI void clear_scripts();

// What a modal dialog does when no script is queued for it and nothing can
// reach it (no timer of its thread runs): kCancel (the default) sends it
// IDCANCEL, kWait keeps waiting as a real dialog would.
enum class Unattended { kCancel, kWait };
WINUSERAPI void set_unattended(Unattended policy);

// ---- Finding ---------------------------------------------------------------

// The newest visible dialog of the thread made from the template id (or
// with that caption); 0 when none.
WINUSERAPI HWND find_dialog(int resource_id);
WINUSERAPI HWND find_dialog(std::string_view caption);
// The template id of a dialog made from a template with an integer id, else 0.
WINUSERAPI int dialog_resource_id(HWND dialog);
// A descendant by control id, by class name (the n-th, depth first) or by
// text (a '&' in the control's text is ignored).
WINUSERAPI HWND find_control(HWND root, int id);
WINUSERAPI HWND find_by_class(HWND root, std::string_view class_name, int index = 0);
WINUSERAPI HWND find_by_text(HWND root, std::string_view text);

// ---- Acting ----------------------------------------------------------------

// The mouse: either button, with modifier keys (MK_SHIFT, MK_CONTROL) held
// down around each action. Points are client points of `window`; the
// pointer goes where a user would move it (so the cursor clip and the
// mouse capture apply).
enum class MouseButton { kLeft, kRight };

// A click at the window's centre (or at a point of its client area).
WINUSERAPI void click(HWND window);
WINUSERAPI void click_at(HWND window, POINT client, MouseButton button = MouseButton::kLeft, UINT keys = 0);
WINUSERAPI void double_click(HWND window);
WINUSERAPI void double_click_at(HWND window, POINT client, MouseButton button = MouseButton::kLeft,
                                UINT keys = 0);
// Presses the button at `from`, moves to `to` in steps and releases it.
WINUSERAPI void drag(HWND window, POINT from, POINT to, MouseButton button = MouseButton::kLeft, UINT keys = 0);
// One step of a gesture each: press, move, release.
WINUSERAPI void mouse_down(HWND window, POINT client, MouseButton button = MouseButton::kLeft, UINT keys = 0);
WINUSERAPI void mouse_move(HWND window, POINT client, UINT keys = 0);
WINUSERAPI void mouse_up(HWND window, POINT client, MouseButton button = MouseButton::kLeft, UINT keys = 0);
// Drops files on the window at a client point, as a user drags them there
// from a file manager: when the window accepts files (WS_EX_ACCEPTFILES)
// WM_DROPFILES is posted with a new drop handle, which the receiver releases
// with DragFinish, and the thread's messages are taken. false when the
// window does not accept files.
WINUSERAPI bool drop_files(HWND window, const std::vector<std::string>& files, POINT client);
// Gives the window the focus as Tab does (a dialog's edit box then has its
// text selected, so the typing replaces it; a window that has the focus
// already keeps its caret) and types the characters; '\n' presses Enter,
// '\t' Tab, '\b' Backspace.
WINUSERAPI void type(HWND window, std::string_view text);
// Presses and releases a key for the focus, with the modifiers held.
WINUSERAPI void press_key(UINT key, bool shift = false, bool control = false, bool alt = false);
WINUSERAPI void key_down(UINT key);
WINUSERAPI void key_up(UINT key);
// Gives the control the focus and presses Tab.
WINUSERAPI void tab_away(HWND window);
// Chooses an item of a list box or combo box by its text or index as a user
// would (a combo box is dropped down and the item clicked); false when no
// such item is there or it cannot be shown.
WINUSERAPI bool select(HWND list_or_combo, std::string_view text);
WINUSERAPI bool select_index(HWND list_or_combo, int index);
// Drags a trackbar's thumb to a position.
WINUSERAPI void drag_trackbar(HWND trackbar, int position);
// Takes and dispatches the thread's messages until none is left (dialog
// keys through the dialog manager of the message's dialog).
WINUSERAPI void settle();

// ---- Reading ---------------------------------------------------------------

WINUSERAPI std::string text(HWND window);
// BM_GETCHECK of a button.
WINUSERAPI int check(HWND button);
WINUSERAPI bool enabled(HWND window);
WINUSERAPI bool visible(HWND window);
WINUSERAPI bool focused(HWND window);
// The current selection of a list box or combo box (-1 when none).
WINUSERAPI int selection(HWND list_or_combo);
// The selected items of a multiple-selection list box.
WINUSERAPI std::vector<int> selections(HWND list);
WINUSERAPI std::vector<std::string> items(HWND list_or_combo);
// The position of a trackbar, up-down, progress bar, scroll bar or tab control.
WINUSERAPI int position(HWND control);

// ---- Common dialogs and help -----------------------------------------------

struct FileDialogRequest {
  bool save = false;
  HWND owner = 0;
  std::string title;
  std::string initial_dir;  // as given (empty when none)
  std::string file;         // the proposed name in the caller's buffer
  std::string default_ext;
  DWORD flags = 0;
  DWORD filter_index = 0;
  std::vector<std::pair<std::string, std::string>> filters;  // (text, pattern)
};
struct FileDialogAnswer {
  bool cancel = true;
  std::string folder;               // Windows path; empty: the initial folder
  std::vector<std::string> files;   // names in the folder (or full paths)
  DWORD filter_index = 0;           // 0 keeps the caller's
  bool read_only = false;
  DWORD error = 0;                  // a CDERR_ or FNERR_ code to fail with
};
using FileDialogPolicy = std::function<FileDialogAnswer(const FileDialogRequest&)>;
// Answers every open and save dialog of the process (null: cancel).
WINUSERAPI void set_file_dialog_policy(FileDialogPolicy policy);

struct PrintDialogRequest {
  HWND owner = 0;
  DWORD flags = 0;
  std::string device;  // the caller's DEVMODE device name, if any
};
struct PrintDialogAnswer {
  bool cancel = true;
  DWORD error = 0;  // a PDERR_ code to fail with
  std::string device = "Zivra Printer";
  std::string driver = "winspool";
  std::string port = "FILE:";
  SHORT orientation = 1;
  SHORT paper_size = 1;
  SHORT copies = 1;
  SHORT color = 1;
};
using PrintDialogPolicy = std::function<PrintDialogAnswer(const PrintDialogRequest&)>;
WINUSERAPI void set_print_dialog_policy(PrintDialogPolicy policy);

struct HelpCall {
  HWND window;
  std::string file;
  UINT command;
  ULONG_PTR data;
};
// The WinHelp calls so far, oldest first.
WINUSERAPI std::vector<HelpCall> help_calls();
WINUSERAPI void clear_help_calls();

// ---- Popup menus and the notification area ---------------------------------

// Chooses in every popup menu of the process (TrackPopupMenu): the id of the
// item chosen, 0 for none. It sees the menu as shown, so it may read its
// items' states. No policy: nothing is chosen.
using PopupMenuPolicy = std::function<UINT(HMENU menu)>;
WINUSERAPI void set_popup_menu_policy(PopupMenuPolicy policy);

struct NotifyIcon {
  HWND window = 0;
  UINT id = 0;
  UINT callback = 0;  // 0 without NIF_MESSAGE
  HICON icon = 0;
  std::string tip;
};
// The icons of the notification area, oldest first.
WINUSERAPI std::vector<NotifyIcon> notify_icons();
// What the shell does when the operator uses an icon: sends its callback
// message (wParam the icon's id, lParam the mouse message, such as
// WM_LBUTTONDBLCLK or WM_RBUTTONUP) to its window. False when there is no
// such icon or it has no callback.
WINUSERAPI bool notify_icon_event(HWND window, UINT id, UINT mouse_message);

}  // namespace zwin::automation
