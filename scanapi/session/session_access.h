#pragma once
// The session leg of ZRQ_Get and ZRQ_Set: the session's modules first, then
// the image-source configuration (group 0x100F), then the session's own
// table with its special cases.

#include "session.h"

namespace zrq::session {

ZERR get(ZVSession& session, DWORD id, LONG index, DWORD size, void* out);
ZERR set(ZVSession& session, DWORD id, LONG index, DWORD size, DWORD_PTR value);

// Special cases of the session's own settings, one file each.
// The bounds (-3 minimum, -4 maximum) of wFujitZoomHorz and wFujitZoomVert.
ZERR zoom_range(ZVSession& session, DWORD id, LONG index, DWORD size, void* out);
// The writes of board names, make and model, barcode type and width.
ZERR set_special(ZVSession& session, DWORD id, DWORD size, DWORD_PTR value);
// Selects the active image source by name (szActiveSource).
ZERR select_source(ZVSession& session, DWORD_PTR value);
// Applies Fujitsu preset `mode` (wFujitPresetMode).
ZERR apply_fujitsu_preset(ZVSession& session, DWORD mode);

// The plain write of a session setting (element 0).
ZERR plain_write(ZVSession& session, DWORD id, DWORD size, DWORD_PTR value);

}  // namespace zrq::session
