#pragma once
// FlashLoad.zpm, the firmware load module: its private instance, its
// settings, the firmware description file it reads, the pass-through it
// talks through and its commands.

#include <cstddef>

#include "acb/trnaspi.h"
#include "zcl310.h"
#include "zpm310.h"

namespace flashload {

// Statuses of the module's own.
constexpr ZERR kSequenceError = -110;   // "Sequencing error": no description read
constexpr ZERR kNoLibrary = -31738;     // "Cannot load DLL -- file not found"
constexpr ZERR kNoEntry = -31740;       // "Unable to find required function in DLL"

// Settings the module answers itself (get), and those of its table.
constexpr DWORD kScannerIndex = 1025;   // `dwScannerIndex`
constexpr DWORD kScannerCount = 1026;   // `dwScannerCount`
constexpr DWORD kFileName = 1027;       // `szFWFileName`
constexpr DWORD kFileType = 1028;       // `dwfFWFileType`
constexpr DWORD kScannerName = 1029;    // `szScannerName`
constexpr DWORD kFirmwareVersion = 1030;  // `szCVNFWVer`
constexpr DWORD kStatusText = 1031;     // `szStatusText`
constexpr DWORD kBlocksTotal = 1032;    // `dwBlocksTotal`
constexpr DWORD kBlocksSent = 1033;     // `dwBlocksSent`
constexpr DWORD kScannerModel = 1034;   // `szScannerModel`

// `FlashLoadCommand` ids.
enum FlashLoadCommand : DWORD { kSend = 1, kStopAndRelease = 2, kReset = 3, kOpen = 51, kClose = 52, kInquire = 54 };

// Descriptions are numbered from 1; entry 0 of each table stays empty.
constexpr int kMostDescriptions = 20;
// The description's file kinds, in the order of `dwfFWFileType`'s bits.
enum FileKind { kBootcode, kFirmware, kAsic1, kAsic2, kAsic3, kFileKinds };

constexpr size_t kTextChars = 80, kHelpChars = 256, kPathChars = 260;

// The three entries of TrnAspi the module binds by name.
using PTOpenEntry = LONG(WINAPI*)(LPCSTR);
using PTCloseEntry = LONG(WINAPI*)(LPCSTR);
using PTSendCmdEntry = LONG(WINAPI*)(LPCSTR, TrnAspiRequest*);

// The link to the scanner: kind 1, the board's SCSI pass-through, the only
// kind there is.
struct PassThroughLink {
  DWORD tag;  // 549 while it lives
  DWORD kind;
  HMODULE library;
};
constexpr DWORD kLinkTag = 549;
constexpr DWORD kLinkPassThrough = 1;

struct FlashLoadInstance {
  char tag[4];  // 0x7252534E while the instance lives
  ZCLSETTable hTable;
  DWORD uMaxSettings;
  DWORD dwVersion;
  DWORD uActiveDialog;
  DWORD dwZPMType;
  char szDescription[kTextChars];
  char szVersion[kTextChars];
  char szHelpFile[kHelpChars];
  DWORD dwExecuteTime;
  char szScannerName[kTextChars];
  char szScannerModel[kTextChars];
  char szCVNFWVer[kTextChars];
  char szFWFileName[kPathChars];
  DWORD dwfFWFileType;
  DWORD dwScannerIndex;
  DWORD dwScannerCount;
  PassThroughLink* link;
  BOOL linkOpen;
  DWORD dwBlocksSent;
  BOOL stop;
  char* models[kMostDescriptions];
  char* paths[kFileKinds][kMostDescriptions];
  ZERR lastResult;
  // Kept besides: the model text the last inquiry read (what a firmware
  // image must name), whether a send is running, and a close asked for
  // while it ran.
  char inquiredModel[kTextChars];
  BOOL sending;
  BOOL closeWhenDone;
};

// "NSRr" is the tag 0x7252534E as it lies in memory.
constexpr char kTag[4] = {'N', 'S', 'R', 'r'};

// The table of fourteen entries (settings.cpp).
ZERR build_settings(FlashLoadInstance& self);
// Reset: every default, the entry count, the last result 0.
ZERR reset(FlashLoadInstance& self);

// The description file of [Defaults] Directory (descriptions.cpp).
ZERR read_descriptions(FlashLoadInstance& self);
void free_descriptions(FlashLoadInstance& self);

// The pass-through (pass_through.cpp): open binds "TRNASPI.DLL" and opens
// it; close unbinds; the exchanges carry one packet or one reply.
ZERR open_link(FlashLoadInstance& self);
ZERR close_link(FlashLoadInstance& self);
// Frees the link's record and library reference without closing it.
void drop_link(FlashLoadInstance& self);
ZERR send_packet(const PassThroughLink* link, const BYTE* data, DWORD length);
ZERR read_reply(const PassThroughLink* link, BYTE* buffer, DWORD length);

// The inquiry (inquiry.cpp), command 1 and the block total (send.cpp).
ZERR inquire(FlashLoadInstance& self);
ZERR send_file(FlashLoadInstance& self);
ZERR blocks_total(const FlashLoadInstance& self, DWORD* blocks);

// Gets 1027, 1029 to 1034 (getters.cpp); commands (commands.cpp).
ZERR get(FlashLoadInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size);
ZERR command(FlashLoadInstance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size);

}  // namespace flashload
