#pragma once
// What the source asks of the machine around it, in one place: its module,
// its strings, the debug library's assertion report, the cursor, message
// boxes, COM, the Windows directory, global memory, the page mappings, the
// thread's messages and timer and the source manager. The library's build
// binds these to the platform (the host_*.cpp files); the fuzz target binds
// them to stand-ins of its own.

#include <cstddef>
#include <memory>
#include <string>

#include "link/automation.h"
#include "twain/protocol.h"

namespace zivrads::host {

// The source library's own module handle.
HMODULE module_handle();

// String `id` of the module's table into the buffer, cut to size - 1
// characters; its length, 0 when there is none.
int load_string(HMODULE module, UINT id, char* buffer, int size);

// The debug library's report of a failed assertion: 0 to go on, -1 when the
// report asks to break into a debugger.
int report_assertion(const char* source, const char* expression, int line);

// Shows the system's wait cursor and returns the cursor it replaced.
HANDLE show_wait_cursor();
void restore_cursor(HANDLE previous);

// A message box without an owner window; the button chosen.
int message_box(const char* text, const char* caption, UINT style);

// COM on the application's thread.
void initialize_com();
void uninitialize_com();
// The object of a ProgID as an automation connection that owns its
// reference; null when it cannot be created.
std::unique_ptr<Automation> create_object(const char* progid);

// The Windows directory, asked for with a limit of 255 characters.
std::string windows_directory();

// Movable global memory, the blocks of answer containers. Every call on a
// handle that is not a live block fails (null, 0, false) without touching
// memory.
HGLOBAL global_alloc(size_t bytes);
void* global_lock(HGLOBAL block);
// True while the block stays locked after this unlock.
bool global_unlock(HGLOBAL block);
size_t global_size(HGLOBAL block);
void global_free(HGLOBAL block);

// A named page mapping, opened for reading: its handle, or 0.
HANDLE open_page_mapping(const char* name);
// A read-only view of all of the mapping, its size in *bytes; or null.
const void* map_page_view(HANDLE mapping, size_t* bytes);
// Readies the first `bytes` of a view to be read whole right after.
void prefault_page_view(const void* view, size_t bytes);
bool unmap_page_view(const void* view);
bool close_page_mapping(HANDLE mapping);

// Dispatches every message waiting for the thread (translated first).
void dispatch_waiting_messages();
// Blocks until a message comes for the thread or `milliseconds` pass.
void wait_for_message(DWORD milliseconds);

// Sleeps without dispatching messages.
void sleep_milliseconds(DWORD milliseconds);

// A window-less one-shot timer: its id, or 0 when none can be had.
using TimerProc = void (*)(HWND, UINT, UINT_PTR, DWORD);
UINT_PTR set_timer(UINT milliseconds, TimerProc proc);
void kill_timer(UINT_PTR id);

// UTF-16 text in the ANSI code page.
std::string ansi_from_utf16(const char16_t* text);

// A notification to the application through the loaded source manager's
// DSM_Entry; nothing when no manager is loaded.
void notify_application(TW_IDENTITY* source, TW_IDENTITY* application, TW_UINT16 message);

}  // namespace zivrads::host
