// The companion connection helpers of the base: announcing a control to the
// scan controls of its container and withdrawing it, finding controls by
// class and by container name, and reading and writing another control's
// properties by name.
//
// Controls name each other by number: the handle-table token of a
// control's controlling IUnknown. A number is resolved at each use; one
// that names no live control raises 20198 and nothing is called on it.

#include <string>
#include <vector>

#include "zctl/ocx_base.h"
#include "zctl_ids.h"

namespace {

constexpr ZERR kNullPointer = -108;
constexpr LCID kSystemDefaultLocale = 0x0800;

// Does not return: callers use the pointer they tested straight after this call, without an else
// branch.
void raise_null_pointer() { CZivraOcx::ThrowErrorId(CZivraOcx::MapZerrStatus(kNullPointer)); }

// The container of the control's site; 20198 without a site, 20047 when
// the site gives none.
IOleContainer* container_of(IOleClientSite* site) {
  // The container comes back with a reference that the caller must release.
  if (site == nullptr) raise_null_pointer();
  IOleContainer* container = nullptr;
  if (FAILED(site->GetContainer(&container)) || container == nullptr) CZivraOcx::ThrowErrorId(ZGERRCONTROLNOTFOUND);
  return container;
}

// Every embedded object of the container, each with a reference the caller
// releases; FALSE when the container cannot list them.
BOOL objects_of(IOleContainer* container, std::vector<IUnknown*>& objects) {
  IEnumUnknown* list = nullptr;
  if (FAILED(container->EnumObjects(OLECONTF_EMBEDDINGS, &list)) || list == nullptr) return FALSE;
  // Objects are fetched one at a time, and anything other than S_OK ends the list. Next hands over
  // a reference with each object, which release_all gives back later.
  IUnknown* object = nullptr;
  while (list->Next(1, &object, nullptr) == S_OK) objects.push_back(object);
  list->Release();
  return TRUE;
}

// Clearing the vector after the releases keeps a second call from releasing the same objects
// again.
void release_all(std::vector<IUnknown*>& objects) {
  for (IUnknown* o : objects) o->Release();
  objects.clear();
}

// Gives 0 for an object that FromUnknown does not recognise as a control, since such an object has
// no token to be named by.
DWORD number_of(IUnknown* object) {
  COleControl* control = COleControl::FromUnknown(object);
  return control != nullptr ? control->GetControllingUnknownToken() : 0;
}

IDispatch* dispatch_of(IUnknown* object) {
  if (object == nullptr) raise_null_pointer();
  IDispatch* dispatch = nullptr;
  if (FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || dispatch == nullptr) {
    // An object without IDispatch cannot have a property by name, so it is reported like an
    // unknown property.
    CZivraOcx::ThrowErrorId(ZGERRVBPROPERTYNOTFOUND);
  }
  return dispatch;
}

}  // namespace

// Tokens are looked up here at the moment of use, so a number kept after its control has gone
// raises an error instead of yielding a stale pointer.
IUnknown* CZivraOcx::ControlOfNumber(DWORD number) {
  IUnknown* control = UnknownFromToken(number);
  if (control == nullptr) raise_null_pointer();
  return control;
}

// --- Announcing and withdrawing ---------------------------------------------------

void CZivraOcx::OnSetClientSite() {
  // Runs for both directions: a site present means the control was placed and announces itself, no
  // site means it was removed and withdraws. Errors from either path end in the catch below.
  try {
    CLSID own{};
    if (FAILED(GetClassID(&own))) return;
    if (IsEqualGUID(own, zctl::CLSID_ZScan)) return;  // the scan control announces itself to nobody
    if (GetClientSite() != nullptr) {
      // Without a display name from the container, the control is not announced.
      if (AmbientDisplayName().empty()) return;
      ConnectToScanControls();
    } else {
      DisconnectFromScan();
    }
  } catch (...) {
    // Siting never fails because of a companion's binding.
  }
}

// Collects the numbers of the container's scan controls, then writes this control's own number
// into the PrivateConnectNotify property of each one. The names are gathered because
// EnumControlsOfClass demands both vectors.
void CZivraOcx::ConnectToScanControls() {
  std::vector<std::string> names;
  std::vector<DWORD> scans;
  if (!EnumControlsOfClass(zctl::CLSID_ZScan, &names, &scans)) return;
  const LONG own = static_cast<LONG>(GetControllingUnknownToken());
  for (DWORD scan : scans) {
    try {
      SetPropertyByName(ControlOfNumber(scan), "PrivateConnectNotify", VT_I4, &own);
    } catch (const CException& e) {
      // A scan control without a slot of this name; any other refusal
      // (a second binding) ends the announcement.
      if (GetExceptionErrorCode(e) != ZGERRCONTROLNOTCONNECTED) throw;
    } catch (...) {
      // The answer is ignored here, so the loop goes on to the next scan control even when the INI
      // setting asks for a rethrow.
      ReportUnhandled(zctl::kCommSource, 182);
    }
  }
}

