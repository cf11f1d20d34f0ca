#pragma once
// INI profile files, read and written with the Windows ANSI profile rules.
//
// Rules every function here shares:
// - File names: a name without a directory ("Zivra200.ini") is in the
//   Windows directory; a name with one maps through zwin::native_path. A null
//   file name means "WIN.INI", as for the WIN.INI forms below.
// - Text is 8-bit bytes. Section and key names match ignoring ASCII case
//   only; bytes 0x80 and above compare exactly (0xB3 round-trips). Names given
//   by the caller and found in the file are trimmed of blanks.
// - A line is "[section]", "key=value", a comment (first non-blank ';'), a
//   blank line, or anything else, which is kept but means nothing. Lines end
//   in CR LF, LF or a lone CR. A value is read with surrounding blanks
//   trimmed and one pair of matching surrounding quotes (' or ") removed.
// - The first of duplicate sections wins for reads (keys of a later
//   duplicate are not seen), and so does the first of duplicate keys.
// - Reads are served from a parsed copy of the file that is checked against
//   the file's identity and modification on every call, so a change by
//   another process is seen at once (the kernel stamps with a coarse clock,
//   so a file whose stamp that clock has not yet passed is read again, as is
//   one of whole-second stamps modified in the last two seconds). Writes
//   replace the file atomically.
// - The functions are safe to call from several threads.
// - A file that is there but is no regular file, or is larger than
//   zwin::kMostProfileBytes, is one that cannot be read: reads give the
//   defaults and writes fail, and it is never read beyond that bound.
// Left out everywhere: the registry mapping of INI files, Unicode files, the
// last-error code, and the size limits of 16-bit Windows.

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "win/types.h"

extern "C" {

// Reads a value, or a list of names.
// - section and key given: the key's value, or the default when the file,
//   section or key is missing (an empty key name also gives the default).
//   A null default is ""; trailing spaces of the default are removed. The
//   text is cut to fit and NUL-terminated; returns its length, which is
//   size - 1 when it was cut (or exactly filled the buffer).
// - section null: the section names of the file; key null: the key names of
//   the section (each name once, first spelling). Each name ends in NUL and
//   the list in a further NUL; returns the length without the last NUL. A
//   list cut to fit ends in two NULs and returns size - 2 (0 for size 1 or
//   2). A missing file gives an empty list of sections; a missing section,
//   or one without keys, gives the default as above.
// - size 0 or a null buffer: returns 0 and writes nothing.
// Leaves out: the last-error code for a missing file.
WINBASEAPI DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                                                DWORD size, LPCSTR file);

// Reads a key as an integer: optional leading blanks and sign, then "0x" and
// hexadecimal digits or decimal digits, up to the first other character
// ("12abc" is 12, "abc" is 0); wraps modulo 2^32 like the Windows
// conversion. A missing or empty key (or a null section or key) gives the
// default. Leaves out: the "0o" and "0b" prefixes of the Windows conversion
// and its limit on the digits read.
WINBASEAPI UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file);

// The section names of the file, as GetPrivateProfileStringA with a null
// section lists them (size - 2 when cut; size 0 or a null buffer gives 0).
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR file);

// Reads bytes written by WritePrivateProfileStructA into data. FALSE, with
// data untouched, when a name or data is null, the key is missing, the
// stored length is not that of size bytes, a digit is not hexadecimal, or
// the checksum is wrong. Digits are read in either case.
WINBASEAPI BOOL WINAPI GetPrivateProfileStructA(LPCSTR section, LPCSTR key, LPVOID data, UINT size, LPCSTR file);

