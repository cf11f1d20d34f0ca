#pragma once
// The main INI file as the image-source configuration reads and writes it:
// the source and engine lists, a source's five fields, the classification of
// a source's own section, the per-source keys and the names and values that
// may be written.

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"
#include "zerr.h"

namespace zrq::sources {

inline constexpr const char* kSourcesSection = "Sources32_200";
inline constexpr const char* kEnginesSection = "Engines32_200";
inline constexpr const char* kDefaultsSection = "Defaults";

// Room of the key lists, as the configuration has always read them.
inline constexpr size_t kSourceListRoom = 1200;
inline constexpr size_t kEngineListRoom = 800;
// Longest [Sources32_200] value.
inline constexpr size_t kSourceValueMax = 255;

// The key names of one section, in file order.
class NameList {
 public:
  // Reads the list; the statuses of the profile read (-27 when it does not
  // fit `room` bytes).
  ZERR read(const char* file, const char* section, size_t room);

  size_t count() const { return names_.size(); }

  // Name `index`: the index equal to the count gives the empty name; -158
  // beyond it or below 0.
  ZERR entry(LONG index, std::string_view* name) const;

  // Name `index` of an entry that exists: -158 unless 0 <= index < count.
  ZERR existing(LONG index, std::string_view* name) const;

  // True when a name equals text without regard to case.
  bool contains(std::string_view text) const;

 private:
  std::string text_;
  std::vector<std::string_view> names_;
};

// The five "|"-separated fields of a source, as stored.
struct SourceFields {
  std::string token;
  std::string master;
  std::string slave;
  std::string make;
  std::string model;
};

// Width of each field in the record, terminator included.
inline constexpr size_t kTokenField = 80;
inline constexpr size_t kEngineField = 80;
inline constexpr size_t kScannerField = 40;

// Splits a value at "|": missing fields are empty, text after a fifth "|" is
// dropped, each field is cut to its width.
SourceFields split_fields(std::string_view value);

// The value of the fields joined by "|"; -32506 when it is longer than
// kSourceValueMax characters.
ZERR join_fields(const SourceFields& fields, std::string* value);

// What the source's own section (named by its engine token) says.
struct Classification {
  DWORD type = 0;     // 0x100 scan, 0x400 disk, plus 0x1000 for a module
  BOOL isZpm = FALSE;
  DWORD extType = 0;  // 1 TRN board, 2 ACB board, 4 module
  std::string imageSource;
};

// Classifies a token's section. An empty token is a disk source on the
// board. -202 for a Type other than "Source-Scan" and "Source-Disk"; -182
// for an empty ImageSource; the statuses of the reads.
ZERR classify(const char* file, std::string_view token, Classification* out);

// Reads a key (at most `max` characters) into text; the statuses of the
// profile read.
ZERR read_text(const char* file, const std::string& section, const char* key, size_t max, std::string* text);

// The section of a source's per-source keys: "|SOURCE|" and its name.
std::string per_source_section(std::string_view name);

// Reads a per-source key from "|SOURCE|" + name and, when it is missing or
// empty there, from the source's own section (token); at most `max`
// characters. The statuses of the reads.
ZERR read_per_source(const char* file, std::string_view name, std::string_view token, const char* key,
                     size_t max, std::string* text);

// Whether text may become a key name, or a value, of the INI file: neither
// holds a control character, "=", "[", "]" or "|" or starts with ";", so no
// write can add a section or a key. A name also has no blank at either end
// (the file would lose it and the name could meet another) and fits the
// record's 80-byte field.
bool valid_source_name(std::string_view text);
bool valid_field_text(std::string_view text);

// Copies text into a record field, cut to the field with its terminator.
inline void store(std::span<char> field, std::string_view text) {
  const size_t n = std::min(text.size(), field.size() - 1);
  std::copy_n(text.data(), n, field.begin());
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), '\0');
}

// Reads a key into a record field: at most the field's width less its
// terminator (-27 beyond); the statuses of the read.
inline ZERR read_field(const char* file, const std::string& section, const char* key, std::span<char> field) {
  std::string text;
  if (ZERR status = read_text(file, section, key, field.size() - 1, &text)) return status;
  store(field, text);
  return ZERR_OK;
}

}  // namespace zrq::sources
