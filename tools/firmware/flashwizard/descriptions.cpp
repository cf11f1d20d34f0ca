// Finding and reading the firmware description files.

#include "descriptions.h"

#include <windows.h>

#include <algorithm>

namespace flashwiz {
namespace {

// Turns the list of editions into description file paths, checks each file and gathers its scanner
// sections into one list. The folder is settled by the first file and then used for all later
// ones. Each file passes check_format before read_entries runs, because a profile read of a
// missing file just yields empty text and would look like a file without scanners. Failures leave
// as FatalError.
constexpr DWORD kValueRoom = 65;  // 64 characters
constexpr char kNoValue[] = ";";

// Gives empty text for a missing file, section or key alike, and cuts a longer value to the room
// of the buffer.
std::string profile_value(const std::string& path, const std::string& section, const char* key) {
  char value[kValueRoom] = {};
  GetPrivateProfileStringA(section.c_str(), key, "", value, kValueRoom, path.c_str());
  return value;
}

bool file_exists(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// An empty folder gives the bare name, and a folder that already ends in a backslash, such as a
// drive's root, gets no second one.
std::string joined(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// A file counts when it opens and says Format "1".
void check_format(const std::string& path) {
  if (!file_exists(path)) throw FatalError("Unable to find " + path);
  if (profile_value(path, "CVNFlashWizard", "Format") != "1")
    throw FatalError("Unable to read file " + path + ".  File has bad internal format.");
}

// The entries of one file: each section from "Scanner 1" on while it names
// a model; every value is read from the entry's own section.
void read_entries(const std::string& path, long bit, std::vector<Entry>* entries) {
  auto value = [&](const std::string& section, const char* key) {
    std::string v = profile_value(path, section, key);
    return v == kNoValue ? std::string() : v;
  };
  // The list is shared by all files, so the limit of 100 holds for their total.
  for (int n = 1; entries->size() < kMostEntries; ++n) {
    const std::string section = "Scanner " + std::to_string(n);
    const std::string model = profile_value(path, section, "Model");
    // Tested before the empty marker is translated: a missing model ends the file, while ";" keeps
    // an entry with an empty model and the numbering goes on.
    if (model.empty()) break;
    Entry e;
    e.model = model == kNoValue ? std::string() : model;
    e.internal = value(section, "Internal");
    e.parity = value(section, "Parity");
    e.bootcode = value(section, "Bootcode");
    e.firmware = value(section, "Firmware");
    e.asic1 = value(section, "ASIC1");
    e.asic2 = value(section, "ASIC2");
    e.asic3 = value(section, "ASIC3");
    e.mask_bit = bit;
    entries->push_back(std::move(e));
  }
}

}  // namespace

// "Clearvane" gives "Cleafw.ini"; a name shorter than four letters is used whole.
std::string description_file_name(const std::string& edition) { return edition.substr(0, 4) + "fw.ini"; }

Descriptions read_descriptions(const std::vector<std::pair<long, std::string>>& editions,
                               const std::string& current_directory) {
  Descriptions d;
  d.directory = current_directory;
  for (size_t i = 0; i < editions.size(); ++i) {
    const std::string name = description_file_name(editions[i].second);
    std::string path = joined(d.directory, name);
    // Only the first file may move the search to the other folder. A later file missing from the
    // chosen folder is an error.
    if (i == 0 && !file_exists(path)) {
      char directory[MAX_PATH] = {};
      GetPrivateProfileStringA("Defaults", "Directory", "", directory, sizeof directory, "Zivra200.ini");
      d.directory = directory;
      path = joined(d.directory, name);
    }
    check_format(path);
    d.files.push_back(path);
    read_entries(path, editions[i].first, &d.entries);
  }
  // Also reached with no editions at all, or when every entry has the empty marker as its model.
  if (std::none_of(d.entries.begin(), d.entries.end(), [](const Entry& e) { return !e.model.empty(); }))
    throw FatalError("Internal error (5)");
  return d;
}

}  // namespace flashwiz
