// Display handles: open, close, the handle check and the display functions,
// each passing the handle's settings object to the image library.

#include "display_handle.h"

#include <cstring>

#include "ipl/copy.h"
#include "ipl/display.h"
#include "ipl/palette.h"
#include "ipl/settings.h"
#include "zcl/exception.h"
#include "zcl/memory.h"
#include "zcl/settings.h"
#include "zrq/display.h"

namespace zrq::display {

// Opens, checks and closes display handles, and passes the drawing calls on to the image library.
// A handle is a token registered for a zero-filled, tagged block, and resolve turns the token back
// into that block. ZVDisplayOpen allocates, registers and then builds the block, and gives the
// token out only when all of that has worked; ZVDisplayClose releases the parts first and the
// block last. The drawing functions need only the settings object from the block and fetch it
// through settings_of.
ZVDisplayHandle* resolve(HANDLE handle) {
  auto* record = zwin::resolve<ZVDisplayHandle>(handle, ZWIN_KIND_ZVDISPLAY);
  // kTag is four characters without a terminator, so it is compared by its size and not as a
  // string. The null test has to come first, since the tag is read through the record.
  if (record == nullptr || std::memcmp(record->tag, kTag, sizeof kTag) != 0) return nullptr;
  return record;
}

namespace {

constexpr const char* kSource = "DISPLAY";

// Table (with the defaults), library use, settings object.
ZERR build(ZVDisplayHandle& display, bool& tableTaken) {
  HANDLE table = 0;
  if (ZERR status = acquire_table(&table)) return status;
  // Set as soon as the use is taken, so that a failure in any later step makes close_parts give it
  // back. If acquire_table itself fails, the flag stays false and nothing is released.
  tableTaken = true;
  if (ZERR status = ZCLSETTableInitialize(table, &display)) return status;
  LONG count = 0;
  if (ZERR status = IPLOpen(&count, nullptr)) return status;
  // Set only after IPLOpen succeeded, which keeps close_parts from calling IPLClose without a
  // matching open.
  display.iplOpen = 1;
  return IPLSettingsOpen(&display.settings);
}

// Everything the handle holds; the first failure stops and is returned.
ZERR close_parts(ZVDisplayHandle& display, bool tableTaken) {
  if (display.settings != 0) {
    if (ZERR status = IPLSettingsClose(display.settings)) return status;
    // Each part is cleared once it is closed. If a later step fails, ZVDisplayClose leaves the
    // handle registered, and a second close skips the finished parts and goes on at the one that
    // failed.
    display.settings = 0;
  }
  if (display.iplOpen) {
    if (ZERR status = IPLClose(nullptr, nullptr)) return status;
    display.iplOpen = 0;
  }
  if (tableTaken) return release_table(&display);
  return ZERR_OK;
}

void free_handle(HANDLE token, ZVDisplayHandle* display) {
  // The token goes before the block: freed first, the block could still be reached through a token
  // that resolves.
  zwin_handle_unregister(token, ZWIN_KIND_ZVDISPLAY);
  ZCLFree(display);
}

// The settings object of a live handle, else 0.
HIPLSETTINGS settings_of(HANDLE handle) {
  ZVDisplayHandle* display = resolve(handle);
  // 0 stands both for a bad handle and for a handle without a settings object, so the drawing
  // functions need a single test.
  return display == nullptr ? 0 : display->settings;
}

}  // namespace
}  // namespace zrq::display

using zrq::display::ZVDisplayHandle;

ZRQAPI ZERR WINAPI ZVDisplayOpen(HANDLE* out) {
  return zcl::guarded(zrq::display::kSource, __LINE__, [&]() -> ZERR {
    if (out == nullptr) return ZERR_BAD_HANDLE;
    *out = 0;
    ZERR status = ZERR_OK;
    auto* display = static_cast<ZVDisplayHandle*>(ZCLAlloc(sizeof(ZVDisplayHandle), ZCL_ALLOC_ZEROINIT, &status));
    if (display == nullptr) return status != ZERR_OK ? status : ZERR_NO_MEMORY;
    std::memcpy(display->tag, zrq::display::kTag, sizeof display->tag);
    const HANDLE token = zwin_handle_register(ZWIN_KIND_ZVDISPLAY, display);
    if (token == 0) {
      ZCLFree(display);
      return ZERR_NO_MEMORY;
    }
    bool tableTaken = false;
    status = zrq::display::build(*display, tableTaken);
    if (status != ZERR_OK) {
      // The caller gets the status that stopped build, not that of the undoing.
      zrq::display::close_parts(*display, tableTaken);
      zrq::display::free_handle(token, display);
      return status;
    }
    *out = token;
    return ZERR_OK;
  });
}

ZRQAPI ZERR WINAPI ZVDisplayClose(HANDLE handle) {
  return zcl::guarded(zrq::display::kSource, __LINE__, [&]() -> ZERR {
    ZVDisplayHandle* display = zrq::display::resolve(handle);
    if (display == nullptr) return ZERR_BAD_HANDLE;
    // True holds for any token a caller can have: it is given out only after build succeeded, and
    // build takes the table first.
    if (ZERR status = zrq::display::close_parts(*display, true)) return status;
    zrq::display::free_handle(handle, display);
    return ZERR_OK;
  });
}

ZRQAPI ZERR WINAPI ZVDisplayValidateHandle(HANDLE handle) {
  return zrq::display::resolve(handle) != nullptr ? ZERR_OK : ZERR_BAD_HANDLE;
}

ZRQAPI ZERR WINAPI ZVDisplay(ImageDesc image, HANDLE handle, const RECT* imageRect, HDC dc, HWND window,
                             const RECT* windowRect, const RECT* updateRect, LONG xOffset, LONG yOffset, DWORD flags) {
  return zcl::guarded(zrq::display::kSource, __LINE__, [&]() -> ZERR {
    const HIPLSETTINGS settings = zrq::display::settings_of(handle);
    if (settings == 0) return ZERR_BAD_HANDLE;
    return IPLImageDisplay(image, settings, imageRect, dc, window, 0, windowRect, updateRect, xOffset, yOffset,
                           flags);
  });
}

ZRQAPI ZERR WINAPI ZVDisplayCopy(ImageDesc source, ImageDesc destination, HANDLE handle) {
  return zcl::guarded(zrq::display::kSource, __LINE__, [&]() -> ZERR {
    const HIPLSETTINGS settings = zrq::display::settings_of(handle);
    if (settings == 0) return ZERR_BAD_HANDLE;
    return IPLImageCopy(source, destination, settings);
  });
}

ZRQAPI ZERR WINAPI ZVDisplayGetPalette(ImageDesc image, HANDLE handle, HPALETTE* palette) {
  return zcl::guarded(zrq::display::kSource, __LINE__, [&]() -> ZERR {
    const HIPLSETTINGS settings = zrq::display::settings_of(handle);
    if (settings == 0) return ZERR_BAD_HANDLE;
    return IPLImageGetPalette(image, settings, palette);
  });
}

ZRQAPI ZERR WINAPI ZVDisplayRealizePalette(ImageDesc image, HANDLE handle, HWND window, HDC dc, BOOL foreground,
                                           DWORD) {
  return zcl::guarded(zrq::display::kSource, __LINE__, [&]() -> ZERR {
    const HIPLSETTINGS settings = zrq::display::settings_of(handle);
    if (settings == 0) return ZERR_BAD_HANDLE;
    return IPLImageRealizePalette(image, settings, window, dc, foreground, nullptr);
  });
}
