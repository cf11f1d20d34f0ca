// The older interface: calls that open the database of "Zivra200.ini" for
// themselves and answer by list position or by the text shown in a list.

#include <windows.h>

#include <array>
#include <cstring>
#include <string_view>

#include "database.h"
#include "zcl/profile.h"

using namespace tilda;

namespace {

constexpr const char* kMainIniName = "Zivra200.ini";
constexpr const char* kMakesSection = "Scanner Makes";
// Room of the description lists of the older interface.
constexpr INT kListRoom = 512;
// Above the 75 sections a file can have, so TIL_GetMakeIds cannot run out of room in this array.
constexpr INT kMaxMakes = 300;

// A handle of the older interface, destroyed with the call.
class OwnHandle {
 public:
  // TILInitTilda sets the handle to 0 before it does anything else and fills it only on success,
  // so after a failed open the destructor has nothing to destroy.
  ZERR open() { return TILInitTilda(&handle_); }
  TILHandle get() const { return handle_; }
  ~OwnHandle() {
    if (handle_ != 0) TILDestroyTilda(handle_);
  }

 private:
  TILHandle handle_ = 0;
};

// Copies text number `index` of a NUL-separated list, cut to size - 1
// characters. notFound when the list has fewer texts.
ZERR copy_list_item(const char* list, INT count, INT index, LPSTR buffer, INT size, ZERR notFound) {
  if (index < 0 || index >= count) return notFound;
  // Each step passes one text and its NUL: in "A", NUL, "BC", NUL, index 1 moves the pointer by 2
  // bytes to "BC". The check against count keeps the walk inside the list.
  for (INT i = 0; i < index; ++i) list += std::strlen(list) + 1;
  // Callers have to make sure that size is at least 1, since size - 1 becomes unsigned here. With
  // size 3 the text "ABCD" is delivered as "AB".
  const size_t length = std::min(std::strlen(list), static_cast<size_t>(size - 1));
  std::memcpy(buffer, list, length);
  buffer[length] = '\0';
  return ZERR_OK;
}

// Model description number `index` of a make, cut to the caller's buffer.
ZERR model_description_at(TILHandle handle, LONG makeId, INT index, LPSTR buffer, INT size, ZERR notFound) {
  std::array<char, kListRoom> list{};
  INT length = 0;
  INT count = 0;
  if (ZERR status = TIL_GetModelDescriptions(handle, makeId, list.data(), kListRoom, &length, &count)) {
    return status;
  }
  // notFound is passed in because the callers report an index past the end differently:
  // kNotFoundValue from TILGetScanModelByIndex, ZERR_END_OF_FILE from TILGetNthIniItem.
  return copy_list_item(list.data(), count, index, buffer, size, notFound);
}

}  // namespace

