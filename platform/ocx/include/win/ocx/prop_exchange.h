#pragma once
// Property exchange: one list of a control's persistent properties, run
// against the container's persistence (a stream or a property bag) or to
// give every property its default.
//
// A control writes its list once in DoPropExchange:
//
//   void CMyCtrl::DoPropExchange(CPropExchange* px) {
//     ExchangeVersion(px, MAKELONG(0, 3));   // version 3.0
//     COleControl::DoPropExchange(px);       // extent and stock properties
//     PX_Long(px, "Count", m_count, 0);
//     PX_String(px, "Caption", m_caption, "");
//   }
//
// Loading, a property the stream or bag does not hold takes its default;
// saving, the properties go out in exchange order. A stream or bag value of
// another type is converted as VariantChangeType converts; one that cannot
// be converted keeps the default and makes the PX_ call answer FALSE.
// The version is "_Version" (major in the high word, minor in the low
// word); a container that holds none gives the control's default.

#include <string>

#include "win/ocx/font.h"

class ZWINAPI_EXPORT CPropExchange {
 public:
  virtual ~CPropExchange();
  BOOL IsLoading() const { return m_bLoading; }
  // The version the exchange runs at: loading, the one the container held.
  DWORD GetVersion() const { return m_dwVersion; }

  // Loading, reads "_Version" into `version` (the default when absent) and
  // answers TRUE; saving, writes `default_version` when `convert` is TRUE
  // (else `version`).
  virtual BOOL ExchangeVersion(DWORD& version, DWORD default_version, BOOL convert);
  // `value` points at a short (VT_I2), long (VT_I4), DWORD (VT_UI4), BOOL
  // (VT_BOOL), float (VT_R4) or std::string (VT_BSTR); `default_value` at
  // the same type, or null for none (loading then leaves the value alone).
  virtual BOOL ExchangeProp(LPCSTR name, VARTYPE type, void* value, const void* default_value) = 0;
  // The font's attributes go under "<name>.Name", "<name>.Size" (points as
  // a float), "<name>.Bold" ... in that order. The default is the font
  // object `ambient` when given (a container's ambient font), else
  // `default_font`.
  virtual BOOL ExchangeFontProp(LPCSTR name, CFontHolder& font, const FONTDESC* default_font,
                                IDispatch* ambient = nullptr);

 protected:
  BOOL m_bLoading = FALSE;
  DWORD m_dwVersion = 0;
};

ZWINAPI_EXPORT BOOL PX_Short(CPropExchange* px, LPCSTR name, SHORT& value, SHORT default_value);
ZWINAPI_EXPORT BOOL PX_Short(CPropExchange* px, LPCSTR name, SHORT& value);
ZWINAPI_EXPORT BOOL PX_UShort(CPropExchange* px, LPCSTR name, USHORT& value, USHORT default_value);
ZWINAPI_EXPORT BOOL PX_Long(CPropExchange* px, LPCSTR name, LONG& value, LONG default_value);
ZWINAPI_EXPORT BOOL PX_Long(CPropExchange* px, LPCSTR name, LONG& value);
ZWINAPI_EXPORT BOOL PX_ULong(CPropExchange* px, LPCSTR name, ULONG& value, ULONG default_value);
// A BOOL goes out as TRUE (-1 in a variant) or FALSE and reads back as TRUE
// for any non-zero value.
ZWINAPI_EXPORT BOOL PX_Bool(CPropExchange* px, LPCSTR name, BOOL& value, BOOL default_value);
ZWINAPI_EXPORT BOOL PX_Bool(CPropExchange* px, LPCSTR name, BOOL& value);
ZWINAPI_EXPORT BOOL PX_String(CPropExchange* px, LPCSTR name, std::string& value, const std::string& default_value);
ZWINAPI_EXPORT BOOL PX_String(CPropExchange* px, LPCSTR name, std::string& value);
ZWINAPI_EXPORT BOOL PX_Float(CPropExchange* px, LPCSTR name, float& value, float default_value);
ZWINAPI_EXPORT BOOL PX_Float(CPropExchange* px, LPCSTR name, float& value);
ZWINAPI_EXPORT BOOL PX_Color(CPropExchange* px, LPCSTR name, OLE_COLOR& value, OLE_COLOR default_value);
ZWINAPI_EXPORT BOOL PX_Color(CPropExchange* px, LPCSTR name, OLE_COLOR& value);
// The font's default is `ambient` when given (a font object, typically the
// container's ambient font), else `default_font`.
ZWINAPI_EXPORT BOOL PX_Font(CPropExchange* px, LPCSTR name, CFontHolder& font, const FONTDESC* default_font = nullptr,
                            IDispatch* ambient = nullptr);
// Converting a control of an older technology carried its font in another
// form; nothing here was made that way, so this does nothing and answers
// TRUE.
ZWINAPI_EXPORT BOOL PX_VBXFontConvert(CPropExchange* px, CFontHolder& font);

namespace zwin::ocx {

// The exchanges the framework runs (a control only receives them).
// Reset: IsLoading is TRUE and every property takes its default.
class ZWINAPI_EXPORT ResetExchange final : public CPropExchange {
 public:
  ResetExchange();
  BOOL ExchangeVersion(DWORD& version, DWORD default_version, BOOL convert) override;
  BOOL ExchangeProp(LPCSTR name, VARTYPE type, void* value, const void* default_value) override;
};

}  // namespace zwin::ocx
