// Scanner database handles: a small heap block naming the database file.

#include <cstring>
#include <string_view>

#include "database.h"
#include "zcl/memory.h"

using namespace tilda;

ZERR WINAPI TIL_Create(TILHandle* handle) {
  if (handle == nullptr) return ZERR_BAD_POINTER;
  *handle = 0;
  ZERR status = ZERR_OK;
  // Zeroed memory leaves the path empty until TIL_SetDriverPath fills it in.
  auto* record = static_cast<Database*>(ZCLAlloc(sizeof(Database), ZCL_ALLOC_ZEROINIT, &status));
  if (record == nullptr) return status;
  std::memcpy(record->tag, kTag, sizeof kTag);
  const TILHandle token = zwin_handle_register(ZWIN_KIND_TILHANDLE, record);
  if (token == 0) {
    // The record has no owner yet when registration fails, so it is freed here.
    ZCLFree(record);
    return ZERR_NO_MEMORY;
  }
  *handle = token;
  return ZERR_OK;
}

ZERR WINAPI TIL_Destroy(TILHandle handle) {
  Database* record = nullptr;
  if (ZERR status = resolve(handle, &record)) return status;
  // The token goes first, so that it no longer leads to the record while the tag is wiped and the
  // block is freed.
  zwin_handle_unregister(handle, ZWIN_KIND_TILHANDLE);
  std::memset(record->tag, 0, sizeof record->tag);
  ZCLFree(record);
  return ZERR_OK;
}

ZERR WINAPI TIL_SetDriverPath(TILHandle handle, LPCSTR directory) {
  if (directory == nullptr) return ZERR_BAD_POINTER;
  Database* record = nullptr;
  if (ZERR status = resolve(handle, &record)) return status;
  constexpr std::string_view kFile = "\\" TIL_DATABASE_FILE;
  const size_t length = strnlen(directory, kPathMax + 1);
  // Since strnlen stops at 256, an overlong directory is refused here without being read to its
  // end. A total of exactly 255 still fits, with the NUL in the last byte of path. On refusal the
  // old path stays in place.
  if (length + kFile.size() > kPathMax) return ZERR_PARAM_SIZE;
  std::memcpy(record->path, directory, length);
  std::memcpy(record->path + length, kFile.data(), kFile.size());
  record->path[length + kFile.size()] = '\0';
  return ZERR_OK;
}
