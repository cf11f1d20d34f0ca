// What the board loader and the scanning session need of a model: its
// loader names and ids, engine type, cable id, board count, scan option,
// load script, SCSI names and scheduler settings.

#include <cstring>
#include <string>

#include "database.h"
#include "zcl/profile.h"

using namespace tilda;

namespace {

// The first section with both ids, for a look-up of its own settings.
ZERR open_model(TILHandle handle, LONG makeId, LONG modelId, const Database** database, int* section) {
  // Missing ids read as -1, so negative arguments would match sections without ids. They are
  // refused before the handle is looked at, so a negative id is reported even when the handle is
  // bad.
  if (makeId < 0 || modelId < 0) return kNotFoundId;
  if (ZERR status = open(handle, database)) return status;
  *section = ScannerFile(**database).find_model(makeId, modelId);
  return *section == 0 ? kNotFoundId : ZERR_OK;
}

// ScanOption or LoadScript of every section whose make and model names
// match: each is read in turn into the buffer, so the last one decides.
ZERR model_key_by_names(TILHandle handle, LPCSTR makeName, LPCSTR modelName, const char* key, LPSTR buffer,
                        INT size, INT* length) {
  if (makeName == nullptr || modelName == nullptr) return ZERR_BAD_POINTER;
  if (ZERR status = check_buffer(buffer, size, length)) return status;
  const Database* database = nullptr;
  if (ZERR status = open(handle, &database)) return status;
  ScannerFile file(*database);
  // No break after a match: with matches in sections 3 and 9, the text of 9 overwrites that of 3.
  // When nothing matches, the buffer keeps the caller's content, and the length is measured on
  // that.
  for (int n = 1; n <= kSectionCount; ++n) {
    bool match = false;
    if (ZERR status = file.matches(n, Field::kMake, makeName, Field::kModel, modelName, &match)) return status;
    if (!match) continue;
    if (ZERR status = file.read(n, key, buffer, size)) return status;
  }
  *length = bounded_length(buffer, size);
  return ZERR_OK;
}

ZERR scsi_name(TILHandle handle, const char* section, LPCSTR scsiText, LPSTR buffer, INT size, INT* length) {
  if (scsiText == nullptr) return ZERR_BAD_POINTER;
  if (ZERR status = check_buffer(buffer, size, length)) return status;
  const Database* database = nullptr;
  if (ZERR status = open(handle, &database)) return status;
  // scsiText is itself the key to read, so no scanner section is searched. The open above supplies
  // the path and reports a file that is not there.
  if (ZERR status = ZCLGetProfileString(section, scsiText, "", buffer, static_cast<DWORD>(size), database->path)) {
    return status;
  }
  *length = bounded_length(buffer, size);
  return ZERR_OK;
}

// The two keys of a scanner section that belong together: one gives the scheduler's ini file, the
// other the section within it.
struct SchedulerKeys {
  const char* ini;
  const char* section;
};
// Indexed by which - 1 in TIL_GetSchedulerSettings, so the order is part of that call's interface:
// 1 is the Torrent pair, 2 the Zvr pair.
constexpr SchedulerKeys kSchedulerKeys[] = {
    {"TorrentSchedulerIni", "TorrentSchedulerIniSection"},
    {"ZvrSchedulerIni", "ZvrSchedulerIniSection"},
};

}  // namespace

ZERR WINAPI TIL_GetLoaderMakeAndModel(TILHandle handle, LONG makeId, LONG modelId, LPSTR typeBuffer, INT typeSize,
                                      LPSTR modelBuffer, INT modelSize) {
  // Sizes are tested before pointers, the reverse of check_buffer, so a call with both wrong gets
  // ZERR_PARAM_SIZE.
  if (typeSize < 1 || modelSize < 1) return ZERR_PARAM_SIZE;
  if (typeBuffer == nullptr || modelBuffer == nullptr) return ZERR_BAD_POINTER;
  const Database* database = nullptr;
  int n = 0;
  if (ZERR status = open_model(handle, makeId, modelId, &database, &n)) return status;
  ScannerFile file(*database);
  // The model is read first, so if the read of "Type" fails, modelBuffer has already been written.
  if (ZERR status = file.read(n, "Model", modelBuffer, modelSize)) return status;
  return file.read(n, "Type", typeBuffer, typeSize);
}

ZERR WINAPI TIL_GetLoaderMakeAndModelId(TILHandle handle, LONG makeId, LONG modelId, LONG* typeId,
                                        LONG* loaderModelId) {
  if (typeId == nullptr || loaderModelId == nullptr) return ZERR_BAD_POINTER;
  const Database* database = nullptr;
  int n = 0;
  // Only the ids decide whether the call fails. Once the section is found, a missing "TypeId" or
  // "ModelId" comes back as -1 with ZERR_OK, and callers have to test for it.
  if (ZERR status = open_model(handle, makeId, modelId, &database, &n)) return status;
  ScannerFile file(*database);
  *typeId = file.number(n, "TypeId");
  *loaderModelId = file.number(n, "ModelId");
  return ZERR_OK;
}

ZERR WINAPI TIL_GetEngineType(TILHandle handle, LONG makeId, LONG modelId, LONG* engines) {
  if (engines == nullptr) return ZERR_BAD_POINTER;
  const Database* database = nullptr;
  int n = 0;
  // As with the loader ids, a section without "Engines" yields -1 and ZERR_OK, not an error.
  if (ZERR status = open_model(handle, makeId, modelId, &database, &n)) return status;
  *engines = ScannerFile(*database).number(n, "Engines");
  return ZERR_OK;
}

