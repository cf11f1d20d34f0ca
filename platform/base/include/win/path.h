#pragma once
// Windows paths on the Linux file system.
//
// "X:\DIR\FILE" maps to "$ZIVRA_ROOT/x/DIR/FILE"; backslash and slash both
// separate; every component is matched without regard to ASCII case against
// what exists, so "BPDRIVER.DAT" finds "bpdriver.dat". A component that does
// not exist keeps the spelling given (that is the name a create makes). A
// native absolute path ("/...") passes unchanged apart from the case match; a
// path rooted without a drive ("\DIR") is on drive C:; a relative path is
// taken from the current directory. A name with a drive letter is always a
// Windows name, whatever the current directory holds of its spelling. A
// backslash is a lawful character of a native name: in a native absolute
// path, or a relative one from a folder outside the drives, a head up to a
// slash that is a folder spelt as given ("out\2024" in "out\2024/page.tif")
// is taken as it is, and only the rest is read as above; so is the whole
// when it is of the kind wanted spelt as given (Wanted): anything that is
// there, unless a folder or a file to read is asked for, when one of the
// other kind is not. In a name on a drive, "." and ".." are taken by name
// and ".." stops at the drive's root, as on Windows ("C:\.." is "C:\"), so
// no Windows name leads outside its drive; a relative name from a folder of
// a drive is a Windows name on that drive; a native path keeps the file
// system's meaning of "..". ZIVRA_ROOT defaults to
// "$HOME/.local/share/zivra" (or "/tmp/zivra" without HOME).
//
// The Windows directory is "C:\WINDOWS" and the system directory
// "C:\WINDOWS\SYSTEM32"; both are created on first use.

#include <string>

#include "win/types.h"

namespace zwin {

// The root folder of the Windows drives, without trailing slash.
WINBASEAPI std::string root();

// What a name is wanted for, which decides the kind of entry its whole,
// spelt as given, must be to be taken as it is: whatever is there (every
// call of the platform, so that they all meet one entry for one name), a
// folder (a folder a program is named to write into, where a file of that
// spelling is no folder to write into), or a file to read (a file a program
// is named to read, where a folder of that spelling is no file to read).
// A name mapped for a folder or for a file to read maps to the same place
// again in every call of the platform.
enum class Wanted { kAnything, kFolder, kFileToRead };

// The native path for a Windows or native path (see above).
WINBASEAPI std::string native_path(const char* path, Wanted wanted = Wanted::kAnything);

// The native path for a Windows or native path, as native_path gives it,
// when what it names lies inside the root folder once every symbolic link
// of its existing part is followed; "" for a path that leads outside (a
// native path elsewhere, a relative name from a folder outside the root,
// a link that points out or to nothing). The one check for names that come
// from scripts and configuration files, which must not reach the host's own
// files.
WINBASEAPI std::string native_path_inside_root(const char* path);

// True when a Windows path names a folder: it has a drive, a separator, or
// is rooted. A bare file name ("Zivra200.ini") has none.
WINBASEAPI bool has_directory(const char* path);

// Tells the path layer that the entry at a native path may have been
// created, renamed or deleted by this process. A folder's entries learnt
// by a scan (to match a name without regard to case) are kept while its
// modification time stays the same; the platform's own file operations
// keep them up to date through this call. A change by another process is
// seen once it changes the folder's modification time.
// `created`: the caller has just made the entry, so it exists.
WINBASEAPI void note_folder_entry(const std::string& native, bool created = false);

// The native path of the Windows directory, created when missing.
WINBASEAPI std::string windows_directory_native();

// The native path of the folder the system's libraries and programs live in
// (the folder holding the platform library, or $ZIVRA_MODULE_PATH).
WINBASEAPI std::string module_directory_native();

}  // namespace zwin
