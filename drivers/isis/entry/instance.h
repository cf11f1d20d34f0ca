#pragma once
// The instance block of a driver instance (530 bytes, kept locked): its
// entry procedure at 0, 0 at 4, its own instance at 8, the fourth field of
// the host's link at 12, its size at 16 and the driver object at 18. The
// 32-bit fields hold handle-table tokens, so a stale or made-up instance
// resolves to nothing.

#include "isis/pixdrv.h"
#include "zvr_scan.h"

namespace zvrscan {

constexpr WORD kBlockSize = 530;

// The block of an instance, null when it does not resolve.
BYTE* resolve_block(DWORD_PTR instance);
// The driver object of a block, null when it has none.
ZvrScan* block_driver(const BYTE* block);
// The instance's own link: PixMain with the block's fields at 4, 8 and 12.
PixLink own_link(const BYTE* block);
// SCAN_DRV_NDRIVER: the block and its driver object; the instance goes into
// the host's link. 0, or -4500 (-4501 for a link that cannot be written).
LONG create_instance(PixLink* hostLink);
// SCAN_DRV_EDRIVER: the driver object goes (closing the module) and the
// block is freed.
void destroy_instance(DWORD_PTR instance);

}  // namespace zvrscan
