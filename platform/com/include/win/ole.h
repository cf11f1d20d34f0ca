#pragma once
// The platform's COM and automation layer (libzwincom), picked up by
// windows.h.

#include "win/com/types.h"
#include "win/com/automation.h"
#if __has_include("win/com/activation.h")
#include "win/com/activation.h"
#endif
#if __has_include("win/com/typeinfo.h")
#include "win/com/typeinfo.h"
#endif
#if __has_include("win/com/remote.h")
#include "win/com/remote.h"
#endif
#if __has_include("win/com/events.h")
#include "win/com/events.h"
#endif
#if __has_include("win/com/ole_control.h")
#include "win/com/ole_control.h"
#endif
