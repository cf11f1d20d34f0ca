// The table of scanning-API and dialog-library entries the base calls.

#include "zctl/services.h"

#include "zrq310.h"
#include "zrq/disk_jobs.h"

namespace {

using PresentDialogEntry = decltype(ZivraOcxServices::present_dialog);

// ZDPresentDialog is bound at its first call, so that a control loads and
// runs without the dialog library until it presents a dialog.
ZERR WINAPI present_dialog_bound_late(HWND parent, HANDLE handle, LONG number, LPARAM argument, LPCSTR title,
                                      LPCSTR version, LPCSTR product, DWORD units) {
  static PresentDialogEntry entry = nullptr;
  if (entry == nullptr) {
    HMODULE library = LoadLibraryA("ZVDLG310.dll");
    if (library == 0) return -31738;
    entry = reinterpret_cast<PresentDialogEntry>(reinterpret_cast<void*>(GetProcAddress(library, "ZDPresentDialog")));
    if (entry == nullptr) {
      FreeLibrary(library);
      return -31740;
    }
    // The library stays loaded for the rest of the process.
  }
  return entry(parent, handle, number, argument, title, version, product, units);
}

constexpr ZivraOcxServices kDefaults = {&ZRQ_Get,
                                       &ZRQ_Set,
                                       &ZRQLogMsg,
                                       &ZRQLogErr,
                                       &present_dialog_bound_late,
                                       &ZVGetSetting,
                                       &ZVSetSetting,
                                       &ZVGetCap,
                                       &ZVBoardOpen,
                                       &ZVBoardClose,
                                       &ZVScannerOpen,
                                       &ZVDiskOpen,
                                       &ZVTasksOpen,
                                       &ZVTaskSetDefaultLinks,
                                       &ZVScannerSetSettings,
                                       &ZVScannerGetSettings,
                                       &ZVSpecial};

}  // namespace

namespace zctl {

ZivraOcxServices& Services() {
  static ZivraOcxServices services = kDefaults;
  return services;
}

const ZivraOcxServices& DefaultServices() { return kDefaults; }

}  // namespace zctl
