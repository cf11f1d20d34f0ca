// A control library's coclass, type library and identity answers.

#include "zctl/control_library.h"

#include "zctl/ocx_base.h"
#include "zctl/shared_types.h"
#include "win/ocx/property_page.h"

namespace zctl {

// Both interfaces are the class's defaults; the source flag marks the second as the one the
// control calls out on for its events.
ControlLibrary::ControlLibrary(const ControlLibraryInfo& info)
    : info_(info),
      implemented_{{info.dispatch, IMPLTYPEFLAG_FDEFAULT}, {info.events, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}},
      class_{TKIND_COCLASS, info.class_id, info.class_name, info.class_help, TYPEFLAG_FCONTROL, {}, {}, implemented_} {
  // The list holds the address of this object's own class_, so it is valid only while the object
  // stays in place. library_ is filled last, from the finished list.
  types_ = {info.dispatch, info.events, &class_};
  for (const auto* t : info.own_enumerations) types_.push_back(t);
  for (const auto* t : SharedTypes()) types_.push_back(t);
  library_ = {info.lib_id, info.library_name, info.library_help, 3, 0, types_, info.help_file};
}

HRESULT ControlLibrary::ClassId(LPCLSID clsid) const {
  if (clsid == nullptr) return E_POINTER;
  *clsid = info_.class_id;
  return S_OK;
}

// A missing string leaves the zeroed buffer, hence an empty name; longer text is cut to 63
// characters.
std::string ControlLibrary::UserTypeName() {
  char text[64] = {};
  LoadStringA(CZivraOcx::LibraryInstance(), 1, text, sizeof text);
  return text;
}

IUnknown* CreateEmptyPropertyPage() { return zwin::ocx::CreateEmptyPropertyPage("General"); }

}  // namespace zctl
