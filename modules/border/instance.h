#pragma once
// The border removal module's private instance, its settings and its
// commands.

#include <cstddef>

#include "zas.h"
#include "zcl310.h"
#include "zpm310.h"

namespace bdr {

struct BdrInstance {
  char tag[4];  // ".bdr" while the instance lives
  ZCLSETTable hTable;
  DWORD uMaxSettings;
  BOOL bEnable;
  DWORD booleanCapability;  // the capability word of the three booleans
  DWORD dwVersion;
  DWORD uActiveDialog;
  DWORD dwZPMType;
  char szDescription[80];
  char szVersion[80];
  char szHelpFile[256];
  DWORD hID;            // the current image descriptor
  DWORD dwExecuteTime;  // never measured: stays 0
  DWORD uBorderNoiseGap;
  BOOL bImageCropEnable;
  BOOL bCroppedAndDeskewed;  // kept and exchanged, no effect on the page
  DWORD nQualitySetting;
};

constexpr char kTag[4] = {'.', 'b', 'd', 'r'};

// The module's own settings are reached by ids 1 to 5 from this base.
constexpr DWORD kPrivateSetBase = 0x5555;
constexpr DWORD kEnable = 0x5556;
constexpr DWORD kNoiseGap = 0x5557;
constexpr DWORD kCropEnable = 0x5558;
constexpr DWORD kCroppedAndDeskewed = 0x5559;
constexpr DWORD kQuality = 0x555A;

// Builds the settings table into hTable.
ZERR build_settings(BdrInstance& self);
// Every default into the instance, the entry count, the private set base.
ZERR set_defaults(BdrInstance& self);
// The three defaults into a store just handed to the frame.
ZERR store_defaults(ZASStore store);

// Command 1: the current image processed.
ZERR process_page(BdrInstance& self);

}  // namespace bdr
