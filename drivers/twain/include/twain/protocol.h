#pragma once
// The TWAIN 1.x protocol as this system speaks it: the names and numbers of
// the published standard (data groups, data argument types, messages, return
// and condition codes, capabilities and their values) and the structures
// that cross between an application, the source manager and a data source.
//
// Layout on this machine:
// - Structures are packed to 2 bytes, as the standard lays them out.
// - TW_HANDLE is the platform's 32-bit handle token (HGLOBAL, HWND), so a
//   container handle or a window takes 4 bytes as on 32-bit Windows.
// - TW_MEMREF is a native pointer (8 bytes): TW_EVENT and TW_MEMORY grow by
//   the pointer's width, and nothing stored or shared holds one.
// - TW_INT32 and TW_UINT32 are 32 bits; TW_IDENTITY.Id is a TW_UINT32.
// The static_asserts at the end pin the sizes both sides rely on.

#include <cstdint>

#include "win/types.h"

// ---- Basic types -------------------------------------------------------------

typedef char TW_INT8;
typedef int16_t TW_INT16;
typedef int32_t TW_INT32;
typedef uint8_t TW_UINT8;
typedef uint16_t TW_UINT16;
typedef uint32_t TW_UINT32;
typedef uint16_t TW_BOOL;
typedef HANDLE TW_HANDLE;
typedef void* TW_MEMREF;

// Strings hold their length plus a terminating zero, padded to an even size.
typedef char TW_STR32[34];
typedef char TW_STR64[66];
typedef char TW_STR128[130];
typedef char TW_STR255[256];

// ---- Data groups -------------------------------------------------------------

#define DG_CONTROL 0x0001u
#define DG_IMAGE 0x0002u
#define DG_AUDIO 0x0004u

// ---- Data argument types -----------------------------------------------------

#define DAT_NULL 0x0000u
#define DAT_CAPABILITY 0x0001u
#define DAT_EVENT 0x0002u
#define DAT_IDENTITY 0x0003u
#define DAT_PARENT 0x0004u
#define DAT_PENDINGXFERS 0x0005u
#define DAT_SETUPMEMXFER 0x0006u
#define DAT_SETUPFILEXFER 0x0007u
#define DAT_STATUS 0x0008u
#define DAT_USERINTERFACE 0x0009u
#define DAT_XFERGROUP 0x000Au
#define DAT_TWUNKIDENTITY 0x000Bu
#define DAT_CUSTOMDSDATA 0x000Cu
#define DAT_DEVICEEVENT 0x000Du
#define DAT_FILESYSTEM 0x000Eu
#define DAT_PASSTHRU 0x000Fu
#define DAT_CALLBACK 0x0010u
#define DAT_IMAGEINFO 0x0101u
#define DAT_IMAGELAYOUT 0x0102u
#define DAT_IMAGEMEMXFER 0x0103u
#define DAT_IMAGENATIVEXFER 0x0104u
#define DAT_IMAGEFILEXFER 0x0105u
#define DAT_CIECOLOR 0x0106u
#define DAT_GRAYRESPONSE 0x0107u
#define DAT_RGBRESPONSE 0x0108u
#define DAT_JPEGCOMPRESSION 0x0109u
#define DAT_PALETTE8 0x010Au
#define DAT_EXTIMAGEINFO 0x010Bu
#define DAT_CUSTOMBASE 0x8000u

// ---- Messages ----------------------------------------------------------------

