// The stock properties and methods of controls.

#include "win/ocx/dispatch_map.h"

// The setters store the value, mark the control modified and then call the change hook, so an
// override of the hook already sees the new value.
void COleControl::SetBackColor(OLE_COLOR colour) {
  back_color_ = colour;
  SetModifiedFlag();
  OnBackColorChanged();
}

// The check comes before the store, so a refused style such as 2 changes nothing and fires no
// hook.
void COleControl::SetBorderStyle(SHORT style) {
  if (style != 0 && style != 1) ThrowError(CTL_E_INVALIDPROPERTYVALUE);
  border_style_ = style;
  SetModifiedFlag();
  OnBorderStyleChanged();
}

// A nonzero argument is stored as TRUE, so 5 becomes 1. Without a window just the field is set.
void COleControl::SetEnabled(BOOL enabled) {
  enabled_ = enabled ? TRUE : FALSE;
  if (window_ != 0) EnableWindow(window_, enabled_);
  SetModifiedFlag();
  OnEnabledChanged();
}

namespace zwin::ocx {

namespace {
// The void pointer must have been made from a COleControl pointer, since this cast cannot adjust
// for another base.
COleControl& self(void* object) { return *static_cast<COleControl*>(object); }
}  // namespace

void stock_get_hwnd(void* object, com::Invocation& call) {
  call.result().vt = VT_I4;
  call.result().lVal = static_cast<LONG>(self(object).GetHwnd());
}

void stock_get_back_color(void* object, com::Invocation& call) {
  call.result().vt = VT_UI4;
  call.result().ulVal = self(object).GetBackColor();
}

// The put functions read the union member directly, so argument 0 must already hold the property's
// type.
void stock_put_back_color(void* object, com::Invocation& call) { self(object).SetBackColor(call.arg(0).ulVal); }

void stock_get_border_style(void* object, com::Invocation& call) {
  call.result().vt = VT_I2;
  call.result().iVal = self(object).GetBorderStyle();
}

void stock_put_border_style(void* object, com::Invocation& call) { self(object).SetBorderStyle(call.arg(0).iVal); }

void stock_get_enabled(void* object, com::Invocation& call) {
  call.result().vt = VT_BOOL;
  // VARIANT_TRUE is -1, not 1, so the BOOL is translated rather than copied.
  call.result().boolVal = self(object).GetEnabled() ? VARIANT_TRUE : VARIANT_FALSE;
}

void stock_put_enabled(void* object, com::Invocation& call) { self(object).SetEnabled(call.arg(0).boolVal != 0); }

void stock_get_font(void* object, com::Invocation& call) {
  call.result().vt = VT_DISPATCH;
  call.result().pdispVal = self(object).InternalGetFont().GetFontDispatch();
}

void stock_put_font(void* object, com::Invocation& call) {
  COleControl& c = self(object);
  // A refused font throws here, before the modified flag and the change hook.
  if (!c.InternalGetFont().SetFontDispatch(call.arg(0).pdispVal)) COleControl::ThrowError(CTL_E_INVALIDPROPERTYVALUE);
  c.SetModifiedFlag();
  c.OnFontChanged();
}

void stock_refresh(void* object, com::Invocation&) { self(object).Refresh(); }

}  // namespace zwin::ocx
