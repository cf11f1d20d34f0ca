#pragma once
// The print control's identifiers and type-library tables.

#include <span>

#include "win/ocx.h"
#include "zctl_ids.h"

namespace zprint {

inline constexpr CLSID kClassId = zctl::CLSID_ZPrint;
inline constexpr CLSID kOlderClassId = zctl::OlderId(zctl::kZPrintOlder, zctl::kOlderClass);
inline constexpr IID kDispatchId = zctl::OlderId(zctl::kZPrintOlder, zctl::kOlderDispatch);
inline constexpr IID kEventsId = zctl::OlderId(zctl::kZPrintOlder, zctl::kOlderEvents);
inline constexpr GUID kLibId = zctl::OlderId(zctl::kZPrintOlder, zctl::kOlderTypeLib);
inline constexpr CLSID kPropPageId = zctl::OlderId(zctl::kZPrintOlder, zctl::kOlderPropPage);

// 0x20591: set client site first, invisible at run time, activate when
// visible, inside-out, cannot link inside, recompose on resize.
inline constexpr DWORD kMiscStatus = 0x20591;

extern const zwin::com::TypeDescription kDispatchType;
extern const zwin::com::TypeDescription kEventType;
// enumAction, enumActiveDialog, enumDeviceMethod and enumContants.
std::span<const zwin::com::TypeDescription* const> OwnEnumerations();

}  // namespace zprint
