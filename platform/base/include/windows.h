#pragma once
// The platform's Windows services under their Windows names. System code
// includes this one header.

#include "win/types.h"
#include "win/handles.h"
#include "win/path.h"

#if __has_include("win/error.h")
#include "win/error.h"
#endif
#if __has_include("win/memory.h")
#include "win/memory.h"
#endif
#if __has_include("win/profile.h")
#include "win/profile.h"
#endif
#if __has_include("win/module.h")
#include "win/module.h"
#endif
#if __has_include("win/file.h")
#include "win/file.h"
#endif
#if __has_include("win/device.h")
#include "win/device.h"
#endif
#if __has_include("win/time.h")
#include "win/time.h"
#endif
#if __has_include("win/system.h")
#include "win/system.h"
#endif
#if __has_include("win/mapping.h")
#include "win/mapping.h"
#endif
#if __has_include("win/sync.h")
#include "win/sync.h"
#endif
#if __has_include("win/registry.h")
#include "win/registry.h"
#endif
#if __has_include("win/service.h")
#include "win/service.h"
#endif
#if __has_include("win/security.h")
#include "win/security.h"
#endif
#if __has_include("win/locale.h")
#include "win/locale.h"
#endif
#if __has_include("win/codepage.h")
#include "win/codepage.h"
#endif
#if __has_include("win/ole.h")
#include "win/ole.h"
#endif
#if __has_include("win/seh.h")
#include "win/seh.h"
#endif
#if __has_include("win/user.h")
#include "win/user.h"
#endif
#if __has_include("win/gdi.h")
#include "win/gdi.h"
#endif
