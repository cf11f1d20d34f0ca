// The command-line manners shared by every program a person runs.

#include "command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <strings.h>
#include <unistd.h>

#include "win/file_read.h"
#include "win/path.h"
#include "windows.h"

namespace zvcli {

// Turns names given on a command line into native paths, checks the files behind them, and reports
// trouble as one line on standard error. A name goes through mapped_or_why, then the platform's
// file check, and fault_words puts a failed check into words; checked() joins these steps. Empty
// words mean the file is sound, so callers go by the words and look at the fault code only to let
// a missing file pass or to word it differently. input_fault hands the words back, while the
// functions given a Usage print them through fail and return false.
void answer_help(int argc, char** argv, const Usage& usage) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Arguments after "--" are plain operands, so "-- -h" can name a file called -h without
    // bringing up the usage.
    if (arg == "--") return;
    if (arg == "--help" || arg == "-h") {
      std::printf("usage: %s\n", usage.text);
      std::fflush(stdout);
      std::exit(0);
    }
  }
}

int bad_usage(const Usage& usage, const std::string& why) {
  std::fprintf(stderr, "%s: %s\nusage: %s\n", usage.program, why.c_str(), usage.text);
  return kBadUsage;
}

int fail(const Usage& usage, const std::string& message) {
  // The message is passed as an argument, never as the format, so a percent sign in a file name
  // prints as itself.
  std::fprintf(stderr, "%s: %s\n", usage.program, message.c_str());
  return 1;
}

namespace {

// The native path of a name on the command line, mapped for what it is
// wanted for; else empty, with why in *why (the current folder cannot be
// read).
bool mapped_or_why(const char* name, zwin::Wanted wanted, std::string* native, std::string* why) {
  const std::string_view given = name;
  // An empty name counts as mapped, to an empty path, and is left for a later check to refuse.
  // Returning here also keeps given[0] below from reading an empty view.
  if (given.empty()) {
    native->clear();
    return true;
  }
  // A relative name is the current folder's, which native_path would take
  // as "." when it cannot be read.
  const char letter = static_cast<char>(given[0] | 0x20);
  // Setting bit 0x20 turns 'C' into 'c', and no character but a letter lands between 'a' and 'z'
  // that way: '[' becomes '{' and '@' becomes a backquote.
  const bool drive = given.size() >= 2 && given[1] == ':' && letter >= 'a' && letter <= 'z';
  char cwd[4096];
  // Only a name with neither a drive nor a leading slash depends on the current folder. The call
  // also fails when that folder's path does not fit the buffer.
  if (!drive && given.front() != '/' && given.front() != '\\' && ::getcwd(cwd, sizeof cwd) == nullptr) {
    *why = std::string(name) + ": the current folder cannot be read: " + std::strerror(errno);
    return false;
  }
  *native = zwin::native_path(name, wanted);
  return true;
}

bool mapped(const Usage& usage, const char* name, zwin::Wanted wanted, std::string* native) {
  std::string why;
  // On failure *native keeps what it held, so callers must not use it after false.
  if (mapped_or_why(name, wanted, native, &why)) return true;
  fail(usage, why);
  return false;
}

// What is wrong with a file of the kind, in words a person can act on.
std::string fault_words(const zwin::FileCheck& check, const InputKind& kind) {
  // The kind's name brings its own article, so a folder given for a page reads "is a folder, not a
  // page file".
  const std::string not_kind = std::string(", not ") + kind.name;
  switch (check.fault) {
    case zwin::FileFault::kNone: return {};
    case zwin::FileFault::kNotFound: return "file not found";
    case zwin::FileFault::kDenied: return std::strerror(check.error);  // "Permission denied"
    case zwin::FileFault::kNotOpened: return std::string("cannot be opened: ") + std::strerror(check.error);
    case zwin::FileFault::kFolder: return "is a folder" + not_kind;
    case zwin::FileFault::kFifo: return "is a FIFO (a named pipe)" + not_kind;
    case zwin::FileFault::kDevice: return "is a device" + not_kind;
    case zwin::FileFault::kSocket: return "is a socket" + not_kind;
    case zwin::FileFault::kTooLarge:
      return std::string("is too large for ") + kind.name + " (" + std::to_string(check.size) + " bytes, at most " +
             std::to_string(kind.most) + ")";
    case zwin::FileFault::kNotRead: return std::string("cannot be read: ") + std::strerror(check.error);
  }
  // Reached only by a value no case lists. Without a default label the compiler can warn when a
  // new fault is added and not worded.
  return {};
}

// The check of the file a name maps to, read whole when bytes is given;
// empty words when it is sound.
zwin::FileCheck checked(const char* path, const InputKind& kind, std::string* native, std::string* bytes,
                        std::string* words) {
  // The words are already filled in here. The fault must not be kNotFound, or callers that accept
  // a missing file would pass over an unreadable current folder in silence.
  if (!mapped_or_why(path, zwin::Wanted::kFileToRead, native, words)) return {zwin::FileFault::kNotOpened};
  const zwin::FileCheck check = bytes != nullptr ? zwin::read_file_checked(*native, kind.most, bytes)
                                                 : zwin::check_file_to_read(*native, kind.most);
  // A file of size 0 is called empty only if no bytes were asked for or the read gave none, so a
  // file that reports 0 but yields data is accepted.
  if (!check.ok()) {
    *words = std::string(path) + ": " + fault_words(check, kind);
  } else if (!kind.may_be_empty && check.size == 0 && (bytes == nullptr || bytes->empty())) {
    *words = std::string(path) + ": is empty" + std::string(", not ") + kind.name;
  }
  // For a refused empty file the check itself is still ok; only the words tell, which is why
  // callers test them.
  return check;
}

}  // namespace

