#pragma once
// CZivraOcx: the base class of the toolkit's ActiveX controls.
//
// It adds the properties every control shares (ProductVersion, DialogTitle,
// DialogResponse, Dispatch, PrivateScanDispatch) and the services the
// controls' own code calls: the design-time guard, string, number, unit and
// range helpers, the about box, the property browser's value lists, the
// presentation of a dialog of the dialog library, the error model (error
// ids, the status table, raising, the catch-all report) and the engine
// settings methods. Each control library is built with its own copy of the
// base (controls/base is an object library), so the library instance, the
// string table and the version block are the library's own.
//
// Errors: every helper raises an automation error (COleDispatchException,
// scode 0x800A0000 | id, the id's string-table text); none returns a status.

#include <span>
#include <string>
#include <vector>

#include "win/ocx.h"
#include "zctl/caps_tables.h"
#include "zctl/error_ids.h"
#include "zctl/services.h"
#include "zerr.h"

namespace zctl {

// A value-pair table of the property code: pairs of two 32-bit columns,
// ended by a pair whose searched column is -1.
struct ValuePair {
  LONG first;
  LONG second;
};

// The source names of the catch-all reports of the base.
inline constexpr const char* kBaseSource = "ZOcxCtl";
inline constexpr const char* kCommSource = "Zocxcomm";

}  // namespace zctl

// Units of the controls' Unit properties (enumZGUnits) and the outcome of a
// dialog (enumZGDialogResponse).
enum enumZGUnits : SHORT { ZGUNITENGLISH = 0, ZGUNITMETRIC = 1, ZGUNITPIXELS = 2 };
enum enumZGDialogResponse : SHORT {
  ZGDIALOGRESPONSEOK = 0,
  ZGDIALOGRESPONSECANCEL = 1,
  ZGDIALOGRESPONSEERROR = 2
};

class CZivraOcx : public COleControl {
 public:
  CZivraOcx();

