#pragma once
// The image-source configuration object ("IMIS"): the sources and engines of
// the main INI file as settings of group 0x100F. Each session owns one.
//
// The record caches what the last get read; every get of a source or engine
// setting reads the INI file again, so changes by other programs are seen at
// once.

#include "win/types.h"
#include "zerr.h"
#include "zrq/source_config.h"

// Statuses of the configuration.
inline constexpr ZERR kZrqBadIndex = ZERR_BAD_INDEX;
inline constexpr ZERR kZrqBadSourceName = -201;  // "Invalid source name"
inline constexpr ZERR kZrqBadSourceType = -202;  // "Invalid source type"
inline constexpr ZERR kZrqNoSource = -203;       // "No source available"
inline constexpr ZERR kZrqMissingEntry = ZERR_MISSING_ENTRY;
inline constexpr ZERR kZrqNoEngine = -32441;     // "No engine available"
inline constexpr ZERR kZrqNotCapable = ZERR_NOT_CAPABLE;
inline constexpr ZERR kZrqNotImplemented = -32511;  // "Feature not implemented"

// The record, its members in the order of the settings; strings are
// NUL-terminated within their arrays.
struct ZVSourceConfig {
  char tag[4];  // "IMIS"
  char szDatabaseFile[255];
  char szEngineToken[255];
  // The source last parsed.
  char szSourceEngineMaster[80];
  char szSourceEngineSlave[80];
  char szSourceScannerMake[40];
  char szSourceScannerModel[40];
  DWORD dwfSourceType;
  BOOL bSourceIsZpm;
  char szSourceSchedIniFile[255];
  char szSourceSchedIniSection[128];
  char szSourceSchedName[255];
  char szEngineZpmName[255];
  char szSourceIniFile[255];
  char szSourceIniSection[128];
  char szSourceEngineToken[80];
  char szSourceEngineDesc[80];
  char szSourceImageZpmName[80];
  DWORD dwfSourceExtType;
  BOOL bSrcHdwrIpConv;
  BOOL bSrcHdwrIpConvCap;
  DWORD dwfSrcHdwrIpConv;
  DWORD dwfSrcPaperSizes;
  BOOL bSrcStgFltAlignEnable;
  DWORD dwfSrcStgFltAlign;
  BOOL bSrcStgFltCmpQuality;
  WORD wSrcStgFltCmpQuality;
  // The engine last looked up.
  char szEngineDesc[80];
  DWORD dwfEngineType;
  BOOL bEngineIsZpm;
  char szSourceDesc[80];
  char szDefaultFont[80];
  char szDefaultDriverDir[255];
  WORD wSourceCount;  // also the engine count
  WORD wSourceDefault;
};

// The four-byte tag of the record.
inline constexpr char kZvSourceConfigTag[4] = {'I', 'M', 'I', 'S'};

// Makes an object: a zero-filled record with its tag and every default, and
// a use of the settings table shared by all objects. -32502 for a null out;
// -9 when memory or handles run out; *object is written only on success.
ZERR ZVSourceConfigCreate(HANDLE* object);

// Releases the object (and, with the last object, the shared table). -16 for
// a null or bad handle.
ZERR ZVSourceConfigDestroy(HANDLE object);

// The record of a live object, or null.
ZVSourceConfig* ZVSourceConfigResolve(HANDLE object);

// Reads setting id of the source or engine `index` into the size-byte
// buffer, after reading again what it depends on. A get of
// ZRQ_SET_szSOURCEMOD deletes source index - 1 (with the settings of its
// BRX module) and writes nothing. The source name at the index equal to the
// count is empty; the counts answer index 0 only.
// -32502 null buffer; -24 size 0 or id 0; -16 bad object; -25 an id of no
// setting; -203 no sources; -32441 no engines; -158 an index beyond the
// list; -202 an unknown Type; -182 an empty ImageSource; -27 a text that
// does not fit; the statuses of the INI reads and of the settings table.
ZERR ZVSourceConfigGet(HANDLE object, DWORD id, LONG index, DWORD size, void* buffer);

// Writes setting id of the source `index`. value is the number (its low
// size bytes) or a pointer to a text, taken up to its NUL or size bytes.
// ZRQ_SET_szSOURCEMOD adds a source named by the text ("||||"), and
// ZRQ_SET_szSOURCEDESC renames source index; ZRQ_SET_wSOURCEDEFAULT makes
// source `value` the default. Edits need a source that exists (-158).
// -24 size 0 or id 0, or a field text that could add a line, section or key
// to the file; -201 such a name, or one already there; -108 a null text;
// -32506 an empty name, or fields too long together; -16 bad object;
// -32511 engine texts; -33 the [Defaults] texts; -11 read-only settings;
// the statuses of the INI reads and writes and of the settings table.
// Nothing is written when a check fails.
ZERR ZVSourceConfigSet(HANDLE object, DWORD id, LONG index, DWORD size, DWORD_PTR value);

// The settings table shared by every object (0 while none exists).
HANDLE ZVSourceConfigTable();
