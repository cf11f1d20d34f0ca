#pragma once
// A virtual device that keeps every service call it receives (the service
// number and the input block's bytes) and answers each with the status the
// test set for that service (0 unless set). Services 16 and 17 also write
// the next values of a script into their out slot. It stands in the kernel
// host under the virtual device's service name, so the library reaches it as
// it reaches the real one.

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "acb/vxd_interface.h"
#include "win/kernel/host.h"
#include "win/kernel/ntddk.h"

namespace acbtest::vxd {

struct Call {
  DWORD service;
  std::vector<uint8_t> block;
};

struct Journal {
  std::vector<std::string> events;  // "create", "close", "service N"
  std::vector<Call> calls;
  std::map<DWORD, DWORD> statuses;
  std::deque<DWORD> states;    // answers of service 16, the last one repeating
  std::deque<DWORD> statuses17;
  bool present = true;         // false: the device refuses every request
  std::vector<std::string> strings;  // the configuration strings service 35 gives
};

inline Journal& journal() {
  static Journal j;
  return j;
}

inline NTSTATUS finish(PIRP irp, NTSTATUS status, ULONG_PTR information = 0) {
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = information;
  IofCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

inline DWORD next_of(std::deque<DWORD>& script) {
  if (script.empty()) return 0;
  DWORD v = script.front();
  if (script.size() > 1) script.pop_front();
  return v;
}

inline NTSTATUS serve(PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  Journal& j = journal();
  if (!j.present) return finish(irp, STATUS_INVALID_DEVICE_REQUEST);
  const DWORD service = stack->Parameters.DeviceIoControl.IoControlCode;
  const auto* in = static_cast<const uint8_t*>(stack->Parameters.DeviceIoControl.Type3InputBuffer);
  j.calls.push_back({service, std::vector<uint8_t>(in, in + stack->Parameters.DeviceIoControl.InputBufferLength)});
  j.events.push_back("service " + std::to_string(service));
  if (service == ACB_VXD_GET_SCB_STATE || service == ACB_VXD_GET_SCB_STATUS) {
    DWORD* slot = nullptr;
    std::memcpy(&slot, in + offsetof(AcbVxdRecordBlock, record), sizeof slot);
    *slot = next_of(service == ACB_VXD_GET_SCB_STATE ? j.states : j.statuses17);
  }
  if (service == ACB_VXD_GET_CFG_STRING) {
    AcbVxdCfgBlock block;
    std::memcpy(&block, in, sizeof block);
    if (block.index < j.strings.size()) std::strcpy(block.text, j.strings[block.index].c_str());
  }
  auto it = j.statuses.find(service);
  DWORD status = it != j.statuses.end() ? it->second : 0;
  if (stack->Parameters.DeviceIoControl.OutputBufferLength < sizeof status) return finish(irp, STATUS_BUFFER_TOO_SMALL);
  std::memcpy(irp->UserBuffer, &status, sizeof status);
  return finish(irp, STATUS_SUCCESS, sizeof status);
}

inline NTSTATUS dispatch(PDEVICE_OBJECT, PIRP irp) {
  switch (IoGetCurrentIrpStackLocation(irp)->MajorFunction) {
    case IRP_MJ_CREATE: journal().events.push_back("create"); break;
    case IRP_MJ_CLOSE: journal().events.push_back("close"); break;
    case IRP_MJ_DEVICE_CONTROL: return serve(irp);
    default: break;
  }
  return finish(irp, STATUS_SUCCESS);
}

inline void unload(PDRIVER_OBJECT driver) {
  UNICODE_STRING link;
  RtlInitUnicodeString(&link, u"\\DosDevices\\ACBVXD95.VXD");
  IoDeleteSymbolicLink(&link);
  while (driver->DeviceObject != nullptr) IoDeleteDevice(driver->DeviceObject);
}

inline NTSTATUS entry(PDRIVER_OBJECT driver, PUNICODE_STRING) {
  for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE, IRP_MJ_DEVICE_CONTROL})
    driver->MajorFunction[major] = dispatch;
  driver->DriverUnload = unload;
  UNICODE_STRING name, link;
  RtlInitUnicodeString(&name, u"\\Device\\RecordingVxd");
  RtlInitUnicodeString(&link, u"\\DosDevices\\ACBVXD95.VXD");
  PDEVICE_OBJECT device = nullptr;
  if (NTSTATUS status = IoCreateDevice(driver, 0, &name, 0x8011, 0, FALSE, &device); !NT_SUCCESS(status))
    return status;
  device->Flags &= ~DO_DEVICE_INITIALIZING;
  return IoCreateSymbolicLink(&link, &name);
}

// Puts the recording device in the virtual device's place (until the
// service is unloaded).
inline void install() {
  journal() = Journal{};
  zwin::kernel::register_service("acbvxd95", "", entry, "acbvxd95");
}

// Puts the stand-in image back in its place.
inline void uninstall() {
  zwin::kernel::unload_service("acbvxd95");
  zwin::kernel::register_service("acbvxd95", "ACBVXD95.VXD", nullptr, "acbvxd95");
}

// The expected bytes of an input block: fields at their natural alignment,
// padding not compared.
class Block {
 public:
  Block& dword(DWORD v) { return put(&v, sizeof v, 4); }
  Block& ptr(const void* p) { return put(&p, sizeof p, alignof(void*)); }
  // True when `bytes` has this block's size (rounded as the struct's) and
  // every field's bytes.
  ::testing::AssertionResult matches(const std::vector<uint8_t>& bytes) const {
    size_t size = (end_ + align_ - 1) / align_ * align_;
    if (bytes.size() != size) return ::testing::AssertionFailure() << "block of " << bytes.size() << " bytes, not " << size;
    for (const auto& [at, field] : fields_) {
      if (std::memcmp(bytes.data() + at, field.data(), field.size()) != 0)
        return ::testing::AssertionFailure() << "field at byte " << at << " differs";
    }
    return ::testing::AssertionSuccess();
  }

 private:
  Block& put(const void* v, size_t bytes, size_t align) {
    size_t at = (end_ + align - 1) / align * align;
    fields_.emplace_back(at, std::vector<uint8_t>(static_cast<const uint8_t*>(v), static_cast<const uint8_t*>(v) + bytes));
    end_ = at + bytes;
    if (align > align_) align_ = align;
    return *this;
  }
  std::vector<std::pair<size_t, std::vector<uint8_t>>> fields_;
  size_t end_ = 0;
  size_t align_ = 4;
};

}  // namespace acbtest::vxd
