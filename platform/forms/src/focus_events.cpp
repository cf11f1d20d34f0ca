// GotFocus and LostFocus. The focus often lands in a window deep inside a
// control (the edit box of an ActiveX control's face), so a control has the
// focus when its window is the focus window or an ancestor of it. A thread
// CBT hook hears of each move before it happens; each form whose focused
// control changes is posted the events, so handlers run once the focus has
// moved, LostFocus before GotFocus, as the model fires them.

#include <algorithm>
#include <vector>

#include "form_internal.h"
#include "win/forms/form.h"

namespace zwin::forms {
namespace {

struct Owner {
  HWND form;
  HWND control;
  bool operator==(const Owner&) const = default;
};

// For each form up the window's chain, the innermost of its controls that
// holds the window.
std::vector<Owner> owners_of(HWND window) {
  std::vector<Owner> out;
  for (HWND w = window; w != 0; w = GetParent(w)) {
    Form* form = Form::of(GetParent(w));
    if (form == nullptr) break;
    const bool seen = std::any_of(out.begin(), out.end(), [&](const Owner& o) { return o.form == form->hwnd(); });
    if (!seen && find_control(*form, w) != nullptr) out.push_back({form->hwnd(), w});
  }
  return out;
}

HHOOK& thread_hook() {
  static thread_local HHOOK hook = 0;
  return hook;
}

LRESULT CALLBACK focus_hook(int code, WPARAM gets, LPARAM loses) {
  if (code == HCBT_SETFOCUS) {
    const std::vector<Owner> before = owners_of(static_cast<HWND>(loses));
    const std::vector<Owner> after = owners_of(static_cast<HWND>(gets));
    for (const Owner& o : before) {
      if (std::find(after.begin(), after.end(), o) == after.end())
        PostMessageA(o.form, kFocusEventMessage, 0, static_cast<LPARAM>(o.control));
    }
    for (const Owner& o : after) {
      if (std::find(before.begin(), before.end(), o) == before.end())
        PostMessageA(o.form, kFocusEventMessage, 1, static_cast<LPARAM>(o.control));
    }
  }
  return CallNextHookEx(thread_hook(), code, gets, loses);
}

}  // namespace

void install_focus_hook() {
  if (thread_hook() == 0) thread_hook() = SetWindowsHookExA(WH_CBT, &focus_hook, 0, GetCurrentThreadId());
}

}  // namespace zwin::forms
