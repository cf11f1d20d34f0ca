#pragma once
// CZFormCtrl: the form control. It owns no engine: a scan control in the
// same container lends it its session (PrivateEngine), whose form
// recognition module keeps the template list and the recognition settings
// that this control reads and writes, and leaves there each page's best
// matching templates, readable while the scan control fires PageEnd.

#include <string>
#include <vector>

#include "form_types.h"
#include "zctl/ocx_base.h"
#include "zctl/prop_exchange.h"

class CZFormCtrl final : public CZivraOcx {
 public:
  CZFormCtrl();

  // --- The object (form_ctrl.cpp) ------------------------------------------------
  HANDLE GetEngineHandle() override;
  void DoPropExchange(CPropExchange* px) override;
  void OnResetState() override;
  void ResetMembers();
  // The persisted list: the members, then (in container mode always, in
  // the INI modes when recognition is capable) the recognition settings
  // through their own put and get. Sets the loaded flag.
  void ExchangeSettings(CZivraPropExchange& px);
  void AboutBox();
  LONG GetErr() { return ErrorNumber; }
  void SetErr(LONG value);
  std::string GetError() { return ErrorText; }
  void SetError(LPCSTR);
  // The receiving side of the companion connection.
  LONG GetPrivateEngine();
  void SetPrivateEngine(LONG value);
  BOOL GetPrivatePageStartFiring();
  void SetPrivatePageStartFiring(BOOL value);
  BOOL GetPrivatePageEndFiring();
  void SetPrivatePageEndFiring(BOOL value);
  SHORT GetPrivateUnit();
  void SetPrivateUnit(SHORT value);
  SHORT GetPrivateAction();
  void SetPrivateAction(SHORT value);
  std::string GetPrivateControlName();
  void SetPrivateControlName(LPCSTR);
  // PrivateScanCtl, PrivateScanNameProp, PrivateScanHwndProp.
  LONG GetObsoleteRunTime();
  void SetObsolete(LONG);
  static void ReadOnly();

  // --- Engine access and recognition settings (form_settings.cpp) -------------------
  // The read guard: FALSE when the get is to return 0 (not loaded yet, or a
  // failed check dropped in design mode); a failed check raises at run time.
  BOOL ReadGuard();
  // The write guard: FALSE when the put is to do nothing (not loaded yet).
  BOOL WriteGuard();
  // 20048 without a session, 20013 when the device is not reserved.
  void RequireReservedSession();
  // 20027 unless the capability `cap` is non-zero.
  void RequireCapable(DWORD cap);
  // A setting of the session (index, size); a failing status raises.
  LONG ReadNumber(DWORD id, LONG index, DWORD size = 4);
  void WriteNumber(DWORD id, LONG index, LONG value, DWORD size = 4);
  std::string ReadText(DWORD id, LONG index);
  std::string ReadPointedText(DWORD id, LONG index);
  void WriteText(DWORD id, LONG index, const std::string& text);
  template <DWORD Id, DWORD Cap>
  LONG GetRecognition();
  template <DWORD Id, DWORD Cap>
  void SetRecognition(LONG value);
  template <DWORD Id, DWORD Cap>
  BOOL GetRecognitionBool() { return GetRecognition<Id, Cap>() != 0 ? TRUE : FALSE; }
  template <DWORD Id, DWORD Cap>
  void SetRecognitionBool(BOOL value) { SetRecognition<Id, Cap>(value); }
  SHORT GetTopCandidates();
  void SetTopCandidates(SHORT value);
  BOOL GetRecognizeCap();
  SHORT GetRecognizeAlgorithm() { return 0; }
  void SetRecognizeAlgorithm(SHORT value);
  BOOL GetRecognizeFront();
  void SetRecognizeFront(BOOL value);

  // --- Per-candidate results (form_results.cpp) ---------------------------------------
  // The template that candidate `i` names, after the window and index checks.
  LONG CandidateTemplate(SHORT i);
  float GetPEConfidence(SHORT i);
  float GetPEHorzDocOffset(SHORT i) { return Offset(i, zform::kHorzRegister); }
  float GetPEHorzDocOffsetError(SHORT i) { return Offset(i, zform::kHorzRegisterErr); }
  float GetPEVertDocOffset(SHORT i) { return Offset(i, zform::kVertRegister); }
  float GetPEVertDocOffsetError(SHORT i) { return Offset(i, zform::kVertRegisterErr); }
  std::string GetPETemplateMatch(SHORT i);
  SHORT GetPETemplatePageMatch(SHORT i);
  float Offset(SHORT i, DWORD id);
  // The property browser's list of RecognizeQuality.
  BOOL OnGetPredefinedStrings(DISPID id, std::vector<std::string>& strings, std::vector<DWORD>& cookies) override;
  BOOL OnGetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value) override;
  BOOL OnGetDisplayString(DISPID id, std::string& text) override;

  // --- Templates (form_templates.cpp) -------------------------------------------------
  SHORT GetTemplateCount();
  SHORT GetTemplateActive() { return TemplateActive; }
  void SetTemplateActive(SHORT value);
  std::string GetTemplateFileName();
  void SetTemplateFileName(LPCSTR text);
  SHORT GetTemplatePageNum();
  void SetTemplatePageNum(SHORT value);
  std::string GetTemplateSectionName();
  void SetTemplateSectionName(LPCSTR text);
  std::string GetTemplateTag();
  void SetTemplateTag(LPCSTR text);
  void CreateTemplate(LONG n);
  void DeleteTemplate(LONG n);
  void DeleteAllTemplates();
  void LearnTemplates();
  // Template n's four keys and the marker through an open INI exchange.
  void ExchangeTemplate(CZivraPropExchange& px, SHORT n);
  void WriteActiveTemplate();
  void ReadActiveTemplate();
  void ReadTemplateFile();
  void WriteTemplateFile();

  // --- Actions and dialogs (form_actions.cpp) -------------------------------------------
  SHORT GetAction() { return 0; }
  void SetAction(SHORT value);
  SHORT GetActiveDialog() { return ActiveDialog; }
  void SetActiveDialog(SHORT value);
  void OpenDialog();
  void ReadIni();
  void WriteIni();

  // --- Identity (module.cpp, dispatch.cpp) -----------------------------------------------
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override;
  DWORD GetMiscStatus() const override;
  std::string GetUserTypeName() const override;
  const CLSID* GetPropPageIDs(ULONG& count) override;

  // --- Members, in the order of the object ------------------------------------------------
  LONG ErrorNumber = 0;
  std::string ErrorText;
  SHORT PrivateUnit = 0;
  BOOL PageStartFiring = FALSE;
  BOOL PageEndFiring = FALSE;
  SHORT TemplateActive = 0;
  SHORT ActiveDialog = 0;
  BOOL Loaded = FALSE;
  LONG Engine = 0;
  std::string IniFileName = "zform.ini";
  std::string IniSectionName = "ZFORM";
  std::string IniTemplateFileName = "zform.ini";

 protected:
  ~CZFormCtrl() override = default;
};

template <DWORD Id, DWORD Cap>
LONG CZFormCtrl::GetRecognition() {
  if (!ReadGuard()) return 0;
  RequireCapable(Cap);
  return ReadNumber(Id, 0);
}

template <DWORD Id, DWORD Cap>
void CZFormCtrl::SetRecognition(LONG value) {
  if (!WriteGuard()) return;
  RequireCapable(Cap);
  WriteNumber(Id, 0, value);
  SetModifiedFlag();
}
