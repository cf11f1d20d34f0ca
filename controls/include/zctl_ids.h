#pragma once
// The class ids of the toolkit's controls.
//
// The current ids form one family, equal but for their second group:
// 0x0000 the view control, 0x0004 the image-processing control, 0x0008 the
// scan control, 0x000C the form control, 0x0010 the print control. Each
// control also has a family of older ids, equal but for the last digit of
// their first group: 0 the older class, 1 the dispatch interface, 2 the
// event interface, 3 the type library, 4 the property page class. Forms
// saved with an older class load the current one (a treat-as link written
// by the control's registration).

#include "windows.h"

namespace zctl {

constexpr CLSID ControlClassId(WORD second) {
  return {0x7A1C3D40, second, 0x11D2, {0x8E, 0x5B, 0x00, 0x60, 0x97, 0x2A, 0x4C, 0x31}};
}

// An older id of a control: `family` is the control's first group with its
// last hexadecimal digit 0, `digit` 0 to 4.
constexpr GUID OlderId(DWORD family, DWORD digit) {
  return {family | digit, 0x9C41, 0x11CF, {0xA2, 0x7D, 0x00, 0x20, 0xAF, 0x5E, 0x18, 0x6B}};
}

enum OlderIdDigit : DWORD { kOlderClass = 0, kOlderDispatch = 1, kOlderEvents = 2, kOlderTypeLib = 3, kOlderPropPage = 4 };

// Current class ids.
inline constexpr CLSID CLSID_ZView = ControlClassId(0x0000);
inline constexpr CLSID CLSID_ZImgp = ControlClassId(0x0004);
inline constexpr CLSID CLSID_ZScan = ControlClassId(0x0008);
inline constexpr CLSID CLSID_ZForm = ControlClassId(0x000C);
inline constexpr CLSID CLSID_ZPrint = ControlClassId(0x0010);

// The families of older ids (first group with its last digit 0).
inline constexpr DWORD kZViewOlder = 0x3B5E2A10;
inline constexpr DWORD kZImgpOlder = 0x3B5E2A20;
inline constexpr DWORD kZScanOlder = 0x3B5E2A30;
inline constexpr DWORD kZFormOlder = 0x3B5E2A40;
inline constexpr DWORD kZPrintOlder = 0x3B5E2A50;
// The base's test control.
inline constexpr DWORD kZTestOlder = 0x3B5E2AF0;
inline constexpr CLSID CLSID_ZTest = ControlClassId(0x00F0);

}  // namespace zctl