// Writes "key=value". The first key of that name in the first section of
// that name is rewritten in place (its spelling kept); a new key goes after
// the last entry of its section, a new section at the end of the file. A null
// value deletes the key (every copy in that section); a null key deletes
// every section of that name with its keys (its comments, blank lines and
// other lines stay). Every line not changed is kept byte for byte, and new
// lines take the file's own line end (CR LF in a new file). A write that
// changes nothing leaves the file alone. The file is created when missing,
// but its folder must exist. The file is replaced atomically (a temporary
// file in the same folder, then a rename), so other readers see the old or
// the new file, never a mix; writers of several processes take turns.
// Returns FALSE, changing nothing, for a null section (unless all of section,
// key and value are null, which asks for a flush: nothing is held back, so
// it only drops the cached copy and returns TRUE), for CR or LF in any name
// or the value (so no caller can add a line), a section name with ']', a key
// that is empty or holds '=' or starts with ';' or '[', a read-only file, or
// a failed write.
// Leaves out: writes held back in memory (every write goes to disk at once).
WINBASEAPI BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// Writes size bytes as uppercase hexadecimal followed by a checksum byte
// (the low 8 bits of the sum of the bytes), with the rules of
// WritePrivateProfileStringA: null data deletes the key, a null key the
// section. FALSE when the text would not fit in memory.
WINBASEAPI BOOL WINAPI WritePrivateProfileStructA(LPCSTR section, LPCSTR key, LPVOID data, UINT size, LPCSTR file);

// The WIN.INI forms: the functions above on "WIN.INI" in the Windows
// directory, with the same rules and the same omissions.
WINBASEAPI DWORD WINAPI GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size);
WINBASEAPI UINT WINAPI GetProfileIntA(LPCSTR section, LPCSTR key, INT default_value);
WINBASEAPI BOOL WINAPI WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);

}  // extern "C"

namespace zwin {

// The most bytes of a profile file the functions read: many times what
// any settings file holds (the benchmark's large one is 4 MB), far below
// what would exhaust a machine.
inline constexpr uint64_t kMostProfileBytes = uint64_t{16} << 20;

// Writes several keys of one section in one replacement of the file, each
// "key=value" as WritePrivateProfileStringA writes it, in order (a later
// entry of the same key wins). Every line not set is kept byte for byte; a
// write that changes nothing leaves the file alone. FALSE, changing
// nothing, for a null section or any name or value WritePrivateProfileStringA
// refuses, a read-only file or a failed write. A null file is "WIN.INI".
WINBASEAPI BOOL WriteProfileStrings(LPCSTR section, std::span<const std::pair<std::string, std::string>> entries,
                                    LPCSTR file);

// Whether the profile reads would find `file`: by their own name rules it
// is a regular file that can be read. The check is a read of the file: in a
// ProfileReadBatch it is the batch's one look at the disk for that file, and
// outside one it leaves the parsed copy for the reads that follow. A null
// file is "WIN.INI".
WINBASEAPI BOOL ProfileFileReadable(LPCSTR file);

// While one of these lives on a thread, each profile file that thread reads
// is checked against the disk once, at its first read: the later reads of
// the batch see the file as it was then, as reads of one copy of the whole
// file would; a file missing (or unreadable) then stays missing for the
// batch. A write through this process to a file ends the batch's trust in
// it, and in every missing file. Batches nest; the outermost one ends the
// trust.
class WINBASEAPI ProfileReadBatch {
 public:
  ProfileReadBatch();
  ~ProfileReadBatch();
  ProfileReadBatch(const ProfileReadBatch&) = delete;
  ProfileReadBatch& operator=(const ProfileReadBatch&) = delete;
};

}  // namespace zwin

#define GetPrivateProfileString GetPrivateProfileStringA
#define GetPrivateProfileInt GetPrivateProfileIntA
#define GetPrivateProfileSectionNames GetPrivateProfileSectionNamesA
#define GetPrivateProfileStruct GetPrivateProfileStructA
#define WritePrivateProfileString WritePrivateProfileStringA
#define WritePrivateProfileStruct WritePrivateProfileStructA
#define GetProfileString GetProfileStringA
#define GetProfileInt GetProfileIntA
#define WriteProfileString WriteProfileStringA
