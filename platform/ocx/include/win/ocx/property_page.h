#pragma once
// A property page that shows nothing of its own, for a control whose page
// holds no controls: the frame gets its title and size, activates it into
// its page area (a hidden child window until Show), moves, shows and
// deactivates it. Nothing on it changes, so it is never dirty and Apply has
// nothing to do.

#include "win/ole.h"

namespace zwin::ocx {

// A new empty page (one reference), titled `title` (the frame's tab text).
ZWINAPI_EXPORT IUnknown* CreateEmptyPropertyPage(const char* title);

}  // namespace zwin::ocx