void CZivraOcx::DisconnectFromScan() {
  // Zero means no scan control is bound. Otherwise the field is a number like the others, and if
  // that control has gone, ControlOfNumber raises, which OnSetClientSite swallows.
  if (m_pScanControl == 0) return;
  const LONG own = static_cast<LONG>(GetControllingUnknownToken());
  SetPropertyByName(ControlOfNumber(m_pScanControl), "PrivateDisconnect", VT_I4, &own);
}

// --- Finding controls ------------------------------------------------------------------

BOOL CZivraOcx::EnumControlsOfClass(REFCLSID clsid, std::vector<std::string>* names, std::vector<DWORD>* numbers) {
  // Tested before the vectors, so a control without a site raises 20198 even when the arguments
  // are null too.
  if (GetClientSite() == nullptr) raise_null_pointer();
  if (names == nullptr || numbers == nullptr) ThrowErrorId(ZGERRBADPARAMETER);
  IOleContainer* container = container_of(GetClientSite());
  std::vector<IUnknown*> objects;
  const BOOL listed = objects_of(container, objects);
  // The container can go now because each collected object carries its own reference.
  container->Release();
  if (!listed) return FALSE;
  for (IUnknown* object : objects) {
    if (!IsObjectOfClass(object, clsid)) continue;
    // Both vectors grow in step, so names[i] and numbers[i] belong to the same control. Entries
    // are added to whatever the caller already had.
    names->push_back(GetControlName(object));
    numbers->push_back(number_of(object));
  }
  release_all(objects);
  return TRUE;
}

// Reads the class id through IPersistStorage, which inherits GetClassID from IPersist. An object
// without that interface, or one whose GetClassID fails, counts as not of the class and raises
// nothing.
BOOL CZivraOcx::IsObjectOfClass(IUnknown* object, REFCLSID clsid) {
  if (object == nullptr) return FALSE;
  IPersistStorage* persist = nullptr;
  if (FAILED(object->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))) || persist == nullptr) {
    return FALSE;
  }
  CLSID actual{};
  const HRESULT hr = persist->GetClassID(&actual);
  persist->Release();
  return SUCCEEDED(hr) && IsEqualGUID(actual, clsid) ? TRUE : FALSE;
}

// The name belongs to the container, not to the control, so it is reached by a walk: object,
// client site, control site, extended control, then its "Name" property. A step that yields
// nothing gives "(unknown)" instead of an error, so one odd object cannot stop a search.
std::string CZivraOcx::GetControlName(IUnknown* object) {
  const std::string unknown = "(unknown)";
  if (object == nullptr) return unknown;
  IOleObject* ole = nullptr;
  if (FAILED(object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole))) || ole == nullptr) return unknown;
  IOleClientSite* site = nullptr;
  ole->GetClientSite(&site);
  ole->Release();
  if (site == nullptr) return unknown;
  // The result of the query is not tested; the pointer starts null and is checked after the site
  // is released.
  IOleControlSite* control_site = nullptr;
  site->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&control_site));
  site->Release();
  if (control_site == nullptr) return unknown;
  IDispatch* extended = nullptr;
  control_site->GetExtendedControl(&extended);
  control_site->Release();
  if (extended == nullptr) return unknown;
  std::string name = unknown;
  LPOLESTR names[1] = {const_cast<LPOLESTR>(u"Name")};
  DISPID id = DISPID_UNKNOWN;
  if (SUCCEEDED(extended->GetIDsOfNames(IID_NULL, names, 1, kSystemDefaultLocale, &id))) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result{};
    // Both flags are passed because some containers expose Name as a method. A result that is not
    // a BSTR leaves "(unknown)".
    if (SUCCEEDED(extended->Invoke(id, IID_NULL, kSystemDefaultLocale, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none,
                                   &result, nullptr, nullptr)) &&
        result.vt == VT_BSTR) {
      name = zwin::com::ansi_from_bstr(result.bstrVal);
    }
    // Frees the BSTR, whose text has already been copied into name.
    VariantClear(&result);
  }
  extended->Release();
  return name;
}

