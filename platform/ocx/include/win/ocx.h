#pragma once
// The control framework (libzwinocx): COleControl and what controls and
// their libraries build on.

#include "windows.h"
#include "win/ocx/control.h"
#include "win/ocx/dispatch_driver.h"
#include "win/ocx/dispatch_map.h"
#include "win/ocx/exceptions.h"
#include "win/ocx/factory.h"
#include "win/ocx/font.h"
#include "win/ocx/picture.h"
#include "win/ocx/prop_exchange.h"
