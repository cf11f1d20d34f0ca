// The print control's own enumerations as type-library tables, in their
// type-library order; the shared enumerations follow them in ZprintLib.

#include "print_types.h"

namespace {

using zwin::com::ConstantInfo;
using zwin::com::TypeDescription;

// Builds the tables of named constants for four enumerations and hands them out through
// OwnEnumerations. Each constant pairs a name and a value with a display text; kTypes wraps each
// table in a TKIND_ENUM description, and kList holds pointers to those descriptions in the same
// order. The enumerations share this all-zero GUID, so they are told apart by name. Everything is
// static, so the returned span stays valid while the program runs.
constexpr GUID kNoGuid = {};

constexpr ConstantInfo k_enumAction[] = {
    {"ZPACTIONNONE", 0, "None"},
    {"ZPACTIONSTART", 1, "Start Print"},
    {"ZPACTIONSTARTASYNC", 2, "Asynchronously Start Device"},
    {"ZPACTIONSTOP", 3, "Stop Print"},
    {"ZPACTIONOPENDIALOG", 4, "Open Dialog"},
    {"ZPACTIONREADINI", 5, "Read INI File"},
    {"ZPACTIONWRITEINI", 6, "Write INI File"},
};
constexpr ConstantInfo k_enumActiveDialog[] = {
    {"ZPDIALOGABOUT", 0, "About"},
    {"ZPDIALOGPRINTERSETUP", 1, "Printer Setup"},
    {"ZPDIALOGSTORAGE", 2, "Storage Properties"},
};
constexpr ConstantInfo k_enumDeviceMethod[] = {
    {"ZPDEVICEMETHODSINGLE", 0, "Single"},
    {"ZPDEVICEMETHODBATCH", 1, "Batch"},
};
// The bit values of the printer settings.
constexpr ConstantInfo k_enumContants[] = {
    {"ZPFLAGLEVEL", 0, "FLAGLEVEL"},
    {"ZPSTACKER1", 256, "Stacker1"},
    {"ZPSTACKER2", 512, "Stacker2"},
    {"ZPSTACKER3", 1024, "Stacker3"},
    {"ZPPANELDESTINATION", 2048, "PanelDestination"},
    {"ZPDESTINATIONALLCAP", 3840, "Destination all caps"},
    {"ZPSINGLESIDE", 1, "SingleSide"},
    {"ZPDUPLEXLONGBIND", 2, "DuplexLongBind"},
    {"ZPDUPLEXSHORTBIND", 4, "DuplexShortBind"},
    {"ZPDUPLEXALLCAP", 7, "Duplex all caps"},
    {"ZPPANELJOGPOSITION", 1, "PanelJogPosition"},
    {"ZPJOGPOSITION1", 2, "JogPosition1"},
    {"ZPJOGPOSITION2", 4, "JogPosition2"},
    {"ZPJOGPOSITIONALLCAP", 7, "JogPosition all caps"},
    {"ZPORIENTATIONPORTRAIT", 1, "OrientationPortrait"},
    {"ZPORIENTATIONLANDSCAPE", 2, "OrientationLandscape"},
    {"ZPORIENTATIONLANDSCAPE270", 4, "OrientationLandscape270"},
    {"ZPORIENTATIONALLCAP", 7, "Orientation all caps"},
    {"ZPTRAY1", 1, "Tray1"},
    {"ZPTRAY2", 2, "Tray2"},
    {"ZPTRAY3", 4, "Tray3"},
    {"ZPAUTOTRAY", 8, "AutoTray"},
    {"ZPHOLDINGTRAY", 16, "HoldingTray"},
    {"ZPMANUALFEED", 32, "ManualFeed"},
    {"ZPPANELSOURCE", 64, "PanelSource"},
    {"ZPSOURCEALLCAP", 127, "Source all caps"},
};
// Catches a row lost or added by accident. Values repeat between groups, so 1 is a duplex, jog,
// orientation or tray bit depending on the setting. An all-caps value is the sum of its group: 256
// + 512 + 1024 + 2048 = 3840 for destinations.
static_assert(std::size(k_enumContants) == 26);

const TypeDescription kTypes[] = {
    {TKIND_ENUM, kNoGuid, "enumAction", nullptr, 0, {}, k_enumAction},
    {TKIND_ENUM, kNoGuid, "enumActiveDialog", nullptr, 0, {}, k_enumActiveDialog},
    {TKIND_ENUM, kNoGuid, "enumDeviceMethod", nullptr, 0, {}, k_enumDeviceMethod},
    {TKIND_ENUM, kNoGuid, "enumContants", nullptr, 0, {}, k_enumContants},
};
// A new row in kTypes stays out of the type library until its address is added here.
const TypeDescription* const kList[] = {&kTypes[0], &kTypes[1], &kTypes[2], &kTypes[3]};

}  // namespace

namespace zprint {

std::span<const zwin::com::TypeDescription* const> OwnEnumerations() { return kList; }

}  // namespace zprint
