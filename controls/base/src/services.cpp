// The table of scanning-API and dialog-library entries the base calls.

#include "zctl/services.h"

#include "zrq310.h"
#include "zrq/disk_jobs.h"

namespace {

using PresentDialogEntry = decltype(ZivraOcxServices::present_dialog);

PresentDialogEntry g_presentDialog = nullptr;

// ZDPresentDialog is bound at its first need, so that a control loads and
// runs without the dialog library until it presents a dialog. The library
// stays loaded for the rest of the process.
ZERR WINAPI bind_dialogs_late() {
  if (g_presentDialog != nullptr) return 0;
  HMODULE library = LoadLibraryA("ZVDLG310.dll");
  if (library == 0) return -31738;
  auto entry = reinterpret_cast<PresentDialogEntry>(reinterpret_cast<void*>(GetProcAddress(library, "ZDPresentDialog")));
  if (entry == nullptr) {
    FreeLibrary(library);
    return -31740;
  }
  g_presentDialog = entry;
  return 0;
}

ZERR WINAPI present_dialog_bound_late(HWND parent, HANDLE handle, LONG number, LPARAM argument, LPCSTR title,
                                      LPCSTR version, LPCSTR product, DWORD units) {
  if (ZERR status = bind_dialogs_late()) return status;
  return g_presentDialog(parent, handle, number, argument, title, version, product, units);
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
                                       &ZVSpecial,
                                       &bind_dialogs_late};

}  // namespace

namespace zctl {

ZivraOcxServices& Services() {
  static ZivraOcxServices services = kDefaults;
  return services;
}

const ZivraOcxServices& DefaultServices() { return kDefaults; }

}  // namespace zctl
