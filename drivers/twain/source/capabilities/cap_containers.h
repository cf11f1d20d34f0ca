#pragma once
// Capability containers: the answer blocks the source builds (movable
// global memory that the application owns and frees) and the reading of an
// application's container for MSG_SET. Failures are refusals (CRelayError).

#include <span>

#include "twain/protocol.h"

namespace zivrads {

// Source names of the container code's refusals.
inline constexpr const char* kCommonSource = "twxcomon";      // BuildOneValue, GetCapValue
inline constexpr const char* kAllocatorSource = "Capabilities";  // the enumeration and range allocators

// A one-value of 6 bytes; a 16-bit item sits in the low half of Item.
void BuildOneValue(TW_CAPABILITY& cap, TW_UINT16 item_type, TW_UINT32 item);
// A one-value of TWTY_FIX32.
void BuildOneValueFix32(TW_CAPABILITY& cap, TW_FIX32 value);
// An enumeration of 16-bit items (2n + 15 bytes).
void BuildEnum16(TW_CAPABILITY& cap, TW_UINT16 item_type, std::span<const TW_UINT16> items, TW_UINT32 current,
                 TW_UINT32 default_index);
// An enumeration of TW_FIX32 items (4n + 15 bytes).
void BuildEnumFix32(TW_CAPABILITY& cap, std::span<const TW_FIX32> items, TW_UINT32 current, TW_UINT32 default_index);
// A TWTY_FIX32 range (22 bytes).
void BuildRangeFix32(TW_CAPABILITY& cap, TW_FIX32 min, TW_FIX32 max, TW_FIX32 step, TW_FIX32 default_value,
                     TW_FIX32 current);
// A TWTY_UINT16 array (2n + 7 bytes: 49 for the 21 capabilities).
void BuildArray16(TW_CAPABILITY& cap, std::span<const TW_UINT16> items);

// The current value of the application's container for MSG_SET: the Item
// of a one-value or the item at CurrentIndex of an enumeration, copied by
// its ItemType into a zeroed 32-bit value (a TW_FIX32 gives its Whole).
// Refuses another container kind (TWCC_CAPBADOPERATION), a handle that is
// not a block (TWCC_LOWMEMORY), an item type above TWTY_FIX32, a block too
// small for what it says it holds and an enumeration whose CurrentIndex is
// not below NumItems (TWCC_BADVALUE).
TW_UINT32 GetCapValue(const TW_CAPABILITY& cap);

// The application's one-value; false when the container is not one (or its
// block cannot be read).
bool ReadOneValue(const TW_CAPABILITY& cap, TW_ONEVALUE& out);

}  // namespace zivrads
