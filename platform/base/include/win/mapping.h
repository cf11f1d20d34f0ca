#pragma once
// File mappings: memory shared between the views of one process and, by
// name, between processes.
//
// Kept: mappings backed by the page file (INVALID_HANDLE_VALUE) and by open
// files; names shared between processes, so OpenFileMappingA in another
// process reaches the same memory; a create of an existing name opening that
// object (its size kept) with ERROR_ALREADY_EXISTS; page protections
// PAGE_READONLY, PAGE_READWRITE and PAGE_WRITECOPY and the view access they
// allow; views that must lie within the mapping (ERROR_ACCESS_DENIED beyond
// it) at offsets that are multiples of the allocation granularity (64 KiB);
// the object living while any handle or view of it is open in any process,
// and its name going with it.
//
// Named page-file mappings are POSIX shared memory objects, readable and
// writable by their owner only. Names live in one namespace per user and
// ZIVRA_ROOT (each root is a machine of its own): "Local\" and "Global\"
// prefixes name the same objects, and names compare with regard to case, as
// Windows compares them. Left out: names of file-backed mappings reach only
// the process that made the mapping; security attributes, SEC_* flags,
// large pages, FlushViewOfFile and views at a chosen address. A process that
// dies with a named mapping open leaves the object behind until the system
// restarts.

#include "win/file.h"
#include "win/types.h"

#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u

#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

// Errors that only mappings report.
#define ERROR_INVALID_ADDRESS 487L
#define ERROR_FILE_INVALID 1006L
#define ERROR_MAPPED_ALIGNMENT 1132L

extern "C" {

// Makes a mapping of `file` (a file handle opened with the access the
// protection needs) or, for INVALID_HANDLE_VALUE, of new zeroed memory.
// The size is max_high:max_low; 0 for a file means its current size, and a
// file smaller than the size asked is made longer (PAGE_READWRITE only).
// With a name that already exists the existing mapping is opened (the size
// asked is ignored) and the last error is ERROR_ALREADY_EXISTS, else 0.
// Returns 0 with the last error: ERROR_INVALID_PARAMETER for a page-file
// mapping of size 0 or an unknown protection, ERROR_FILE_INVALID for an
// empty file with size 0, ERROR_ACCESS_DENIED when the file's access does
// not allow the protection, ERROR_INVALID_HANDLE for a bad file handle,
// ERROR_NOT_ENOUGH_MEMORY when the memory cannot be had.
WINBASEAPI HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD max_high,
                                     DWORD max_low, LPCSTR name);

// Opens an existing named mapping, of this process or another, with
// FILE_MAP_* access. 0 with ERROR_FILE_NOT_FOUND when no mapping has the
// name, ERROR_ACCESS_DENIED when it belongs to another user or is read-only
// and write access is asked, ERROR_INVALID_PARAMETER for a null name.
// `inherit` is ignored.
WINBASEAPI HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name);

// Maps `bytes` (0: to the end) of the mapping from the offset
// offset_high:offset_low. FILE_MAP_WRITE gives a read-write view,
// FILE_MAP_READ a read-only one, FILE_MAP_COPY a private copy. Null with the
// last error: ERROR_ACCESS_DENIED when the handle or the protection does not
// allow the access or the view reaches beyond the mapping,
// ERROR_MAPPED_ALIGNMENT for an offset that is not a multiple of 64 KiB,
// ERROR_INVALID_HANDLE for a handle that is not a mapping.
WINBASEAPI LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T bytes);

// Ends a view by the address MapViewOfFile gave. FALSE with
// ERROR_INVALID_ADDRESS for any other address.
WINBASEAPI BOOL UnmapViewOfFile(LPCVOID base);

}  // extern "C"

// The names without the A suffix, as system code writes them.
#define CreateFileMapping CreateFileMappingA
#define OpenFileMapping OpenFileMappingA
