#pragma once
// A collection a host may keep its own values in (the engine's GroupTags):
// Add (item, [key]), Item (index from 1 or key; the default member), Count,
// Remove (index or key). A missing index or key raises 5, a key already
// there 457.

#include "windows.h"

namespace zsettings {

IDispatch* new_tags_collection();

}  // namespace zsettings
