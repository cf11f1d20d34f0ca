// The enumerations every control's type library declares after its own.

#include "zctl/shared_types.h"

#include "zctl/error_ids.h"

namespace {

using zwin::com::ConstantInfo;
using zwin::com::TypeDescription;

// Builds the constant tables of ten enumerations and hands them out as one list of type
// descriptions. The two error tables are expanded from error_list.inc, the others are written out
// here. The tables feed kTypes, kTypes feeds kTypeList, and SharedTypes returns a view of that
// list, so an enumeration reaches a caller only when it stands in each of them. Static assertions
// compare the all-capabilities masks, rotation's aside, with the bits they cover.
constexpr ConstantInfo kStandardErrors[] = {
#define ZCTL_VB_ERROR(id, name, text) {"ZGERRVB" #name, id, text},
#define ZCTL_ERROR(id, name, text)
#include "zctl/error_list.inc"
#undef ZCTL_VB_ERROR
#undef ZCTL_ERROR
};
// Reads the same list again with the macros swapped, so a row yields an entry in one table and
// nothing in the other. The #undef lines are needed because redefining a macro with another body
// is an error. A row named X reads ZGERRVBX above and ZGERRX here.
constexpr ConstantInfo kCustomErrors[] = {
#define ZCTL_VB_ERROR(id, name, text)
#define ZCTL_ERROR(id, name, text) {"ZGERR" #name, id, text},
#include "zctl/error_list.inc"
#undef ZCTL_VB_ERROR
#undef ZCTL_ERROR
};

// Counted values, not bits: 1 | 2 gives 3, which names no unit.
constexpr ConstantInfo kUnits[] = {
    {"ZGUNITENGLISH", 0, "UnitEnglish"}, {"ZGUNITMETRIC", 1, "UnitMetric"}, {"ZGUNITPIXELS", 2, "UnitPixels"}};
// The value 2 is nonzero yet means not reversed, so a test for nonzero does not tell whether the
// order is reversed. kColor has the same shape.
constexpr ConstantInfo kBitSex[] = {{"ZGBITSEXDEFAULT", 0, "BitsexDefault"},
                                    {"ZGBITSEXREVERSED", 1, "BitsexReversed"},
                                    {"ZGBITSEXNOTREVERSED", 2, "BitsexNotReversed"}};
constexpr ConstantInfo kColor[] = {{"ZGCOLORDEFAULT", 0, "ColorDefault"},
                                   {"ZGCOLORINVERTED", 1, "ColorInverted"},
                                   {"ZGCOLORNOTINVERTED", 2, "ColorNotInverted"}};
constexpr ConstantInfo kWriteMode[] = {{"ZGIOWRITEMODEOVERWRITE", 0, "IOWriteModeOverwrite"},
                                       {"ZGIOWRITEMODEINSERT", 1, "IOWriteModeInsert"},
                                       {"ZGIOWRITEMODEAPPEND", 2, "IOWriteModeAppend"}};
// One bit for each size, so a set of sizes fits one LONG: A4 and letter together are 0x10 | 0x80 =
// 0x90. A size added with a new bit must also go into ZGSIZEALLCAP, or the assertion on that mask
// fails.
constexpr ConstantInfo kPaperSize[] = {
    {"ZGSIZEA0", 0x1, "SizeA0"},           {"ZGSIZEA1", 0x2, "SizeA1"},
    {"ZGSIZEA2", 0x4, "SizeA2"},           {"ZGSIZEA3", 0x8, "SizeA3"},
    {"ZGSIZEA4", 0x10, "SizeA4"},          {"ZGSIZEA5", 0x20, "SizeA5"},
    {"ZGSIZEB", 0x40, "SizeB"},            {"ZGSIZELETTER", 0x80, "SizeLetter"},
    {"ZGSIZEB0", 0x100, "SizeB0"},         {"ZGSIZEB1", 0x200, "SizeB1"},
    {"ZGSIZEB2", 0x400, "SizeB2"},         {"ZGSIZEB3", 0x800, "SizeB3"},
    {"ZGSIZEB4", 0x1000, "SizeB4"},        {"ZGSIZEB5", 0x2000, "SizeB5"},
    {"ZGSIZEB6", 0x4000, "SizeB6"},        {"ZGSIZELEGAL", 0x8000, "SizeLegal"},
    {"ZGSIZEPANEL", 0x10000, "SizePanel"}, {"ZGSIZECOUPON", 0x20000, "SizeCoupon"},
    {"ZGSIZEPERSONAL", 0x40000, "SizePersonal"}, {"ZGSIZEBUSINESS", 0x80000, "SizeBusiness"},
    {"ZGSIZEMAX", 0x400000, "SizeMax"},    {"ZGSIZEMIN", 0x2000000, "SizeMin"}};
// Quarter turns, so the angle is 90 times the value: 3 gives 270.
constexpr ConstantInfo kRotate[] = {{"ZGROTATE0", 0, "Rotate0"},
                                    {"ZGROTATE90", 1, "Rotate90"},
                                    {"ZGROTATE180", 2, "Rotate180"},
                                    {"ZGROTATE270", 3, "Rotate270"}};
// Cancel and error are both nonzero; code that must tell them apart compares with 1 and 2.
constexpr ConstantInfo kDialogResponse[] = {{"ZGDIALOGRESPONSEOK", 0, "DialogResponseOk"},
                                            {"ZGDIALOGRESPONSECANCEL", 1, "DialogResponseCancel"},
                                            {"ZGDIALOGRESPONSEERROR", 2, "DialogResponseError"}};
// The order matters, because the assertions below find each family by index, its mask right after
// its bits: compression 0 to 14 with the mask at 15, contrast 16 to 26 with 27, density 28 to 38
// with 39, dither 40 to 51 with 52, resolution 53 to 65 with 66. An entry inserted in the middle
// shifts every later index, so the assertions must move with it.
constexpr ConstantInfo kConstants[] = {
    // Compression formats.
    {"ZGCOMPG31D", 0x1, "CompG31D"}, {"ZGCOMPG32D", 0x2, "CompG32D"}, {"ZGCOMPTIFF2", 0x4, "CompTiff2"},
    {"ZGCOMPG4", 0x8, "CompG4"}, {"ZGCOMPRAW", 0x10, "CompRaw"}, {"ZGCOMPPACKBITS", 0x20, "CompPackBits"},
    {"ZGCOMPPACKBYTES", 0x40, "CompPackBytes"}, {"ZGCOMPLZW", 0x80, "CompLZW"}, {"ZGCOMPG4RAW", 0x100, "CompG4Raw"},
    {"ZGCOMPIBMMMR", 0x200, "CompIBMMMR"}, {"ZGCOMPREE", 0x400, "CompREE"}, {"ZGCOMPRLE4", 0x800, "CompRLE4"},
    {"ZGCOMPRLE8", 0x1000, "CompRLE8"}, {"ZGCOMPJPEG", 0x2000, "CompJPEG"}, {"ZGCOMPPACKDIB", 0x4000, "CompPackDIB"},
    {"ZGCOMPRESSIONALLCAP", 0x7FFF, "Compression all caps"},
    // Contrast.
    {"ZGCONTRAST1", 0x1, "Contrast1"}, {"ZGCONTRAST2", 0x2, "Contrast2"}, {"ZGCONTRAST3", 0x4, "Contrast3"},
    {"ZGCONTRAST4", 0x8, "Contrast4"}, {"ZGCONTRAST5", 0x10, "Contrast5"}, {"ZGCONTRAST6", 0x20, "Contrast6"},
    {"ZGCONTRAST7", 0x40, "Contrast7"}, {"ZGCONTRAST8", 0x80, "Contrast8"},
    {"ZGCONTRASTAUTO", 0x100, "ContrastAuto"}, {"ZGCONTRASTPANEL", 0x200, "ContrastPanel"},
    {"ZGCONTRASTPERCENT", 0x8000, "ContrastPercent"}, {"ZGCONTRASTALLCAP", 0x83FF, "Contrast all caps"},
    // Density.
    {"ZGDENSITY1", 0x1, "Density1"}, {"ZGDENSITY2", 0x2, "Density2"}, {"ZGDENSITY3", 0x4, "Density3"},
    {"ZGDENSITY4", 0x8, "Density4"}, {"ZGDENSITY5", 0x10, "Density5"}, {"ZGDENSITY6", 0x20, "Density6"},
    {"ZGDENSITY7", 0x40, "Density7"}, {"ZGDENSITY8", 0x80, "Density8"},
    {"ZGDENSITYAUTO", 0x100, "DensityAuto"}, {"ZGDENSITYPANEL", 0x200, "DensityPanel"},
    {"ZGDENSITYPERCENT", 0x8000, "DensityPercent"}, {"ZGDENSITYALLCAP", 0x83FF, "Density all caps"},
    // Dither.
    {"ZGDITHERNONE", 0, "DitherNone"}, {"ZGDITHER1", 0x1, "Dither1"}, {"ZGDITHER2", 0x2, "Dither2"},
    {"ZGDITHER3", 0x4, "Dither3"}, {"ZGDITHER4", 0x8, "Dither4"}, {"ZGDITHER5", 0x10, "Dither5"},
    {"ZGDITHER6", 0x20, "Dither6"}, {"ZGDITHER7", 0x40, "Dither7"}, {"ZGDITHER8", 0x80, "Dither8"},
    {"ZGDITHER9", 0x100, "Dither9"}, {"ZGDITHER10", 0x200, "Dither10"}, {"ZGDITHERPANEL", 0x400, "DitherPanel"},
    {"ZGDITHERALLCAP", 0x7FF, "Dither all caps"},
    // Resolution: 180, 360 and 720 follow the panel bit.
    {"ZGDPI75", 0x1, "Dpi75"}, {"ZGDPI100", 0x2, "Dpi100"}, {"ZGDPI150", 0x4, "Dpi150"}, {"ZGDPI200", 0x8, "Dpi200"},
    {"ZGDPI240", 0x10, "Dpi240"}, {"ZGDPI300", 0x20, "Dpi300"}, {"ZGDPI400", 0x40, "Dpi400"},
    {"ZGDPI600", 0x80, "Dpi600"}, {"ZGDPIPANEL", 0x100, "DpiPanel"}, {"ZGDPI180", 0x200, "Dpi180"},
    {"ZGDPI360", 0x400, "Dpi360"}, {"ZGDPI720", 0x800, "Dpi720"}, {"ZGDPICUSTOM", 0x1000, "DpiCustom"},
    {"ZGDPIALLCAP", 0x1FFF, "Dpi all caps"},
    // Paper sizes and rotation.
    {"ZGSIZEALLCAP", 0x24FFFFF, "Size all caps"},
    {"ZGROTATEALLCAP", 6, "Rotate all caps"},
};

// Each all-capabilities mask is the union of its family's bits (rotation's
// 6 is the exception the type libraries carry).
constexpr LONG union_of(const ConstantInfo* first, const ConstantInfo* last) {
  LONG bits = 0;
  // The end is excluded, so a caller can pass the mask's own position as the end without folding
  // the mask into its own check.
  for (const ConstantInfo* c = first; c != last; ++c) bits |= c->value;
  return bits;
}
static_assert(union_of(kConstants, kConstants + 15) == kConstants[15].value);
// Ten low bits give 0x3FF, and the separate percent bit 0x8000 makes it 0x83FF.
static_assert(union_of(kConstants + 16, kConstants + 27) == kConstants[27].value);
static_assert(union_of(kConstants + 28, kConstants + 39) == kConstants[39].value);
// ZGDITHERNONE lies in the range but adds 0; the eleven bits 0x1 to 0x400 give 0x7FF.
static_assert(union_of(kConstants + 40, kConstants + 52) == kConstants[52].value);
static_assert(union_of(kConstants + 53, kConstants + 66) == kConstants[66].value);
// The sizes have a table of their own and only their mask is in kConstants: 0xFFFFF | 0x400000 |
// 0x2000000 = 0x24FFFFF.
static_assert(union_of(kPaperSize, kPaperSize + std::size(kPaperSize)) == kConstants[67].value);

constexpr GUID kNoGuid = {};

// kTypeList refers to these entries by index, so their order is fixed. The empty braces stand
// where a dispatch type has its members; the constants follow them.
const TypeDescription kTypes[] = {
    {TKIND_ENUM, kNoGuid, "eStandardErrorCodes", nullptr, 0, {}, kStandardErrors},
    {TKIND_ENUM, kNoGuid, "eCustomErrorCodes", nullptr, 0, {}, kCustomErrors},
    {TKIND_ENUM, kNoGuid, "enumZGUnits", nullptr, 0, {}, kUnits},
    {TKIND_ENUM, kNoGuid, "enumZGBitSex", nullptr, 0, {}, kBitSex},
    {TKIND_ENUM, kNoGuid, "enumZGColor", nullptr, 0, {}, kColor},
    {TKIND_ENUM, kNoGuid, "enumZGIOWriteMode", nullptr, 0, {}, kWriteMode},
    {TKIND_ENUM, kNoGuid, "enumZGPaperSize", nullptr, 0, {}, kPaperSize},
    {TKIND_ENUM, kNoGuid, "enumZGRotate", nullptr, 0, {}, kRotate},
    {TKIND_ENUM, kNoGuid, "enumZGDialogResponse", nullptr, 0, {}, kDialogResponse},
    {TKIND_ENUM, kNoGuid, "enumZGContants", nullptr, 0, {}, kConstants},
};

const TypeDescription* const kTypeList[] = {&kTypes[0], &kTypes[1], &kTypes[2], &kTypes[3], &kTypes[4],
                                            &kTypes[5], &kTypes[6], &kTypes[7], &kTypes[8], &kTypes[9]};
// A new enumeration takes an entry in kTypes, one in kTypeList and a change of kSharedTypeCount.
static_assert(std::size(kTypeList) == zctl::kSharedTypeCount);

}  // namespace

namespace zctl {

// The span owns nothing; it views a static array, so it stays valid as long as the module is
// loaded.
std::span<const zwin::com::TypeDescription* const> SharedTypes() { return kTypeList; }

}  // namespace zctl
