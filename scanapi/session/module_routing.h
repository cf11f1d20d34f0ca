#pragma once
// Routing of a session's settings to the process module that owns their
// group, when that module is loaded.

#include <optional>

#include "session.h"

namespace zrq::routing {

// The session's handle of the module owning the id's group, or 0.
DWORD module_of(const ZVSession& session, DWORD id);

// Offers a get or set to the session's modules: nothing when no module takes
// it (the session's own table answers then), else the module's status. The
// picking rectangles, the rotations, the picking enables and uPatchCode are
// mapped onto module settings first.
std::optional<ZERR> get(ZVSession& session, DWORD id, LONG selector, DWORD size, void* buffer);
std::optional<ZERR> set(ZVSession& session, DWORD id, LONG selector, DWORD size, DWORD_PTR value);

// The plain routing step: nothing when the id's module is not loaded.
std::optional<ZERR> send_get(ZVSession& session, DWORD id, LONG selector, DWORD size, void* buffer);
std::optional<ZERR> send_set(ZVSession& session, DWORD id, LONG selector, DWORD size, DWORD_PTR value);

// The composite picking rectangles (picking_rect.cpp).
std::optional<ZERR> get_picking_rect(ZVSession& session, LONG side, DWORD size, void* buffer);
std::optional<ZERR> set_picking_rect(ZVSession& session, LONG side, DWORD size, DWORD_PTR value);

}  // namespace zrq::routing
