#pragma once
// The registry: HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER,
// each kept in a file of its own under $ZIVRA_ROOT
// ("C:\WINDOWS\SYSTEM32\CONFIG\<root name>.reg").
//
// Every change reads the file, edits it and replaces it whole under the lock
// of its folder (the profile writer's mechanism), so two processes writing
// at once lose no update and a reader never meets a torn file. Reads go
// through a per-process copy that is read again when the file changes.
//
// Keys and value names are matched without regard to ASCII case and keep
// the spelling they were created with. Subkeys enumerate in alphabetical
// order, values in the order they were first set. Data is kept as the bytes
// given (a REG_SZ keeps the terminating NUL its writer counted).
// Opened keys are tokens of the handle table; an operation on a key that
// was deleted meanwhile answers ERROR_KEY_DELETED. The access a key was
// opened with is checked: a query needs KEY_QUERY_VALUE, a set
// KEY_SET_VALUE, a subkey create KEY_CREATE_SUB_KEY, a subkey enumeration
// KEY_ENUMERATE_SUB_KEYS.
// A root whose file is there but is no regular file or holds more than
// zwin::kMostRegistryFileBytes is never read beyond that bound: every read
// of the root answers ERROR_CANTREAD and every change ERROR_CANTWRITE.
// Left out: the other roots, security descriptors, volatile keys, links,
// notifications, class names and last-write times (always zero), the
// Unicode forms, and the size limits of Windows.

#include <cstdint>

#include "win/error.h"
#include "win/types.h"

#define HKEY_CLASSES_ROOT ((HKEY)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)0x80000002u)

typedef DWORD REGSAM;
typedef HKEY* PHKEY;

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

#define DELETE 0x00010000L
#define READ_CONTROL 0x00020000L
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0xF003F

typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

extern "C" {

// Opens an existing key below `key`; a null or empty subkey opens the key
// itself again. ERROR_FILE_NOT_FOUND when it does not exist.
WINBASEAPI LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subkey, DWORD options, REGSAM access, PHKEY result);
// Opens or creates the key and every missing key on its path; *disposition
// tells which.
WINBASEAPI LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR subkey, DWORD reserved, LPSTR class_name, DWORD options,
                                       REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                                       LPDWORD disposition);
// Reads a value (a null or empty name: the key's default value). Null data
// asks for the size only; a buffer too small gives ERROR_MORE_DATA with the
// size needed in *size.
WINBASEAPI LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                        LPDWORD size);
WINBASEAPI LONG WINAPI RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                                      DWORD size);
// The index-th subkey's name; *name_size is the buffer in characters, and
// becomes the name's length without the NUL.
WINBASEAPI LONG WINAPI RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved,
                                     LPSTR class_name, LPDWORD class_size, PFILETIME last_write);
WINBASEAPI LONG WINAPI RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved,
                                     LPDWORD type, LPBYTE data, LPDWORD data_size);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some).
WINBASEAPI LONG WINAPI RegDeleteKeyA(HKEY key, LPCSTR subkey);
// Deletes a key with everything below it (a null subkey: everything below
// the key, the key itself stays).
WINBASEAPI LONG WINAPI RegDeleteTreeA(HKEY key, LPCSTR subkey);
WINBASEAPI LONG WINAPI RegDeleteValueA(HKEY key, LPCSTR name);
WINBASEAPI LONG WINAPI RegCloseKey(HKEY key);
// Returns once the changes this process made to the key's root are on the
// disk; every process reads a change as soon as it is made, the disk gets
// it later (at the latest when the process ends).
WINBASEAPI LONG WINAPI RegFlushKey(HKEY key);

}  // extern "C"

namespace zwin {

// The most bytes of a root's file the registry reads: many times what the
// registrations of every server of the system take.
inline constexpr uint64_t kMostRegistryFileBytes = uint64_t{32} << 20;

}  // namespace zwin

#define RegOpenKeyEx RegOpenKeyExA
#define RegCreateKeyEx RegCreateKeyExA
#define RegQueryValueEx RegQueryValueExA
#define RegSetValueEx RegSetValueExA
#define RegEnumKeyEx RegEnumKeyExA
#define RegEnumValue RegEnumValueA
#define RegDeleteKey RegDeleteKeyA
#define RegDeleteTree RegDeleteTreeA
#define RegDeleteValue RegDeleteValueA
