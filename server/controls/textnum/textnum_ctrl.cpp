/*
 * Implements the control around one text box: its window procedure is replaced so that keys and
 * mouse messages become events, and typed characters are checked before the text box sees them.
 * Typing and the Text put share IsValidNumber, which passes the stored limits to the number rules
 * and shows their errors in a message box. text_ mirrors the text box and stands in while there is
 * no window. The limits are kept as the VARIANTs they were given as and are read as numbers when
 * needed.
 */
#include "textnum_ctrl.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "number_rules.h"
#include "win/ocx.h"
#include "win/ui/automation.h"

namespace zf = zwin::forms;

namespace {

// The low word carries the error number the host sees, here 380.
constexpr SCODE kInvalidPropertyValue = 0x800A0000 | 380;
constexpr SCODE kBadParameter = 0x800A0000 | 20023;  // ZGERRBADPARAMETER

enum EventId : DISPID { kKeyPress = 1, kChange, kClick, kDblClick, kKeyDown, kKeyUp, kMouseDown, kMouseMove, kMouseUp };

// Maps each text box window to its control, since a window procedure receives a handle and no
// object. The pointers do not own; entries go on WM_DESTROY or in the destructor.
std::map<HWND, CTextNumCtrl*>& edits() {
  static std::map<HWND, CTextNumCtrl*> map;
  return map;
}

SHORT shift_state() {
  return static_cast<SHORT>((GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
                            (GetKeyState(VK_MENU) < 0 ? 4 : 0));
}

// The result points at v, so v must outlive the event call that uses it.
VARIANT float_ref(float& v) {
  VARIANT a{};
  a.vt = VT_R4 | VT_BYREF;
  a.pfltVal = &v;
  return a;
}

}  // namespace

LRESULT CALLBACK textnum_edit_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto it = edits().find(window);
  if (it == edits().end()) return DefWindowProcA(window, message, wparam, lparam);
  return it->second->edit_message(message, wparam, lparam);
}

class CTextNumCtrl::TextFace final : public zf::Form {
 public:
  TextFace(HWND parent, int width, int height) : Form(parent, width, height), txtMain(*this, "txtMain", "Text1") {
    KeyPreview = true;
    OnResize = [this] { txtMain.Move(0, 0, ScaleWidth(), ScaleHeight()); };
    txtMain.Move(0, 0, width, height);
  }
  zf::TextBox txtMain;
};

CTextNumCtrl::CTextNumCtrl() { SetInitialSize(100, 21); }

CTextNumCtrl::~CTextNumCtrl() {
  // The map holds a raw pointer to this control, which must not stay behind.
  if (HWND e = edit(); e != 0) edits().erase(e);
  VariantClear(&upper_);
  VariantClear(&lower_);
  VariantClear(&decimals_);
}

HRESULT CTextNumCtrl::GetClassID(LPCLSID clsid) {
  *clsid = GetClassType()->guid;
  return S_OK;
}

// Returns a VARIANT with its own string or reference, which the caller has to clear.
VARIANT CTextNumCtrl::copy(const VARIANT& v) {
  VARIANT out;
  VariantInit(&out);
  VariantCopy(&out, &v);
  return out;
}

HWND CTextNumCtrl::edit() const {
  auto* face = static_cast<TextFace*>(Face());
  return face != nullptr ? face->txtMain.hwnd() : 0;
}

// --- The face ----------------------------------------------------------------

std::unique_ptr<zf::Form> CTextNumCtrl::CreateFace(HWND parent, int width, int height) {
  auto face = std::make_unique<TextFace>(parent, width, height);
  face->txtMain.SetText(text_);
  // Attached after the first SetText, so filling a new face fires no Change event. Later changes
  // refresh text_ before the host is told.
  face->txtMain.OnChange = [this] {
    if (HWND e = edit(); e != 0) text_ = zwin::automation::text(e);
    FireEvent(kChange);
  };
  return face;
}

