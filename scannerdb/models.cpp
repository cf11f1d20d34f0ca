// Scanner models of a make: their ids, names and descriptions.

#include <algorithm>
#include <string>
#include <vector>

#include "database.h"

using namespace tilda;

namespace {

// A text of the first section with both ids into the caller's buffer.
ZERR model_text(TILHandle handle, LONG makeId, LONG modelId, const char* key, LPSTR buffer, INT size,
                INT* length, INT extra) {
  // Arguments are tested before the handle is opened, so the first fault in this order decides the
  // status: buffer, ids, handle, section. *length is written after a successful read, so a failing
  // call leaves it as it was.
  if (ZERR status = check_buffer(buffer, size, length)) return status;
  if (makeId < 0 || modelId < 0) return kNotFoundId;
  const Database* database = nullptr;
  if (ZERR status = open(handle, &database)) return status;
  ScannerFile file(*database);
  const int n = file.find_model(makeId, modelId);
  if (n == 0) return kNotFoundId;
  if (ZERR status = file.read(n, key, buffer, size)) return status;
  *length = bounded_length(buffer, size) + extra;
  return ZERR_OK;
}

// A number of the first section of the make whose field matches text.
// noMatch when the make has sections but none matches, noMake when it has
// none.
ZERR model_number_by(TILHandle handle, LONG makeId, Field field, LPCSTR text, const char* key, LONG* out,
                     ZERR noMatch, ZERR noMake) {
  // Nothing is written to out until a section has matched, so on failure the caller's number keeps
  // its value.
  if (text == nullptr || out == nullptr) return ZERR_BAD_POINTER;
  if (makeId < 0) return kNotFoundId;
  const Database* database = nullptr;
  if (ZERR status = open(handle, &database)) return status;
  ScannerFile file(*database);
  int n = 0;
  if (ZERR status = file.find_text(field, text, makeId, &n)) return status;
  // A second search by make alone picks the status: noMatch if the make has a section whose text
  // differs, noMake if it has none. The callers choose which codes these are.
  if (n == 0) return file.find_make(makeId) != 0 ? noMatch : noMake;
  *out = file.number(n, key);
  return ZERR_OK;
}

}  // namespace

// Ids are collected first and copied once they are known to fit, so ZERR_BUFFER_SMALL leaves both
// ids and count untouched. A make without sections gives ZERR_OK and a count of 0.
ZERR WINAPI TIL_GetModelIds(TILHandle handle, LONG makeId, LONG* ids, INT capacity, INT* count) {
  if (ids == nullptr || count == nullptr) return ZERR_BAD_POINTER;
  if (makeId < 0) return kNotFoundId;
  const Database* database = nullptr;
  if (ZERR status = open(handle, &database)) return status;
  ScannerFile file(*database);

  std::vector<LONG> found;
  const int end = file.walk_end();
  for (int n = 1; n < end; ++n) {
    if (file.make_id(n) != makeId) continue;
    std::string_view description;
    if (ZERR status = file.text(n, Field::kMakeDesc, &description)) return status;
    // The make's description is tested here, while TIL_GetModelDescriptions tests the model's own.
    // The two lists can differ in length, so do not pair their entries by position.
    if (description == "Null") continue;
    const LONG modelId = file.model_id(n);
    if (modelId != kNoNumber) found.push_back(modelId);
  }
  // A negative capacity counts as 0, as the cast to size_t would otherwise turn it into a huge
  // number and let the copy run.
  if (found.size() > static_cast<size_t>(std::max(capacity, 0))) return ZERR_BUFFER_SMALL;
  std::copy(found.begin(), found.end(), ids);
  *count = static_cast<INT>(found.size());
  return ZERR_OK;
}

// Each kept text is appended with its own NUL, in section order and with repeats, and deliver_list
// hands the result to the caller.
ZERR WINAPI TIL_GetModelDescriptions(TILHandle handle, LONG makeId, LPSTR buffer, INT size, INT* length,
                                     INT* count) {
  if (buffer == nullptr || length == nullptr || count == nullptr) return ZERR_BAD_POINTER;
  if (size < 1) return ZERR_PARAM_SIZE;
  if (makeId < 0) return kNotFoundId;
  const Database* database = nullptr;
  if (ZERR status = open(handle, &database)) return status;
  ScannerFile file(*database);

  std::string list;
  INT kept = 0;
  const int end = file.walk_end();
  for (int n = 1; n < end; ++n) {
    if (file.make_id(n) != makeId) continue;
    std::string_view description;
    if (ZERR status = file.text(n, Field::kModelDesc, &description)) return status;
    if (description.empty() || description == "Null") continue;
    list.append(description).push_back('\0');
    ++kept;
  }
  return deliver_list(list, kept, buffer, size, length, count);
}

// The length counts the NUL: "BX-6000" gives 8.
ZERR WINAPI TIL_GetModelName(TILHandle handle, LONG makeId, LONG modelId, LPSTR buffer, INT size, INT* length) {
  return model_text(handle, makeId, modelId, "BasaltModel", buffer, size, length, 1);
}

// Unlike the name, the length leaves out the NUL: "BX-6000 Production" gives 18.
ZERR WINAPI TIL_GetModelDescription(TILHandle handle, LONG makeId, LONG modelId, LPSTR buffer, INT size,
                                    INT* length) {
  return model_text(handle, makeId, modelId, "ModelDesc", buffer, size, length, 0);
}

// Names have their own codes for an unknown model and an unknown make, whereas the look-ups below
// use the general not-found ones.
ZERR WINAPI TIL_GetModelIdFromName(TILHandle handle, LONG makeId, LPCSTR name, LONG* modelId) {
  return model_number_by(handle, makeId, Field::kModel, name, "BasaltModelId", modelId, TIL_ERR_UNKNOWN_MODEL,
                         TIL_ERR_UNKNOWN_MAKE);
}

ZERR WINAPI TIL_GetModelIdFromDescription(TILHandle handle, LONG makeId, LPCSTR description, LONG* modelId) {
  return model_number_by(handle, makeId, Field::kModelDesc, description, "BasaltModelId", modelId,
                         kNotFoundValue, kNotFoundId);
}

ZERR WINAPI TIL_GetTypeIdFromName(TILHandle handle, LONG makeId, LPCSTR modelName, LONG* typeId) {
  return model_number_by(handle, makeId, Field::kModel, modelName, "TypeId", typeId, kNotFoundValue, kNotFoundId);
}
