#pragma once
// The machine the enhancement benchmarks need, in their temporary root:
// WHELK100 reading "zpmwhelk.ini" with the scripted board and the cleanup
// modules, the hub and its plug-ins registered, the channel's path chosen.

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "temp_root.h"
#include "windows.h"
#include "zpm310.h"
#include "zpm_messages.h"

namespace zbench {

inline int run_program(const char* program, const char* a, const char* b = nullptr) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(program, program, a, b, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void write_text(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The files, the registrations and the channel's path (the worker when
// `worker`); false when a registration fails.
inline bool prepare_machine(bool worker, const std::string& board_script = "") {
  const std::string windows = temp_root() + "/c/WINDOWS";
  std::filesystem::create_directories(windows);
  write_text(windows + "/Zivra200.ini",
             std::string("[Defaults]\nZPMPath=") + ZV_OUTPUT_DIR + "\nFilterPath=" + ZV_OUTPUT_DIR + "\n");
  write_text(windows + "/zpmwhelk.ini",
             "[WHELK100_ZPM]\nbEnable=1\nProcessCount=4\nProcess1=scriptbrd.zpm\nProcess2=dspkmod.zpm\n"
             "Process3=bordermod.zpm\nProcess4=filtermod.zpm\n");
  write_text(windows + "/zvboard.ini", board_script);
  if (run_program(ZV_REGSVR32, "/s", (std::string(ZV_OUTPUT_DIR) + "/OspreyHub.dll").c_str()) != 0 ||
      run_program(ZV_OSPREY_PLUGINS, "-RegServer") != 0) {
    return false;
  }
  HKEY key = 0;
  const DWORD use = worker ? 1 : 0;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zivra\\Osprey\\1.0\\ComThread", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  RegSetValueExA(key, "UseComThread", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&use), sizeof use);
  RegCloseKey(key);
  return true;
}

// WHELK100 with its chain loaded; 0 when it cannot be made.
inline ZPMHandle load_scheduler() {
  ZPMHandle s = 0;
  if (ZPM_ProcessCreate((std::string(ZV_OUTPUT_DIR) + "/WHELK100.ZPM").c_str(), nullptr, &s) != 0) return 0;
  const std::string ini = "zpmwhelk.ini";
  ZPM_CallProcessProc(s, ZPM_MSG_SET, ZPM_SET_INI_FILE, 0, reinterpret_cast<DWORD_PTR>(ini.c_str()),
                      static_cast<DWORD>(ini.size() + 1));
  if (ZPM_CallProcessProc(s, ZPM_MSG_COMMAND, ZPM_CMD_LOAD, 0, 0, 0) != 0) {
    ZPM_ProcessDestroy(s);
    return 0;
  }
  return s;
}

}  // namespace zbench