void CTextNumCtrl::OnFaceCreated() {
  HWND e = edit();
  if (e == 0) return;
  // The entry has to exist before the procedure is swapped, as textnum_edit_proc sends unknown
  // windows to DefWindowProcA and the text box would miss those messages.
  edits()[e] = this;
  base_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&textnum_edit_proc)));
  EnableWindow(e, enabled_);
  apply_font();
  apply_selection();
}

LRESULT CTextNumCtrl::edit_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // Both are read before an event is fired, so a handler that alters the control does not change
  // where this message goes next.
  const WNDPROC base = base_proc_;
  const HWND e = edit();
  switch (message) {
    // key_press sets wparam to 0 to refuse a character, and the text box then never gets the
    // message.
    case WM_CHAR: key_press(wparam); if (wparam == 0) return 0; break;
    case WM_KEYDOWN: fire_key(kKeyDown, wparam); break;
    case WM_KEYUP: fire_key(kKeyUp, wparam); break;
    case WM_LBUTTONDOWN: fire_mouse(kMouseDown, wparam, lparam, 1); break;
    case WM_RBUTTONDOWN: fire_mouse(kMouseDown, wparam, lparam, 2); break;
    case WM_MOUSEMOVE: fire_mouse(kMouseMove, wparam, lparam, 0); break;
    case WM_RBUTTONUP: fire_mouse(kMouseUp, wparam, lparam, 2); break;
    case WM_LBUTTONDBLCLK: {
      const LRESULT r = CallWindowProcA(base, e, message, wparam, lparam);
      FireEvent(kDblClick);
      return r;
    }
    case WM_LBUTTONUP: {
      // The text box handles the release first, so handlers of MouseUp and Click see its finished
      // selection.
      const LRESULT r = CallWindowProcA(base, e, message, wparam, lparam);
      fire_mouse(kMouseUp, wparam, lparam, 1);
      FireEvent(kClick);
      return r;
    }
    case WM_DESTROY: {
      // Removes the entry and puts the old procedure back, so messages after this one go straight
      // to the text box.
      edits().erase(e);
      SetWindowLongPtrA(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
      return CallWindowProcA(base, e, message, wparam, lparam);
    }
    default: break;
  }
  return CallWindowProcA(base, e, message, wparam, lparam);
}

// The key check: a printable character that would make the text invalid
// never reaches the text box; the host's KeyPress sees the code as typed.
void CTextNumCtrl::key_press(WPARAM& code) {
  // Copied before the check can zero the code, so KeyPress reports a refused key too, and a
  // handler's change to the copy is not read back.
  SHORT typed = static_cast<SHORT>(code);
  if (code >= 32) {
    std::string candidate = GetText();
    // Start and length are held within the text so that replace stays in range. With "50" and its
    // first character selected, typing '9' gives "90".
    const size_t start = std::min<size_t>(static_cast<size_t>(GetSelStart()), candidate.size());
    const size_t length = std::min<size_t>(static_cast<size_t>(GetSelLength()), candidate.size() - start);
    candidate.replace(start, length, 1, static_cast<char>(code));
    if (!IsValidNumber(candidate)) code = 0;
  }
  VARIANT arg = zwin::ocx::arg_ref(typed);
  FireEvent(kKeyPress, std::span<VARIANT>(&arg, 1));
}

void CTextNumCtrl::fire_key(DISPID id, WPARAM key) {
  SHORT code = static_cast<SHORT>(key), shift = shift_state();
  VARIANT args[] = {zwin::ocx::arg_ref(code), zwin::ocx::arg_ref(shift)};
  FireEvent(id, args);
}

void CTextNumCtrl::fire_mouse(DISPID id, WPARAM keys, LPARAM lparam, SHORT button) {
  // A move names no button, so the held ones are combined from the message's flags: left 1, right
  // 2, both 3.
  if (button == 0) button = static_cast<SHORT>((keys & MK_LBUTTON ? 1 : 0) | (keys & MK_RBUTTON ? 2 : 0));
  SHORT shift = shift_state();
  // The cast to SHORT keeps the sign, since coordinates are negative left of or above the window.
  float x = static_cast<float>(zf::to_twips_x(static_cast<SHORT>(LOWORD(lparam))));
  float y = static_cast<float>(zf::to_twips_y(static_cast<SHORT>(HIWORD(lparam))));
  VARIANT args[] = {zwin::ocx::arg_ref(button), zwin::ocx::arg_ref(shift), float_ref(x), float_ref(y)};
  FireEvent(id, args);
}

