#pragma once
// The enhancement product's shared COM contract: setting ids, trap fields,
// actions, tabs and show modes, the two interfaces, and the ids of the hub
// (OspreyHub, class DuvizurEZ) and of the trap server (OspreyTraps, class
// RazoDod). The settings dialog, the exception tools and the drivers that
// talk to the hub use the same ids.

#include "windows.h"

// Every id the hub serves. The top byte 1 marks a text (profile) setting;
// bits 16 to 23 give the group, group 2 holding the traps (0x20000 | the low
// word of the scan error). Several ids read like decimal numbers written in
// hex (0x10009 is followed by 0x10010): they are the ids, not a typo.
typedef enum eOsprey_SettingID : LONG {
  Osprey_SettingID_Brightness = 0x10001,
  Osprey_SettingID_Contrast = 0x10002,
  Osprey_SettingID_AutoBrightness = 0x10003,
  Osprey_SettingID_AutoContrast = 0x10004,
  Osprey_SettingID_BrightnessDetected = 0x10005,
  Osprey_SettingID_ContrastDetected = 0x10006,
  Osprey_SettingID_GammaDetected = 0x10007,
  Osprey_SettingID_WidthDetected = 0x10008,
  Osprey_SettingID_HeightDetected = 0x10009,
  Osprey_SettingID_AngleDetected = 0x10010,
  Osprey_SettingID_SpeckleDetected = 0x10011,
  Osprey_SettingID_FoldDetected = 0x10012,
  Osprey_SettingID_AutoBrightnessEnable = 0x100013,
  Osprey_SettingID_AutoContrastEnable = 0x100014,
  Osprey_SettingID_AutoBrightnessOverride = 0x100015,
  Osprey_SettingID_AutoContrastOverride = 0x100016,
  Osprey_SettingID_CDEnable = 0x100017,
  Osprey_SettingID_CDLearn = 0x100018,
  Osprey_SettingID_CDLearnTrial = 0x100019,
  Osprey_SettingID_CDLearnFinal = 0x100020,
  Osprey_SettingID_CDBaseColor = 0x100021,
  Osprey_SettingID_CDRegionWidth = 0x100022,
  Osprey_SettingID_CDRegionDarkness = 0x100023,
  Osprey_SettingID_CDRegionLightness = 0x100024,
  Osprey_SettingID_CDGlobalDarkRegion = 0x100025,
  Osprey_SettingID_Shadow = 0x10501,
  Osprey_SettingID_Highlight = 0x10502,
  Osprey_SettingID_Sensitivity = 0x10503,
  Osprey_SettingID_AutoShadow = 0x10504,
  Osprey_SettingID_AutoHighlight = 0x10505,
  Osprey_SettingID_AutoSensitivity = 0x10506,
  Osprey_SettingID_GrayscaleDeskew = 0x11001,
  Osprey_SettingID_RotateEnable = 0x11002,
  Osprey_SettingID_RotateAngle = 0x11003,
  Osprey_SettingID_PolarRotateEnable = 0x11004,
  Osprey_SettingID_PolarRotateDir = 0x11005,
  Osprey_SettingID_OrientDetect = 0x11006,
  Osprey_SettingID_DespecEnable = 0x12001,
  Osprey_SettingID_Despec = 0x12002,
  Osprey_SettingID_DespecRemoved = 0x12003,
  Osprey_SettingID_CropEnable = 0x12004,
  Osprey_SettingID_CropCapable = 0x12005,
  Osprey_SettingID_CalcHorzRegister = 0x12006,
  Osprey_SettingID_DilateEnable = 0x12007,
  Osprey_SettingID_Dilate = 0x12008,
  Osprey_SettingID_HdwrIPConvEnable = 0x13001,
  Osprey_SettingID_HdwrIPConvAlgo = 0x13002,
  Osprey_SettingID_2ndImageEnable = 0x13003,
  Osprey_SettingID_2ndImagePath = 0x13004,
  Osprey_SettingID_AcceleratedScan = 0x14001,
  Osprey_SettingID_ScanOnDemand = 0x14002,
  Osprey_SettingID_RescanScaleFactor = 0x14003,
  Osprey_SettingID_DisableAllTraps = 0x14004,
  Osprey_SettingID_ImageHandle = 0x15001,
  Osprey_SettingID_ErrorCode = 0x17001,
  Osprey_SettingID_ScannerStatus = 0x18001,
  Osprey_SettingID_BatchInProgress = 0x18002,
  Osprey_SettingID_UIDisplayed = 0x18003,
  Osprey_SettingID_DialogReturnCode = 0x19001,
  Osprey_SettingID_ConfigActive = 0x1016001,
  Osprey_SettingID_ConfigAllNames = 0x1016002,
  Osprey_SettingID_DeleteConfigName = 0x1016003,
  Osprey_SettingID_SoftwareVersion = 0x1016004,
  Osprey_SettingID_HardwareVersion = 0x1016005,
  Osprey_SettingID_WrenVersionStr = 0x1016050,
  Osprey_SettingID_WrenSerialStr = 0x1016051,
  // The traps: 0x20000 | (scan error & 0xFFFF).
  Osprey_SettingID_Trap_PaperTooLong = 0x2FDA4,        // -604
  Osprey_SettingID_Trap_PaperTooShort = 0x2FDA5,       // -603
  Osprey_SettingID_Trap_FoldedCorner = 0x2FED9,        // -295
  Osprey_SettingID_Trap_PageNotDetected = 0x2FED7,     // -297
  Osprey_SettingID_Trap_BlankPage = 0x2FD9D,           // -611
  Osprey_SettingID_Trap_PaperJam = 0x2FFDA,            // -38
  Osprey_SettingID_Trap_OutOfPaper = 0x2FFDB,          // -37
  Osprey_SettingID_Trap_CoverOpen = 0x2FF86,           // -122
  Osprey_SettingID_Trap_NoPower = 0x2FFDE,             // -34
  Osprey_SettingID_Trap_ContrastTooLow = 0x2FDA8,      // -600
  Osprey_SettingID_Trap_BrightnessTooLow = 0x2FDA7,    // -601
  Osprey_SettingID_Trap_ScnCableNotConnected = 0x2FDA1,  // -607
  Osprey_SettingID_Trap_HstCableNotConnected = 0x2FDA0,  // -608
  Osprey_SettingID_Trap_CommunicationError = 0x2FF7B,  // -133
  Osprey_SettingID_Trap_Timeout = 0x2FFE4,             // -28
  Osprey_SettingID_Trap_UserCancelled = 0x2FFCC,       // -52
  Osprey_SettingID_Trap_Unknown = 0x20016,
  Osprey_SettingID_Trap_ModeStop = 0x2FD9E,            // -610
} eOsprey_SettingID;

