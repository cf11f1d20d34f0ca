#pragma once
// The despeckle module's private instance and its steps.

#include "zcl310.h"
#include "zpm310.h"

namespace dspk {

struct DspkInstance {
  char tag[4];  // ".dsp" while the instance lives
  ZCLSETTable hTable;
  DWORD uMaxSettings;
  DWORD dwVersion;
  DWORD uActiveDialog;
  DWORD dwZPMType;
  char szDescription[80];
  char szVersion[80];
  DWORD hID;  // the current image descriptor
  DWORD dwExecuteTime;
  BOOL bEnable;
  DWORD booleanCapability;
  DWORD uSpeckWidth;   // the largest speck removed, in columns
  DWORD uSpeckHeight;  // and in lines
  DWORD uSpecksRemoved;  // of the last page
};

constexpr char kTag[4] = {'.', 'd', 's', 'p'};

constexpr DWORD kEnable = 0x5001;
constexpr DWORD kSpeckWidth = 0x5002;
constexpr DWORD kSpeckHeight = 0x5003;
constexpr DWORD kSpecksRemoved = 0x5004;

ZERR build_settings(DspkInstance& self);
ZERR set_defaults(DspkInstance& self);
// Command 1: the specks of the page in hID removed.
ZERR process_page(DspkInstance& self);

}  // namespace dspk