// --- The number rules --------------------------------------------------------

bool CTextNumCtrl::IsValidNumber(const std::string& text) {
  try {
    return ztextnum::is_valid_number(text, {upper_, lower_, decimals_});
  } catch (const ztextnum::RuleError& error) {
    char message[160];
    std::snprintf(message, sizeof message, "Error: %d\r\n%s", error.number, error.description);
    MessageBoxA(GetHwnd(), message, "IsValidNumber()", MB_OK | MB_ICONHAND);
    return false;
  }
}

std::string CTextNumCtrl::GetText() {
  HWND e = edit();
  return e != 0 ? zwin::automation::text(e) : text_;
}

void CTextNumCtrl::SetText(LPCSTR text) {
  const std::string value = text != nullptr ? text : "";
  if (!IsValidNumber(value)) ThrowError(kBadParameter, "Invalid parameter");
  // Read before text_ is overwritten, because without a window GetText returns text_ itself.
  const std::string old = GetText();
  text_ = value;
  // With a face, the Change event is left to the text box's OnChange. Without one it is fired
  // here, and just when the text differs.
  if (auto* face = static_cast<TextFace*>(Face())) {
    face->txtMain.SetText(value);
  } else if (old != value) {
    FireEvent(kChange);
  }
  property_changed();
}

namespace {

bool is_empty_text(const VARIANT& v) {
  return v.vt == VT_EMPTY || (v.vt == VT_BSTR && SysStringLen(v.bstrVal) == 0);
}

bool is_numeric_value(const VARIANT& v) {
  try {
    ztextnum::number_of(v);
    return true;
  } catch (const ztextnum::RuleError&) {
    return false;
  }
}

// The stored value of a limit: the put's value unchanged.
void store(VARIANT& field, const VARIANT& value) {
  VariantClear(&field);
  VariantCopy(&field, &value);
}

}  // namespace

void CTextNumCtrl::SetUpperLimit(VARIANT value) {
  if (is_empty_text(value)) {
    VariantClear(&upper_);
    property_changed();
    return;
  }
  // Must come before the sign test, where number_of would otherwise throw a RuleError that nothing
  // here catches.
  if (!is_numeric_value(value)) ThrowError(kBadParameter, "Invalid parameter");
  if (upper_.vt != VT_EMPTY && ztextnum::number_of(value) < 0) ThrowError(kInvalidPropertyValue, "Invalid property value");
  store(upper_, value);
  property_changed();
}

void CTextNumCtrl::SetLowerLimit(VARIANT value) {
  if (is_empty_text(value)) {
    VariantClear(&lower_);
    property_changed();
    return;
  }
  if (!is_numeric_value(value)) ThrowError(kBadParameter, "Invalid parameter");
  // The test is on the sign alone: with an upper limit of 100 stored, a lower limit of 1 is
  // refused and 0 or -5 is taken.
  if (upper_.vt != VT_EMPTY && ztextnum::number_of(value) > 0) ThrowError(kInvalidPropertyValue, "Invalid property value");
  store(lower_, value);
  property_changed();
}

void CTextNumCtrl::SetDecimalPlaces(VARIANT value) {
  if (is_empty_text(value)) {
    VariantClear(&decimals_);  // no change notice for this one
    return;
  }
  if (!is_numeric_value(value)) ThrowError(kBadParameter, "Invalid parameter");
  // The rounded count must fit 16 bits, so 40000 gives 20023. The next test uses the unrounded
  // value: -1 gives 380, while -0.5 passes.
  const double count = std::nearbyint(ztextnum::number_of(value));
  if (count < -32768 || count > 32767) ThrowError(kBadParameter, "Invalid parameter");
  if (!(ztextnum::number_of(value) > -1)) ThrowError(kInvalidPropertyValue, "Invalid property value");
  store(decimals_, value);
  property_changed();
}
