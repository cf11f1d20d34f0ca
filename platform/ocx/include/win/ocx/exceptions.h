#pragma once
// The control framework's exceptions.
//
// CException is the base of the framework's own exceptions, the ones a
// control's catch-all handles as "framework exceptions". COleDispatchException
// is an automation error: thrown from a property or method handler (or from
// COleControl::ThrowError) it reaches the host as DISP_E_EXCEPTION with the
// scode and description it carries, and a control that calls another
// control through COleDispatchDriver gets that control's error back as a
// COleDispatchException with the same scode. COleException carries any
// other failed HRESULT.

#include <string>

#include "win/ole.h"

class ZWINAPI_EXPORT CException {
 public:
  virtual ~CException();
  // Exceptions are thrown by value and caught by reference; Delete exists
  // for code written against heap-allocated exceptions and does nothing.
  void Delete() {}
};

class ZWINAPI_EXPORT COleException : public CException {
 public:
  explicit COleException(SCODE sc) : m_sc(sc) {}
  SCODE m_sc;
};

// m_scError is 0x800A0000 | the error number for the errors controls
// raise; m_wCode is the exception's own code word (0 when the scode says it).
class ZWINAPI_EXPORT COleDispatchException : public CException, public zwin::com::AutomationError {
 public:
  COleDispatchException(const std::string& description, UINT help_context, WORD code);
  // An exception with an scode; its automation error number is the low 16
  // bits of the scode.
  static COleDispatchException FromScode(SCODE sc, const std::string& description);

  SCODE m_scError = 0;
  WORD m_wCode = 0;
  std::string m_strDescription;
  std::string m_strSource;
  std::string m_strHelpFile;
  DWORD m_dwHelpContext = 0;
};

// Throws COleDispatchException(description, 0, code) with scode
// 0x800A0000 | code.
[[noreturn]] ZWINAPI_EXPORT void AfxThrowOleDispatchException(WORD code, const std::string& description,
                                                              UINT help_context = 0);
[[noreturn]] ZWINAPI_EXPORT void AfxThrowOleException(SCODE sc);
