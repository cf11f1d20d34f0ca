// The module routines: branding, About data and decimal text.

#include "module_routines.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "vendor.h"
#include "win/com/automation.h"

namespace osprey {

// Holds the branding and state globals shared across the dialog, fills the branding from the
// vendor values, and formats angles, About text and error messages. LoadVendorSettings must run
// before LoadAboutData, which appends its query to the g_sOnlineURL the former sets.
// InitDecimalSeparator belongs before NormalizeDecimal, which reads g_sDecimalSep and works with
// "." until then.
std::string g_sProductTitle = "Clearvane";
int g_nAboutFrame = 100;
std::string g_sStopCaption = "&Abort";
std::string g_sHelpFile = "CVNHelp.hlp";
std::string g_sSupportURL;
std::string g_sSupportEmail;
std::string g_sEmailCaption;
std::string g_sOnlineURL;
std::string g_sOEMCode;
std::string g_sDecimalSep = ".";
bool g_bApplying = false;
bool g_bBrightnessOverride = false;
bool g_bContrastOverride = false;

namespace {

constexpr const char* kMakerURL = "http://www.zivra.com/";
constexpr const char* kMakerEmail = "mailto:info@zivra.com";
constexpr const char* kProductURL = "http://www.zivra.com/clearvane/";

struct Edition {
  const char* code;
  int about_frame;
  const char* title;
};
// LoadVendorSettings walks this whole table without stopping, so if two codes matched, the later
// row would win.
constexpr Edition kEditions[] = {
    {kEditionTanager, 101, "Fairway Clearvane"},
    {kEditionDunmore, 102, "Dunmore Clearvane"},
    {kEditionLoris, 103, "Loris Clearvane"},
};

// A value shown or opened: the text up to its NUL, or the default when the
// value is absent.
std::string vendor_text(const char* name, const char* fallback) {
  std::string value = vendor_value(name);
  if (value.empty()) return fallback;
  // With no NUL, find gives npos and the whole text is kept. A value that starts with NUL is not
  // empty, so it yields "" and not the default.
  return value.substr(0, value.find('\0'));
}

// The leading whole number of a text (0 when there is none).
long leading_number(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

std::string trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // An all-blank text has to leave here, because substr(npos) would throw.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Converts whatever type the hub returns to a string. `out` is written only on success, and both
// variants are cleared on the way.
bool hub_text(IOspreyAll* hub, LONG id, std::string& out) {
  VARIANT value;
  VariantInit(&value);
  if (FAILED(hub->GetSetting(static_cast<eOsprey_SettingID>(id), 0, 0, &value))) return false;
  VARIANT text;
  VariantInit(&text);
  const HRESULT hr = VariantChangeType(&text, &value, 0, VT_BSTR);
  VariantClear(&value);
  if (FAILED(hr)) return false;
  out = zwin::com::ansi_from_bstr(text.bstrVal);
  VariantClear(&text);
  return true;
}

}  // namespace

void InitDecimalSeparator() {
  char buffer[8] = {};
  // The returned count includes the closing NUL, so 1 means an empty separator and 0 a failed
  // call; both fall back to ".".
  const bool read = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer) > 1;
  g_sDecimalSep.assign(1, read ? buffer[0] : '.');
}

// With "," as separator, "12.345" becomes "12,34" and `value` 12.34; "7" becomes "7,00". A "." is
// looked for first, and the locale's separator only when there is none.
std::string NormalizeDecimal(const std::string& text, float& value) {
  const std::string& sep = g_sDecimalSep;
  std::string result = text;
  if (const size_t point = text.find('.'); point != std::string::npos) {
    result = text.substr(0, point) + sep + text.substr(point + 1, 2);
  } else if (const size_t at = text.find(sep); at != std::string::npos) {
    result = text.substr(0, at + sep.size() + 2);
  }
  const size_t at = result.find(sep);
  if (at == std::string::npos) {
    result += sep + "00";
  } else if (result.size() - at - sep.size() == 1) {
    // The padding also matters to the number: "7,5" must read as 50 hundredths, not 5.
    result += "0";
  }
  const size_t split = result.find(sep);
  const long whole = leading_number(result.substr(0, split));
  const long hundredths = leading_number(result.substr(split + sep.size(), 2));
  const float fraction = static_cast<float>(hundredths) / 100.0f;
  // The sign comes from the text because "-0" parses to 0 and loses it. For "-3.50" this gives -3
  // - 0.5 = -3.5.
  value = static_cast<float>(whole) + (text.starts_with('-') ? -fraction : fraction);
  return result;
}

std::string StripMailto(const std::string& text) {
  constexpr std::string_view kPrefix = "mailto:";
  return text.starts_with(kPrefix) ? text.substr(kPrefix.size()) : text;
}

std::string EncodeQueryText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\0') continue;
    out += c == ' ' ? '+' : c;
  }
  return out;
}

