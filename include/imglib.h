#pragma once
// imglib, the image processing library: its public headers, one per family
// under ipl/.

#include "zerr.h"

#include "ipl/callbacks.h"
#include "ipl/runs.h"

#if __has_include("ipl/formats.h")
#include "ipl/formats.h"
#endif
#if __has_include("ipl/context.h")
#include "ipl/context.h"
#endif
#if __has_include("ipl/image.h")
#include "ipl/image.h"
#endif
#if __has_include("ipl/settings.h")
#include "ipl/settings.h"
#endif
#if __has_include("ipl/codec.h")
#include "ipl/codec.h"
#endif
#if __has_include("ipl/storage.h")
#include "ipl/storage.h"
#endif
#if __has_include("ipl/copy.h")
#include "ipl/copy.h"
#endif
#if __has_include("ipl/process.h")
#include "ipl/process.h"
#endif
#if __has_include("ipl/cleanup.h")
#include "ipl/cleanup.h"
#endif
#if __has_include("ipl/rotate.h")
#include "ipl/rotate.h"
#endif
#if __has_include("ipl/scale.h")
#include "ipl/scale.h"
#endif
#if __has_include("ipl/scale_view.h")
#include "ipl/scale_view.h"
#endif
#if __has_include("ipl/filter.h")
#include "ipl/filter.h"
#endif
#include "ipl/palette.h"
#include "ipl/colour.h"
#include "ipl/display.h"
