#pragma once
// ZTextBoxNumerical: one text box (txtMain, filling the control) that takes
// only text that stays a number within the optional limits and count of
// decimal places. The text box's appearance, selection and events pass
// through to the host.

#include <memory>
#include <string>

#include "win/forms.h"
#include "windows.h"

class CTextNumCtrl final : public zwin::forms::UserControl {
 public:
  CTextNumCtrl();
  ~CTextNumCtrl() override;
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override;
  DWORD GetMiscStatus() const override;
  void DoPropExchange(CPropExchange* px) override;
  void OnResetState() override;

  // Passed through to txtMain.
  OLE_COLOR GetBackColor() { return back_; }
  void SetBackColor(OLE_COLOR colour);
  OLE_COLOR GetForeColor() { return fore_; }
  void SetForeColor(OLE_COLOR colour);
  BOOL GetEnabled() { return enabled_; }
  void SetEnabled(BOOL enabled);
  IDispatch* GetFont() { return InternalGetFont().GetFontDispatch(); }
  void SetFont(IDispatch* font);
  SHORT GetBorderStyle() { return 1; }
  SHORT GetAlignment() { return alignment_; }
  void SetAlignment(SHORT alignment);
  BOOL GetFontUnderline() { return InternalGetFont().GetUnderline(); }
  void SetFontUnderline(BOOL on);
  BOOL GetFontStrikethru() { return InternalGetFont().GetStrikethrough(); }
  void SetFontStrikethru(BOOL on);
  float GetFontSize();
  void SetFontSize(float points);
  std::string GetFontName() { return InternalGetFont().GetName(); }
  void SetFontName(LPCSTR name);
  BOOL GetFontItalic() { return InternalGetFont().GetItalic(); }
  void SetFontItalic(BOOL on);
  BOOL GetFontBold() { return InternalGetFont().GetBold(); }
  void SetFontBold(BOOL on);
  LONG GetHwnd();
  std::string GetSelText();
  void SetSelText(LPCSTR text);
  LONG GetSelStart();
  void SetSelStart(LONG start);
  LONG GetSelLength();
  void SetSelLength(LONG length);
  // The number rules.
  std::string GetText();
  void SetText(LPCSTR text);
  VARIANT GetUpperLimit() { return copy(upper_); }
  void SetUpperLimit(VARIANT value);
  VARIANT GetLowerLimit() { return copy(lower_); }
  void SetLowerLimit(VARIANT value);
  VARIANT GetDecimalPlaces() { return copy(decimals_); }
  void SetDecimalPlaces(VARIANT value);

  // The check behind typing and the Text put; a run-time error on the way
  // shows the "IsValidNumber()" box and counts as invalid.
  bool IsValidNumber(const std::string& text);

 protected:
  std::unique_ptr<zwin::forms::Form> CreateFace(HWND parent, int width, int height) override;
  void OnFaceCreated() override;

 private:
  class TextFace;
  friend LRESULT CALLBACK textnum_edit_proc(HWND, UINT, WPARAM, LPARAM);
  static VARIANT copy(const VARIANT& v);
  HWND edit() const;
  void property_changed() { SetModifiedFlag(TRUE); }
  void apply_font();
  void apply_selection();
  LRESULT edit_message(UINT message, WPARAM wparam, LPARAM lparam);
  void key_press(WPARAM& code);
  void fire_key(DISPID id, WPARAM key);
  void fire_mouse(DISPID id, WPARAM keys, LPARAM lparam, SHORT button);
  void exchange_limit(CPropExchange* px, LPCSTR name, VARIANT& value);

  // What the text box holds while there is no face.
  std::string text_ = "Text1";
  LONG sel_start_ = 0, sel_length_ = 0;
  OLE_COLOR back_ = 0x80000005, fore_ = 0x80000008;
  BOOL enabled_ = TRUE;
  SHORT alignment_ = 0;
  VARIANT upper_{}, lower_{}, decimals_{};
  WNDPROC base_proc_ = nullptr;
  bool resetting_ = false;  // a new box: the text keeps its design text
};
