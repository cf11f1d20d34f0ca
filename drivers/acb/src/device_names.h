#pragma once
// Device and link names of a board: "\Driver\Acb" and the board number,
// linked as "\DosDevices\ACB" and the number. The texts live in paged pool,
// in buffers that hold any board number.

#include "win/kernel/ntddk.h"

namespace acb {

// `prefix` followed by `number` in decimal, in a new pool buffer; false when
// no pool was to be had. Freed with free_name.
bool AcbMakeDriverString(PUNICODE_STRING text, PCWSTR prefix, ULONG number);
// `prefix` followed by `tail`, in a new pool buffer.
bool make_joined_name(PUNICODE_STRING text, PCWSTR prefix, PCUNICODE_STRING tail);
void free_name(PUNICODE_STRING text);

}  // namespace acb
