#pragma once
// What a kernel-mode driver includes: the driver model of the kernel host.

#include "win/kernel/ntdef.h"
#include "win/kernel/ke.h"
#include "win/kernel/io.h"
#include "win/kernel/mm.h"
#include "win/kernel/rtl.h"
#include "win/kernel/hal.h"
