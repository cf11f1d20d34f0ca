#pragma once
// The session's process modules: the scheduler, which runs the page chain,
// and the software image source; and modules created from the configured
// module folder.

#include <string>

#include "session.h"

namespace zrq::modules {

// Room of the module paths, terminator included.
inline constexpr size_t kSessionPathRoom = 512;
inline constexpr size_t kExportPathRoom = 256;

// [Defaults] ZPMPath of "Zivra200.ini", a backslash when it is not empty, and
// the file name, into *path. -32506 when the path would not fit `room`
// bytes; the status of the INI read.
ZERR module_path(const char* fileName, size_t room, std::string* path);

// Creates a module into *module: loads it, points it at its INI file and
// section when they are given and not empty, and loads its settings there
// (command 5). -24 empty path or null out; -111 *module already holds a
// module. A failure after the creation leaves the module in *module.
ZERR create_module(const char* path, const char* iniFile, const char* section, DWORD* module);

// Creates the scheduler named by the active source (szActiveSchedName and its
// INI file and section), or keeps the one that was created with the same
// names, and reads the handles of its chain's kinds into the session.
// -16 without an image-source configuration. A failure reading the chain
// leaves the scheduler in place.
ZERR create_scheduler(ZVSession& session);

// Destroys the scheduler and forgets its names and chain handles. The
// destroy's status.
ZERR destroy_scheduler(ZVSession& session);

// Creates the software image-source module of the active source, writes
// [Clearvane] CVNSheduler and ActualSource, hands the module the source's
// configuration text (setting 23) and sets dwFormat to raw lines with the
// software source's capability.
ZERR create_source(ZVSession& session);

// Destroys the software image-source module, if any.
ZERR destroy_source(ZVSession& session);

}  // namespace zrq::modules
