#pragma once
// ZCL310, the common library: status texts, memory, INI profiles, files,
// units and numbers, settings tables, geometry and mapping, bits and
// blitting, alarms and exception reports. One header per family under zcl/.

#include "zerr.h"

#include "zcl/status.h"
#include "zcl/memory.h"
#include "zcl/profile.h"
#include "zcl/files.h"
#include "zcl/system.h"
#include "zcl/units.h"
#include "zcl/settings.h"
#include "zcl/geometry.h"
#include "zcl/mapping.h"
#include "zcl/bits.h"
#include "zcl/exception.h"
