// The image-processing control's own enumerations as type-library tables,
// in their type-library order; the shared enumerations follow them in
// ZimgpLib.

#include "imgp_types.h"

namespace {

using zwin::com::ConstantInfo;
using zwin::com::TypeDescription;

// Describes the control's own enumerations as static tables and hands them out as one list. Each
// table pairs a constant's name and value with a display text; kTypes wraps each table in a type
// description, kList points at those descriptions in order, and OwnEnumerations returns a view of
// kList. Nothing is computed or allocated, so a change here is a change to the data the type
// library is given. The values must agree with the literal numbers the control's methods test and
// use as table indexes.
constexpr GUID kNoGuid = {};

// GetAction returns 0, so a host reads ZIACTIONNONE back whatever it last put.
constexpr ConstantInfo k_enumAction[] = {
    {"ZIACTIONNONE", 0, "None"},
    {"ZIACTIONOPENDIALOG", 1, "Open Dialog"},
    {"ZIACTIONREADINI", 2, "Read INI File"},
    {"ZIACTIONWRITEINI", 3, "Write INI File"},
};
// The values run from 0 to 12 without gaps, and a reset control starts at 0, the About entry. Name
// and text are independent: value 9 is named for edge enhancement but shown as ImageFilter
// Properties.
constexpr ConstantInfo k_enumActiveDialog[] = {
    {"ZIDIALOGABOUT", 0, "About"},
    {"ZIDIALOGBARCODE", 1, "Barcode Properties"},
    {"ZIDIALOGANNOTATE", 2, "Annotate Properties"},
    {"ZIDIALOGPATCHCODE", 3, "Patchcode Properties"},
    {"ZIDIALOGPATCHCODEADVANCED", 4, "PatchcodeAdvanced Properties"},
    {"ZIDIALOGDESKEW", 5, "Deskew Properties"},
    {"ZIDIALOGBLACKBORDER", 6, "BlackBorder Properties"},
    {"ZIDIALOGDESHADE", 7, "Deshade Properties"},
    {"ZIDIALOGDESPECKLE", 8, "Despeckle Properties"},
    {"ZIDIALOGEDGEENHANCEMENT", 9, "ImageFilter Properties"},
    {"ZIDIALOGLINEREMOVAL", 10, "LineRemoval Properties  "},
    {"ZIDIALOGSTREAKREMOVAL", 11, "StreakRemoval Properties"},
    {"ZIDIALOGAUTOENDORSEANNOTATE", 12, "AutoEndorseAnnotate Properties"},
};
// The order is not a scale: 0 is the normal density, with dark at 1 and light at 2.
constexpr ConstantInfo k_enumBarDensity[] = {
    {"ZIBARDENSITYNORMAL", 0, "Normal"}, {"ZIBARDENSITYDARK", 1, "Dark"}, {"ZIBARDENSITYLIGHT", 2, "Light"}};
// Here 0 is the best quality and the normal one is 1, so a zeroed value means something different
// from a zeroed bar density.
constexpr ConstantInfo k_enumBarQuality[] = {
    {"ZIBARQUALITYGOOD", 0, "Good"}, {"ZIBARQUALITYNORMAL", 1, "Normal"}, {"ZIBARQUALITYPOOR", 2, "Poor"}};
// These values do rise with the amount of skew, from none at 0 to heavy at 2.
constexpr ConstantInfo k_enumBarSkew[] = {
    {"ZIBARSKEWNONE", 0, "None"}, {"ZIBARSKEWLIGHT", 1, "Light"}, {"ZIBARSKEWHEAVY", 2, "Heavy"}};
// The font values are positions, not session codes. ApplyFontChoice looks them up in the code
// tables of fonts.cpp, so serif, value 1, becomes face code 2. Reordering entries here without
// those tables would select another font.
constexpr ConstantInfo k_enumFontName[] = {{"ZIFONTNAMESANSSERIF", 0, "Sans Serif"}, {"ZIFONTNAMESERIF", 1, "Serif"}};
// The position maps to codes 1, 2 and 4, so 12 pt is value 2 here and code 4 when the font file
// name is built.
constexpr ConstantInfo k_enumFontSize[] = {
    {"ZIFONTSIZE8", 0, "8 pt"}, {"ZIFONTSIZE10", 1, "10 pt"}, {"ZIFONTSIZE12", 2, "12 pt"}};
// Values 0 and 1 become codes 1 and 2; the automatic annotation branch of ApplyFontChoice uses
// code 2 directly, which is the 300 entry.
constexpr ConstantInfo k_enumFontDpi[] = {{"ZIFONTDPI200", 0, "200"}, {"ZIFONTDPI300", 1, "300"}};
// SetFontOrientation accepts 0 to 3, the first four entries; 4 to 7 raise the invalid property
// value error. The accepted ones map to session bits 1, 16, 32 and 128, so vertical at 90 degrees,
// value 2, becomes 32, the same bit as ZIAUTOEAFONTORIENTVERT90 below.
constexpr ConstantInfo k_enumFontOrientation[] = {
    {"ZIFONTORIENTATIONHORZ0", 0, "Horizontal / 0 Degrees"},
    {"ZIFONTORIENTATIONVERT0", 1, "Vertical / 0 Degrees"},
    {"ZIFONTORIENTATIONVERT90", 2, "Vertical / 90 Degrees"},
    {"ZIFONTORIENTATIONVERT270", 3, "Vertical / 270 Degrees"},
    {"ZIFONTORIENTATIONHORZ90", 4, "Horizontal / 90 Degrees"},
    {"ZIFONTORIENTATIONHORZ180", 5, "Horizontal / 180 Degrees"},
    {"ZIFONTORIENTATIONHORZ270", 6, "Horizontal / 270 Degrees"},
    {"ZIFONTORIENTATIONVERT180", 7, "Vertical / 180 Degrees"},
};
// Transparent, value 0, is stored in the session as raster operation 8, and opaque, value 1, as 0;
// the numbers here and there must not be mixed up.
constexpr ConstantInfo k_enumFontBackground[] = {
    {"ZIFONTBACKGROUNDTRANSPARENT", 0, "Transparent"}, {"ZIFONTBACKGROUNDOPAQUE", 1, "Opaque"}};
// SetPrivateAction switches on these numbers as literals: 1 pushes the font choice into the
// session and 2 reads it back. Changing a value here needs the same change there.
constexpr ConstantInfo k_enumPrivateAction[] = {
    {"ZIPRIVATEACTIONNONE", 0, "None"},
    {"ZIPRIVATEACTIONSETSETTINGS", 1, "Set Device Settings"},
    {"ZIPRIVATEACTIONGETSETTINGS", 2, "Get Device Settings"},
};
// Bits and limits for the host; the control checks only its properties' own
// rules.
constexpr ConstantInfo k_enumContants[] = {
    {"ZIPATCHNONE", 0, "PatchNone"},
    {"ZIPATCH3", 1, "Patch3"},
    {"ZIPATCH2", 2, "Patch2"},
    {"ZIPATCHT", 4, "PatchT"},
    {"ZIPATCH1", 8, "Patch1"},
    {"ZIPATCH4", 16, "Patch4"},
    {"ZIPATCH6", 32, "Patch6"},
    {"ZIPATCHTRIGGERSALLCAP", 63, "PatchTriggers all caps"},
    {"ZIBARORIENTATION0", 1, "BarOrientation0"},
    {"ZIBARORIENTATION90", 2, "BarOrientation90"},
    {"ZIBARORIENTATION180", 4, "BarOrientation180"},
    {"ZIBARORIENTATION270", 8, "BarOrientation270"},
    {"ZIBARORIENTATIONALLCAP", 15, "BarOrientation all caps"},
    {"ZIBARTYPE3OF9", 1, "BarType3Of9"},
    {"ZIBARTYPE2OF5", 2, "BarType2Of5"},
    {"ZIBARTYPE128", 4, "BarType128"},
    {"ZIBARTYPEEAN", 8, "BarTypeEAN"},
    {"ZIBARTYPEUPCA", 16, "BarTypeUPCA"},
    {"ZIBARTYPEUPCE", 32, "BarTypeUPCE"},
    {"ZIBARTYPECODABAR", 64, "BarTypeCodabar"},
    {"ZIBARTYPECODE93", 128, "BarTypeCode93"},
    {"ZIBARTYPEPOSTNET", 256, "BarTypePostnet"},
    {"ZIBARTYPELINEAR2OF5", 512, "BarTypeLinear2Of5"},
    {"ZIBARTYPEALLCAP", 1023, "BarType all caps"},
    {"ZIEDGECHARSMOOTHING", 1, "EdgeCharSmoothing"},
    {"ZIEDGETHINNING", 2, "EdgeThinning"},
    {"ZIEDGETHICKEN", 4, "EdgeThicken"},
    {"ZIEDGESMOOTHCLEAN", 8, "EdgeSmoothClean"},
    {"ZIEDGEFILLLINEFILT", 16, "EdgeFillLineFilt"},
    {"ZIEDGEPRESERVESMOOTHCLEAN", 32, "EdgePreserveSmoothClean"},
    {"ZIEDGEPRESERVEFILLLINE", 64, "EdgePreserveFillLine"},
    {"ZIEDGELIGHTTHICKEN", 128, "EdgeLightThicken"},
    {"ZIEDGEOUTLINE", 256, "EdgeOutline"},
    {"ZIEDGEALGORITHMALLCAP", 511, "EdgeAlgorithm all caps"},
    {"ZISKEWMINANGLE", 0, "SkewMinAngle"},
    {"ZISKEWMAXANGLE", 12, "SkewMaxAngle"},
    {"ZIAUTOEAFONTSMALL", 1, "AutoEAFontSmall"},
    {"ZIAUTOEAFONTMEDIUM", 2, "AutoEAFontMedium"},
    {"ZIAUTOEAFONTNORMAL", 3, "AutoEAFontNormal"},
    {"ZIAUTOEAFONTLARGE", 4, "AutoEAFontLarge"},
    {"ZIAUTOEAFONTORIENTHORZ0", 1, "AutoEAFontOrientHorz0"},
    {"ZIAUTOEAFONTORIENTHORZ90", 2, "AutoEAFontOrientHorz90"},
    {"ZIAUTOEAFONTORIENTHORZ180", 4, "AutoEAFontOrientHorz180"},
    {"ZIAUTOEAFONTORIENTHORZ270", 8, "AutoEAFontOrientHorz270"},
    {"ZIAUTOEAFONTORIENTVERT0", 16, "AutoEAFontOrientVert0"},
    {"ZIAUTOEAFONTORIENTVERT90", 32, "AutoEAFontOrientVert90"},
    {"ZIAUTOEAFONTORIENTVERT180", 64, "AutoEAFontOrientVert180"},
    {"ZIAUTOEAFONTORIENTVERT270", 128, "AutoEAFontOrientVert270"},
    {"ZIAUTOEAFONTORIENTALLCAP", 255, "AutoEAFontOrient all caps"},
    {"ZICOUNTERINCOFF", 1, "CounterIncOff"},
    {"ZICOUNTERINCONPAGE", 2, "CounterIncOnPage"},
    {"ZICOUNTERINCONPATCH", 4, "CounterIncOnPatch"},
    {"ZICOUNTERINCALLCAP", 7, "CounterInc all caps"},
    {"ZICOUNTERRESETOFF", 1, "CounterResetOff"},
    {"ZICOUNTERRESETONPAGE", 2, "CounterResetOnPage"},
    {"ZICOUNTERRESETONPATCH", 4, "CounterResetOnPatch"},
    {"ZICOUNTERRESETALLCAP", 7, "CounterReset all caps"},
    {"ZIDESPECKLEWIDTHMINPIXELS", 1, "DespeckleWidthMinPixels"},
    {"ZIDESPECKLEWIDTHMAXPIXELS", 32, "DespeckleWidthMaxPixels"},
    {"ZIDESPECKLEHEIGHTMINPIXELS", 1, "DespeckleHeightMinPixels"},
    {"ZIDESPECKLEHEIGHTMAXPIXELS", 32, "DespeckleHeightMaxPixels"},
    {"ZIBLACKBORDERGAPMINPIXELS", 0, "BlackBorderGapMinPixels"},
    {"ZIBLACKBORDERGAPMAXPIXELS", 10, "BlackBorderGapMaxPixels"},
    {"ZISTREAKWIDTHMINPIXELS", 0, "StreakWidthMinPixels"},
    {"ZISTREAKWIDTHMAXPIXELS", 10, "StreakWidthMaxPixels"},
    {"ZIDESHADEMINWIDTH", 50, "DeshadeMinWidth"},
    {"ZIDESHADEMAXWIDTH", 65535, "DeshadeMaxWidth"},
    {"ZIDESHADEMINHEIGHT", 20, "DeshadeMinHeight"},
    {"ZIDESHADEMAXHEIGHT", 65535, "DeshadeMaxHeight"},
    {"ZIDESHADESPECKLEMIN", 1, "DeshadeSpeckleMin"},
    {"ZIDESHADESPECKLEMAX", 12, "DeshadeSpeckleMax"},
    {"ZIDESHADESPECKLEMINADJ", -3, "DeshadeSpeckleMinAdj"},
    {"ZIDESHADESPECKLEMAXADJ", 3, "DeshadeSpeckleMaxAdj"},
    {"ZILINELENGTHMIN", 0, "LineLengthMin"},
    {"ZILINELENGTHMAX", 32767, "LineLengthMax"},
    {"ZILINEHEIGHTMIN", 0, "LineHeightMin"},
    {"ZILINEHEIGHTMAX", 32767, "LineHeightMax"},
    {"ZILINEWIDTHMIN", 0, "LineWidthMin"},
    {"ZILINEWIDTHMAX", 32767, "LineWidthMax"},
    {"ZILINEGAPMIN", 0, "LineGapMin"},
    {"ZILINEGAPMAX", 10, "LineGapMax"},
    {"ZILINERECONSTRUCTMIN", 0, "LineReconstructMin"},
    {"ZILINERECONSTRUCTMAX", 10, "LineReconstructMax"},
    {"ZILINEEDGECLEANMIN", 0, "LineEdgeCleanMin"},
    {"ZILINEEDGECLEANMAX", 10, "LineEdgeCleanMax"},
};
// Stops the build when an entry is added or lost without the count being changed. Many values
// repeat, since several bit groups share this one enumeration: 1 is Patch3, BarOrientation0 and
// BarType3Of9 alike, so a number can't be turned back into one name without knowing its group.
// Each "all caps" entry is the sum of its group's bits, as with the patch codes: 1 + 2 + 4 + 8 +
// 16 + 32 = 63. A new bit therefore also changes its group's total. Patch bits don't follow the
// patch numbers: Patch1 is 8 and Patch3 is 1.
static_assert(std::size(k_enumContants) == 85);

// The position in this array fixes the type-library order, because kList refers to entries by
// index. Insert in the middle and the later types shift.
const TypeDescription kTypes[] = {
    {TKIND_ENUM, kNoGuid, "enumAction", nullptr, 0, {}, k_enumAction},
    {TKIND_ENUM, kNoGuid, "enumActiveDialog", nullptr, 0, {}, k_enumActiveDialog},
    {TKIND_ENUM, kNoGuid, "enumBarDensity", nullptr, 0, {}, k_enumBarDensity},
    {TKIND_ENUM, kNoGuid, "enumBarQuality", nullptr, 0, {}, k_enumBarQuality},
    {TKIND_ENUM, kNoGuid, "enumBarSkew", nullptr, 0, {}, k_enumBarSkew},
    {TKIND_ENUM, kNoGuid, "enumFontName", nullptr, 0, {}, k_enumFontName},
    {TKIND_ENUM, kNoGuid, "enumFontSize", nullptr, 0, {}, k_enumFontSize},
    {TKIND_ENUM, kNoGuid, "enumFontDpi", nullptr, 0, {}, k_enumFontDpi},
    {TKIND_ENUM, kNoGuid, "enumFontOrientation", nullptr, 0, {}, k_enumFontOrientation},
    {TKIND_ENUM, kNoGuid, "enumFontBackground", nullptr, 0, {}, k_enumFontBackground},
    {TKIND_ENUM, kNoGuid, "enumPrivateAction", nullptr, 0, {}, k_enumPrivateAction},
    {TKIND_ENUM, kNoGuid, "enumContants", nullptr, 0, {}, k_enumContants},
};
// Pointers rather than copies, as the returned span is one of pointers. A type added to kTypes
// stays out of the library's list until its address is added here too.
const TypeDescription* const kList[] = {&kTypes[0], &kTypes[1], &kTypes[2], &kTypes[3],  &kTypes[4],  &kTypes[5],
                                        &kTypes[6], &kTypes[7], &kTypes[8], &kTypes[9], &kTypes[10], &kTypes[11]};

}  // namespace

namespace zimgp {

// The span views static storage, so it stays valid for the life of the module and the caller has
// nothing to free.
std::span<const zwin::com::TypeDescription* const> OwnEnumerations() { return kList; }

}  // namespace zimgp
