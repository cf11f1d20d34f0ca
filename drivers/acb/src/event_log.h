#pragma once
// The driver's entries in the system event log, and the message table the
// driver image carries for them.

#include <cstddef>

#include "win/kernel/ntddk.h"

namespace acb {

inline constexpr NTSTATUS kLogLinkFailed = static_cast<NTSTATUS>(0xA017000B);
inline constexpr NTSTATUS kLogInterruptClaimed = static_cast<NTSTATUS>(0xE0170001);
inline constexpr NTSTATUS kLogNoMemory = static_cast<NTSTATUS>(0xE0170003);
inline constexpr NTSTATUS kLogNoSystemPages = static_cast<NTSTATUS>(0xE0170010);

struct EventMessage {
  ULONG code;
  const char* text;  // English; each ends with CR LF
};
inline constexpr size_t kEventMessageCount = 16;
extern const EventMessage kEventMessages[kEventMessageCount];

// Writes one entry against the device object, or the driver object when
// there is none; the dump data (8 bytes) goes in only when either value is
// nonzero. An entry that cannot be had is not written.
void AcbLogError(PDRIVER_OBJECT driver, PDEVICE_OBJECT device, ULONG dump_low, ULONG dump_high, ULONG unique_value,
                 NTSTATUS final_status, NTSTATUS message, PCUNICODE_STRING first, PCUNICODE_STRING second);

}  // namespace acb