// The fields of a trap (and field 9, a setting's capability).
typedef enum eOsprey_SettingField : LONG {
  Osprey_SettingField_None = 0,
  Osprey_SettingField_TrapAction = 1,
  Osprey_SettingField_TrapThreshold = 2,
  Osprey_SettingField_ErrorName = 3,
  Osprey_SettingField_ErrorResolveMsg = 4,
  Osprey_SettingField_ActionCapabilities = 5,
  Osprey_SettingField_HasThreshold = 6,
  Osprey_SettingField_CorrectionTab = 7,
  Osprey_SettingField_Configurable = 8,
  Osprey_SettingField_Cap = 9,
} eOsprey_SettingField;

// What a trap does; a trap's capabilities are a set of these bits.
typedef enum eOsprey_TrapAction : LONG {
  Osprey_TrapAction_Unknown = 0,
  Osprey_TrapAction_Ignore = 1,
  Osprey_TrapAction_Return = 2,
  Osprey_TrapAction_Interactive = 4,
  Osprey_TrapAction_AutoResolve = 8,
  Osprey_TrapAction_Intervention = 0x10,
} eOsprey_TrapAction;

// The tabs of the correction dialog.
typedef enum eOsprey_Tab : LONG {
  Osprey_Tab_None = 0,
  Osprey_Tab_Clarity = 1,
  Osprey_Tab_Noise = 2,
  Osprey_Tab_Skew = 3,
  Osprey_Tab_Profiles = 4,
  Osprey_Tab_Device = 5,
  Osprey_Tab_About = 6,
} eOsprey_Tab;

typedef enum eOsprey_ShowMode : LONG {
  Osprey_ShowMode_Normal = 1,
  Osprey_ShowMode_Minimized = 2,
  Osprey_ShowMode_Maximized = 3,
  Osprey_ShowMode_Hide = 4,
} eOsprey_ShowMode;

// The hub's dual interface, which its plug-ins implement too. Dispatch ids:
// OnUpdate 0xB, UpdateAll 0x15, Attach 0x16, Detach 0x17, GetSetting 0x1F,
// SetSetting 0x20, Apply 0x21, Serialize 0x22, Initialize 0x29, Show 0x2A,
// Terminate 0x2B.
struct IOspreyAll : IDispatch {
  STDMETHOD(OnUpdate)(LONG lHint) = 0;
  STDMETHOD(UpdateAll)() = 0;
  STDMETHOD(Attach)(IDispatch* pHandler) = 0;
  STDMETHOD(Detach)(IDispatch* pHandler) = 0;
  STDMETHOD(GetSetting)(eOsprey_SettingID dwIdent, LONG dwIndex, LONG dwField, VARIANT* result) = 0;
  STDMETHOD(SetSetting)(eOsprey_SettingID dwIdent, VARIANT* vValue, LONG dwIndex, LONG dwField) = 0;
  STDMETHOD(Apply)() = 0;
  STDMETHOD(Serialize)(SHORT bRead) = 0;
  STDMETHOD(Initialize)(IDispatch* pGenerator) = 0;
  STDMETHOD(Show)(eOsprey_ShowMode mode, LONG hwnd, VARIANT vHint) = 0;
  STDMETHOD(Terminate)() = 0;