#define MSG_NULL 0x0000u
#define MSG_GET 0x0001u
#define MSG_GETCURRENT 0x0002u
#define MSG_GETDEFAULT 0x0003u
#define MSG_GETFIRST 0x0004u
#define MSG_GETNEXT 0x0005u
#define MSG_SET 0x0006u
#define MSG_RESET 0x0007u
#define MSG_QUERYSUPPORT 0x0008u
#define MSG_XFERREADY 0x0101u
#define MSG_CLOSEDSREQ 0x0102u
#define MSG_CLOSEDSOK 0x0103u
#define MSG_DEVICEEVENT 0x0104u
#define MSG_CHECKSTATUS 0x0201u
#define MSG_OPENDSM 0x0301u
#define MSG_CLOSEDSM 0x0302u
#define MSG_OPENDS 0x0401u
#define MSG_CLOSEDS 0x0402u
#define MSG_USERSELECT 0x0403u
#define MSG_DISABLEDS 0x0501u
#define MSG_ENABLEDS 0x0502u
#define MSG_ENABLEDSUIONLY 0x0503u
#define MSG_PROCESSEVENT 0x0601u
#define MSG_ENDXFER 0x0701u
#define MSG_STOPFEEDER 0x0702u
#define MSG_REGISTER_CALLBACK 0x0902u
#define MSG_CUSTOMBASE 0x8000u

// ---- Return codes ------------------------------------------------------------

#define TWRC_SUCCESS 0u
#define TWRC_FAILURE 1u
#define TWRC_CHECKSTATUS 2u
#define TWRC_CANCEL 3u
#define TWRC_DSEVENT 4u
#define TWRC_NOTDSEVENT 5u
#define TWRC_XFERDONE 6u
#define TWRC_ENDOFLIST 7u
#define TWRC_INFONOTSUPPORTED 8u
#define TWRC_DATANOTAVAILABLE 9u

// ---- Condition codes ---------------------------------------------------------

#define TWCC_SUCCESS 0u
#define TWCC_BUMMER 1u
#define TWCC_LOWMEMORY 2u
#define TWCC_NODS 3u
#define TWCC_MAXCONNECTIONS 4u
#define TWCC_OPERATIONERROR 5u
#define TWCC_BADCAP 6u
#define TWCC_BADPROTOCOL 9u
#define TWCC_BADVALUE 10u
#define TWCC_SEQERROR 11u
#define TWCC_BADDEST 12u
#define TWCC_CAPUNSUPPORTED 13u
#define TWCC_CAPBADOPERATION 14u
#define TWCC_CAPSEQERROR 15u
#define TWCC_DENIED 16u
#define TWCC_FILEEXISTS 17u
#define TWCC_FILENOTFOUND 18u
#define TWCC_NOTEMPTY 19u
#define TWCC_PAPERJAM 20u
#define TWCC_PAPERDOUBLEFEED 21u
#define TWCC_FILEWRITEERROR 22u
#define TWCC_CHECKDEVICEONLINE 23u

// ---- Container types ---------------------------------------------------------

#define TWON_ARRAY 3u
#define TWON_ENUMERATION 4u
#define TWON_ONEVALUE 5u
#define TWON_RANGE 6u
#define TWON_DONTCARE8 0xFFu
#define TWON_DONTCARE16 0xFFFFu
#define TWON_DONTCARE32 0xFFFFFFFFu

// ---- Item types --------------------------------------------------------------

#define TWTY_INT8 0x0000u
#define TWTY_INT16 0x0001u
#define TWTY_INT32 0x0002u
#define TWTY_UINT8 0x0003u
#define TWTY_UINT16 0x0004u
#define TWTY_UINT32 0x0005u
#define TWTY_BOOL 0x0006u
#define TWTY_FIX32 0x0007u
#define TWTY_FRAME 0x0008u
#define TWTY_STR32 0x0009u
#define TWTY_STR64 0x000Au
#define TWTY_STR128 0x000Bu
#define TWTY_STR255 0x000Cu

// ---- Capabilities ------------------------------------------------------------