void LoadVendorSettings() {
  g_sStopCaption = vendor_text("OEMSTOPTABDLG", "&Abort");
  g_sHelpFile = vendor_text("OEMHELP", "CVNHelp.hlp");
  g_sSupportURL = vendor_text("OEMURL", kMakerURL);
  g_sSupportEmail = vendor_text("OEMEmail", kMakerEmail);
  g_sEmailCaption = StripMailto(g_sSupportEmail);
  g_sOnlineURL = vendor_text("OEMCVNURL", kProductURL);
  g_sOEMCode = vendor_value("OEMCODE");
  // Back to the defaults first, so that a reload whose code matches no edition doesn't keep an
  // earlier one's title and frame.
  g_nAboutFrame = 100;
  g_sProductTitle = "Clearvane";
  for (const Edition& e : kEditions) {
    if (oem_code_matches(g_sOEMCode, e.code)) {
      g_nAboutFrame = e.about_frame;
      g_sProductTitle = e.title;
    }
  }
}

bool LoadAboutData(IOspreyAll* hub, std::string& label) {
  if (hub == nullptr) return false;
  std::string firmware;
  std::string serial;
  // Both reads come before any change, so a failure leaves `label` and g_sOnlineURL as they were.
  if (!hub_text(hub, Osprey_SettingID_WrenVersionStr, firmware)) return false;
  if (!hub_text(hub, Osprey_SettingID_WrenSerialStr, serial)) return false;
  // The cast to unsigned char is needed because toupper is undefined for negative char values
  // other than EOF.
  for (char& c : firmware) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  serial = serial.empty() ? "N/A" : serial.substr(0, 12);
  label = std::string("Software version: ") + kSoftwareVersion + "      Firmware version: " + firmware + "\r\n" +
          "   Serial Number: " + serial;
  // Extends the global in place, so another successful call would append a second query unless
  // LoadVendorSettings resets the address in between.
  g_sOnlineURL = trim(EncodeQueryText(g_sOnlineURL)) + "?CVNSoftwareVersion=" +
                 trim(EncodeQueryText(kSoftwareVersion)) + "&CVNFirmwareVersion=" +
                 trim(EncodeQueryText(firmware)) + "&CVNSerialNumber=" + trim(EncodeQueryText(serial));
  return true;
}

LONG ErrorNumber(HRESULT hr) {
  // 0x800A000D gives 13, while 0x80004005 lies outside that range and stays -2147467259.
  return (static_cast<DWORD>(hr) & 0xFFFF0000u) == 0x800A0000u ? (hr & 0xFFFF) : static_cast<LONG>(hr);
}

std::string ErrorMessage(HRESULT hr, const std::string& context) {
  std::string description;
  // Only run-time errors reduced to their low word normally reach the named cases; a failure such
  // as 0x80020005 keeps its full value and reads "Automation error".
  switch (ErrorNumber(hr)) {
    case 13:
      description = "Type mismatch";
      break;
    case 6:
      description = "Overflow";
      break;
    case 91:
      description = "Object variable or With block variable not set";
      break;
    default:
      description = "Automation error";
      break;
  }
  return "Error (" + std::to_string(ErrorNumber(hr)) + "): " + description + "\r\n" + context;
}

}  // namespace osprey
