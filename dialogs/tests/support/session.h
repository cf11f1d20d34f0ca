#pragma once
// A scanning session on the simulated board of examples/sample/board, set up
// in the test's (or the program's) ZIVRA_ROOT the way a person sets up the
// stand-ins: the sample's main INI file (modules from the build's output
// folder), scanner database and board slot, loaded with the sample's start
// script, opened and reserved. The scheduler's chain holds the test
// settings modules a test names (settings_module.h), so the pages meet a
// module in their feature's place of the session.

#include <map>
#include <string>
#include <vector>

#include "settings_module.h"
#include "zrq310.h"

namespace zdtest {

struct SessionOptions {
  // Module files of the scheduler's chain, such as "ZDTDESKW.ZPM".
  std::vector<std::string> chain = {};
  // The source "Soft", whose engine is the settings module ZDTENGIN.ZPM,
  // becomes the active source in place of the board's "Desk".
  bool softwareSource = false;
  // The sample's source "Disk", the board's disk source, becomes the
  // active source; reserving it opens the disk in place of the scanner.
  // Without it the session has no disk source.
  bool diskSource = false;
  bool load = true;     // the sample's START.SCR through the board load
  bool open = true;     // the board (and the software engine) opened
  bool reserve = true;  // the scanner opened, so the source is reserved
  // Keys of the board's slot set in place of the sample's or added: the
  // scanner's ScannerMake and ScannerModel (the source "Desk" names the same
  // make and model), Scanner (attribute or block), ScannerItems, BoardModel.
  std::map<std::string, std::string> slot = {};
  // The board the board configuration file names: TX3100 has an attribute
  // scanner, the older boards (TX3060 ...) a block scanner.
  std::string boardName = "TX3100";
};

class SimulatedSession {
 public:
  // Writes the root's files; nothing is opened yet.
  explicit SimulatedSession(SessionOptions options = {});
  ~SimulatedSession();
  SimulatedSession(const SimulatedSession&) = delete;
  SimulatedSession& operator=(const SimulatedSession&) = delete;

  // Opens the session and takes it as far as the options say; the first
  // failing step's status (with `failed_step` naming it).
  ZERR open();
  HANDLE handle() const { return session_; }
  const std::string& failed_step() const { return failedStep_; }

  // The module in a session setting (hDeskew 0x10010100 ...), 0 when none.
  HANDLE module(DWORD moduleSetting) const;
  // A settings module's rows and its uActiveDialog maximum.
  static ZERR set_rows(HANDLE module, const std::vector<ZdtSetting>& rows);
  static ZERR set_dialog_maximum(HANDLE module, DWORD maximum, ZERR dialogResult = 0);
  static DWORD dialog_calls(HANDLE module);

 private:
  SessionOptions options_;
  HANDLE session_ = 0;
  std::string failedStep_;
};

// The folders of the build and of the sample (compiled in, or the
// environment's ZV_OUTPUT_DIR and ZV_SAMPLE_BOARD).
std::string output_dir();
std::string sample_dir();

// Writes the stand-ins' files into ZIVRA_ROOT: the sample's main INI file
// (modules from `bin`), its scanner database, board slot and a scheduler
// chain of `chain`; with `softwareSource` also the source "Soft" made the
// default; with `diskSource` the sample's source "Disk" made the default,
// without it that source left out; the
// slot's keys as `slot` says (SessionOptions::slot); the board configuration
// file names `boardName` (SessionOptions::boardName).
void write_simulated_root(const std::string& bin, const std::string& sample, const std::vector<std::string>& chain,
                          bool softwareSource, const std::map<std::string, std::string>& slot = {},
                          bool diskSource = false, const std::string& boardName = "TX3100");

// A number setting, 0 when it cannot be read.
DWORD number(HANDLE session, DWORD id);

}  // namespace zdtest
