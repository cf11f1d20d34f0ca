// The properties ZTextBoxNumerical passes through to txtMain, and its
// property bag.

#include "textnum_ctrl.h"
#include "win/ocx.h"
#include "win/ocx/font_object.h"
#include "win/ui/automation.h"

// Each setter stores the new value in a member or in the control's font object, then pushes it to
// the edit window if edit() gives one, so the setters also work before a face exists. The
// selection getters work the other way round: they ask the window first and fall back on the
// stored fields. DoPropExchange serves loading and saving with one list of keys. On loading it
// then applies the font, text and selection itself, in an order where later steps rely on earlier
// ones.
void CTextNumCtrl::SetBackColor(OLE_COLOR colour) {
  back_ = colour;
  if (HWND e = edit(); e != 0) InvalidateRect(e, nullptr, TRUE);
  property_changed();
}

void CTextNumCtrl::SetForeColor(OLE_COLOR colour) {
  fore_ = colour;
  if (HWND e = edit(); e != 0) InvalidateRect(e, nullptr, TRUE);
  property_changed();
}

void CTextNumCtrl::SetEnabled(BOOL enabled) {
  enabled_ = enabled ? TRUE : FALSE;
  if (HWND e = edit(); e != 0) EnableWindow(e, enabled_);
  property_changed();
}

void CTextNumCtrl::SetFont(IDispatch* font) {
  // The null test comes first, so SetFontDispatch never sees a null font; a refused font raises
  // error 380 before the window or the modified flag is touched.
  if (font == nullptr || !InternalGetFont().SetFontDispatch(font)) ThrowError(0x800A0000 | 380, "Invalid property value");
  apply_font();
  property_changed();
}

// The window uses the handle it is sent and doesn't follow later changes to the font object, so
// every font change has to be followed by this call.
void CTextNumCtrl::apply_font() {
  if (HWND e = edit(); e != 0) SendMessageA(e, WM_SETFONT, static_cast<WPARAM>(InternalGetFont().GetFontHandle()), TRUE);
}

void CTextNumCtrl::SetAlignment(SHORT alignment) {
  alignment_ = alignment;  // no change notice, as the text box's own
  if (HWND e = edit(); e != 0) {
    // Both bits are cleared first because ES_LEFT is 0 and could not undo an earlier right or
    // centre style. Any alignment other than 1 or 2 shows as left, though alignment_ keeps the
    // value as given.
    LONG_PTR style = GetWindowLongPtrA(e, GWL_STYLE) & ~static_cast<LONG_PTR>(ES_RIGHT | ES_CENTER);
    style |= alignment == 1 ? ES_RIGHT : alignment == 2 ? ES_CENTER : ES_LEFT;
    SetWindowLongPtrA(e, GWL_STYLE, style);
    InvalidateRect(e, nullptr, TRUE);
  }
}

// The font object changes before apply_font, which takes the handle from it.
#define FONT_SETTER(name, call)       \
  void CTextNumCtrl::name(BOOL on) {  \
    InternalGetFont().call(on);       \
    apply_font();                     \
    property_changed();               \
  }
FONT_SETTER(SetFontUnderline, SetUnderline)
FONT_SETTER(SetFontStrikethru, SetStrikethrough)
FONT_SETTER(SetFontItalic, SetItalic)
FONT_SETTER(SetFontBold, SetBold)
#undef FONT_SETTER

float CTextNumCtrl::GetFontSize() { return static_cast<float>(InternalGetFont().GetSize().int64) / 10000.0f; }

void CTextNumCtrl::SetFontSize(float points) {
  CY size{};
  // CY counts ten-thousandths, so 8.25 points become 82500. The half is added away from zero
  // because the cast truncates.
  size.int64 = static_cast<LONGLONG>(points * 10000.0f + (points < 0 ? -0.5f : 0.5f));
  InternalGetFont().SetSize(size);
  apply_font();
  property_changed();
}

void CTextNumCtrl::SetFontName(LPCSTR name) {
  InternalGetFont().SetName(name != nullptr ? name : "");
  apply_font();
  property_changed();
}

LONG CTextNumCtrl::GetHwnd() { return static_cast<LONG>(edit()); }

// --- Selection ---------------------------------------------------------------

LONG CTextNumCtrl::GetSelStart() {
  if (HWND e = edit(); e != 0) {
    DWORD start = 0, end = 0;
    SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<LONG>(start);
  }
  return sel_start_;
}

LONG CTextNumCtrl::GetSelLength() {
  if (HWND e = edit(); e != 0) {
    DWORD start = 0, end = 0;
    SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<LONG>(end - start);
  }
  return sel_length_;
}

std::string CTextNumCtrl::GetSelText() {
  const std::string text = GetText();
  // substr throws when the start lies past the end, so the start is cut to the text's size: with
  // "12.5", a start of 9 becomes 4 and gives an empty string. Too great a length needs no such
  // care.
  const size_t start = std::min<size_t>(static_cast<size_t>(std::max<LONG>(GetSelStart(), 0)), text.size());
  return text.substr(start, static_cast<size_t>(std::max<LONG>(GetSelLength(), 0)));
}

void CTextNumCtrl::SetSelStart(LONG start) {
  if (start < 0) ThrowError(0x800A0000 | 380, "Invalid property value");
  // A start past the end lands at the end, and setting it always collapses the selection.
  sel_start_ = std::min<LONG>(start, static_cast<LONG>(GetText().size()));
  sel_length_ = 0;
  apply_selection();
  property_changed();
}

void CTextNumCtrl::SetSelLength(LONG length) {
  if (length < 0) ThrowError(0x800A0000 | 380, "Invalid property value");
  // The user may have moved the selection in the window, so the start is fetched again; otherwise
  // apply_selection would put back an old one.
  sel_start_ = GetSelStart();
  // With "12.5" and start 1, a length of 10 is cut to 3.
  sel_length_ = std::min<LONG>(length, static_cast<LONG>(GetText().size()) - sel_start_);
  apply_selection();
  property_changed();
}