 protected:
  ~IOspreyAll() = default;
};

enum : DISPID {
  kOspreyDispOnUpdate = 0xB,
  kOspreyDispUpdateAll = 0x15,
  kOspreyDispAttach = 0x16,
  kOspreyDispDetach = 0x17,
  kOspreyDispGetSetting = 0x1F,
  kOspreyDispSetSetting = 0x20,
  kOspreyDispApply = 0x21,
  kOspreyDispSerialize = 0x22,
  kOspreyDispInitialize = 0x29,
  kOspreyDispShow = 0x2A,
  kOspreyDispTerminate = 0x2B,
};

// The trap server's custom interface (member ids 1 to 4). Statuses come
// back as the engine's ZERR, unfolded. Serialize loads when the low word of
// bRead is not 0, else saves.
struct IOspreySetting : IUnknown {
  STDMETHOD(GetSetting)(eOsprey_SettingID dwIdent, LONG dwIndex, LONG dwField, VARIANT* vValue) = 0;
  STDMETHOD(SetSetting)(eOsprey_SettingID dwIdent, VARIANT* vValue, LONG dwIndex, LONG dwField) = 0;
  STDMETHOD(Apply)() = 0;
  STDMETHOD(Serialize)(LONG bRead) = 0;

 protected:
  ~IOspreySetting() = default;
};

// OspreyHub: type library OSPREYCENTRALLib, class DuvizurEZ.
inline constexpr GUID LIBID_OSPREYCENTRALLib = {0x0A5B7100, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x71, 0x00, 0, 1}};
inline constexpr IID IID_IOspreyAll = {0x0A5B7101, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x71, 0x00, 0, 2}};
inline constexpr CLSID CLSID_DuvizurEZ = {0x0A5B7102, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x71, 0x00, 0, 3}};
inline constexpr GUID ENUM_OspreyCentral_SettingID = {0x0A5B7103, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x71, 0x00, 0, 4}};
inline constexpr GUID ENUM_OspreyCentral_ShowMode = {0x0A5B7104, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x71, 0x00, 0, 5}};

// OspreyTraps: type library RAZODODTINGSLib, class RazoDod.
inline constexpr GUID LIBID_RAZODODTINGSLib = {0x0A5B7200, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x72, 0x00, 0, 1}};
inline constexpr IID IID_IOspreySetting = {0x0A5B7201, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x72, 0x00, 0, 2}};
inline constexpr CLSID CLSID_RazoDod = {0x0A5B7202, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x72, 0x00, 0, 3}};
inline constexpr GUID ENUM_RazoDod_SettingID = {0x0A5B7203, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x72, 0x00, 0, 4}};
inline constexpr GUID ENUM_RazoDod_SettingField = {0x0A5B7204, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x72, 0x00, 0, 5}};
inline constexpr GUID ENUM_RazoDod_TrapAction = {0x0A5B7205, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x72, 0x00, 0, 6}};
inline constexpr GUID ENUM_RazoDod_Tab = {0x0A5B7206, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x72, 0x00, 0, 7}};

inline constexpr const char* kOspreyHubProgId = "DuvizurEZ.DuvizurEZ.1";
// The hub's plug-ins: viewer, correction dialog, exception resolution.
inline constexpr const char* kOspreyViewerProgId = "OspreyViewer.clsOspreyViewer";
inline constexpr const char* kOspreyTabDlgProgId = "OspreyTabDlg.clsOspreyTabDlg";
inline constexpr const char* kOspreyAutoResolveProgId = "AutoResolveControl.AutoResolveClass";
inline constexpr const char* kRazoDodProgId = "RazoDod.RazoDod.1";
inline constexpr const char* kOspreyTrapsFile = "OspreyTraps.dll";
// The trap profile the trap server reads and saves, in the Windows folder.
inline constexpr const char* kOspreyTrapProfile = "Default traps.cts";
// The most bytes the product reads of one of its profiles (.cps, .cts): a
// larger one is refused unread.
inline constexpr DWORD kOspreyMostProfileBytes = 1u << 20;
