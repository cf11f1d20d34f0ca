#pragma once
// The driver's string table: its error texts, the paper names and the
// common library's status texts under the common library's ids.

#include "win/types.h"

namespace zvrscan {

// Copies string `id` into the buffer (cut to size - 1 characters) and
// returns its length; 0 when the table has no such string.
int load_text(UINT id, char* buffer, int size);

}  // namespace zvrscan