std::string input_fault(const char* path, const InputKind& kind, std::string* native, std::string* bytes) {
  std::string words;
  checked(path, kind, native, bytes, &words);
  return words;
}

bool input_found(const Usage& usage, const char* path, const InputKind& kind, std::string* native) {
  const std::string words = input_fault(path, kind, native);
  if (!words.empty()) fail(usage, words);
  return words.empty();
}

bool read_input(const Usage& usage, const char* path, const InputKind& kind, std::string* bytes) {
  std::string native;
  // The native path is needed only for the read and is dropped afterwards.
  const std::string words = input_fault(path, kind, &native, bytes);
  if (!words.empty()) fail(usage, words);
  return words.empty();
}

bool input_sound_if_there(const Usage& usage, const char* path, const InputKind& kind) {
  std::string native, words;
  const zwin::FileCheck check = checked(path, kind, &native, nullptr, &words);
  // A missing file has words as well, so its fault is tested separately to let it through.
  if (check.fault == zwin::FileFault::kNotFound || words.empty()) return true;
  fail(usage, words);
  return false;
}

bool library_found(const Usage& usage, const char* name, std::string* native) {
  *native = name;
  // *native already holds the name as given, which is also what the missing-extension case below
  // returns.
  if (!zwin::has_directory(name)) return true;  // the loader's search
  std::string path, words;
  // The mapped path goes to a local, so a failed check does not overwrite the name in *native.
  const zwin::FileCheck check = checked(name, kLibrary, &path, nullptr, &words);
  if (words.empty()) {
    *native = path;
    return true;
  }
  // The loader takes a name without an extension as one with ".DLL".
  const std::string_view given = name;
  // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole name is the
  // leaf. Only the leaf is searched for a dot: "lib.d/scan" has no extension.
  const std::string_view leaf = given.substr(given.find_last_of("\\/:") + 1);
  if (check.fault == zwin::FileFault::kNotFound && leaf.find('.') == std::string_view::npos) return true;
  fail(usage, words);
  return false;
}

namespace {

// Whether the profile file names the section, compared as the profile calls
// compare section names (without regard to case).
bool has_section(const std::string& file, const char* section) {
  std::string names(64 * 1024, '\0');
  const DWORD length =
      GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), file.c_str());
  // The names lie end to end, each closed by a NUL, with an empty one last. For "Defaults" and
  // "CLOCK" the pointer steps from 0 to 9 to 15, where the empty name ends the loop.
  for (const char* name = names.data(); name < names.data() + length && *name != '\0'; name += std::strlen(name) + 1)
    if (strcasecmp(name, section) == 0) return true;
  return false;
}

}  // namespace

bool named_path(const Usage& usage, const char* name, std::string* native) {
  // Only maps the name; the place need not exist, since it may be an output still to be made.
  return mapped(usage, name, zwin::Wanted::kFolder, native);
}

bool settings_file(const Usage& usage, const char* path, const char* section, std::string* resolved) {
  std::string native;
  if (!input_found(usage, path, kSettingsFile, &native)) return false;
  // Looked for only once the file is known to be readable, so a missing file is not reported as a
  // missing section.
  if (section != nullptr && !has_section(native, section)) {
    fail(usage, std::string(path) + " has no section [" + section + "]");
    return false;
  }
  *resolved = native;
  return true;
}

bool machine_root_ready(const Usage& usage) {
  char windows[MAX_PATH];
  const UINT n = GetWindowsDirectoryA(windows, sizeof windows);
  // On success n is the length without the NUL; 0 means failure, and a value of the buffer's size
  // or more means the path did not fit. Both fall back to C:\WINDOWS.
  const std::string ini = (n > 0 && n < sizeof windows ? std::string(windows, n) : std::string("C:\\WINDOWS")) +
                          "\\Zivra200.ini";
  std::string native, words;
  const zwin::FileCheck check = checked(ini.c_str(), kSettingsFile, &native, nullptr, &words);
  if (words.empty()) return true;
  // The comma discards fail's result, which is 1 and would turn into true if returned from here.
  if (check.fault != zwin::FileFault::kNotFound) return fail(usage, words), false;
  const char* root = std::getenv("ZIVRA_ROOT");
  // Used only to word the message: a variable that is set but empty is described as not set.
  std::string where = root != nullptr && *root != '\0' ? std::string("ZIVRA_ROOT=") + root
                                                        : std::string("ZIVRA_ROOT is not set, so the default root");
  fail(usage, ini + " not found (" + where + "); make a machine root with examples/simulated_board.sh, "
                    "or copy examples/sample/Zivra200.ini into its c/WINDOWS folder, and set ZIVRA_ROOT to it");
  return false;
}

}  // namespace zvcli
