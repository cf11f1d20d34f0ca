#pragma once
// The view control's identifiers and type-library tables.

#include <span>

#include "windows.h"
#include "zctl_ids.h"

namespace zview {

#ifdef ZVIEWLIB_BUILD
// ZViewLib.ocx, the enhancement viewer's build of the control: ids of its
// own, interfaces too, so that both libraries stay registered side by side
// and removing one leaves the other's keys.
inline constexpr CLSID kClassId = {0x0A5B7401, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x74, 0x00, 0, 1}};
inline constexpr CLSID kOlderClassId = {0x0A5B7402, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x74, 0x00, 0, 2}};
inline constexpr GUID kLibId = {0x0A5B7403, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x74, 0x00, 0, 3}};
inline constexpr CLSID kPropPageId = {0x0A5B7404, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x74, 0x00, 0, 4}};
inline constexpr IID kDispatchId = {0x0A5B7405, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x74, 0x00, 0, 5}};
inline constexpr IID kEventsId = {0x0A5B7406, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x74, 0x00, 0, 6}};
#else
inline constexpr CLSID kClassId = zctl::CLSID_ZView;
inline constexpr CLSID kOlderClassId = zctl::OlderId(zctl::kZViewOlder, zctl::kOlderClass);
inline constexpr GUID kLibId = zctl::OlderId(zctl::kZViewOlder, zctl::kOlderTypeLib);
inline constexpr CLSID kPropPageId = zctl::OlderId(zctl::kZViewOlder, zctl::kOlderPropPage);
inline constexpr IID kDispatchId = zctl::OlderId(zctl::kZViewOlder, zctl::kOlderDispatch);
inline constexpr IID kEventsId = zctl::OlderId(zctl::kZViewOlder, zctl::kOlderEvents);
#endif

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
