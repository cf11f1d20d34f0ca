#pragma once
// What tells one control library from another: the class and its ids, the
// coclass and the type library built from the control's own types, and the
// identity functions every control answers from them.
//
// A control library's module file describes itself once:
//
//   const zctl::ControlLibrary kControl({...});
//   ZCTL_CONTROL_IDENTITY(CMyCtrl, kControl)
//   ZIVRA_OCX_EXPORTS(theApp, kControl.Library(), ...)

#include <span>
#include <string>
#include <vector>

#include "win/com/typeinfo.h"
#include "windows.h"

namespace zctl {

struct ControlLibraryInfo {
  CLSID class_id;
  GUID lib_id;
  CLSID prop_page_id;
  DWORD misc_status;
  const char* class_name;                      // the coclass, "ZScan"
  const char* class_help;                      // "ZScan Control"
  const char* library_name;                    // "ZScanLib"
  const char* library_help;                    // "ZScan OLE Custom Control module 3.0"
  const char* help_file;                       // "zscan.HLP"
  const zwin::com::TypeDescription* dispatch;  // the library's dispatch interface
  const zwin::com::TypeDescription* events;
  std::span<const zwin::com::TypeDescription* const> own_enumerations;
};

class ControlLibrary {
 public:
  explicit ControlLibrary(const ControlLibraryInfo& info);
  ControlLibrary(const ControlLibrary&) = delete;
  ControlLibrary& operator=(const ControlLibrary&) = delete;

  const ControlLibraryInfo& Info() const { return info_; }
  // The coclass: the dispatch interface as default, the events as source.
  const zwin::com::TypeDescription& Class() const { return class_; }
  // Version 3.0: the interfaces, the coclass, the control's own
  // enumerations, then the ones every control library shares.
  const zwin::com::LibraryDescription& Library() const { return library_; }
  // E_POINTER for a null output.
  HRESULT ClassId(LPCLSID clsid) const;
  // String 1 of the library's resources.
  static std::string UserTypeName();

 private:
  ControlLibraryInfo info_;
  zwin::com::ImplementedInfo implemented_[2];
  zwin::com::TypeDescription class_;
  std::vector<const zwin::com::TypeDescription*> types_;
  zwin::com::LibraryDescription library_;
};

// The registered property page class: the framework's empty page, which
// shows nothing of its own.
IUnknown* CreateEmptyPropertyPage();

}  // namespace zctl

// The identity functions of control class `cls`, answered from `control`
// (a zctl::ControlLibrary). The class declares them as overrides.
#define ZCTL_CONTROL_IDENTITY(cls, control)                                                        \
  const zwin::com::LibraryDescription& cls::GetTypeLibrary() const { return (control).Library(); } \
  const zwin::com::TypeDescription* cls::GetClassType() const { return &(control).Class(); }       \
  HRESULT cls::GetClassID(LPCLSID clsid) { return (control).ClassId(clsid); }                      \
  DWORD cls::GetMiscStatus() const { return (control).Info().misc_status; }                        \
  std::string cls::GetUserTypeName() const { return zctl::ControlLibrary::UserTypeName(); }        \
  const CLSID* cls::GetPropPageIDs(ULONG& count) {                                                 \
    count = 1;                                                                                     \
    return &(control).Info().prop_page_id;                                                         \
  }
