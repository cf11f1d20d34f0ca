// Reading and writing the source and engine entries of the main INI file.

#include "source_ini.h"

#include <array>
#include <cstring>

#include "ascii_case.h"
#include "source_config.h"
#include "zcl/profile.h"

namespace zrq::sources {
namespace {

// Turns INI text into name lists, source fields and engine classifications, and checks texts
// before they are written. A source's value splits into five parts at the bars, the first being
// the token that names its engine's section. Per-source settings sit in a section made from this
// prefix and the source name, with the engine's section as fallback. Texts are read through a
// bounded reader that refuses an overlong entry instead of cutting it.
constexpr const char* kSourcePrefix = "|SOURCE|";
constexpr size_t kTypeMax = 127;
constexpr size_t kImageSourceMax = 255;

struct ImageSourceKind {
  std::string_view name;
  DWORD extType;
};
// An ImageSource listed here gets its extended type and no ZPM flag; classify() treats other names
// as ZPM modules.
constexpr std::array<ImageSourceKind, 4> kBoardSources{{
    {"ACBSCAN", ZRQ_SOURCE_EXT_ACB},
    {"ACBDISK", ZRQ_SOURCE_EXT_ACB},
    {"TRNSCAN", ZRQ_SOURCE_EXT_TRN},
    {"TRNDISK", ZRQ_SOURCE_EXT_TRN},
}};

bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

}  // namespace

ZERR NameList::read(const char* file, const char* section, size_t room) {
  text_.assign(room, '\0');
  names_.clear();
  if (ZERR status = ZCLGetProfileString(section, nullptr, "", text_.data(), static_cast<DWORD>(room), file)) {
    return status;
  }
  // The names lie one after another, each closed by a NUL, and an empty one ends the list. For
  // "A", "BC" the walk starts at 0, then 2, and stops at 5.
  for (size_t at = 0; at < text_.size() && text_[at] != '\0';) {
    const size_t length = strnlen(text_.data() + at, text_.size() - at);
    names_.emplace_back(text_.data() + at, length);
    at += length + 1;
  }
  return ZERR_OK;
}

ZERR NameList::entry(LONG index, std::string_view* name) const {
  // The index equal to the count is let through and yields an empty name: with three names, 3
  // succeeds and 4 is refused.
  if (index < 0 || static_cast<size_t>(index) > names_.size()) return kZrqBadIndex;
  *name = static_cast<size_t>(index) == names_.size() ? std::string_view() : names_[static_cast<size_t>(index)];
  return ZERR_OK;
}

ZERR NameList::existing(LONG index, std::string_view* name) const {
  if (index < 0 || static_cast<size_t>(index) >= names_.size()) return kZrqBadIndex;
  *name = names_[static_cast<size_t>(index)];
  return ZERR_OK;
}

bool NameList::contains(std::string_view text) const {
  return std::any_of(names_.begin(), names_.end(),
                     [&](std::string_view name) { return zv::equal_ignore_case(name, text); });
}

SourceFields split_fields(std::string_view value) {
  std::array<std::string_view, 5> parts{};
  for (size_t i = 0; i < parts.size(); ++i) {
    const size_t bar = value.find('|');
    parts[i] = value.substr(0, bar);
    // Parts not reached stay empty, so "E|m" gives a token and a master only. Text after a fifth
    // bar is dropped.
    if (bar == std::string_view::npos) break;
    value.remove_prefix(bar + 1);
  }
  // Cuts to one less than the field width, so the part still fits its array with a NUL.
  auto cut = [](std::string_view text, size_t width) { return std::string(text.substr(0, width - 1)); };
  return SourceFields{cut(parts[0], kTokenField), cut(parts[1], kEngineField), cut(parts[2], kEngineField),
                      cut(parts[3], kScannerField), cut(parts[4], kScannerField)};
}

ZERR join_fields(const SourceFields& fields, std::string* value) {
  std::string joined = fields.token + '|' + fields.master + '|' + fields.slave + '|' + fields.make + '|' + fields.model;
  // The limit covers the four bars as well as the texts, and the output is left alone when it is
  // exceeded.
  if (joined.size() > kSourceValueMax) return ZERR_PARAM_SIZE;
  *value = std::move(joined);
  return ZERR_OK;
}

ZERR read_text(const char* file, const std::string& section, const char* key, size_t max, std::string* text) {
  // One byte beyond the longest text, so a text of exactly max characters
  // is not taken for a cut one.
  std::string buffer(max + 2, '\0');
  ZERR status =
      ZCLGetProfileString(section.c_str(), key, "", buffer.data(), static_cast<DWORD>(buffer.size()), file);
  if (status != ZERR_OK) return status;
  const size_t length = strnlen(buffer.data(), buffer.size());
  // With max 79 the buffer has 81 bytes, so a length of 80 shows that the entry is too long.
  if (length > max) return ZERR_BUFFER_SMALL;
  text->assign(buffer.data(), length);
  return ZERR_OK;
}

ZERR classify(const char* file, std::string_view token, Classification* out) {
  *out = Classification{};
  if (token.empty()) {
    out->type = ZRQ_SOURCE_DISK;
    return ZERR_OK;
  }
  const std::string section(token);
  std::string type;
  {
    // A missing Type is a scan source.
    std::string buffer(kTypeMax + 1, '\0');
    if (ZERR status = ZCLGetProfileString(section.c_str(), "Type", "Source-Scan", buffer.data(),
                                          static_cast<DWORD>(buffer.size()), file)) {
      return status;
    }
    // Goes through c_str() to drop the NULs filling the rest of the buffer, which would make the
    // comparisons below fail.
    type.assign(buffer.c_str());
  }
  if (ZERR status = read_text(file, section, "ImageSource", kImageSourceMax, &out->imageSource)) return status;

  if (zv::equal_ignore_case(type, "Source-Scan")) {
    out->type = ZRQ_SOURCE_SCAN;
  } else if (zv::equal_ignore_case(type, "Source-Disk")) {
    out->type = ZRQ_SOURCE_DISK;
  } else {
    return kZrqBadSourceType;
  }
  if (out->imageSource.empty()) return kZrqMissingEntry;
  for (const ImageSourceKind& kind : kBoardSources) {
    if (zv::equal_ignore_case(out->imageSource, kind.name)) {
      out->extType = kind.extType;
      return ZERR_OK;
    }
  }
  // The flag is added to the scan or disk type, which stays readable: a disk engine with an
  // unlisted ImageSource becomes disk plus ZPM.
  out->type |= ZRQ_SOURCE_ZPM;
  out->isZpm = TRUE;
  out->extType = ZRQ_SOURCE_EXT_ZPM;
  return ZERR_OK;
}

std::string per_source_section(std::string_view name) { return kSourcePrefix + std::string(name); }

ZERR read_per_source(const char* file, std::string_view name, std::string_view token, const char* key,
                     size_t max, std::string* text) {
  if (ZERR status = read_text(file, per_source_section(name), key, max, text)) return status;
  // An empty entry counts as missing, so a source cannot blank out a text its engine sets. A
  // failed read returns above without trying the engine.
  if (!text->empty()) return ZERR_OK;
  return read_text(file, std::string(token), key, max, text);
}

bool valid_field_text(std::string_view text) {
  // A semicolon matters only in front, where it would start an INI comment; "a;b" passes. The bar
  // is refused below because it separates the fields, the others because they shape INI lines.
  // Empty text is valid here.
  if (!text.empty() && text.front() == ';') return false;
  return std::none_of(text.begin(), text.end(), [](char c) {
    return is_control(c) || c == '=' || c == '[' || c == ']' || c == '|';
  });
}

bool valid_source_name(std::string_view text) {
  if (text.empty() || text.size() >= kTokenField) return false;
  // The name serves as an INI key, and profile readers trim blanks around keys, so such a name
  // would not be found again.
  if (text.front() == ' ' || text.back() == ' ') return false;
  return valid_field_text(text);
}

}  // namespace zrq::sources
