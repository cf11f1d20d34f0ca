#pragma once
// Settings by id on any handle of the scanning API, page dimensions and the
// barcode type check.

#include "win/types.h"
#include "zerr.h"
#include "zrq/export.h"
#include "zrq/session_settings.h"

// Selectors of ZRQ_Get and ZRQ_Set.
#define ZRQ_SELECT_VALUE 0
#define ZRQ_SELECT_CAPABILITY (-1)

// ZRQ_Get: reads setting id into the caller's buffer of size bytes. The
// handle decides the owner: a display handle, a storage session, a scanning
// session or a print handle. On a session, settings of a group whose process
// module is loaded are read from that module (selector = the message's
// argument), group 0x100F from the image-source configuration (selector =
// the source or engine index), the rest from the session's table (selector =
// element index, -1 capability, -3 minimum, -4 maximum ...).
// -18 for a handle of no known kind; otherwise the owner's status (-25
// unknown id, -112 a setting that needs the scanner reserved, -27 a text cut,
// -32506 a wrong size ...).
ZRQAPI ZERR WINAPI ZRQ_Get(HANDLE handle, DWORD id, LONG selector, DWORD size, void* buffer);

// ZRQ_Set: writes setting id; value is the number itself for numbers (size
// its width) and a pointer for texts and blocks (size their byte count). The
// image-source configuration's own handle is accepted too. Statuses as
// ZRQ_Get, and -11 read-only, -26 out of range, -33 beyond the capability.
ZRQAPI ZERR WINAPI ZRQ_Set(HANDLE handle, DWORD id, LONG selector, DWORD size, DWORD_PTR value);

// Short forms: selector 0 for the value, -1 for the capability.
ZRQAPI ZERR WINAPI ZVGetSetting(HANDLE handle, DWORD id, void* buffer, DWORD size);
ZRQAPI ZERR WINAPI ZVSetSetting(HANDLE handle, DWORD id, DWORD_PTR value, DWORD size);
ZRQAPI ZERR WINAPI ZVGetCap(HANDLE handle, DWORD id, void* buffer, DWORD size);

// Picking rectangle as PickingRect and PickingRectBack exchange it: a unit
// (1 inches, 2 centimetres, 4 pixels) and four coordinates, in hundredths of
// the unit unless in pixels.
typedef struct ZVPickRect {
  LONG unit;
  LONG c1;
  LONG c2;
  LONG c3;
  LONG c4;
} ZVPickRect;

// ZVDimGet: the width and height in out[0] and out[1] of a paper size (one
// bit of the paper size capability) at a board resolution code. orientation
// 1 gives width first, any other height first; order 1 or 4 keeps that
// order, 2 or 8 swaps it; unit 4 pixels, 1 hundredths of an inch, 2
// hundredths of a centimetre. Sizes 0x400000 and 0x2000000, and boards of
// model 11 and 12, ask the scanner or the software source.
// -33 a size outside the capability (or the scanner not open while the disk
// is reserved); -24 a resolution of 0, a bad size or order; -32398 another
// unit; the scanner check's status.
ZRQAPI ZERR WINAPI ZVDimGet(HANDLE session, DWORD paperSize, DWORD resolution, INT orientation, INT order,
                            INT unit, WORD* out);

// ZRQCheckBarcodeType: -251 for bits that cannot be read together (0x8 with
// 0x10, 0x10 with 0x20, 0x2 with 0x200, 0x100 with any other), else 0.
ZRQAPI ZERR WINAPI ZRQCheckBarcodeType(DWORD types);
