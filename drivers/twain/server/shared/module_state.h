#pragma once
// The server's module variables, shared by the server object and the
// window (all start empty or False), and the small helpers every part of
// the server uses for "Relay.INI" and message boxes.

#include <string>

#include "windows.h"

namespace relay {

struct ModuleState {
  std::string IniFilePath;       // full path of "Relay.INI"
  std::string InstallDirectory;  // [General] InstallDir as read
  std::string PresetsFilePath;   // the presets file in use
  std::string LastFrontFile, LastBackFile;
  bool ShowBadTriplets = false;
  bool ScannerSwitched = false;
  bool PresetsLoading = false;
  bool GroupChanging = false;
};

ModuleState& Module();

inline constexpr const char* kProgramTitle = "Relay_Server";
inline constexpr const char* kErrorTitle = "Zivra Relay Error";
inline constexpr const char* kCrLf = "\r\n";

// A key of `file` read into a buffer of `buffer` characters (so at most
// buffer - 1 come back), with "None" as the default.
std::string ReadIniKey(const std::string& section, const std::string& key, const std::string& file,
                       size_t buffer = 260);
// A value counts as missing when its first four characters are "None".
bool IsMissing(const std::string& value);
// Writes a key; false when the write failed.
bool WriteIniKey(const std::string& section, const std::string& key, const std::string& value, const std::string& file);
// Writes a key of "Relay.INI"; a failed write raises 75 "Problem writing to
// file <IniFilePath>".
void WriteRelayIni(const std::string& key, const std::string& value, const std::string& section = "General");
// The scanner whose presets are in use, [General] ScanMake and ScanModel of
// "Relay.INI", written together: a start cut short between the two would
// leave a make without its model. A failed write raises as WriteRelayIni.
void WriteRelayScanner(const std::string& make, const std::string& model);

// A message box owned by no window; answers the button chosen.
int MsgBox(const std::string& text, UINT style, const std::string& title);

}  // namespace relay
