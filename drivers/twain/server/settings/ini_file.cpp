#include "settings/ini_file.h"

#include "controls/control_ref.h"
#include "controls/hosted_ids.h"
#include "settings/ini_code.h"
#include "shared/module_state.h"
#include "shared/utilities.h"
#include "shared/vb_error.h"

namespace relay {

namespace {

constexpr const char* kPresetsSubfolder = "Bin\\Presets";

// Reads a [General] key of the last-preview pair and forgets the old
// scanner's file when the scanner changed.
std::string LastPreviewFile(const std::string& key) {
  ModuleState& m = Module();
  const std::string value = ReadIniKey("General", key, m.IniFilePath, 259);
  if (IsMissing(value)) return "";
  if (!m.ScannerSwitched) return value;
  if (!value.empty() && ZFileExists(value, 0)) DeleteFileQuietly(value);
  WriteIniKey("General", key, "", m.IniFilePath);
  return "";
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
    ShowScannerSwitch(recorded_make + " " + recorded_model, make + " " + model);
    WriteRelayIni("ScanMake", make);
    WriteRelayIni("ScanModel", model);
  } else {
    m.ScannerSwitched = false;
  }
  path = PresetsFolder(m.InstallDirectory) + "\\" + PresetsBaseName(make, model).substr(0, 8) + ".INI";
  if (!ZFileExists(path, 0)) CreatePresetsFile(path, scan, imgp);
  return path;
}

}  // namespace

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
  m.InstallDirectory = value;
  const std::string folder = PresetsFolder(m.InstallDirectory);
  if (!ZFileExists(folder, FILE_ATTRIBUTE_DIRECTORY) && !CreateDirectoryA(folder.c_str(), nullptr)) {
    Raise(76, "Path not found");
  }
}

void LoadScannerSettings(IDispatch* scan, IDispatch* imgp) {
  ModuleState& m = Module();
  if (IsMissing(ReadIniKey("General", "ScanMake", m.IniFilePath))) {
    const ControlRef zscan(scan);
    WriteRelayIni("ScanMake", zscan.GetString(ids::zscan::ScanMake));
    WriteRelayIni("ScanModel", zscan.GetString(ids::zscan::ScanModel));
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
    const std::pair<const char*, std::string> keys[] = {{"ScanMake", zscan.GetString(ids::zscan::ScanMake)},
                                                        {"ScanModel", zscan.GetString(ids::zscan::ScanModel)},
                                                        {"Group Count", "0"},
                                                        {"Group Selected", "0"},
                                                        {"Group 0", "Default"}};
    for (const auto& [key, value] : keys) {
      if (!WriteIniKey("General", key, value, path)) Raise(kErrPathFileAccess, std::string("Can't write to file ") + kCrLf + path);
    }
    zscan.PutString(ids::zscan::IniFileName, path);
    zscan.PutString(ids::zscan::IniSectionName, "Group 0 ZScan");
    zscan.PutShort(ids::zscan::Action, ids::zscan::kWriteIni);
    zscan.PutRef(ids::zscan::ImageProcCtl, imgp);
    zimgp.PutString(ids::zimgp::IniFileName, path);
    zimgp.PutString(ids::zimgp::IniSectionName, "Group 0 ZImgp");
    zimgp.PutShort(ids::zimgp::Action, ids::zimgp::kWriteIni);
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