// Returns the number of the first object whose name matches exactly, including case. The result is
// 0 when none matches or when the match is not a recognised control; a container that cannot list
// its objects raises an error instead.
DWORD CZivraOcx::FindControlByName(LPCSTR name) {
  if (name == nullptr) ThrowErrorId(ZGERRBADPARAMETER);
  IOleContainer* container = container_of(GetClientSite());
  std::vector<IUnknown*> objects;
  const BOOL listed = objects_of(container, objects);
  container->Release();
  if (!listed) ThrowErrorId(ZGERRCONTROLNOTFOUND);
  DWORD found = 0;
  for (IUnknown* object : objects) {
    if (GetControlName(object) == name) {
      found = number_of(object);
      break;
    }
  }
  release_all(objects);
  return found;
}

// --- Properties by name ----------------------------------------------------------------

DISPID CZivraOcx::GetDispIdOfName(LPCSTR name, IDispatch* object) {
  if (name == nullptr) ThrowErrorId(ZGERRBADPARAMETER);
  if (object == nullptr) raise_null_pointer();
  // The wide copy must outlive the GetIDsOfNames call, because names points into it.
  std::u16string wide = zwin::ansi_to_wide(name);
  LPOLESTR names[1] = {wide.data()};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, kSystemDefaultLocale, &id))) {
    ThrowErrorId(ZGERRVBPROPERTYNOTFOUND);
  }
  return id;
}

// The type decides what out must point to: SHORT for VT_I2, LONG for VT_I4, BOOL for VT_BOOL,
// std::string for VT_BSTR. The property may have another type, as it is converted first; a value
// that cannot be converted raises a type mismatch.
void CZivraOcx::GetPropertyByName(IUnknown* object, LPCSTR name, VARTYPE type, void* out) {
  if (object == nullptr) raise_null_pointer();
  try {
    COleDispatchDriver driver(dispatch_of(object), FALSE);
    VARIANT value = driver.GetProperty(GetDispIdOfName(name, driver.m_lpDispatch));
    VARIANT converted{};
    if (FAILED(VariantChangeType(&converted, &value, 0, type))) {
      VariantClear(&value);
      ThrowErrorId(ZGERRVBTYPEMISMATCH);
    }
    VariantClear(&value);
    switch (type) {
      case VT_I2: *static_cast<SHORT*>(out) = converted.iVal; break;
      case VT_I4: *static_cast<LONG*>(out) = converted.lVal; break;
      // Automation's true is -1 in 16 bits; it is turned into a BOOL holding 1.
      case VT_BOOL: *static_cast<BOOL*>(out) = converted.boolVal != 0 ? TRUE : FALSE; break;
      case VT_BSTR: *static_cast<std::string*>(out) = zwin::com::ansi_from_bstr(converted.bstrVal); break;
      default: VariantClear(&converted); ThrowErrorId(ZGERRVBTYPEMISMATCH);
    }
    VariantClear(&converted);
  } catch (const CException&) {
    // Framework exceptions carry the error code the caller needs, so they pass untouched. Others
    // are reported, and unless the INI setting asks for a rethrow, the method then returns
    // normally, possibly without setting out.
    throw;
  } catch (...) {
    if (ReportUnhandled(zctl::kCommSource, 536)) throw;
  }
}

// The value pointer follows the same types as in GetPropertyByName, except that VT_BSTR takes a
// plain C string here, not a std::string.
void CZivraOcx::SetPropertyByName(IUnknown* object, LPCSTR name, VARTYPE type, const void* value) {
  if (object == nullptr) raise_null_pointer();
  try {
    COleDispatchDriver driver(dispatch_of(object), FALSE);
    // Resolved before the variant is filled, so an unknown name raises before a BSTR is allocated.
    const DISPID id = GetDispIdOfName(name, driver.m_lpDispatch);
    VARIANT v{};
    v.vt = type;
    switch (type) {
      case VT_I2: v.iVal = *static_cast<const SHORT*>(value); break;
      case VT_I4: v.lVal = *static_cast<const LONG*>(value); break;
      case VT_BOOL: v.boolVal = *static_cast<const BOOL*>(value) != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
      case VT_BSTR: v.bstrVal = zwin::com::bstr_from_ansi(static_cast<const char*>(value)); break;
      default: ThrowErrorId(ZGERRVBTYPEMISMATCH);
    }
    try {
      driver.SetProperty(id, v);
    } catch (...) {
      // The BSTR built above belongs to this method and must be freed on the failing path as well.
      VariantClear(&v);
      throw;
    }
    VariantClear(&v);
  } catch (const CException&) {
    throw;
  } catch (...) {
    if (ReportUnhandled(zctl::kCommSource, 615)) throw;
  }
}