#define CAP_CUSTOMBASE 0x8000u
#define CAP_XFERCOUNT 0x0001u
#define ICAP_COMPRESSION 0x0100u
#define ICAP_PIXELTYPE 0x0101u
#define ICAP_UNITS 0x0102u
#define ICAP_XFERMECH 0x0103u
#define CAP_AUTHOR 0x1000u
#define CAP_CAPTION 0x1001u
#define CAP_FEEDERENABLED 0x1002u
#define CAP_FEEDERLOADED 0x1003u
#define CAP_TIMEDATE 0x1004u
#define CAP_SUPPORTEDCAPS 0x1005u
#define CAP_EXTENDEDCAPS 0x1006u
#define CAP_AUTOFEED 0x1007u
#define CAP_CLEARPAGE 0x1008u
#define CAP_FEEDPAGE 0x1009u
#define CAP_REWINDPAGE 0x100Au
#define CAP_INDICATORS 0x100Bu
#define CAP_SUPPORTEDCAPSEXT 0x100Cu
#define CAP_PAPERDETECTABLE 0x100Du
#define CAP_UICONTROLLABLE 0x100Eu
#define CAP_DEVICEONLINE 0x100Fu
#define CAP_AUTOSCAN 0x1010u
#define CAP_THUMBNAILSENABLED 0x1011u
#define CAP_DUPLEX 0x1012u
#define CAP_DUPLEXENABLED 0x1013u
#define CAP_ENABLEDSUIONLY 0x1014u
#define CAP_CUSTOMDSDATA 0x1015u
#define CAP_ENDORSER 0x1016u
#define CAP_JOBCONTROL 0x1017u
#define CAP_ALARMS 0x1018u
#define CAP_ALARMVOLUME 0x1019u
#define CAP_AUTOMATICCAPTURE 0x101Au
#define CAP_TIMEBEFOREFIRSTCAPTURE 0x101Bu
#define CAP_TIMEBETWEENCAPTURES 0x101Cu
#define CAP_CLEARBUFFERS 0x101Du
#define CAP_MAXBATCHBUFFERS 0x101Eu
#define CAP_DEVICETIMEDATE 0x101Fu
#define CAP_POWERSUPPLY 0x1020u
#define CAP_CAMERAPREVIEWUI 0x1021u
#define CAP_DEVICEEVENT 0x1022u
#define CAP_SERIALNUMBER 0x1024u
#define CAP_PRINTER 0x1026u
#define CAP_PRINTERENABLED 0x1027u
#define CAP_PRINTERINDEX 0x1028u
#define CAP_PRINTERMODE 0x1029u
#define CAP_PRINTERSTRING 0x102Au
#define CAP_PRINTERSUFFIX 0x102Bu
#define CAP_LANGUAGE 0x102Cu
#define CAP_FEEDERALIGNMENT 0x102Du
#define CAP_FEEDERORDER 0x102Eu
#define CAP_REACQUIREALLOWED 0x1030u
#define CAP_BATTERYMINUTES 0x1032u
#define CAP_BATTERYPERCENTAGE 0x1033u
#define ICAP_AUTOBRIGHT 0x1100u
#define ICAP_BRIGHTNESS 0x1101u
#define ICAP_CONTRAST 0x1103u
#define ICAP_CUSTHALFTONE 0x1104u
#define ICAP_EXPOSURETIME 0x1105u
#define ICAP_FILTER 0x1106u
#define ICAP_FLASHUSED 0x1107u
#define ICAP_GAMMA 0x1108u
#define ICAP_HALFTONES 0x1109u
#define ICAP_HIGHLIGHT 0x110Au
#define ICAP_IMAGEFILEFORMAT 0x110Cu
#define ICAP_LAMPSTATE 0x110Du
#define ICAP_LIGHTSOURCE 0x110Eu
#define ICAP_ORIENTATION 0x1110u
#define ICAP_PHYSICALWIDTH 0x1111u
#define ICAP_PHYSICALHEIGHT 0x1112u
#define ICAP_SHADOW 0x1113u
#define ICAP_FRAMES 0x1114u
#define ICAP_XNATIVERESOLUTION 0x1116u
#define ICAP_YNATIVERESOLUTION 0x1117u
#define ICAP_XRESOLUTION 0x1118u
#define ICAP_YRESOLUTION 0x1119u
#define ICAP_MAXFRAMES 0x111Au
#define ICAP_TILES 0x111Bu
#define ICAP_BITORDER 0x111Cu
#define ICAP_CCITTKFACTOR 0x111Du
#define ICAP_LIGHTPATH 0x111Eu
#define ICAP_PIXELFLAVOR 0x111Fu
#define ICAP_PLANARCHUNKY 0x1120u
#define ICAP_ROTATION 0x1121u
#define ICAP_SUPPORTEDSIZES 0x1122u
#define ICAP_THRESHOLD 0x1123u
#define ICAP_XSCALING 0x1124u
#define ICAP_YSCALING 0x1125u
#define ICAP_BITORDERCODES 0x1126u
#define ICAP_PIXELFLAVORCODES 0x1127u
#define ICAP_JPEGPIXELTYPE 0x1128u
#define ICAP_TIMEFILL 0x112Au
#define ICAP_BITDEPTH 0x112Bu
#define ICAP_BITDEPTHREDUCTION 0x112Cu
#define ICAP_UNDEFINEDIMAGESIZE 0x112Du
#define ICAP_IMAGEDATASET 0x112Eu
#define ICAP_EXTIMAGEINFO 0x112Fu
#define ICAP_MINIMUMHEIGHT 0x1130u
#define ICAP_MINIMUMWIDTH 0x1131u

