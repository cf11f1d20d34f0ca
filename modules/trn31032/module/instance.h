#pragma once
// TRN31032, the board process module: its private instance, its setting ids
// and the steps its messages run.

#include <cstddef>

#include "win/types.h"
#include "zcl310.h"
#include "zpm310.h"

namespace trn {

// The scanner block as board command 143 gives it (34 dwords) and as the
// attribute scanners fill it item by item. Capability words of the scan
// modes sit inside it, so the settings table points at them directly.
struct ScannerBlock {
  WORD type;  // 1: the scanners with the ACE function (with option bit 0x4)
  BYTE unused2[12];
  WORD kind;
  BYTE unused16[20];
  WORD paperWidth;
  WORD paperHeight;
  DWORD dpi;   // srGet.modes.dpi
  DWORD size;  // srGet.modes.size
  WORD source;
  WORD destination;
  WORD direction;
  WORD density;
  WORD contrast;
  WORD dataType;
  DWORD feed;
  WORD item12;
  WORD item13;
  DWORD capDpi;
  DWORD capSize;
  WORD capSource;
  WORD capDestination;
  WORD capDirection;
  WORD capDensity;
  WORD capContrast;
  WORD capDataType;
  DWORD capFeed;
  WORD cap12;
  WORD cap13;
  BYTE unused96[30];
  WORD option;  // bit 0x4: the make's own function of `type`
  BYTE unused128[8];
};
static_assert(sizeof(ScannerBlock) == 136);
static_assert(offsetof(ScannerBlock, dpi) == 40 && offsetof(ScannerBlock, capDpi) == 68 &&
              offsetof(ScannerBlock, capFeed) == 88 && offsetof(ScannerBlock, option) == 126);

// Board task kinds the pipeline opens (types 0 to 10).
constexpr size_t kTaskKinds = 11;

// What the instance keeps of a task type beside its slot: the enable flag
// that lets its block be written, and its version.
struct TrnTask {
  DWORD enable;
  DWORD version;
};

// One board task of the pipeline.
constexpr size_t kTaskSlots = 12;
constexpr size_t kBlockImageBytes = 100;
struct TrnTaskSlot {
  BOOL open;     // the task answered its version query
  BOOL active;
  WORD version;
  BYTE image[kBlockImageBytes];  // the parameter block as the host keeps it
  DWORD handle;
  DWORD address;  // board address of the parameter block, 0 without one
};

// The host side of a page-output task.
struct TrnPageReader {
  BOOL side;      // toggled at the end of every page of a duplex scan
  DWORD word;     // cleared by the start of a job
  BYTE* data;     // the page data buffer
  DWORD dataSize;
};

struct TrnImageStore;

// The board part of the connection.
struct TrnBoard {
  LONG number;  // the access library's board, -1 when none
  char szName[81];  // the engine name
  BOOL bFontLoaded;
  DWORD fontId;       // the board's id of the loaded font
  LONG hostMailbox;   // board task 13, -1 when not open
  TrnTaskSlot slots[kTaskSlots];
  BOOL bScannerReserved;
};

// A 32-bit range kept in the instance (the enhancement hardware's probe
// rewrites it).
struct Limits {
  LONG minimum;
  LONG maximum;
};

// The scanner's imprinter and endorser values, read from it and written
// back; no setting addresses them.
constexpr size_t kEndorserValues = 17;
struct TrnEndorser {
  DWORD values[kEndorserValues];   // by the item order of the endorser read
  Limits ranges[kEndorserValues];  // classes 10 and 11, where the scanner has them
  DWORD capImprinter;              // item 60
  DWORD capEndorser;               // item 212
  DWORD capValue63;
  BOOL bFeature;                   // the endorser feature (item 20 bit 0)
  DWORD featureCaps;               // one bit each from items 21 to 26
  DWORD featureOptions;
  DWORD featureSwitch;
};

struct TrnInstance {
  // 1. Module header.
  char tag[4];  // ".trn" while the instance lives
  ZCLSETTable hTable;
  DWORD uMaxSettings;
  DWORD dwVersion;
  DWORD uActiveDialog;
  DWORD dwZPMType;
  char szDescription[80];
  char szVersion[80];
  char szHelpFile[256];
  // 2. Page hand-over.
  DWORD hID;
  DWORD dwExecuteTime;
  // 3. Scan control.
  DWORD uScanTimeout;
  BOOL bScanBatch;
  DWORD uPreScan;
  DWORD dwScanPaperWidth;
  DWORD dwScanPaperHeight;
  // 4. Scanner state.
  BOOL bScannerOpen;
  BOOL bBitonal;
  DWORD uBitsPerSample;
  DWORD uSamplesPerPixel;
  BOOL bSampleColor;
  DWORD capSampleColor;
  LONG nPagesPending;
  // 5, 6. The configuration string and the device description.
  char szConfigStr[256];
  char szDevDescrip[128];
  // 7. Reset bookkeeping.
  BOOL bResetTried;
  LONG nResetStatus;
  // 8. The board.
  TrnBoard board;
  // 9. Board facts.
  WORD wBoardType;  // 11 and 12 carry the enhancement hardware
  DWORD dwBoardMemory;
  DWORD hScanner;
  DWORD hScannerSlave;
  DWORD bfScanners;  // bit 0: a slave scanner is present
  BOOL bBoardOpen;
  BOOL bConnectionOpen;
  // 10. Texts.
  char szDefaultFont[80];
  char szDriverDir[255];
  char szMakeDesc[80];
  char szMakeToken[40];
  char szModelDesc[80];
  char szModelToken[40];
  char szDummyBoard[81];
  char szLoadedFont[80];
  // 11. Pipeline bookkeeping.
  DWORD timing;  // 15 once the board is open
  BOOL bScanJobStarted;
  BYTE* pageRecords[2];  // two 229-byte page records while connected
  HANDLE hSourceConfig;  // the image-source object, while connected
  HANDLE hTilda;         // the scanner database, from its first use
  WORD wfScanStop;
  BOOL bStopRequested;
  DWORD compressFormat;  // 0x8 (G4) once the board is open
  // 12. Settings that travel to the scanner, and the task configuration.
  WORD wRicohGammaCurve, wRicohBackTrack, wRicohMatrixSel, wRicohSSPPixel, wRicohLowContrast, wRicohHighContrast,
      wRicohChangeSense, wRicohChangeAlgo;
  WORD wFujitVariance, wFujitEmphasis, wFujitDTCCurve, wFujitGamma, wFujitPresetMode, wFujitDTCMode,
      wFujitZoomHorz, wFujitZoomVert;
  WORD wBHAceFunction, wBHAceSensitivity;
  WORD wKodakPresetMode, wKodakImageFilter, wKodakNoiseFilter, wKodakHalftone;
  BOOL bFujitZoomEnable;
  DWORD capFujitZoomEnable;
  TrnTask tasks[kTaskKinds];
  LONG nScanMode;
  DWORD dwScanPiece;
  LONG nCompressMode;
  DWORD dwCompressPiece;
  WORD wPostScan;
  // The feed mode (1, 2, 4 or 0x8000) the feed flags were read as, the
  // make-specific functions the scanner has, and its imprinter and endorser.
  DWORD dwFeedMode;
  BOOL bAce;            // the Dunmore ACE function (type word 1, option bit 0x4)
  DWORD capFujitIP;     // item 130
  DWORD capFujitIP2;    // item 129
  DWORD capKodakIP;     // item 170
  TrnEndorser endorser;
  BOOL bFrontNext;
  TrnPageReader readers[2];  // page-output types 5 and 6
  DWORD lastPollTime;
  ZERR lastPollStatus;
  BYTE stopBlock[80];  // the command block of a pending stop
  TrnImageStore* store;
  // 13. Hardware image-processing conversion.
  DWORD dwHdwrIPConv;
  BOOL bHdwrIPConv;
  DWORD capHdwrIPConv;
  // 14. Image modes.
  DWORD dwScanBitsPerSamp;
  DWORD capScanBitsPerSamp;
  DWORD dwScanSampPerPixel;
  DWORD capScanSampPerPixel;
  ScannerBlock srGet;
  DWORD paperPair;  // width and height words behind the block
  // 15.
  BOOL bScannerReady;
  BOOL bDuplex;
  DWORD capDuplex;
  DWORD capWfScanStop;     // 3, or 7 with the scanner's stop item
  DWORD capRotation;       // item 120's capability, 0 without it
  DWORD rotationCodes[2];  // front and back, as item 120 carries them
  BOOL bReopenNeeded;      // the scanner reported a stale connection
  // 16. Enhancement hardware.
  DWORD capWrenEnable;  // the presence word
  BOOL bWrenEnable;
  WORD wWrenPreset;
  DWORD dwWrenFoldedCorner;
  Limits limWrenFoldedCorner;
  DWORD dwWrenHighlight;
  Limits limWrenHighlight;
  LONG dwWrenMidtone;
  Limits limWrenMidtone;
  DWORD dwWrenShadow;
  Limits limWrenShadow;
  DWORD dwWrenContrast;
  Limits limWrenContrast;  // also the detected contrast's
  DWORD dwWrenBrightness;
  Limits limWrenBrightness;  // also the detected brightness's
  DWORD dwWrenBrightnessDetected;
  DWORD dwWrenContrastDetected;
  DWORD dwWrenContrastLowTrapLimit;
  Limits limWrenContrastLowTrapLimit;
  DWORD dwWrenBrightnessLowTrapLimit;
  Limits limWrenBrightnessLowTrapLimit;
  DWORD dwWrenPaperTooLongTrapLimit;
  DWORD dwWrenPaperTooShortTrapLimit;
  DWORD dwWrenImageWidth;
  DWORD dwWrenImageHeight;
  LONG nWrenRotateAngle;
  LONG nWrenRotateAngleDetectedDeg;
  LONG nWrenGammaDetected;
  LONG nWrenFoldDetected;
  LONG nWrenBlankPageValue;
  BOOL bWrenGrayscaleDeskew, bWrenAutoPageSize, bWrenFoldedCorner, bWrenAcceleratedScan, bWrenRescan,
      bWrenRotateEnable, bWrenContrastLowTrapEnable, bWrenBrightnessLowTrapEnable, bWrenPaperTooLongTrapEnable,
      bWrenPaperTooShortTrapEnable, bWrenBlankPageDetect, bWrenCropDefeat, bWrenAutoBrightness, bWrenAutoContrast;
  DWORD capWrenGrayscaleDeskew, capWrenAutoPageSize, capWrenFoldedCorner, capWrenAcceleratedScan, capWrenRescan,
      capWrenRotateEnable, capWrenContrastLowTrapEnable, capWrenBrightnessLowTrapEnable,
      capWrenPaperTooLongTrapEnable, capWrenPaperTooShortTrapEnable, capWrenBlankPageDetect, capWrenAutoBrightness,
      capWrenAutoContrast;
  LONG nWrenSkewRaw;  // 0x8000: none detected
  LONG nScannerStatus;
  DWORD dwfScanRotateAngle[2];  // front and back
  BOOL bScanRotateEnable;
  LONG nWrenTrapMode;
  BOOL bWrenAngleUseDegrees;
  // 17. Page-loop flags.
  BOOL bDetectedStale;
  BOOL bWrenRescanFirstPageOnly;
  BOOL bScanFrontSide;
  DWORD hIDImagePush;
  LONG nImageDropCount;
  BOOL bScannerKnown;  // the open of command 51 or 56 finished
  BOOL bWrenFlushBack;
  BOOL bPageHeld;
  BOOL bModesChanged;
  BOOL bStopAfterPage;
  BOOL bRotationChanged;
  DWORD lastRotateAngle[2];
  // 18. Enhancement hardware texts.
  char szWrenVersionString[48];
  char szWrenSerialNumber[24];
};

constexpr char kTag[4] = {'.', 't', 'r', 'n'};

// Setting ids with handling of their own.
enum SettingId : DWORD {
  kDuplex = 0x1,
  kDpi = 0x2,
  kSize = 0x3,
  kSource = 0x4,
  kDirection = 0x6,
  kBitsPerSample = 0xD,
  kSamplesPerPixel = 0xE,
  kConfigStr = 0x17,
  kPaperWidth = 0x18,
  kPaperHeight = 0x19,
  kAlwaysOne = 27,     // answers 1, no table entry
  kProductName = 28,   // answers "Torrent Scan", no table entry
  kScannerStatus = 0x41C,
  kContrastDetected = 0x816,
  kRotateAngle = 0x41D,
  kBrightnessDetected = 0x815,
  kFoldDetected = 0x818,
};

// Commands besides the frame's.
enum Command : DWORD {
  kCmdAbort = 2,
  kCmdStop = 6,
  kCmdJobStart = 11,
  kCmdJobEnd = 12,
  kCmdOpen = 51,
  kCmdClose = 52,
  kCmdApplySettings = 53,
  kCmdReadSettings = 54,
  kCmdLoad = 55,
  kCmdOpenWithReset = 56,
  kCmdResetAndReport = 452,
  kCmdWrenApply = 451,
  kCmdPrepareRescan = 453,
  kCmdScannerStatus = 454,
};

// Statuses of the module.
constexpr ZERR kNotReserved = -112;
constexpr ZERR kNoDialog = -33;
constexpr ZERR kBadIndex = -158;
constexpr ZERR kNotOpen = -110;
constexpr ZERR kAlreadyOpen = -111;
constexpr ZERR kNoEngine = -32440;
constexpr ZERR kScriptTooLong = -32504;
constexpr ZERR kWrongMake = -236;
constexpr ZERR kWrongModel = -237;
constexpr ZERR kAlreadyReserved = -41;
constexpr ZERR kBoardNotOpen = -6;

// settings.cpp
ZERR build_settings(TrnInstance& self);
// TrnDefaults: every default of the table, uMaxSettings refreshed.
ZERR set_defaults(TrnInstance& self);
// The group mask of the table's get and set: 1 once the open finished.
DWORD group_mask(const TrnInstance& self);

// instance.cpp
// TrnInitState: the start values a new instance gets after its defaults.
void init_state(TrnInstance& self);
// Splits szConfigStr ("engine;make;model;") into board.szName, szMakeToken
// and szModelToken; a missing part leaves its field empty.
void split_config(TrnInstance& self);

// The module's library instance (for resources and window classes).
HINSTANCE module_instance();

}  // namespace trn
