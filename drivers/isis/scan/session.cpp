// Finding the source, binding its module, the session and keeping the
// module in step with the parameters.

#include <cstring>
#include <string>

#include "acb/acbwin32.h"
#include "isis/pixdrv.h"
#include "module_values.h"
#include "results.h"
#include "tag_table.h"
#include "win/registry.h"
#include "zcl/profile.h"
#include "zvr_scan.h"

namespace zvrscan {

namespace {

constexpr char kMainIni[] = "Zivra200.ini";
constexpr REGSAM kKeyAccess = 0x2000F;
constexpr DWORD kNameSize = 128;
constexpr DWORD kPathSize = 260;

// The registry's "Default Source", empty when missing.
std::string default_source() {
  HKEY key = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDriverKey, 0, nullptr, 0, kKeyAccess, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return {};
  }
  // One byte more than the query may fill, because a registry string can come back without its
  // terminator. The write at index 128 below then ends even a value that takes all 128 bytes.
  char name[kNameSize + 1] = "";
  DWORD size = kNameSize;
  DWORD type = 0;
  if (RegQueryValueExA(key, "Default Source", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) != ERROR_SUCCESS) {
    name[0] = '\0';
  }
  RegCloseKey(key);
  name[kNameSize] = '\0';
  return name;
}

// Cuts the text to size - 1 characters and always ends it: "Corvid" into 5 bytes becomes "Corv". A
// size of 0 or less writes nothing.
void copy_cut(char* target, int size, const std::string& text) {
  if (size <= 0) return;
  const size_t count = std::min(text.size(), static_cast<size_t>(size - 1));
  text.copy(target, count);
  target[count] = '\0';
}

}  // namespace

// The entry needs two bars; the third is optional and what follows it is ignored.
// "mod1|TRN31032.ZPM|engine1;Corvid;CV-20;|Corvid|CV-20" gives the module TRN31032.ZPM and the
// source "engine1;Corvid;CV-20;". On -1 neither buffer has been written.
int ZvrScan::FindSource(char* source, int sourceSize, char* module, int moduleSize) {
  const std::string name = default_source();
  if (name.empty()) return -1;
  char entry[kNameSize] = "";
  if (ZCLGetProfileString("Sources32_200", name.c_str(), "", entry, kNameSize, kMainIni) != ZERR_OK) return -1;
  // section|module file|source name[|...]
  const std::string text = entry;
  const size_t first = text.find('|');
  if (first == std::string::npos) return -1;
  const size_t second = text.find('|', first + 1);
  if (second == std::string::npos) return -1;
  const size_t third = text.find('|', second + 1);
  copy_cut(module, moduleSize, text.substr(first + 1, second - first - 1));
  copy_cut(source, sourceSize, text.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1));
  return 0;
}

// A result of 0 does not prove that a module is bound: it also comes back when no source is
// configured. Callers must check state.module as well, as Initialize does.
SHORT ZvrScan::BindModule() {
  ProcessState& state = process_state();
  if (state.module != 0) return 0;
  char source[kNameSize] = "";
  char file[kNameSize] = "";
  if (FindSource(source, sizeof source, file, sizeof file) != 0) return 0;
  char path[kPathSize + kNameSize + 2] = "";
  if (ZERR status = ZCLGetProfileString("Defaults", "ZPMPath", "", path, kPathSize, kMainIni)) {
    return isis_code(status);
  }
  if (path[0] != '\0') std::strcat(path, "\\");
  std::strcat(path, file);
  if (ZERR status = ZPM_ProcessCreate(path, nullptr, &state.module)) return isis_code(status);
  // Marks this instance as the one that may destroy the shared module. It is set before the
  // settings are sent, so CloseModule can still destroy the module if one of them fails.
  moduleCreated_ = true;
  LONG type = 0;
  if (ZERR status = module_.get(setting::kZpmType, 0, &type)) return isis_code(status);
  if (ZERR status = module_.setText(setting::kConfigStr, source)) return isis_code(status);
  state.sourceChosen = true;
  return 0;
}

