// Stand-ins for the scan and image-processing controls.

#include "fake_companions.h"

#include <cstring>

#include "win/com/automation.h"

namespace presets_test {
namespace {

// Plays two companion controls with one class: the kind chosen at construction decides which
// dispatch ids and action values it answers to. A caller looks up an id by name, puts the file and
// the section, and then puts an action, which works on whatever file and section were put last. A
// read fills marker from the INI file and a write stores it there, and both leave a line in the
// log for the test to check.
struct Name {
  const char* name;
  DISPID scan, imgp;
};
// An id of -1 marks a name that this kind does not have; GetIDsOfNames then reports it as unknown.
constexpr Name kNames[] = {{"Action", 3, 2},         {"IniFileName", 79, 7},          {"IniSectionName", 80, 8},
                           {"ScanWithoutSetSettings", 45, -1}, {"ImageProcCtl", 84, -1}, {"FormProcCtl", 85, -1},
                           {"Dispatch", 0, 0}};

std::string text(const VARIANT& v) {
  VARIANT s;
  VariantInit(&s);
  VariantChangeType(&s, &v, 0, VT_BSTR);
  std::string t = zwin::com::ansi_from_bstr(s.bstrVal);
  VariantClear(&s);
  return t;
}

LONG number(const VARIANT& v) {
  VARIANT n;
  VariantInit(&n);
  if (FAILED(VariantChangeType(&n, &v, 0, VT_I4))) return -1;
  return n.lVal;
}

}  // namespace

FakeControl::FakeControl(Kind k) : kind(k) {}

STDMETHODIMP FakeControl::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) FakeControl::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP FakeControl::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}
STDMETHODIMP FakeControl::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  *info = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FakeControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  // Takes one name per call, so named arguments cannot be looked up together with a member.
  if (count != 1) return DISP_E_UNKNOWNNAME;
  const std::string wanted = zwin::wide_to_ansi(std::u16string_view(names[0]));
  for (const Name& n : kNames) {
    const DISPID id = kind == kScan ? n.scan : n.imgp;
    if (wanted == n.name && id >= 0) {
      ids[0] = id;
      return S_OK;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP FakeControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO* error, UINT*) {
  const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
  // Checked before value is set, since every put below reads the first argument.
  if (put && (params == nullptr || params->cArgs != 1)) return DISP_E_BADPARAMCOUNT;
  const VARIANT* value = put ? &params->rgvarg[0] : nullptr;
  const DISPID action = kind == kScan ? 3 : 2, file_id = kind == kScan ? 79 : 7, section_id = kind == kScan ? 80 : 8;
  // Distinct values for the two kinds let a test tell which object was put into a companion slot.
  if (id == 0 && !put && result != nullptr) {  // Dispatch: the default value
    result->vt = VT_I4;
    result->lVal = kind == kScan ? 1001 : 2002;
    return S_OK;
  }
  // File, section and action can only be put; reading them falls through to DISP_E_MEMBERNOTFOUND.
  if (id == file_id && put) file = text(*value);
  else if (id == section_id && put) section = text(*value);
  else if (id == action && put) {
    const LONG a = number(*value);
    const bool read = a == (kind == kScan ? 8 : 2), write = a == (kind == kScan ? 9 : 3);
    // Only reads and writes can be made to fail; other action values succeed and do nothing.
    if (fail_actions && (read || write)) {
      if (error != nullptr) {
        std::memset(error, 0, sizeof *error);
        // The low word 0x4E36 is 20022, the error number the caller sees.
        error->scode = static_cast<SCODE>(0x800A4E36);
        error->bstrDescription = zwin::com::bstr_from_ansi("Invalid Action Value");
      }
      return DISP_E_EXCEPTION;
    }
    if (read) {
      char buffer[64] = {};
      // A missing file, section or key gives an empty marker, so an earlier value does not survive
      // a failed lookup. Values are cut at 63 characters.
      GetPrivateProfileStringA(section.c_str(), "Marker", "", buffer, sizeof buffer, file.c_str());
      marker = buffer;
      log.push_back("read " + section);
    } else if (write) {
      WritePrivateProfileStringA(section.c_str(), "Marker", marker.c_str(), file.c_str());
      log.push_back("write " + section);
    }
  } else if (kind == kScan && id == 45) {
    if (put) scan_without_set = number(*value) != 0;
    else if (result != nullptr) {
      result->vt = VT_BOOL;
      result->boolVal = scan_without_set ? VARIANT_TRUE : VARIANT_FALSE;
    }
  } else if (kind == kScan && (id == 84 || id == 85) && put) {
    (id == 84 ? image_proc : form_proc) = number(*value);
  } else {
    return DISP_E_MEMBERNOTFOUND;
  }
  return S_OK;
}

}  // namespace presets_test