// ---- Capability values -------------------------------------------------------

// Units (ICAP_UNITS).
#define TWUN_INCHES 0u
#define TWUN_CENTIMETERS 1u
#define TWUN_PICAS 2u
#define TWUN_POINTS 3u
#define TWUN_TWIPS 4u
#define TWUN_PIXELS 5u

// Transfer mechanisms (ICAP_XFERMECH).
#define TWSX_NATIVE 0u
#define TWSX_FILE 1u
#define TWSX_MEMORY 2u

// Pixel flavors (ICAP_PIXELFLAVOR).
#define TWPF_CHOCOLATE 0u
#define TWPF_VANILLA 1u

// Fixed page sizes (ICAP_SUPPORTEDSIZES).
#define TWSS_NONE 0u
#define TWSS_A4LETTER 1u
#define TWSS_B5LETTER 2u
#define TWSS_USLETTER 3u
#define TWSS_USLEGAL 4u
#define TWSS_A5 5u
#define TWSS_B4 6u
#define TWSS_B6 7u
#define TWSS_USLEDGER 9u
#define TWSS_USEXECUTIVE 10u
#define TWSS_A3 11u
#define TWSS_B3 12u
#define TWSS_A6 13u
#define TWSS_C4 14u
#define TWSS_C5 15u
#define TWSS_C6 16u

// Bit order (ICAP_BITORDER).
#define TWBO_LSBFIRST 0u
#define TWBO_MSBFIRST 1u

// Planar or chunky (ICAP_PLANARCHUNKY).
#define TWPC_CHUNKY 0u
#define TWPC_PLANAR 1u

// Pixel types (ICAP_PIXELTYPE).
#define TWPT_BW 0u
#define TWPT_GRAY 1u
#define TWPT_RGB 2u
#define TWPT_PALETTE 3u
#define TWPT_CMY 4u
#define TWPT_CMYK 5u
#define TWPT_YUV 6u
#define TWPT_YUVK 7u
#define TWPT_CIEXYZ 8u

// Compression (ICAP_COMPRESSION).
#define TWCP_NONE 0u
#define TWCP_PACKBITS 1u
#define TWCP_GROUP31D 2u
#define TWCP_GROUP31DEOL 3u
#define TWCP_GROUP32D 4u
#define TWCP_GROUP4 5u
#define TWCP_JPEG 6u
#define TWCP_LZW 7u
#define TWCP_JBIG 8u
#define TWCP_PNG 9u
#define TWCP_RLE4 10u
#define TWCP_RLE8 11u
#define TWCP_BITFIELDS 12u

// File formats (ICAP_IMAGEFILEFORMAT, TW_SETUPFILEXFER).
#define TWFF_TIFF 0u
#define TWFF_PICT 1u
#define TWFF_BMP 2u
#define TWFF_XBM 3u
#define TWFF_JFIF 4u
#define TWFF_FPX 5u
#define TWFF_TIFFMULTI 6u
#define TWFF_PNG 7u
#define TWFF_SPIFF 8u
#define TWFF_EXIF 9u

// Memory flags (TW_MEMORY.Flags).
#define TWMF_APPOWNS 0x0001u
#define TWMF_DSMOWNS 0x0002u
#define TWMF_DSOWNS 0x0004u
#define TWMF_POINTER 0x0008u
#define TWMF_HANDLE 0x0010u

