// The source's host on the platform: module, strings, the debug library's
// assertion report, the cursor, boxes, COM, the Windows directory and
// global memory.

#include "com/dispatch_driver.h"
#include "host/source_host.h"
#include "host/source_strings.h"
#include "prefault.h"
#include "process/twain_source.h"
#include "win/ui/window.h"
#include "zdb310.h"

ZWIN_RESOURCES(nullptr, zivrads::kSourceStrings)

namespace zivrads::host {

// The address of a function inside this library identifies its module. GetModuleHandle with null
// would give the application's executable instead.
HMODULE module_handle() { return zwin_module_of_address(reinterpret_cast<const void*>(&DS_Entry)); }

int load_string(HMODULE module, UINT id, char* buffer, int size) { return LoadStringA(module, id, buffer, size); }

int report_assertion(const char* source, const char* expression, int line) {
  return ZDBAssertFailedLine(source, expression, line);
}

HANDLE show_wait_cursor() { return SetCursor(LoadCursorA(0, IDC_WAIT)); }

void restore_cursor(HANDLE previous) { SetCursor(previous); }

int message_box(const char* text, const char* caption, UINT style) { return MessageBoxA(0, text, caption, style); }

// COM counts these calls per thread, so each successful initialization needs its own
// uninitialize_com on the same thread.
void initialize_com() { CoInitialize(nullptr); }
void uninitialize_com() { CoUninitialize(); }

std::unique_ptr<Automation> create_object(const char* progid) {
  auto driver = std::make_unique<DispatchDriver>();
  if (!driver->CreateDispatch(progid)) return nullptr;
  return driver;
}

std::string windows_directory() {
  char folder[256] = {};
  // On success the result is the length without the closing zero. When the path does not fit in
  // 255 it is the size needed, at least 256, which the test below turns into an empty string
  // instead of reading past the buffer. A failure gives 0 and also ends up empty.
  const UINT n = GetWindowsDirectoryA(folder, 255);
  return std::string(folder, n < sizeof folder ? n : 0);
}

// A large block is a page's DIB, written whole right after.
HGLOBAL global_alloc(size_t bytes) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block != 0 && bytes >= zv::kPrefaultBytes) {
    // A movable block has an address only while locked, so it is locked just for the prefault. The
    // unlock returns the lock count to zero before the caller gets the handle.
    zv::prefault(GlobalLock(block), bytes, true);
    GlobalUnlock(block);
  }
  return block;
}
void* global_lock(HGLOBAL block) { return GlobalLock(block); }
bool global_unlock(HGLOBAL block) { return GlobalUnlock(block) != FALSE; }
size_t global_size(HGLOBAL block) { return GlobalSize(block); }
void global_free(HGLOBAL block) { GlobalFree(block); }

}  // namespace zivrads::host
