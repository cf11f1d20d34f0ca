#pragma once
// imglib, the image processing library: its public headers, one per family
// under ipl/.

#include "zerr.h"

#include "ipl/callbacks.h"
#include "ipl/runs.h"

#include "ipl/formats.h"
#include "ipl/context.h"
#include "ipl/image.h"
#include "ipl/settings.h"
#include "ipl/codec.h"
#include "ipl/storage.h"
#include "ipl/copy.h"
#include "ipl/process.h"
#include "ipl/cleanup.h"
#include "ipl/rotate.h"
#include "ipl/scale.h"
#include "ipl/scale_view.h"
#include "ipl/filter.h"
#include "ipl/palette.h"
#include "ipl/colour.h"
#include "ipl/display.h"
