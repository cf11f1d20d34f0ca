// Engine access of CZFormCtrl: the read and write guards, the capability
// check, the session's settings, the recognition settings with a rule of
// their own, and the property browser's list of RecognizeQuality.

#include <cstring>

#include "form_ctrl.h"

namespace {

constexpr const char* kSource = "Zformctl";
constexpr const char* kPopupSource = "zfpopup";
// These pairs of source name and number go only to the error reporting calls, ReportUnhandled and
// RunGuarded; nothing here branches on them.
constexpr int kReadGuardLine = 212;
constexpr int kPopupLine = 96;

constexpr DISPID kQualityId = 23;
// 7 is 4 | 2 | 1, the bits of the three entries in kQualityList, so the mask and the list have to
// change together.
constexpr DWORD kQualityMask = 7;
constexpr zctl::CapsEntry kQualityList[] = {{4, "High"}, {2, "Standard"}, {1, "Rough"}};
constexpr DWORD kTextSize = 256;

}  // namespace

// --- Guards -------------------------------------------------------------------------

void CZFormCtrl::RequireReservedSession() {
  // Tested first, so that a control without a session raises "not connected" and not the status of
  // a call made on no session.
  if (Engine == 0) ThrowErrorId(ZGERRCONTROLNOTCONNECTED);
  DWORD reserved = 0;
  ThrowIfFailed(GetServices().get_setting(GetEngineHandle(), zform::kReserved, &reserved, sizeof reserved));
  if (reserved == 0) ThrowErrorId(ZGERRDEVICENOTRESERVED);
}

BOOL CZFormCtrl::ReadGuard() {
  // Loaded is tested before the session, so a get made while the control is still loading returns
  // 0 even when no engine has been lent yet.
  if (!Loaded) return FALSE;
  try {
    RequireReservedSession();
    return TRUE;
  } catch (const COleDispatchException&) {
    if (AmbientUserMode()) throw;
    return FALSE;
  } catch (...) {
    // Anything but an automation error is reported as the catch-all does.
    if (ReportUnhandled(kSource, kReadGuardLine)) throw;
    return FALSE;
  }
}

// Nothing is caught here, unlike in ReadGuard: once the control is loaded, a put without a
// reserved session raises in design mode too.
BOOL CZFormCtrl::WriteGuard() {
  if (!Loaded) return FALSE;
  RequireReservedSession();
  return TRUE;
}

// Callers run their guard first. This check is outside ReadGuard's handlers, so a missing
// capability raises in design mode as well.
void CZFormCtrl::RequireCapable(DWORD cap) {
  DWORD capability = 0;
  ThrowIfFailed(GetServices().get_cap(GetEngineHandle(), cap, &capability, sizeof capability));
  if (capability == 0) ThrowErrorId(ZGERRNOTCAPABLE);
}

// --- Settings of the session --------------------------------------------------------------

LONG CZFormCtrl::ReadNumber(DWORD id, LONG index, DWORD size) {
  // Starts at 0 so that a 2-byte answer leaves no stray upper bytes. A read can have an effect:
  // DeleteTemplate removes an entry by reading kListMod, so calls must not be repeated or cached.
  LONG value = 0;
  ThrowIfFailed(GetServices().get(GetEngineHandle(), id, index, size, &value));
  // Two-byte settings are sign-extended from the low 16 bits: 0xFFFF comes back as -1, 0x7FFF as
  // 32767.
  if (size == sizeof(SHORT)) return static_cast<SHORT>(value & 0xFFFF);
  return value;
}

void CZFormCtrl::WriteNumber(DWORD id, LONG index, LONG value, DWORD size) {
  // The value itself travels in the pointer-sized argument, not its address. Going through ULONG
  // stops sign extension in a 64-bit build: -1 is passed as 0x00000000FFFFFFFF.
  ThrowIfFailed(GetServices().set(GetEngineHandle(), id, index, size, static_cast<DWORD_PTR>(static_cast<ULONG>(value))));
}

std::string CZFormCtrl::ReadText(DWORD id, LONG index) {
  char text[kTextSize] = {};
  // The module is offered 255 of the 256 zeroed bytes, so the last one stays a terminator.
  ThrowIfFailed(GetServices().get(GetEngineHandle(), id, index, kTextSize - 1, text));
  return std::string(text, strnlen(text, kTextSize - 1));
}

