#pragma once
// The annotation module's private instance, its settings and its commands.

#include <cstddef>

#include "zcl310.h"
#include "zpm310.h"

namespace ann {

struct AnnInstance {
  char tag[4];  // "ONA." while the instance lives
  ZCLSETTable hTable;
  DWORD uMaxSettings;
  BOOL bEnable[2];          // either element set: command 1 stamps
  DWORD booleanCapability;  // the capability word of bEnable
  DWORD dwVersion;
  DWORD uActiveDialog;
  DWORD dwZPMType;
  char szDescription[80];
  char szVersion[80];
  char szHelpFile[256];
  DWORD hID;             // the current image descriptor
  DWORD dwAnnotateTime;  // never measured: stays 0
  char banner[276];      // the text as it is drawn; the instance is 736 bytes
};
static_assert(sizeof(AnnInstance) == 736);

constexpr char kTag[4] = {'O', 'N', 'A', '.'};

// The module's own settings.
enum SettingId : DWORD {
  kEnable = 1,
  kAnnotateTime = 3,
};

// The text stamped on every page.
constexpr char kBanner[] = "***** Torrent Image Processing Engine - Beta *****";
static_assert(sizeof kBanner <= sizeof AnnInstance::banner);

ZERR build_settings(AnnInstance& self);
ZERR set_defaults(AnnInstance& self);

// Command 1: the banner stamped when either element of bEnable is set.
ZERR process_page(AnnInstance& self);

}  // namespace ann
