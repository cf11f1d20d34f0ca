/*
 * Stands in for the hosted controls by storing what is put under each dispatch id and logging puts
 * and calls as text. RecordingHost creates the controls, registers their names and runs a test's
 * preparation before handing them out. The server's calls then arrive at Invoke, which logs first,
 * next asks the test's answer for that id, and falls back to the stored values. The name table is
 * shared by all controls, so a logged object reads as its control's name.
 */
#include "recording_control.h"

#include <algorithm>
#include <cstdio>

namespace relaytest {

namespace {

std::map<const IDispatch*, std::string>& names() {
  static std::map<const IDispatch*, std::string> n;
  return n;
}

// Gives up only the host's reference, so a control that someone else still holds outlives the
// host's list.
void release_control(RecordingControl* c) { c->Release(); }

}  // namespace

std::vector<std::string> Log::starting(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& e : entries) {
    if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
  }
  return out;
}

bool Log::has(const std::string& entry) const { return std::find(entries.begin(), entries.end(), entry) != entries.end(); }

std::string describe_value(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY: return "Empty";
    case VT_BSTR: return zwin::com::ansi_from_bstr(v.bstrVal);
    case VT_BOOL: return v.boolVal ? "True" : "False";
    case VT_I2: return std::to_string(v.iVal);
    case VT_I4: return std::to_string(v.lVal);
    case VT_R4: {
      char text[32];
      std::snprintf(text, sizeof text, "%g", static_cast<double>(v.fltVal));
      return text;
    }
    case VT_DISPATCH: {
      if (v.pdispVal == nullptr) return "Nothing";
      // Looks the pointer up by address without calling through it, so a foreign object simply
      // reads as "object".
      auto it = names().find(v.pdispVal);
      return it != names().end() ? it->second : "object";
    }
    default: return "vt" + std::to_string(v.vt);
  }
}

RecordingControl::~RecordingControl() {
  names().erase(this);
  for (auto& [id, v] : values_) {
    // Stored objects were never AddRef'ed by Invoke, so clearing them here would release a
    // reference this control does not own.
    if (v.vt != VT_DISPATCH) VariantClear(&v);
  }
}

STDMETHODIMP RecordingControl::QueryInterface(REFIID iid, void** out) {
  *out = iid == IID_IUnknown || iid == IID_IDispatch ? this : nullptr;
  if (*out == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) RecordingControl::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

void RecordingControl::SetLong(DISPID id, LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  values_[id] = v;
}

void RecordingControl::SetBool(DISPID id, bool value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  values_[id] = v;
}

void RecordingControl::SetString(DISPID id, const std::string& value) {
  VariantClear(&values_[id]);
  values_[id].vt = VT_BSTR;
  values_[id].bstrVal = zwin::com::bstr_from_ansi(value);
}

// Converts whatever is stored: text "12" gives 12 and True gives -1. A missing or unconvertible
// value gives 0, the same as a stored zero.
LONG RecordingControl::Long(DISPID id) const {
  auto it = values_.find(id);
  if (it == values_.end()) return 0;
  VARIANT v;
  VariantInit(&v);
  if (FAILED(VariantChangeType(&v, &it->second, 0, VT_I4))) return 0;
  return v.lVal;
}

std::string RecordingControl::String(DISPID id) const {
  auto it = values_.find(id);
  return it == values_.end() ? "" : describe_value(it->second);
}

std::string RecordingControl::Bound(DISPID id) const {
  auto it = values_.find(id);
  return it == values_.end() || it->second.vt != VT_DISPATCH ? "Nothing" : describe_value(it->second);
}

void RecordingControl::write_ini_section() {
  const std::string file = String(ini_file_id), section = String(ini_section_id);
  for (const auto& [key, value] : ini_keys)
    WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str());
}

STDMETHODIMP RecordingControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                      EXCEPINFO* exception, UINT*) {
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  // Automation passes arguments in reverse order, so rgvarg[0] is a put's new value but a call's
  // last argument.
  const VARIANT* value = put && params != nullptr && params->cArgs > 0 ? &params->rgvarg[0] : nullptr;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(id));
  // Ids are logged in hexadecimal: putting True to id 31 on a control named ZScan1 gives
  // "ZScan1.put 1F=True".
  std::string entry = name_ + (put ? ((flags & DISPATCH_PROPERTYPUTREF) ? ".set " : ".put ") : ".get ") + hex;
  if (!put && (flags & DISPATCH_METHOD) && !(flags & DISPATCH_PROPERTYGET)) entry = name_ + ".call " + hex;
  if (value != nullptr) entry += "=" + describe_value(*value);
  if (!put && (flags & DISPATCH_METHOD) && params != nullptr && params->cArgs > 0)
    entry += "(" + describe_value(params->rgvarg[0]) + ")";
  // Plain reads are left out of the log. The entry is added before the answer runs, so a member
  // that fails is still logged.
  if (entry.find(".get ") == std::string::npos) log_.entries.push_back(entry);
  try {
    if (auto it = answers.find(id); it != answers.end()) {
      VARIANT answer;
      VariantInit(&answer);
      it->second(flags, value, &answer);
      // An answer that leaves its result empty only observes, and the default handling below goes
      // on. One that fills it ends the call here, so a put answered that way is not stored.
      if (answer.vt != VT_EMPTY) {
        if (result != nullptr) *result = answer;
        return S_OK;
      }
    }
  } catch (const Failure& f) {
    if (exception != nullptr) {
      *exception = EXCEPINFO{};
      exception->scode = f.scode;
      exception->bstrDescription = zwin::com::bstr_from_ansi(f.text);
    }
    return DISP_E_EXCEPTION;
  }
  if (value != nullptr) {
    VARIANT& held = values_[id];
    if (held.vt != VT_DISPATCH) VariantClear(&held);
    held = *value;
    // The caller keeps ownership of its argument, so text is copied; an object pointer is kept as
    // it came, without a reference.
    if (held.vt == VT_BSTR) held.bstrVal = SysAllocString(value->bstrVal);
    // The file and section names are read from the stored properties at this moment, so they must
    // be put before the action. Only a 16-bit value equal to write_action triggers it, and 0 turns
    // it off.
    if (id == action_id && write_action != 0 && held.vt == VT_I2 && held.iVal == write_action) write_ini_section();
    return S_OK;
  }
  if (result != nullptr) {
    VariantInit(result);
    if (auto it = values_.find(id); it != values_.end()) {
      if (it->second.vt == VT_DISPATCH) {
        *result = it->second;
        // The caller will release what it receives, so the borrowed pointer gains a reference for
        // it.
        if (result->pdispVal != nullptr) result->pdispVal->AddRef();
      } else {
        VariantCopy(result, &it->second);
      }
    }
  }
  return S_OK;
}

IDispatch* RecordingHost::Create(zwin::forms::Surface&, const std::string& name, const std::string&, int, int, int,
                                 int, bool) {
  controls_.emplace_back(new RecordingControl(name, log_), release_control);
  RecordingControl* c = controls_.back().get();
  names()[c] = name;
  // Runs before the caller sees the control, so its first read already finds the prepared values
  // and answers.
  if (auto it = prepare.find(name); it != prepare.end()) it->second(*c);
  return c;
}

RecordingControl* RecordingHost::Find(const std::string& name) const {
  // Searches from the newest back, so when a name was created more than once the latest control is
  // found.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    if ((*it)->name() == name) return it->get();
  }
  return nullptr;
}

}  // namespace relaytest
