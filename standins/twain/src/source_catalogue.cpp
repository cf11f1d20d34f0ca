// The sources the manager knows of: every "*.ds" in C:\WINDOWS\TWAIN_32 and
// in the folders one level below it, and the paths added by name. A file is
// a source when it loads as a library, has DS_Entry and answers DAT_IDENTITY
// MSG_GET; each is asked when the sources are listed.

#include <strings.h>

#include <filesystem>
#include <set>

#include "manager.h"
#include "win/file.h"
#include "win/path.h"

namespace twain32 {

namespace {

constexpr const char* kSourceFolder = "C:\\WINDOWS\\TWAIN_32";

bool has_ds_extension(const std::string& name) {
  return name.size() > 3 && ::strcasecmp(name.c_str() + name.size() - 3, ".ds") == 0;
}

// The names matching "folder\*": folders when `folders`, else files.
std::vector<std::string> entries(const std::string& folder, bool folders) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::string name = data.cFileName;
    const bool folder_entry = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (name == "." || name == ".." || folder_entry != folders) continue;
    found.push_back(folder + "\\" + name);
  } while (FindNextFileA(search, &data));
  FindClose(search);
  return found;
}

std::vector<std::string> candidates(const std::vector<std::string>& added) {
  std::vector<std::string> paths;
  std::vector<std::string> folders = entries(kSourceFolder, true);
  folders.insert(folders.begin(), kSourceFolder);
  for (const std::string& folder : folders) {
    for (const std::string& file : entries(folder, false)) {
      if (has_ds_extension(file)) paths.push_back(file);
    }
  }
  paths.insert(paths.end(), added.begin(), added.end());
  return paths;
}

// The file a path names, without links, so one source is listed once.
std::string real_path(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(zwin::native_path(path.c_str()), ec);
  return ec ? std::string() : real.string();
}

bool ask_identity(const std::string& path, const TW_IDENTITY& asker, TW_IDENTITY* identity) {
  const HMODULE module = LoadLibraryA(path.c_str());
  if (module == 0) return false;
  auto entry = reinterpret_cast<DSENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(module, "DS_Entry")));
  TW_IDENTITY origin = asker;
  const bool answered =
      entry != nullptr && entry(&origin, DG_CONTROL, DAT_IDENTITY, MSG_GET, identity) == TWRC_SUCCESS;
  FreeLibrary(module);
  return answered;
}

}  // namespace

TW_UINT32 Manager::IdForPath(const std::string& path) {
  auto [it, added] = ids_.try_emplace(path, next_id_);
  if (added) ++next_id_;
  return it->second;
}

TW_UINT32 Manager::AddSource(const std::string& path) {
  const std::string real = real_path(path);
  if (real.empty()) return 0;
  added_paths.push_back(path);
  return IdForPath(real);
}

std::vector<Listed> Manager::ListSources(const TW_IDENTITY& asker) {
  std::vector<Listed> listed;
  std::set<std::string> seen;
  for (const std::string& candidate : candidates(added_paths)) {
    const std::string path = real_path(candidate);
    if (path.empty() || !seen.insert(path).second) continue;
    TW_IDENTITY identity{};
    if (!ask_identity(path, asker, &identity)) continue;
    identity.Id = IdForPath(path);
    listed.push_back({path, identity});
  }
  return listed;
}

// The source last selected or opened, else the first listed.
const Listed* Manager::DefaultSource(const std::vector<Listed>& listed) const {
  for (const Listed& l : listed) {
    if (l.path == default_path_) return &l;
  }
  return listed.empty() ? nullptr : &listed.front();
}

}  // namespace twain32
