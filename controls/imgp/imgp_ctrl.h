#pragma once
// CZImgpCtrl: the image-processing settings control. It owns no engine:
// every setting property is a live view of one numbered setting of the scan
// session a scan control lends it (PrivateEngine). It keeps only its own
// bookkeeping: the INI target, the dialog choice, the annotation font
// choice, the page-start texts and the units of the four length families.

#include <string>
#include <vector>

#include "zctl/ocx_base.h"
#include "zctl/prop_exchange.h"
#include "zcl/units.h"

namespace zimgp {

// Session settings the control reads besides its families' own.
inline constexpr DWORD kReserved = 0x10010032;      // bReserved
inline constexpr DWORD kFontName = 0x10010029;      // szFont, 80 bytes
inline constexpr DWORD kAnnotRop = 0x1001002A;      // uAnnotROP
inline constexpr DWORD kAnnotDirection = 0x1001002B;  // uAnnotDirection
inline constexpr DWORD kAnnotEnable = 0x10010033;   // bAnnotEnable
inline constexpr DWORD kEndorser = 0x10010036;      // srGet.modes.function
inline constexpr DWORD kScanResv = 0x1001004A;      // board[0].bScanResv
inline constexpr DWORD kPageEndDpi = 0x1001011D;    // wVDpiPageEnd, 16 bits
inline constexpr DWORD kAutoEAEndorse = 0x100E0961;
inline constexpr DWORD kAutoEAAnnotate = 0x100E0962;
inline constexpr DWORD kFontNameSize = 80;
inline constexpr DWORD kAutoEATextSize = 73;
inline constexpr DWORD kBarTextSize = 258;

// The four length families, each with its unit member.
enum Family : int { kDespeckle = 0, kDeshade = 1, kHorzLine = 2, kVertLine = 3 };

}  // namespace zimgp

class CZImgpCtrl final : public CZivraOcx {
 public:
  CZImgpCtrl();

  // --- The object (imgp_ctrl.cpp) --------------------------------------------------
  HANDLE GetEngineHandle() override { return static_cast<HANDLE>(Engine); }
  void OnResetState() override;
  void ApplyResetValues();
  void AboutBox();
  LONG GetErr() { return ErrorNumber; }
  void SetErr(LONG value);
  std::string GetError() { return ErrorText; }
  void SetError(LPCSTR);
  static void ReadOnly();
  // Receiving side of the companion protocol.
  LONG GetPrivateEngine();
  void SetPrivateEngine(LONG value);
  SHORT GetPrivateUnit();
  void SetPrivateUnit(SHORT value);
  SHORT GetPrivateAction();
  void SetPrivateAction(SHORT value);
  std::string GetPrivateControlName();
  void SetPrivateControlName(LPCSTR);
  BOOL GetPrivatePageStartFiring();
  void SetPrivatePageStartFiring(BOOL value);
  BOOL GetPrivatePageEndFiring();
  void SetPrivatePageEndFiring(BOOL value);
  LONG GetPrivateScanCtl();
  void SetPrivateScanCtl(LONG value);
  SHORT GetPrivateScanNameProp();
  void SetPrivateScanNameProp(SHORT value);
  SHORT GetPrivateScanHwndProp();
  void SetPrivateScanHwndProp(SHORT value);

  // --- Engine access (engine_access.cpp, engine_access.inl) ------------------------
  // FALSE when the get must answer 0 (not loaded, or a dropped design-time
  // failure); raises at run time.
  BOOL ReadGuard();
  // FALSE when the put must change nothing (not loaded); raises otherwise.
  BOOL WriteGuard();
  // 20048 without a session; 20013 when it is not reserved; a failing read
  // raises its mapped status.
  void CheckSession();
  // The capability property's guard: no-show check, a session, then the
  // capability (a failing query raises its mapped status).
  LONG CapabilityGuard(DWORD id);
  // ZVGetCap of a setting; `status` receives the query's status.
  LONG QueryCap(DWORD id, ZERR* status);
  // 20027 unless the capability query succeeds and is non-zero.
  void RequireCap(DWORD id);
  LONG ReadSetting(DWORD id, LONG index = 0);
  void WriteSetting(DWORD id, LONG value);
  std::string ReadText(DWORD id, DWORD size, LONG index = 0);
  LONG GetSettingLong(DWORD id);     // ZVGetSetting, 4 bytes
  void SetSettingLong(DWORD id, LONG value);  // ZVSetSetting, 4 bytes
  void CheckPageStart();
  void CheckPageEnd();
  // The plain families: guard, capability, read or write.
  template <DWORD Id, DWORD Cap>
  BOOL GetBool();
  template <DWORD Id, DWORD Cap>
  void SetBool(BOOL value);
  template <DWORD Id, DWORD Cap>
  LONG GetLong();
  template <DWORD Id, DWORD Cap>
  void SetLong(LONG value);
  template <DWORD Id, DWORD Cap>
  SHORT GetShort();
  template <DWORD Id, DWORD Cap>
  SHORT GetSignedShort();
  template <DWORD Id, DWORD Cap>
  void SetShort(SHORT value);
  template <DWORD Id>
  BOOL GetCapBool();
  template <DWORD Id>
  LONG GetCapLong();

