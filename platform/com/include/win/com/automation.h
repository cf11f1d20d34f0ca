#pragma once
// Automation: BSTR, VARIANT, IDispatch and its errors.
//
// A BSTR points at UTF-16 text that follows a 32-bit byte count and ends in
// a NUL; a null BSTR is the empty string. VariantChangeType converts between
// empty, I1, UI1, I2, UI2, I4, UI4, INT, UINT, BOOL, BSTR, R4, R8, DATE,
// DISPATCH and UNKNOWN, reading through BYREF: numbers round half to even
// and report DISP_E_OVERFLOW when out of range, text parses as a decimal
// number (or "True"/"False" for BOOL) and otherwise gives
// DISP_E_TYPEMISMATCH, BOOL is -1 or 0 and becomes the text "-1"/"0"
// ("True"/"False" with VARIANT_ALPHABOOL), numbers become text in the
// shortest form that reads back, a DATE is a day count as R8, an object
// converts to a value through its default property (DISPID_VALUE).
// Left out: arrays (SAFEARRAY), CY, DECIMAL, I8, locale-dependent forms.

#include "win/com/types.h"

typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef double DATE;
typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef DWORD LCID;
typedef float FLOAT;
typedef double DOUBLE;

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_USERDEFINED = 29,
  VT_VECTOR = 0x1000,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

struct IDispatch;
struct ITypeInfo;
struct tagVARIANT;
typedef tagVARIANT VARIANT;
typedef VARIANT VARIANTARG;

struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    FLOAT* pfltVal;
    DOUBLE* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    VARIANT* pvarVal;
    CHAR* pcVal;
    USHORT* puiVal;
    ULONG* pulVal;
    INT* pintVal;
    UINT* puintVal;
    PVOID byref;
    struct {
      PVOID pvRecord;
      PVOID pRecInfo;
    } brecVal;
  };
};
typedef VARIANT* LPVARIANT;
typedef VARIANTARG* LPVARIANTARG;
static_assert(sizeof(VARIANT) == 24 && alignof(VARIANT) == 8);  // as on 64-bit Windows

#define V_VT(v) ((v)->vt)

// VariantChangeType flags.
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02

#define DISPID_VALUE 0
#define DISPID_UNKNOWN (-1)
#define DISPID_PROPERTYPUT (-3)
#define DISPID_NEWENUM (-4)
#define DISPID_HWND (-515)
#define DISPID_ABOUTBOX (-552)

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

#define DISP_E_UNKNOWNINTERFACE ((HRESULT)0x80020001L)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003L)
#define DISP_E_PARAMNOTFOUND ((HRESULT)0x80020004L)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005L)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006L)
#define DISP_E_NONAMEDARGS ((HRESULT)0x80020007L)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008L)
#define DISP_E_EXCEPTION ((HRESULT)0x80020009L)
#define DISP_E_OVERFLOW ((HRESULT)0x8002000AL)
#define DISP_E_BADINDEX ((HRESULT)0x8002000BL)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000EL)
#define DISP_E_PARAMNOTOPTIONAL ((HRESULT)0x8002000FL)

typedef struct tagDISPPARAMS {
  VARIANTARG* rgvarg;  // arguments in reverse order
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
} DISPPARAMS;

typedef struct tagEXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  PVOID pvReserved;
  HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(struct tagEXCEPINFO*);
  SCODE scode;
} EXCEPINFO, *LPEXCEPINFO;

struct IDispatch : IUnknown {
  STDMETHOD(GetTypeInfoCount)(UINT* count) = 0;
  STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** info) = 0;
  STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
  STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                    EXCEPINFO* exception, UINT* arg_error) = 0;

 protected:
  ~IDispatch() = default;
};
typedef IDispatch* LPDISPATCH;

extern "C" {

ZWINAPI_EXPORT BSTR SysAllocString(const OLECHAR* text);
ZWINAPI_EXPORT BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
ZWINAPI_EXPORT BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
// Replaces *target with a copy of text; FALSE when out of memory.
ZWINAPI_EXPORT INT SysReAllocString(BSTR* target, const OLECHAR* text);
ZWINAPI_EXPORT INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
ZWINAPI_EXPORT void SysFreeString(BSTR text);
ZWINAPI_EXPORT UINT SysStringLen(BSTR text);
ZWINAPI_EXPORT UINT SysStringByteLen(BSTR text);

ZWINAPI_EXPORT void VariantInit(VARIANTARG* v);
// Frees what the variant owns (a BSTR, an object reference) and empties it;
// DISP_E_BADVARTYPE for a type it does not know, leaving it as it is.
ZWINAPI_EXPORT HRESULT VariantClear(VARIANTARG* v);
// A deep copy: BSTRs are copied, objects get a reference.
ZWINAPI_EXPORT HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
// Copies the value a BYREF variant refers to.
ZWINAPI_EXPORT HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src);
// Converts src to type vt into dest (dest may be src); dest is cleared
// first. On failure dest is left as it was.
ZWINAPI_EXPORT HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt);
ZWINAPI_EXPORT HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID locale, USHORT flags,
                                           VARTYPE vt);

}  // extern "C"

#ifdef __cplusplus
#include <string>
#include <string_view>
namespace zwin::com {
// A BSTR of 8-bit (Windows-1252) text, and back.
ZWINAPI_EXPORT BSTR bstr_from_ansi(std::string_view text);
ZWINAPI_EXPORT std::string ansi_from_bstr(BSTR text);
ZWINAPI_EXPORT std::u16string_view view(BSTR text);
}  // namespace zwin::com
#endif
