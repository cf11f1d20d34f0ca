// Writing "acb.cfg" and the log options of the driver's strings.

#include "acb_cfg_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "win/file_replacement.h"
#include "windows.h"
#include "zcm_app.h"

namespace zcm {
namespace {

std::vector<std::string> tokens_of(const std::string& text) {
  std::vector<std::string> out;
  std::string copy = text;
  for (char* p = std::strtok(copy.data(), " \t"); p != nullptr; p = std::strtok(nullptr, " \t")) out.emplace_back(p);
  return out;
}

std::string engine_line(const ZcmEngineRecord& record) {
  char line[128];
  std::snprintf(line, sizeof line, record.log ? "%s %s %x %d L 0 0 1\r\n" : "%s %s %x %d\r\n", record.name,
                record.model, static_cast<unsigned>(record.cfg.ioBase), static_cast<int>(record.cfg.irq));
  return line;
}

}  // namespace

std::string AcbCfgPath() {
  char directory[261] = {};
  GetPrivateProfileStringA("Defaults", "Directory", "None", directory, sizeof directory, "Zivra200.ini");
  if (strcasecmp(directory, "None") == 0) {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, sizeof windows);
    return std::string(windows) + "\\acb.cfg";
  }
  // Drive and directory: the value up to its last backslash, so a value
  // without a final backslash loses its last part.
  std::string value = directory;
  size_t slash = value.find_last_of('\\');
  std::string folder = slash == std::string::npos ? value.substr(0, value.find(':') == 1 ? 2 : 0)
                                                  : value.substr(0, slash + 1);
  return folder + "bin\\acb.cfg";
}

ZERR WriteAcbCfgFile(const std::vector<ZcmEngineRecord>& editable) {
  std::string text;
  for (const ZcmEngineRecord& record : editable) text += engine_line(record);
  text += "\r\n";
  // The file takes its new lines whole or keeps its old ones.
  return zwin::WriteFileReplacing(AcbCfgPath().c_str(), text) ? ZERR_OK : kCfgFileFailed;
}

std::string RewriteCfgString(const std::string& text, bool log) {
  std::vector<std::string> tokens = tokens_of(text);
  std::string out = tokens.empty() ? "" : tokens[0];
  for (size_t i = 1; i < 4; ++i) {
    out += " ";
    if (i >= tokens.size()) break;  // the blank stays, as the applet always wrote it
    out += tokens[i];
  }
  if (log) out += " L 0 0 1";
  return out;
}

void UpdateCfgStrings(const std::vector<ZcmEngineRecord>& editable) {
  for (DWORD index = 0; index < 4; ++index) {
    char text[132] = {};
    theApp.GetCfgString(index, text);
    text[sizeof text - 1] = '\0';
    std::vector<std::string> tokens = tokens_of(text);
    if (tokens.size() < 3) continue;
    unsigned long io = std::strtoul(tokens[2].c_str(), nullptr, 16);
    for (const ZcmEngineRecord& record : editable) {
      if (record.cfg.ioBase != io) continue;
      theApp.PutCfgString(index, RewriteCfgString(text, record.log != 0).c_str());
      break;
    }
  }
}

}  // namespace zcm
