// The settings table of the image-source configuration: 36 settings of group
// 0x100F, each a field of the ZVSourceConfig record.

#include <algorithm>
#include <array>
#include <cstddef>

#include "source_config.h"
#include "source_settings_table.h"
#include "zcl/settings.h"

namespace zrq::sources {
namespace {

// Flags as the table uses them.
constexpr DWORD kRO = ZCLSET_F_READONLY;
// Every string row carries this flag and leaves its maximum at 0.
constexpr DWORD kText = ZCLSET_F_NORANGE;                                       // 0x10
// Carried by every flag-set and boolean row. The word rows have neither this nor kText, so their
// maximum column holds a real figure, 16 or 100.
constexpr DWORD kFlagSet = ZCLSET_F_NORANGE | ZCLSET_F_FIXEDCAP | ZCLSET_F_ZEROOK;  // 0xB0

// One row of the table. build_table passes the columns to ZCLSETAdd, whose argument order differs
// from the order here, so a new column must be added in both places.
struct Entry {
  DWORD id;
  const char* name;
  DWORD type;
  DWORD flags;
  // Non-zero only in the word rows; strings, booleans and flag sets leave it at 0.
  LONG maximum;
  // For a writable flag set, the mask of bits it may hold: kSourceTypes for the two type settings,
  // 3 for the convolver, paper size and alignment settings. The other rows pass 0.
  DWORD capability;
  // Not used for a string row, where build_table passes the address of kEmpty instead.
  DWORD defaultValue;
  // Two ids may name the same field: szSOURCEDESC and szSOURCEMOD both lie on szSourceDesc, and
  // the source and engine counts both lie on wSourceCount. Writing through one changes what the
  // other reads.
  DWORD offset;
  DWORD size;
};

// Expands to two initializers, offset then size, and so fills the last two columns of Entry in
// that order. Both follow the record's declaration, so resizing or moving a member needs no edit
// in the rows.
#define ZRQ_FIELD(member) static_cast<DWORD>(offsetof(ZVSourceConfig, member)), \
                          static_cast<DWORD>(sizeof(ZVSourceConfig::member))

// The type settings take every bit a classification gives: scan, disk and
// the process-module bit, so a module source's type can be written back.
constexpr DWORD kSourceTypes = ZRQ_SOURCE_SCAN | ZRQ_SOURCE_DISK | ZRQ_SOURCE_ZPM;

// id, name, type, flags, maximum, capability, default, field; every string
// defaults to the empty string.
constexpr std::array<Entry, 36> kEntries{{
    {ZRQ_GET_wSOURCECOUNT, "ZRQ_GET_wSOURCECOUNT", ZCLSET_WORD, kRO, 16, 0, 0, ZRQ_FIELD(wSourceCount)},
    {ZRQ_SET_szSOURCEDESC, "ZRQ_SET_szSOURCEDESC", ZCLSET_STRING, kText | kRO, 0, 0, 0, ZRQ_FIELD(szSourceDesc)},
    {ZRQ_SET_szSOURCEMOD, "ZRQ_SET_szSOURCEMOD", ZCLSET_STRING, kText, 0, 0, 0, ZRQ_FIELD(szSourceDesc)},
    {ZRQ_SET_wSOURCEDEFAULT, "ZRQ_SET_wSOURCEDEFAULT", ZCLSET_WORD, 0, 16, 0, 0, ZRQ_FIELD(wSourceDefault)},
    {ZRQ_GET_wENGINECOUNT, "ZRQ_GET_wENGINECOUNT", ZCLSET_WORD, kRO, 16, 0, 0, ZRQ_FIELD(wSourceCount)},
    {ZRQ_SET_szENGINEDESC, "ZRQ_SET_szENGINEDESC", ZCLSET_STRING, kText | kRO, 0, 0, 0, ZRQ_FIELD(szEngineDesc)},
    {ZRQ_SET_szENGINEZPMNAME, "ZRQ_SET_szENGINEZPMNAME", ZCLSET_STRING, kText | kRO, 0, 0, 0,
     ZRQ_FIELD(szEngineZpmName)},
    {ZRQ_SET_szSOURCEENGINEMASTER, "ZRQ_SET_szSOURCEENGINEMASTER", ZCLSET_STRING, kText, 0, 0, 0,
     ZRQ_FIELD(szSourceEngineMaster)},
    {ZRQ_SET_szSOURCEENGINESLAVE, "ZRQ_SET_szSOURCEENGINESLAVE", ZCLSET_STRING, kText, 0, 0, 0,
     ZRQ_FIELD(szSourceEngineSlave)},
    {ZRQ_SET_szSOURCESCANNERMAKE, "ZRQ_SET_szSOURCESCANNERMAKE", ZCLSET_STRING, kText, 0, 0, 0,
     ZRQ_FIELD(szSourceScannerMake)},
    {ZRQ_SET_szSOURCESCANNERMODEL, "ZRQ_SET_szSOURCESCANNERMODEL", ZCLSET_STRING, kText, 0, 0, 0,
     ZRQ_FIELD(szSourceScannerModel)},
    {ZRQ_SET_dwfSOURCETYPE, "ZRQ_SET_dwfSOURCETYPE", ZCLSET_FLAGS, kFlagSet, 0, kSourceTypes, 0,
     ZRQ_FIELD(dwfSourceType)},
    {ZRQ_SET_szDEFAULTFONT, "ZRQ_SET_szDEFAULTFONT", ZCLSET_STRING, kText | kRO, 0, 0, 0, ZRQ_FIELD(szDefaultFont)},
    {ZRQ_SET_szDEFAULTDRIVERDIR, "ZRQ_SET_szDEFAULTDRIVERDIR", ZCLSET_STRING, kText | kRO, 0, 0, 0,
     ZRQ_FIELD(szDefaultDriverDir)},
    {ZRQ_SET_dwfENGINETYPE, "ZRQ_SET_dwfENGINETYPE", ZCLSET_FLAGS, kFlagSet, 0, kSourceTypes, 0,
     ZRQ_FIELD(dwfEngineType)},
    {ZRQ_SET_szDATABASEFILE, "ZRQ_SET_szDATABASEFILE", ZCLSET_STRING, kText, 0, 0, 0, ZRQ_FIELD(szDatabaseFile)},
    {ZRQ_GET_bSOURCEISZPM, "ZRQ_GET_bSOURCEISZPM", ZCLSET_BOOL, kFlagSet | kRO, 0, 0, 0, ZRQ_FIELD(bSourceIsZpm)},
    {ZRQ_GET_bENGINEISZPM, "ZRQ_GET_bENGINEISZPM", ZCLSET_BOOL, kFlagSet | kRO, 0, 0, 0, ZRQ_FIELD(bEngineIsZpm)},
    {ZRQ_SET_szSOURCEINIFILE, "ZRQ_SET_szSOURCEINIFILE", ZCLSET_STRING, kText | kRO, 0, 0, 0,
     ZRQ_FIELD(szSourceIniFile)},
    {ZRQ_SET_szSOURCEINISECTION, "ZRQ_SET_szSOURCEINISECTION", ZCLSET_STRING, kText | kRO, 0, 0, 0,
     ZRQ_FIELD(szSourceIniSection)},
    {ZRQ_SET_szSOURCESCHEDINIFILE, "ZRQ_SET_szSOURCESCHEDINIFILE", ZCLSET_STRING, kText | kRO, 0, 0, 0,
     ZRQ_FIELD(szSourceSchedIniFile)},
    {ZRQ_SET_szSOURCESCHEDINISECTION, "ZRQ_SET_szSOURCESCHEDINISECTION", ZCLSET_STRING, kText | kRO, 0, 0, 0,
     ZRQ_FIELD(szSourceSchedIniSection)},
    {ZRQ_SET_szSOURCESCHEDNAME, "ZRQ_SET_szSOURCESCHEDNAME", ZCLSET_STRING, kText | kRO, 0, 0, 0,
     ZRQ_FIELD(szSourceSchedName)},
    {ZRQ_SET_szSOURCEENGINETOKEN, "ZRQ_SET_szSOURCEENGINETOKEN", ZCLSET_STRING, kText, 0, 0, 0,
     ZRQ_FIELD(szSourceEngineToken)},
    {ZRQ_SET_szENGINETOKEN, "ZRQ_SET_szENGINETOKEN", ZCLSET_STRING, kText | kRO, 0, 0, 0, ZRQ_FIELD(szEngineToken)},
    {ZRQ_SET_szSOURCEENGINEDESC, "ZRQ_SET_szSOURCEENGINEDESC", ZCLSET_STRING, kText | kRO, 0, 0, 0,
     ZRQ_FIELD(szSourceEngineDesc)},
    {ZRQ_GET_dwfSOURCEEXTTYPE, "ZRQ_GET_dwfSOURCEEXTTYPE", ZCLSET_FLAGS, kFlagSet | kRO, 0, 0, 0,
     ZRQ_FIELD(dwfSourceExtType)},
    {ZRQ_GET_bSRCHDWRIPCONVCAP, "ZRQ_GET_bSRCHDWRIPCONVCAP", ZCLSET_BOOL, kFlagSet | kRO, 0, 0, 0,
     ZRQ_FIELD(bSrcHdwrIpConvCap)},
    {ZRQ_SET_bSRCHDWRIPCONV, "ZRQ_SET_bSRCHDWRIPCONV", ZCLSET_BOOL, kFlagSet, 0, 0, 0, ZRQ_FIELD(bSrcHdwrIpConv)},
    {ZRQ_SET_dwfSRCHDWRIPCONV, "ZRQ_SET_dwfSRCHDWRIPCONV", ZCLSET_FLAGS, kFlagSet, 0, 3, 1,
     ZRQ_FIELD(dwfSrcHdwrIpConv)},
    {ZRQ_SET_dwfSRCPAPERSIZES, "ZRQ_SET_dwfSRCPAPERSIZES", ZCLSET_FLAGS, kFlagSet, 0, 3, 1,
     ZRQ_FIELD(dwfSrcPaperSizes)},
    {ZRQ_SET_bSRCSTGFLTALIGNENABLE, "ZRQ_SET_bSRCSTGFLTALIGNENABLE", ZCLSET_BOOL, kFlagSet, 0, 0, 0,
     ZRQ_FIELD(bSrcStgFltAlignEnable)},
    {ZRQ_SET_dwfSRCSTGFLTALIGN, "ZRQ_SET_dwfSRCSTGFLTALIGN", ZCLSET_FLAGS, kFlagSet, 0, 3, 1,
     ZRQ_FIELD(dwfSrcStgFltAlign)},
    {ZRQ_SET_bSRCSTGFLTCMPQUALITY, "ZRQ_SET_bSRCSTGFLTCMPQUALITY", ZCLSET_BOOL, kFlagSet, 0, 0, 0,
     ZRQ_FIELD(bSrcStgFltCmpQuality)},
    {ZRQ_SET_wSRCSTGFLTCMPQUALITY, "ZRQ_SET_wSRCSTGFLTCMPQUALITY", ZCLSET_WORD, 0, 100, 0, 75,
     ZRQ_FIELD(wSrcStgFltCmpQuality)},
    {ZRQ_GET_szSOURCEIMAGEZPMNAME, "ZRQ_GET_szSOURCEIMAGEZPMNAME", ZCLSET_STRING, kText | kRO, 0, 0, 0,
     ZRQ_FIELD(szSourceImageZpmName)},
}};

#undef ZRQ_FIELD

// Has static storage because its address is handed to the table as a default and must stay valid
// for as long as a table may use it.
constexpr char kEmpty[] = "";

}  // namespace

// Searches all rows, read-only ones included, so a true result says that the id exists and not
// that it can be set.
bool is_setting(DWORD id) {
  return std::any_of(kEntries.begin(), kEntries.end(), [id](const Entry& e) { return e.id == id; });
}

// The handle reaches *out only after every row has been added; on failure *out keeps its old
// value. On success the caller owns the table.
ZERR build_table(HANDLE* out) {
  ZCLSETTable table = 0;
  if (ZERR status = ZCLSETTableCreate(&table)) return status;
  for (const Entry& e : kEntries) {
    // DWORD_PTR is wide enough for either kind of default, a number or a pointer. The compression
    // quality row passes 75 as it is, while a string row's 0 is replaced by the address of kEmpty.
    const DWORD_PTR defaultValue =
        e.type == ZCLSET_STRING ? reinterpret_cast<DWORD_PTR>(kEmpty) : DWORD_PTR{e.defaultValue};
    // The field size is passed twice, and the columns that Entry lacks are passed as 0. The
    // compression quality row, for instance, goes in with flags 0, maximum 100, capability 0 and
    // default 75.
    ZERR status = ZCLSETAdd(table, e.id, e.flags, 0, 0, e.maximum, 0, 0, e.capability, defaultValue, e.name, e.type,
                            e.size, e.offset, 0, 0, e.size, 0, 0);
    // One refused row gives up the whole table. The caller gets the status of that row, not the
    // result of the destroy call.
    if (status != ZERR_OK) {
      ZCLSETTableDestroy(table);
      return status;
    }
  }
  *out = table;
  return ZERR_OK;
}

}  // namespace zrq::sources
