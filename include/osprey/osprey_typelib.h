/*
 * Tables that pair the spelling of each enumerator in osprey.h with its value, one table per
 * enumeration, so that a type library can publish the enumerations to callers that never see the
 * C++ header. The values are taken from the enumerators themselves, so a number changed in
 * osprey.h follows here on the next build, while the quoted names are plain text and must be kept
 * in step by hand. All of it is constant data fixed at compile time, with no state and no order of
 * calls. A count check after each table stops the build when an entry is dropped or added without
 * the count being changed too.
 */
#pragma once
// The members of the product's enumerations as type-library constants, in
// declaration order, for the type libraries of OspreyHub and OspreyTraps.

#include <iterator>

#include "osprey/osprey.h"
#include "win/com/typeinfo.h"

// Shared by both libraries: osprey.h has an enumeration GUID for the setting ids in the hub's
// library and another in the trap server's, so an edit here reaches the callers of either. The
// values are sparse and not sorted, so an entry's position says nothing about its id: 0x100013
// comes straight after 0x10012 and is followed later by the smaller 0x10501. The trap entries at
// the end carry folded scan errors: -604 is 0xFFFFFDA4, its low word is 0xFDA4, and with 0x20000
// added it becomes 0x2FDA4, the value of Trap_PaperTooLong.
inline constexpr zwin::com::ConstantInfo kOspreySettingIdConstants[] = {
    {"Osprey_SettingID_Brightness", Osprey_SettingID_Brightness},
    {"Osprey_SettingID_Contrast", Osprey_SettingID_Contrast},
    {"Osprey_SettingID_AutoBrightness", Osprey_SettingID_AutoBrightness},
    {"Osprey_SettingID_AutoContrast", Osprey_SettingID_AutoContrast},
    {"Osprey_SettingID_BrightnessDetected", Osprey_SettingID_BrightnessDetected},
    {"Osprey_SettingID_ContrastDetected", Osprey_SettingID_ContrastDetected},
    {"Osprey_SettingID_GammaDetected", Osprey_SettingID_GammaDetected},
    {"Osprey_SettingID_WidthDetected", Osprey_SettingID_WidthDetected},
    {"Osprey_SettingID_HeightDetected", Osprey_SettingID_HeightDetected},
    {"Osprey_SettingID_AngleDetected", Osprey_SettingID_AngleDetected},
    {"Osprey_SettingID_SpeckleDetected", Osprey_SettingID_SpeckleDetected},
    {"Osprey_SettingID_FoldDetected", Osprey_SettingID_FoldDetected},
    {"Osprey_SettingID_AutoBrightnessEnable", Osprey_SettingID_AutoBrightnessEnable},
    {"Osprey_SettingID_AutoContrastEnable", Osprey_SettingID_AutoContrastEnable},
    {"Osprey_SettingID_AutoBrightnessOverride", Osprey_SettingID_AutoBrightnessOverride},
    {"Osprey_SettingID_AutoContrastOverride", Osprey_SettingID_AutoContrastOverride},
    {"Osprey_SettingID_CDEnable", Osprey_SettingID_CDEnable},
    {"Osprey_SettingID_CDLearn", Osprey_SettingID_CDLearn},
    {"Osprey_SettingID_CDLearnTrial", Osprey_SettingID_CDLearnTrial},
    {"Osprey_SettingID_CDLearnFinal", Osprey_SettingID_CDLearnFinal},
    {"Osprey_SettingID_CDBaseColor", Osprey_SettingID_CDBaseColor},
    {"Osprey_SettingID_CDRegionWidth", Osprey_SettingID_CDRegionWidth},
    {"Osprey_SettingID_CDRegionDarkness", Osprey_SettingID_CDRegionDarkness},
    {"Osprey_SettingID_CDRegionLightness", Osprey_SettingID_CDRegionLightness},
    {"Osprey_SettingID_CDGlobalDarkRegion", Osprey_SettingID_CDGlobalDarkRegion},
    {"Osprey_SettingID_Shadow", Osprey_SettingID_Shadow},
    {"Osprey_SettingID_Highlight", Osprey_SettingID_Highlight},
    {"Osprey_SettingID_Sensitivity", Osprey_SettingID_Sensitivity},
    {"Osprey_SettingID_AutoShadow", Osprey_SettingID_AutoShadow},
    {"Osprey_SettingID_AutoHighlight", Osprey_SettingID_AutoHighlight},
    {"Osprey_SettingID_AutoSensitivity", Osprey_SettingID_AutoSensitivity},
    {"Osprey_SettingID_GrayscaleDeskew", Osprey_SettingID_GrayscaleDeskew},
    {"Osprey_SettingID_RotateEnable", Osprey_SettingID_RotateEnable},
    {"Osprey_SettingID_RotateAngle", Osprey_SettingID_RotateAngle},
    {"Osprey_SettingID_PolarRotateEnable", Osprey_SettingID_PolarRotateEnable},
    {"Osprey_SettingID_PolarRotateDir", Osprey_SettingID_PolarRotateDir},
    {"Osprey_SettingID_OrientDetect", Osprey_SettingID_OrientDetect},
    {"Osprey_SettingID_DespecEnable", Osprey_SettingID_DespecEnable},
    {"Osprey_SettingID_Despec", Osprey_SettingID_Despec},
    {"Osprey_SettingID_DespecRemoved", Osprey_SettingID_DespecRemoved},
    {"Osprey_SettingID_CropEnable", Osprey_SettingID_CropEnable},
    {"Osprey_SettingID_CropCapable", Osprey_SettingID_CropCapable},
    {"Osprey_SettingID_CalcHorzRegister", Osprey_SettingID_CalcHorzRegister},
    {"Osprey_SettingID_DilateEnable", Osprey_SettingID_DilateEnable},
    {"Osprey_SettingID_Dilate", Osprey_SettingID_Dilate},
    {"Osprey_SettingID_HdwrIPConvEnable", Osprey_SettingID_HdwrIPConvEnable},
    {"Osprey_SettingID_HdwrIPConvAlgo", Osprey_SettingID_HdwrIPConvAlgo},
    {"Osprey_SettingID_2ndImageEnable", Osprey_SettingID_2ndImageEnable},
    {"Osprey_SettingID_2ndImagePath", Osprey_SettingID_2ndImagePath},
    {"Osprey_SettingID_AcceleratedScan", Osprey_SettingID_AcceleratedScan},
    {"Osprey_SettingID_ScanOnDemand", Osprey_SettingID_ScanOnDemand},
    {"Osprey_SettingID_RescanScaleFactor", Osprey_SettingID_RescanScaleFactor},
    {"Osprey_SettingID_DisableAllTraps", Osprey_SettingID_DisableAllTraps},
    {"Osprey_SettingID_ImageHandle", Osprey_SettingID_ImageHandle},
    {"Osprey_SettingID_ErrorCode", Osprey_SettingID_ErrorCode},
    {"Osprey_SettingID_ScannerStatus", Osprey_SettingID_ScannerStatus},
    {"Osprey_SettingID_BatchInProgress", Osprey_SettingID_BatchInProgress},
    {"Osprey_SettingID_UIDisplayed", Osprey_SettingID_UIDisplayed},
    {"Osprey_SettingID_DialogReturnCode", Osprey_SettingID_DialogReturnCode},
    {"Osprey_SettingID_ConfigActive", Osprey_SettingID_ConfigActive},
    {"Osprey_SettingID_ConfigAllNames", Osprey_SettingID_ConfigAllNames},
    {"Osprey_SettingID_DeleteConfigName", Osprey_SettingID_DeleteConfigName},
    {"Osprey_SettingID_SoftwareVersion", Osprey_SettingID_SoftwareVersion},
    {"Osprey_SettingID_HardwareVersion", Osprey_SettingID_HardwareVersion},
    {"Osprey_SettingID_WrenVersionStr", Osprey_SettingID_WrenVersionStr},
    {"Osprey_SettingID_WrenSerialStr", Osprey_SettingID_WrenSerialStr},
    {"Osprey_SettingID_Trap_PaperTooLong", Osprey_SettingID_Trap_PaperTooLong},
    {"Osprey_SettingID_Trap_PaperTooShort", Osprey_SettingID_Trap_PaperTooShort},
    {"Osprey_SettingID_Trap_FoldedCorner", Osprey_SettingID_Trap_FoldedCorner},
    {"Osprey_SettingID_Trap_PageNotDetected", Osprey_SettingID_Trap_PageNotDetected},
    {"Osprey_SettingID_Trap_BlankPage", Osprey_SettingID_Trap_BlankPage},
    {"Osprey_SettingID_Trap_PaperJam", Osprey_SettingID_Trap_PaperJam},
    {"Osprey_SettingID_Trap_OutOfPaper", Osprey_SettingID_Trap_OutOfPaper},
    {"Osprey_SettingID_Trap_CoverOpen", Osprey_SettingID_Trap_CoverOpen},
    {"Osprey_SettingID_Trap_NoPower", Osprey_SettingID_Trap_NoPower},
    {"Osprey_SettingID_Trap_ContrastTooLow", Osprey_SettingID_Trap_ContrastTooLow},
    {"Osprey_SettingID_Trap_BrightnessTooLow", Osprey_SettingID_Trap_BrightnessTooLow},
    {"Osprey_SettingID_Trap_ScnCableNotConnected", Osprey_SettingID_Trap_ScnCableNotConnected},
    {"Osprey_SettingID_Trap_HstCableNotConnected", Osprey_SettingID_Trap_HstCableNotConnected},
    {"Osprey_SettingID_Trap_CommunicationError", Osprey_SettingID_Trap_CommunicationError},
    {"Osprey_SettingID_Trap_Timeout", Osprey_SettingID_Trap_Timeout},
    {"Osprey_SettingID_Trap_UserCancelled", Osprey_SettingID_Trap_UserCancelled},
    {"Osprey_SettingID_Trap_Unknown", Osprey_SettingID_Trap_Unknown},
    {"Osprey_SettingID_Trap_ModeStop", Osprey_SettingID_Trap_ModeStop},
};
// 66 ordinary settings and 18 traps. The check counts this table only and does not look at the
// enumeration: an id added to osprey.h alone still compiles and is simply absent from the
// libraries, so add the enumerator, its entry and the new count together.
static_assert(std::size(kOspreySettingIdConstants) == 84);

