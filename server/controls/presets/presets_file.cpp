// The presets engine: opening, checking and creating a presets file.

#include <cmath>
#include <cstdlib>

#include "path_tests.h"
#include "presets_engine.h"
#include "win/profile_update.h"

namespace zsettings {
namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kInvalidIniFile = "Invalid INI File";

// The value of a key of [General], read into room for `room` characters.
std::string read_general(const std::string& file, const std::string& key, const char* fallback, DWORD room) {
  std::string buffer(room + 1, '\0');
  const DWORD got = GetPrivateProfileStringA(kGeneral, key.c_str(), fallback, buffer.data(), room + 1, file.c_str());
  buffer.resize(got);
  return buffer;
}

// A group number of the file: a number that fits 16 bits (6 otherwise);
// anything else, or nothing, makes the file invalid.
SHORT group_number(const std::string& text) {
  if (text.empty() || text.compare(0, 4, "None") == 0) raise(ZS_ERROR_INVALIDINIFILE, kInvalidIniFile);
  const std::string t = TrimBlanks(text);
  char* end = nullptr;
  const double value = std::strtod(t.c_str(), &end);
  if (t.empty() || end == t.c_str() || *end != '\0' || !std::isfinite(value))
    raise(ZS_ERROR_INVALIDINIFILE, kInvalidIniFile);
  const double rounded = std::nearbyint(value);
  if (rounded < -32768 || rounded > 32767) raise(kErrorOverflow, "Overflow");
  return static_cast<SHORT>(rounded);
}

}  // namespace

// The next free group of the file as it is now, not as this list read it:
// another list on the same file may have added one since. Called within a
// transaction on the file, so the number stays free until the commit.
SHORT ZSettingsClass::next_free_group() const {
  const SHORT count = group_number(read_general(ini_file_, "Group Count", "None", 9));
  if (count < 0 || count == SHRT_MAX) raise(ZS_ERROR_INVALIDINIFILE, kInvalidIniFile);
  return static_cast<SHORT>(count + 1);
}

void ZSettingsClass::mark_selected() {
  for (SHORT n = 0; n <= count_ && n >= 0; ++n) {
    mark(n, n == selected_);
    if (n == SHRT_MAX) break;
  }
}

bool ZSettingsClass::write(const std::string& key, const std::string& value) const {
  return WritePrivateProfileStringA(kGeneral, key.c_str(), value.c_str(), ini_file_.c_str()) == TRUE;
}

bool ZSettingsClass::IniFileIsPreExisting(const std::string& path) {
  LONG read_only = kAttrReadOnly, plain = 0;
  if (ZFileExists(path, read_only) && owner_ != nullptr) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    owner_->SetIniWritable(attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0);
  }
  if (!ZFileExists(path, plain)) return false;
  if (read_general(path, "Group Count", "", 259).empty()) raise(ZS_ERROR_INVALIDINIFILE, kInvalidIniFile);
  return true;
}

// Reads and checks the whole file before anything is shown: a file refused
// changes nothing of what the control shows.
ZSettingsClass::FileContents ZSettingsClass::read_ini_file(const std::string& path) const {
  FileContents contents;
  contents.count = group_number(read_general(path, "Group Count", "None", 9));
  contents.selected = group_number(read_general(path, "Group Selected", "None", 9));
  for (SHORT n = 0; n <= contents.count && n >= 0; ++n) {
    // A description is any text but none; "None..." is an ordinary name.
    std::string description = read_general(path, "Group " + std::to_string(n), "", 50);
    if (description.empty()) raise(ZS_ERROR_INVALIDINIFILE, kInvalidIniFile);
    contents.descriptions[n] = description;
    if (n == SHRT_MAX) break;
  }
  return contents;
}

void ZSettingsClass::show_contents(const FileContents& contents) {
  remove_everything();
  count_ = contents.count;
  selected_ = contents.selected;
  for (const auto& [n, description] : contents.descriptions) add_group_item(n, description);
}

void ZSettingsClass::create_new_ini_file(const std::string& path) {
  try {
    // Both keys or neither: a file with a count but no selection is refused.
    zwin::ProfileTransaction change(path.c_str());
    const bool made = change.Locked() && WritePrivateProfileStringA(kGeneral, "Group Count", "0", path.c_str()) &&
                      WritePrivateProfileStringA(kGeneral, "Group Selected", "0", path.c_str()) && change.Commit();
    if (owner_ != nullptr) owner_->SetIniWritable(made);
    count_ = 0;
    selected_ = 0;
  } catch (const EngineError&) {
    MessageBoxA(0, "Error in CreateNewINIFile", "ZSettingsClass Error", MB_OK | MB_ICONSTOP);
    throw;
  }
}

void ZSettingsClass::open(const std::string& path) {
  if (HasInvalidFileChars(FileNamePart(path))) raise(ZS_ERROR_INVALIDINIFILE, kInvalidIniFile);
  LONG directory = kAttrDirectory;
  if (!ZFileExists(RemoveBackslash(DirectoryPart(path)), directory))
    raise(Z_ERROR_DIRECTORYDOESNTEXIST, "Directory does not exist");
  if (!IniFileIsPreExisting(path)) {
    create_new_ini_file(path);
    ini_file_ = path;
    return;
  }
  show_contents(read_ini_file(path));
  ini_file_ = path;
  mark_selected();
  load_selected_group();
}

void ZSettingsClass::SetINIFile(const std::string& path) {
  try {
    open(path);
  } catch (const EngineError& e) {
    if (e.number == ZS_ERROR_READINIERROR) remove_everything();
    throw;
  }
}

}  // namespace zsettings
