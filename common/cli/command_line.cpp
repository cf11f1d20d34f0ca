// The command-line manners shared by every program a person runs.

#include "command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win/path.h"
#include "windows.h"

namespace zvcli {

void answer_help(int argc, char** argv, const Usage& usage) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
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
  std::fprintf(stderr, "%s: %s\n", usage.program, message.c_str());
  return 1;
}

namespace {

// The native path of a name on the command line, mapped for what it is
// wanted for; false when the current folder cannot be read, which it says.
bool mapped(const Usage& usage, const char* name, zwin::Wanted wanted, std::string* native) {
  const std::string_view given = name;
  if (given.empty()) {
    native->clear();
    return true;
  }
  // A relative name is the current folder's, which native_path would take
  // as "." when it cannot be read.
  const char letter = static_cast<char>(given[0] | 0x20);
  const bool drive = given.size() >= 2 && given[1] == ':' && letter >= 'a' && letter <= 'z';
  char cwd[4096];
  if (!drive && given.front() != '/' && given.front() != '\\' && ::getcwd(cwd, sizeof cwd) == nullptr) {
    fail(usage, std::string(name) + ": the current folder cannot be read: " + std::strerror(errno));
    return false;
  }
  *native = zwin::native_path(name, wanted);
  return true;
}

}  // namespace

bool input_found(const Usage& usage, const char* path, std::string* native) {
  if (!mapped(usage, path, zwin::Wanted::kFileToRead, native)) return false;
  struct stat st {};
  if (::stat(native->c_str(), &st) != 0) {
    const int error = errno;
    fail(usage, std::string(path) + ": " + (error == ENOENT || error == ENOTDIR ? "file not found" : std::strerror(error)));
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    fail(usage, std::string(path) + ": is a folder, not a page file");
    return false;
  }
  return true;
}

namespace {

// Whether the profile file names the section, compared as the profile calls
// compare section names (without regard to case).
bool has_section(const std::string& file, const char* section) {
  std::string names(64 * 1024, '\0');
  const DWORD length =
      GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), file.c_str());
  for (const char* name = names.data(); name < names.data() + length && *name != '\0'; name += std::strlen(name) + 1)
    if (strcasecmp(name, section) == 0) return true;
  return false;
}

// Refuses what is not a regular file: a folder, and a FIFO or device that
// an open to read would wait on for ever.
bool regular_file(const Usage& usage, const char* path, const struct stat& st) {
  if (S_ISREG(st.st_mode)) return true;
  fail(usage, std::string(path) + (S_ISDIR(st.st_mode) ? ": is a folder" : ": is not a regular file") +
                  ", not a settings file");
  return false;
}

}  // namespace

bool named_path(const Usage& usage, const char* name, std::string* native) {
  return mapped(usage, name, zwin::Wanted::kFolder, native);
}

bool settings_file(const Usage& usage, const char* path, const char* section, std::string* resolved) {
  std::string native;
  if (!mapped(usage, path, zwin::Wanted::kFileToRead, &native)) return false;
  struct stat st {};
  if (::stat(native.c_str(), &st) == 0 && !regular_file(usage, path, st)) return false;
  // The profile calls would read nothing from a file that is missing or
  // cannot be read, and say so to nobody. The open does not wait, should the
  // name have become a FIFO since.
  const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    fail(usage, std::string(path) + ": " + (error == ENOENT || error == ENOTDIR ? "file not found" : std::strerror(error)));
    return false;
  }
  const bool regular = ::fstat(fd, &st) == 0 && regular_file(usage, path, st);
  ::close(fd);
  if (!regular) return false;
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
  const std::string ini = (n > 0 && n < sizeof windows ? std::string(windows, n) : std::string("C:\\WINDOWS")) +
                          "\\Zivra200.ini";
  if (GetFileAttributesA(ini.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const char* root = std::getenv("ZIVRA_ROOT");
  std::string where = root != nullptr && *root != '\0' ? std::string("ZIVRA_ROOT=") + root
                                                        : std::string("ZIVRA_ROOT is not set, so the default root");
  fail(usage, ini + " not found (" + where + "); make a machine root with examples/simulated_board.sh, "
                    "or copy examples/sample/Zivra200.ini into its c/WINDOWS folder, and set ZIVRA_ROOT to it");
  return false;
}

}  // namespace zvcli