// Not checked: the host may bring any text into the box this way.
void CTextNumCtrl::SetSelText(LPCSTR text) {
  const std::string insert = text != nullptr ? text : "";
  if (HWND e = edit(); e != 0) {
    SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(insert.c_str()));
  } else {
    // Without a window the stored text is spliced the same way: "Text1" with start 4, length 1 and
    // insert "9" becomes "Text9", with the caret at 5.
    const size_t start = std::min<size_t>(static_cast<size_t>(sel_start_), text_.size());
    text_.replace(start, std::min<size_t>(static_cast<size_t>(sel_length_), text_.size() - start), insert);
    sel_start_ = static_cast<LONG>(start + insert.size());
    sel_length_ = 0;
  }
  property_changed();
}

void CTextNumCtrl::apply_selection() {
  // EM_SETSEL takes a start and an end, not a length.
  if (HWND e = edit(); e != 0) SendMessageA(e, EM_SETSEL, sel_start_, sel_start_ + sel_length_);
}

// --- Property bag ------------------------------------------------------------

// A limit goes out as its text (a number in the invariant form) and comes
// back as that text; absent, it stays as it is.
void CTextNumCtrl::exchange_limit(CPropExchange* px, LPCSTR name, VARIANT& value) {
  if (px->IsLoading()) {
    std::string text;
    bool present = false;
    {
      // A control character stands in the probe so that an absent key can be told from one stored
      // as empty text.
      std::string probe = "\x01";
      PX_String(px, name, probe);
      present = probe != "\x01";
      text = probe;
    }
    if (!present) return;
    // Frees the string a former limit may own before the new one takes its place.
    VariantClear(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(zwin::ansi_to_wide(text).c_str());
    return;
  }
  // An unset limit writes no key, so a later load finds it absent.
  if (value.vt == VT_EMPTY) return;
  VARIANT as;
  VariantInit(&as);
  if (FAILED(VariantChangeType(&as, &value, 0, VT_BSTR))) return;
  std::string text = zwin::com::ansi_from_bstr(as.bstrVal);
  VariantClear(&as);
  PX_String(px, name, text);
}

void CTextNumCtrl::OnResetState() {
  resetting_ = true;
  try {
    UserControl::OnResetState();
  } catch (...) {
    // Left up, the flag would give a later stored box without a text "Text1" instead of "0".
    resetting_ = false;
    throw;
  }
  resetting_ = false;
}

void CTextNumCtrl::DoPropExchange(CPropExchange* px) {
  ExchangeVersion(px, MAKELONG(0, 1));
  ExchangeExtent(px);
  PX_Color(px, "BackColor", back_, 0x80000005);
  PX_Color(px, "ForeColor", fore_, 0x80000008);
  PX_Bool(px, "Enabled", enabled_, TRUE);
  // One "Font" key among the others; without one, the container's font.
  IDispatch* ambient = AmbientFont();
  PX_FontObject(px, "Font", InternalGetFont(), nullptr, ambient);
  if (ambient != nullptr) ambient->Release();
  BOOL underline = GetFontUnderline(), strike = GetFontStrikethru(), italic = GetFontItalic(), bold = GetFontBold();
  float size = GetFontSize();
  std::string font_name = GetFontName();
  PX_Bool(px, "FontUnderline", underline, FALSE);
  PX_Bool(px, "FontStrikethru", strike, FALSE);
  // Size 0 and an empty name mean the key was absent; the loading steps below skip them, so the
  // font's own values stand.
  PX_Float(px, "FontSize", size, 0);
  PX_String(px, "FontName", font_name, "");
  PX_Bool(px, "FontItalic", italic, FALSE);
  PX_Bool(px, "FontBold", bold, FALSE);
  std::string sel_text = px->IsLoading() ? std::string() : GetSelText();
  LONG sel_start = GetSelStart(), sel_length = GetSelLength();
  PX_String(px, "SelText", sel_text, "");
  PX_Long(px, "SelStart", sel_start, 0);
  PX_Long(px, "SelLength", sel_length, 0);
  // A stored box without a text reads "0"; a new one keeps "Text1".
  std::string text = GetText();
  PX_String(px, "Text", text, px->IsLoading() && !resetting_ ? "0" : "Text1");
  exchange_limit(px, "UpperLimit", upper_);
  exchange_limit(px, "LowerLimit", lower_);
  exchange_limit(px, "DecimalPlaces", decimals_);
  if (!px->IsLoading()) return;
  // Applied in the bag's order; the text and limits without any check.
  auto& font = InternalGetFont();
  font.SetUnderline(underline);
  font.SetStrikethrough(strike);
  if (size > 0) SetFontSize(size);
  if (!font_name.empty()) font.SetName(font_name);
  font.SetItalic(italic);
  font.SetBold(bold);
  text_ = text;
  if (HWND e = edit(); e != 0) SetWindowTextA(e, text.c_str());
  // The start is clamped first so that the length's upper bound cannot be negative: "12.5" with
  // start 3 and length 5 gives 3 and 1.
  sel_start_ = std::clamp<LONG>(sel_start, 0, static_cast<LONG>(text_.size()));
  sel_length_ = std::clamp<LONG>(sel_length, 0, static_cast<LONG>(text_.size()) - sel_start_);
  if (!sel_text.empty()) SetSelText(sel_text.c_str());
  apply_font();
  apply_selection();
  // PX_Bool filled enabled_ directly, without SetEnabled, so the window still has to be told.
  if (HWND e = edit(); e != 0) EnableWindow(e, enabled_);
}
