#pragma once
// The I/O manager's internal services: requests the host sends, device
// records, names and links.

#include <memory>
#include <string>

#include "win/kernel/io.h"

namespace zwin::kernel {

// A request for the top of `top`'s stack, with the next location's major
// and minor function set; null when no memory is left.
PIRP new_request(PDEVICE_OBJECT top, UCHAR major, UCHAR minor);
// Sends a request down from `device` and waits for it to complete; the
// final status. The request stays the caller's to free.
NTSTATUS send_request(PDEVICE_OBJECT device, PIRP irp);

// The device a "\\.\NAME" open reaches (through the link "\DosDevices\NAME"),
// held for the caller; null when there is none.
PDEVICE_OBJECT reference_device_by_link(const std::u16string& link_name);
// The device of a name ("\\Device\\X"), held for the caller; null when there
// is none.
PDEVICE_OBJECT reference_device_by_name(const std::u16string& name);
void reference_device(PDEVICE_OBJECT device);
void dereference_device(PDEVICE_OBJECT device);
bool device_deleted(PDEVICE_OBJECT device);
// Open handles of a device.
int handle_count(PDEVICE_OBJECT device);
void count_handle(PDEVICE_OBJECT device, int delta);

// Case-insensitive name key.
std::u16string fold(const std::u16string& text);
std::u16string to_u16(const std::string& text);
std::string to_ansi(const std::u16string& text);
std::u16string from_unicode(PCUNICODE_STRING text);

// Loads the service whose device prefix starts `name` (a link name such as
// "acb1"), once.
void load_service_for(const std::u16string& name);

}  // namespace zwin::kernel
