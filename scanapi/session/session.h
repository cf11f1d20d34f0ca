#pragma once
// The scanning session ("CPSB"): the root object of the scanning API. Every
// board, scanner, job, setting and image-store call takes its handle, a token
// of the handle table of kind ZWIN_KIND_ZVSESSION.
//
// The numbered settings of the session are fields of this record, described
// by the shared settings table (session_table.h); the rest is the state of the
// session's roads (boards, page data, process modules, storage).

#include <cstddef>

#include "win/types.h"
#include "zerr.h"
#include "zrq/session.h"

// Capability words and session-held ranges of the settings table.
inline constexpr int kSessionCapWords = 79;
inline constexpr int kSessionRanges = 11;

// Scan modes of the scanner record.
struct ZVScannerModes {
  DWORD function;  // the seven function bits share this word
  WORD dither;
  WORD spare;
  DWORD dpi;
  DWORD size;
  WORD source;
  WORD destination;
  WORD direction;
  WORD density;
  WORD contrast;
  WORD data_type;
};

// The scanner record of the active source.
struct ZVScannerRecord {
  WORD type;
  WORD model;
  // Read as a 16-bit word and as a 32-bit flag; the word after it stays 0 so
  // that the flag reads the word's value.
  WORD board_functions;
  WORD board_functionsHigh;
  ZVScannerModes modes;
  char type_name[12];
  char model_name[12];
  // What the session keeps of the scanner beside its settings' capability
  // words: the capability of the further mode word (attribute 13), of the
  // scanner's own rotation (attribute 120) with its front and back value as
  // last read, and of attribute 377, which the image store asks for.
  WORD spareCap;
  DWORD rotationCap;
  DWORD rotation[2];
  DWORD storeFormatCap;
};

// Board task types (one record of each per board) and the largest
// parameter block among them.
inline constexpr int kTaskTypes = 11;
inline constexpr size_t kTaskBlockMax = 100;
inline constexpr int kTaskLinks = 5;

// A board task: whether it is open and answered, its version, the host's
// image of its parameter block (five link handles, their five block
// addresses, block type, a word, block size, then the task's own part), its
// handle and the board address of its parameter block.
struct ZVTaskRecord {
  BOOL bOpen;
  BOOL bActive;
  WORD wVersion;
  BYTE image[kTaskBlockMax];
  DWORD handle;
  DWORD blockAddress;
};

// One board: [0] the master, [1] the slave.
struct ZVBoard {
  char szName[81];
  DWORD hdl;           // board index, -1 when none
  BOOL bDiskResv;
  BOOL bScanResv;
  DWORD dwMemorySize;
  DWORD hScan[2];
  DWORD modelCode;     // board model code the board reported, 0 when not open;
                       // 11 and 12 carry a scanner that speaks in attributes
  DWORD hReplyQueue;   // board object 13, opened with the board; -1 before
  BOOL bFontLoaded;    // the annotation font is on this board
  DWORD fontRegistration;
  WORD bSwap;          // the board's byte order differs from the host's
  DWORD scanFlags;     // capability of scanner attribute 17 (bit 0: a back-side handle)
  DWORD hPageQueue;    // board object 12, the scan task's page queue
  ZVTaskRecord task[kTaskTypes];
};

// Size of the page-data record and of each of its list records.
inline constexpr DWORD kPageRecordSize = 229;
inline constexpr DWORD kPageListRecordSize = 104;
// Offsets in the page-data record.
inline constexpr DWORD kPageRecordListCount = 54;   // 16 bits
inline constexpr DWORD kPageRecordListAddress = 56;  // 32 bits
inline constexpr DWORD kPageRecordExtraAddress = 60;  // 32 bits

// A page-data slot: the last page-data record of one image kind with the
// lists read from the board. The session owns every buffer; the tokens name
// the list and extra buffers for callers of ZVDataQueryExt.
struct ZVPageSlot {
  DWORD board;  // 1 reads the kind from the slave board
  BYTE* record;
  BYTE* imageBuffer;
  DWORD imageBufferSize;
  BYTE* list;
  DWORD listCapacity;
  WORD listCount;
  BYTE* extra;
  HANDLE listToken;
  HANDLE extraToken;
};

