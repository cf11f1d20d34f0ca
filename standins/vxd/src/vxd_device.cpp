// ACBVXD95.VXD: the device "\Device\AcbVxd95", linked "ACBVXD95.VXD". Its
// boards 0 to 3 come from "kernel.ini" [Vxd95] when it loads:
//   Board<n>=ACB<k>                 board k of the board driver
//   Board<n>=<model> <io hex> <irq> an older board the device holds, with
//                                   its keys Board<n>Banks, Board<n>Answers,
//                                   Board<n>Printer, Board<n>Modules,
//                                   Board<n>StuckBit, Board<n>DiagFault
//   Cfg<n>=<text>                   string n in place of the boards' own
// A request's control code is the service number; the status goes into the
// request's 4-byte output.

#include <strings.h>

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "vxd_board.h"
#include "win/export.h"
#include "win/kernel/host.h"
#include "win/profile.h"

namespace acbvxd {
namespace {

// Receives control requests, copies their input block, routes them and returns the service's
// status as output. DriverEntry makes the device and its link, then the shared Device state, which
// configure() fills from the profile. A request passes from dispatch() to device_control(), which
// takes the block's size from block_size(), and on to serve(), which answers the string, swap and
// environment services itself and leaves the rest to board_service(). A board must be opened
// before its other services are reached.
constexpr int kBoards = 4;
constexpr char kSection[] = "Vxd95";
constexpr char kIni[] = "kernel.ini";

struct Device {
  std::array<std::unique_ptr<VxdBoard>, kBoards> boards;
  // Successful opens less successful closes of each board; at 0 only the open service gets
  // through.
  std::array<int, kBoards> opens{};
  std::array<std::string, kBoards> cfg_overrides;  // Cfg<n>
  std::array<std::string, ACB_CFG_TABLE_ENTRIES> cfg;
  bool cfg_made = false;
  DWORD environment = 0;
};

// Made by DriverEntry once the device and link exist, deleted by unload(); every control request
// works on it.
Device* g_device = nullptr;

std::string profile(const std::string& key) {
  char value[256] = {};
  // A missing key gives an empty text, and a value is cut to 255 characters.
  GetPrivateProfileStringA(kSection, key.c_str(), "", value, sizeof value, kIni);
  return value;
}

// The keys "Board<n><Name>" of the section, by Name.
std::map<std::string, std::string> board_keys(int n) {
  char keys[4096] = {};
  // With a null key the call lists the section's key names, each ended by a zero and the list by
  // one more, which is where the loop below stops.
  DWORD length = GetPrivateProfileStringA(kSection, nullptr, "", keys, sizeof keys, kIni);
  const std::string prefix = "Board" + std::to_string(n);
  std::map<std::string, std::string> out;
  for (const char* key = keys; key < keys + length && *key != '\0'; key += std::strlen(key) + 1) {
    // The key must be longer than the prefix, so "Board0" itself is left out, while "Board0Banks"
    // is stored under "Banks".
    if (std::strlen(key) > prefix.size() && strncasecmp(key, prefix.c_str(), prefix.size()) == 0)
      out[key + prefix.size()] = profile(key);
  }
  return out;
}

void configure(Device& d) {
  for (int n = 0; n < kBoards; ++n) {
    const std::string line = profile("Board" + std::to_string(n));
    if (strncasecmp(line.c_str(), "ACB", 3) == 0 && line.size() > 3) {
      int k = std::atoi(line.c_str() + 3);
      // "ACB2" gives board 2 of the driver. A text without a positive number, such as "ACB0",
      // leaves the slot empty and is not tried as an older board.
      if (k > 0) d.boards[n] = driver_board(k);
    } else if (!line.empty()) {
      // older_board() may return null, which leaves the slot empty like a missing line.
      d.boards[n] = older_board(line, board_keys(n));
    }
    // Read for slots without a board too, so a string can exist where no board does.
    d.cfg_overrides[n] = profile("Cfg" + std::to_string(n));
  }
}

// The strings, made at the first need: the boards' in board order, each
// replaced by its Cfg<n>, without gaps.
void make_cfg(Device& d) {
  // The table is built once only; building it again would undo what put_cfg() has stored.
  if (d.cfg_made) return;
  d.cfg_made = true;
  size_t next = 0;
  for (int n = 0; n < kBoards; ++n) {
    std::string text = d.cfg_overrides[n];
    if (text.empty() && d.boards[n] != nullptr) text = d.boards[n]->cfg_string(n);
    if (text.size() > ACB_CFG_STRING_CHARS) text.resize(ACB_CFG_STRING_CHARS);
    // The index moves on only for a string that exists: with boards 0 and 2 alone, board 2's
    // string is entry 1.
    if (!text.empty()) d.cfg[next++] = text;
  }
}

// Without a single string (no board there, and no Cfg<n>) there is no board
// to ask: "Board does not exist", as the driver's own road answers.
DWORD get_cfg(Device& d, const AcbVxdCfgBlock& b) {
  make_cfg(d);
  if (d.cfg[0].empty()) return kNoBoard;
  const std::string empty;
  // An index past the table is answered with an empty string and success, not with an error.
  const std::string& text = b.index < d.cfg.size() ? d.cfg[b.index] : empty;
  return write_caller(b.text, text.c_str(), text.size() + 1) ? 0 : kBadParameter;
}

// A text longer than a string holds is refused and the entry kept.
DWORD put_cfg(Device& d, const AcbVxdCfgBlock& b) {
  // The table must exist before an entry is changed, or the first later reading would build it
  // over the new text.
  make_cfg(d);
  char text[ACB_CFG_STRING_CHARS + 1];
  size_t length = 0;
  for (; length <= ACB_CFG_STRING_CHARS; ++length) {
    // Read one character at a time, so that nothing beyond the caller's terminator is touched.
    if (!read_caller(&text[length], b.text + length, 1)) return kBadParameter;
    if (text[length] == '\0') break;
  }
  // A text of exactly ACB_CFG_STRING_CHARS passes, its zero being found in the last place; without
  // a zero there, length ends one higher and the text is refused.
  if (length > ACB_CFG_STRING_CHARS || b.index >= d.cfg.size()) return kBadParameter;
  d.cfg[b.index].assign(text, length);
  return 0;
}

// Gives the bytes to copy from the caller for a service, and 0 for an unknown one, which
// device_control() refuses. A new service needs its case here, and its block must fit the 64 bytes
// of Request::block.
size_t block_size(DWORD service) {
  switch (service) {
    case ACB_VXD_OPEN: return sizeof(AcbGspDefinition);
    case ACB_VXD_CLOSE:
    case ACB_VXD_START_ACBOS:
    case ACB_VXD_RESET_ACBOS:
    case ACB_VXD_CLEAR_MEMORY: return sizeof(AcbVxdBoardBlock);
    case ACB_VXD_WRITE_WORD:
    case ACB_VXD_WRITE_DWORD: return sizeof(AcbVxdValueBlock);
    case ACB_VXD_READ_WORD:
    case ACB_VXD_READ_DWORD: return sizeof(AcbVxdReadBlock);
    case ACB_VXD_READ_NWORD:
    case ACB_VXD_WRITE_NWORD:
    case ACB_VXD_READ_NBYTE:
    case ACB_VXD_WRITE_NBYTE: return sizeof(AcbVxdTransferBlock);
    case ACB_VXD_QREAD_NBYTE:
    case ACB_VXD_QWRITE_NBYTE: return sizeof(AcbVxdModeTransferBlock);
    case ACB_VXD_READ_IMAGE:
    case ACB_VXD_WRITE_IMAGE: return sizeof(AcbVxdImageBlock);
    case ACB_VXD_GET_SCB:
    case ACB_VXD_GET_SCB_STATE:
    case ACB_VXD_GET_SCB_STATUS:
    case ACB_VXD_GET_OPTIONS:
    case ACB_VXD_PUT_OPTIONS:
    case ACB_VXD_GET_GSP_DEFINITION:
    case ACB_VXD_BIT_BYTE: return sizeof(AcbVxdRecordBlock);
    case ACB_VXD_PUT_SCB_BOARD:
    case ACB_VXD_WAIT_ON_ANY_PCB: return sizeof(AcbVxdBoardValueBlock);
    case ACB_VXD_GET_MEMORY_STATS:
    case ACB_VXD_GET_FREE_MEMORY_STATS: return sizeof(AcbVxdFourValuesBlock);
    case ACB_VXD_EXECUTE_PCB:
    case ACB_VXD_WAIT_ON_PCB: return sizeof(AcbVxdPcbBlock);
    case ACB_VXD_UPDATE_PCB:
    case ACB_VXD_REMOVE_PCB: return sizeof(AcbVxdUpdateBlock);
    case ACB_VXD_SWAP: return sizeof(AcbVxdSwapBlock);
    case ACB_VXD_SET_DRIVER_ENVIRONMENT: return sizeof(AcbVxdFlagBlock);
    case ACB_VXD_GET_CFG_STRING:
    case ACB_VXD_PUT_CFG_STRING: return sizeof(AcbVxdCfgBlock);
    default: return 0;
  }
}

// A service of a board: the block's first field names it.
DWORD board_service(Device& d, const Request& r) {
  const DWORD board = r.in<DWORD>();
  if (board >= kBoards || d.boards[board] == nullptr) return kNoBoard;
  VxdBoard& b = *d.boards[board];
  if (r.service == ACB_VXD_OPEN) {
    DWORD status = b.open(r.in<AcbGspDefinition>());
    // Counted only after the board accepted the open, so a failed one needs no close.
    if (status == 0) ++d.opens[board];
    return status;
  }
  if (d.opens[board] == 0) return kNoBoard;
  if (r.service == ACB_VXD_CLOSE) {
    DWORD status = b.close();
    // A refused close leaves the board counted as open.
    if (status == 0) --d.opens[board];
    return status;
  }
  return b.serve(r);
}

DWORD serve(Device& d, const Request& r) {
  switch (r.service) {
    case ACB_VXD_GET_CFG_STRING: return get_cfg(d, r.in<AcbVxdCfgBlock>());
    case ACB_VXD_PUT_CFG_STRING: return put_cfg(d, r.in<AcbVxdCfgBlock>());
    case ACB_VXD_SWAP: return swap(r.in<AcbVxdSwapBlock>());
    case ACB_VXD_SET_DRIVER_ENVIRONMENT: d.environment = r.in<AcbVxdFlagBlock>().flag; return 0;
    default: return board_service(d, r);
  }
}

// The status is returned from the parameter, because the IRP may be gone once it has been
// completed.
NTSTATUS complete(PIRP irp, NTSTATUS status, ULONG_PTR information = 0) {
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = information;
  IofCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

NTSTATUS device_control(PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  Request r{};
  r.service = stack->Parameters.DeviceIoControl.IoControlCode;
  // The requestor's mode travels with the request, so a board that passes the caller's addresses
  // on can pass their mode too.
  r.mode = irp->RequestorMode;
  const size_t size = block_size(r.service);
  if (size == 0) return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
  if (stack->Parameters.DeviceIoControl.OutputBufferLength < sizeof(DWORD)) return complete(irp, STATUS_BUFFER_TOO_SMALL);
  // The services work on this one copy, so changes the caller makes to its block meanwhile have no
  // effect on them. A refused copy ends the request before any service runs.
  if (!read_caller(r.block, stack->Parameters.DeviceIoControl.Type3InputBuffer, size))
    return complete(irp, STATUS_ACCESS_VIOLATION);
  DWORD status = serve(*g_device, r);
  // The service has run by now; a refused output address fails the request but undoes nothing.
  if (!write_caller(irp->UserBuffer, &status, sizeof status)) return complete(irp, STATUS_ACCESS_VIOLATION);
  // The request succeeds even when the service failed: kNoBoard, for example, arrives in the 4
  // output bytes under STATUS_SUCCESS.
  return complete(irp, STATUS_SUCCESS, sizeof status);
}

NTSTATUS dispatch(PDEVICE_OBJECT, PIRP irp) {
  if (IoGetCurrentIrpStackLocation(irp)->MajorFunction == IRP_MJ_DEVICE_CONTROL) return device_control(irp);
  // Create, cleanup and close need no work, as boards are opened and closed by services and not by
  // handles.
  return complete(irp, STATUS_SUCCESS);
}

void unload(PDRIVER_OBJECT driver) {
  UNICODE_STRING link;
  RtlInitUnicodeString(&link, u"\\DosDevices\\ACBVXD95.VXD");
  IoDeleteSymbolicLink(&link);
  while (driver->DeviceObject != nullptr) IoDeleteDevice(driver->DeviceObject);
  // Deleting the state destroys the boards, and a driver board still attached drops its reference
  // then.
  delete g_device;
  g_device = nullptr;
}

}  // namespace

bool read_caller(void* device, const void* caller, size_t bytes) {
  // A copy of 0 bytes succeeds without a look at the addresses, so an empty transfer may come with
  // a null buffer.
  return bytes == 0 || zwin::kernel::copy_from_caller(device, caller, bytes);
}

bool write_caller(void* caller, const void* device, size_t bytes) {
  return bytes == 0 || zwin::kernel::copy_to_caller(caller, device, bytes);
}

DWORD put_value(DWORD* out, DWORD value) { return write_caller(out, &value, sizeof value) ? 0 : kBadParameter; }

}  // namespace acbvxd

extern "C" ZWINAPI_EXPORT NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING) {
  using namespace acbvxd;
  for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE, IRP_MJ_DEVICE_CONTROL})
    driver->MajorFunction[major] = dispatch;
  driver->DriverUnload = unload;
  UNICODE_STRING name, link;
  RtlInitUnicodeString(&name, u"\\Device\\AcbVxd95");
  RtlInitUnicodeString(&link, u"\\DosDevices\\ACBVXD95.VXD");
  PDEVICE_OBJECT device = nullptr;
  if (NTSTATUS status = IoCreateDevice(driver, 0, &name, 0x8011, 0, FALSE, &device); !NT_SUCCESS(status)) return status;
  device->Flags &= ~DO_DEVICE_INITIALIZING;
  if (NTSTATUS status = IoCreateSymbolicLink(&link, &name); !NT_SUCCESS(status)) {
    // Unload is not called after a failed DriverEntry, so the device has to be removed here.
    IoDeleteDevice(device);
    return status;
  }
  // Made after the last failing exit, so those exits have no state to free.
  g_device = new Device;
  configure(*g_device);
  return STATUS_SUCCESS;
}
