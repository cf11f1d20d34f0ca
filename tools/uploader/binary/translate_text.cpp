// The binary file made from a settings file's text, with no file system
// involved (the translation's readers and the fuzz target share it).

#include "translate.h"

namespace uploader {

namespace {

// These eight bytes open every translated file, and blocks follow directly. A text with no known
// section translates to just these eight.
constexpr uint8_t kHeader[] = {'.', 'i', 'n', 'i', 0, 0, 0, 1};
// Two bytes of section id and four of length. The length counts these six as well, so a block
// without records says 6.
constexpr uint32_t kBlockHeaderBytes = 6;

void append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

}  // namespace

std::optional<Bytes> TranslateSection(const SettingsText& text, const SettingsSection& section) {
  Bytes records;
  // Lines under the closing section are never read: its block is always the bare 00 00 00 00 00
  // 06.
  if (section.id != kClosingSection) {
    for (const SectionLine& line : ReadSection(text, section)) {
      if (line.row == nullptr || line.row->id == 0) continue;
      // A value that does not encode drops its own line only; the rest of the section still goes
      // in.
      if (auto record = EncodeRecord(line.row->id, line.row->width, line.value)) append(records, *record);
      // Checked inside the loop so that a huge section stops growing soon after it passes the
      // limit. The whole translation then fails, since half a section must not be sent.
      if (records.size() + kBlockHeaderBytes > kMostBlockLength) return std::nullopt;
    }
  }
  // The length is the block's own size, so a reader can step from block to
  // block by it.
  const auto length = static_cast<uint32_t>(records.size() + kBlockHeaderBytes);
  Bytes block = EncodeSmallNumber(static_cast<uint8_t>(section.id), 2);
  // Dereferenced unchecked: the limit in the loop keeps the length small enough for four bytes.
  // 504 bytes of records give 510, written 00 00 01 FE.
  append(block, *EncodeValue(std::to_string(length), 4));
  append(block, records);
  return block;
}

std::optional<Bytes> TranslateText(const SettingsKeyTable& table, const SettingsText& text) {
  Bytes out(std::begin(kHeader), std::end(kHeader));
  for (const std::string& name : text.SectionNames()) {
    const SettingsSection* section = FindSection(table, name);
    // Unknown names, and known ones in another letter case, add nothing and are no error.
    if (section == nullptr) continue;
    auto block = TranslateSection(text, *section);
    if (!block) return std::nullopt;
    append(out, *block);
  }
  return out;
}

// Gives none for a file that may be sent, else the end of a sentence to show. The order of the
// checks matters: a record found proves that both `bytes` and `names` are non-empty, which the two
// back() calls below rely on.
std::optional<std::string> PickedFileFault(const SettingsKeyTable& table, std::string_view bytes) {
  const SettingsText text(bytes);
  const std::vector<std::string> names = text.SectionNames();
  bool has_record = false;
  size_t stray_line = 0;
  for (const std::string& name : names) {
    const SettingsSection* section = FindSection(table, name);
    if (section == nullptr || section->id == kClosingSection) continue;
    if (stray_line == 0) stray_line = StrayLine(text, *section);
    for (const SectionLine& line : ReadSection(text, *section)) {
      // The same test TranslateSection applies, so what counts as a setting here is what would
      // become a record there.
      if (line.row != nullptr && line.row->id != 0 && EncodeRecord(line.row->id, line.row->width, line.value)) {
        has_record = true;
      }
    }
  }
  if (!has_record) return "it holds no setting the scanner knows";
  // A file cut inside "=128" may end in "=12", which still reads as a good value; only the missing
  // line end gives it away.
  if (bytes.back() != '\n' && bytes.back() != '\r') return "its last line has no line end, so the file may be cut short";
  if (stray_line != 0) {
    return "its line " + std::to_string(stray_line) + " is no KEY=value line, and would hide the settings after it";
  }
  const SettingsSection* last = FindSection(table, names.back());
  if (last == nullptr || last->id != kClosingSection) {
    return "it does not end with the section [" + table.sections[kClosingSection].name + "], so it may be cut short";
  }
  return std::nullopt;
}

}  // namespace uploader
