// The scripts that load the board for pass-through and reset it after, run
// through the board loader.

#include <windows.h>
#include <strings.h>

#include <string>

#include "acb/acbldr32.h"
#include "pass_through.h"
#include "zcl/profile.h"

namespace trnaspi {
namespace {

constexpr char kScriptName[] = "TrnAspi.scr", kLogName[] = "TrnAspi.log";
constexpr DWORD kDirectoryRoom = 256;
constexpr DWORD kDisplayFileMode = 1;

std::string script_text(const std::string& directory, const std::string& engine, bool open) {
  if (!open) return "DIAG " + engine + " C\r\n";
  return "DIR " + directory + "\r\nDIAG " + engine + " C\r\nOPEN " + engine +
         "\r\nLOADOS\r\nSTARTOS\r\nLOADPRIM TIMER\r\nLOADPRIM CLOCK\r\nLOADPRIM SCSI LOG\r\n";
}

// Deletes the script and writes it anew.
bool write_script(const std::string& path, const std::string& text) {
  DeleteFileA(path.c_str());
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return wrote && written == text.size();
}

// Runs the whole script; the loader is closed again after every run, so
// that the next call finds it free.
LONG run_loader(const std::string& script, const std::string& log) {
  LoadAcbOptions options{kDisplayFileMode, log.c_str(), script.c_str()};
  if (LoadAcbOpen(&options) != 0) {
    LoadAcbClose();
    MessageBoxA(0, "LOADACB could not be opened", "AspiPTOpen", MB_ICONERROR);
    return TRNASPI_ERR_LOADER;
  }
  DWORD done = 0;
  const AcbStatus status = LoadAcbExecute(0, nullptr, &done);
  LoadAcbClose();
  return status == 0 ? 0 : TRNASPI_ERR_LOADER;
}

// Whether a configuration string names the engine.
bool configured(const char* name) {
  for (DWORD index = 0; index < ACB_CFG_TABLE_ENTRIES; ++index) {
    char engine[16] = {};
    AcbGspDefinition record{};
    if (AcbGetCFGRecord(index, engine, &record) == 0 && strcasecmp(engine, name) == 0) return true;
  }
  return false;
}

}  // namespace

std::string engine_of(LPCSTR engine) {
  if (engine != nullptr) return engine;
  return configured("ENGINE1") ? "ENGINE1" : "ENGINE0";
}

LONG open_or_close(const std::string& engine, bool open) {
  char directory[kDirectoryRoom] = {};
  ZCLGetProfileString("Defaults", "Directory", "", directory, sizeof directory, "Zivra200.ini");
  const std::string folder = std::string(directory) + "\\";
  const std::string script = folder + kScriptName, log = folder + kLogName;
  if (!write_script(script, script_text(directory, engine, open))) return TRNASPI_ERR_NO_SCRIPT;
  if (LONG status = run_loader(script, log)) return status;
  if (!open) return 0;
  DWORD board = 0;
  if (AcbStatus status = AcbOpen(engine.c_str(), &board)) return static_cast<LONG>(status);
  const LONG found = find_target(board);
  AcbClose(board);
  return found;
}

}  // namespace trnaspi
