#pragma once
// The type library ComctlLib and the types its objects dispatch through.

#include "win/com/typeinfo.h"

namespace comctl {

const zwin::com::LibraryDescription& library();
const zwin::com::TypeDescription& list_items_type();
const zwin::com::TypeDescription& list_item_type();

}  // namespace comctl
