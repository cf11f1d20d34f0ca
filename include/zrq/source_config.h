#pragma once
// Settings of the image-source configuration (group 0x100F): the sources and
// engines of "Zivra200.ini" as numbered settings. The selector of a request
// is the index of the source or engine; string sizes include the NUL.

#include "win/handles.h"
#include "win/types.h"

// The image-source configuration object ("IMIS") is a token of the handle
// table of this kind.
#define ZWIN_KIND_ZVSOURCECONFIG (ZWIN_KIND_LIBRARY_FIRST + 0x21)

enum ZrqSourceSetting : DWORD {
  ZRQ_GET_wSOURCECOUNT = 0x100F0001,           // WORD, number of sources (selector 0 only)
  ZRQ_SET_szSOURCEDESC = 0x100F0002,           // char[80], name of source n; set renames it
  ZRQ_SET_szSOURCEMOD = 0x100F0003,            // get deletes source n - 1; set adds a source
  ZRQ_SET_wSOURCEDEFAULT = 0x100F0004,         // WORD, index of the default source
  ZRQ_GET_wENGINECOUNT = 0x100F0006,           // WORD, number of engines (selector 0 only)
  ZRQ_SET_szENGINEDESC = 0x100F0007,           // char[80], description of engine n
  ZRQ_SET_szENGINEZPMNAME = 0x100F0008,        // char[255], ImageSource of engine n
  ZRQ_SET_szSOURCEENGINEMASTER = 0x100F0009,   // char[80], field 2 (a module source: its ImageSource)
  ZRQ_SET_szSOURCEENGINESLAVE = 0x100F000A,    // char[80], field 3
  ZRQ_SET_szSOURCESCANNERMAKE = 0x100F000B,    // char[40], field 4
  ZRQ_SET_szSOURCESCANNERMODEL = 0x100F000C,   // char[40], field 5
  ZRQ_SET_dwfSOURCETYPE = 0x100F000D,          // DWORD, source type flags
  ZRQ_SET_szDEFAULTFONT = 0x100F000E,          // [Defaults] Font
  ZRQ_SET_szDEFAULTDRIVERDIR = 0x100F000F,     // [Defaults] Directory
  ZRQ_SET_dwfENGINETYPE = 0x100F0010,          // DWORD, type flags of engine n
  ZRQ_SET_szDATABASEFILE = 0x100F0011,         // char[255], the main INI file
  ZRQ_GET_bSOURCEISZPM = 0x100F0013,           // BOOL, the source is a process module
  ZRQ_GET_bENGINEISZPM = 0x100F0014,           // BOOL, the engine is a process module
  ZRQ_SET_szSOURCEINIFILE = 0x100F0015,        // char[255], ImageSourceIni
  ZRQ_SET_szSOURCEINISECTION = 0x100F0016,     // char[128], ImageSourceIniSection
  ZRQ_SET_szSOURCESCHEDINIFILE = 0x100F0017,   // char[255], SchedulerIni
  ZRQ_SET_szSOURCESCHEDINISECTION = 0x100F0018,  // char[128], SchedulerIniSection
  ZRQ_SET_szSOURCESCHEDNAME = 0x100F0019,      // char[255], Scheduler
  ZRQ_SET_szSOURCEENGINETOKEN = 0x100F001A,    // char[80], field 1 (the source's own section)
  ZRQ_SET_szENGINETOKEN = 0x100F001B,          // char[255], token of engine n
  ZRQ_SET_szSOURCEENGINEDESC = 0x100F001C,     // char[80], [Engines32_200] of the source's token
  ZRQ_GET_dwfSOURCEEXTTYPE = 0x100F001E,       // DWORD, 1 TRN board, 2 ACB board, 4 process module
  ZRQ_GET_bSRCHDWRIPCONVCAP = 0x100F001F,      // BOOL, the extended type is 1
  ZRQ_SET_bSRCHDWRIPCONV = 0x100F0020,         // BOOL, "Convolver Enable"
  ZRQ_SET_dwfSRCHDWRIPCONV = 0x100F0021,       // DWORD, "Convolver Algorithm" (0 or missing reads 1)
  ZRQ_SET_dwfSRCPAPERSIZES = 0x100F0023,       // DWORD, "Paper Sizes" (0 or missing reads 1)
  ZRQ_SET_bSRCSTGFLTALIGNENABLE = 0x100F0024,  // BOOL, "StgFlt Alignment Enable"
  ZRQ_SET_dwfSRCSTGFLTALIGN = 0x100F0025,      // DWORD, "StgFlt Alignment Type" (0 or missing reads 1)
  ZRQ_SET_bSRCSTGFLTCMPQUALITY = 0x100F0026,   // BOOL, "StgFlt Comp Qual Valid"
  ZRQ_SET_wSRCSTGFLTCMPQUALITY = 0x100F0027,   // WORD, "StgFlt Comp Qual"
  ZRQ_GET_szSOURCEIMAGEZPMNAME = 0x100F0028,   // char[80], ImageSourceEx of the source's own section
};

// Source type flags (ZRQ_SET_dwfSOURCETYPE, ZRQ_SET_dwfENGINETYPE).
#define ZRQ_SOURCE_SCAN 0x100u
#define ZRQ_SOURCE_DISK 0x400u
#define ZRQ_SOURCE_ZPM 0x1000u

// Extended source types (ZRQ_GET_dwfSOURCEEXTTYPE).
#define ZRQ_SOURCE_EXT_TRN 1u
#define ZRQ_SOURCE_EXT_ACB 2u
#define ZRQ_SOURCE_EXT_ZPM 4u
