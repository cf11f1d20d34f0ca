#pragma once
// The answers of the parameter and choice messages from a parameter table.

#include "zvr_params.h"

namespace zvrscan {

// Whether the message is one of the parameter or choice messages.
bool is_param_message(DWORD message);
// The driver code of a parameter or choice message (value: the tag in the
// low 16 bits, an index or size in the high 16).
SHORT param_message(ZvrParams& table, DWORD message, DWORD_PTR value, DWORD_PTR pointer);

}  // namespace zvrscan
