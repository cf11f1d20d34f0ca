#pragma once
// The open database behind a TILHandle, and the view of "BPDRIVER.DAT" that
// one call works on.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tilda310.h"

namespace tilda {

// The handle's record: a heap block of 260 bytes that opens with "LIT." and
// holds the database path.
struct Database {
  char tag[4];
  char path[256];
};
static_assert(sizeof(Database) == 260);

inline constexpr char kTag[4] = {'L', 'I', 'T', '.'};
inline constexpr size_t kPathMax = 255;

// Resolves a handle: -16 for a null or bad one.
ZERR resolve(TILHandle handle, Database** database);

// Resolves a handle and checks that its database file exists: -16, -135.
ZERR open(TILHandle handle, const Database** database);

inline constexpr int kSectionCount = 75;
inline constexpr LONG kNoNumber = -1;
// Longest text of the file that is compared or listed.
inline constexpr size_t kTextMax = 255;

// Text keys of a scanner section that calls compare.
enum class Field { kMake, kMakeDesc, kModel, kModelDesc, kLoaderType, kLoaderModel };

// One call's view of the file. Keys that a walk compares are read once and
// kept for the length of the call, so a call costs one read per key and
// section however often it compares them; nothing outlives the call, so the
// next call sees the file as it is then.
class ScannerFile {
 public:
  explicit ScannerFile(const Database& database) : path_(database.path) {}

  const char* path() const { return path_; }

  // "SCANNER" and n, for n from 1 to 75.
  static const char* section(int n);

  LONG make_id(int n);
  LONG model_id(int n);

  // A text key of section n (at most kTextMax characters, -27 beyond).
  ZERR text(int n, Field field, std::string_view* out);

  // Any number of section n (-1 when missing).
  LONG number(int n, const char* key) const;

  // Any text of section n into the caller's buffer; the status of the read.
  ZERR read(int n, const char* key, LPSTR buffer, INT size) const;

  // The first section with the make id (and the model id), or 0.
  int find_make(LONG makeId);
  int find_model(LONG makeId, LONG modelId);

  // The first section with a make id whose field equals text without regard
  // to case (and, with makeId >= 0, whose make id is makeId), or 0 in *found.
  ZERR find_text(Field field, std::string_view text, LONG makeId, int* found);

  // Whether section n has a make id and both fields equal their texts
  // without regard to case (the second is read only when the first matches).
  ZERR matches(int n, Field first, std::string_view firstText, Field second, std::string_view secondText,
               bool* match);

  // The end of the enumerating walk: the first section without a make id,
  // or kSectionCount + 1.
  int walk_end();

 private:
  const char* path_;
  std::array<std::optional<LONG>, kSectionCount> makeIds_{};
  std::array<std::optional<LONG>, kSectionCount> modelIds_{};
  std::array<std::array<std::optional<std::string>, 6>, kSectionCount> texts_{};
};

// Statuses of the library.
inline constexpr ZERR kNotFoundId = ZERR_BAD_ID;  // -25
inline constexpr ZERR kNotFoundValue = ZERR_BAD_VALUE;  // -26

// A caller's buffer and the out that goes with it: -108 for a null one,
// -32506 for a size below 1.
ZERR check_buffer(LPCSTR buffer, INT size, const void* out);

// Length of a caller's text, never reading past size bytes.
INT bounded_length(LPCSTR text, INT size);

// A list of texts, each with its NUL and the list closed by one more NUL,
// copied to the caller when it fits: -27 (buffer untouched) when not.
ZERR deliver_list(const std::string& list, INT count, LPSTR buffer, INT size, INT* length, INT* countOut);

}  // namespace tilda