// Returns 0 on every path, so a caller learns of a refused session from sessionStatus().
SHORT ZvrScan::Initialize() {
  ProcessState& state = process_state();
  if (!state.sourceChosen) return 0;
  if (BindModule() != 0 || state.module == 0) return 0;
  if (!state.sessionOpen) {
    sessionStatus_ = 0;
    const ZERR status = module_.command(command::kOpenSession);
    if (status != ZERR_OK) {
      sessionStatus_ = status;
      isis_code(status);
      CloseModule();
      return 0;
    }
    state.sessionOpen = true;
  }
  // A table built from another module (a source chosen since) is built anew.
  if (builtFor_ != state.module) params_.remove(0);
  builtFor_ = state.module;
  build_table(module_, params_);
  // The order matters: the table starts with the module's values, the saved ones go over them, and
  // only then does ApplyChanges send the result to the module.
  params_.fileAll(nullptr, nullptr, true);
  params_.keepAsDefault(0);
  ApplyChanges();
  return 0;
}

SHORT ZvrScan::ApplyChanges() {
  if (!parameters_changed()) return 0;
  params_.writeAll(module_);
  const ZERR status = module_.command(command::kTakeSettings);
  // Read back only after the module took the settings, so the table shows what the module now
  // holds.
  if (status == ZERR_OK) params_.readAll(module_);
  return isis_code(status);
}

// Does nothing in an instance that did not create the module. If the close command fails, the
// session stays marked open and the module stays bound, so a later call tries again.
ZERR ZvrScan::CloseModule() {
  ProcessState& state = process_state();
  if (!moduleCreated_ || state.module == 0) return ZERR_OK;
  if (state.sessionOpen) {
    params_.fileAll(nullptr, nullptr, false);
    module_.command(command::kStop);
    module_.command(command::kEndJob);
    if (ZERR status = module_.command(command::kCloseSession)) return status;
    state.sessionOpen = false;
  }
  const ZERR status = ZPM_ProcessDestroy(state.module);
  if (status == ZERR_OK) {
    state.module = 0;
    state.sourceChosen = false;
  }
  return status;
}

ZvrScan::~ZvrScan() {
  closeImage();
  CloseModule();
  // Last, since CloseModule still saves the parameters from this table.
  params_.remove(0);
}

SHORT ZvrScan::OpenBoard(DWORD* board) {
  char name[33] = "";
  if (ZERR status = module_.getText(setting::kBoardName, name, 32)) return isis_code(status);
  name[32] = '\0';
  return isis_code(static_cast<ZERR>(AcbOpen(name, board)));
}

LONG ZvrScan::tagLong(SHORT tag, LONG fallback) const {
  const Param* param = params_.find(tag);
  // A parameter whose value is of another type gives the fallback too, just like a missing tag.
  const auto* value = param != nullptr ? dynamic_cast<const ZLongValue*>(param->current()) : nullptr;
  return value != nullptr ? value->get() : fallback;
}

bool ZvrScan::CanSensePaper() {
  if (!process_state().sourceChosen) return false;
  LONG cap = 0;
  return module_.get(setting::kWrenEnable, -1, &cap) == ZERR_OK && cap != 0;
}

// Not a pure query: when the feeder is empty it also ends the scan and resets the page count. With
// scan type 4 an odd count, such as 1 after a front, answers true without asking the module, as
// the back is still due. Otherwise only a successful read of -37 means no paper; a failed read or
// another status, such as -38, counts as present.
bool ZvrScan::PaperPresent() {
  if (tagLong(PARM_SCANTYPE) == 4 && pageCounter_ % 2 == 1) return true;
  LONG status = 0;
  const bool present = module_.get(setting::kScannerStatus, 0, &status) != ZERR_OK || status != -37;
  if (!present) StopScanning();
  return present;
}

SHORT ZvrScan::StopScanning() {
  // Back to an even count, so the next PaperPresent asks the module again.
  pageCounter_ = 0;
  module_.command(command::kStop);
  module_.command(command::kEndJob);
  return 0;
}

}  // namespace zvrscan
