#pragma once
// Conversions between ISIS values and the image-source module's codes.

#include "win/types.h"

namespace zvrscan {

// Resolution code (one bit) and dots per inch; 0 both ways for others.
LONG dpi_of_code(DWORD code);
DWORD code_of_dpi(LONG dpi);
// Bits per sample: code 1 = 1, 2 = 4, 4 = 8.
LONG bps_of_code(DWORD code);
DWORD code_of_bps(LONG bps);
// Samples per pixel: code 1 = 1, 2 = 3.
LONG spp_of_code(DWORD code);
DWORD code_of_spp(LONG spp);
// Paper size code (one bit) and the string id of its name; 0 for none.
UINT paper_id_of_code(DWORD code);
DWORD code_of_paper_id(UINT id);
// The name of a paper code: only ids 6000 to 6021 have one; empty otherwise.
// Returns false when there is none.
bool paper_name(DWORD code, char* name, int size);
// The code of a name among ids 6000 to 6021 (exact comparison), 0 when none.
DWORD code_of_paper_name(const char* name);
// Scan type from bDuplex and the paper source code; -1 when none.
LONG scan_type_of(LONG duplex, DWORD source);
// The paper source code a scan type writes.
DWORD source_of_scan_type(LONG scanType);
// The feeder word of a paper source capability.
LONG feeder_of(DWORD sources);

}  // namespace zvrscan
