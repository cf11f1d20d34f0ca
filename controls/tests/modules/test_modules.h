#pragma once
// The companion controls' test modules: the settings modules of the dialog
// suites (dialogs/tests/support) put into a scan session's chain, each
// carrying one family of image-processing settings with their capabilities,
// limits (Funit ranges where the family measures lengths) and scripted page
// results. A family can be loaded incapable: every capability reads 0.
//
// Groups: 0x1004 despeckle and streaks, 0x1005 black border, 0x1006
// deshade, 0x1007 line removal, 0x1008 deskew, 0x1009 patch codes, 0x100A
// barcodes, 0x100B image filter; 0x100E the automatic endorse/annotate
// settings and counters on the software source's engine (the session's
// source must then be "Soft": SessionOptions::softwareSource).

#include <string>
#include <vector>

#include "settings_module.h"
#include "zcl/units.h"

namespace zctlmod {

struct Family {
  DWORD group;               // the settings' upper word
  const char* file;          // the module file, such as "ZDTSPECK.ZPM"
  DWORD moduleSetting;       // the session setting holding the module (hDespeckle ...)
  bool inChain;              // a module of the scheduler's chain (else the source's engine)
  std::vector<ZdtSetting> (*rows)();
};

// Every family, in group order.
const std::vector<Family>& families();
// The family of a group; nullptr for a group without one.
const Family* family(DWORD group);
// The chain's module files for the groups (the engine's group adds none).
std::vector<std::string> chain(const std::vector<DWORD>& groups);

// Gives the session's module of `group` the family's rows; incapable, every
// capability (selector -1) reads 0. -24 for a group without a family, the
// module's status otherwise (-7 when the session holds no such module).
ZERR load(HANDLE session, DWORD group, bool capable = true);
// Replaces the scripted results of the group's module and starts its page
// count again.
ZERR script(HANDLE session, DWORD group, const std::vector<ZdtPageResult>& results);
ZdtPageResult result(DWORD page, DWORD id, LONG index, LONG value, const char* text = "");
// The pages the group's module processed since its script was set.
DWORD pages(HANDLE session, DWORD group);

// Row helpers for a family's table.
Funit funit(INT unit, double value);
ZdtSetting flag(DWORD id, LONG value = 0);  // a BOOL, capability 1
ZdtSetting number(DWORD id, LONG minimum, LONG maximum, LONG value, LONG capability = 1);
ZdtSetting length(DWORD id, Funit minimum, Funit maximum, Funit value);
ZdtSetting text(DWORD id, const char* value);

}  // namespace zctlmod
