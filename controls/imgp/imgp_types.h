#pragma once
// The image-processing control's identifiers and type-library tables.

#include <span>

#include "win/ocx.h"
#include "zctl_ids.h"

namespace zimgp {

inline constexpr CLSID kClassId = zctl::CLSID_ZImgp;
inline constexpr CLSID kOlderClassId = zctl::OlderId(zctl::kZImgpOlder, zctl::kOlderClass);
inline constexpr IID kDispatchId = zctl::OlderId(zctl::kZImgpOlder, zctl::kOlderDispatch);
inline constexpr IID kEventsId = zctl::OlderId(zctl::kZImgpOlder, zctl::kOlderEvents);
inline constexpr GUID kLibId = zctl::OlderId(zctl::kZImgpOlder, zctl::kOlderTypeLib);
inline constexpr CLSID kPropPageId = zctl::OlderId(zctl::kZImgpOlder, zctl::kOlderPropPage);

// Set client site first, invisible at run time, activate when visible,
// inside-out, cannot link inside, recompose on resize.
inline constexpr DWORD kMiscStatus = 0x20591;

extern const zwin::com::TypeDescription kDispatchType;
// The same members without the stock hWnd, as the type library lists them.
extern const zwin::com::TypeDescription kLibraryDispatchType;
extern const zwin::com::TypeDescription kEventType;
// enumAction ... enumPrivateAction, then enumContants.
std::span<const zwin::com::TypeDescription* const> OwnEnumerations();

}  // namespace zimgp
