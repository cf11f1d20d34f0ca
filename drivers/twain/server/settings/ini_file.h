#pragma once
// "Relay.INI" and the presets files: the installation directory, the
// scanner whose presets are in use, the presets file's name and a new
// presets file, and the list of scanners that may only scan in batch.

#include <string>

#include "windows.h"

namespace relay {

// [General] InstallDir into InstallDirectory (missing: 20043 "Ini File is
// corrupt"; a folder outside the machine root: a box, a log line and 75);
// makes "<InstallDir>\Bin\Presets" when it is not there.
void ReadInstallDir();
// The recorded scanner, the presets file, the last preview files and the
// bad-triplet switch, for the connected scanner. A preview name that is not
// the server's own is never used: a box, a log line, the key cleared. With
// no display for the notice of another scanner, its answer is taken.
void LoadScannerSettings(IDispatch* scan, IDispatch* imgp);
// True when `file` is one of the server's own preview files: "LASTFRNT.*" or
// "LASTBACK.*" right in InstallDirectory, which lies inside the machine
// root, once ".." and every link are followed.
bool IsOwnPreviewFile(const std::string& file);
// Deletes a preview file when it is the server's own; any other name is
// left alone.
void DeletePreviewFile(const std::string& file);
// The presets file of the connected scanner (created when missing); errors
// come back as 75 "Can't write to file ".
std::string GetINIFile(IDispatch* scan, IDispatch* imgp);
// A presets file with the Default preset written by both controls.
void CreatePresetsFile(const std::string& path, IDispatch* scan, IDispatch* imgp);
// The presets folder under an installation directory.
std::string PresetsFolder(const std::string& install_directory);
// The presets file's base name for a scanner, before the eight-character
// cut: "<make's first four>CVN" for an enhancement-product scanner, else the
// model without the characters no file name may hold.
std::string PresetsBaseName(const std::string& make, const std::string& model);
bool IsEnhancementScanner(const std::string& model);
// False when [BATCH ONLY] of "Relay.INI" lists the scanner ("make model").
bool IsSingleScanAllowed(const std::string& scanner);

// Shows the scanner-change notice modally (the dialogs of the server).
void ShowScannerSwitch(const std::string& previous, const std::string& current);

}  // namespace relay
