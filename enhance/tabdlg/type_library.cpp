// The type library OspreyTabDlg as the program serves it: the members of
// _clsOspreyTabDlg bound to the class.

#include "tabdlg_plugin.h"

using namespace zwin::com;

namespace osprey {
namespace {

// The cast is unchecked, so the pointer handed in must be that of the ClsOspreyTabDlg itself.
ClsOspreyTabDlg& self(void* o) { return *static_cast<ClsOspreyTabDlg*>(o); }

VARIANT boolean(bool value) {
  VARIANT v;
  VariantInit(&v);
  // A COM true is VARIANT_TRUE, which is -1, so the C++ value is mapped and not copied.
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

void get_hid(void* o, Invocation& c) {
  c.result().vt = VT_I4;
  c.result().lVal = self(o).g_hID;
}
void put_hid(void* o, Invocation& c) { self(o).g_hID = c.i4(0); }
void get_force_focus(void* o, Invocation& c) { c.result() = boolean(self(o).ForceFocus()); }
void put_force_focus(void* o, Invocation& c) { self(o).SetForceFocus(c.arg(0).boolVal != VARIANT_FALSE); }

void apply_dialog_setting(void* o, Invocation& c) {
  VARIANT& tab = c.arg(0);
  const bool by_ref = (tab.vt & VT_BYREF) != 0;
  VARIANT value;
  VariantInit(&value);
  // Follows a reference and converts to a short, so a Long 3 or the text "3" both give group 3.
  if (FAILED(VariantChangeType(&value, &tab, 0, VT_I2))) throw AutomationError{13, "Type mismatch", "OspreyTabDlg"};
  SHORT nTab = value.iVal;
  const VARIANT& setting = c.arg(1);
  // An omitted optional argument arrives as this error value; the class gets a null pointer for
  // it.
  const bool missing = setting.vt == VT_ERROR && setting.scode == DISP_E_PARAMNOTFOUND;
  self(o).ApplyDialogSetting(nTab, missing ? nullptr : &setting, c.present(2) ? c.arg(2).iVal : 0);
  // The class may change the group. The change goes back only to a caller's Integer passed by
  // reference; a Long by reference keeps its value.
  if (by_ref && (tab.vt & VT_TYPEMASK) == VT_I2) *tab.piVal = nTab;
}

void is_crop_capable(void* o, Invocation& c) { c.result() = boolean(self(o).IsCropCapable()); }
void is_auto_contrast(void* o, Invocation& c) { c.result() = boolean(self(o).IsAutoContrastCapable()); }
void is_auto_density(void* o, Invocation& c) { c.result() = boolean(self(o).IsAutoDensityCapable()); }

// Bound by position: the handlers share one signature, so a swapped pair would still compile.
constexpr tabdlg_types::Handlers kHandlers{get_hid,         put_hid,          get_force_focus,  put_force_focus,
                                           apply_dialog_setting, is_crop_capable, is_auto_contrast, is_auto_density};
using Types = tabdlg_types::Library<kHandlers>;

}  // namespace

const LibraryDescription& TabDlgLibrary() { return Types::kLibrary; }
const TypeDescription& TabDlgInterface() { return Types::kDefault; }

}  // namespace osprey
