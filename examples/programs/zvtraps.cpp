// zvtraps: the enhancement product's trap table through the trap server.
//
//   zvtraps                          lists every trap: id, name, action,
//                                    threshold, capabilities, whether it has
//                                    a threshold, its tab, whether it can be
//                                    configured, and its resolve message
//   zvtraps set TRAP FIELD VALUE     sets a trap's action (FIELD 1 or
//                                    "action") or threshold (2, "threshold")
//                                    and saves "Default traps.cts"
//
// TRAP is a trap's name as in the list ("PaperJam") or its id ("0x2FFDA").
// The server OspreyTraps.dll must be registered (regsvr32 OspreyTraps.dll).
// Exits with 0, 1 when the server cannot be created, 2 for a wrong command
// line, 3 when the server refuses a set or its save fails (the status and its
// text are printed; the profile stays as it was). A profile that is there
// but cannot be read (a folder, a FIFO, one too large) is named with what
// is wrong with it, exit status 1.

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command_line.h"
#include "osprey/osprey_typelib.h"
#include "win/codepage.h"
#include "windows.h"
#include "zcl/status.h"

namespace {

constexpr const char* kPrefix = "Osprey_SettingID_Trap_";

constexpr zvcli::Usage kUsage{
    "zvtraps",
    "zvtraps [set TRAP FIELD VALUE]\n"
    "Lists the enhancement product's trap table through the trap server, or sets\n"
    "one trap's action or threshold and saves \"Default traps.cts\".\n"
    "  (nothing)  list every trap: id, name, action, threshold, capabilities, whether\n"
    "             it has a threshold, its tab, whether it can be configured, its\n"
    "             resolve message\n"
    "  TRAP       a trap's name as in the list (\"PaperJam\") or its id (\"0x2FFDA\")\n"
    "  FIELD      1 or \"action\", 2 or \"threshold\"\n"
    "  VALUE      the number to set\n"
    "The server OspreyTraps.dll must be registered (regsvr32 OspreyTraps.dll).\n"
    "Exit status 0, 1 when the server cannot be created or \"Default traps.cts\" cannot\n"
    "be read, 2 for a wrong argument,\n"
    "3 when the server refuses (its status is printed)."};

// The trap profile the server reads and saves.
constexpr zvcli::InputKind kTrapProfile{"a trap profile", kOspreyMostProfileBytes};

// The profile in the Windows folder, when it is there, is one the server
// can read: one that is not would leave it the defaults, and a save would
// fail on it.
bool profile_sound() {
  char folder[MAX_PATH] = "";
  const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return zvcli::fail(kUsage, "the Windows folder cannot be named"), false;
  const std::string profile = std::string(folder) + "\\" + kOspreyTrapProfile;
  return zvcli::input_sound_if_there(kUsage, profile.c_str(), kTrapProfile);
}

bool is_trap(const zwin::com::ConstantInfo& c) { return std::strncmp(c.name, kPrefix, std::strlen(kPrefix)) == 0; }
const char* short_name(const zwin::com::ConstantInfo& c) { return c.name + std::strlen(kPrefix); }

LONG number(IOspreySetting* traps, LONG id, LONG field) {
  VARIANT v;
  VariantInit(&v);
  if (traps->GetSetting(static_cast<eOsprey_SettingID>(id), 0, field, &v) != 0) return -1;
  return static_cast<LONG>(v.uintVal);
}

std::string text(IOspreySetting* traps, LONG id, LONG field) {
  VARIANT v;
  VariantInit(&v);
  if (traps->GetSetting(static_cast<eOsprey_SettingID>(id), 0, field, &v) != 0 || v.vt != VT_BSTR) return "-";
  std::string t = zwin::wide_to_ansi(v.bstrVal != nullptr ? v.bstrVal : u"");
  VariantClear(&v);
  return t.empty() ? "-" : t;
}

void list(IOspreySetting* traps) {
  std::printf("%-8s %-22s %-24s %6s %9s %4s %3s %3s %4s  %s\n", "id", "trap", "name", "action", "threshold", "caps",
              "thr", "tab", "conf", "resolve");
  for (const auto& c : kOspreySettingIdConstants) {
    if (!is_trap(c)) continue;
    std::printf("0x%05lX  %-22s %-24s %6ld %9ld %#4lx %3ld %3ld %4ld  %s\n", static_cast<unsigned long>(c.value),
                short_name(c), text(traps, c.value, Osprey_SettingField_ErrorName).c_str(),
                static_cast<long>(number(traps, c.value, Osprey_SettingField_TrapAction)),
                static_cast<long>(number(traps, c.value, Osprey_SettingField_TrapThreshold)),
                static_cast<unsigned long>(number(traps, c.value, Osprey_SettingField_ActionCapabilities)),
                static_cast<long>(number(traps, c.value, Osprey_SettingField_HasThreshold)),
                static_cast<long>(number(traps, c.value, Osprey_SettingField_CorrectionTab)),
                static_cast<long>(number(traps, c.value, Osprey_SettingField_Configurable)),
                text(traps, c.value, Osprey_SettingField_ErrorResolveMsg).c_str());
  }
}

bool trap_of(const char* name, LONG* id) {
  for (const auto& c : kOspreySettingIdConstants) {
    if (is_trap(c) && ::strcasecmp(short_name(c), name) == 0) {
      *id = c.value;
      return true;
    }
  }
  char* end = nullptr;
  const unsigned long v = std::strtoul(name, &end, 0);
  if (end == name || *end != '\0' || ((v >> 16) & 0xFF) != 2) return false;
  *id = static_cast<LONG>(v);
  return true;
}

bool field_of(const char* name, LONG* field) {
  if (::strcasecmp(name, "action") == 0 || std::strcmp(name, "1") == 0) *field = Osprey_SettingField_TrapAction;
  else if (::strcasecmp(name, "threshold") == 0 || std::strcmp(name, "2") == 0) *field = Osprey_SettingField_TrapThreshold;
  else return false;
  return true;
}

// The status table's text of a server's status (a ZERR in the HRESULT).
std::string status_text(HRESULT status) {
  char text[256] = "";
  ZERR outcome = 0;
  ZCLGetZERRStatusText(static_cast<ZERR>(status), text, sizeof text, &outcome);
  return text[0] != '\0' ? text : "unknown status";
}

int set(IOspreySetting* traps, const char* trap, const char* field_name, const char* value) {
  LONG id = 0, field = 0;
  if (!trap_of(trap, &id)) return zvcli::bad_usage(kUsage, std::string("no trap \"") + trap + "\"");
  if (!field_of(field_name, &field)) return zvcli::bad_usage(kUsage, "FIELD is 1 (action) or 2 (threshold)");
  char* end = nullptr;
  std::strtol(value, &end, 0);
  if (end == value || *end != '\0') return zvcli::bad_usage(kUsage, std::string("VALUE \"") + value + "\" is no number");
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(zwin::ansi_to_wide(value).c_str());
  HRESULT status = traps->SetSetting(static_cast<eOsprey_SettingID>(id), &v, 0, field);
  VariantClear(&v);
  if (status == 0) status = traps->Apply();
  if (status != 0) {
    std::printf("set: status %ld: %s\n", static_cast<long>(status), status_text(status).c_str());
    return 3;
  }
  std::printf("set: 0x%05lX field %ld = %ld, saved in \"Default traps.cts\"\n", static_cast<unsigned long>(id),
              static_cast<long>(field), static_cast<long>(number(traps, id, field)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  const bool setting = argc == 5 && std::strcmp(argv[1], "set") == 0;
  if (argc != 1 && !setting) return zvcli::bad_usage(kUsage, "nothing, or set TRAP FIELD VALUE");
  if (!profile_sound()) return 1;
  if (FAILED(CoInitialize(nullptr))) return zvcli::fail(kUsage, "COM cannot be started");
  CLSID clsid{};
  IOspreySetting* traps = nullptr;
  HRESULT hr = CLSIDFromProgID(zwin::ansi_to_wide(kRazoDodProgId).c_str(), &clsid);
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOspreySetting, reinterpret_cast<void**>(&traps));
  }
  if (FAILED(hr) || traps == nullptr) {
    std::fprintf(stderr, "zvtraps: %s cannot be created (0x%08lX); register %s with regsvr32\n", kRazoDodProgId,
                 static_cast<unsigned long>(hr), kOspreyTrapsFile);
    CoUninitialize();
    return 1;
  }
  int result = 0;
  if (setting) {
    result = set(traps, argv[2], argv[3], argv[4]);
  } else {
    list(traps);
  }
  traps->Release();
  CoUninitialize();
  return result;
}
