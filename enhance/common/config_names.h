#pragma once
// Profile files in the Windows directory: the settings profiles (".cps")
// and the trap profile (".cts") are named after the profile. The finder
// lists them and turns a name into a file name or a path; the active
// settings profile's name is remembered in the current user's registry.

#include <string>

#include "windows.h"
#include "zerr.h"

inline constexpr const char* kSettingsExtension = ".cps";
inline constexpr const char* kTrapsExtension = ".cts";
inline constexpr const char* kSettingsRegistryKey = "Software\\Zivra\\Osprey\\1.0\\Settings";
inline constexpr const char* kActiveProfileValue = "Active profile name";

// A profile name that can name a file of the Windows directory and nothing
// else: not empty, without "/", "\", ":", ".." or a control character.
bool valid_profile_name(const char* name);

class ZConfigNameFinder {
 public:
  static constexpr size_t kNameSize = 260;
  explicit ZConfigNameFinder(const char* extension) : extension_(extension) {}
  ZConfigNameFinder(const ZConfigNameFinder&) = delete;
  ZConfigNameFinder& operator=(const ZConfigNameFinder&) = delete;
  ~ZConfigNameFinder() { End(); }

  // Starts a new search of the Windows directory for names ending in the
  // extension (without regard to case); the first name without it, or null.
  const char* First();
  // The next name, or null.
  const char* Next();
  // The name, cut to size - extension - 1 characters, and the extension;
  // -27 when nothing of the name fits, -24 for a name that is no profile
  // name (valid_profile_name).
  ZERR NameToFile(const char* name, char* buffer, LONG size) const;
  // The Windows directory, "\" and NameToFile; -1 when the directory cannot
  // be read.
  ZERR NameToPath(const char* name, char* buffer, LONG size) const;
  // Whether a profile of that name exists (without regard to case).
  bool Exists(const char* name);
  const char* Extension() const { return extension_; }

 private:
  void End();
  const char* take();

  HANDLE search_ = INVALID_HANDLE_VALUE;
  const char* extension_;
  WIN32_FIND_DATAA data_{};
  char name_[kNameSize] = "";
};

// The name in the registry, or false when there is none (-182 through
// `status` when the key can be neither opened nor created).
bool read_active_profile_name(std::string& name, ZERR& status);
// -182 when the key fails, -13 when the value cannot be written.
ZERR write_active_profile_name(const char* name);