// Languages (TW_VERSION.Language).
#define TWLG_DAN 0u
#define TWLG_DUT 1u
#define TWLG_ENG 2u
#define TWLG_FCF 3u
#define TWLG_FIN 4u
#define TWLG_FRN 5u
#define TWLG_GER 6u
#define TWLG_ICE 7u
#define TWLG_ITN 8u
#define TWLG_NOR 9u
#define TWLG_POR 10u
#define TWLG_SPA 11u
#define TWLG_SWE 12u
#define TWLG_USA 13u

// Countries (TW_VERSION.Country): the international dialling codes.
#define TWCY_USA 1u
#define TWCY_CANADA 2u
#define TWCY_FRANCE 33u
#define TWCY_SPAIN 34u
#define TWCY_ITALY 39u
#define TWCY_SWITZERLAND 41u
#define TWCY_BRITAIN 44u
#define TWCY_DENMARK 45u
#define TWCY_SWEDEN 46u
#define TWCY_NORWAY 47u
#define TWCY_GERMANY 49u
#define TWCY_JAPAN 81u

// ---- Structures --------------------------------------------------------------

#pragma pack(push, 2)

// A fixed-point number: Whole + Frac / 65536.
typedef struct {
  TW_INT16 Whole;
  TW_UINT16 Frac;
} TW_FIX32, *pTW_FIX32;

typedef struct {
  TW_FIX32 Left;
  TW_FIX32 Top;
  TW_FIX32 Right;
  TW_FIX32 Bottom;
} TW_FRAME, *pTW_FRAME;

typedef struct {
  TW_UINT16 MajorNum;
  TW_UINT16 MinorNum;
  TW_UINT16 Language;
  TW_UINT16 Country;
  TW_STR32 Info;
} TW_VERSION, *pTW_VERSION;

// Who an application or a source is. The source manager assigns Id.
typedef struct {
  TW_UINT32 Id;
  TW_VERSION Version;
  TW_UINT16 ProtocolMajor;
  TW_UINT16 ProtocolMinor;
  TW_UINT32 SupportedGroups;
  TW_STR32 Manufacturer;
  TW_STR32 ProductFamily;
  TW_STR32 ProductName;
} TW_IDENTITY, *pTW_IDENTITY;

// hContainer holds one of the containers below in global memory.
typedef struct {
  TW_UINT16 Cap;
  TW_UINT16 ConType;
  TW_HANDLE hContainer;
} TW_CAPABILITY, *pTW_CAPABILITY;

// A 16-bit item sits in the low half of Item.
typedef struct {
  TW_UINT16 ItemType;
  TW_UINT32 Item;
} TW_ONEVALUE, *pTW_ONEVALUE;

typedef struct {
  TW_UINT16 ItemType;
  TW_UINT32 NumItems;
  TW_UINT32 CurrentIndex;
  TW_UINT32 DefaultIndex;
  TW_UINT8 ItemList[1];
} TW_ENUMERATION, *pTW_ENUMERATION;

typedef struct {
  TW_UINT16 ItemType;
  TW_UINT32 MinValue;
  TW_UINT32 MaxValue;
  TW_UINT32 StepSize;
  TW_UINT32 DefaultValue;
  TW_UINT32 CurrentValue;
} TW_RANGE, *pTW_RANGE;

typedef struct {
  TW_UINT16 ItemType;
  TW_UINT32 NumItems;
  TW_UINT8 ItemList[1];
} TW_ARRAY, *pTW_ARRAY;

// The head of an enumeration or an array, before its items.
#define TW_ENUMERATION_HEAD_SIZE 14u
#define TW_ARRAY_HEAD_SIZE 6u

typedef struct {
  TW_UINT16 ConditionCode;
  TW_UINT16 Reserved;
} TW_STATUS, *pTW_STATUS;

// pEvent points at the application's window message.
typedef struct {
  TW_MEMREF pEvent;
  TW_UINT16 TWMessage;
} TW_EVENT, *pTW_EVENT;

