#pragma once
// TILDA310, the scanner database: the makes and models of the supported
// scanners, their names as users see them and as the board loader knows
// them, and the settings that go with each model. Every answer comes from
// "BPDRIVER.DAT" in the driver folder, read on every call, so a change made
// by another program is seen at once.
//
// "BPDRIVER.DAT" holds the sections "SCANNER1" to "SCANNER75" (one model of
// one make each, keys BasaltMakeId, BasaltMake, MakeDesc, BasaltModelId,
// BasaltModel, ModelDesc, Type, Model, TypeId, ModelId, Engines,
// DriverGroup, 2Boards, ScanOption, LoadScript, TorrentSchedulerIni,
// TorrentSchedulerIniSection, ZvrSchedulerIni, ZvrSchedulerIniSection), a
// section per driver group (the DriverGroup value and "1", key CableId), and
// "SCSI MAKE TRANS" and "SCSI MODEL TRANS".
//
// Rules every function shares:
// - Sections are visited from "SCANNER1" up. Look-ups visit all 75 and take
//   the first match; a section without BasaltMakeId never matches. The
//   functions that enumerate stop at the first section without BasaltMakeId.
// - Names and descriptions given by the caller match without regard to
//   case; "Null", "True" and duplicate descriptions compare exactly.
// - Checks, in order unless a function says otherwise: -108 for a null
//   pointer, -32506 for a buffer size below 1, -25 for a negative id, -16 for
//   a bad handle, -135 when the database file does not exist.
// - Texts go into the caller's buffer cut to size - 1 characters with -27
//   ("User data buffer too small"); any status of a read ends the call.
//   Texts of the file that are compared or listed are read up to 255
//   characters (-27 beyond). Numbers missing from the file read as -1.
// - Outs are written only on success, except where a function says so.

#include "win/handles.h"
#include "win/types.h"
#include "zerr.h"

#define TILAPI extern "C" ZWINAPI_EXPORT

// An open scanner database is a token of the handle table of this kind.
typedef HANDLE TILHandle;
#define ZWIN_KIND_TILHANDLE (ZWIN_KIND_LIBRARY_FIRST + 0x20)

// The database file of a driver folder.
#define TIL_DATABASE_FILE "BPDRIVER.DAT"

// Statuses of the scanner database besides those of zerr.h.
#define TIL_ERR_NOT_CAPABLE (-33)         // "Not capable of handling request."
#define TIL_ERR_MISSING_ENTRY (-182)      // "Missing INI entry."
#define TIL_ERR_UNKNOWN_MODEL (-187)      // "Unknown Peripheral Model"
#define TIL_ERR_UNKNOWN_MAKE (-188)       // "Unknown Peripheral Make"
#define TIL_ERR_INPUT_TOO_SMALL (-32397)  // "Input buffer is too small"

// ---- Handle ----

// TIL_Create: a new handle without a database path (every look-up gives -135
// until TIL_SetDriverPath). -108 null out; -9 when memory runs out, with
// *handle set to 0.
TILAPI ZERR WINAPI TIL_Create(TILHandle* handle);

// TIL_Destroy: ends the handle. -16 for a null or bad handle.
TILAPI ZERR WINAPI TIL_Destroy(TILHandle handle);

// TIL_SetDriverPath: the database becomes directory, "\" and "BPDRIVER.DAT".
// -108 null directory; -16 bad handle; -32506 when the path would exceed
// 255 characters (the old path stays).
TILAPI ZERR WINAPI TIL_SetDriverPath(TILHandle handle, LPCSTR directory);

// ---- Makes ----

// TIL_GetMakeIds: the distinct make ids of the enumerating walk, ordered by
// make name (byte order; the name of an id is the BasaltMake of its first
// section, and each sorted name gives the id of the first section bearing
// it in any case). -27 when there are more than capacity ids or their
// names, each with a NUL, exceed 256 bytes.
TILAPI ZERR WINAPI TIL_GetMakeIds(TILHandle handle, LONG* ids, INT capacity, INT* count);

// TIL_GetMakeDescriptions: the distinct MakeDesc texts of all 75 sections
// (not empty, not "Null"), each with its NUL, then one more NUL. *length is
// the bytes used with the final NUL, *count the number of texts. -27 when
// they do not fit size bytes (buffer untouched).
TILAPI ZERR WINAPI TIL_GetMakeDescriptions(TILHandle handle, LPSTR buffer, INT size, INT* length, INT* count);