// Scheduler kind slots that the session keeps (besides those of the table).
struct ZVChainHandles {
  DWORD hRotate;
  DWORD hClip;
};

struct ZVSession {
  char tag[4];  // "CPSB"
  BOOL bReserved;
  BOOL bHardware;
  BOOL bBoardOpen;
  BOOL bSlaveOpen;
  BOOL bScanValid;
  BOOL bReserveRetry;  // reserve the scanner again before the next settings get or set
  DWORD dwBusType;
  BOOL bIniOpen;
  BOOL bScanJobActive;
  BOOL bDiskJobActive;
  BOOL bDiskJobFirstBlock;
  BOOL bDualBoardJob;
  BOOL bPairPending;
  BOOL bStopRequested;
  BOOL bFrontNext;
  BOOL bFirstPage;
  BOOL bTableOpen;  // the session holds a use of the settings table
  HANDLE hTable;    // that table
  HANDLE self;      // the session's own token

  ZVScannerRecord srGet;
  ZVBoard board[2];
  ZVPageSlot pages[2];  // image kinds 5 and 6

  // The active source's index in the source list; -999 when none.
  LONG activeSourceIndex;
  // The names the scheduler module was created with.
  char schedCreatedName[255];
  char schedCreatedIni[255];
  char schedCreatedSection[128];
  char szFontLoaded[80];
  DWORD hRotate;
  DWORD hClip;

  HANDLE hSourceConfig;   // the ZVSourceConfig object
  HANDLE hTilda;          // the scanner database, or 0
  HANDLE hStorage;        // the storage session, or 0
  void* pendingStoreRecord;
  ZERR lastPollStatus;
  DWORD lastPollTime;
  BYTE stopBlock[80];  // the asynchronous stop's command block, owned by the board until answered

