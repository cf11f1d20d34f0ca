#include "translate.h"

#include <windows.h>

#include "settings_file.h"

namespace uploader {

namespace {

constexpr uint8_t kHeader[] = {'.', 'i', 'n', 'i', 0, 0, 0, 1};
constexpr uint32_t kBlockHeaderBytes = 6;

void append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

}  // namespace

std::string getCurrentDirectory(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::optional<Bytes> TranslateSection(const SettingsText& text, const SettingsSection& section) {
  Bytes records;
  if (section.id != kClosingSection) {
    for (const SectionLine& line : ReadSection(text, section)) {
      if (line.row == nullptr || line.row->id == 0) continue;
      if (auto record = EncodeRecord(line.row->id, line.row->width, line.value)) append(records, *record);
      if (records.size() + kBlockHeaderBytes > kMostBlockLength) return std::nullopt;
    }
  }
  // The length is the block's own size, so a reader can step from block to
  // block by it.
  const auto length = static_cast<uint32_t>(records.size() + kBlockHeaderBytes);
  Bytes block = EncodeSmallNumber(static_cast<uint8_t>(section.id), 2);
  append(block, *EncodeValue(std::to_string(length), 4));
  append(block, records);
  return block;
}

std::optional<Bytes> TranslateText(const SettingsKeyTable& table, const SettingsText& text) {
  Bytes out(std::begin(kHeader), std::end(kHeader));
  for (const std::string& name : text.SectionNames()) {
    const SettingsSection* section = FindSection(table, name);
    if (section == nullptr) continue;
    auto block = TranslateSection(text, *section);
    if (!block) return std::nullopt;
    append(out, *block);
  }
  return out;
}

ZERR WriteBinFile(const std::string& binary_path, const Bytes& bytes) {
  return ReplaceFile(binary_path, std::string(bytes.begin(), bytes.end())) ? ZERR_OK : ZERR_WRITE;
}

ZERR Translate(const SettingsKeyTable& table, const std::string& settings_path, std::string* binary_path) {
  *binary_path = getCurrentDirectory(settings_path) + kBinaryFileName;
  const auto file = ReadWholeFile(settings_path);
  ZERR status = ZERR_BAD_FILE_SPEC;
  if (file) {
    const auto bytes = TranslateText(table, SettingsText(*file));
    status = bytes ? WriteBinFile(*binary_path, *bytes) : ZERR_BAD_VALUE;
  }
  if (status != ZERR_OK) DeleteFileA(binary_path->c_str());
  return status;
}

}  // namespace uploader
