// The scan control's enumerations as type-library tables: those of its dispatch
// interface, then those of the scanner options. Help strings are the type
// library's to the byte (two end in a tab, one in eight blanks and a tab).

#include "object/zscan_types.h"

namespace {

using zwin::com::ConstantInfo;
using zwin::com::TypeDescription;

// Feeds the scan control's named constants to type-library code as static tables. Each array below
// pairs a symbol with its number and help string, a row of kTypes wraps that array as one enum
// under its public name, and kList holds a pointer to each row. OwnEnumerations hands out kList as
// a span, the only way into these tables from other files. The data is constant and no code here
// computes or checks the numbers, so a value must be right where it is typed.
constexpr ConstantInfo k_enumUnit[] = {
    {"ZSUNITENGLISH", 0, "English"},
    {"ZSUNITMETRIC", 1, "Metric"},
};
// The numbers are the contract with client programs. A COM client normally compiles an enum
// constant down to its value, so renumbering an entry changes what existing callers ask for
// without any error on their side. Add new actions after 13 and leave the rest alone; that is why
// the immediate stop can sit at 13, far from the ordinary stop at 6.
constexpr ConstantInfo k_enumAction[] = {
    {"ZSACTIONNONE", 0, "None"},
    {"ZSACTIONRESERVE", 1, "Reserve Device"},
    {"ZSACTIONUNRESERVE", 2, "Unreserve Device"},
    {"ZSACTIONRESET", 3, "Reset Engine"},
    {"ZSACTIONSTART", 4, "Start Device"},
    {"ZSACTIONSTARTASYNC", 5, "Asynchronously Start Device"},
    {"ZSACTIONSTOP", 6, "Stop Device"},
    {"ZSACTIONOPENDIALOG", 7, "Open Dialog"},
    {"ZSACTIONREADINI", 8, "Read INI File"},
    {"ZSACTIONWRITEINI", 9, "Write INI File"},
    {"ZSACTIONSETSETTINGS", 10, "Set Device Settings"},
    {"ZSACTIONGETSETTINGS", 11, "Get Device Settings"},
    {"ZSACTIONSENDCUSTOMCMD", 12, "Send Custom Command"},
    {"ZSACTIONSTOPIMMEDIATE", 13, "Stop Device Immediately"},
};
// The value selects a mode and is not a duration: the timed wait is 2, while its five seconds
// appear only in the help string. Changing that text would not alter any timing in this file.
constexpr ConstantInfo k_enumActionResetMode[] = {
    {"ZSACTIONRESETMODENOWAIT", 0, "No wait"},
    {"ZSACTIONRESETMODEWAITFOROK", 1, "Wait for OK"},
    {"ZSACTIONRESETMODETIMEDWAIT", 2, "Wait for 5 sec"},
    {"ZSACTIONRESETMODENODLG", 3, "No reset dialog box"},
};
constexpr ConstantInfo k_enumActiveDialog[] = {
    {"ZSDIALOGABOUT", 0, "About"},
    {"ZSDIALOGSELECTDEVICE", 1, "Select Source"},
    {"ZSDIALOGDEVICESETTINGS", 2, "Source Properties"},
    {"ZSDIALOGSTORAGE", 3, "Storage Properties"},
    {"ZSDIALOGADVANCED", 4, "Advanced Properties"},
    {"ZSDIALOGDEVICEOPTIONS", 5, "Source Options"},
};
constexpr ConstantInfo k_enumActiveDevice[] = {
    {"ZSACTIVEDEVICESCANNER", 0, "Scanner"},
    {"ZSACTIVEDEVICEDISK", 1, "Disk"},
};
constexpr ConstantInfo k_enumDeviceMethod[] = {
    {"ZSDEVICEMETHODSINGLE", 0, "Single"},
    {"ZSDEVICEMETHODBATCH", 1, "Batch"},
};
constexpr ConstantInfo k_enumScanSideMode[] = {
    {"ZSSCANSIDEMODEFRONT", 0, "Front"},
    {"ZSSCANSIDEMODEBACK", 1, "Back"},
};
// Zero means no cache, which lets the other values match the digit in their names: ZSCACHE3 is 3.
// Keep that pairing if entries are added.
constexpr ConstantInfo k_enumDeviceCache[] = {
    {"ZSCACHENONE", 0, "None"},
    {"ZSCACHE1", 1, "Cache 1"},
    {"ZSCACHE2", 2, "Cache 2"},
    {"ZSCACHE3", 3, "Cache 3"},
    {"ZSCACHE4", 4, "Cache 4"},
    {"ZSCACHE5", 5, "Cache 5"},
    {"ZSCACHE6", 6, "Cache 6"},
};
// The help strings here merely repeat the value as a digit, so the symbol name is the only
// description a person browsing the type library gets.
constexpr ConstantInfo k_enumHImageFormat[] = {
    {"ZSHIMAGEFORMATIMGDESC", 0, "0"},
    {"ZSHIMAGEFORMATBITMAP", 1, "1"},
    {"ZSHIMAGEFORMATDIB", 2, "2"},
};
// Several unrelated flag groups share this one enum, so values repeat: 1 is at once bitonal
// colour, out of paper, bin 1, portrait, panel mode and flatbed. A number can be turned back into
// a name only if its group is known. Within a group each flag is a single bit, and the ALLCAP
// entry is the OR of its group: 1+2+4+8+16 = 31 for colour modes, 256+512+1024 = 1792 for Foot.
// Adding a flag means updating that total too. The device status pair has no such total.
constexpr ConstantInfo k_enumContants[] = {
    {"ZSFLAGLEVEL", 0, "FLAGLEVEL"},
    {"ZSSCANCOLORMODEBITONAL", 1, "ScanColorModeBitonal"},
    {"ZSSCANCOLORMODE16MCOLOR", 2, "ScanColorMode16MColor"},
    {"ZSSCANCOLORMODE256COLOR", 4, "ScanColorMode256Color"},
    {"ZSSCANCOLORMODE256GRAY", 8, "ScanColorMode256Gray"},
    {"ZSSCANCOLORMODE16GRAY", 16, "ScanColorMode16Gray"},
    {"ZSSCANCOLORMODEALLCAP", 31, "ScanColorMode all caps"},
    {"ZSDEVICESTATUSOUTOFPAPER", 1, "DeviceStatusOutOfPaper"},
    {"ZSDEVICESTATUSPAPERJAM", 2, "DeviceStatusPaperJam"},
    {"ZSDESTBIN1", 1, "DestBin1"},
    {"ZSDESTBIN2", 2, "DestBin2"},
    {"ZSDESTALLCAP", 3, "Dest all caps"},
    {"ZSSCANDIRECTPORTRAIT", 1, "ScanDirectPortrait"},
    {"ZSSCANDIRECTLANDSCAPE", 2, "ScanDirectLandscape"},
    {"ZSSCANDIRECTPANEL", 4, "ScanDirectPanel"},
    {"ZSSCANDIRECTALLCAP", 7, "ScanDirect all caps"},
    {"ZSSCANMODEPANEL", 1, "ScanModePanel"},
    {"ZSSCANMODELINE", 2, "ScanModeLine"},
    {"ZSSCANMODEPHOTO", 4, "ScanModePhoto"},
    {"ZSSCANMODEMIXED", 8, "ScanModeMixed"},
    {"ZSSCANMODEALLCAP", 15, "ScanMode all caps"},
    {"ZSSOURCEFLATBED", 1, "SourceFlatbed"},
    {"ZSSOURCEADF", 2, "SourceADF"},
    {"ZSSOURCEPANEL", 4, "SourcePanel"},
    {"ZSSOURCEMANUAL", 8, "SourceManual"},
    {"ZSSOURCEALLCAP", 15, "Source all caps"},
    {"ZSFOOT0", 256, "Foot0"},
    {"ZSFOOT1", 512, "Foot1"},
    {"ZSFOOT2", 1024, "Foot2"},
    {"ZSFOOTALLCAP", 1792, "Foot all caps"},
};
constexpr ConstantInfo k_enumFujitsuIPCDTCMode[] = {
    {"ZSFUJITSUIPCDTCMODENORMAL", 0, "Normal"},
    {"ZSFUJITSUIPCDTCMODESIMPLIFIED", 1, "Simplified"},
    {"ZSFUJITSUIPCDTCMODESTANDARD", 2, "Standard"},
};
// Values 1 to 3 run from large down to small, so a higher number does not mean stronger emphasis,
// and 4 is a different kind of choice rather than a further step.
constexpr ConstantInfo k_enumFujitsuIPCEmphasis[] = {
    {"ZSFUJITSUIPCEMPHASISNONE", 0, "None"},
    {"ZSFUJITSUIPCEMPHASISLARGE", 1, "Large\t"},
    {"ZSFUJITSUIPCEMPHASISMIDDLE", 2, "Middle"},
    {"ZSFUJITSUIPCEMPHASISSMALL", 3, "Small\t"},
    {"ZSFUJITSUIPCEMPHASISSMOOTHING", 4, "Smoothing"},
};
// Values 1 to 7 climb from the lowest threshold to the highest, with the normal one in the middle
// at 4. Zero stands outside that scale and carries the same help text as 4, so the text alone
// cannot identify the value, and code comparing values by size must treat 0 separately.
constexpr ConstantInfo k_enumFujitsuIPCVariance[] = {
    {"ZSFUJITSUIPCVARIANCE0", 0, "Normal Threshold"},
    {"ZSFUJITSUIPCVARIANCE1", 1, "Lowest Threshold"},
    {"ZSFUJITSUIPCVARIANCE2", 2, "Very Low Threshold"},
    {"ZSFUJITSUIPCVARIANCE3", 3, "Low Threshold"},
    {"ZSFUJITSUIPCVARIANCE4", 4, "Normal Threshold"},
    {"ZSFUJITSUIPCVARIANCE5", 5, "High Threshold"},
    {"ZSFUJITSUIPCVARIANCE6", 6, "Very High Threshold        \t"},
    {"ZSFUJITSUIPCVARIANCE7", 7, "Highest Threshold"},
};
// Zero is the custom choice, so preset numbers equal their values here: preset 1 is 1. The Kodak
// presets further down count differently.
constexpr ConstantInfo k_enumFujitsuIPCPreset[] = {
    {"ZSFUJITSUIPCPRESETCUSTOM", 0, "Custom"},
    {"ZSFUJITSUIPCPRESET1", 1, "Preset #1: Standard office memos (black on white)"},
    {"ZSFUJITSUIPCPRESET2", 2, "Preset #2: Invoices with light background and good text print"},
    {"ZSFUJITSUIPCPRESET3", 3, "Preset #3: Invoices with dark background and good text print"},
    {"ZSFUJITSUIPCPRESET4", 4, "Preset #4: Invoices with light background and light text print"},
    {"ZSFUJITSUIPCPRESET5", 5, "Preset #5: Invoices with dark background and light text print"},
    {"ZSFUJITSUIPCPRESET6", 6, "Preset #6: Articles with Text and Photographs"},
};
constexpr ConstantInfo k_enumFujitsuIPCGamma[] = {
    {"ZSFUJITSUIPCGAMMANORMAL", 0, "Normal"},
    {"ZSFUJITSUIPCGAMMASOFT", 1, "Soft"},
    {"ZSFUJITSUIPCGAMMASHARP", 2, "Sharp"},
};
// Values 0 to 5 go from very light to very dark text. The last two are for images and run the
// other way, dark at 6 and light at 7, so the whole range is not one light-to-dark scale.
constexpr ConstantInfo k_enumFujitsuIPCDTCCurve[] = {
    {"ZSFUJITSUIPCDTCCURVE0", 0, "Very Light Text"},
    {"ZSFUJITSUIPCDTCCURVE1", 1, "Light Text"},
    {"ZSFUJITSUIPCDTCCURVE2", 2, "Medium Light Text"},
    {"ZSFUJITSUIPCDTCCURVE3", 3, "Medium Dark Text"},
    {"ZSFUJITSUIPCDTCCURVE4", 4, "Dark Text"},
    {"ZSFUJITSUIPCDTCCURVE5", 5, "Very Dark Text"},
    {"ZSFUJITSUIPCDTCCURVE6", 6, "Dark Image"},
    {"ZSFUJITSUIPCDTCCURVE7", 7, "Light Image"},
};
// Position and value part company at the end: values 0 to 10 are consecutive, then the twelfth
// entry, at index 11, is 31. Look entries up by value, never by indexing the array, and do not
// accept 11 to 30 as members.
constexpr ConstantInfo k_enumRicohIPGamma[] = {
    {"ZSRICOHIPGAMMA0", 0, "RicohIPGamma0"},
    {"ZSRICOHIPGAMMA1", 1, "RicohIPGamma1"},
    {"ZSRICOHIPGAMMA2", 2, "RicohIPGamma2"},
    {"ZSRICOHIPGAMMA3", 3, "RicohIPGamma3"},
    {"ZSRICOHIPGAMMA4", 4, "RicohIPGamma4"},
    {"ZSRICOHIPGAMMA5", 5, "RicohIPGamma5"},
    {"ZSRICOHIPGAMMA6", 6, "RicohIPGamma6"},
    {"ZSRICOHIPGAMMA7", 7, "RicohIPGamma7"},
    {"ZSRICOHIPGAMMA8", 8, "RicohIPGamma8"},
    {"ZSRICOHIPGAMMA9", 9, "RicohIPGamma9"},
    {"ZSRICOHIPGAMMA10", 10, "RicohIPGamma10"},
    {"ZSRICOHIPGAMMA31", 31, "RicohIPGamma31"},
};
// There is a gap in the values: after 7 comes 12, so the entry at index 8 has value 12, and 8 to
// 11 are not members. A simple range check from 0 to 15 would let those four through.
constexpr ConstantInfo k_enumRicohIPBackTrack[] = {
    {"ZSRICOHIPBACKTRACK0", 0, "RicohIPBackTrack0"},
    {"ZSRICOHIPBACKTRACK1", 1, "RicohIPBackTrack1"},
    {"ZSRICOHIPBACKTRACK2", 2, "RicohIPBackTrack2"},
    {"ZSRICOHIPBACKTRACK3", 3, "RicohIPBackTrack3"},
    {"ZSRICOHIPBACKTRACK4", 4, "RicohIPBackTrack4"},
    {"ZSRICOHIPBACKTRACK5", 5, "RicohIPBackTrack5"},
    {"ZSRICOHIPBACKTRACK6", 6, "RicohIPBackTrack6"},
    {"ZSRICOHIPBACKTRACK7", 7, "RicohIPBackTrack7"},
    {"ZSRICOHIPBACKTRACK12", 12, "RicohIPBackTrack12"},
    {"ZSRICOHIPBACKTRACK13", 13, "RicohIPBackTrack13"},
    {"ZSRICOHIPBACKTRACK14", 14, "RicohIPBackTrack14"},
    {"ZSRICOHIPBACKTRACK15", 15, "RicohIPBackTrack15"},
};
// By their help strings, 5, 6 and 7 behave as 1, 2 and 3, while 4 is a variant of 0. The strings
// refer to other entries by number, so they stay true only while the values stay put.
constexpr ConstantInfo k_enumRicohIPMatrixSelect[] = {
    {"ZSRICOHIPMATRIXSELECT0", 0, "Combines threshold high and low frequency enhancement"},
    {"ZSRICOHIPMATRIXSELECT1", 1, "Output of JP4.2"},
    {"ZSRICOHIPMATRIXSELECT2", 2, "High frequency enhancer turned off"},
    {"ZSRICOHIPMATRIXSELECT3", 3, "NPS/IP inactive, pass thru mode"},
    {"ZSRICOHIPMATRIXSELECT4", 4, "As 0, but with more high frequency emphasis"},
    {"ZSRICOHIPMATRIXSELECT5", 5, "Same as 1 above"},
    {"ZSRICOHIPMATRIXSELECT6", 6, "Same as 2 above"},
    {"ZSRICOHIPMATRIXSELECT7", 7, "Same as 3 above"},
};
// Values 2 and 3 each extend 1 in their own way; 3 does not include what 2 adds. They are
// alternatives, not rising levels.
constexpr ConstantInfo k_enumRicohIPSPPixel[] = {
    {"ZSRICOHIPSPPIXEL0", 0, "Pass thru with no change"},
    {"ZSRICOHIPSPPIXEL1", 1, "Delete and patch all orphans and 3-sided peninsulas"},
    {"ZSRICOHIPSPPIXEL2", 2, "As in 1 above, plus single pixels vertical lines"},
    {"ZSRICOHIPSPPIXEL3", 3, "As in 1 above, plus 'corner filler'"},
};
// Help strings repeat in pairs, 0 with 3 and 1 with 2, so a list showing only the text would offer
// entries that look identical. Show the symbol or value as well.
constexpr ConstantInfo k_enumRicohIPChangeRateSense[] = {
    {"ZSRICOHIPCHANGERATESENSE0", 0, "Less sensitive to changes"},
    {"ZSRICOHIPCHANGERATESENSE1", 1, "Special case"},
    {"ZSRICOHIPCHANGERATESENSE2", 2, "Special case"},
    {"ZSRICOHIPCHANGERATESENSE3", 3, "Less sensitive to changes"},
};
constexpr ConstantInfo k_enumRicohIPChangeRateAlgo[] = {
    {"ZSRICOHIPCHANGERATEALGO0", 0, "Less sensitive to changes"},
    {"ZSRICOHIPCHANGERATEALGO1", 1, "Special case"},
};
constexpr ConstantInfo k_enumBHACEFunction[] = {
    {"ZSBHACEFUNCTIONLIGHTTEXT", 0, "Light Text"},
    {"ZSBHACEFUNCTIONPHOTO", 1, "Photo"},
    {"ZSBHACEFUNCTIONLINEART", 2, "Line Art"},
    {"ZSBHACEFUNCTIONMIXED", 3, "Mixed"},
    {"ZSBHACEFUNCTIONDARKTEXT", 4, "Dark Text"},
};
constexpr ConstantInfo k_enumBHACESensitivity[] = {
    {"ZSBHACESENSITIVITY0", 0, "Sensitivity 0"},
    {"ZSBHACESENSITIVITY1", 1, "Sensitivity 1"},
    {"ZSBHACESENSITIVITY2", 2, "Sensitivity 2"},
    {"ZSBHACESENSITIVITY3", 3, "Sensitivity 3"},
    {"ZSBHACESENSITIVITY4", 4, "Sensitivity 4"},
    {"ZSBHACESENSITIVITY5", 5, "Sensitivity 5"},
    {"ZSBHACESENSITIVITY6", 6, "Sensitivity 6"},
    {"ZSBHACESENSITIVITY7", 7, "Sensitivity 7"},
};
// Names count from 1 but values from 0, so ZSKODAKATPPRESET1 is 0 and ZSKODAKATPPRESET18 is 17.
// Passing the preset's number as the value would select the next preset, and 18 is not a member.
constexpr ConstantInfo k_enumKodakATPPreset[] = {
    {"ZSKODAKATPPRESET1", 0, "Preset 1"},
    {"ZSKODAKATPPRESET2", 1, "Preset 2"},
    {"ZSKODAKATPPRESET3", 2, "Preset 3"},
    {"ZSKODAKATPPRESET4", 3, "Preset 4"},
    {"ZSKODAKATPPRESET5", 4, "Preset 5"},
    {"ZSKODAKATPPRESET6", 5, "Preset 6"},
    {"ZSKODAKATPPRESET7", 6, "Preset 7"},
    {"ZSKODAKATPPRESET8", 7, "Preset 8"},
    {"ZSKODAKATPPRESET9", 8, "Preset 9"},
    {"ZSKODAKATPPRESET10", 9, "Preset 10"},
    {"ZSKODAKATPPRESET11", 10, "Preset 11"},
    {"ZSKODAKATPPRESET12", 11, "Preset 12"},
    {"ZSKODAKATPPRESET13", 12, "Preset 13"},
    {"ZSKODAKATPPRESET14", 13, "Preset 14"},
    {"ZSKODAKATPPRESET15", 14, "Preset 15"},
    {"ZSKODAKATPPRESET16", 15, "Preset 16"},
    {"ZSKODAKATPPRESET17", 16, "Preset 17"},
    {"ZSKODAKATPPRESET18", 17, "Preset 18"},
};
constexpr ConstantInfo k_enumKodakATPImageFilter[] = {
    {"ZSKODAKATPIMAGEFILTEROFF", 0, "Off"},
    {"ZSKODAKATPIMAGEFILTERREMOVESCREEN", 1, "Remove Screen"},
    {"ZSKODAKATPIMAGEFILTERENHANCEDTEXT", 2, "Enhanced Text"},
    {"ZSKODAKATPIMAGEFILTERENHANCEDFINELINE", 3, "Enhanced FineLine"},
};
// The value is a selector, not a level count: the 32 level screen is 3, and four different 64
// level patterns sit at 4, 7, 8 and 9.
constexpr ConstantInfo k_enumKodakATPScreening[] = {
    {"ZSKODAKATP2LEVELSCREEN", 0, "2 Level Screen"},
    {"ZSKODAKATP3LEVELSCREEN", 1, "3 Level Screen"},
    {"ZSKODAKATP4LEVELSCREEN", 2, "16 Level Screen"},
    {"ZSKODAKATP32LEVELSCREEN", 3, "32 Level Screen"},
    {"ZSKODAKATP64LEVELSCREEN", 4, "64 Level Screen"},
    {"ZSKODAKATP4LEVELBAYER", 5, "4 Level Bayer"},
    {"ZSKODAKATP16LEVELBAYER", 6, "16 Level Bayer"},
    {"ZSKODAKATP64LEVELBAYER", 7, "64 Level Bayer"},
    {"ZSKODAKATP64LEVEL45DEGCLUSTER", 8, "64 Level 45 deg Cluster"},
    {"ZSKODAKATP64LEVELDISPERSEDDOT", 9, "64 Level Dispersed Dot"},
};
constexpr ConstantInfo k_enumKodakATPNoiseFilter[] = {
    {"ZSKODAKATPNOISEFILTEROFF", 0, "Off"},
    {"ZSKODAKATPNOISEFILTERLONEPIXEL", 1, "Lone Pixel"},
    {"ZSKODAKATPNOISEFILTERMAJORITYRULE", 2, "Majority Rule"},
};

// Shared by every row of kTypes, so a GUID cannot tell these enums apart; the name string does.
constexpr GUID kNoGuid = {};
// Each row joins a public enum name to its constant array. The name is a separate string from the
// array's identifier, so renaming an array leaves the published name unchanged, while editing the
// string changes what clients see, odd spellings included. The pointers in kList address rows by
// index: rows 0 to 9 are the general enums and 10 to 27 the vendor-named ones, so inserting a row
// in the middle shifts what every later index refers to.
const TypeDescription kTypes[] = {
    {TKIND_ENUM, kNoGuid, "enumUnit", nullptr, 0, {}, k_enumUnit},
    {TKIND_ENUM, kNoGuid, "enumAction", nullptr, 0, {}, k_enumAction},
    {TKIND_ENUM, kNoGuid, "enumActionResetMode", nullptr, 0, {}, k_enumActionResetMode},
    {TKIND_ENUM, kNoGuid, "enumActiveDialog", nullptr, 0, {}, k_enumActiveDialog},
    {TKIND_ENUM, kNoGuid, "enumActiveDevice", nullptr, 0, {}, k_enumActiveDevice},
    {TKIND_ENUM, kNoGuid, "enumDeviceMethod", nullptr, 0, {}, k_enumDeviceMethod},
    {TKIND_ENUM, kNoGuid, "enumScanSideMode", nullptr, 0, {}, k_enumScanSideMode},
    {TKIND_ENUM, kNoGuid, "enumDeviceCache", nullptr, 0, {}, k_enumDeviceCache},
    {TKIND_ENUM, kNoGuid, "enumHImageFormat", nullptr, 0, {}, k_enumHImageFormat},
    {TKIND_ENUM, kNoGuid, "enumContants", nullptr, 0, {}, k_enumContants},
    {TKIND_ENUM, kNoGuid, "enumFujitsuIPCDTCMode", nullptr, 0, {}, k_enumFujitsuIPCDTCMode},
    {TKIND_ENUM, kNoGuid, "enumFujitsuIPCEmphasis", nullptr, 0, {}, k_enumFujitsuIPCEmphasis},
    {TKIND_ENUM, kNoGuid, "enumFujitsuIPCVariance", nullptr, 0, {}, k_enumFujitsuIPCVariance},
    {TKIND_ENUM, kNoGuid, "enumFujitsuIPCPreset", nullptr, 0, {}, k_enumFujitsuIPCPreset},
    {TKIND_ENUM, kNoGuid, "enumFujitsuIPCGamma", nullptr, 0, {}, k_enumFujitsuIPCGamma},
    {TKIND_ENUM, kNoGuid, "enumFujitsuIPCDTCCurve", nullptr, 0, {}, k_enumFujitsuIPCDTCCurve},
    {TKIND_ENUM, kNoGuid, "enumRicohIPGamma", nullptr, 0, {}, k_enumRicohIPGamma},
    {TKIND_ENUM, kNoGuid, "enumRicohIPBackTrack", nullptr, 0, {}, k_enumRicohIPBackTrack},
    {TKIND_ENUM, kNoGuid, "enumRicohIPMatrixSelect", nullptr, 0, {}, k_enumRicohIPMatrixSelect},
    {TKIND_ENUM, kNoGuid, "enumRicohIPSPPixel", nullptr, 0, {}, k_enumRicohIPSPPixel},
    {TKIND_ENUM, kNoGuid, "enumRicohIPChangeRateSense", nullptr, 0, {}, k_enumRicohIPChangeRateSense},
    {TKIND_ENUM, kNoGuid, "enumRicohIPChangeRateAlgo", nullptr, 0, {}, k_enumRicohIPChangeRateAlgo},
    {TKIND_ENUM, kNoGuid, "enumBHACEFunction", nullptr, 0, {}, k_enumBHACEFunction},
    {TKIND_ENUM, kNoGuid, "enumBHACESensitivity", nullptr, 0, {}, k_enumBHACESensitivity},
    {TKIND_ENUM, kNoGuid, "enumKodakATPPreset", nullptr, 0, {}, k_enumKodakATPPreset},
    {TKIND_ENUM, kNoGuid, "enumKodakATPImageFilter", nullptr, 0, {}, k_enumKodakATPImageFilter},
    {TKIND_ENUM, kNoGuid, "enumKodakATPScreening", nullptr, 0, {}, k_enumKodakATPScreening},
    {TKIND_ENUM, kNoGuid, "enumKodakATPNoiseFilter", nullptr, 0, {}, k_enumKodakATPNoiseFilter},
};
// The order here is the order callers receive. A new enum takes three edits: its row in kTypes, a
// pointer here, and the count in the assertion below. A row without a pointer compiles but never
// reaches a caller.
const TypeDescription* const kList[] = {
    &kTypes[0], &kTypes[1], &kTypes[2], &kTypes[3], &kTypes[4], &kTypes[5], &kTypes[6], &kTypes[7], &kTypes[8], &kTypes[9], &kTypes[10], &kTypes[11], &kTypes[12], &kTypes[13], &kTypes[14], &kTypes[15], &kTypes[16], &kTypes[17], &kTypes[18], &kTypes[19], &kTypes[20], &kTypes[21], &kTypes[22], &kTypes[23], &kTypes[24], &kTypes[25], &kTypes[26], &kTypes[27],
};
// Stops the build if a pointer is added or dropped without changing the number. It counts kList
// only, so it does not compare the list with the number of rows in kTypes, nor notice the same row
// listed twice.
static_assert(std::size(kList) == 28);

}  // namespace

namespace zscan {

// The span views the static array and copies nothing, so it stays valid for as long as this module
// is loaded, and callers must not free or modify what it points to.
std::span<const zwin::com::TypeDescription* const> OwnEnumerations() { return kList; }

}  // namespace zscan
