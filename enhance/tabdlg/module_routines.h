#pragma once
// The correction dialog program's module routines and globals, shared by
// its plug-in class and its window and compiled into the exception tools:
// the OEM branding read from the vendor key, the About data read from the
// hub, and the decimal text of the skew angle.

#include <string>

#include "osprey/osprey.h"
#include "windows.h"

namespace osprey {

// Set by LoadVendorSettings.
extern std::string g_sProductTitle;  // edition title: captions and message box titles
extern int g_nAboutFrame;            // the About frame shown: 100 to 103
extern std::string g_sStopCaption;   // the Abort button's caption
extern std::string g_sHelpFile;
extern std::string g_sSupportURL;
extern std::string g_sSupportEmail;   // a "mailto:" link
extern std::string g_sEmailCaption;   // the address as shown
extern std::string g_sOnlineURL;      // extended with a query by LoadAboutData
extern std::string g_sOEMCode;        // as the registry gives it, NUL included
// The locale's decimal separator (one character); see InitDecimalSeparator.
extern std::string g_sDecimalSep;
// True while ApplyDialogSetting waits in the hub's Apply.
extern bool g_bApplying;
// The operator changed brightness / contrast by hand while the automatic
// adjustment was on.
extern bool g_bBrightnessOverride;
extern bool g_bContrastOverride;

inline constexpr const char* kSoftwareVersion = "V1.03.74";

// g_sDecimalSep := the user's decimal separator (LOCALE_SDECIMAL's first
// character, "." when it has none).
void InitDecimalSeparator();

// The text with the locale's separator and exactly two decimals (further
// digits cut, not rounded), and in `value` the number it shows; a text that
// begins with "-" subtracts its fraction, so "-0.25" gives -0.25.
std::string NormalizeDecimal(const std::string& text, float& value);

// Reads the branding values of the vendor key into the globals; an absent
// value (empty, unreadable, too long, not a string) takes its default.
// Texts shown or opened end at the value's NUL.
void LoadVendorSettings();

// "mailto:x" gives "x"; any other text is returned unchanged.
std::string StripMailto(const std::string& text);

// Blanks become "+", NULs are dropped.
std::string EncodeQueryText(const std::string& text);

// The number of an automation error as a program sees it (the low word of
// a run-time error, the whole HRESULT otherwise), and the message box text
// "Error (n): description" CR LF + `context`.
LONG ErrorNumber(HRESULT hr);
std::string ErrorMessage(HRESULT hr, const std::string& context);

// Reads the board's firmware version and serial number from the hub; on
// success puts the version label's text in `label` and extends
// g_sOnlineURL with the query. False (nothing changed) when a read fails.
bool LoadAboutData(IOspreyAll* hub, std::string& label);

}  // namespace osprey
