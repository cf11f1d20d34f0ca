// Editing an item's label in place: an edit control over the label, closed
// by Enter (kept), Escape (dropped) or the loss of the focus (kept).

#include <algorithm>
#include <string>

#include "listview_state.h"
#include "win/ui/controls.h"

namespace zwin::ui::listview {
namespace {

// Runs one label edit at a time for a list view. begin_label_edit asks the parent, lays an edit
// control over the item and routes its messages through label_edit_proc, which calls
// end_label_edit when a key or a focus change finishes the work. A non-zero s.edit marks an edit
// in progress, and s.editing is the index of its item.
LRESULT CALLBACK label_edit_proc(HWND edit, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND list = GetParent(edit);
  auto s = control_state<ListState>(list);
  WNDPROC base = s ? s->edit_proc : nullptr;
  if (!s || base == nullptr) return DefWindowProcA(edit, message, wparam, lparam);
  // Once end_label_edit has cleared s.edit, the messages of the edit's destruction pass straight
  // through.
  if (s->edit != edit) return CallWindowProcA(base, edit, message, wparam, lparam);
  switch (message) {
    case WM_GETDLGCODE:
      // Without this a dialog would take Enter and Escape for its own buttons.
      return DLGC_WANTALLKEYS | CallWindowProcA(base, edit, message, wparam, lparam);
    case WM_KEYDOWN:
      if (wparam == VK_RETURN || wparam == VK_ESCAPE) {
        end_label_edit(list, *s, wparam == VK_RETURN);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wparam == '\r' || wparam == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      // The control handles the message first, because end_label_edit destroys it.
      LRESULT r = CallWindowProcA(base, edit, message, wparam, lparam);
      end_label_edit(list, *s, true);
      return r;
    }
    default:
      break;
  }
  return CallWindowProcA(base, edit, message, wparam, lparam);
}

LRESULT notify_label(HWND w, ListState& s, int index, UINT code, LPSTR text) {
  NMLVDISPINFOA info{};
  info.item.mask = LVIF_TEXT | LVIF_PARAM;
  info.item.iItem = index;
  info.item.pszText = text;
  info.item.cchTextMax = text != nullptr ? static_cast<int>(std::char_traits<char>::length(text)) + 1 : 0;
  info.item.lParam = s.items[static_cast<size_t>(index)].param;
  return notify_parent_nm(w, &info.hdr, code);
}

}  // namespace

HWND begin_label_edit(HWND w, ListState& s, int index) {
  if (s.edit != 0) end_label_edit(w, s, true);
  if (!in_range(s, index) || !IsWindow(w)) return 0;
  std::string text = s.items[static_cast<size_t>(index)].texts[0];
  // A non-zero answer refuses the edit. The parent may also have removed the item, so the index is
  // tested again.
  if (notify_label(w, s, index, LVN_BEGINLABELEDITA, text.data()) != 0 || !in_range(s, index)) return 0;
  RECT r = icon_view(w) ? icon_label(w, s, index) : RECT{};
  if (!icon_view(w)) SendMessageA(w, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  HWND edit = CreateWindowExA(0, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                              r.left, r.top, r.right - r.left, r.bottom - r.top + 2, w, 0,
                              static_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE)), nullptr);
  if (edit == 0) return 0;
  SendMessageA(edit, WM_SETFONT, static_cast<WPARAM>(s.font), FALSE);
  s.editing = index;
  s.edit = edit;
  s.edit_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&label_edit_proc)));
  // Selects the whole text, so typing replaces it.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  repaint(w);
  return edit;
}

void end_label_edit(HWND w, ListState& s, bool keep) {
  HWND edit = s.edit;
  const int index = s.editing;
  if (edit == 0) return;
  // Cleared first: destroying the edit takes its focus, which comes back here.
  s.edit = 0;
  s.editing = -1;
  // One more for the closing null: "Bob" needs 4, and the resize below cuts it back to 3.
  std::string text(static_cast<size_t>(std::max(0, GetWindowTextLengthA(edit))) + 1, '\0');
  GetWindowTextA(edit, text.data(), static_cast<int>(text.size()));
  text.resize(std::char_traits<char>::length(text.c_str()));
  // If the focus has already moved to another window, it is not pulled back.
  if (GetFocus() == edit) SetFocus(w);
  DestroyWindow(edit);
  if (!in_range(s, index) || !IsWindow(w)) return;
  // A dropped edit is reported too, with null text. A kept one is stored only if the parent
  // answers non-zero.
  if (notify_label(w, s, index, LVN_ENDLABELEDITA, keep ? text.data() : nullptr) != 0 && keep && in_range(s, index))
    s.items[static_cast<size_t>(index)].texts[0] = text;
  repaint(w);
}

}  // namespace zwin::ui::listview
