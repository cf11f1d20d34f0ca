// The settings object's properties: one entry each, in storage order.

#include <cstddef>

#include "settings_object.h"
#include "settings_table.h"

namespace imglib {
namespace {

// An entry's id, name (its INI key) and field come from the one field name.
#define FIELD(name) IPLS_##name, #name, static_cast<DWORD>(offsetof(IPLSettings, name))

// Describes the settings object to the generic property code: for each property an id, a name, a
// type, limits, a default and the byte offset of its field in IPLSettings. Each small builder
// below fixes the type and flags of one kind of property, so a row of the table gives only what
// differs. The rows are built at compile time and counted by a static_assert, then settings_table
// passes them to property_table to fill the caller's table. No setting's current value is kept
// here, only where it lies inside an object.
constexpr DWORD kNoRange = ZCLSET_F_NORANGE;
// Block records are filled by the library's operations only: no default, and
// no INI key either way.
constexpr DWORD kBlock = ZCLSET_F_NOINIT | ZCLSET_F_NOINILOAD | ZCLSET_F_NOINISAVE;

// A boolean: any nonzero value is stored as 1, which is the one allowed value.
constexpr PropertyEntry boolean(DWORD id, const char* name, DWORD offset, DWORD value = 0) {
  // The values are positional: id, name, type, flags, low, high, allowed bits, default, field
  // offset, capability offset, record size, record count. With ZCLSET_F_FIXEDCAP the allowed bits
  // come from the entry itself, here 1, so the capability offset stays 0.
  return {id, name, ZCLSET_BOOL, ZCLSET_F_FIXEDCAP, 0, 0, 1, value, offset, 0, 0, 0};
}
// A boolean tested against a capability word kept right after it, which
// starts at 0: only 0 is accepted.
constexpr PropertyEntry capable(DWORD id, const char* name, DWORD offset) {
  // Without ZCLSET_F_FIXEDCAP the allowed bits are read from the object, 4 bytes past the field.
  // The two must stay adjacent in IPLSettings: a member put between them would be taken for the
  // capability word.
  return {id, name, ZCLSET_BOOL, 0, 0, 0, 0, 0, offset, offset + DWORD{sizeof(DWORD)}, 0, 0};
}
constexpr PropertyEntry integer(DWORD id, const char* name, DWORD offset, LONG value = 0) {
  // Low and high are both 0 as fillers. Dropping kNoRange would turn them into an enforced range
  // in which only 0 fits.
  return {id, name, ZCLSET_INT, kNoRange, 0, 0, 0, static_cast<DWORD>(value), offset, 0, 0, 0};
}
// An enforced range.
constexpr PropertyEntry ranged(DWORD id, const char* name, DWORD offset, LONG value, LONG low, LONG high) {
  // Flags of 0 leave the range test on. A default may sit on a bound, as 1 does in 1 to 255 and 4
  // in 2 to 4.
  return {id, name, ZCLSET_INT, 0, low, high, 0, static_cast<DWORD>(value), offset, 0, 0, 0};
}
// A range that the description reports and a set does not test.
constexpr PropertyEntry stated(DWORD id, const char* name, DWORD offset, LONG value, LONG low, LONG high) {
  // The same bounds as in ranged, but kNoRange switches the test off: nScaleContrast reports -128
  // to 127, yet a set of 200 is not refused for its range.
  return {id, name, ZCLSET_INT, kNoRange, low, high, 0, static_cast<DWORD>(value), offset, 0, 0, 0};
}
constexpr PropertyEntry count(DWORD id, const char* name, DWORD offset, DWORD value = 0) {
  return {id, name, ZCLSET_UINT, kNoRange, 0, 0, 0, value, offset, 0, 0, 0};
}
constexpr PropertyEntry count_ranged(DWORD id, const char* name, DWORD offset, DWORD value, LONG low, LONG high) {
  // The bounds are signed although the value is not, so a high bound above the largest LONG cannot
  // be given here.
  return {id, name, ZCLSET_UINT, 0, low, high, 0, value, offset, 0, 0, 0};
}
constexpr PropertyEntry word(DWORD id, const char* name, DWORD offset, DWORD value = 0) {
  return {id, name, ZCLSET_DWORD, kNoRange, 0, 0, 0, value, offset, 0, 0, 0};
}
// A non-empty subset of the allowed bits.
constexpr PropertyEntry flags(DWORD id, const char* name, DWORD offset, DWORD allowed, DWORD value) {
  // For uRotation the mask 0xF admits bits 1, 2, 4 and 8, while 0 and 16 are refused. Since 0 is
  // not allowed, a default must be given, and it has to lie within the mask, as 4 does in 0x1F.
  return {id, name, ZCLSET_FLAGS, ZCLSET_F_FIXEDCAP, 0, 0, allowed, value, offset, 0, 0, 0};
}
constexpr PropertyEntry block(DWORD id, const char* name, DWORD offset, DWORD record, DWORD records) {
  // Record is the size of one record in bytes and records is how many the field holds, so the
  // field spans their product. Both must match the array declared in IPLSettings.
  return {id, name, ZCLSET_BINARY, kBlock, 0, 0, 0, 0, offset, 0, record, records};
}

// Two ids, bDisplayGlobalPal and bDisplayGlobalPal2, reach this one field, so a set through either
// shows through both. FIELD would look for a member named after the second id, hence the rows
// written out by hand. Their defaults must stay equal, because both describe the same value.
constexpr DWORD kDisplayGlobalPal = offsetof(IPLSettings, bDisplayGlobalPal);

// A row without a value after FIELD has a default of 0. Types follow the builder and not the
// field's declaration, so a field whose type changes in IPLSettings needs its row checked too.
constexpr PropertyEntry kSettingsProperties[] = {
    // Border, speck and streak removal.
    boolean(FIELD(bBorderRemove)),
    ranged(FIELD(nBorderNoiseWidth), 5, 0, 50),
    word(FIELD(dwBorderTime)),
    boolean(FIELD(bSpecRemove)),
    ranged(FIELD(nSpecWidth), 3, 0, 32),
    ranged(FIELD(nSpecHeight), 3, 0, 32),
    word(FIELD(dwSpecsRemoved)),
    word(FIELD(dwSpecCandidates)),
    word(FIELD(dwSpecTime)),
    boolean(FIELD(bStreakRemove)),
    ranged(FIELD(nStreakWidth), 1, 0, 10),

    // Scaling, fitting and display.
    boolean(FIELD(bHorzEmphasis)),
    boolean(FIELD(bVertEmphasis)),
    boolean(FIELD(bScaleToGray)),
    boolean(FIELD(bFillReverse)),
    boolean(FIELD(bFitWidth)),
    boolean(FIELD(bFitHeight)),
    boolean(FIELD(bFitWindow)),
    boolean(FIELD(bFillWindow)),
    ranged(FIELD(nHorzScaleN), 1, 1, 255),
    ranged(FIELD(nHorzScaleM), 1, 1, 255),
    ranged(FIELD(nVertScaleN), 1, 1, 255),
    ranged(FIELD(nVertScaleM), 1, 1, 255),
    ranged(FIELD(nHorzScaleNAct), 1, 1, 255),
    ranged(FIELD(nHorzScaleMAct), 1, 1, 255),
    ranged(FIELD(nVertScaleNAct), 1, 1, 255),
    ranged(FIELD(nVertScaleMAct), 1, 1, 255),
    integer(FIELD(nScaleWidth)),
    integer(FIELD(nScaleHeight)),
    flags(FIELD(uRotation), 0xF, 1),
    word(FIELD(dwBltRop)),
    boolean(FIELD(bScaleImage)),
    capable(FIELD(bScaleIAEnable)),
    stated(FIELD(nScaleContrast), 0, -128, 127),
    stated(FIELD(nScaleBrightness), 0, -128, 127),
    stated(FIELD(nScalePrinterGamma), 50, 0, 100),
    boolean(FIELD(bScaleEnableBrtCon)),
    capable(FIELD(bScaleWinGEnable)),
    ranged(FIELD(nScaleGrayBpp), 4, 2, 4),
    boolean(FIELD(bPalDevice)),
    boolean(IPLS_bDisplayGlobalPal, "bDisplayGlobalPal", kDisplayGlobalPal),
    boolean(IPLS_bDisplayGlobalPal2, "bDisplayGlobalPal", kDisplayGlobalPal),

    // Skew.
    boolean(FIELD(bSkewDetect)),
    boolean(FIELD(bSkewCorrect)),
    count(FIELD(uSkewMinAngle), 1),
    count(FIELD(uSkewMaxAngle), 100),
    boolean(FIELD(bSkewFound)),
    boolean(FIELD(bSkewCorrected)),
    integer(FIELD(nSkewAngle)),
    word(FIELD(dwSkewOptions)),
    word(FIELD(dwSkewDetectTime)),
    word(FIELD(dwSkewCorrectTime)),
    boolean(FIELD(bSkewHorz)),
    count(FIELD(uSkewPitch)),

    // Shade.
    boolean(FIELD(bShadeFind)),
    integer(FIELD(nShadeDotWidth)),
    integer(FIELD(nShadeDotHeight)),
    integer(FIELD(nShadeThreshold)),
    integer(FIELD(nShadeMinWidth)),
    integer(FIELD(nShadeMinHeight)),
    integer(FIELD(nShadeNumRegions)),
    boolean(FIELD(bShadeRemove)),
    boolean(FIELD(bShadeShowRegions)),
    integer(FIELD(nShadeHorzAdjust)),
    integer(FIELD(nShadeVertAdjust)),
    word(FIELD(dwShadeRemoveTime)),
    word(FIELD(dwShadeFindTime)),

    // Horizontal lines.
    boolean(FIELD(bLineHRemove)),
    integer(FIELD(nLineHMinLength), 200),
    integer(FIELD(nLineHMaxHeight), 20),
    integer(FIELD(nLineHMaxGap), 2),
    integer(FIELD(nLineHEdgeClean), 2),
    integer(FIELD(nLineHCharMaxWidth)),
    integer(FIELD(nLineHCharMinHeight)),
    word(FIELD(dwLineHRemoveTime)),
    count(FIELD(uLineHNumLines)),
    block(FIELD(clipLineHInfo), sizeof(IPLClipRect), 500),

    // Vertical lines.
    boolean(FIELD(bLineVRemove)),
    integer(FIELD(nLineVMinHeight), 200),
    integer(FIELD(nLineVMaxWidth), 20),
    integer(FIELD(nLineVMaxGap), 2),
    integer(FIELD(nLineVEdgeClean), 2),
    integer(FIELD(nLineVCharMaxWidth)),
    integer(FIELD(nLineVCharMinHeight)),
    word(FIELD(dwLineVRemoveTime)),
    count(FIELD(uLineVNumLines)),
    word(FIELD(dwElapTime)),
    block(FIELD(clipLineVInfo), sizeof(IPLClipRect), 500),

    // Rotation and barcode.
    word(FIELD(dwRotateTime)),
    boolean(FIELD(bBarReadEnable)),
    boolean(FIELD(bBarLearnEnable)),
    count(FIELD(uBarType), 1),
    count(FIELD(uBarWidth), 3),
    count(FIELD(uBarHeight), 40),
    count(FIELD(uBarLength)),
    count(FIELD(uBarMinNumChar)),
    boolean(FIELD(bBarRatio2To1)),
    count(FIELD(uBarAngle), 1),
    count(FIELD(uBarPerPageMax), 1),
    count(FIELD(uBarPerLineMax), 1),
    count(FIELD(uBarNumFound)),
    word(FIELD(dwBarReadTime)),
    block(FIELD(BarInfo), sizeof(IPLBarInfo), 64),

    // Pick rectangle, patch code, filter and zone blanking.
    boolean(FIELD(bPickRectEnabled)),
    block(FIELD(clipPickRect), sizeof(IPLClipRect), 1),
    word(FIELD(dwPickRectTime)),
    boolean(FIELD(bPatchDetect)),
    count(FIELD(uPatchXOffset)),
    word(FIELD(dwPatchDetectTime)),
    boolean(FIELD(bPatchFound)),
    count(FIELD(uPatchCode)),
    boolean(FIELD(bFilterEnable)),
    word(FIELD(dwFilterAlgorithm), 1),
    word(FIELD(dwFilterTime)),
    boolean(FIELD(bZoneBlankEnabled)),
    boolean(FIELD(bZoneBlankWhite)),
    word(FIELD(dwZoneBlankTime)),
    block(FIELD(clipZoneClip), sizeof(IPLClipRect), 1),

    // Copy, dithering and thresholds.
    word(FIELD(dwCopyOptions), 4),
    flags(FIELD(dwBitonalDither), 0x1F, 4),
    flags(FIELD(dwGrayDither), 0x3, 2),
    flags(FIELD(dwColorDither), 0x1, 1),
    count(FIELD(uLinesDecomped)),
    boolean(FIELD(bQuant2Pass), 1),
    word(FIELD(dwCompDataOffset)),
    count_ranged(FIELD(uBitonalThreshold), 128, 0, 255),
    word(FIELD(dwLocVariationThr)),
    word(FIELD(dwStrokeWidthThr)),
};
// Counts rows, with the two ids of the shared palette field as two. It catches a row lost or added
// by accident, but not two rows exchanged or a wrong default. A new property needs its row and
// this number changed together.
static_assert(std::size(kSettingsProperties) == 128, "every numbered settings property");

#undef FIELD

}  // namespace

ZERR settings_table(ZCLSETTable& table) {
  // The array has static storage, so it stays valid for the whole run whatever property_table
  // keeps of it. Its status goes back unchanged.
  return property_table(ObjectKind::settings, kSettingsProperties, table);
}

}  // namespace imglib
