// The view control's nine enumerations as type-library tables, with the
// help strings the type library gives them. The alignment and cache
// constants of enumContants are declared only.

#include "view_types.h"

namespace {

using zwin::com::ConstantInfo;
using zwin::com::TypeDescription;

// Describes the control's enumerations as constant data, with no code run to build them. Each
// table lists name, value and help string; kTypes wraps each table in a TKIND_ENUM description,
// kList points at those descriptions, and OwnEnumerations hands the list out. A new enumeration
// therefore needs a table, a row in kTypes, a pointer in kList and a new count in the assertion.
constexpr ConstantInfo k_enumPrivateAction[] = {
    {"ZWPRIVATEACTIONNONE", 0, "No Action"},
    {"ZWPRIVATEACTIONSCANDISPLAY", 1, "ScanDisplay"},
};
constexpr ConstantInfo k_enumAction[] = {
    {"ZWACTIONNONE", 0, "None"},
    {"ZWACTIONINITIALIZE", 1, "Initialize"},
    {"ZWACTIONREFRESH", 2, "Refresh"},
    {"ZWACTIONCLEAR", 3, "Clear"},
    {"ZWACTIONOPENDIALOG", 4, "Open Dialog"},
    {"ZWACTIONREADINI", 5, "Read INI File"},
    {"ZWACTIONWRITEINI", 6, "Write INI File"},
    {"ZWACTIONPRINTPAGE", 7, "Print page"},
    {"ZWACTIONPAN", 8, "Pan"},
    {"ZWACTIONOPENIMAGE", 9, "Open Image"},
    {"ZWACTIONCLIPBOARDCOPY", 10, "Copy To Clipboard"},
};
constexpr ConstantInfo k_enumActiveDialog[] = {
    {"ZWDIALOGABOUT", 0, "About"},
    {"ZWDIALOGDISPLAYSETUP", 1, "Display Properties"},
};
// These values match the mode numbers that HandlerOfMode switches on: 1 band zoom, 2 click zoom, 3
// pan, 4 to 6 the zone handler, and 0 its default. Renumbering one here without the switch would
// select another handler.
constexpr ConstantInfo k_enumBandingMode[] = {
    {"ZWBANDINGMODENORMAL", 0, "Normal VB Events"},
    {"ZWBANDINGMODEMOUSEUPZOOM", 1, "Mouse Up Auto-Zoom"},
    {"ZWBANDINGMODECLICKZOOM", 2, "Right Click Auto-Zoom"},
    {"ZWBANDINGMODEPAN", 3, "Pan"},
    {"ZWBANDINGMODEZONEEDIT", 4, "Zone Edit Only"},
    {"ZWBANDINGMODEZONECREATEEDIT", 5, "Zone Edit & Create"},
    {"ZWBANDINGMODEZONECLICKSONLY", 6, "Zone Clicks Only"},
};
constexpr ConstantInfo k_enumClipFormat[] = {
    {"ZWCLIPFORMATBITMAP", 0, "Bitmap"},
};
// These are not GDI pen styles: solid is 1 here but PS_SOLID is 0, so a value needs translating
// before it reaches CreatePen.
constexpr ConstantInfo k_enumZoneBorderStyle[] = {
    {"ZWZONEBORDERSTYLETRANSPARENT", 0, "Transparent"},
    {"ZWZONEBORDERSTYLESOLID", 1, "Solid"},
    {"ZWZONEBORDERSTYLEDASH", 2, "Dash"},
    {"ZWZONEBORDERSTYLEDOTDOT", 3, "Dot Dot"},
    {"ZWZONEBORDERSTYLEDASHDOT", 4, "Dash-Dot"},
    {"ZWZONEBORDERSTYLEDASHDOTDOT", 5, "Dash-Dot-Dot"},
    {"ZWZONEBORDERSTYLEINSIDESOLID", 6, "Inside Solid"},
};
// Solid and transparent stand the other way round from the border styles: 0 is solid here and
// transparent there.
constexpr ConstantInfo k_enumZoneFillStyle[] = {
    {"ZWZONEFILLSTYLESOLID", 0, "Solid"},
    {"ZWZONEFILLSTYLETRANSPARENT", 1, "Transparent"},
    {"ZWZONEFILLSTYLEHORIZONTALLINE", 2, "Horizontal Line"},
    {"ZWZONEFILLSTYLEVERTICALLINE", 3, "Vertical Line"},
    {"ZWZONEFILLSTYLEUPWARDDIAGONAL", 4, "Upward Diagonal"},
    {"ZWZONEFILLSTYLEDOWNWARDDIAGONAL", 5, "Downward Diagonal"},
    {"ZWZONEFILLSTYLECROSS", 6, "Cross"},
    {"ZWZONEFILLSTYLEDIAGONALCROSS", 7, "Diagonal Cross"},
};
// The INI actions come in two pairs, 4 and 5 for zones in general, 7 and 8 for the active zone.
constexpr ConstantInfo k_enumZoneAction[] = {
    {"ZWZONEACTIONNONE", 0, "None"},
    {"ZWZONEACTIONDELETE", 1, "Delete"},
    {"ZWZONEACTIONDELETEALL", 2, "Delete All"},
    {"ZWZONEACTIONCREATE", 3, "Create"},
    {"ZWZONEACTIONREADINI", 4, "Read Zone INI File"},
    {"ZWZONEACTIONWRITEINI", 5, "Write Zone INI File"},
    {"ZWZONEACTIONFITWINDOW", 6, "FitWindow"},
    {"ZWZONEACTIONREADINIACTIVE", 7, "Read Active Zone From INI File"},
    {"ZWZONEACTIONWRITEINIACTIVE", 8, "Write Active Zone To INI File"},
    {"ZWZONEACTIONCLIPBOARDCOPY", 9, "Copy Zone To Clipboard"},
};
// Values repeat in this table: three names share 0, so a value alone does not identify a constant.
// CacheDynamic is -1, so values must be kept signed.
constexpr ConstantInfo k_enumContants[] = {
    {"ZWALIGNNONE", 0, "AlignNone"},
    {"ZWALIGNTOP", 1, "AlignTop"},
    {"ZWALIGNBOTTOM", 2, "AlignBottom"},
    {"ZWALIGNLEFT", 3, "AlignLeft"},
    {"ZWALIGNRIGHT", 4, "AlignRight"},
    {"ZWCACHEDYNAMIC", -1, "CacheDynamic"},
    {"ZWCACHEOFF", 0, "CacheOff"},
    {"ZWZONECOOKIE", 0, "ZONECOOKIE"},
};

// Shared by all the rows of kTypes, which are therefore told apart by name and not by GUID.
constexpr GUID kNoGuid{};
const TypeDescription kTypes[] = {
    {TKIND_ENUM, kNoGuid, "enumPrivateAction", nullptr, 0, {}, k_enumPrivateAction},
    {TKIND_ENUM, kNoGuid, "enumAction", nullptr, 0, {}, k_enumAction},
    {TKIND_ENUM, kNoGuid, "enumActiveDialog", nullptr, 0, {}, k_enumActiveDialog},
    {TKIND_ENUM, kNoGuid, "enumBandingMode", nullptr, 0, {}, k_enumBandingMode},
    {TKIND_ENUM, kNoGuid, "enumClipFormat", nullptr, 0, {}, k_enumClipFormat},
    {TKIND_ENUM, kNoGuid, "enumZoneBorderStyle", nullptr, 0, {}, k_enumZoneBorderStyle},
    {TKIND_ENUM, kNoGuid, "enumZoneFillStyle", nullptr, 0, {}, k_enumZoneFillStyle},
    {TKIND_ENUM, kNoGuid, "enumZoneAction", nullptr, 0, {}, k_enumZoneAction},
    {TKIND_ENUM, kNoGuid, "enumContants", nullptr, 0, {}, k_enumContants},
};
// Points into kTypes by index, so a row added there is not published until its address is added
// here.
const TypeDescription* const kList[] = {&kTypes[0], &kTypes[1], &kTypes[2], &kTypes[3], &kTypes[4],
                                        &kTypes[5], &kTypes[6], &kTypes[7], &kTypes[8]};
// Counts the pointers in kList only; it does not notice an extra row in kTypes.
static_assert(std::size(kList) == 9);

}  // namespace

namespace zview {

// The span refers to static storage: it stays valid while the program runs, and the caller frees
// nothing.
std::span<const zwin::com::TypeDescription* const> OwnEnumerations() { return kList; }

}  // namespace zview
