#include "settings/ini_file.h"

#include <cstdio>

#include "controls/control_ref.h"
#include "controls/hosted_ids.h"
#include "settings/ini_code.h"
#include "shared/module_state.h"
#include "shared/utilities.h"
#include "shared/vb_error.h"
#include "win/file_replacement.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/profile_update.h"
#include "window/dialogs.h"

namespace relay {

namespace {

constexpr const char* kPresetsSubfolder = "Bin\\Presets";
constexpr const char* kPreviewStems[] = {"LASTFRNT.", "LASTBACK."};

// A name from "Relay.INI" that the server will not use: a box says so and
// the log keeps it, for a machine without anyone at it.
void RefuseIniName(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", kProgramTitle, text.c_str());
  MsgBox(text, MB_OK | MB_ICONEXCLAMATION, kErrorTitle);
}

// Reads a [General] key of the last-preview pair and forgets the old
// scanner's file when the scanner changed. A name that is not one of the
// server's own preview files is left alone and forgotten.
std::string LastPreviewFile(const std::string& key) {
  ModuleState& m = Module();
  const std::string value = ReadIniKey("General", key, m.IniFilePath, 259);
  if (IsMissing(value)) return "";
  if (!value.empty() && !IsOwnPreviewFile(value)) {
    RefuseIniName("\"" + value + "\", named by " + key + " in " + m.IniFilePath +
                  ", is no preview file of Relay's folder \"" + m.InstallDirectory +
                  "\". It is left alone and forgotten.");
    WriteIniKey("General", key, "", m.IniFilePath);
    return "";
  }
  if (!m.ScannerSwitched) return value;
  DeletePreviewFile(value);
  WriteIniKey("General", key, "", m.IniFilePath);
  return "";
}

// The notice of another scanner, logged; with nobody to answer it the
// notice is skipped and its one answer (OK) taken. "Relay.INI" records the
// new scanner either way, so the next start finds it.
void NoteScannerSwitch(const std::string& previous, const std::string& current) {
  std::fprintf(stderr, "%s: the scanner changed from %s to %s\n", kProgramTitle, previous.c_str(), current.c_str());
  ShowScannerSwitch(previous, current);
}

std::string ResolvePresetsPath(IDispatch* scan, IDispatch* imgp, std::string& path) {
  ModuleState& m = Module();
  if (scan == nullptr) Raise(kErrBadParameter, "Bad Parameter passed to GetINIFile");
  const std::string recorded_make = ReadIniKey("General", "ScanMake", m.IniFilePath);
  const std::string recorded_model = ReadIniKey("General", "ScanModel", m.IniFilePath);
  for (const std::string* v : {&recorded_make, &recorded_model}) {
    if (v->empty() || IsMissing(*v)) Raise(kErrCorrupted, m.IniFilePath + kCrLf + "is corrupt.");
  }
  const ControlRef zscan(scan);
  const std::string make = zscan.GetString(ids::zscan::ScanMake);
  const std::string model = zscan.GetString(ids::zscan::ScanModel);
  if (make != recorded_make || model != recorded_model) {
    m.ScannerSwitched = true;
    NoteScannerSwitch(recorded_make + " " + recorded_model, make + " " + model);
    WriteRelayScanner(make, model);
  } else {
    m.ScannerSwitched = false;
  }
  path = PresetsFolder(m.InstallDirectory) + "\\" + PresetsBaseName(make, model).substr(0, 8) + ".INI";
  if (!ZFileExists(path, 0)) CreatePresetsFile(path, scan, imgp);
  return path;
}

}  // namespace

bool IsOwnPreviewFile(const std::string& file) {
  const std::string folder = zwin::native_path_inside_root(Module().InstallDirectory.c_str());
  const std::string native = zwin::native_path_inside_root(file.c_str());
  if (folder.empty() || native.empty()) return false;
  const size_t slash = native.rfind('/');
  if (slash == std::string::npos || native.compare(0, slash, folder) != 0 || slash != folder.size()) return false;
  const std::string name = UpperCase(native.substr(slash + 1));
  for (const char* stem : kPreviewStems) {
    if (name.rfind(stem, 0) == 0) return true;
  }
  return false;
}

void DeletePreviewFile(const std::string& file) {
  if (!file.empty() && IsOwnPreviewFile(file) && ZFileExists(file, 0)) DeleteFileQuietly(file);
}

std::string PresetsFolder(const std::string& install_directory) {
  return RemoveBackslash(install_directory) + "\\" + kPresetsSubfolder;
}

bool IsEnhancementScanner(const std::string& model) {
  const std::string upper = UpperCase(model);
  return upper.find("CLEARVANE") != std::string::npos || upper.find("CVN") != std::string::npos;
}

std::string PresetsBaseName(const std::string& make, const std::string& model) {
  if (IsEnhancementScanner(model)) return make.substr(0, 4) + "CVN";
  return StripFileNameChars(model);
}

void ReadInstallDir() {
  ModuleState& m = Module();
  const std::string value = ReadIniKey("General", "InstallDir", m.IniFilePath);
  if (IsMissing(value)) Raise(kErrCorrupted, "Ini File is corrupt");
  // The presets and the previews are written there: never a folder the
  // machine's drives do not hold.
  if (zwin::native_path_inside_root(value.c_str()).empty()) {
    const std::string text = "The installation folder \"" + value + "\" that " + m.IniFilePath +
                             " names lies outside this machine's drives. Relay cannot use it.";
    RefuseIniName(text);
    Raise(kErrPathFileAccess, text);
  }
  m.InstallDirectory = value;
  const std::string folder = PresetsFolder(m.InstallDirectory);
  if (!ZFileExists(folder, FILE_ATTRIBUTE_DIRECTORY) && !CreateDirectoryA(folder.c_str(), nullptr)) {
    Raise(76, "Path not found");
  }
}

void LoadScannerSettings(IDispatch* scan, IDispatch* imgp) {
  ModuleState& m = Module();
  // A make without its model is a first start that was cut short: it is
  // finished as a first start.
  if (IsMissing(ReadIniKey("General", "ScanMake", m.IniFilePath)) ||
      IsMissing(ReadIniKey("General", "ScanModel", m.IniFilePath))) {
    const ControlRef zscan(scan);
    WriteRelayScanner(zscan.GetString(ids::zscan::ScanMake), zscan.GetString(ids::zscan::ScanModel));
  }
  m.PresetsFilePath = GetINIFile(scan, imgp);
  m.LastFrontFile = LastPreviewFile("LastFrontPageScanned");
  m.LastBackFile = LastPreviewFile("LastBackPageScanned");
  const std::string bad = ReadIniKey("General", "BadTriplets", m.IniFilePath, 259);
  if (IsMissing(bad)) {
    m.ShowBadTriplets = true;
    WriteIniKey("General", "BadTriplets", "True", m.IniFilePath);
  } else {
    m.ShowBadTriplets = bad == "True";
  }
}

std::string GetINIFile(IDispatch* scan, IDispatch* imgp) {
  std::string path;
  try {
    return ResolvePresetsPath(scan, imgp, path);
  } catch (...) {
    Raise(kErrPathFileAccess, std::string("Can't write to file ") + kCrLf + path);
  }
}

void CreatePresetsFile(const std::string& path, IDispatch* scan, IDispatch* imgp) {
  try {
    if (scan == nullptr || imgp == nullptr) Raise(kErrBadParameter, "Bad Parameter passed to GetINIFile");
    const ControlRef zscan(scan), zimgp(imgp);
    // A new presets file is written whole beside its place and then put in
    // it: a start cut short leaves no half-made file that a later start
    // would take for the scanner's presets. The keys and both controls'
    // sections go to one copy of that file, written once, whole, when
    // every part is there.
    zwin::FileReplacement replacement(path.c_str());
    if (!replacement.ok()) Raise(kErrPathFileAccess, std::string("Can't write to file ") + kCrLf + path);
    const std::string& build = replacement.temporary();
    zwin::ProfileTransaction change(build.c_str());
    if (!change.Locked()) Raise(kErrPathFileAccess, std::string("Can't write to file ") + kCrLf + path);
    const std::pair<std::string, std::string> keys[] = {{"ScanMake", zscan.GetString(ids::zscan::ScanMake)},
                                                        {"ScanModel", zscan.GetString(ids::zscan::ScanModel)},
                                                        {"Group Count", "0"},
                                                        {"Group Selected", "0"},
                                                        {"Group 0", "Default"}};
    if (!zwin::WriteProfileStrings("General", keys, build.c_str()))
      Raise(kErrPathFileAccess, std::string("Can't write to file ") + kCrLf + path);
    zscan.PutString(ids::zscan::IniFileName, build);
    zscan.PutString(ids::zscan::IniSectionName, "Group 0 ZScan");
    zscan.PutShort(ids::zscan::Action, ids::zscan::kWriteIni);
    zscan.PutRef(ids::zscan::ImageProcCtl, imgp);
    zimgp.PutString(ids::zimgp::IniFileName, build);
    zimgp.PutString(ids::zimgp::IniSectionName, "Group 0 ZImgp");
    zimgp.PutShort(ids::zimgp::Action, ids::zimgp::kWriteIni);
    if (!change.Commit() || !replacement.Commit(zwin::Sync::kNow))
      Raise(kErrPathFileAccess, std::string("Can't write to file ") + kCrLf + path);
    zscan.PutString(ids::zscan::IniFileName, path);
    zimgp.PutString(ids::zimgp::IniFileName, path);
  } catch (...) {
    const VbError e = CurrentError();
    MsgBox("Error: " + std::to_string(e.Number), MB_OK, e.Description);
    Raise(kErrPathFileAccess, std::string("Can't write to file ") + kCrLf + path);
  }
}

bool IsSingleScanAllowed(const std::string& scanner) {
  try {
    INICode ini;
    const std::string wanted = UpperCase(scanner);
    for (int n = 1;; ++n) {
      const std::string value = ini.StringGet("BATCH ONLY", "SCANNER" + std::to_string(n), "Relay.INI");
      if (UpperCase(value) == wanted) return false;
      if (value.empty()) return true;
    }
  } catch (...) {
    return false;
  }
}

}  // namespace relay
