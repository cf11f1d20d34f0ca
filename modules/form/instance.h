#pragma once
// The form recognition module's private instance, its settings and the
// steps its messages run.

#include <cstddef>

#include "filterhub.h"
#include "zcl310.h"
#include "zpm310.h"

namespace frm {

struct FrmFeatures;
struct FrmFormSet;

// The 32-bit tag 0x464F524D, as the bytes it is stored in.
constexpr char kTag[4] = {0x4D, 0x52, 0x4F, 0x46};
constexpr DWORD kSlots = 100;
constexpr DWORD kNameSize = 128;

struct FrmInstance {
  char tag[4];  // kTag while the instance lives
  ZCLSETTable hTable;
  DWORD uMaxSettings;
  BOOL bEnable;
  BOOL bEnableBack;
  DWORD enableCapability;  // the capability word of bEnable and bEnableBack
  DWORD dwVersion;
  DWORD uActiveDialog;
  DWORD dwZPMType;
  char szDescription[80];
  char szVersion[80];
  char szHelpFile[256];
  DWORD hID;  // the current image descriptor
  DWORD dwExecuteTime;
  DWORD dwRecQuality;
  BOOL bSkewCompensate;
  BOOL bScaleCompensate;
  BOOL bCalcHorzRegister;
  DWORD uFormListMod;
  DWORD uFormListCount;
  char szFormFileName[kSlots][kNameSize];
  DWORD lpFormData[kSlots];
  DWORD dwFormDataLength[kSlots];
  DWORD uNumReturnCandidates;
  DWORD uFormConfidence[kSlots];
  LONG nHorzRegister[kSlots];
  LONG nVertRegister[kSlots];
  LONG nHorzRegisterErr[kSlots];
  LONG nVertRegisterErr[kSlots];
  BOOL bFormZoneEnabled[kSlots];
  DWORD dwFormZoneTop[kSlots];
  DWORD dwFormZoneLeft[kSlots];
  DWORD dwFormZoneHeight[kSlots];
  DWORD dwFormZoneWidth[kSlots];
  DWORD ufFormZoneUnit[kSlots];
  DWORD uFormPageNumber[kSlots];
  DWORD uFormPageCount[kSlots];
  DWORD dwFormTag[kSlots];
  void* mptrUser1[kSlots];  // list blocks of the caller
  void* mptrUser2[kSlots];
  FrmFeatures* features[kSlots];
  FrmFormSet* formSet;
  DWORD uNumResults;
  DWORD uResultIndeces[kSlots];
  DWORD uExecuteMethod;
};

// The module's own settings, reached by these ids directly.
enum SettingId : DWORD {
  kEnable = 1,
  kRecQuality,
  kSkewCompensate,
  kScaleCompensate,
  kCalcHorzRegister,
  kFormListCount,
  kFormListMod,
  kFormFileName,
  kFormPageNumber,
  kFormData,
  kFormDataLength,
  kFormZoneEnabled,
  kFormZoneTop,
  kFormZoneLeft,
  kFormZoneWidth,
  kFormZoneHeight,
  kFormZoneUnit,
  kNumReturnCandidates,
  kNumResults,
  kResultIndeces,
  kFormConfidence,
  kHorzRegister,
  kVertRegister,
  kHorzRegisterErr,
  kVertRegisterErr,
  kExecuteMethod,
  kFormTag,
  kFormPageCount,
  kEnableBack,
  kUser1,
  kUser2,
};

// The image attribute of a page's side: non-zero front, 0 back.
constexpr DWORD kSideAttribute = 225;

// Commands besides the frame's.
constexpr DWORD kTrainMissing = 51;
constexpr DWORD kRemoveAll = 52;

// dwRecQuality
constexpr DWORD kQualityLow = 1;
constexpr DWORD kQualityNormal = 2;
constexpr DWORD kQualityHigh = 4;

ZERR FrmBuildSettings(FrmInstance& self);
// Every setting's default, the entry count and the enable capability.
ZERR FrmSetDefaults(FrmInstance& self);

// Form slots (positions 1-based, slots 0-based).
ZERR FrmInsertForm(FrmInstance& self, DWORD position);
ZERR FrmRemoveForm(FrmInstance& self, DWORD position);
ZERR FrmRemoveAll(FrmInstance& self);
ZERR FrmClearSlot(FrmInstance& self, DWORD slot);
ZERR FrmCopySlot(FrmInstance& self, DWORD to, DWORD from);
// The slot's features freed (when it has any) and the form set discarded,
// before a set of its file or page.
ZERR FrmForgetFeatures(FrmInstance& self, DWORD slot);
// The instance's form set freed, when it has one.
void FrmDiscardFormSet(FrmInstance& self);

// Training and recognition.
ZERR FrmTrainForm(FrmInstance& self, DWORD slot);
ZERR FrmTrainMissing(FrmInstance& self);
ZERR FrmBuildFormSet(FrmInstance& self);
ZERR FrmRecognize(FrmInstance& self);
// Command 1: the page's side decides, then FrmRecognize.
ZERR FrmProcessPage(FrmInstance& self);

}  // namespace frm
