/*
 * Holds the server's one shared state object and wraps the Windows profile calls used for
 * settings. The two Relay writers take their file from that state, so IniFilePath must be set
 * before they run. An absent key comes back as text to be tested with IsMissing, while a failed
 * write is answered with false or raised.
 */
#include "shared/module_state.h"

#include <utility>
#include <vector>

#include "shared/vb_error.h"
#include "win/profile.h"

namespace relay {

ModuleState& Module() {
  static ModuleState state;
  return state;
}

std::string ReadIniKey(const std::string& section, const std::string& key, const std::string& file, size_t buffer) {
  std::vector<char> text(buffer + 1, '\0');
  // n leaves out the closing null, and a longer value is cut: 260 gives at most 259 characters.
  const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "None", text.data(),
                                           static_cast<DWORD>(buffer), file.c_str());
  return std::string(text.data(), n);
}

// An empty value is not missing, so a key cleared to "" passes this test.
bool IsMissing(const std::string& value) { return value.compare(0, 4, "None") == 0; }

bool WriteIniKey(const std::string& section, const std::string& key, const std::string& value, const std::string& file) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != FALSE;
}

void WriteRelayIni(const std::string& key, const std::string& value, const std::string& section) {
  const std::string& file = Module().IniFilePath;
  if (!WriteIniKey(section, key, value, file)) Raise(kErrPathFileAccess, "Problem writing to file " + file);
}

void WriteRelayScanner(const std::string& make, const std::string& model) {
  const std::string& file = Module().IniFilePath;
  const std::pair<std::string, std::string> entries[] = {{"ScanMake", make}, {"ScanModel", model}};
  if (!zwin::WriteProfileStrings("General", entries, file.c_str())) Raise(kErrPathFileAccess, "Problem writing to file " + file);
}

int MsgBox(const std::string& text, UINT style, const std::string& title) {
  return MessageBoxA(0, text.c_str(), title.c_str(), style);
}

}  // namespace relay
