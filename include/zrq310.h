#pragma once
// ZRQ310, the scanning API. One header per family under zrq/.

#include "zerr.h"

#include "zrq/acb_config.h"
#include "zrq/acb_services.h"
#include "zrq/board.h"
#include "zrq/display.h"
#include "zrq/helpers.h"
#include "zrq/image_store.h"
#include "zrq/modules.h"
#include "zrq/print.h"
#include "zrq/scanner.h"
#include "zrq/scan_jobs.h"
#include "zrq/scripts.h"
#include "zrq/session.h"
#include "zrq/session_settings.h"
#include "zrq/settings.h"
#include "zrq/source_config.h"
#include "zrq/state_registry.h"
#include "zrq/tasks.h"
#include "zrq/storage.h"
