#pragma once
// The image filter module's private instance, its settings and its
// commands.

#include <cstddef>

#include "zas.h"
#include "zcl310.h"
#include "zpm310.h"

namespace flt {

struct FltInstance {
  char tag[4];  // ".ftr" while the instance lives
  ZCLSETTable hTable;
  DWORD uMaxSettings;
  DWORD booleanCapability;  // the capability word of bEnable
  DWORD dwVersion;
  DWORD uActiveDialog;
  DWORD dwZPMType;
  char szDescription[80];
  char szVersion[80];
  char szHelpFile[256];
  DWORD hID;            // the current image descriptor
  DWORD dwExecuteTime;  // the filter time of the last page filtered, else 0
  BOOL bEnable;
  DWORD dwfFilterAlgorithm;
  DWORD dwFilterTime;  // what IPLFilter reported for the last page
  char reserved[16];   // the instance is 480 bytes
};
static_assert(sizeof(FltInstance) == 480);

constexpr char kTag[4] = {'.', 'f', 't', 'r'};

// The module's own settings, also reached by ids 1 to 3 from this base.
constexpr DWORD kPrivateSetBase = 0x9999;
constexpr DWORD kEnable = 0x999A;
constexpr DWORD kAlgorithm = 0x999B;
constexpr DWORD kFilterTime = 0x999C;

// The id a get or set of `id` addresses: 0 to 3 lie above the base.
constexpr DWORD mapped_id(DWORD id) { return id <= 3 ? id + kPrivateSetBase : id; }

ZERR build_settings(FltInstance& self);
// Every default into the instance, the entry count, the private set base.
ZERR set_defaults(FltInstance& self);
// "Filter.SaveImage" 0, "Filter.enable" 1 and "Filter.capable" 1 into a
// store just handed to the frame.
ZERR store_defaults(ZASStore store);

// The page and the module's switches from the store's current image store
// (FltReadStore): 2 when the store holds no page (bEnable is then 0).
ZERR read_store(FltInstance& self, ZASStore store);
// The filtered page in hID handed to the store (FltUpdateStore).
ZERR update_store(FltInstance& self, ZASStore store);

// Command 1: the current image filtered.
ZERR process_page(FltInstance& self);

// Message 0x100A: the settings dialog over `parent`, which reaches the
// settings through `proc` (the module's ZPM_ProcessProc); -33 unless
// uActiveDialog is 1.
ZERR show_dialog(FltInstance& self, ZPMProcessProc proc, HWND parent);

}  // namespace flt