typedef struct {
  TW_BOOL ShowUI;
  TW_BOOL ModalUI;
  TW_HANDLE hParent;
} TW_USERINTERFACE, *pTW_USERINTERFACE;

typedef struct {
  TW_UINT16 Count;
  TW_UINT32 Reserved;
} TW_PENDINGXFERS, *pTW_PENDINGXFERS;

typedef struct {
  TW_UINT32 MinBufSize;
  TW_UINT32 MaxBufSize;
  TW_UINT32 Preferred;
} TW_SETUPMEMXFER, *pTW_SETUPMEMXFER;

typedef struct {
  TW_STR255 FileName;
  TW_UINT16 Format;
  TW_INT16 VRefNum;
} TW_SETUPFILEXFER, *pTW_SETUPFILEXFER;

typedef struct {
  TW_FIX32 XResolution;
  TW_FIX32 YResolution;
  TW_INT32 ImageWidth;
  TW_INT32 ImageLength;
  TW_INT16 SamplesPerPixel;
  TW_INT16 BitsPerSample[8];
  TW_INT16 BitsPerPixel;
  TW_BOOL Planar;
  TW_INT16 PixelType;
  TW_UINT16 Compression;
} TW_IMAGEINFO, *pTW_IMAGEINFO;

typedef struct {
  TW_FRAME Frame;
  TW_UINT32 DocumentNumber;
  TW_UINT32 PageNumber;
  TW_UINT32 FrameNumber;
} TW_IMAGELAYOUT, *pTW_IMAGELAYOUT;

typedef struct {
  TW_UINT32 Flags;
  TW_UINT32 Length;
  TW_MEMREF TheMem;
} TW_MEMORY, *pTW_MEMORY;

typedef struct {
  TW_UINT16 Compression;
  TW_UINT32 BytesPerRow;
  TW_UINT32 Columns;
  TW_UINT32 Rows;
  TW_UINT32 XOffset;
  TW_UINT32 YOffset;
  TW_UINT32 BytesWritten;
  TW_MEMORY Memory;
} TW_IMAGEMEMXFER, *pTW_IMAGEMEMXFER;

// An application's notification procedure (DAT_CALLBACK): the source
// manager calls it with the entry's arguments in place of posting to the
// application's window.
typedef struct {
  TW_MEMREF CallBackProc;
  TW_UINT32 RefCon;
  TW_INT16 Message;
} TW_CALLBACK, *pTW_CALLBACK;

#pragma pack(pop)

// ---- Entry points ------------------------------------------------------------

// The source manager's entry, DSM_Entry, which applications and sources call.
typedef TW_UINT16 (*DSMENTRYPROC)(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT,
                                  TW_UINT16 MSG, TW_MEMREF pData);
// A data source's entry, DS_Entry, which the source manager calls.
typedef TW_UINT16 (*DSENTRYPROC)(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);

// ---- Sizes both sides rely on ------------------------------------------------

static_assert(sizeof(TW_FIX32) == 4);
static_assert(sizeof(TW_FRAME) == 16);
static_assert(sizeof(TW_VERSION) == 42);
static_assert(sizeof(TW_IDENTITY) == 156);
static_assert(sizeof(TW_CAPABILITY) == 8);
static_assert(sizeof(TW_ONEVALUE) == 6);
static_assert(sizeof(TW_RANGE) == 22);
static_assert(offsetof(TW_ENUMERATION, ItemList) == TW_ENUMERATION_HEAD_SIZE);
static_assert(offsetof(TW_ARRAY, ItemList) == TW_ARRAY_HEAD_SIZE);
static_assert(sizeof(TW_STATUS) == 4);
static_assert(sizeof(TW_SETUPFILEXFER) == 260);
static_assert(sizeof(TW_PENDINGXFERS) == 6);
static_assert(sizeof(TW_SETUPMEMXFER) == 12);
static_assert(sizeof(TW_USERINTERFACE) == 8);
static_assert(sizeof(TW_IMAGELAYOUT) == 28);
static_assert(sizeof(TW_IMAGEINFO) == 42);
