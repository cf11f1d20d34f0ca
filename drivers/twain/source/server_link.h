#pragma once
// Opening and closing the links to the scanning server.

#include "data_source.h"

namespace zivrads {

// Creates the scanning server and the callback object and attaches the scan
// control and the job-result collection; false when the server cannot be
// reached.
bool OpenServerLink(CDataSource& source);

// Releases every link (nothing when none is held).
void CloseServerLink(CDataSource& source);

// Refuses a handler whose work is the scanning server's while no link to it
// is held: TWRC_FAILURE, TWCC_BUMMER.
[[noreturn]] void RefuseWithoutServer(const CDataSource& source, const char* where, int32_t line);

}  // namespace zivrads
