// The source's host on the platform, for the scan: page mappings, the
// thread's messages and timer and the source manager.

#include "host/source_host.h"

#include <cstdint>

#include "prefault.h"
#include "win/codepage.h"
#include "win/error.h"
#include "win/mapping.h"
#include "win/mapping_size.h"
#include "win/memory.h"
#include "win/module.h"
#include "win/system.h"
#include "win/time.h"
#include "win/ui/queue.h"

namespace zivrads::host {

// Opens a mapping that already exists and creates none, so 0 also means that no such name exists
// yet. A nonzero handle has to go back through close_page_mapping.
HANDLE open_page_mapping(const char* name) { return OpenFileMappingA(FILE_MAP_READ, FALSE, name); }

const void* map_page_view(HANDLE mapping, size_t* bytes) {
  ULONGLONG size = 0;
  // A mapping too large for size_t is refused here, before the cast below could cut its size
  // short. On each failure *bytes keeps what the caller had in it.
  if (!zwin_mapping_size(mapping, &size) || size > SIZE_MAX) return nullptr;
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (view != nullptr) *bytes = static_cast<size_t>(size);
  return view;
}

void prefault_page_view(const void* view, size_t bytes) { zv::prefault(view, bytes, false); }

bool unmap_page_view(const void* view) { return UnmapViewOfFile(view) != FALSE; }
bool close_page_mapping(HANDLE mapping) { return CloseHandle(mapping) != FALSE; }

void dispatch_waiting_messages() {
  MSG message;
  while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) {
    // PM_REMOVE has already taken the quit message off the queue, so it is posted again with its
    // exit code. Without that the outer loop would keep running.
    if (message.message == WM_QUIT) {
      // The application's own loop ends on it.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void wait_for_message(DWORD milliseconds) { MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT); }

void sleep_milliseconds(DWORD milliseconds) { Sleep(milliseconds); }

// With no window, SetTimer picks the id itself, and kill_timer needs that returned value. The
// callback runs from DispatchMessage, so it fires only while the thread dispatches messages.
UINT_PTR set_timer(UINT milliseconds, TimerProc proc) { return SetTimer(0, 0, milliseconds, proc); }
void kill_timer(UINT_PTR id) { KillTimer(0, id); }

std::string ansi_from_utf16(const char16_t* text) {
  // The length of -1 makes the count include the closing zero: "AB" gives 3 and is cut to 2 below.
  // A count of 1 is empty text and 0 is a failed conversion, and both return an empty string.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return {};
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), bytes, nullptr, nullptr);
  out.resize(static_cast<size_t>(bytes - 1));
  return out;
}

void notify_application(TW_IDENTITY* source, TW_IDENTITY* application, TW_UINT16 message) {
  const HMODULE manager = GetModuleHandleA("TWAIN_32");
  if (manager == 0) return;
  auto entry = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(manager, "DSM_Entry")));
  if (entry != nullptr) entry(source, application, DG_CONTROL, DAT_NULL, message, nullptr);
}

}  // namespace zivrads::host
