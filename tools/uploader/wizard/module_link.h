#pragma once
// The wizard's one way to the scanner: the firmware load process module,
// reached through the process-module frame. `ModuleLink` is the seam the
// wizard is written against; `ZpmModule` binds the frame's three entries by
// name from "ZPM310" and drives a real module.

#include <memory>
#include <string>

#include "win/types.h"
#include "zerr.h"

namespace uploader {

// The firmware load module's settings and commands the wizard uses.
enum FlashLoadId : DWORD {
  kScannerIndex = 1025,   // dwScannerIndex
  kFWFileName = 1027,     // szFWFileName
  kFWFileType = 1028,     // dwfFWFileType
  kScannerName = 1029,    // szScannerName
  kCVNFWVer = 1030,       // szCVNFWVer
  kBlocksTotal = 1032,    // dwBlocksTotal
  kBlocksSent = 1033,     // dwBlocksSent
  kScannerModel = 1034,   // szScannerModel
};
enum FlashLoadCommand : DWORD { kSendFile = 1, kRelease = 2, kOpenScanner = 51, kCloseScanner = 52 };
enum ModuleMessage : DWORD { kGetSetting = 0x100B, kSetSetting = 0x100C, kRunCommand = 0x1020 };

class ModuleLink {
 public:
  virtual ~ModuleLink() = default;
  // ZPM_CallProcessProc of the module with index 0.
  virtual ZERR Call(DWORD message, DWORD id, DWORD_PTR value, DWORD size) = 0;
  // ZPM_ProcessDestroy of the module.
  virtual ZERR Destroy() = 0;

  ZERR SetNumber(DWORD id, DWORD value) { return Call(kSetSetting, id, value, sizeof(DWORD)); }
  ZERR SetText(DWORD id, const std::string& text) {
    return Call(kSetSetting, id, reinterpret_cast<DWORD_PTR>(text.c_str()), static_cast<DWORD>(text.size()));
  }
  ZERR GetNumber(DWORD id, DWORD* value) {
    return Call(kGetSetting, id, reinterpret_cast<DWORD_PTR>(value), sizeof(DWORD));
  }
  ZERR GetText(DWORD id, char* buffer, DWORD size) {
    return Call(kGetSetting, id, reinterpret_cast<DWORD_PTR>(buffer), size);
  }
  ZERR Command(DWORD number, DWORD size = 4) { return Call(kRunCommand, number, 0, size); }
};

class ZpmModule : public ModuleLink {
 public:
  // Binds "ZPM310" (at the first creation) and creates the module of
  // `path`. ZERR_NOT_FOUND when the library or one of its three entries is
  // missing; else ZPM_ProcessCreate's status.
  static ZERR Create(const std::string& path, std::unique_ptr<ModuleLink>* module);
  ZERR Call(DWORD message, DWORD id, DWORD_PTR value, DWORD size) override;
  ZERR Destroy() override;
  explicit ZpmModule(HANDLE handle) : handle_(handle) {}

 private:
  HANDLE handle_;
};

}  // namespace uploader