ZERR WINAPI TILZivraINIFullPath(LPSTR buffer, INT size) {
  if (buffer == nullptr) return ZERR_NULL;
  if (size < 1) return TIL_ERR_INPUT_TOO_SMALL;
  char directory[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(directory, sizeof directory);
  // On success the length leaves out the NUL. When the directory does not fit, Windows returns the
  // size it needs instead, so a length that reaches the buffer size means the buffer holds no
  // usable path.
  if (length == 0 || length >= sizeof directory) return ZERR_FILE_NOT_FOUND;
  const std::string_view name = kMainIniName;
  const size_t total = length + 1 + name.size();
  // total counts the backslash but not the NUL, hence the extra 1. For "C:\WINDOWS" it is 10 + 1 +
  // 12 = 23, so size must be at least 24.
  if (total + 1 > static_cast<size_t>(size)) return TIL_ERR_INPUT_TOO_SMALL;
  std::memcpy(buffer, directory, length);
  buffer[length] = '\\';
  std::memcpy(buffer + length + 1, name.data(), name.size());
  buffer[total] = '\0';
  return ZERR_OK;
}

ZERR WINAPI TILInitTilda(TILHandle* handle) {
  if (handle == nullptr) return ZERR_BAD_POINTER;
  *handle = 0;
  TILHandle created = 0;
  // The new handle stays in a local until its path is set, so the caller never receives one that
  // is only half set up.
  if (ZERR status = TIL_Create(&created)) return status;
  char mainIni[kPathMax];
  char directory[kPathMax + 1];
  ZERR status = TILZivraINIFullPath(mainIni, sizeof mainIni);
  if (status == ZERR_OK) {
    status = ZCLGetProfileString("Defaults", "Directory", "", directory, sizeof directory, mainIni);
  }
  if (status == ZERR_OK) status = TIL_SetDriverPath(created, directory);
  if (status != ZERR_OK) {
    // Every failure after TIL_Create comes through here, which keeps the record from leaking while
    // *handle remains 0.
    TIL_Destroy(created);
    return status;
  }
  *handle = created;
  return ZERR_OK;
}

ZERR WINAPI TILDestroyTilda(TILHandle handle) { return TIL_Destroy(handle); }

ZERR WINAPI TILGetScanMakeByIndex(INT index, LPSTR buffer, INT size) {
  // There is no separate out to check, so the buffer is passed in its place.
  if (ZERR status = check_buffer(buffer, size, buffer)) return status;
  OwnHandle handle;
  if (ZERR status = handle.open()) return status;
  std::array<char, kListRoom> list{};
  INT length = 0;
  INT count = 0;
  // The whole list must fit kListRoom. If it does not, every index fails with ZERR_BUFFER_SMALL,
  // even one whose text comes early. Positions follow section order here, not the sorted order of
  // TILGetNthIniItem.
  if (ZERR status = TIL_GetMakeDescriptions(handle.get(), list.data(), kListRoom, &length, &count)) return status;
  return copy_list_item(list.data(), count, index, buffer, size, kNotFoundValue);
}

ZERR WINAPI TILGetScanModelByIndex(INT index, LPCSTR makeDescription, LPSTR buffer, INT size) {
  if (makeDescription == nullptr) return ZERR_BAD_POINTER;
  if (ZERR status = check_buffer(buffer, size, buffer)) return status;
  OwnHandle handle;
  if (ZERR status = handle.open()) return status;
  LONG makeId = 0;
  // The description is first turned into an id, and only the models of that make are counted for
  // index.
  if (ZERR status = TIL_GetMakeIdFromDescription(handle.get(), makeDescription, &makeId)) return status;
  return model_description_at(handle.get(), makeId, index, buffer, size, kNotFoundValue);
}

ZERR WINAPI TILStringToIniEntry(LPCSTR section, LPCSTR text, LPSTR buffer, INT size) {
  if (section == nullptr || text == nullptr) return ZERR_BAD_POINTER;
  if (ZERR status = check_buffer(buffer, size, buffer)) return status;
  OwnHandle handle;
  if (ZERR status = handle.open()) return status;
  LONG makeId = 0;
  INT length = 0;
  // This exact, case-sensitive title selects the list of makes. Any other section is taken as a
  // make name, which is then looked up without regard to case.
  if (std::strcmp(section, kMakesSection) == 0) {
    if (ZERR status = TIL_GetMakeIdFromDescription(handle.get(), text, &makeId)) return status;
    return TIL_GetMakeName(handle.get(), makeId, buffer, size, &length);
  }
  if (ZERR status = TIL_GetMakeIdFromName(handle.get(), section, &makeId)) return status;
  LONG modelId = 0;
  // Whatever the reason for the failure, the caller sees kNotFoundValue; the status of this
  // look-up is not passed on.
  if (TIL_GetModelIdFromDescription(handle.get(), makeId, text, &modelId) != ZERR_OK) return kNotFoundValue;
  return TIL_GetModelName(handle.get(), makeId, modelId, buffer, size, &length);
}

ZERR WINAPI TILGetNthIniItem(LPCSTR section, INT n, LPSTR buffer, INT size) {
  if (section == nullptr) return ZERR_BAD_POINTER;
  if (ZERR status = check_buffer(buffer, size, buffer)) return status;
  OwnHandle handle;
  if (ZERR status = handle.open()) return status;
  if (std::strcmp(section, kMakesSection) == 0) {
    std::array<LONG, kMaxMakes> ids{};
    INT count = 0;
    if (ZERR status = TIL_GetMakeIds(handle.get(), ids.data(), kMaxMakes, &count)) return status;
    // n counts from 0, and the first position past the end gives ZERR_END_OF_FILE, so a caller can
    // count up until it sees that status.
    if (n < 0 || n >= count) return ZERR_END_OF_FILE;
    // TIL_GetMakeDescription adds to this counter rather than setting it, so it needs a start
    // value; the result is not used here.
    INT counter = 0;
    return TIL_GetMakeDescription(handle.get(), ids[static_cast<size_t>(n)], buffer, size, &counter);
  }
  LONG makeId = 0;
  if (ZERR status = TIL_GetMakeIdFromName(handle.get(), section, &makeId)) return status;
  return model_description_at(handle.get(), makeId, n, buffer, size, ZERR_END_OF_FILE);
}
