// CZFormCtrl: construction, the reset values, persistence (the container
// and the settings INI section), Err and Error, the receiving side of the
// companion connection and the about box.

#include "form_ctrl.h"

namespace {

constexpr const char* kSource = "Zformctl";
// The line the about box reports at.
constexpr int kAboutLine = 402;

constexpr UINT kDesignBitmap = 4;

// The INI form of an entry (BOOL and LONG are one C++ type).
enum class Form { kBool, kShort, kLong };

// One recognition entry through its property: loading reads the key and
// puts the value, saving gets the value and writes the key. A failure
// leaves the entry out and the list goes on.
template <Form F, class T, class Get, class Set>
void Through(CZivraPropExchange& px, LPCSTR key, T def, CZFormCtrl* c, Get get, Set set) {
  try {
    T value = def;
    if (!px.IsLoading()) value = static_cast<T>((c->*get)());
    if constexpr (F == Form::kShort) {
      px.PX_Short(key, value, def);
    } else if constexpr (F == Form::kBool) {
      px.PX_Bool(key, value, def);
    } else {
      px.PX_Long(key, value, def);
    }
    if (px.IsLoading()) (c->*set)(value);
  } catch (...) {
  }
}

}  // namespace

CZFormCtrl::CZFormCtrl() {
  m_nBitmapId = kDesignBitmap;
  Loaded = FALSE;
  try {
    ResetMembers();
  } catch (...) {
  }
}

HANDLE CZFormCtrl::GetEngineHandle() { return static_cast<HANDLE>(Engine); }

void CZFormCtrl::ResetMembers() {
  GetVersionString("FileVersion", m_strFileVersion);
  m_strDialogTitle.clear();
  ErrorNumber = 0;
  ErrorText.clear();
  PrivateUnit = 0;
  PageStartFiring = FALSE;
  PageEndFiring = FALSE;
  TemplateActive = 0;
  ActiveDialog = 0;
  Engine = 0;
  IniFileName = "zform.ini";
  IniSectionName = "ZFORM";
  IniTemplateFileName = "zform.ini";
}

void CZFormCtrl::OnResetState() {
  try {
    COleControl::OnResetState();
    ResetMembers();
  } catch (...) {
  }
}

// --- Persistence ----------------------------------------------------------------------

void CZFormCtrl::DoPropExchange(CPropExchange* px) {
  try {
    ExchangeVersion(px, 0x00030000);
    CZivraOcx::DoPropExchange(px);
    CZivraPropExchange properties(px);
    ExchangeSettings(properties);
  } catch (...) {
  }
}

void CZFormCtrl::ExchangeSettings(CZivraPropExchange& px) {
  px.PX_Short("ActiveDialog", ActiveDialog, 0);
  px.PX_String("DialogTitle", m_strDialogTitle, "");
  px.PX_String("IniFileName", IniFileName, "zform.ini");
  px.PX_String("IniSectionName", IniSectionName, "ZFORM");
  px.PX_String("IniTemplateFileName", IniTemplateFileName, "zform.ini");
  // In an INI file the recognition entries are kept only where the session
  // can recognise forms; a capability read that fails counts as not
  // capable, its error recorded for the reading action.
  bool capable = true;
  if (px.GetMode() != CZivraPropExchange::kContainer) {
    try {
      capable = GetRecognizeCap() != 0;
    } catch (const CException& e) {
      capable = false;
      px.SetTag(GetExceptionErrorCode(e));
    }
  }
  if (capable) {
    using C = CZFormCtrl;
    using namespace zform;
    Through<Form::kBool, BOOL>(px, "Recognize", FALSE, this, &C::GetRecognitionBool<kEnable, kEnable>,
                  &C::SetRecognitionBool<kEnable, kEnable>);
    Through<Form::kShort, SHORT>(px, "TopCandidates", 0, this, &C::GetTopCandidates, &C::SetTopCandidates);
    Through<Form::kBool, BOOL>(px, "RecognizeBack", FALSE, this, &C::GetRecognitionBool<kEnableBack, kEnableBack>,
                  &C::SetRecognitionBool<kEnableBack, kEnableBack>);
    Through<Form::kBool, BOOL>(px, "RecognizeHorzRegistration", FALSE, this, &C::GetRecognitionBool<kHorzRegistration, kEnable>,
                  &C::SetRecognitionBool<kHorzRegistration, kEnable>);
    Through<Form::kBool, BOOL>(px, "ScaleCompensate", FALSE, this, &C::GetRecognitionBool<kScaleCompensate, kEnable>,
                  &C::SetRecognitionBool<kScaleCompensate, kEnable>);
    Through<Form::kLong, LONG>(px, "RecognizeQuality", 2, this, &C::GetRecognition<kQuality, kEnable>,
                  &C::SetRecognition<kQuality, kEnable>);
    Through<Form::kShort, SHORT>(px, "RecognizeAlgorithm", 0, this, &C::GetRecognizeAlgorithm, &C::SetRecognizeAlgorithm);
  }
  Loaded = TRUE;
}

// --- Err, Error, the companion connection, about box ------------------------------------

void CZFormCtrl::SetErr(LONG value) {
  ErrorNumber = value;
  LoadErrorText(value, ErrorText);
}

void CZFormCtrl::SetError(LPCSTR) { ReadOnly(); }

void CZFormCtrl::ReadOnly() { ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }

LONG CZFormCtrl::GetPrivateEngine() {
  ThrowIfNoShow();
  return Engine;
}

void CZFormCtrl::SetPrivateEngine(LONG value) {
  Engine = value;
  SetModifiedFlag();
}

BOOL CZFormCtrl::GetPrivatePageStartFiring() {
  ThrowIfNoShow();
  return PageStartFiring;
}

void CZFormCtrl::SetPrivatePageStartFiring(BOOL value) {
  PageStartFiring = value;
  SetModifiedFlag();
}

BOOL CZFormCtrl::GetPrivatePageEndFiring() {
  ThrowIfNoShow();
  return PageEndFiring;
}

void CZFormCtrl::SetPrivatePageEndFiring(BOOL value) { PageEndFiring = value; }

SHORT CZFormCtrl::GetPrivateUnit() {
  ThrowIfNoShow();
  return PrivateUnit;
}

void CZFormCtrl::SetPrivateUnit(SHORT value) {
  PrivateUnit = value;
  SetModifiedFlag();
}

SHORT CZFormCtrl::GetPrivateAction() {
  ThrowIfNoShow();
  return 0;
}

void CZFormCtrl::SetPrivateAction(SHORT value) {
  if (value != 0) ThrowErrorId(ZGERRINVALIDACTION);
  SetModifiedFlag();
}

std::string CZFormCtrl::GetPrivateControlName() {
  ThrowIfNoShow();
  return GetControlName(GetControllingUnknown());
}

void CZFormCtrl::SetPrivateControlName(LPCSTR) { ReadOnly(); }

LONG CZFormCtrl::GetObsoleteRunTime() {
  ThrowIfNoShow();
  ThrowErrorId(ZGERROBSOLETE);
  return 0;
}

void CZFormCtrl::SetObsolete(LONG) { ThrowErrorId(ZGERROBSOLETE); }

void CZFormCtrl::AboutBox() {
  RunGuarded(kSource, kAboutLine, [this] { DoAboutBox("ZForm", "ZForm ActiveX Control", "V3.30.30", "", ""); });
}
