#pragma once
// The active source's BRX module: an extra process module, named by the
// source's "BRX", "BRXIni" and "BRXIniSection" keys, that runs on every page
// after the scheduler chain and learns which descriptor the caller receives.
// It lives from the opening of the board tasks to the board's close; the
// session keeps it in hBRX.

#include "session.h"
#include "stgfilter.h"
#include "zpm310.h"

namespace zrq::brx {

// The module's own settings that the session writes (4 bytes each).
inline constexpr DWORD kSetSession = 0x9001;
inline constexpr DWORD kSetDescriptor = 0x9002;
inline constexpr DWORD kSetSourceIndex = 0x9003;

// Creates the active source's module into hBRX: nothing when one is there or
// the source names none; then tells it the source index and the session. A
// module that does not take those is destroyed again. The statuses of the
// key reads, the path, the creation and the two writes.
ZERR create(HANDLE handle, ZVSession& session);

// Destroys the module, if any; hBRX is cleared when the destroy succeeds.
// -16 for an invalid session.
ZERR destroy(HANDLE session);

// Sends a command (ZPM_CMD_OPEN_SOURCE while the scanner settings are
// written, ZPM_CMD_CLOSE_SOURCE before the chain runs on a page) to the
// module; 0 without one, -16 for an invalid session.
ZERR command(HANDLE session, DWORD command);

// Runs the module on a page: the image goes in as its hID, the image it
// leaves there comes back in *image (it may be a replacement), and the
// caller's descriptor follows. -108 null image pointer, -16 null descriptor
// or invalid session; 0 and the image untouched without a module.
ZERR process_page(HANDLE session, ZPMHandle* image, ImageDesc descriptor);

}  // namespace zrq::brx