// Names for the dwField argument of GetSetting and SetSetting, which the interface's member table
// declares as a bare VT_I4; without these constants a script or late-bound caller would have to
// pass plain numbers. The values run from 0 without a gap, so here an entry's position equals its
// value.
inline constexpr zwin::com::ConstantInfo kOspreySettingFieldConstants[] = {
    {"Osprey_SettingField_None", Osprey_SettingField_None},
    {"Osprey_SettingField_TrapAction", Osprey_SettingField_TrapAction},
    {"Osprey_SettingField_TrapThreshold", Osprey_SettingField_TrapThreshold},
    {"Osprey_SettingField_ErrorName", Osprey_SettingField_ErrorName},
    {"Osprey_SettingField_ErrorResolveMsg", Osprey_SettingField_ErrorResolveMsg},
    {"Osprey_SettingField_ActionCapabilities", Osprey_SettingField_ActionCapabilities},
    {"Osprey_SettingField_HasThreshold", Osprey_SettingField_HasThreshold},
    {"Osprey_SettingField_CorrectionTab", Osprey_SettingField_CorrectionTab},
    {"Osprey_SettingField_Configurable", Osprey_SettingField_Configurable},
    {"Osprey_SettingField_Cap", Osprey_SettingField_Cap},
};
// Fields 0 to 9, with None counted.
static_assert(std::size(kOspreySettingFieldConstants) == 10);

