// List boxes and drop-down lists.

#include "controls_internal.h"

namespace zwin::forms {
namespace {

// Both list kinds read their items through here, passing the length and text messages of their own
// window class. The text takes two sends: one for the length, then one into a buffer of that size.
// A missing window, or a position for which the control answers the length message with its
// negative error value, gives an empty string.
std::string item_text(HWND window, UINT length_message, UINT text_message, int position) {
  if (window == 0) return "";
  const LRESULT length = SendMessageA(window, length_message, static_cast<WPARAM>(position), 0);
  if (length < 0) return "";
  // One byte more than the length, because the control also writes a terminating zero; the resize
  // below drops it. For "two" the length is 3, the buffer 4 and the result 3 characters.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(window, text_message, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace

// --- ListBox -----------------------------------------------------------------

ListBox::ListBox(Surface& surface, std::string name, bool extended, int index)
    : Control(surface, std::move(name), index), extended_(extended) {
  width_ = 1215;
  height_ = 1425;
  create_window("ListBox",
                LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP |
                    (extended ? LBS_EXTENDEDSEL : 0),
                "");
}

void ListBox::AddItem(const std::string& text, int position) {
  if (window_ == 0) return;
  // A negative position appends: the window is created without LBS_SORT, so the new string goes to
  // the end. Otherwise the item is inserted and those after it move down by one.
  if (position < 0) SendMessageA(window_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  else SendMessageA(window_, LB_INSERTSTRING, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text.c_str()));
}

void ListBox::RemoveItem(int position) {
  if (window_ != 0) SendMessageA(window_, LB_DELETESTRING, static_cast<WPARAM>(position), 0);
}

void ListBox::Clear() {
  if (window_ != 0) SendMessageA(window_, LB_RESETCONTENT, 0, 0);
}

int ListBox::ListCount() const {
  return window_ != 0 ? static_cast<int>(SendMessageA(window_, LB_GETCOUNT, 0, 0)) : 0;
}

std::string ListBox::List(int position) const { return item_text(window_, LB_GETTEXTLEN, LB_GETTEXT, position); }

int ListBox::ListIndex() const {
  // An empty list answers -1 in both modes, before the caret or the selection is asked for.
  if (window_ == 0 || ListCount() == 0) return -1;
  // In an extended list this is the item with the focus rectangle, which need not be selected; in
  // a single-selection list it is the selected item.
  if (extended_) return static_cast<int>(SendMessageA(window_, LB_GETCARETINDEX, 0, 0));
  return static_cast<int>(SendMessageA(window_, LB_GETCURSEL, 0, 0));
}

// The control sends no LBN_SELCHANGE for a change made by message, so OnClick is raised here.
// Comparing the index before and after keeps the event quiet when nothing moved.
void ListBox::SetListIndex(int position) {
  if (window_ == 0) return;
  const int before = ListIndex();
  if (extended_) SendMessageA(window_, LB_SETCARETINDEX, static_cast<WPARAM>(position), FALSE);
  else SendMessageA(window_, LB_SETCURSEL, static_cast<WPARAM>(position), 0);
  if (before != ListIndex() && OnClick) OnClick();
}

// A bad position makes the control answer LB_ERR, which is -1, so the test is for a positive value
// and not just for non-zero.
bool ListBox::Selected(int position) const {
  return window_ != 0 && SendMessageA(window_, LB_GETSEL, static_cast<WPARAM>(position), 0) > 0;
}

void ListBox::SetSelected(int position, bool selected) {
  if (window_ == 0) return;
  if (extended_) {
    // LB_SETSEL takes the state in wparam and the position in lparam, the other way round from the
    // neighbouring messages.
    SendMessageA(window_, LB_SETSEL, selected ? TRUE : FALSE, static_cast<LPARAM>(position));
  } else {
    // At most one item is selected here, so choosing a position replaces the former choice and -1
    // clears it.
    SendMessageA(window_, LB_SETCURSEL, selected ? static_cast<WPARAM>(position) : static_cast<WPARAM>(-1), 0);
  }
}

int ListBox::SelCount() const {
  if (window_ == 0) return 0;
  if (extended_) return static_cast<int>(SendMessageA(window_, LB_GETSELCOUNT, 0, 0));
  // LB_GETSELCOUNT is an error on a single-selection list, so the count is derived from the index:
  // 1 or 0.
  return ListIndex() >= 0 ? 1 : 0;
}

// The notification code is in the high word of wparam. A WM_COMMAND is reported as handled even
// when no handler is set or the code is another one; other messages are left to the caller.
bool ListBox::on_parent_message(UINT message, WPARAM wparam, LPARAM, LRESULT*) {
  if (message != WM_COMMAND) return false;
  if (HIWORD(wparam) == LBN_SELCHANGE && OnClick) OnClick();
  if (HIWORD(wparam) == LBN_DBLCLK && OnDblClick) OnDblClick();
  return true;
}

// --- ComboBox ----------------------------------------------------------------

ComboBox::ComboBox(Surface& surface, std::string name, int index) : Control(surface, std::move(name), index) {
  width_ = 1215;
  height_ = 315;
  create_window("ComboBox", CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, "");
}

void ComboBox::AddItem(const std::string& text, int position) {
  if (window_ == 0) return;
  if (position < 0) SendMessageA(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  else SendMessageA(window_, CB_INSERTSTRING, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text.c_str()));
}

void ComboBox::RemoveItem(int position) {
  if (window_ != 0) SendMessageA(window_, CB_DELETESTRING, static_cast<WPARAM>(position), 0);
}

void ComboBox::Clear() {
  if (window_ != 0) SendMessageA(window_, CB_RESETCONTENT, 0, 0);
}

int ComboBox::ListCount() const {
  return window_ != 0 ? static_cast<int>(SendMessageA(window_, CB_GETCOUNT, 0, 0)) : 0;
}

std::string ComboBox::List(int position) const {
  return item_text(window_, CB_GETLBTEXTLEN, CB_GETLBTEXT, position);
}

int ComboBox::ListIndex() const {
  // CB_ERR is -1 too, so "nothing selected" and "no window" look the same to callers.
  return window_ != 0 ? static_cast<int>(SendMessageA(window_, CB_GETCURSEL, 0, 0)) : -1;
}

void ComboBox::SetListIndex(int position) {
  if (window_ == 0 || position == ListIndex()) return;
  SendMessageA(window_, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE. A change made by the program is announced here, one made
  // by the user in on_parent_message.
  if (OnClick) OnClick();
}

std::string ComboBox::Text() const {
  const int i = ListIndex();
  // With nothing selected the index is -1 and the text is empty, without asking the control for an
  // item.
  return i >= 0 ? List(i) : "";
}

bool ComboBox::on_parent_message(UINT message, WPARAM wparam, LPARAM, LRESULT*) {
  if (message != WM_COMMAND) return false;
  if (HIWORD(wparam) == CBN_SELCHANGE && OnClick) OnClick();
  return true;
}

}  // namespace zwin::forms
