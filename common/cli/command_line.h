#pragma once
// The manners every program a person runs shares on its command line: --help
// prints the usage to standard output and ends with 0; a wrong argument
// prints what was wrong and the usage to standard error and ends with 2; a
// failure says what failed in words a person can act on and ends with 1.

#include <string>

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

// True when PATH names a file that can be read, with its native path in
// *native: PATH mapped as named_path maps a name, as a file to read (a
// native name is kept whole where a file is spelt so), the file every read
// of the platform opens for that native path; the program reads it through
// that path. Else says "PROGRAM: PATH: file not found" (or why it cannot
// be read) and returns false.
bool input_found(const Usage& usage, const char* path, std::string* native);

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
// (null: any content). Its name is taken as input_found takes it: a
// relative native name from the current folder, as every other file on the
// command line, not from the machine's Windows folder where the profile
// calls look for a bare name. True with the path
// the profile calls are to be given in *resolved; else says
// "PROGRAM: PATH: file not found" (or why it cannot be read) or
// "PROGRAM: PATH has no section [SECTION]" and returns false.
bool settings_file(const Usage& usage, const char* path, const char* section, std::string* resolved);

// True when the machine root holds the Windows folder's Zivra200.ini; else
// says where it was looked for and how to make one, and returns false.
bool machine_root_ready(const Usage& usage);

}  // namespace zvcli