  // --- Shared properties (each control binds them in its dispatch map) ----
  // Dispatch: the control's own controlling IUnknown as a number (no
  // reference); run time only. Put raises 383.
  virtual LONG GetDispatch();
  virtual void SetDispatch(LONG value);
  // A companion's Dispatch is its default value: a host that takes the
  // control as a value (DISPID_VALUE, as when it puts the control into the
  // scan control's DisplayCtl1 or ImageProcCtl) gets this number. A control
  // without Dispatch has no default value.
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* arg_error) override;
  // PrivateScanDispatch: put only (a read raises 394). The scan control
  // puts its own number when it binds this control, 0 when it unbinds it;
  // a second binding while one holds raises 20118.
  virtual LONG GetPrivateScanDispatch();
  virtual void SetPrivateScanDispatch(LONG value);
  // ProductVersion: the library's "FileVersion", read afresh; run time only.
  virtual BSTR GetProductVersion();
  virtual void SetProductVersion(LPCSTR value);
  // DialogTitle: the caption of the dialogs the control presents.
  virtual BSTR GetDialogTitle();
  virtual void SetDialogTitle(LPCSTR value);
  // DialogResponse: the outcome of the last dialog; run time only.
  virtual SHORT GetDialogResponse();
  virtual void SetDialogResponse(SHORT value);
  // The scanning-API handle behind the control (its session, display or
  // print handle); 0 for a control without one.
  virtual HANDLE GetEngineHandle();
  // The entry table of the library that holds this control (so a test that
  // has only the object can put a recorder in front of its entries).
  virtual ZivraOcxServices& GetServices();

  // EngineSetSetting and EngineGetSetting: any numbered setting of the
  // engine handle through a VARIANT (run time only).
  void EngineSetSetting(LONG id, LONG index, const VARIANT& value);
  VARIANT EngineGetSetting(LONG id, LONG index);
  // A VARIANT as a setting's value: a 32-bit number (size 4), or for a text
  // a pointer to its ANSI form in `holder` (size its length, is_text TRUE).
  // 13 for a type that carries no setting value, 20198 for null outputs.
  static void VariantToSettingBuffer(const VARIANT& value, DWORD_PTR* out, DWORD* size, BOOL* is_text,
                                     std::string* holder);

  // --- Guards and conversions -----------------------------------------------
  // 394 "Property is no-show" at design time.
  void ThrowIfNoShow();
  [[noreturn]] static void SetNotSupported();
  [[noreturn]] static void GetNotSupported();
  // A new BSTR of ANSI text; 7 when it cannot be made.
  static BSTR StringToBSTR(LPCSTR text);
  static float ScaledLongToFloat(LONG value, LONG divisor);
  static LONG FloatToScaledLong(float value, LONG factor);
  // 20023 for a null path, 64 for a name that is no file name; opens nothing.
  static void CheckPathName(LPCSTR path);
  // A text ("FileVersion", "ProductName" ...) of the library's version
  // block; "" when there is none.
  static void GetVersionString(LPCSTR key, std::string& out);
  // Unit 0 copies, unit 1 converts from (to) hundredths of a millimetre;
  // any other unit raises 20023, a null output 20198.
  static void UnitToEnglish(LONG value, SHORT unit, LONG* out);
  static void EnglishToUnit(LONG value, SHORT unit, LONG* out);
  // The value's low 16 bits; raises `error` when the value, unsigned, is
  // above the maximum.
  static SHORT CheckMax(LONG value, LONG error, SHORT maximum);
  // The value as a short; raises `error` unless minimum <= value <= maximum.
  static SHORT CheckRange(LONG value, LONG error, SHORT minimum, SHORT maximum);
  static SHORT CheckRangeShort(LONG value, LONG error, SHORT minimum, SHORT maximum);

  // --- About box, framework hooks ---------------------------------------------
  // The modal about dialog (dialog resource 1 of the library): caption
  // "About " + name, texts 201 description, 202 "Release: " + release, 203
  // "Edition: " + edition, 204 notice.
  void DoAboutBox(std::string name, std::string description, std::string release, std::string edition,
                  std::string notice, HWND parent = 0);
  BOOL OnProperties(MSG* msg, HWND parent, LPCRECT rect) override;
  // Paints the bitmap m_nBitmapId at its own size; 420 (through the
  // catch-all) without one.
  void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) override;
  // Exchanges nothing of its own; every control calls it from its own.
  void DoPropExchange(CPropExchange* px) override;

  // --- Property browser lists ---------------------------------------------------
  static BOOL GetPredefinedStrings(int kind, DWORD mask, std::vector<std::string>& strings,
                                   std::vector<DWORD>& values, BOOL include_zero);
  static BOOL BuildPredefinedList(std::span<const zctl::CapsEntry> table, DWORD mask,
                                  std::vector<std::string>& strings, std::vector<DWORD>& values,
                                  BOOL include_zero);
  static void GetCapsDisplayString(int kind, DWORD value, std::string& out);
  static void FormatCapsString(std::span<const zctl::CapsEntry> table, DWORD value, std::string& out);

  // --- Dialogs ----------------------------------------------------------------
  HWND GetContainerWindow();
  // Presents dialog `number` of the dialog library for `handle` and records
  // the outcome in DialogResponse: OK 0, cancelled 1 (no error), failed 2
  // (raises the status's error).
  void PresentDialog(HANDLE handle, LONG number, LPARAM argument, SHORT unit);

  // --- Error model ----------------------------------------------------------------
  // Raises error `id` (0 raises nothing).
  static void ThrowErrorId(LONG id);
  // The string-table text of `id`, or the text of 600 followed by the id.
  static void LoadErrorText(LONG id, std::string& out);
  // The error number a framework exception carries (0 for any but a
  // dispatch exception).
  static WORD GetExceptionErrorCode(const CException& e);
  // The error id of a ZERR status.
  static LONG MapZerrStatus(ZERR status);
  // Raises the error of a failing status (nothing for 0).
  static void ThrowIfFailed(ZERR status) {
    if (status != 0) ThrowErrorId(MapZerrStatus(status));
  }
  static LONG LookupBySecond(const zctl::ValuePair* table, LONG value);
  static SHORT LookupBySecondShort(const zctl::ValuePair* table, LONG value);
  static LONG LookupByFirst(const zctl::ValuePair* table, LONG value);
  static LONG LookupByFirstShort(const zctl::ValuePair* table, SHORT value);
  // The catch-all report: shows (unless RethrowError is "LogOnly") and logs
  // "Unhandled Error in 'SOURCE' at line N"; TRUE when RethrowError is
  // "True", so that the caught exception is passed on.
  static BOOL ReportUnhandled(const char* source, int line);
  // Runs `body` under the catch-all: TRUE when it ended normally, FALSE
  // after a reported failure; passes the failure on when the report says so.
  template <class F>
  static BOOL RunGuarded(const char* source, int line, F&& body) {
    try {
      body();
      return TRUE;
    } catch (const CException& e) {
      GetExceptionErrorCode(e);
      if (ReportUnhandled(source, line)) throw;
    } catch (...) {
      if (ReportUnhandled(source, line)) throw;
    }
    return FALSE;
  }

  // --- Companion connection (the scan control and its companions) -------------
  // Announces the control to the container's scan controls when its site
  // is set, and withdraws it when the site goes; the scan control itself
  // and a control without a container name take no part. Failures are
  // swallowed: siting never fails.
  void OnSetClientSite() override;
  void ConnectToScanControls();
  void DisconnectFromScan();
  // The container's controls of a class, in its order: their names and
  // numbers. FALSE when the container cannot list its objects; 20198
  // without a site, 20047 without a container.
  BOOL EnumControlsOfClass(REFCLSID clsid, std::vector<std::string>* names, std::vector<DWORD>* numbers);
  static BOOL IsObjectOfClass(IUnknown* object, REFCLSID clsid);
  // A control's container name, "(unknown)" when it cannot be had.
  static std::string GetControlName(IUnknown* object);
  // The number of the container's first control of that name, 0 when none.
  DWORD FindControlByName(LPCSTR name);
  static DISPID GetDispIdOfName(LPCSTR name, IDispatch* object);
  // A property of another control by name: 20198 for a null object, 422
  // for an object without IDispatch or the property; the other control's
  // error comes back unchanged.
  static void GetPropertyByName(IUnknown* object, LPCSTR name, VARTYPE type, void* out);
  static void SetPropertyByName(IUnknown* object, LPCSTR name, VARTYPE type, const void* value);
  // The live control a number names; 20198 for a number that names none.
  static IUnknown* ControlOfNumber(DWORD number);

  // The library's instance handle (recorded by every constructor).
  static HINSTANCE LibraryInstance();

  // --- Events -----------------------------------------------------------------
  // Held across the firing of an event and the steps of the control around
  // it: the control, and every control taken through Hold, stay alive until
  // the guard ends, whatever the host's handler does meanwhile (remove a
  // control, load the form again). A companion is taken afresh through its
  // number after each firing, so one that was removed or unbound meanwhile
  // answers null and gets no more calls.
  class EventGuard {
   public:
    explicit EventGuard(CZivraOcx& control);
    ~EventGuard();
    EventGuard(const EventGuard&) = delete;
    EventGuard& operator=(const EventGuard&) = delete;
    // The live control `number` names now, held until the guard ends; null
    // for 0 or a number that names no live control.
    IUnknown* Hold(DWORD number);

   private:
    CZivraOcx& control_;
    std::vector<IUnknown*> held_;
  };

  // --- Members ------------------------------------------------------------------
  UINT m_nBitmapId = 0;        // the bitmap OnDraw paints
  DWORD m_pScanControl = 0;    // the number of the scan control bound to (no reference)
  std::string m_strFileVersion;
  std::string m_strProductName;
  std::string m_strDialogTitle;
  SHORT m_nDialogResponse = 0;

 protected:
  ~CZivraOcx() override = default;
};
