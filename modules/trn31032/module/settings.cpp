// The module's settings table (109 entries, added in this order), its
// defaults and the group mask its get and set use.

#include "module/instance.h"
#include "zpm_module_entry.h"
#include "zpm_setting_rows.h"

namespace trn {
namespace {

// Each row stores where a member lies inside TrnInstance, not an address, so one constant table
// serves every instance, and get and set pass &self as the base. Nested members such as
// board.szName and srGet.dpi work the same way. The macro is undefined right after the table.
#define AT(member) static_cast<DWORD>(offsetof(TrnInstance, member))

// Gives the bytes of one element from its type: ZCLSET_WORD and ZCLSET_FLAGS16 take 2, and the
// other types used in the table's numeric rows take 4. Nothing compares this with the member's
// real size, so the two must agree. A new type of another width needs a case here, or it silently
// counts as 4.
constexpr DWORD width_of(DWORD type) {
  return type == ZCLSET_WORD || type == ZCLSET_FLAGS16 ? 2 : 4;
}

// Builds a string row. The size is written by hand in the table and not taken from the member, so
// when the array in TrnInstance changes, its row must change too.
constexpr zpm::SettingRow text(DWORD id, DWORD flags, DWORD size, DWORD offset, const char* value, const char* name) {
  // The size stands in the slot where number puts the element width, so a string counts as one
  // element: szDescription is 80 bytes, once. The numeric default stays 0 and the text default
  // carries the value.
  return {id, flags, ZCLSET_STRING, size, 1, offset, 0, 0, 0, value, name};
}

// Base of the rows that are not strings: with_cap, fixed_cap and in_instance call it and then fill
// in what is theirs. Limits are not tested in a row with flag 0x10, which is why many rows pass 0
// and 0. A row without it, such as uPreScan with 0 to 6, has its limits tested.
constexpr zpm::SettingRow number(DWORD id, DWORD flags, DWORD type, DWORD group, DWORD offset, LONG value,
                                 const char* name, LONG minimum, LONG maximum) {
  // The values follow the order of SettingRow's members, so a member added or moved there changes
  // what lands where. The default passes through DWORD, which keeps the bits of a negative value;
  // the limits stay signed, as nWrenRotateAngle with -4500 to 4500 needs.
  zpm::SettingRow row{id, flags, type, width_of(type), 1, offset, 0, 0, static_cast<DWORD>(value), nullptr, name,
                      minimum, maximum};
  // Group 1 ties the row to a known scanner: while group_mask gives 0, a get or set of such an
  // entry is refused, and messages.cpp turns that answer into kNotReserved.
  row.group = group;
  return row;
}

// A capability word in the instance that defaults set to `start`.
constexpr zpm::SettingRow with_cap(DWORD id, DWORD flags, DWORD type, DWORD group, DWORD offset, DWORD capOffset,
                                   DWORD start, DWORD value, const char* name) {
  // The limits 0 and 0 have no effect, because each row built this way carries flag 0x10. The
  // capability restricts the value instead, except where flag 0x200 turns that test off too, as
  // for density and contrast.
  zpm::SettingRow row = number(id, flags, type, group, offset, static_cast<LONG>(value), name, 0, 0);
  // The capability is read from the instance at this offset, so it can differ between instances
  // and change at run time while the row stays constant.
  row.capOffset = capOffset;
  // The default should lie within the starting capability. In the table dpi starts with 8 in both
  // and size with 128 in both; the BOOL rows start at 0, under a capability of 0 (bDuplex) or 1
  // (bWrenAutoPageSize).
  row.capability = start;
  return row;
}

// Like with_cap, but the capability is a constant of the row, the same for every instance, so no
// capOffset is set. The rows built with it carry flag 0x20 to say so; a new one needs that flag as
// well.
constexpr zpm::SettingRow fixed_cap(DWORD id, DWORD flags, DWORD type, DWORD group, DWORD offset, DWORD capability,
                                    DWORD value, const char* name, DWORD count = 1) {
  zpm::SettingRow row = number(id, flags, type, group, offset, static_cast<LONG>(value), name, 0, 0);
  // For flag types this is the set of bits allowed: wfScanStop has 15, which covers 1, 2, 4 and 8,
  // and its default 4 is one of them.
  row.capability = capability;
  // A count above 1 describes an array member, while the width stays that of one element:
  // dwfScanRotateAngle has 2 elements of 4 bytes, 8 bytes in all, and after_set compares both.
  row.count = count;
  return row;
}

// Limits kept in the instance (minimum, then maximum), starting at the
// range given; the enhancement hardware's probe rewrites them.
constexpr zpm::SettingRow in_instance(DWORD id, DWORD type, DWORD offset, DWORD limitsOffset, LONG minimum,
                                      LONG maximum, LONG value, const char* name) {
  // Both flags are needed because both limit slots below hold offsets; without its flag an offset
  // would be taken for the limit itself. Flag 0x10 is left out, so these values are range tested.
  constexpr DWORD kLimitsInInstance = ZCLSET_F_MINFIELD | ZCLSET_F_MAXFIELD;
  // Each offset counts from the start of TrnInstance: the place of the Limits member plus the
  // place of the field inside it. Rows may share one Limits member: dwWrenBrightness and
  // dwWrenBrightnessDetected both use limWrenBrightness, and the two contrast rows share
  // limWrenContrast, so a rewritten range holds for both.
  zpm::SettingRow row = number(id, kLimitsInInstance, type, 0, offset, value, name,
                               static_cast<LONG>(limitsOffset + offsetof(Limits, minimum)),
                               static_cast<LONG>(limitsOffset + offsetof(Limits, maximum)));
  // The starting range needs fields of its own, since the limit slots are taken by the offsets.
  // Rows that share a Limits member must give the same range, as they do with 0 to 100, or the
  // outcome would depend on which row is handled last.
  row.initialMinimum = minimum;
  row.initialMaximum = maximum;
  return row;
}

// Flags (ZCLSETFlags) by their bits: 0x01 read-only, 0x04 not read from
// the INI file, 0x08 not written to it, 0x10 no range test, 0x20 fixed
// capability, 0x40 no default, 0x80 zero accepted, 0x100 exactly one bit,
// 0x200 no capability test, 0x1000 and 0x2000 limits in the instance.
const zpm::SettingRow kRows[] = {
    text(0x8003, 0x11, 80, AT(szDescription), "Torrent Hardware ZPM", "szDescription"),
    text(0x8005, 0x11, 80, AT(szVersion), "V1.03.74", "szVersion"),
    text(0x8009, 0x11, 256, AT(szHelpFile), "", "szHelpFile"),
    text(0x17, 0x1C, 256, AT(szConfigStr), "", "szConfigStr"),
    text(0x1A, 0x1D, 128, AT(szDevDescrip), "", "szDevDescrip"),
    text(0x834, 0x1D, 48, AT(szWrenVersionString), "", "szWrenVersionString"),
    text(0x835, 0x1D, 24, AT(szWrenSerialNumber), "", "szWrenSerialNumber"),
    text(0x401, 0x1C, 81, AT(board.szName), "", "board.szName"),
    text(0x402, 0x1C, 81, AT(szDummyBoard), "", "szDummyBoard"),
    text(0x403, 0x1C, 40, AT(szMakeToken), "", "szMakeToken"),
    text(0x404, 0x1C, 40, AT(szModelToken), "", "szModelToken"),
    text(0x13, 0x1C, 80, AT(szMakeDesc), "", "szMakeDesc"),
    text(0x14, 0x1C, 80, AT(szModelDesc), "", "szModelDesc"),
    number(0x800D, 0x5D, ZCLSET_DWORD, 0, AT(hTable), 0, "hTable", 0, 0),
    number(0x8004, 0x11, ZCLSET_DWORD, 0, AT(dwVersion), 0x00010003, "dwVersion", 0, 0),
    number(0x8008, 0x1D, ZCLSET_UINT, 0, AT(uMaxSettings), 0, "uMaxSettings", 0, 0),
    number(0x800A, 0x10, ZCLSET_UINT, 0, AT(uActiveDialog), 0, "uActiveDialog", 0, 0),
    number(0x800B, 0x1C, ZCLSET_UINT, 0, AT(hID), 0, "hID", 0, 0),
    number(0x800E, 0x1D, ZCLSET_DWORD, 0, AT(dwExecuteTime), 0, "dwExecuteTime", 0, 0),
    number(0x81C, 0x1C, ZCLSET_UINT, 0, AT(hIDImagePush), 0, "hIDImagePush", 0, 0),
    number(0x81D, 0x1C, ZCLSET_INT, 0, AT(nImageDropCount), 0, "nImageDropCount", 0, 0),
    number(0x9, 0x10, ZCLSET_UINT, 0, AT(uScanTimeout), 10, "uScanTimeout", 0, 60),
    number(0xA, 0x0, ZCLSET_UINT, 0, AT(uPreScan), 3, "uPreScan", 0, 6),
    number(0xC, 0x10, ZCLSET_BOOL, 0, AT(bScanBatch), 0, "bScanBatch", 0, 0),
    number(0x18, 0x1C, ZCLSET_UINT, 1, AT(dwScanPaperWidth), 0, "dwScanPaperWidth", 0, 0),
    number(0x19, 0x1C, ZCLSET_UINT, 1, AT(dwScanPaperHeight), 0, "dwScanPaperHeight", 0, 0),
    number(0x405, 0x0, ZCLSET_WORD, 0, AT(wRicohGammaCurve), 0, "wRicohGammaCurve", 0, 31),
    number(0x406, 0x0, ZCLSET_WORD, 0, AT(wRicohBackTrack), 0, "wRicohBackTrack", 0, 15),
    number(0x407, 0x0, ZCLSET_WORD, 0, AT(wRicohMatrixSel), 0, "wRicohMatrixSel", 0, 7),
    number(0x408, 0x0, ZCLSET_WORD, 0, AT(wRicohSSPPixel), 0, "wRicohSSPPixel", 0, 3),
    number(0x409, 0x0, ZCLSET_WORD, 0, AT(wRicohLowContrast), 0, "wRicohLowContrast", 0, 100),
    number(0x40A, 0x0, ZCLSET_WORD, 0, AT(wRicohHighContrast), 0, "wRicohHighContrast", 0, 100),
    number(0x40B, 0x0, ZCLSET_WORD, 0, AT(wRicohChangeSense), 0, "wRicohChangeSense", 0, 3),
    number(0x40C, 0x0, ZCLSET_WORD, 0, AT(wRicohChangeAlgo), 0, "wRicohChangeAlgo", 0, 1),
    number(0x40D, 0x0, ZCLSET_WORD, 0, AT(wFujitVariance), 0, "wFujitVariance", 0, 7),
    number(0x40E, 0x0, ZCLSET_WORD, 0, AT(wFujitEmphasis), 0, "wFujitEmphasis", 0, 4),
    number(0x40F, 0x0, ZCLSET_WORD, 0, AT(wFujitDTCCurve), 0, "wFujitDTCCurve", 0, 7),
    number(0x410, 0x0, ZCLSET_WORD, 0, AT(wFujitGamma), 0, "wFujitGamma", 0, 2),
    number(0x411, 0x0, ZCLSET_WORD, 0, AT(wFujitPresetMode), 0, "wFujitPresetMode", 0, 6),
    number(0x412, 0x0, ZCLSET_WORD, 0, AT(wFujitDTCMode), 0, "wFujitDTCMode", 0, 2),
    number(0x413, 0x0, ZCLSET_WORD, 0, AT(wFujitZoomHorz), 100, "wFujitZoomHorz", 25, 800),
    number(0x414, 0x0, ZCLSET_WORD, 0, AT(wFujitZoomVert), 100, "wFujitZoomVert", 25, 800),
    number(0x415, 0x0, ZCLSET_WORD, 0, AT(wBHAceFunction), 2, "wBHAceFunction", 0, 4),
    number(0x416, 0x0, ZCLSET_WORD, 0, AT(wBHAceSensitivity), 3, "wBHAceSensitivity", 0, 7),
    number(0x417, 0x0, ZCLSET_WORD, 0, AT(wKodakPresetMode), 0, "wKodakPresetMode", 0, 18),
    number(0x418, 0x0, ZCLSET_WORD, 0, AT(wKodakImageFilter), 0, "wKodakImageFilter", 0, 3),
    number(0x419, 0x0, ZCLSET_WORD, 0, AT(wKodakNoiseFilter), 0, "wKodakNoiseFilter", 0, 2),
    number(0x41A, 0x0, ZCLSET_WORD, 0, AT(wKodakHalftone), 0, "wKodakHalftone", 0, 7),
    number(0x41C, 0x1C, ZCLSET_INT, 0, AT(nScannerStatus), 0, "nScannerStatus", 0, 0),
    fixed_cap(0x8007, 0xBD, ZCLSET_FLAGS, 0, AT(dwZPMType), 1, 1, "dwZPMType"),
    fixed_cap(0x11, 0xB0, ZCLSET_FLAGS16, 1, AT(wfScanStop), 15, 4, "wfScanStop"),
    with_cap(0x1, 0x10, ZCLSET_BOOL, 1, AT(bDuplex), AT(capDuplex), 0, 0, "bDuplex"),
    with_cap(0x2, 0x10, ZCLSET_FLAGS, 1, AT(srGet.dpi), AT(srGet.capDpi), 8, 8, "srGet.modes.dpi"),
    with_cap(0x3, 0x110, ZCLSET_FLAGS, 1, AT(srGet.size), AT(srGet.capSize), 128, 128, "srGet.modes.size"),
    with_cap(0x4, 0x110, ZCLSET_FLAGS16, 1, AT(srGet.source), AT(srGet.capSource), 1, 1, "srGet.modes.source"),
    with_cap(0x5, 0x110, ZCLSET_FLAGS16, 1, AT(srGet.destination), AT(srGet.capDestination), 1, 1, "srGet.modes.destination"),
    with_cap(0x6, 0x110, ZCLSET_FLAGS16, 1, AT(srGet.direction), AT(srGet.capDirection), 1, 1, "srGet.modes.direction"),
    with_cap(0x7, 0x210, ZCLSET_FLAGS16, 1, AT(srGet.density), AT(srGet.capDensity), 16, 16, "srGet.modes.density"),
    with_cap(0x8, 0x210, ZCLSET_FLAGS16, 1, AT(srGet.contrast), AT(srGet.capContrast), 16, 16, "srGet.modes.contrast"),
    with_cap(0x10, 0x9C, ZCLSET_FLAGS16, 1, AT(srGet.dataType), AT(srGet.capDataType), 4, 4, "srGet.modes.data_type"),
    with_cap(0xD, 0x110, ZCLSET_FLAGS, 1, AT(dwScanBitsPerSamp), AT(capScanBitsPerSamp), 1, 1, "dwScanBitsPerSamp"),
    with_cap(0xE, 0x110, ZCLSET_FLAGS, 1, AT(dwScanSampPerPixel), AT(capScanSampPerPixel), 1, 1, "dwScanSampPerPixel"),
    with_cap(0xF, 0x10, ZCLSET_BOOL, 1, AT(bSampleColor), AT(capSampleColor), 0, 0, "bSampleColor"),
    with_cap(0x801, 0x10, ZCLSET_BOOL, 0, AT(bWrenEnable), AT(capWrenEnable), 0, 0, "bWrenEnable"),
    number(0x802, 0x0, ZCLSET_WORD, 0, AT(wWrenPreset), 0, "wWrenPreset", 0, 6),
    in_instance(0x806, ZCLSET_DWORD, AT(dwWrenFoldedCorner), AT(limWrenFoldedCorner), 0, 100, 25, "dwWrenFoldedCorner"),
    in_instance(0x808, ZCLSET_DWORD, AT(dwWrenHighlight), AT(limWrenHighlight), 0, 100, 50, "dwWrenHighlight"),
    in_instance(0x809, ZCLSET_LONG, AT(dwWrenMidtone), AT(limWrenMidtone), -3, 3, 0, "dwWrenMidtone"),
    in_instance(0x80A, ZCLSET_DWORD, AT(dwWrenShadow), AT(limWrenShadow), 0, 100, 50, "dwWrenShadow"),
    in_instance(0x80B, ZCLSET_DWORD, AT(dwWrenContrast), AT(limWrenContrast), 0, 100, 50, "dwWrenContrast"),
    in_instance(0x80C, ZCLSET_DWORD, AT(dwWrenBrightness), AT(limWrenBrightness), 0, 100, 50, "dwWrenBrightness"),
    in_instance(0x815, ZCLSET_DWORD, AT(dwWrenBrightnessDetected), AT(limWrenBrightness), 0, 100, 50, "dwWrenBrightnessDetected"),
    in_instance(0x816, ZCLSET_DWORD, AT(dwWrenContrastDetected), AT(limWrenContrast), 0, 100, 50, "dwWrenContrastDetected"),
    in_instance(0x812, ZCLSET_DWORD, AT(dwWrenContrastLowTrapLimit), AT(limWrenContrastLowTrapLimit), 0, 100, 100, "dwWrenContrastLowTrapLimit"),
    in_instance(0x814, ZCLSET_DWORD, AT(dwWrenBrightnessLowTrapLimit), AT(limWrenBrightnessLowTrapLimit), 0, 100, 100, "dwWrenBrightnessLowTrapLimit"),
    number(0x831, 0x0, ZCLSET_DWORD, 0, AT(dwWrenPaperTooLongTrapLimit), 0, "dwWrenPaperTooLongTrapLimit", 0, 100),
    number(0x833, 0x0, ZCLSET_DWORD, 0, AT(dwWrenPaperTooShortTrapLimit), 0, "dwWrenPaperTooShortTrapLimit", 0, 100),
    number(0x825, 0x10, ZCLSET_DWORD, 0, AT(dwWrenImageWidth), 0, "dwWrenImageWidth", 0, 0),
    number(0x826, 0x10, ZCLSET_DWORD, 0, AT(dwWrenImageHeight), 0, "dwWrenImageHeight", 0, 0),
    number(0x41F, 0x10, ZCLSET_DWORD, 0, AT(dwHdwrIPConv), 0, "dwHdwrIPConv", 10, 1),
    number(0x80E, 0x10, ZCLSET_INT, 0, AT(nWrenRotateAngle), 0, "nWrenRotateAngle", -4500, 4500),
    number(0x810, 0x10, ZCLSET_INT, 0, AT(nWrenRotateAngleDetectedDeg), 0, "nWrenRotateAngleDetectedDeg", 0, 0),
    number(0x817, 0x10, ZCLSET_INT, 0, AT(nWrenGammaDetected), 0, "nWrenGammaDetected", 0, 0),
    number(0x818, 0x10, ZCLSET_INT, 0, AT(nWrenFoldDetected), 0, "nWrenFoldDetected", 0, 0),
    number(0x823, 0x0, ZCLSET_INT, 0, AT(nWrenBlankPageValue), 0, "nWrenBlankPageValue", 0, 100),
    number(0x819, 0x10, ZCLSET_INT, 0, AT(nWrenTrapMode), 0, "nWrenTrapMode", 0, 0),
    with_cap(0x803, 0x10, ZCLSET_BOOL, 0, AT(bWrenGrayscaleDeskew), AT(capWrenGrayscaleDeskew), 1, 0, "bWrenGrayscaleDeskew"),
    with_cap(0x804, 0x10, ZCLSET_BOOL, 0, AT(bWrenAutoPageSize), AT(capWrenAutoPageSize), 1, 0, "bWrenAutoPageSize"),
    with_cap(0x805, 0x10, ZCLSET_BOOL, 0, AT(bWrenFoldedCorner), AT(capWrenFoldedCorner), 1, 0, "bWrenFoldedCorner"),
    with_cap(0x807, 0x10, ZCLSET_BOOL, 0, AT(bWrenAcceleratedScan), AT(capWrenAcceleratedScan), 1, 0, "bWrenAcceleratedScan"),
    with_cap(0x80D, 0x10, ZCLSET_BOOL, 0, AT(bWrenRescan), AT(capWrenRescan), 1, 0, "bWrenRescan"),
    with_cap(0x80F, 0x10, ZCLSET_BOOL, 0, AT(bWrenRotateEnable), AT(capWrenRotateEnable), 1, 0, "bWrenRotateEnable"),
    with_cap(0x41B, 0x10, ZCLSET_BOOL, 0, AT(bFujitZoomEnable), AT(capFujitZoomEnable), 0, 0, "bFujitZoomEnable"),
    with_cap(0x811, 0x10, ZCLSET_BOOL, 0, AT(bWrenContrastLowTrapEnable), AT(capWrenContrastLowTrapEnable), 1, 0, "bWrenContrastLowTrapEnable"),
    with_cap(0x813, 0x10, ZCLSET_BOOL, 0, AT(bWrenBrightnessLowTrapEnable), AT(capWrenBrightnessLowTrapEnable), 1, 0, "bWrenBrightnessLowTrapEnable"),
    with_cap(0x830, 0x10, ZCLSET_BOOL, 0, AT(bWrenPaperTooLongTrapEnable), AT(capWrenPaperTooLongTrapEnable), 1, 0, "bWrenPaperTooLongTrapEnable"),
    with_cap(0x832, 0x10, ZCLSET_BOOL, 0, AT(bWrenPaperTooShortTrapEnable), AT(capWrenPaperTooShortTrapEnable), 1, 0, "bWrenPaperTooShortTrapEnable"),
    with_cap(0x822, 0x10, ZCLSET_BOOL, 0, AT(bWrenBlankPageDetect), AT(capWrenBlankPageDetect), 1, 0, "bWrenBlankPageDetect"),
    fixed_cap(0x81E, 0xB0, ZCLSET_BOOL, 0, AT(bWrenCropDefeat), 1, 0, "bWrenCropDefeat"),
    with_cap(0x81F, 0x10, ZCLSET_BOOL, 0, AT(bWrenAutoBrightness), AT(capWrenAutoBrightness), 1, 0, "bWrenAutoBrightness"),
    with_cap(0x820, 0x10, ZCLSET_BOOL, 0, AT(bWrenAutoContrast), AT(capWrenAutoContrast), 1, 0, "bWrenAutoContrast"),
    fixed_cap(0x41D, 0xB0, ZCLSET_FLAGS, 0, AT(dwfScanRotateAngle), 15, 1, "dwfScanRotateAngle", 2),
    fixed_cap(0x41E, 0xB0, ZCLSET_BOOL, 1, AT(bScanRotateEnable), 1, 0, "bScanRotateEnable"),
    fixed_cap(0x421, 0xB0, ZCLSET_BOOL, 1, AT(bScanJobStarted), 1, 0, "bScanJobStarted"),
    fixed_cap(0x81A, 0xB0, ZCLSET_BOOL, 1, AT(bWrenRescanFirstPageOnly), 1, 0, "bWrenRescanFirstPageOnly"),
    fixed_cap(0x81B, 0xB0, ZCLSET_BOOL, 1, AT(bScanFrontSide), 1, 1, "bScanFrontSide"),
    fixed_cap(0x821, 0xB0, ZCLSET_BOOL, 1, AT(bWrenFlushBack), 1, 0, "bWrenFlushBack"),
    fixed_cap(0x824, 0xB0, ZCLSET_BOOL, 1, AT(bWrenAngleUseDegrees), 1, 1, "bWrenAngleUseDegrees"),
    with_cap(0x420, 0x10, ZCLSET_BOOL, 0, AT(bHdwrIPConv), AT(capHdwrIPConv), 1, 0, "bHdwrIPConv"),

};
// Stops the build when a row is added or dropped without the count being changed on purpose, so
// the table cannot shrink or grow unnoticed.
static_assert(std::size(kRows) == 109);

#undef AT

}  // namespace

// Must succeed before any get, set or default, because all of them work through hTable.
ZERR build_settings(TrnInstance& self) {
  // The handle goes straight into the instance. When the create fails, its status is returned and
  // no row is added.
  if (ZERR status = ZCLSETTableCreate(&self.hTable)) return status;
  // A failure here is returned with the handle already in self.hTable, so the caller has to deal
  // with a table that may hold only part of the rows.
  return zpm::add_rows(self.hTable, kRows);
}

// Runs for ZPM_CMD_DEFAULTS. The row of hTable carries flag 0x40, no default, which keeps this
// from overwriting the table's own handle with 0; a new row for a handle or other live state needs
// the same flag.
ZERR set_defaults(TrnInstance& self) { return zpm::initialize_settings(self, self.uMaxSettings); }

// Worked out anew for every get and set, so a change of bScannerKnown counts from the next access.
// With no scanner known the mask is 0 and bDuplex, in group 1, is refused, while uScanTimeout, in
// group 0, still answers.
DWORD group_mask(const TrnInstance& self) { return self.bScannerKnown ? 1 : 0; }

}  // namespace trn
