// The source selection.

#include "source_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "results.h"
#include "win/registry.h"
#include "windows.h"
#include "zcl/profile.h"

namespace zvrscan {
namespace {

// Lets the user choose the default scan source. Candidates are the keys of one profile section,
// kept only when the section each points to describes a scan source with a process module. The
// dialog lists them and selects the one stored in the registry, falling back to the profile and
// then to the first. OK writes the selection back to the registry; Cancel leaves the registry
// value as it is.
constexpr char kMainIni[] = "Zivra200.ini";
constexpr char kSources[] = "Sources32_200";
constexpr DWORD kNamesSize = 256;
constexpr DWORD kTextSize = 129;  // 128 characters and the terminator
constexpr REGSAM kKeyAccess = 0x2000F;

std::string profile_text(const char* section, const char* key) {
  char text[kTextSize] = "";
  ZCLGetProfileString(section, key, "", text, sizeof text, kMainIni);
  text[kTextSize - 1] = '\0';
  return text;
}

std::string lower(std::string text) {
  // Taking each character as unsigned char matters because tolower is undefined for negative
  // values other than EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Whether the source's section makes it a scan source with a process module.
bool is_module_source(const std::string& name) {
  const std::string entry = profile_text(kSources, name.c_str());
  // The section name is the part before the first bar: ONE|x gives ONE. Without a bar, find
  // returns npos and the whole entry is used.
  const std::string section = entry.substr(0, entry.find('|'));
  if (lower(profile_text(section.c_str(), "Type")) != "source-scan") return false;
  // Looks for the extension anywhere in the text, after lowering, so a module written as .ZPM
  // counts too.
  return lower(profile_text(section.c_str(), "ImageSource")).find(".zpm") != std::string::npos;
}

// The registry's "Default Source" (the key is made when missing).
std::string default_source() {
  HKEY key = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDriverKey, 0, nullptr, 0, kKeyAccess, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return {};
  }
  char name[kTextSize] = "";
  // One byte less than the buffer, so that a registry value stored without a terminator still ends
  // inside it.
  DWORD size = kTextSize - 1;
  if (RegQueryValueExA(key, "Default Source", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size) !=
      ERROR_SUCCESS) {
    name[0] = '\0';
  }
  RegCloseKey(key);
  name[kTextSize - 1] = '\0';
  return name;
}

void write_default_source(const std::string& name) {
  HKEY key = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDriverKey, 0, nullptr, 0, kKeyAccess, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  RegSetValueExA(key, "Default Source", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                 static_cast<DWORD>(name.size() + 1));
  RegCloseKey(key);
}

// The first item beginning with the registry's source, else with
// [Defaults] "DefaultSource32", else the first.
void select_initial(HWND list) {
  std::string name = default_source();
  const auto find = [list](const std::string& prefix) {
    // CB_FINDSTRING matches by prefix without regard to case, so a name can select a longer item
    // that begins with it.
    return SendMessageA(list, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(prefix.c_str()));
  };
  if (name.empty() || find(name) == CB_ERR) name = profile_text("Defaults", "DefaultSource32");
  const LRESULT item = find(name);
  // On an empty list selecting item 0 does nothing, and OK then finds no selection.
  SendMessageA(list, CB_SETCURSEL, item == CB_ERR ? 0 : static_cast<WPARAM>(item), 0);
}

void on_open(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, kSourceAdvanced), FALSE);
  EnableWindow(GetDlgItem(dialog, kSourceProperties), FALSE);
  const HWND list = GetDlgItem(dialog, kSourceList);
  // The list has to be filled before the initial selection is looked up in it.
  for (const std::string& name : module_sources()) {
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  select_initial(list);
}

// OK: the selected source, when there is one, becomes "Default Source".
void on_ok(HWND dialog) {
  const HWND list = GetDlgItem(dialog, kSourceList);
  const LRESULT item = SendMessageA(list, CB_GETCURSEL, 0, 0);
  // With no selection the length query is skipped and CB_ERR is carried on, so the registry is not
  // written.
  const LRESULT length = item == CB_ERR ? CB_ERR : SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
  if (length != CB_ERR) {
    // Room for the terminator that the list box copies; the resize below removes it so that the
    // stored size is right.
    std::string name(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(name.data()));
    name.resize(std::strlen(name.c_str()));
    write_default_source(name);
  }
  EndDialog(dialog, ZERR_OK);
}

INT_PTR CALLBACK source_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) {
    on_open(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wparam) == IDOK) {
    on_ok(dialog);
    return TRUE;
  }
  if (LOWORD(wparam) == IDCANCEL) {
    EndDialog(dialog, -52);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

std::vector<std::string> module_sources() {
  // The two bytes past the size given to the profile call stay zero, so even a full buffer ends in
  // an empty name.
  char names[kNamesSize + 2] = {};
  // A null key asks for the names of all keys in the section, packed one after another with a
  // terminator each.
  ZCLGetProfileString(kSources, nullptr, "", names, kNamesSize, kMainIni);
  std::vector<std::string> sources;
  // With ONE and TWO in the buffer, the step of strlen + 1 goes from offset 0 to 4 and then to 8,
  // where the empty name ends the loop.
  for (const char* name = names; name < names + kNamesSize && *name != '\0'; name += std::strlen(name) + 1) {
    if (is_module_source(name)) sources.emplace_back(name);
  }
  return sources;
}

ZERR run_source_dialog(HWND parent) {
  const INT_PTR result = DialogBoxParamA(zwin_module_of_address(reinterpret_cast<const void*>(&source_proc)),
                                         "SCANNER_CONFIGURE", parent, source_proc, 0);
  // Anything but ZERR_OK, including a dialog that could not be created, is reported as -52, the
  // same as Cancel.
  return result == ZERR_OK ? ZERR_OK : -52;
}

}  // namespace zvrscan
