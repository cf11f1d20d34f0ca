#pragma once
// zvtwain's scan: enables the open source, runs the application's message
// loop handing every message to the source, transfers each announced page
// natively or in memory strips and saves it as a PBM file.

#include <functional>
#include <string>

#include "twain/protocol.h"
#include "windows.h"

namespace zvtwain {

struct ScanOptions {
  bool show_ui = false;    // the server's window is shown; the person scans from it
  bool memory = false;     // memory strips instead of native DIBs
  int flavor = -1;         // ICAP_PIXELFLAVOR to set, -1 to leave it
  int count = 0;           // CAP_XFERCOUNT to set, 0 to leave it
  bool file = false;       // ask for file transfers (which the source refuses)
  std::string out_dir;     // page-NNN.pbm are written here
  bool discard = false;    // pages are transferred and counted, nothing kept
};

// A triplet to the open source, and the condition code of its failure.
using SourceCall = std::function<TW_UINT16(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)>;

// Negotiates, enables (with the application's window as parent), scans and
// saves every page, then disables. 0 when the session ended as the source
// asked, 1 when a triplet failed (printed with its condition code).
int Scan(const ScanOptions& options, HWND window, const SourceCall& call);

}  // namespace zvtwain