// TIL_GetMakeName: BasaltMake of the first section of the make; *length is
// the text length + 1. -25 when no section has the id.
TILAPI ZERR WINAPI TIL_GetMakeName(TILHandle handle, LONG makeId, LPSTR buffer, INT size, INT* length);

// TIL_GetMakeDescription: MakeDesc of the first section of the make; adds
// one to *counter on success. -25 when no section has the id.
TILAPI ZERR WINAPI TIL_GetMakeDescription(TILHandle handle, LONG makeId, LPSTR buffer, INT size, INT* counter);

// TIL_GetMakeIdFromName, TIL_GetMakeIdFromDescription: the BasaltMakeId of
// the first section whose BasaltMake (MakeDesc) matches. -26 when none.
TILAPI ZERR WINAPI TIL_GetMakeIdFromName(TILHandle handle, LPCSTR name, LONG* makeId);
TILAPI ZERR WINAPI TIL_GetMakeIdFromDescription(TILHandle handle, LPCSTR description, LONG* makeId);

// ---- Models ----

// TIL_GetModelIds: the BasaltModelId of every section of the make in the
// enumerating walk whose MakeDesc is not "Null" (-1 passed over, no
// de-duplication). -27 when there are more than capacity.
TILAPI ZERR WINAPI TIL_GetModelIds(TILHandle handle, LONG makeId, LONG* ids, INT capacity, INT* count);

// TIL_GetModelDescriptions: the ModelDesc of every section of the make in
// the enumerating walk (not empty, not "Null"), listed as
// TIL_GetMakeDescriptions lists.
TILAPI ZERR WINAPI TIL_GetModelDescriptions(TILHandle handle, LONG makeId, LPSTR buffer, INT size, INT* length,
                                            INT* count);

// TIL_GetModelName: BasaltModel of the first section with both ids; *length
// is the text length + 1. TIL_GetModelDescription: ModelDesc, *length the
// text length. -25 when no section has both ids.
TILAPI ZERR WINAPI TIL_GetModelName(TILHandle handle, LONG makeId, LONG modelId, LPSTR buffer, INT size,
                                    INT* length);
TILAPI ZERR WINAPI TIL_GetModelDescription(TILHandle handle, LONG makeId, LONG modelId, LPSTR buffer, INT size,
                                           INT* length);

// TIL_GetModelIdFromName: BasaltModelId of the first section of the make
// whose BasaltModel matches. -187 when the make has sections but none
// matches, -188 when no section has the make id.
TILAPI ZERR WINAPI TIL_GetModelIdFromName(TILHandle handle, LONG makeId, LPCSTR name, LONG* modelId);

// TIL_GetModelIdFromDescription: the same by ModelDesc; -26 when the make
// has sections but none matches, -25 when no section has the make id.
TILAPI ZERR WINAPI TIL_GetModelIdFromDescription(TILHandle handle, LONG makeId, LPCSTR description,
                                                 LONG* modelId);

// TIL_GetTypeIdFromName: TypeId of the first section of the make whose
// BasaltModel matches; -26 and -25 as TIL_GetModelIdFromDescription.
TILAPI ZERR WINAPI TIL_GetTypeIdFromName(TILHandle handle, LONG makeId, LPCSTR modelName, LONG* typeId);

// ---- Loader names and model settings (first section with both ids; -25
// when there is none) ----

// TIL_GetLoaderMakeAndModel: Model into modelBuffer, then Type into
// typeBuffer. A size below 1 gives -32506 before any other check.
TILAPI ZERR WINAPI TIL_GetLoaderMakeAndModel(TILHandle handle, LONG makeId, LONG modelId, LPSTR typeBuffer,
                                             INT typeSize, LPSTR modelBuffer, INT modelSize);

// TIL_GetLoaderMakeAndModelId: TypeId and ModelId.
TILAPI ZERR WINAPI TIL_GetLoaderMakeAndModelId(TILHandle handle, LONG makeId, LONG modelId, LONG* typeId,
                                               LONG* loaderModelId);

// TIL_GetEngineType: Engines.
TILAPI ZERR WINAPI TIL_GetEngineType(TILHandle handle, LONG makeId, LONG modelId, LONG* engines);

// TIL_GetCableId: CableId of the section named by DriverGroup and "1".
TILAPI ZERR WINAPI TIL_GetCableId(TILHandle handle, LONG makeId, LONG modelId, LONG* cableId);