ZERR WINAPI TIL_GetCableId(TILHandle handle, LONG makeId, LONG modelId, LONG* cableId) {
  if (cableId == nullptr) return ZERR_BAD_POINTER;
  const Database* database = nullptr;
  int n = 0;
  if (ZERR status = open_model(handle, makeId, modelId, &database, &n)) return status;
  // The group's section is its name followed by "1".
  char group[kTextMax + 2];
  // The read is told one byte less than the array holds. That spare byte is what lets the "1" be
  // appended: 255 characters, the digit and the NUL fill all 257.
  if (ZERR status = ScannerFile(*database).read(n, "DriverGroup", group, kTextMax + 1)) return status;
  // A group "ABC" leads to the section "ABC1".
  std::strcat(group, "1");
  INT value = kNoNumber;
  // The status is not looked at; value starts as -1, which is also the default, so a missing cable
  // id is delivered as -1 with ZERR_OK.
  ZCLGetProfileInt(group, "CableId", kNoNumber, &value, database->path);
  *cableId = value;
  return ZERR_OK;
}

ZERR WINAPI TIL_Get2BoardStatus(TILHandle handle, LPCSTR modelDescription, BOOL* flag) {
  if (modelDescription == nullptr || flag == nullptr) return ZERR_BAD_POINTER;
  const Database* database = nullptr;
  if (ZERR status = open(handle, &database)) return status;
  ScannerFile file(*database);
  int n = 0;
  // The search covers the models of all makes, so when two makes share a description the
  // lowest-numbered section answers.
  if (ZERR status = file.find_text(Field::kModelDesc, modelDescription, -1, &n)) return status;
  // An unknown description is not an error: the call succeeds and *flag keeps the value the caller
  // gave it, so it should be set beforehand.
  if (n == 0) return ZERR_OK;
  char boards[8];
  // Only the exact spelling "True" counts as yes. "TRUE", "1" or a missing key all give FALSE.
  if (ZERR status = file.read(n, "2Boards", boards, sizeof boards)) return status;
  *flag = std::strcmp(boards, "True") == 0 ? TRUE : FALSE;
  return ZERR_OK;
}

ZERR WINAPI TIL_GetScanOption(TILHandle handle, LPCSTR makeName, LPCSTR modelName, LPSTR buffer, INT size,
                              INT* length) {
  return model_key_by_names(handle, makeName, modelName, "ScanOption", buffer, size, length);
}

ZERR WINAPI TIL_GetLoadScript(TILHandle handle, LPCSTR makeName, LPCSTR modelName, LPSTR buffer, INT size,
                              INT* length) {
  return model_key_by_names(handle, makeName, modelName, "LoadScript", buffer, size, length);
}

ZERR WINAPI TIL_GetScsiMakeName(TILHandle handle, LPCSTR scsiText, LPSTR buffer, INT size, INT* length) {
  return scsi_name(handle, "SCSI MAKE TRANS", scsiText, buffer, size, length);
}

ZERR WINAPI TIL_GetScsiModelName(TILHandle handle, LPCSTR scsiText, LPSTR buffer, INT size, INT* length) {
  return scsi_name(handle, "SCSI MODEL TRANS", scsiText, buffer, size, length);
}

ZERR WINAPI TIL_GetSchedulerSettings(TILHandle handle, LPCSTR loaderMake, LPCSTR loaderModel, LPSTR iniBuffer,
                                     INT iniSize, INT* iniLength, LPSTR sectionBuffer, INT sectionSize,
                                     INT* sectionLength, INT which) {
  if (ZERR status = check_buffer(iniBuffer, iniSize, iniLength)) return status;
  if (ZERR status = check_buffer(sectionBuffer, sectionSize, sectionLength)) return status;
  if (loaderMake == nullptr || loaderModel == nullptr) return ZERR_BAD_POINTER;
  Database* record = nullptr;
  // Resolved here on its own so that a bad handle is reported ahead of a bad which, and a bad
  // which ahead of a missing file. The open below resolves the handle again and adds the check of
  // the file.
  if (ZERR status = resolve(handle, &record)) return status;
  // This also guards the table index below, as which - 1 must be 0 or 1.
  if (which != 1 && which != 2) return TIL_ERR_NOT_CAPABLE;
  const Database* database = nullptr;
  if (ZERR status = open(handle, &database)) return status;

  ScannerFile file(*database);
  for (int n = 1; n <= kSectionCount; ++n) {
    bool match = false;
    // The loader names "Type" and "Model" are compared here, not the make and model names that
    // TIL_GetScanOption matches.
    if (ZERR status = file.matches(n, Field::kLoaderType, loaderMake, Field::kLoaderModel, loaderModel, &match)) {
      return status;
    }
    if (!match) continue;
    const SchedulerKeys& keys = kSchedulerKeys[which - 1];
    if (ZERR status = file.read(n, keys.ini, iniBuffer, iniSize)) return status;
    if (ZERR status = file.read(n, keys.section, sectionBuffer, sectionSize)) return status;
    // An entry is usable only with both halves. On this return the buffers have been written, but
    // neither length is set.
    if (iniBuffer[0] == '\0' || sectionBuffer[0] == '\0') return TIL_ERR_MISSING_ENTRY;
    // The first match decides, in contrast to model_key_by_names. If no section matches, the call
    // still returns ZERR_OK, with the lengths measured on the buffers as the caller passed them.
    break;
  }
  *iniLength = bounded_length(iniBuffer, iniSize);
  *sectionLength = bounded_length(sectionBuffer, sectionSize);
  return ZERR_OK;
}