// Apart from Unknown, each value is a single bit, because a trap's capabilities are given as a set
// of them: Ignore, Return and AutoResolve together are 1 | 2 | 8 = 11. Unknown is 0 and so adds
// nothing to a set and cannot be tested for with a mask. A further action would need the next free
// bit, 0x20, not the next number.
inline constexpr zwin::com::ConstantInfo kOspreyTrapActionConstants[] = {
    {"Osprey_TrapAction_Unknown", Osprey_TrapAction_Unknown},
    {"Osprey_TrapAction_Ignore", Osprey_TrapAction_Ignore},
    {"Osprey_TrapAction_Return", Osprey_TrapAction_Return},
    {"Osprey_TrapAction_Interactive", Osprey_TrapAction_Interactive},
    {"Osprey_TrapAction_AutoResolve", Osprey_TrapAction_AutoResolve},
    {"Osprey_TrapAction_Intervention", Osprey_TrapAction_Intervention},
};
// Five action bits and the zero value.
static_assert(std::size(kOspreyTrapActionConstants) == 6);

// Plain numbers, not bits: Skew is 3 and does not mean Clarity with Noise. None takes 0, so the
// real tabs start at 1 and a zeroed value selects none of them.
inline constexpr zwin::com::ConstantInfo kOspreyTabConstants[] = {
    {"Osprey_Tab_None", Osprey_Tab_None},
    {"Osprey_Tab_Clarity", Osprey_Tab_Clarity},
    {"Osprey_Tab_Noise", Osprey_Tab_Noise},
    {"Osprey_Tab_Skew", Osprey_Tab_Skew},
    {"Osprey_Tab_Profiles", Osprey_Tab_Profiles},
    {"Osprey_Tab_Device", Osprey_Tab_Device},
    {"Osprey_Tab_About", Osprey_Tab_About},
};
// Six tabs and None.
static_assert(std::size(kOspreyTabConstants) == 7);

// Names for the first argument of the hub's Show, which is also declared as VT_I4. The modes start
// at 1 and there is no member for 0, so a zeroed argument matches none of them. They exclude one
// another and must not be combined: 1 | 2 would give 3, which is Maximized.
inline constexpr zwin::com::ConstantInfo kOspreyShowModeConstants[] = {
    {"Osprey_ShowMode_Normal", Osprey_ShowMode_Normal},
    {"Osprey_ShowMode_Minimized", Osprey_ShowMode_Minimized},
    {"Osprey_ShowMode_Maximized", Osprey_ShowMode_Maximized},
    {"Osprey_ShowMode_Hide", Osprey_ShowMode_Hide},
};
// A count cannot catch two entries swapped or a name paired with the wrong enumerator, here or in
// the tables above; compare the two halves of an entry by eye when editing.
static_assert(std::size(kOspreyShowModeConstants) == 4);
