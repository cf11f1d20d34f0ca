#pragma once
// The form control's identifiers, the settings of the session it works on
// and its type-library tables.

#include <span>

#include "win/ocx.h"
#include "zctl_ids.h"

namespace zform {

inline constexpr CLSID kClassId = zctl::CLSID_ZForm;
inline constexpr CLSID kOlderClassId = zctl::OlderId(zctl::kZFormOlder, zctl::kOlderClass);
inline constexpr IID kDispatchId = zctl::OlderId(zctl::kZFormOlder, zctl::kOlderDispatch);
inline constexpr IID kEventsId = zctl::OlderId(zctl::kZFormOlder, zctl::kOlderEvents);
inline constexpr GUID kLibId = zctl::OlderId(zctl::kZFormOlder, zctl::kOlderTypeLib);
inline constexpr CLSID kPropPageId = zctl::OlderId(zctl::kZFormOlder, zctl::kOlderPropPage);

// 0x20591: set client site first, invisible at run time, activate when
// visible, inside-out, cannot link inside, recompose on resize.
inline constexpr DWORD kMiscStatus = 0x20591;

// The session's settings the control reads and writes (the form
// recognition module's group, and the device's reservation).
enum Setting : DWORD {
  kReserved = 0x10010032,       // bReserved
  kEnable = 0x100D0001,         // bEnable, the family's capability
  kQuality = 0x100D0002,        // dwRecQuality
  kScaleCompensate = 0x100D0004,
  kHorzRegistration = 0x100D0005,
  kListCount = 0x100D0006,      // uFormListCount, 2 bytes
  kListMod = 0x100D0007,        // uFormListMod: write n inserts, read n removes
  kFileName = 0x100D0008,       // szFormFileName per template
  kPageNumber = 0x100D0009,     // uFormPageNumber per template, 2 bytes
  kCandidates = 0x100D0012,     // uNumReturnCandidates
  kResultIndex = 0x100D0014,    // uResultIndeces per candidate
  kConfidence = 0x100D0015,     // uFormConfidence per template
  kHorzRegister = 0x100D0016,
  kVertRegister = 0x100D0017,
  kHorzRegisterErr = 0x100D0018,
  kVertRegisterErr = 0x100D0019,
  kExecuteMethod = 0x100D001A,  // uExecuteMethod
  kEnableBack = 0x100D001D,     // bEnableBack, its own capability
  kSectionName = 0x100D001E,    // mptrUser1: a pointer to the module's text
  kTag = 0x100D001F,            // mptrUser2
};
inline constexpr DWORD kLearnCommand = 51;
inline constexpr LONG kMaxTemplates = 100;

extern const zwin::com::TypeDescription kDispatchType;
extern const zwin::com::TypeDescription kEventType;
// enumAction, enumActiveDialog, enumRecognizeAlgorithm, enumPrivateAction
// and enumContants.
std::span<const zwin::com::TypeDescription* const> OwnEnumerations();

}  // namespace zform