  // --- Image-cleanup families (families.cpp, families.inl) -------------------------
  template <DWORD Id, DWORD Cap, int Family>
  float GetLength();
  template <DWORD Id, DWORD Cap, int Family>
  void SetLength(float value);
  template <DWORD Id, DWORD Cap>
  SHORT GetPECount();
  template <DWORD Id, DWORD Cap, DWORD CountId, int Family>
  float GetPELength(SHORT index);
  SHORT GetDespeckleUnit() { return Units[zimgp::kDespeckle]; }
  void SetDespeckleUnit(SHORT value);
  SHORT GetDeshadeUnit() { return Units[zimgp::kDeshade]; }
  void SetDeshadeUnit(SHORT value);
  SHORT GetHorzLineUnit() { return Units[zimgp::kHorzLine]; }
  void SetHorzLineUnit(SHORT value);
  SHORT GetVertLineUnit() { return Units[zimgp::kVertLine]; }
  void SetVertLineUnit(SHORT value);
  // Converts a family's settings to `unit` (clamped to their limits).
  void ConvertSettings(const DWORD* ids, size_t count, SHORT unit);
  float LengthFromFunit(DWORD funit, SHORT unit, DWORD dpi);
  static INT FunitUnitOf(SHORT unit);
  float GetSkewMaxAngle();
  void SetSkewMaxAngle(float value);
  float GetSkewMinAngle();
  void SetSkewMinAngle(float value);
  float GetPEImageSkew();
  LONG GetPESpecklesRemoved();
  // The image-skew result of a stored skew: atan(10 / |s|) in degrees, one
  // decimal; 0 for 0.
  static float SkewAngleOf(LONG stored);

  // --- Fonts, page start, automatic endorse/annotate (fonts.cpp, autoea.cpp) -----------
  SHORT GetFontName() { return FontName; }
  void SetFontName(SHORT value);
  SHORT GetFontSize() { return FontSize; }
  void SetFontSize(SHORT value);
  SHORT GetFontDpi() { return FontDpi; }
  void SetFontDpi(SHORT value);
  SHORT GetFontOrientation() { return FontOrientation; }
  void SetFontOrientation(SHORT value);
  SHORT GetFontBackground() { return FontBackground; }
  void SetFontBackground(SHORT value);
  void ApplyFontChoice();
  void ReadFontChoice();
  std::string GetPSAnnotateText();
  void SetPSAnnotateText(LPCSTR text);
  std::string GetPSEndorseText();
  void SetPSEndorseText(LPCSTR text);
  SHORT GetPSAnnotateTop();
  void SetPSAnnotateTop(SHORT value);
  SHORT GetPSAnnotateLeft();
  void SetPSAnnotateLeft(SHORT value);
  SHORT GetPSEndorseTop();
  void SetPSEndorseTop(SHORT value);
  SHORT GetPSEndorseLeft();
  void SetPSEndorseLeft(SHORT value);
  BOOL GetPSAnnotate();
  void SetPSAnnotate(BOOL value);
  BOOL GetPSEndorse();
  void SetPSEndorse(BOOL value);
  // Either automatic capability non-zero (a failing query counts as 0).
  void RequireAutoEACap();
  template <DWORD Id>
  LONG GetAutoEACap();
  template <DWORD Id>
  LONG GetAutoEALong();
  template <DWORD Id>
  void SetAutoEALong(LONG value);
  template <DWORD Id, LONG Selector>
  LONG GetAutoEALimit();
  LONG GetAutoEAFontTypeMax();
  std::string GetAutoEATextPrefix();
  void SetAutoEATextPrefix(LPCSTR text);
  void SetCounterStartNumDigit(LONG value);
  std::string GetPEAutoEAText();

