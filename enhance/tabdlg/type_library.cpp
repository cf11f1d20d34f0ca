// The type library OspreyTabDlg: the class clsOspreyTabDlg with its default
// interface _clsOspreyTabDlg. The hub's interface, which the class
// implements too, is the hub library's.

#include "tabdlg_plugin.h"

using namespace zwin::com;

namespace osprey {
namespace {

ClsOspreyTabDlg& self(void* o) { return *static_cast<ClsOspreyTabDlg*>(o); }

VARIANT boolean(bool value) {
  VARIANT v;
  VariantInit(&v);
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
  if (FAILED(VariantChangeType(&value, &tab, 0, VT_I2))) throw AutomationError{13, "Type mismatch", "OspreyTabDlg"};
  SHORT nTab = value.iVal;
  const VARIANT& setting = c.arg(1);
  const bool missing = setting.vt == VT_ERROR && setting.scode == DISP_E_PARAMNOTFOUND;
  self(o).ApplyDialogSetting(nTab, missing ? nullptr : &setting, c.present(2) ? c.arg(2).iVal : 0);
  if (by_ref && (tab.vt & VT_TYPEMASK) == VT_I2) *tab.piVal = nTab;
}

void is_crop_capable(void* o, Invocation& c) { c.result() = boolean(self(o).IsCropCapable()); }
void is_auto_contrast(void* o, Invocation& c) { c.result() = boolean(self(o).IsAutoContrastCapable()); }
void is_auto_density(void* o, Invocation& c) { c.result() = boolean(self(o).IsAutoDensityCapable()); }

constexpr ParamInfo kLong[] = {{"value", VT_I4}};
constexpr ParamInfo kBool[] = {{"value", VT_BOOL}};
constexpr ParamInfo kApply[] = {{"nTab", VT_VARIANT}, {"varSetting", VT_VARIANT, true}, {"nAction", VT_I2, true}};

constexpr MemberInfo kMembers[] = {
    {kDispHID, "g_hID", DISPATCH_PROPERTYGET, VT_I4, {}, get_hid},
    {kDispHID, "g_hID", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, put_hid},
    {kDispForceFocus, "ForceFocus", DISPATCH_PROPERTYGET, VT_BOOL, {}, get_force_focus},
    {kDispForceFocus, "ForceFocus", DISPATCH_PROPERTYPUT, VT_EMPTY, kBool, put_force_focus},
    {kDispApplyDialogSetting, "ApplyDialogSetting", DISPATCH_METHOD, VT_EMPTY, kApply, apply_dialog_setting},
    {kDispIsCropCapable, "IsCropCapable", DISPATCH_METHOD, VT_VARIANT, {}, is_crop_capable},
    {kDispIsAutoContrastCapable, "IsAutoContrastCapable", DISPATCH_METHOD, VT_VARIANT, {}, is_auto_contrast},
    {kDispIsAutoDensityCapable, "IsAutoDensityCapable", DISPATCH_METHOD, VT_VARIANT, {}, is_auto_density},
};

constexpr TypeDescription kDefault{TKIND_DISPATCH, IID__clsOspreyTabDlg, "_clsOspreyTabDlg", nullptr, 0, kMembers};
constexpr ImplementedInfo kImplemented[] = {{&kDefault, IMPLTYPEFLAG_FDEFAULT}};
constexpr TypeDescription kClass{TKIND_COCLASS, CLSID_clsOspreyTabDlg, "clsOspreyTabDlg", nullptr, TYPEFLAG_FCANCREATE,
                                 {}, {}, kImplemented};
constexpr const TypeDescription* kTypes[] = {&kDefault, &kClass};
constexpr LibraryDescription kLibrary{LIBID_OspreyTabDlg, "OspreyTabDlg", "Osprey Settings Tab Dialog", 1, 0, kTypes};

}  // namespace

const LibraryDescription& TabDlgLibrary() { return kLibrary; }
const TypeDescription& TabDlgInterface() { return kDefault; }

}  // namespace osprey
