#pragma once
// The scanner behind the board after its open: capabilities, the current
// modes and values, the settings written to it, its reopen after a stale
// connection, and the enhancement hardware on boards 11 and 12.
// `paper` receives paper out (-37) or jam (-38) when an answer reports it.

#include "module/instance.h"

namespace trn {

// The capabilities at the first open of a scanner.
ZERR read_caps(TrnInstance& self, ZERR* paper);
// TrnScannerReadSettings: ready, the modes read, the paper size kept;
// bScannerReady tells whether the read succeeded.
ZERR read_settings(TrnInstance& self, ZERR* paper);
// The scanner's handles closed, the scanner reset (151) and reserved again.
ZERR reopen(TrnInstance& self);
// TrnScannerApply: the settings written; -110 before they were read once.
ZERR apply(TrnInstance& self, ZERR* paper);
// Class 6 item 0 and class 2 item 0 on the master scanner.
ZERR commit(TrnInstance& self);
ZERR scanner_status(TrnInstance& self, ZERR* paper);
// Items 24 and 25: the modes sent when changed, then the page's width or
// height read into the paper words and the setting.
ZERR read_paper_size(TrnInstance& self, DWORD id);

// The feed mode of a set of feed flags, and the flags of a feed mode (-33
// for a mode there are no flags for).
DWORD feed_mode_of(DWORD flags);
ZERR feed_flags_of(DWORD mode, DWORD flags, DWORD* out);

// The imprinter and endorser (boards 11 and 12 with the scanner reserved).
ZERR read_endorser(TrnInstance& self);
ZERR read_endorser_ranges(TrnInstance& self);
ZERR read_endorser_caps(TrnInstance& self);
ZERR write_endorser(TrnInstance& self);
ZERR write_endorser_options(TrnInstance& self);

// The enhancement hardware: all succeed without a board call unless the
// board is of type 11 or 12 with the scanner reserved; all but the probe
// also need the presence word.
ZERR wren_probe(TrnInstance& self);
ZERR wren_apply(TrnInstance& self);
ZERR wren_read_back(TrnInstance& self);
ZERR wren_read_detected(TrnInstance& self);
// The value item 315 carries for a raw skew (0x8000: none).
LONG wren_rotation(const TrnInstance& self);

}  // namespace trn
