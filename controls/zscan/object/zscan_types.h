#pragma once
// The scan control's identifiers and type-library tables.

#include "windows.h"
#include "zctl_ids.h"

namespace zscan {

inline constexpr CLSID kClassId = zctl::CLSID_ZScan;
inline constexpr CLSID kOlderClassId = zctl::OlderId(zctl::kZScanOlder, zctl::kOlderClass);
inline constexpr IID kDispatchId = zctl::OlderId(zctl::kZScanOlder, zctl::kOlderDispatch);
inline constexpr IID kEventsId = zctl::OlderId(zctl::kZScanOlder, zctl::kOlderEvents);
inline constexpr GUID kLibId = zctl::OlderId(zctl::kZScanOlder, zctl::kOlderTypeLib);
inline constexpr CLSID kPropPageId = zctl::OlderId(zctl::kZScanOlder, zctl::kOlderPropPage);

// 0x20591: set client site first, invisible at run time, activate when
// visible, inside-out, cannot link inside, recompose on resize.
inline constexpr DWORD kMiscStatus = 0x20591;

extern const zwin::com::TypeDescription kDispatchType;
extern const zwin::com::TypeDescription kEventType;
// The scan control's own enumerations (the dispatch interface's, then the
// scanner options'), in type-library order.
std::span<const zwin::com::TypeDescription* const> OwnEnumerations();

}  // namespace zscan