// TIL_Get2BoardStatus: in the first section whose ModelDesc matches, *flag
// becomes 1 when 2Boards is exactly "True", else 0 (-27 for a 2Boards of 7
// characters or more). No match: 0 with *flag unchanged.
TILAPI ZERR WINAPI TIL_Get2BoardStatus(TILHandle handle, LPCSTR modelDescription, BOOL* flag);

// TIL_GetScanOption, TIL_GetLoadScript: ScanOption (LoadScript) of the
// sections whose BasaltMake and BasaltModel match, read in turn so the last
// decides (a matching section without the key gives the empty text). No
// match leaves the buffer as given. *length is the length of the buffer's
// text (at most size when the caller's text has no NUL).
TILAPI ZERR WINAPI TIL_GetScanOption(TILHandle handle, LPCSTR makeName, LPCSTR modelName, LPSTR buffer, INT size,
                                     INT* length);
TILAPI ZERR WINAPI TIL_GetLoadScript(TILHandle handle, LPCSTR makeName, LPCSTR modelName, LPSTR buffer, INT size,
                                     INT* length);

// TIL_GetScsiMakeName, TIL_GetScsiModelName: the value of the key named by
// the SCSI inquiry text in "SCSI MAKE TRANS" ("SCSI MODEL TRANS"), empty
// when absent; *length is the text length.
TILAPI ZERR WINAPI TIL_GetScsiMakeName(TILHandle handle, LPCSTR scsiText, LPSTR buffer, INT size, INT* length);
TILAPI ZERR WINAPI TIL_GetScsiModelName(TILHandle handle, LPCSTR scsiText, LPSTR buffer, INT size, INT* length);

// TIL_GetSchedulerSettings: in the first section whose Type and Model match
// the loader make and model, which = 1 reads TorrentSchedulerIni and
// TorrentSchedulerIniSection, which = 2 ZvrSchedulerIni and
// ZvrSchedulerIniSection. -108 for a null buffer or length out before the
// handle is checked; -33 for another which; -182 when either value is
// empty. The lengths give the buffers' text lengths, also when no section
// matches (the buffers then as given).
TILAPI ZERR WINAPI TIL_GetSchedulerSettings(TILHandle handle, LPCSTR loaderMake, LPCSTR loaderModel,
                                            LPSTR iniBuffer, INT iniSize, INT* iniLength, LPSTR sectionBuffer,
                                            INT sectionSize, INT* sectionLength, INT which);

// ---- Older interface: each call opens its own database ----

// TILInitTilda: a handle on the database of "Zivra200.ini" [Defaults]
// Directory. The first failing status of its steps is returned, with no
// handle left behind.
TILAPI ZERR WINAPI TILInitTilda(TILHandle* handle);

// TILDestroyTilda: TIL_Destroy.
TILAPI ZERR WINAPI TILDestroyTilda(TILHandle handle);

// TILZivraINIFullPath: the Windows folder, "\" and "Zivra200.ini". -32502
// null buffer; -32397 size below 1 or a path that does not fit; -135 when
// the Windows folder cannot be read.
TILAPI ZERR WINAPI TILZivraINIFullPath(LPSTR buffer, INT size);

// TILGetScanMakeByIndex: make description number index (from 0) of
// TIL_GetMakeDescriptions (listed into 512 bytes), cut to size - 1
// characters. -26 for an index outside the list.
TILAPI ZERR WINAPI TILGetScanMakeByIndex(INT index, LPSTR buffer, INT size);

// TILGetScanModelByIndex: model description number index of the make of
// that description (TIL_GetModelDescriptions into 512 bytes), cut to
// size - 1 characters. -26 for an index outside the list.
TILAPI ZERR WINAPI TILGetScanModelByIndex(INT index, LPCSTR makeDescription, LPSTR buffer, INT size);

// TILStringToIniEntry: the value stored in the INI file for a text shown in
// a list. For the section exactly "Scanner Makes" the text is a make
// description and the buffer receives the make's name; otherwise the
// section is a make name, the text one of its model descriptions and the
// buffer receives the model's name (-26 when the description names no
// model of the make).
TILAPI ZERR WINAPI TILStringToIniEntry(LPCSTR section, LPCSTR text, LPSTR buffer, INT size);

// TILGetNthIniItem: for the section exactly "Scanner Makes", the make
// description of the n-th id of TIL_GetMakeIds (up to 300 ids); otherwise
// the n-th model description of the make named by the section, cut to
// size - 1 characters. -83 when n is negative or beyond the list.
TILAPI ZERR WINAPI TILGetNthIniItem(LPCSTR section, INT n, LPSTR buffer, INT size);
