#pragma once
// The patch code module's private instance, its settings and its commands.

#include <cstddef>

#include "zcl310.h"
#include "zpm310.h"

namespace pat {

struct PatInstance {
  char tag[4];  // ".pat" while the instance lives
  ZCLSETTable hTable;
  DWORD uMaxSettings;
  BOOL bEnable;
  DWORD booleanCapability;  // the capability word of bEnable
  DWORD dwVersion;
  DWORD uActiveDialog;
  DWORD dwZPMType;
  char szDescription[80];
  char szVersion[80];
  char szHelpFile[256];
  DWORD hID;            // the current image descriptor
  DWORD uPatchXOffset;  // hundredths of an inch
  // The results of the last detection.
  BOOL bPatchFound;
  DWORD uPatchCode;
  DWORD dwPatchDetectTime;
  DWORD uPatchCodeAppend;
  BOOL codeImposed;  // set by a write of uPatchCodeAppend, cleared by command 1
  char reserved[16];  // the instance is 492 bytes
};
static_assert(sizeof(PatInstance) == 492);

constexpr char kTag[4] = {'.', 'p', 'a', 't'};

// The module's own settings.
enum SettingId : DWORD {
  kEnable = 1,
  kFound,
  kXOffset,
  kCode,
  kDetectTime,
  kCodeAppend,
};

ZERR build_settings(PatInstance& self);
ZERR set_defaults(PatInstance& self);

// Command 1: the patch code looked for, or the imposed code kept.
ZERR detect(PatInstance& self);

}  // namespace pat
