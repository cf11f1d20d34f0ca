#pragma once
// ZRQ310, the scanning API. One header per family under zrq/.

#include "zerr.h"

#include "zrq/helpers.h"
#include "zrq/source_config.h"
