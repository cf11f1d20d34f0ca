// The simulated session of the dialog suites and of zvdialog.

#include "session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "zpm310.h"
#include "zrq/disk_jobs.h"

namespace zdtest {
namespace {

namespace fs = std::filesystem;

// Writes a simulated installation to disk and opens a session on it. The constructor fills the
// folder from root() with files made from the sample's, adapted to the options; open() then goes
// from session to script, board and device, as far as the options ask, and remembers the first
// step that failed. The calls at the end send messages to a module of the session or read its
// numeric settings. Files are read and written in binary, so line ends stay as they are.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates the missing folders first, since opening the stream would not, and replaces a file that
// is already there.
void write_all(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The search goes on behind the inserted text, so a replacement may contain what it replaces, as
// the "[Sources32_200]" ones do. An empty search text must not be passed: it would match again at
// each step.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The sample's disk source "Disk" with its section [disk1], taken out of
// a main INI file (lines end in CR LF).
void remove_disk_source(std::string& main) {
  replace_all(main, "Disk=disk1|engine1||Corvid|CV-20\r\n", "");
  const size_t section = main.find("[disk1]\r\n");
  if (section == std::string::npos) return;
  const size_t next = main.find("\r\n[", section);
  // The section ends where a line starts with "[". Adding 2 takes the CR LF before that bracket
  // along and keeps the bracket. When no section follows, everything to the end goes.
  main.erase(section, next == std::string::npos ? std::string::npos : next + 2 - section);
}

// Without ZIVRA_ROOT the files land below the current folder.
fs::path root() {
  const char* root = std::getenv("ZIVRA_ROOT");
  return root != nullptr ? fs::path(root) : fs::path(".");
}

// Keys count from 1: a chain of A and B gives ProcessCount=2, Process1=A and Process2=B. An empty
// chain leaves only the count 0.
std::string chain_ini(const std::vector<std::string>& chain) {
  std::string text = "[CHAIN]\r\nbEnable=1\r\nProcessCount=" + std::to_string(chain.size()) + "\r\n";
  for (size_t n = 0; n < chain.size(); ++n) text += "Process" + std::to_string(n + 1) + "=" + chain[n] + "\r\n";
  return text;
}

// The software source: its engine is the settings module, its chain the
// board source's.
constexpr const char* kSoftSource =
    "\r\n[soft1]\r\nImageSource=ZDTENGIN.ZPM\r\n"
    "SchedulerIni=sched.ini\r\nSchedulerIniSection=CHAIN\r\nScheduler=SCHEDMOD.ZPM\r\n";

ZERR load_start_script(HANDLE session) {
  const std::string script = read_all(fs::path(sample_dir()) / "START.SCR");
  char failedLine[80] = "";
  // The length includes the terminating zero, hence the + 1.
  return ZVBoardLoad(session, nullptr, 0, script.c_str(), static_cast<DWORD>(script.size() + 1), failedLine,
                     sizeof failedLine);
}

// A key that is set to an empty text counts as set, so the fallback is not used for it.
std::string slot_key(const std::map<std::string, std::string>& slot, const std::string& name,
                     const std::string& fallback) {
  const auto found = slot.find(name);
  return found != slot.end() ? found->second : fallback;
}

// The slot's lines with the keys set: a key the text has is replaced in its
// line, another is added at the end.
std::string with_keys(const std::string& text, const std::map<std::string, std::string>& keys) {
  std::istringstream in(text);
  std::string out;
  // Holds the keys not placed yet. A key leaves on its first match, so a second line of the same
  // name stays as it was.
  std::map<std::string, std::string> left = keys;
  for (std::string line; std::getline(in, line);) {
    // Lines may come with or without CR. Dropping it here lets every line go out with exactly one
    // CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string name = line.substr(0, line.find('='));
    // Without "=" the name is the whole line, so the second test keeps a bare word from being
    // taken for a key.
    if (const auto found = left.find(name); found != left.end() && line.find('=') != std::string::npos) {
      line = name + "=" + found->second;
      left.erase(found);
    }
    out += line + "\r\n";
  }
  // What is left follows the last line, and so belongs to whatever section ends the text.
  for (const auto& [name, value] : left) out += name + "=" + value + "\r\n";
  return out;
}

}  // namespace

// The environment comes first, then the folder set at build time, then the current one.
std::string output_dir() {
  if (const char* dir = std::getenv("ZV_OUTPUT_DIR")) return dir;
#ifdef ZV_OUTPUT_FOLDER
  return ZV_OUTPUT_FOLDER;
#else
  return ".";
#endif
}

std::string sample_dir() {
  if (const char* dir = std::getenv("ZV_SAMPLE_BOARD")) return dir;
#ifdef ZV_SAMPLE_BOARD_DIR
  return ZV_SAMPLE_BOARD_DIR;
#else
  return "examples/sample/board";
#endif
}

void write_simulated_root(const std::string& bin, const std::string& sample, const std::vector<std::string>& chain,
                          bool softwareSource, const std::map<std::string, std::string>& slot, bool diskSource,
                          const std::string& boardName) {
  const fs::path r = root();
  const std::string database = read_all(fs::path(sample) / "BPDRIVER.DAT");
  // The same database goes to both folders.
  write_all(r / "c/ZIVRA/DRIVERS/BPDRIVER.DAT", database);
  write_all(r / "c/ACB/BIN/bpdriver.dat", database);
  write_all(r / "c/WINDOWS/sched.ini", chain_ini(chain));
  // The board configuration file of the slot's board, as an installer
  // leaves it.
  write_all(r / "c/WINDOWS/ACB.CFG", "ENGINE1 " + boardName + " 12D 59\r\n");
  std::string main = read_all(fs::path(sample) / "Zivra200.ini");
  replace_all(main, "@ZPMPATH@", bin);
  // The suites run on the scanning API's own board road: the sample's board
  // module source is left out.
  replace_all(main, "DefaultSource32=Module", "DefaultSource32=Desk");
  // Looking for the newline before the name finds only a line that starts with "Module=". That
  // newline stays, and the line goes with its own. If it is the last line without one, the rest of
  // the text is erased.
  if (const size_t module = main.find("\nModule="); module != std::string::npos) {
    main.erase(module + 1, main.find('\n', module + 1) - module);
  }
  if (softwareSource) {
    // This works only after Module became Desk above. With both sources asked for, the software
    // source wins, because the disk step below then finds no Desk to replace.
    replace_all(main, "DefaultSource32=Desk", "DefaultSource32=Soft");
    // The section header may end in LF or CR LF. Only one of the two calls can match a given
    // header.
    replace_all(main, "[Sources32_200]\n", "[Sources32_200]\nSoft=soft1|||\n");
    replace_all(main, "[Sources32_200]\r\n", "[Sources32_200]\r\nSoft=soft1|||\r\n");
    main += kSoftSource;
  }
  if (diskSource) {
    replace_all(main, "DefaultSource32=Desk", "DefaultSource32=Disk");
  } else {
    remove_disk_source(main);
  }
  // Without slot keys this gives the sample's own make and model, and the replacement changes
  // nothing. With only ScannerModel set to X the line ends in "Corvid|X".
  const std::string scanner = slot_key(slot, "ScannerMake", "Corvid") + "|" + slot_key(slot, "ScannerModel", "CV-20");
  replace_all(main, "Desk=scan1|engine1||Corvid|CV-20", "Desk=scan1|engine1||" + scanner);
  write_all(r / "c/WINDOWS/Zivra200.ini", main);
  std::string slotText = read_all(fs::path(sample) / "kernel.ini");
  replace_all(slotText, "@DATABASE@", (fs::path(sample) / "BPDRIVER.DAT").string());
  // The database path is filled in first, so a slot key can still override the line that holds it.
  write_all(r / "c/WINDOWS/kernel.ini", with_keys(slotText, slot));
}

SimulatedSession::SimulatedSession(SessionOptions options) : options_(std::move(options)) {
  // Reads options_ because the parameter has been moved from.
  write_simulated_root(output_dir(), sample_dir(), options_.chain, options_.softwareSource, options_.slot,
                       options_.diskSource, options_.boardName);
}

SimulatedSession::~SimulatedSession() {
  // The handle stays 0 when open() was never called or got no session, and then there is nothing
  // to close.
  if (session_ != 0) ZVClose(session_);
}

// Each step needs the one before it, so the first error ends the sequence and is returned. An
// option that stops early gives ZERR_OK with the session open as far as it got.
ZERR SimulatedSession::open() {
  auto step = [&](const char* name, ZERR status) {
    // Only the first failure is kept, also over repeated calls.
    if (status != ZERR_OK && failedStep_.empty()) failedStep_ = name;
    return status;
  };
  if (ZERR status = step("session", ZVOpen(&session_))) return status;
  // The start script is loaded only for sources other than the software one.
  if (options_.load && !options_.softwareSource) {
    if (ZERR status = step("load", load_start_script(session_))) return status;
  }
  if (!options_.open) return ZERR_OK;
  if (ZERR status = step("board open", ZVBoardOpen(session_))) return status;
  if (!options_.reserve) return ZERR_OK;
  if (options_.diskSource) return step("disk open", ZVDiskOpen(session_));
  return step("scanner open", ZVScannerOpen(session_));
}

HANDLE SimulatedSession::module(DWORD moduleSetting) const { return number(session_, moduleSetting); }

// The rows travel as an address with their size in bytes, not as a count of rows.
ZERR SimulatedSession::set_rows(HANDLE module, const std::vector<ZdtSetting>& rows) {
  return ZPM_CallProcessProc(module, ZPM_MSG_SET, ZDT_SET_ROWS, 0, reinterpret_cast<DWORD_PTR>(rows.data()),
                             static_cast<DWORD>(rows.size() * sizeof(ZdtSetting)));
}

// Needs two messages. When the first is refused the second is not sent, and the dialog result
// stays as it was.
ZERR SimulatedSession::set_dialog_maximum(HANDLE module, DWORD maximum, ZERR dialogResult) {
  if (ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_SET, ZDT_SET_DIALOG_MAX, 0, maximum, sizeof(DWORD))) {
    return status;
  }
  return ZPM_CallProcessProc(module, ZPM_MSG_SET, ZDT_SET_DIALOG_RESULT, 0, static_cast<DWORD>(dialogResult),
                             sizeof(DWORD));
}

// The status is dropped, so a failed call reads as 0 dialogs.
DWORD SimulatedSession::dialog_calls(HANDLE module) {
  DWORD calls = 0;
  ZPM_CallProcessProc(module, ZPM_MSG_GET, ZDT_GET_DIALOG_CALLS, 0, reinterpret_cast<DWORD_PTR>(&calls),
                      sizeof calls);
  return calls;
}

// Asks for four bytes first and then for two, which covers settings stored as a word. A setting
// that can be read neither way gives 0, the same as one whose value is 0.
DWORD number(HANDLE session, DWORD id) {
  DWORD value = 0;
  if (ZRQ_Get(session, id, 0, sizeof value, &value) == ZERR_OK) return value;
  WORD word = 0;
  return ZRQ_Get(session, id, 0, sizeof word, &word) == ZERR_OK ? word : 0;
}

}  // namespace zdtest
