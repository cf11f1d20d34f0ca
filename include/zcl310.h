#pragma once
// ZCL310, the common library: status texts, memory, INI profiles, files,
// units and numbers, settings tables, geometry and mapping, bits and
// blitting, alarms and exception reports. One header per family under zcl/.

#include "zerr.h"

#if __has_include("zcl/status.h")
#include "zcl/status.h"
#endif
#if __has_include("zcl/memory.h")
#include "zcl/memory.h"
#endif
#if __has_include("zcl/profile.h")
#include "zcl/profile.h"
#endif
#if __has_include("zcl/files.h")
#include "zcl/files.h"
#endif
#if __has_include("zcl/system.h")
#include "zcl/system.h"
#endif
#if __has_include("zcl/units.h")
#include "zcl/units.h"
#endif
#if __has_include("zcl/settings.h")
#include "zcl/settings.h"
#endif
#if __has_include("zcl/geometry.h")
#include "zcl/geometry.h"
#endif
#if __has_include("zcl/mapping.h")
#include "zcl/mapping.h"
#endif
#if __has_include("zcl/bits.h")
#include "zcl/bits.h"
#endif
#if __has_include("zcl/exception.h")
#include "zcl/exception.h"
#endif
