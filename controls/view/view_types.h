#pragma once
// The view control's identifiers and type-library tables.

#include <span>

#include "windows.h"
#include "zctl_ids.h"

namespace zview {

inline constexpr CLSID kClassId = zctl::CLSID_ZView;
inline constexpr CLSID kOlderClassId = zctl::OlderId(zctl::kZViewOlder, zctl::kOlderClass);
inline constexpr IID kDispatchId = zctl::OlderId(zctl::kZViewOlder, zctl::kOlderDispatch);
inline constexpr IID kEventsId = zctl::OlderId(zctl::kZViewOlder, zctl::kOlderEvents);
inline constexpr GUID kLibId = zctl::OlderId(zctl::kZViewOlder, zctl::kOlderTypeLib);
inline constexpr CLSID kPropPageId = zctl::OlderId(zctl::kZViewOlder, zctl::kOlderPropPage);

// 0x28191: set client site first, alignable, activate when visible,
// inside-out, cannot link inside, recompose on resize.
inline constexpr DWORD kMiscStatus = 0x28191;

// The dispatch map, and the same members as the type library names them.
extern const zwin::com::TypeDescription kDispatchType;
extern const zwin::com::TypeDescription kLibraryDispatchType;
extern const zwin::com::TypeDescription kEventType;
// The control's nine enumerations, in type-library order.
std::span<const zwin::com::TypeDescription* const> OwnEnumerations();

}  // namespace zview