  // The session settings, in id order.
  DWORD uScanMode;
  BYTE sDim[4];
  DWORD wTimeout;
  char szMakeToken[40];
  char szMakeDesc[80];
  char szModelToken[40];
  char szModelDesc[80];
  BOOL bDeleteFront;
  BOOL bDeleteFrontCap;
  DWORD dwDeleteFrontSize;
  BOOL bDeleteBack;
  BOOL bDeleteBackCap;
  DWORD dwDeleteBackSize;
  BOOL bDeletePatch;
  BOOL bDeletePatchCap;
  char szDir[255];
  char szFont[80];
  DWORD uAnnotROP;
  DWORD uAnnotDirection;
  BYTE bufCustomCmd[80];
  BYTE bufCustomRes[80];
  BYTE PickingRect[20];
  BOOL bPickRectEnabled;
  BOOL bPickRectCap;
  BOOL bAnnotEnable;
  DWORD dwFormat;
  BYTE clipImageRect[8];
  BOOL bBacksideEnable;
  BOOL bPickRectEnableBack;
  BYTE PickingRectBack[20];
  DWORD uCustomCmdDevice;
  DWORD dwPatchTriggers;
  BOOL bPatchTrigger;
  DWORD uRotationFront;
  DWORD uRotationBack;
  DWORD uACBScannerVersion;
  DWORD uACBImagingVersion;
  DWORD uACBCompVersion;
  DWORD uACBBarcodeVersion;
  DWORD uACBPatchVersion;
  DWORD uACBAnnotateVersion;
  DWORD uACBSkewVersion;
  DWORD uScaleDestHorzM;
  DWORD uScaleDestHorzN;
  DWORD uScaleDestVertM;
  DWORD uScaleDestVertN;
  BOOL bScaleDest;
  DWORD dwBarBlockSize;
  DWORD uBarBlockType;
  DWORD ufBarPatchReturn;
  DWORD ufBarSkew;
  DWORD ufBarDensity;
  DWORD uBarVersion;
  DWORD uScanVersion;
  DWORD dwScanBlockSize;
  DWORD uScanBlockType;
  BOOL bScanPad;
  BOOL bScanEnable;
  DWORD uDecompVersion;
  DWORD dwDecompBlockSize;
  DWORD uDecompBlockType;
  BOOL bDecompEnable;
  DWORD uRotateVersion;
  DWORD dwRotateBlockSize;
  DWORD uRotateBlockType;
  BOOL bRotateEnable;
  DWORD uCompVersion;
  DWORD dwCompBlockSize;
  DWORD uCompBlockType;
  DWORD uCompKFactor;
  BOOL bCompEnable;
  DWORD uScaleVersion;
  DWORD dwScaleBlockSize;
  DWORD uScaleBlockType;
  DWORD dwScaleMode;
  DWORD ufScaleQualifier;
  BOOL bScaleEnable;
  DWORD uSkewVersion;
  DWORD dwSkewBlockSize;
  DWORD uSkewBlockType;
  DWORD uPatchVersion;
  DWORD dwPatchBlockSize;
  DWORD uPatchBlockType;
  DWORD hScheduler;
  DWORD hBarcode;
  DWORD hPatchcode;
  DWORD hDespeckle;
  DWORD hDeskew;
  DWORD hLineRemoval;
  DWORD hBorder;
  DWORD hDeshade;
  DWORD hFilter;
  DWORD ufPedal;
  BOOL bPatchStoppedScan;
  DWORD hFormRec;
  char szActiveSource[80];
  DWORD dwfActiveSourceType;
  BOOL bActiveSourceIsZPM;
  WORD wHDpiPageEnd;
  WORD wVDpiPageEnd;
  char szActiveSourceZPMName[255];
  char szActiveSourceConfigStr[128];
  DWORD hSweng;
  char szActiveSourceIniFile[255];
  char szActiveSourceIniSection[128];
  char szActiveSchedIniFile[255];
  char szActiveSchedIniSection[128];
  char szActiveSchedName[255];
  char szActiveEngineDesc[80];
  DWORD dwCompFlag;
  WORD wPostScan;
  DWORD dwfHdwrIPConv;
  DWORD dwDocumentCount;
  DWORD dwRollNumber;
  char szImageAddress[48];
  BOOL bScannerBarEnable;
  BOOL bHdwrIPConv;
  BOOL bScannerPatchEnable;
  DWORD dwfPaperSizes;
  BOOL bStgFltAlignEnable;
  DWORD dwfStgFltAlign;
  WORD wStgFltCmpQuality;
  BOOL bStgFltCmpQuality;
  DWORD hBRX;
  BOOL bDespeckle;
  BOOL bStreakRemoval;
  BOOL bBlackBorderRem;
  BOOL bBlackBorderCrop;
  BOOL bDeshadeDetect;
  BOOL bDeshadeCorrect;
  BOOL bLineHRemoval;
  BOOL bLineVRemoval;
  BOOL bSkewDetection;
  BOOL bSkewEnable;
  DWORD uSkewMinAngle;
  DWORD uSkewMaxAngle;
  BOOL bSkewDetected;
  BOOL bSkewCorrected;
  LONG nSkewAngle;
  BOOL bSkewLandscape;
  DWORD uSkewPitch;
  DWORD dwfSkewOptions;
  DWORD dwSkewDetectTime;
  DWORD dwSkewCorrectTime;
  BOOL bPatchEnable;
  DWORD uPatchXOffset;
  DWORD uPatchCode;
  BOOL bBarEnable;
  BOOL bBarLearn;
  DWORD ufBarType;
  DWORD uBarWidth;
  DWORD uBarHeight;
  BOOL bBarRatio;
  DWORD ufBarAngle;
  DWORD uBarPerPage;
  DWORD uBarPerLine;
  DWORD uBarNumFound;
  DWORD dwBarReadTime;
  DWORD uBarLength;
  DWORD uBarcodeX[64];
  DWORD uBarcodeY[64];
  DWORD uBarcodeType[64];
  DWORD uBarcodeAngle[64];
  BYTE szBarcodeText[64][258];
  DWORD ufBarQuality;
  DWORD ufBarQualifiers;
  BOOL bFilterEnable;
  BOOL bFormRecEnable;
  BOOL bDuplex;
  DWORD wScanTimeout;
  DWORD uPreScan;
  DWORD dwScanBitsPerSamp;
  DWORD dwScanSampPerPixel;
  BOOL bScanSampColor;
  WORD wfScanStop;
  DWORD dwfScanDPIColor;
  DWORD dwfScanDPIBitonal;
  BOOL dwfScanColorMode;
  BOOL bAutoEAEndorse;
  BOOL bAutoEAAnnotate;
  DWORD dwAutoEATextOffsetTop;
  DWORD dwAutoEATextOffsetLeft;
  DWORD dwAutoEAFontType;
  DWORD dwfAutoEAFontOrient;
  char szAutoEATextPrefix[73];
  char szAutoEAText[80];
  DWORD dwAutoEATextLength;
  DWORD dwfCounterIncMode;
  DWORD dwfCounterResetMode;
  LONG lCounterStartNumber;
  DWORD dwCounterStartNumDigit;
  LONG lCounterIncValue;
  LONG lCounterIncOnPage;
  DWORD dwfCounterIncOnPatch;
  LONG lCounterResetValue;
  LONG lCounterResetOnPage;
  DWORD dwfCounterResetOnPatch;
  BOOL bCounterSkipFirstPatch;
  BOOL bBHAceEnable;
  WORD wBHAceFunction;
  WORD wBHAceSensitivity;
  BOOL bAcePanel;
  WORD wRicohGammaCurve;
  WORD wRicohBackTrack;
  WORD wRicohMatrixSel;
  WORD wRicohSSPPixel;
  WORD wRicohChangeSense;
  WORD wRicohLowContrast;
  WORD wRicohHighContrast;
  BOOL bRicohIPEnable;
  WORD wRicohChangeAlgo;
  BOOL bFujitIPCEnable;
  WORD wFujitEmphasis;
  BOOL bFujitGradation;
  WORD wFujitVariance;
  BOOL bFujitNREnable;
  BOOL bFujitNRMatrix2x2;
  BOOL bFujitNRMatrix3x3;
  BOOL bFujitNRMatrix4x4;
  BOOL bFujitNRMatrix5x5;
  WORD wFujitDTCMode;
  WORD wFujitPresetMode;
  BOOL bFujitZoomEnable;
  WORD wFujitZoomHorz;
  WORD wFujitZoomVert;
  BOOL bFujitWhiteThresh;
  WORD wFujitGamma;
  BOOL bFujitOutline;
  BOOL bFujitAutoSep;
  BOOL bFujitMirror;
  BOOL bFujitReverseFormat;
  WORD wFujitDTCCurve;
  BOOL bFujitFiltering;
  BOOL bFujitOCRCharSmooth;
  BOOL bFujitIPC3Cap;
  BOOL bKodakATPEnable;
  WORD wKodakPresetMode;
  DWORD dwfKodakImageFilter;
  DWORD dwfKodakNoiseFilter;
  BOOL bKodakReversePolarity;
  DWORD dwfKodakHalftone;
  BOOL bKodakImageAddressCap;
  BOOL bScannerMixedMode;
  DWORD dwfScannerCalibrate;
  BOOL bScannerLampSaver;
  BOOL bScannerImageMgr;
  BOOL bScannerDeskew;
  BOOL bScannerAutoCrop;
  BOOL bScannerBorderRemove;
  DWORD dwfScannerThickMFDetect;
  DWORD dwfScannerJPEGQuality;
  BOOL bScannerColorPatchDetect;
  BOOL bScannerStartInColor;
  DWORD dwfScannerColorFilter;
  BOOL bScannerStopOnMFeed;
  BOOL bScannerClearBuffers;
  DWORD dwfScannerLampColor;
  BOOL bPanasAdvEnable;

  DWORD capWords[kSessionCapWords];
  LONG rangeMin[kSessionRanges];
  LONG rangeMax[kSessionRanges];
};

inline constexpr char kZvSessionTag[4] = {'C', 'P', 'S', 'B'};

// The record of a live session token, or null.
ZVSession* ZVSessionResolve(HANDLE session);
