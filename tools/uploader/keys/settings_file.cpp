/*
 * Turns the key table's values into the text settings file and reads files back whole.
 * WriteSettingsFile settles the path first, then SettingsFileText builds the complete text in
 * memory and ReplaceFile swaps it in, so a failure never leaves a partly written file. The table
 * must be built and its values placed before the writer runs, as it takes the rows as they stand.
 */
#include "settings_file.h"

#include <windows.h>

#include <cstring>

#include "number_text.h"
#include "win/file_replacement.h"

namespace uploader {

namespace {

constexpr char kMainIni[] = "zivra200.ini";
constexpr DWORD kPathBuffer = 256;
constexpr char kCrLf[] = "\r\n";

// A row goes into the file when its value counts as a number; a row that
// holds nothing goes in as "NAME=".
bool written(const KeyRow& row, std::string* value) {
  switch (row.kind) {
    case ValueKind::kNone:
      value->clear();
      return true;
    case ValueKind::kNumber:
      *value = std::to_string(row.number);
      return true;
    case ValueKind::kText:
      *value = row.text;
      // An empty text box and "advanced" both fail here, so their rows are left out, unlike a
      // kNone row, which is written as "NAME=".
      return ReadsAsNumber(row.text);
  }
  return false;
}

std::string header(const SettingsSection& section) { return "[" + section.name + "]" + kCrLf; }

}  // namespace

std::string MakeZPMPath(const std::string& name) {
  char folder[kPathBuffer] = {};
  // A bare file name makes Windows look in its own folder. The default also applies when the file
  // or the section is missing.
  GetPrivateProfileStringA("Defaults", "ZPMPath", "c:\\winnt", folder, kPathBuffer, kMainIni);
  return std::string(folder, strnlen(folder, kPathBuffer)) + "\\" + name;
}

bool FileCanBeOpened(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::string SettingsFileText(const SettingsKeyTable& table) {
  const SettingsSection& gsl = table.sections[kGslSection];
  std::string text = header(gsl);
  std::string value;
  for (const KeyRow& row : gsl.rows) {
    // The first row without a name ends the list.
    if (row.name.empty()) break;
    if (written(row, &value)) text += row.name + "=" + value + kCrLf;
  }
  text += kCrLf;
  // This header must stay last: PickedFileFault takes a file that ends in any other section as cut
  // short.
  text += header(table.sections[kClosingSection]);
  return text;
}

bool WriteSettingsFile(const SettingsKeyTable& table, std::string& settings_path) {
  // The caller's string is changed too, so it names the file really written.
  if (!FileCanBeOpened(settings_path)) settings_path = MakeZPMPath(kSettingsFileName);
  return ReplaceFile(settings_path, SettingsFileText(table));
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char chunk[64 * 1024];
  bool ok = true;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) ok = false;
    // A successful read of 0 bytes is the end of the file.
    if (!ok || got == 0) break;
    bytes.append(chunk, got);
    // Checked per chunk, so memory use stays within one chunk of the limit even if the file grows
    // while it is read.
    if (bytes.size() > kMostSettingsFileBytes) ok = false;
  }
  // Every outcome of the loop comes through here, so the handle is closed after a failed read as
  // well.
  CloseHandle(file);
  if (!ok) return std::nullopt;
  return bytes;
}

bool ReplaceFile(const std::string& path, const std::string& bytes) {
  // Killed or failing at any step (a full disk), the writer leaves the old
  // file or the new one, whole, with the old one's permissions.
  return zwin::WriteFileReplacing(path.c_str(), bytes) != FALSE;
}

}  // namespace uploader
