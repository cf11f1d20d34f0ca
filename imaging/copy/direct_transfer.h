#pragma once
// Coded data moved between two descriptors of one format without decoding.

#include "filterhub.h"
#include "win/types.h"
#include "zerr.h"

namespace imglib::copy {

inline constexpr DWORD kMemoryFilterId = 14;

// Moves the coded data when nothing has to change (same coded format, same
// decoded polarity and order, one strip, width kept, quality not raised);
// *moved tells whether it did. Differences in coded order (0x8) and coded
// polarity (0x4) are undone block by block.
ZERR direct_transfer(ImageDesc source, ImageDesc destination, DWORD options, bool* moved);

// (Re)creates the destination's stored image: an existing one is removed,
// an open one closed, and the creation tried again.
ZERR create_destination(ImageDesc destination);

}  // namespace imglib::copy
