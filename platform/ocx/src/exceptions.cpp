// The framework's exceptions.

#include "win/ocx/exceptions.h"

// Defines the exceptions that carry automation errors, and the helpers that throw them.
CException::~CException() = default;

// A code of 7 gives the scode 0x800A0007, while 0 leaves m_scError at 0.
COleDispatchException::COleDispatchException(const std::string& description, UINT help_context, WORD code)
    : zwin::com::AutomationError{code, description, {}},
      m_scError(code != 0 ? static_cast<SCODE>(0x800A0000u | code) : 0),
      m_wCode(code),
      m_strDescription(description),
      m_dwHelpContext(help_context) {}

COleDispatchException COleDispatchException::FromScode(SCODE sc, const std::string& description) {
  COleDispatchException e(description, 0, 0);
  e.m_scError = sc;
  // The low word serves as the error number: 0x80020009 gives 9 and keeps its full scode below,
  // whereas 0x800A0005 gives 5 and leaves scode as constructed.
  e.id = static_cast<WORD>(sc & 0xFFFF);
  // An error that is not a control's run-time error keeps its own scode.
  if ((static_cast<DWORD>(sc) & 0xFFFF0000u) != 0x800A0000u) e.scode = sc;
  return e;
}

void AfxThrowOleDispatchException(WORD code, const std::string& description, UINT help_context) {
  throw COleDispatchException(description, help_context, code);
}

void AfxThrowOleException(SCODE sc) { throw COleException(sc); }
