/*
 * Writes the binary settings file beside its source: the text is read and translated whole in
 * memory before the old binary file is touched, so a failed read or translation leaves it alone.
 */
#include "translate.h"

#include "settings_file.h"

namespace uploader {

std::string getCurrentDirectory(const std::string& path) {
  // "a\b.ini" gives "a\", ready for a file name to be appended.
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

ZERR WriteBinFile(const std::string& binary_path, const Bytes& bytes) {
  return ReplaceFile(binary_path, std::string(bytes.begin(), bytes.end())) ? ZERR_OK : ZERR_WRITE;
}

ZERR Translate(const SettingsKeyTable& table, const std::string& settings_path, std::string* binary_path) {
  *binary_path = getCurrentDirectory(settings_path) + kBinaryFileName;
  const auto file = ReadWholeFile(settings_path);
  if (!file) return ZERR_BAD_FILE_SPEC;
  const auto bytes = TranslateText(table, SettingsText(*file));
  return bytes ? WriteBinFile(*binary_path, *bytes) : ZERR_BAD_VALUE;
}

}  // namespace uploader
