// Boards by engine name: open and close, the configuration strings and the
// environment text.

#include <cstring>
#include <string>

#include "backends/backend.h"
#include "loads/cfg_parse.h"
#include "win/export.h"
#include "win/path.h"

using namespace acbaccess;

namespace {

constexpr size_t kNameChars = 9;  // of the caller's engine name
constexpr size_t kEnvironmentBytes = 80;
constexpr AcbStatus kCannotOpenFile = 0x40001010;

struct Environment {
  char text[kEnvironmentBytes] = {};
  bool set = false;
};
Environment g_environment;

std::string upper_name(LPCSTR engine) {
  std::string name(engine, strnlen(engine, kNameChars));
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// Reads configuration string `index` through the back end and parses it.
AcbStatus parse_cfg_string(DWORD index, bool with_options, CfgRecord& out) {
  char text[ACB_CFG_STRING_CHARS + 1] = {};
  if (AcbStatus status = call<&BackEnd::get_cfg_string>(index, static_cast<LPSTR>(text))) return status;
  text[ACB_CFG_STRING_CHARS] = '\0';
  return parse_cfg_text(text, with_options, out);
}

// The first configuration string that names the engine; strings that do not
// parse are passed over, the end of the strings ends the search.
AcbStatus find_engine(const std::string& name, CfgRecord& found) {
  for (DWORD index = 0;; ++index) {
    AcbStatus status = parse_cfg_string(index, true, found);
    if (status == kBadConfiguration) continue;
    if (status != 0) return status;
    if (found.engine == name) return 0;
  }
}

// The board an engine name gives: its last character's digit.
DWORD board_of(const std::string& name) {
  return name.empty() ? kBoardSlots : static_cast<DWORD>(static_cast<unsigned char>(name.back()) - '0');
}

// Starts the log a configuration string asks for; a name it gives must lie
// inside the machine root, as every name a configuration carries.
AcbStatus start_configured_log(const CfgOptions& options) {
  LogStart start = log_start_of(options);
  if (start.file != nullptr && zwin::native_path_inside_root(start.file).empty()) return kCannotOpenFile;
  return AcbHostLog(0, options.log_level, start.file, start.bytes, 0);
}

}  // namespace

ZEXPORT AcbStatus WINAPI AcbOpen(LPCSTR engine, DWORD* board) {
  if (engine == nullptr || board == nullptr) return kBadParameter;
  std::string name = upper_name(engine);
  CfgRecord cfg;
  if (AcbStatus status = find_engine(name, cfg)) return status;
  DWORD index = board_of(name);
  if (index >= kBoardSlots) return kBadParameter;
  AcbGspDefinition record{index, cfg.io_base, cfg.irq, static_cast<WORD>(cfg.board_type), 0};
  if (AcbStatus status = call<&BackEnd::open>(&record)) return status;
  *board = index;
  AcbStatus status = 0;
  if (cfg.options.log) status = start_configured_log(cfg.options);
  if (cfg.options.environment) AcbSetDriverEnvironment(index, 1);
  return status;
}

ZEXPORT AcbStatus WINAPI AcbClose(DWORD board) {
  AcbHostLog(1, 0, nullptr, 0, 0);
  return call<&BackEnd::close>(board);
}

ZEXPORT AcbStatus WINAPI AcbCloseAll(void) {
  for (DWORD board = 0; board < kBoardSlots; ++board) AcbClose(board);
  return 0;
}

ZEXPORT AcbStatus WINAPI AcbGetCFGRecord(DWORD index, LPSTR engine, AcbGspDefinition* record) {
  if (engine == nullptr || record == nullptr) return kBadParameter;
  CfgRecord cfg;
  if (AcbStatus status = parse_cfg_string(index, false, cfg)) return status;
  std::memcpy(engine, cfg.engine.c_str(), cfg.engine.size() + 1);
  record->ioBase = cfg.io_base;
  record->irq = cfg.irq;
  record->boardType = static_cast<WORD>(cfg.board_type);
  record->reserved = 0;  // the type reads as a 32-bit value too
  return 0;
}

ZEXPORT AcbStatus WINAPI AcbGetCfgString(DWORD index, LPSTR text) {
  return call<&BackEnd::get_cfg_string>(index, text);
}

ZEXPORT AcbStatus WINAPI AcbPutCfgString(DWORD index, LPCSTR text) {
  return call<&BackEnd::put_cfg_string>(index, text);
}

ZEXPORT AcbStatus WINAPI AcbSetEnvironment(const AcbEnvironment* environment) {
  if (environment == nullptr) return kBadParameter;
  g_environment.set = false;
  if (environment->text == nullptr) return 0;
  size_t length = strnlen(environment->text, kEnvironmentBytes);
  if (length >= kEnvironmentBytes) return kBadParameter;
  std::memcpy(g_environment.text, environment->text, length + 1);
  g_environment.set = true;
  return 0;
}

ZEXPORT DWORD WINAPI AcbPnPActive(void) { return 1; }
