// The handle's record and one call's view of the scanner database file.

#include "database.h"

#include <cstdio>
#include <cstring>

#include "ascii_case.h"
#include "win/profile.h"
#include "zcl/profile.h"

namespace tilda {
namespace {

// Indexed by the numeric value of Field, so the order must follow that enum: kLoaderType is 4 and
// picks "Type". A new Field needs its key at the same position here and one more slot in the inner
// array of texts_.
constexpr std::array<const char*, 6> kFieldKeys{"BasaltMake", "MakeDesc", "BasaltModel", "ModelDesc", "Type", "Model"};

// "SCANNER1" to "SCANNER75", made once.
struct SectionNames {
  std::array<std::array<char, 12>, kSectionCount> names{};
  SectionNames() {
    for (int n = 1; n <= kSectionCount; ++n) {
      // Section numbers start at 1 and slots at 0, so "SCANNER75" lands in slot 74. Its nine
      // characters and the NUL fit the 12 bytes.
      std::snprintf(names[n - 1].data(), names[n - 1].size(), "SCANNER%d", n);
    }
  }
};

}  // namespace

ZERR resolve(TILHandle handle, Database** database) {
  auto* record = zwin::resolve<Database>(handle, ZWIN_KIND_TILHANDLE);
  // The tag is four bytes without a NUL, hence memcmp and not a string compare. TIL_Destroy wipes
  // the tag, so a record it has finished with no longer matches.
  if (record == nullptr || std::memcmp(record->tag, kTag, sizeof kTag) != 0) return ZERR_BAD_HANDLE;
  *database = record;
  return ZERR_OK;
}

// The file is checked where and as the reads of it find it: in a profile
// read batch that is one look at the disk for every call of the batch.
ZERR open(TILHandle handle, const Database** database) {
  Database* record = nullptr;
  if (ZERR status = resolve(handle, &record)) return status;
  // *database is set only once both checks have passed, so on any error the caller's pointer keeps
  // its old value.
  if (!zwin::ProfileFileReadable(record->path)) return ZERR_FILE_NOT_FOUND;
  *database = record;
  return ZERR_OK;
}

const char* ScannerFile::section(int n) {
  static const SectionNames kNames;
  // The table is built on the first call and lives until the program ends, so the pointers may be
  // kept. An n outside 1 to 75 would index past it.
  return kNames.names[static_cast<size_t>(n - 1)].data();
}

LONG ScannerFile::number(int n, const char* key) const {
  INT value = kNoNumber;
  // The status is dropped and -1 serves as start value and default, so callers cannot tell a
  // missing key from a stored -1.
  ZCLGetProfileInt(section(n), key, kNoNumber, &value, path_);
  return value;
}

ZERR ScannerFile::read(int n, const char* key, LPSTR buffer, INT size) const {
  return ZCLGetProfileString(section(n), key, "", buffer, static_cast<DWORD>(size), path_);
}

LONG ScannerFile::make_id(int n) {
  auto& slot = makeIds_[static_cast<size_t>(n - 1)];
  // A missing id is kept as -1 too: the optional, not the number, tells whether the key has been
  // read.
  if (!slot) slot = number(n, "BasaltMakeId");
  return *slot;
}

LONG ScannerFile::model_id(int n) {
  auto& slot = modelIds_[static_cast<size_t>(n - 1)];
  if (!slot) slot = number(n, "BasaltModelId");
  return *slot;
}

ZERR ScannerFile::text(int n, Field field, std::string_view* out) {
  const auto index = static_cast<size_t>(field);
  auto& slot = texts_[static_cast<size_t>(n - 1)][index];
  if (!slot) {
    // One byte beyond the longest text: a text of kTextMax characters is
    // whole, a longer one is cut.
    char buffer[kTextMax + 2];
    if (ZERR status = read(n, kFieldKeys[index], buffer, sizeof buffer)) return status;
    if (strnlen(buffer, sizeof buffer) > kTextMax) return ZERR_BUFFER_SMALL;
    // The view handed out points into this string. A filled slot is not written again, so the view
    // holds for as long as the ScannerFile lives, and no longer.
    slot.emplace(buffer);
  }
  *out = *slot;
  return ZERR_OK;
}

int ScannerFile::find_make(LONG makeId) {
  for (int n = 1; n <= kSectionCount; ++n) {
    // Sections without an id count as -1, so makeId must be 0 or more; -1 would match the first
    // section that lacks one.
    if (make_id(n) == makeId) return n;
  }
  return 0;
}

int ScannerFile::find_model(LONG makeId, LONG modelId) {
  for (int n = 1; n <= kSectionCount; ++n) {
    if (make_id(n) == makeId && model_id(n) == modelId) return n;
  }
  return 0;
}

ZERR ScannerFile::find_text(Field field, std::string_view text, LONG makeId, int* found) {
  *found = 0;
  for (int n = 1; n <= kSectionCount; ++n) {
    const LONG id = make_id(n);
    // Skipping ahead of the text read also keeps an overlong text in a section that cannot match
    // from failing the whole search.
    if (id == kNoNumber || (makeId >= 0 && id != makeId)) continue;
    std::string_view value;
    if (ZERR status = this->text(n, field, &value)) return status;
    if (zv::equal_ignore_case(value, text)) {
      *found = n;
      return ZERR_OK;
    }
  }
  return ZERR_OK;
}

ZERR ScannerFile::matches(int n, Field first, std::string_view firstText, Field second,
                          std::string_view secondText, bool* match) {
  *match = false;
  if (make_id(n) == kNoNumber) return ZERR_OK;
  std::string_view value;
  if (ZERR status = text(n, first, &value)) return status;
  if (!zv::equal_ignore_case(value, firstText)) return ZERR_OK;
  if (ZERR status = text(n, second, &value)) return status;
  *match = zv::equal_ignore_case(value, secondText);
  return ZERR_OK;
}

int ScannerFile::walk_end() {
  // With ids in sections 1 to 3 and none in 4 the result is 4, and sections after that gap stay
  // out of the walk even if they have ids.
  int n = 1;
  while (n <= kSectionCount && make_id(n) != kNoNumber) ++n;
  return n;
}

ZERR check_buffer(LPCSTR buffer, INT size, const void* out) {
  if (buffer == nullptr || out == nullptr) return ZERR_BAD_POINTER;
  if (size < 1) return ZERR_PARAM_SIZE;
  return ZERR_OK;
}

INT bounded_length(LPCSTR text, INT size) {
  // The bound matters because callers also measure buffers that no section was read into, which
  // may hold the caller's own bytes without a NUL.
  return size > 0 ? static_cast<INT>(strnlen(text, static_cast<size_t>(size))) : 0;
}

ZERR deliver_list(const std::string& list, INT count, LPSTR buffer, INT size, INT* length, INT* countOut) {
  // The texts with their NULs, then the closing NUL.
  const size_t total = list.size() + 1;
  // Needs size >= 1 from the caller, as a negative size would turn into a huge size_t and pass.
  // The texts "A" and "BC" take 5 bytes with their NULs, so total is 6.
  if (total > static_cast<size_t>(size)) return ZERR_BUFFER_SMALL;
  std::memcpy(buffer, list.data(), list.size());
  buffer[list.size()] = '\0';
  *length = static_cast<INT>(total);
  *countOut = count;
  return ZERR_OK;
}

}  // namespace tilda
