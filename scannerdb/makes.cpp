// Scanner makes: their ids, names and descriptions.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "database.h"

using namespace tilda;

namespace {

// Room of the make names TIL_GetMakeIds sorts, NULs included.
constexpr size_t kNamePool = 256;

// Sorts by byte value with a gap halving from half the count, as the
// database has always ordered its makes (equal names keep no fixed order).
void shell_sort(std::vector<std::string_view>& names) {
  // Five names are sorted with gaps 2 and 1. The last pass always has gap 1, a plain insertion
  // sort, and that is what guarantees the final order.
  for (size_t gap = names.size() / 2; gap > 0; gap /= 2) {
    for (size_t i = gap; i < names.size(); ++i) {
      // j >= gap is tested first because j - gap would wrap around below zero. Bytes are compared
      // as they are, so "Zeta" comes before "alpha".
      for (size_t j = i; j >= gap && names[j - gap].compare(names[j]) > 0; j -= gap) {
        std::swap(names[j - gap], names[j]);
      }
    }
  }
}

// A text of the first section of a make into the caller's buffer.
ZERR make_text(TILHandle handle, LONG makeId, const char* key, LPSTR buffer, INT size) {
  const Database* database = nullptr;
  if (ZERR status = open(handle, &database)) return status;
  ScannerFile file(*database);
  // Several sections may share a make id, one for each model; the lowest-numbered one supplies the
  // text.
  const int n = file.find_make(makeId);
  if (n == 0) return kNotFoundId;
  return file.read(n, key, buffer, size);
}

ZERR make_id_by(TILHandle handle, Field field, LPCSTR text, LONG* makeId) {
  if (text == nullptr || makeId == nullptr) return ZERR_BAD_POINTER;
  const Database* database = nullptr;
  if (ZERR status = open(handle, &database)) return status;
  ScannerFile file(*database);
  int n = 0;
  // A makeId of -1 turns the make filter off, so all sections with a make id are candidates.
  if (ZERR status = file.find_text(field, text, -1, &n)) return status;
  if (n == 0) return kNotFoundValue;
  *makeId = file.make_id(n);
  return ZERR_OK;
}

}  // namespace

ZERR WINAPI TIL_GetMakeIds(TILHandle handle, LONG* ids, INT capacity, INT* count) {
  if (ids == nullptr || count == nullptr) return ZERR_BAD_POINTER;
  const Database* database = nullptr;
  if (ZERR status = open(handle, &database)) return status;
  ScannerFile file(*database);

  // Each distinct id with the name of its first section.
  std::vector<LONG> seen;
  std::vector<std::string_view> names;
  size_t pool = 0;
  // Only the unbroken run of sections from 1 is listed, so each id seen below is a real one and
  // not kNoNumber.
  const int end = file.walk_end();
  for (int n = 1; n < end; ++n) {
    const LONG id = file.make_id(n);
    // Later sections of a known make are skipped before their name is read, so they add nothing to
    // the pool either.
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    std::string_view name;
    if (ZERR status = file.text(n, Field::kMake, &name)) return status;
    pool += name.size() + 1;
    // The pool counts each name with its NUL. Sixteen names of 15 characters make exactly 256 and
    // pass; one more name fails the call.
    if (pool > kNamePool) return ZERR_BUFFER_SMALL;
    names.push_back(name);
  }
  // A negative capacity counts as 0. The test comes before the first write to ids, so an array
  // that is too small is left untouched.
  if (names.size() > static_cast<size_t>(std::max(capacity, 0))) return ZERR_BUFFER_SMALL;

  shell_sort(names);
  for (size_t i = 0; i < names.size(); ++i) {
    int n = 0;
    // Sorting moved only the names, so each id is looked up again by name. The views in names
    // point into file, which therefore has to outlive this loop.
    if (ZERR status = file.find_text(Field::kMake, names[i], -1, &n)) return status;
    ids[i] = file.make_id(n);
  }
  *count = static_cast<INT>(names.size());
  return ZERR_OK;
}

ZERR WINAPI TIL_GetMakeDescriptions(TILHandle handle, LPSTR buffer, INT size, INT* length, INT* count) {
  if (buffer == nullptr || length == nullptr || count == nullptr) return ZERR_BAD_POINTER;
  if (size < 1) return ZERR_PARAM_SIZE;
  const Database* database = nullptr;
  if (ZERR status = open(handle, &database)) return status;
  ScannerFile file(*database);

  std::string list;
  std::vector<std::string_view> kept;
  // Unlike TIL_GetMakeIds this goes through all 75 sections, so a gap does not end the list and a
  // section without a make id still contributes its description.
  for (int n = 1; n <= kSectionCount; ++n) {
    std::string_view description;
    if (ZERR status = file.text(n, Field::kMakeDesc, &description)) return status;
    // A missing key reads as an empty text. Both that and the literal "Null" stand for no
    // description and are left out of the list and the count.
    if (description.empty() || description == "Null") continue;
    // Duplicates are found by exact compare, so two spellings that differ only in case are both
    // listed.
    if (std::find(kept.begin(), kept.end(), description) != kept.end()) continue;
    kept.push_back(description);
    list.append(description).push_back('\0');
  }
  return deliver_list(list, static_cast<INT>(kept.size()), buffer, size, length, count);
}

ZERR WINAPI TIL_GetMakeName(TILHandle handle, LONG makeId, LPSTR buffer, INT size, INT* length) {
  if (ZERR status = check_buffer(buffer, size, length)) return status;
  // A negative id has to stop here: find_make would take -1 for the first section that has no make
  // id.
  if (makeId < 0) return kNotFoundId;
  if (ZERR status = make_text(handle, makeId, "BasaltMake", buffer, size)) return status;
  *length = bounded_length(buffer, size) + 1;
  return ZERR_OK;
}

ZERR WINAPI TIL_GetMakeDescription(TILHandle handle, LONG makeId, LPSTR buffer, INT size, INT* counter) {
  if (ZERR status = check_buffer(buffer, size, counter)) return status;
  if (makeId < 0) return kNotFoundId;
  if (ZERR status = make_text(handle, makeId, "MakeDesc", buffer, size)) return status;
  // Adds one to what the caller passed in, so *counter must be initialised before the call. It
  // stays unchanged on failure.
  ++*counter;
  return ZERR_OK;
}

ZERR WINAPI TIL_GetMakeIdFromName(TILHandle handle, LPCSTR name, LONG* makeId) {
  return make_id_by(handle, Field::kMake, name, makeId);
}

ZERR WINAPI TIL_GetMakeIdFromDescription(TILHandle handle, LPCSTR description, LONG* makeId) {
  return make_id_by(handle, Field::kMakeDesc, description, makeId);
}
