// The chain in the scheduler's INI section: "ProcessCount" and one
// "Process<n>" key per place naming the module's file; each module keeps its
// own settings in its own section of the same file.

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "scheduler.h"

namespace sched {
namespace {

constexpr DWORD kPathLimit = 255;  // the chained module's path stays below it

// What the description of a module makes it.
struct KindText {
  const char* description;
  Kind kind;
};
constexpr KindText kKinds[] = {
    {"Despeckle Zivra Process Module DLL", kDespeckle},
    {"Patchcode Zivra Process Module DLL", kPatchcode},
    {"Barcode Zivra Process Module DLL", kBarcode},
    {"Border Removal Zivra Process Module DLL", kBorder},
    {"Deshade Zivra Process Module DLL", kDeshade},
    {"Deskew Zivra Process Module DLL", kDeskew},
    {"Line Removal Zivra Process Module DLL", kLineRemoval},
    {"Image Filter Zivra Process Module DLL", kFilter},
    {"Form Recognition Zivra Process Module DLL", kFormRec},
    {"Rotation Zivra Process Module DLL", kRotate},
    {"Clipping Zivra Process Module DLL", kClip},
    {"Torrent Hardware ZPM", kSource},
};

// The rotation module of the enhancement scheduler starts with its setting 4
// cleared.
constexpr DWORD kRotationSetUp = 4;

struct IniPlace {
  char file[ZPM_INI_FILE_SIZE] = "";
  char section[ZPM_INI_SECTION_SIZE] = "";
};

ZERR ini_place(Instance& self, IniPlace& place) {
  ZERR status = ZPM_DefProcessProc(&self, ZPM_MSG_GET, ZPM_SET_INI_FILE, 0, reinterpret_cast<DWORD_PTR>(place.file),
                                   sizeof place.file);
  if (status != ZERR_OK) return status;
  return ZPM_DefProcessProc(&self, ZPM_MSG_GET, ZPM_SET_INI_SECTION, 0, reinterpret_cast<DWORD_PTR>(place.section),
                            sizeof place.section);
}

// The sections this thread is loading chains from. A scheduler in its own
// chain would load the same section again, without end: it is refused.
class LoadingGuard {
 public:
  explicit LoadingGuard(const IniPlace& place) {
    key_ = std::string(place.file) + '|' + place.section;
    for (char& c : key_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    loop_ = loading(key_);
    if (!loop_) push(key_);
  }
  ~LoadingGuard() {
    if (!loop_) pop();
  }
  bool loop() const { return loop_; }

 private:
  // The sections being loaded, one list per thread. Kept in a table rather
  // than in thread-local storage: the scheduler is a library that is loaded
  // and unloaded, and the dynamic thread-local blocks of an unloaded library
  // are left dangling in the threads that touched them.
  struct Loading {
    std::mutex mutex;
    std::map<std::thread::id, std::vector<std::string>> sections;
  };
  static Loading& table() {
    static Loading loading;
    return loading;
  }
  static void push(const std::string& key) {
    std::lock_guard<std::mutex> lock(table().mutex);
    table().sections[std::this_thread::get_id()].push_back(key);
  }
  static void pop() {
    std::lock_guard<std::mutex> lock(table().mutex);
    auto found = table().sections.find(std::this_thread::get_id());
    if (found == table().sections.end()) return;
    found->second.pop_back();
    if (found->second.empty()) table().sections.erase(found);
  }
  static bool loading(const std::string& key) {
    std::lock_guard<std::mutex> lock(table().mutex);
    auto found = table().sections.find(std::this_thread::get_id());
    return found != table().sections.end() &&
           std::find(found->second.begin(), found->second.end(), key) != found->second.end();
  }
  std::string key_;
  bool loop_ = false;
};

std::string process_key(DWORD n) { return "Process" + std::to_string(n); }

ZERR set_ini_file(ZPMHandle module, const char* file) {
  return ZPM_CallProcessProc(module, ZPM_MSG_SET, ZPM_SET_INI_FILE, 0, reinterpret_cast<DWORD_PTR>(file),
                             static_cast<DWORD>(std::strlen(file) + 1));
}

ZERR classify(const Variant& variant, Instance& self, ZPMHandle module) {
  char description[128] = "";
  ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_GET, ZPM_SET_DESCRIPTION, 0,
                                    reinterpret_cast<DWORD_PTR>(description), sizeof description);
  if (status != ZERR_OK) return status;
  for (const KindText& k : kKinds) {
    if (::strcasecmp(description, k.description) != 0) continue;
    if (k.kind == kSource && !variant.boardModule) return ZERR_OK;
    self.slots[k.kind] = module;
    if (k.kind == kRotate && variant.boardModule) {
      return ZPM_CallProcessProc(module, ZPM_MSG_SET, kRotationSetUp, 0, 0, sizeof(DWORD));
    }
    return ZERR_OK;
  }
  return ZERR_OK;
}

// The file name of a module without its folder, so that a saved chain loads
// again through ZPMPath wherever the modules were created from.
std::string_view file_name(std::string_view path) {
  size_t cut = path.find_last_of("\\:/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

ZERR create_chained(LPCSTR name, ZPMHandle* module) {
  char folder[kPathLimit] = "";
  ZERR status = ZCLGetProfileString("Defaults", "ZPMPath", "", folder, sizeof folder, "Zivra200.ini");
  if (status != ZERR_OK) return status;
  std::string path = folder;
  if (!path.empty()) path.push_back('\\');
  if (path.size() + std::strlen(name) >= kPathLimit) return ZERR_PARAM_SIZE;
  path.append(name);
  return ZPM_ProcessCreate(path.c_str(), nullptr, module);
}

// Replaces the chain with the one the INI section names. The modules made
// before a failure stay in the chain.
ZERR load_chain(const Variant& variant, Instance& self) {
  IniPlace place;
  if (ZERR status = ini_place(self, place)) return status;
  LoadingGuard guard(place);
  if (guard.loop()) return -82;  // "Invalid parameter combination"
  destroy_chain(self);
  INT count = 0;
  ZCLGetProfileInt(place.section, "ProcessCount", 0, &count, place.file);
  const DWORD wanted = count <= 0 ? 0 : std::min<DWORD>(static_cast<DWORD>(count), kMaxChain);
  for (DWORD n = 1; n <= wanted; ++n) {
    char name[ZPM_FILENAME_SIZE] = "";
    const std::string key = process_key(n);
    if (ZERR status = ZCLGetProfileString(place.section, key.c_str(), "", name, sizeof name, place.file)) {
      return status;
    }
    if (name[0] == '\0') break;  // a gap ends the chain
    ZPMHandle module = 0;
    if (ZERR status = create_chained(name, &module)) return status;
    self.hProcess[self.uProcessCount++] = module;
    if (ZERR status = classify(variant, self, module)) return status;
    // The module keeps its own section in the scheduler's file.
    if (ZERR status = set_ini_file(module, place.file)) return status;
    if (ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_COMMAND, ZPM_CMD_LOAD, 0, 0, 0)) return status;
  }
  return ZERR_OK;
}

// "ProcessCount" is 0 until every module has been saved, so a save that
// stops half-way leaves a chain of no modules.
ZERR save_chain(Instance& self) {
  IniPlace place;
  if (ZERR status = ini_place(self, place)) return status;
  ZCLSetProfileInt(place.section, "ProcessCount", 0, place.file);
  for (DWORD i = 0; i < self.uProcessCount; ++i) {
    const std::string key = process_key(i + 1);
    const ZPMHandle module = self.hProcess[i];
    if (module == 0) {
      // An empty place must not bring back a module an older save named.
      ZCLDeleteProfileEntry(place.file, place.section, key.c_str());
      continue;
    }
    char path[ZPM_FILENAME_SIZE] = "";
    ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_GET, ZPM_SET_FILENAME, 0, reinterpret_cast<DWORD_PTR>(path),
                                      sizeof path);
    if (status != ZERR_OK) return status;
    const std::string name(file_name(path));
    ZCLSetProfileString(place.section, key.c_str(), name.c_str(), place.file);
    if (ZERR set = set_ini_file(module, place.file)) return set;
    if (ZERR saved = ZPM_CallProcessProc(module, ZPM_MSG_COMMAND, ZPM_CMD_SAVE, 0, 0, 0)) return saved;
  }
  ZCLSetProfileInt(place.section, "ProcessCount", static_cast<INT>(self.uProcessCount), place.file);
  return ZERR_OK;
}

}  // namespace sched
