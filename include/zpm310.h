#pragma once
// ZPM310, the process-module frame: the one way to create, drive and destroy
// process modules. A process module is a library, loaded by file path, that
// exports one entry point, ZPM_ProcessProc (messages in zpm_messages.h).
//
// Every instance is one block: a frame header (the module library, its
// entry, the frame's settings table and the frame settings) followed by the
// module's private instance, whose size the module reports. The module is
// always given the address of its private instance.

#include "win/handles.h"
#include "win/types.h"
#include "zas.h"
#include "zerr.h"
#include "zpm_messages.h"

// An instance is a token of the process handle table.
typedef HANDLE ZPMHandle;
#define ZWIN_KIND_ZPMHANDLE (ZWIN_KIND_LIBRARY_FIRST + 0x41)

#define ZPMAPI extern "C" ZWINAPI_EXPORT

// The entry every module exports as "ZPM_ProcessProc". `value` carries a
// number or a pointer, as the message says.
typedef ZERR(WINAPI* ZPMProcessProc)(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                      DWORD size);

// Statuses of the frame beyond zerr.h.
#define ZPM_ERR_NO_ENTRY (-31740)  // "Unable to find required function in DLL"
#define ZPM_ERR_BAD_FILE (-134)    // "Bad file specification"

// Loads the module library at `path` (a Windows or native path, or a bare
// name found in the module folder) and creates an instance. The entry is
// looked up as "_" entry "@24" first, then as `entry` ("ZPM_ProcessProc"
// when null). The INI section of the module's settings starts as the path's
// last component with every "." made "_" (at most 39 characters).
// -108 null path or out pointer, or an empty entry name; -134 empty path;
// -31740 no entry; the loader's status when the library does not load; the
// module's status when it fails 0x1001 or 0x1002. A failed create leaves
// nothing loaded or allocated and sets *handle to 0.
ZPMAPI ZERR WINAPI ZPM_ProcessCreate(LPCSTR path, LPCSTR entry, ZPMHandle* handle);

// Sends 0x1003, frees the library, releases the attribute store handed to
// the instance and frees the instance. -16 for a bad handle; otherwise the
// first failure of the module's destroy or the frame's clean-up.
ZPMAPI ZERR WINAPI ZPM_ProcessDestroy(ZPMHandle handle);

// Sends one message to the module and returns its result unchanged; -16 for
// a bad handle.
ZPMAPI ZERR WINAPI ZPM_CallProcessProc(ZPMHandle handle, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                       DWORD size);

// The default handler modules call for every message they do not handle:
// get and set serve the module's own settings table first and the frame's
// second (-25 when neither knows the id); command 3 writes the module's
// defaults, 4 saves and 5 loads its settings in its INI section (-32499
// without a table of its own; the frame settings never reach the file);
// command 1, 0x100A, 0x100D and 0x100E give -32499; other messages 0.
// -16 when `instance` is not the private instance of a live module (except
// for 0x1001 and 0x1002). A get of 0x8038 hands the caller a reference of its
// own to the store; a set of 0x8038 passes the caller's reference to the
// instance and releases the store it held.
ZPMAPI ZERR WINAPI ZPM_DefProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                      DWORD size);

// 0 for a live instance, else -16.
ZPMAPI ZERR WINAPI ZPM_ValidateHandle(ZPMHandle handle);
