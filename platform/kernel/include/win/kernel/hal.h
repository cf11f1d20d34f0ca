#pragma once
// The hardware abstraction layer: device registers and memory through the
// ranges MmMapIoSpace mapped, and the processor's I/O ports.
//
// Kept: every access reaches the device that owns the range at once and in
// program order, in the width asked; the buffer forms move `count` items.
// An address outside every mapped range is accessed as plain memory (so a
// stray address faults as it would on the machine). Ports that no device
// claims read as all ones and drop writes.

#include "win/kernel/ntdef.h"

NTHALAPI UCHAR READ_REGISTER_UCHAR(volatile UCHAR* reg);
NTHALAPI USHORT READ_REGISTER_USHORT(volatile USHORT* reg);
NTHALAPI ULONG READ_REGISTER_ULONG(volatile ULONG* reg);
NTHALAPI void WRITE_REGISTER_UCHAR(volatile UCHAR* reg, UCHAR value);
NTHALAPI void WRITE_REGISTER_USHORT(volatile USHORT* reg, USHORT value);
NTHALAPI void WRITE_REGISTER_ULONG(volatile ULONG* reg, ULONG value);
NTHALAPI void READ_REGISTER_BUFFER_UCHAR(volatile UCHAR* reg, PUCHAR buffer, ULONG count);
NTHALAPI void READ_REGISTER_BUFFER_USHORT(volatile USHORT* reg, PUSHORT buffer, ULONG count);
NTHALAPI void READ_REGISTER_BUFFER_ULONG(volatile ULONG* reg, PULONG buffer, ULONG count);
NTHALAPI void WRITE_REGISTER_BUFFER_UCHAR(volatile UCHAR* reg, PUCHAR buffer, ULONG count);
NTHALAPI void WRITE_REGISTER_BUFFER_USHORT(volatile USHORT* reg, PUSHORT buffer, ULONG count);
NTHALAPI void WRITE_REGISTER_BUFFER_ULONG(volatile ULONG* reg, PULONG buffer, ULONG count);

NTHALAPI UCHAR READ_PORT_UCHAR(PUCHAR port);
NTHALAPI USHORT READ_PORT_USHORT(PUSHORT port);
NTHALAPI void WRITE_PORT_UCHAR(PUCHAR port, UCHAR value);
NTHALAPI void WRITE_PORT_USHORT(PUSHORT port, USHORT value);