// The module answers with a pointer to its own copy of the text.
std::string CZFormCtrl::ReadPointedText(DWORD id, LONG index) {
  const char* text = nullptr;
  // The size is that of the pointer, not of the text. The text is copied into a string below, cut
  // at 255 characters, so callers never hold the module's memory.
  ThrowIfFailed(GetServices().get(GetEngineHandle(), id, index, sizeof text, &text));
  if (text == nullptr) return "";
  return std::string(text, strnlen(text, kTextSize - 1));
}

void CZFormCtrl::WriteText(DWORD id, LONG index, const std::string& text) {
  // The size counts the terminating null: "ab" is sent as 3 bytes and an empty text as 1.
  ThrowIfFailed(GetServices().set(GetEngineHandle(), id, index, static_cast<DWORD>(text.size() + 1),
                                  reinterpret_cast<DWORD_PTR>(text.c_str())));
}

// --- Recognition settings with a rule of their own -------------------------------------------

SHORT CZFormCtrl::GetTopCandidates() {
  // Returns 0 when the read guard declines; CandidateTemplate takes 0 to mean the whole template
  // count.
  return static_cast<SHORT>(GetRecognition<zform::kCandidates, zform::kEnable>());
}

void CZFormCtrl::SetTopCandidates(SHORT value) { SetRecognition<zform::kCandidates, zform::kEnable>(value); }

// No session check of its own: without a session the failing read raises.
BOOL CZFormCtrl::GetRecognizeCap() {
  ThrowIfNoShow();
  LONG capability = 0;
  // Index -1 asks for the capability, where the recognition settings are read at index 0. The
  // number is returned as it comes, so callers test it against zero and not against TRUE.
  ThrowIfFailed(GetServices().get(GetEngineHandle(), zform::kEnable, -1, sizeof capability, &capability));
  return capability;
}

void CZFormCtrl::SetRecognizeAlgorithm(SHORT value) {
  // 0 is the one value GetRecognizeAlgorithm reports, so there is nothing to store and the control
  // is not marked modified.
  if (value != 0) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
}

BOOL CZFormCtrl::GetRecognizeFront() {
  ThrowErrorId(ZGERROBSOLETE);
  return FALSE;
}

void CZFormCtrl::SetRecognizeFront(BOOL) { ThrowErrorId(ZGERROBSOLETE); }

// --- Property browser ---------------------------------------------------------------------

BOOL CZFormCtrl::OnGetPredefinedStrings(DISPID id, std::vector<std::string>& strings, std::vector<DWORD>& cookies) {
  if (id != kQualityId) return COleControl::OnGetPredefinedStrings(id, strings, cookies);
  // Stays FALSE unless the list is built to the end, which is what the browser gets if RunGuarded
  // absorbs an error.
  BOOL listed = FALSE;
  RunGuarded(kPopupSource, kPopupLine,
             [&] { listed = BuildPredefinedList(kQualityList, kQualityMask, strings, cookies, FALSE); });
  return listed;
}

BOOL CZFormCtrl::OnGetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value) {
  if (id != kQualityId) return COleControl::OnGetPredefinedValue(id, cookie, value);
  if (value == nullptr) return FALSE;
  // The caller's VARIANT may hold anything, so it is initialized before its type is set. The
  // cookie is itself the property value: cookie 2 becomes a VT_I2 of 2.
  VariantInit(value);
  value->vt = VT_I2;
  value->iVal = static_cast<SHORT>(cookie);
  return TRUE;
}

BOOL CZFormCtrl::OnGetDisplayString(DISPID id, std::string& text) {
  if (id != kQualityId) return COleControl::OnGetDisplayString(id, text);
  BOOL shown = FALSE;
  RunGuarded(kPopupSource, kPopupLine, [&] {
    const LONG quality = GetRecognition<zform::kQuality, zform::kEnable>();
    FormatCapsString(kQualityList, static_cast<DWORD>(quality), text);
    // Set last, so an error in the read or the formatting leaves FALSE. In design mode without a
    // session the read gives 0 if the capability check passes, and that 0 is formatted.
    shown = TRUE;
  });
  return shown;
}
