// Event-log entries and the message table.

#include "event_log.h"

#include <algorithm>
#include <cstring>

namespace acb {

// Holds the texts of the driver's event-log messages and writes the entries that refer to them by
// code. AcbLogError sizes a packet, fills in the fixed fields, then the optional dump data and up
// to two strings behind it, and hands it to the I/O manager; a caller is not told when an entry
// was not written. The codes follow the NTSTATUS layout: a leading 0xA marks a warning and 0xE an
// error, so both fail NT_SUCCESS when returned as a status.
const EventMessage kEventMessages[kEventMessageCount] = {
    {0xA017000B, "Unable to create the symbolic link %1 to %2 (for %3).\r\n"},
    {0xA017000C, "Unable to create the device map entry for %1.\r\n"},
    {0xA017000D, "Unable to delete the device map entry for %1.\r\n"},
    {0xE0170001,
     "Another driver on the system, which did not report its resources, has already claimed the interrupt used by "
     "%1 (%2).\r\n"},
    {0xE0170002, "Another driver on the system has already claimed the I/O addresses or interrupt needed by %1 (%2).\r\n"},
    {0xE0170003, "Not enough memory was available to allocate internal storage needed to initialize the ACB driver.\r\n"},
    {0xE0170004,
     "The hardware locations for %1 (%2) could not be translated to something the memory management system could "
     "understand.\r\n"},
    {0xE0170005, "No Parameters subkey was found for user defined data.  No Zivra adapters configured.\r\n"},
    {0xE0170006, "Specific user configuration data is unretrievable.\r\n"},
    {0xE0170007, "The bus type for the port is not recognizable.\r\n"},
    {0xE0170008, "The bus type for the port is not available on this computer.\r\n"},
    {0xE0170009, "The bus specified for the port does not support the specified method of interrupt.\r\n"},
    {0xE017000A, "User configuration data under key %1 does not contain all required information.\r\n"},
    {0xE017000E, "No Zivra adapter found at specified I/O address (%2).\r\n"},
    {0xE017000F, "Unable to identify Zivra adapter configured as %1 (%2).\r\n"},
    {0xE0170010,
     "Not enough system memory or system pages to load driver.  Add more memory or increase the SystemPages.\r\n"},
};

void AcbLogError(PDRIVER_OBJECT driver, PDEVICE_OBJECT device, ULONG dump_low, ULONG dump_high, ULONG unique_value,
                 NTSTATUS final_status, NTSTATUS message, PCUNICODE_STRING first, PCUNICODE_STRING second) {
  const size_t header = offsetof(IO_ERROR_LOG_PACKET, DumpData);
  const size_t dump = (dump_low != 0 || dump_high != 0) ? 8 : 0;
  PCUNICODE_STRING texts[2] = {first, second};
  USHORT count = 0;
  size_t text_bytes = 0;
  // Stops at the first null, so a second string without a first is ignored.
  for (PCUNICODE_STRING text : texts) {
    if (text == nullptr) break;
    ++count;
    // Length counts bytes without a terminator, so room for one is added: a text of 10 characters
    // takes 20 + 2 = 22 bytes.
    text_bytes += text->Length + sizeof(WCHAR);
  }
  size_t size = std::max(sizeof(IO_ERROR_LOG_PACKET), header + dump + text_bytes);
  // An oversized entry is dropped whole; the check also keeps the size within the UCHAR cast
  // below.
  if (size > ERROR_LOG_MAXIMUM_SIZE) return;
  PVOID object = device != nullptr ? static_cast<PVOID>(device) : static_cast<PVOID>(driver);
  auto* entry = static_cast<PIO_ERROR_LOG_PACKET>(IoAllocateErrorLogEntry(object, static_cast<UCHAR>(size)));
  if (entry == nullptr) return;
  entry->MajorFunctionCode = 0;
  entry->RetryCount = 0;
  entry->DumpDataSize = static_cast<USHORT>(dump);
  entry->ErrorCode = message;
  entry->UniqueErrorValue = unique_value;
  entry->FinalStatus = final_status;
  entry->SequenceNumber = 0;
  auto* bytes = reinterpret_cast<UCHAR*>(entry);
  if (dump != 0) {
    ULONG values[2] = {dump_low, dump_high};
    std::memcpy(bytes + header, values, sizeof values);
  }
  entry->NumberOfStrings = count;
  if (count > 0) {
    // The strings lie straight after the dump data, or at DumpData itself when there is none.
    entry->StringOffset = static_cast<USHORT>(header + dump);
    UCHAR* at = bytes + header + dump;
    for (USHORT i = 0; i < count; ++i) {
      std::memcpy(at, texts[i]->Buffer, texts[i]->Length);
      std::memset(at + texts[i]->Length, 0, sizeof(WCHAR));
      at += texts[i]->Length + sizeof(WCHAR);
    }
  }
  // The I/O manager owns the entry from here on, so it must not be touched or freed afterwards.
  IoWriteErrorLogEntry(entry);
}

}  // namespace acb