  // --- Patch codes and barcodes (codes.cpp, code_lists.cpp) ------------------------
  // Lengths the session holds in hundredths (thousandths) of an inch, in
  // inches or centimetres by PrivateUnit.
  float GetMeasure(DWORD id, DWORD cap, LONG divisor);
  void SetMeasure(DWORD id, DWORD cap, LONG factor, float value);
  float GetPatchLeft() { return GetMeasure(0x10090003, 0x10090001, 100); }
  void SetPatchLeft(float value) { SetMeasure(0x10090003, 0x10090001, 100, value); }
  float GetBarHeight() { return GetMeasure(0x100A0005, 0x100A0001, 100); }
  void SetBarHeight(float value) { SetMeasure(0x100A0005, 0x100A0001, 100, value); }
  float GetBarWidth() { return GetMeasure(0x100A0004, 0x100A0001, 1000); }
  void SetBarWidth(float value) { SetMeasure(0x100A0004, 0x100A0001, 1000, value); }
  BOOL GetBarChecksum();
  void SetBarChecksum(BOOL value);
  SHORT GetBarDensity();
  void SetBarDensity(SHORT value);
  SHORT GetBarQuality();
  void SetBarQuality(SHORT value);
  SHORT GetBarOrientation();
  void SetBarOrientation(SHORT value);
  SHORT GetBarSkew();
  void SetBarSkew(SHORT value);
  SHORT GetBarMaxCap();
  BOOL GetScannerBarcode();
  SHORT GetPEBarCodeCount();
  SHORT CheckBarIndex(SHORT index);
  std::string GetPEBarCodeString(SHORT index);
  template <DWORD Id>
  SHORT GetPEBarCodeValue(SHORT index);
  BOOL PatchCapability(DWORD id);
  BOOL GetPatchCodeCap() { return PatchCapability(0x10090001); }
  BOOL GetScannerPatchCodeCap() { return PatchCapability(0x10010142); }
  BOOL GetPatchTriggerCap();
  BOOL GetPatchTrigger();
  void SetPatchTrigger(BOOL value);
  SHORT GetPatchTriggers();
  void SetPatchTriggers(SHORT value);
  SHORT GetPEPatchCode();
  BOOL GetPEPatchTrigger();
  BOOL OnGetPredefinedStrings(DISPID id, std::vector<std::string>& strings, std::vector<DWORD>& cookies) override;
  BOOL OnGetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value) override;
  BOOL OnGetDisplayString(DISPID id, std::string& text) override;

  // --- Dialogs, INI actions, persistence (persistence.cpp, actions.cpp) ----------------
  void DoPropExchange(CPropExchange* px) override;
  // One run over the entry list; `version` is the container stream's
  // (major in the high word), ignored in the INI modes.
  void ExchangeEntries(CZivraPropExchange& px, DWORD version);
  // A group's gate in the INI modes: the capability query on the session.
  BOOL GatePasses(CZivraPropExchange& px, DWORD gate);
  SHORT GetAction() { return 0; }
  void SetAction(SHORT value);
  SHORT GetActiveDialog() { return ActiveDialog; }
  void SetActiveDialog(SHORT value);
  void OpenDialog();
  void ReadIni();
  void WriteIni();
  // The session is bound and reserved, or 20048 / 20013.
  void RequireReservedSession();

  // --- Identity (module.cpp, dispatch.cpp) -------------------------------------------
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override;
  DWORD GetMiscStatus() const override;
  std::string GetUserTypeName() const override;
  const CLSID* GetPropPageIDs(ULONG& count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;

  // --- Members, in the order of the object ----------------------------------------------
  SHORT ActionValue = 0;
  SHORT ActiveDialog = 0;
  SHORT FontSize = 0;
  SHORT FontDpi = 0;
  SHORT FontOrientation = 0;
  SHORT FontBackground = 0;
  SHORT FontName = 0;
  LONG ErrorNumber = 0;
  std::string ErrorText;
  std::string PSAnnotateText;
  SHORT PSAnnotateTop = 0;
  SHORT PSAnnotateLeft = 0;
  BOOL PSAnnotate = FALSE;
  std::string PSEndorseText;
  SHORT PSEndorseTop = 0;
  SHORT PSEndorseLeft = 0;
  BOOL PSEndorse = FALSE;
  SHORT PrivateUnit = 0;
  BOOL PageStartFiring = FALSE;
  BOOL PageEndFiring = FALSE;
  LONG ScanCtl = 0;
  SHORT ScanNameProp = 0;
  SHORT ScanHwndProp = 0;
  SHORT Units[4] = {2, 2, 2, 2};
  BOOL Loaded = FALSE;
  LONG Engine = 0;
  std::string IniFileName = "zimgp.ini";
  std::string IniSectionName = "Current";

 protected:
  ~CZImgpCtrl() override;
};

#include "engine_access.inl"
#include "families.inl"
#include "autoea.inl"
