#pragma once
// What the tests of file replacement share: looks at files and folders, and
// the replacement peer run as another user.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "processes.h"
#include "test_files.h"
#include "win/file_replacement.h"

namespace ztest {

inline std::string root() { return std::getenv("ZIVRA_ROOT"); }

inline struct stat stat_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

inline struct stat lstat_of(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// The entries of a folder whose names start with a dot.
inline std::vector<std::string> hidden_entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.' && std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    }
    ::closedir(d);
  }
  return names;
}

// Writes `bytes` through a replacement of `name` and commits it.
inline BOOL replace(const std::string& name, const std::string& bytes, zwin::Sync sync = zwin::Sync::kDeferred) {
  zwin::FileReplacement replacement(name.c_str());
  if (!replacement.ok()) return FALSE;
  write_file(replacement.temporary(), bytes);
  return replacement.Commit(sync);
}

constexpr uid_t kWriter = 4321, kOwner = 1234;
constexpr gid_t kShared = 777;

// The command that runs the replacement peer as another user, of the group
// `gid` only, with `args`.
inline std::vector<std::string> peer_as_command(uid_t uid, gid_t gid, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
                                   "--regid=" + std::to_string(gid), "--groups=" + std::to_string(gid),
                                   replacement_peer()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Runs the replacement peer as another user, of the group `gid` only.
inline int peer_as(uid_t uid, gid_t gid, const std::vector<std::string>& args, std::string* printed) {
  return run_program(peer_as_command(uid, gid, args), printed);
}

}  // namespace ztest
