#pragma once
// The manners every program a person runs shares on its command line: --help
// prints the usage to standard output and ends with 0; a wrong argument
// prints what was wrong and the usage to standard error and ends with 2; a
// failure says what failed in words a person can act on and ends with 1.

#include <cstdint>
#include <string>

#include "win/profile.h"

namespace zvcli {

// A program's name and its usage: the forms it is called in, then a line
// or more for every argument and option.
struct Usage {
  const char* program;
  const char* text;
};

// Status of a program called with a wrong argument.
constexpr int kBadUsage = 2;

// Answers --help (or -h) given anywhere on the line: the usage to standard
// output, and the process ends with 0. Does nothing otherwise.
void answer_help(int argc, char** argv, const Usage& usage);

// "PROGRAM: WHY" and the usage to standard error; returns kBadUsage.
int bad_usage(const Usage& usage, const std::string& why);

// "PROGRAM: MESSAGE" to standard error; returns 1.
int fail(const Usage& usage, const std::string& message);

// Why the file at NATIVE (a native path, as named_path or the platform's
// native_path gives it) could not be written, in words a person can act on:
// what stands at its name or above it ("is a folder", "is not a regular
// file", "no such folder", "FOLDER is not a folder", "permission denied",
// "read-only file system", "disk full"), else what the writer left in the
// platform's last error ("disk full", "name too long" ...), else "cannot be
// written". Called right after the write failed, before another call of the
// platform sets the last error.
std::string why_not_written(const std::string& native);

// "NAME: REASON" of an output that could not be written, REASON being
// why_not_written of NATIVE (of NAME mapped as the platform maps every
// name, when NATIVE is empty). Taken when the write failed, for a program
// that says so later.
std::string unwritten(const std::string& name, const std::string& native = {});

// An output the program was named to write and could not:
// "PROGRAM: NAME: REASON" to standard error (unwritten), then " (DETAIL)"
// when a detail is given, as a status the program showed before; returns 1.
int output_failed(const Usage& usage, const std::string& name, const std::string& native = {},
                  const std::string& detail = {});

// A kind of file a program reads: what a person calls one (with its
// article, as in "not a board script"), the most bytes a program takes of
// one, and whether an empty file is one.
struct InputKind {
  const char* name;
  uint64_t most;
  bool may_be_empty = true;
};

// The kinds several programs read.
// A page image: the page a file holds becomes one bitmap, whose size is
// kept in 32 bits, and the system writes no larger page file.
inline constexpr InputKind kPageFile{"a page file", 0xFFFF'FFFFu};
// A board command script (LOADER.SCR, START.SCR): a few hundred lines.
inline constexpr InputKind kBoardScript{"a board script", uint64_t{4} << 20, false};
// An INI file: the profile calls read no larger one.
inline constexpr InputKind kSettingsFile{"a settings file", zwin::kMostProfileBytes};
// A library or module named by its path: many times the largest built.
inline constexpr InputKind kLibrary{"a library", uint64_t{512} << 20};

// True when PATH names a file of the kind that can be read, with its
// native path in *native: PATH mapped as named_path maps a name, as a file
// to read (a native name is kept whole where a file is spelt so), the file
// every read of the platform opens for that native path, for a reader that
// opens it by that path. The file is opened without waiting and checked:
// else says "PROGRAM: PATH: WHAT IS WRONG" (file not found, the reason an
// open failed, "is a folder, not a page file", a FIFO, a device, too large
// for the kind, empty where the kind cannot be) and returns false.
bool input_found(const Usage& usage, const char* path, const InputKind& kind, std::string* native);

// The file PATH names, checked as input_found checks it and read whole, in
// *bytes; else says what is wrong, as input_found does, and returns false.
bool read_input(const Usage& usage, const char* path, const InputKind& kind, std::string* bytes);

// What input_found or read_input (with bytes) would say is wrong with the
// file ("PATH: is a folder, not a board script"), for a caller that reports
// it its own way (a line of a script); empty when nothing is.
std::string input_fault(const char* path, const InputKind& kind, std::string* native, std::string* bytes = nullptr);

// For a file a program reads by its own name, where none is normal (a
// profile made on first use): true when there is none or it is sound, else
// says what is wrong, as input_found does, and returns false.
bool input_sound_if_there(const Usage& usage, const char* path, const InputKind& kind);

// A library or module named on the command line: a name with a folder is
// a file named to read, checked as input_found checks it (*native is its
// native path); a bare name is left to the loader's search, and so is a
// name without an extension that is not there as given (the loader adds
// ".DLL"); *native is then the name.
bool library_found(const Usage& usage, const char* name, std::string* native);

// The native path of a folder or an output named on the command line, in
// *native: the place zwin::native_path maps the name to, the one every
// writer of the platform opens, so a program that makes a folder or looks
// at a file itself meets the same one. A name with a drive ("C:...") is a
// Windows name under the machine root; a native name keeps a backslash only
// in a head of it that is a folder spelt so, or where the whole is such a
// folder; a relative name is the current folder's (a Windows name on the
// drive when that folder is one of a drive's). False when the current
// folder cannot be read, which it says.
bool named_path(const Usage& usage, const char* name, std::string* native);

// A settings file a program reads its options from, and the section of it
// (null: any content). Its name is taken and checked as input_found takes
// it (kSettingsFile): a relative native name from the current folder, as
// every other file on the command line, not from the machine's Windows
// folder where the profile calls look for a bare name. True with the path
// the profile calls are to be given in *resolved; else says what is wrong
// with it, as input_found does, or "PROGRAM: PATH has no section
// [SECTION]" and returns false.
bool settings_file(const Usage& usage, const char* path, const char* section, std::string* resolved);

// True when the machine root holds the Windows folder's Zivra200.ini, a
// settings file that can be read; else says where it was looked for and
// how to make one, or what is wrong with it, and returns false.
bool machine_root_ready(const Usage& usage);

}  // namespace zvcli
