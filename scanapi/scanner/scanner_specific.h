#pragma once
// The settings of an attribute scanner beyond its scan modes: the
// scanner-specific options (image manager, lamp, feeding, Kodak image
// processing, the Fujitsu image-processing option), the automatic endorser
// and its counter, and the patch triggers. Each has its capabilities read at
// the scanner's open, its values read by a settings get and written by a set.

#include "scanner_io.h"

namespace zrq::scanner {

// The capability of one attribute on the front handle; 0 when it cannot be
// read (*read false then, when given).
DWORD read_capability(ZVSession& s, WORD item, bool* read = nullptr);

// At open. -33 for a Kodak image or noise filter capability without bit 0x1.
ZERR read_specific_caps(ZVSession& s);
void read_endorser_caps(ZVSession& s);
void read_patch_caps(ZVSession& s);

// Settings get: the scanner-specific values and the endorser's.
ZERR get_specific(ZVSession& s, Attempt& attempt);
ZERR get_endorser(ZVSession& s, Attempt& attempt);

// Settings set: the patch triggers and the endorser's values (before the
// scan modes), the scanner-specific values (after them).
ZERR set_patch_triggers(ZVSession& s, Attempt& attempt);
ZERR set_endorser(ZVSession& s, Attempt& attempt);
ZERR set_specific(ZVSession& s, Attempt& attempt);

// A block attribute: its bytes travel through board memory. op 5 writes the
// size bytes of data, op 18 reads them back (a first byte with its top bit
// set reads as an empty text). Other operations or a null buffer give the
// translation of 0x30031003.
ZERR block_item(const ZVBoard& board, DWORD handle, WORD op, WORD item, BYTE* data, DWORD size, Attempt& attempt);

}  // namespace zrq::scanner
