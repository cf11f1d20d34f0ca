// The user side of the device namespace: "\\.\NAME" opens through the
// symbolic link NAME, device control requests, cleanup and close; and a
// driver's open of another driver's device by name.

#include <map>
#include <memory>
#include <mutex>

#include "bus.h"
#include "io_manager.h"
#include "win/device.h"
#include "win/error.h"
#include "win/kernel/host.h"

namespace zwin::kernel {
namespace {

// One row of the translation from a driver's status to a Win32 error. Rows may share an error
// (STATUS_DELETE_PENDING and STATUS_ACCESS_DENIED both give ERROR_ACCESS_DENIED), so the table
// cannot be read backwards.
struct StatusError {
  NTSTATUS status;
  DWORD error;
};
constexpr StatusError kStatusErrors[] = {
    {STATUS_INVALID_DEVICE_REQUEST, ERROR_INVALID_FUNCTION},
    {STATUS_NOT_IMPLEMENTED, ERROR_INVALID_FUNCTION},
    {STATUS_NOT_SUPPORTED, ERROR_NOT_SUPPORTED},
    {STATUS_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
    {STATUS_ACCESS_VIOLATION, ERROR_NOACCESS},
    {STATUS_ACCESS_DENIED, ERROR_ACCESS_DENIED},
    {STATUS_DELETE_PENDING, ERROR_ACCESS_DENIED},
    {STATUS_NO_SUCH_DEVICE, ERROR_FILE_NOT_FOUND},
    {STATUS_OBJECT_NAME_NOT_FOUND, ERROR_FILE_NOT_FOUND},
    {STATUS_DEVICE_DOES_NOT_EXIST, ERROR_DEV_NOT_EXIST},
    {STATUS_INSUFFICIENT_RESOURCES, ERROR_NO_SYSTEM_RESOURCES},
    {STATUS_DEVICE_NOT_CONNECTED, ERROR_DEVICE_NOT_CONNECTED},
    {STATUS_DEVICE_REMOVED, ERROR_DEVICE_NOT_CONNECTED},
    {STATUS_BUFFER_TOO_SMALL, ERROR_INSUFFICIENT_BUFFER},
    {STATUS_BUFFER_OVERFLOW, ERROR_MORE_DATA},
    {STATUS_CANCELLED, ERROR_OPERATION_ABORTED},
    {STATUS_UNSUCCESSFUL, ERROR_GEN_FAILURE},
};
// Pins the number of rows: adding or dropping one fails the build until this number changes with
// it.
static_assert(std::size(kStatusErrors) == 17);

// Takes the first matching row. A status without a row, a success included, comes out as
// ERROR_GEN_FAILURE, so callers test NT_SUCCESS first.
DWORD error_of(NTSTATUS status) {
  for (const StatusError& entry : kStatusErrors) {
    if (entry.status == status) return entry.error;
  }
  return ERROR_GEN_FAILURE;
}

BOOL fail_with(NTSTATUS status) {
  SetLastError(error_of(status));
  return FALSE;
}

// One open of a device. It takes over the caller's reference to the device and gives it back in
// the destructor, also when the create request failed. Requests carry the address of file_, so the
// object must stay where it was made; both openers hold it by shared_ptr.
class OpenDevice : public DeviceFile {
 public:
  OpenDevice(PDEVICE_OBJECT device, std::u16string name, KPROCESSOR_MODE mode = UserMode)
      : device_(device), name_(std::move(name)), mode_(mode) {
    file_.Type = 5;
    file_.Size = sizeof(FILE_OBJECT);
    file_.DeviceObject = device;
    // The counted name points into name_, with lengths in bytes ("quiet0" gives 12), so name_ must
    // not change after this.
    file_.FileName = {static_cast<USHORT>(name_.size() * 2), static_cast<USHORT>(name_.size() * 2), name_.data()};
  }

  ~OpenDevice() override { dereference_device(device_); }

  // The create request; the status it completed with.
  NTSTATUS create(DWORD access) {
    PIRP irp = new_request(IoGetAttachedDevice(device_), IRP_MJ_CREATE, 0);
    if (irp == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->FileObject = &file_;
    stack->Parameters.Create.Options = access;
    NTSTATUS status = send(irp);
    IoFreeIrp(irp);
    // Only a successful create counts as a handle, and close takes the count back. An open whose
    // create failed must therefore be dropped without close.
    if (NT_SUCCESS(status)) count_handle(device_, 1);
    return status;
  }

  BOOL device_control(DWORD code, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size, LPDWORD returned) override {
    ThreadScope scope;
    // The reference keeps the object's memory, not the driver's service: once the driver has
    // deleted the device, no request is sent to it.
    if (device_deleted(device_)) return fail_with(STATUS_DEVICE_REMOVED);
    PIRP irp = new_request(IoGetAttachedDevice(device_), IRP_MJ_DEVICE_CONTROL, 0);
    if (irp == nullptr) return fail_with(STATUS_INSUFFICIENT_RESOURCES);
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->FileObject = &file_;
    stack->Parameters.DeviceIoControl.IoControlCode = code;
    stack->Parameters.DeviceIoControl.InputBufferLength = in_size;
    stack->Parameters.DeviceIoControl.OutputBufferLength = out_size;
    stack->Parameters.DeviceIoControl.Type3InputBuffer = in;  // the caller's pointer, unchanged
    irp->UserBuffer = out;
    NTSTATUS status = send(irp);
    // Read before the request is freed, and on failure too: STATUS_BUFFER_OVERFLOW returns FALSE
    // with ERROR_MORE_DATA, yet the caller still learns the byte count.
    if (returned != nullptr) *returned = static_cast<DWORD>(irp->IoStatus.Information);
    IoFreeIrp(irp);
    if (!NT_SUCCESS(status)) return fail_with(status);
    SetLastError(NO_ERROR);
    return TRUE;
  }

  BOOL close() override {
    ThreadScope scope;
    if (!device_deleted(device_)) {
      // Cleanup goes before close, each as a request of its own. Their statuses are ignored, and a
      // request that cannot be allocated is skipped, so the handle still closes.
      for (UCHAR major : {UCHAR{IRP_MJ_CLEANUP}, UCHAR{IRP_MJ_CLOSE}}) {
        if (PIRP irp = new_request(IoGetAttachedDevice(device_), major, 0)) {
          IoGetNextIrpStackLocation(irp)->FileObject = &file_;
          send(irp);
          IoFreeIrp(irp);
        }
      }
    }
    // Runs for a deleted device as well, to balance the count made in create; the bus is told only
    // after the count has dropped.
    count_handle(device_, -1);
    bus_handle_closed(device_);
    return TRUE;
  }

 private:
  NTSTATUS send(PIRP irp) {
    irp->RequestorMode = mode_;
    irp->Tail.Overlay.OriginalFileObject = &file_;
    return send_request(IoGetAttachedDevice(device_), irp);
  }

  PDEVICE_OBJECT device_;
  std::u16string name_;
  KPROCESSOR_MODE mode_;
  FILE_OBJECT file_{};

 public:
  PFILE_OBJECT file() { return &file_; }
  PDEVICE_OBJECT device() const { return device_; }
};

// Drivers' opens of other drivers' devices, by their file objects.
struct KernelOpens {
  std::mutex mutex;
  // The key is the address of the file object inside the mapped OpenDevice, so the entry itself
  // keeps its key valid until ObDereferenceObject takes it out.
  std::map<PFILE_OBJECT, std::shared_ptr<OpenDevice>> by_file;
};

KernelOpens& kernel_opens() {
  static auto* opens = new KernelOpens;
  return *opens;
}

// "\DosDevices\X", "\??\X" and "\GLOBAL??\X" name the link X; the
// empty text for any other form.
std::u16string link_of(const std::u16string& folded) {
  for (const std::u16string prefix : {u"\\dosdevices\\", u"\\??\\", u"\\global??\\"}) {
    if (folded.rfind(prefix, 0) == 0) return folded.substr(prefix.size());
  }
  return {};
}

std::shared_ptr<DeviceFile> open_device(const char* name, DWORD access) {
  ThreadScope scope;
  std::u16string link = to_u16(name + 4);  // after "\\.\"
  // The load comes before the lookup because the link may exist only once the driver has run. Its
  // outcome is not checked here; a missing link decides.
  load_service_for(link);
  PDEVICE_OBJECT device = reference_device_by_link(link);
  if (device == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto open = std::make_shared<OpenDevice>(device, link);
  NTSTATUS status = open->create(access);
  if (!NT_SUCCESS(status)) {
    fail_with(status);
    return nullptr;
  }
  return open;
}

}  // namespace
}  // namespace zwin::kernel

extern "C" {

NTSTATUS IoGetDeviceObjectPointer(PUNICODE_STRING name, ACCESS_MASK, PFILE_OBJECT* file, PDEVICE_OBJECT* device) {
  using namespace zwin::kernel;
  if (name == nullptr || file == nullptr || device == nullptr) return STATUS_INVALID_PARAMETER;
  std::u16string text = from_unicode(name);
  std::u16string link = link_of(fold(text));
  PDEVICE_OBJECT target = nullptr;
  // Only a link name can bring in its driver; a plain device name finds just what already exists.
  if (!link.empty()) {
    load_service_for(link);
    target = reference_device_by_link(link);
  } else {
    target = reference_device_by_name(text);
  }
  if (target == nullptr) return STATUS_OBJECT_NAME_NOT_FOUND;
  auto open = std::make_shared<OpenDevice>(target, text, KernelMode);
  // On failure the outputs stay unwritten, and dropping the open releases the target's reference.
  if (NTSTATUS status = open->create(0); !NT_SUCCESS(status)) return status;
  *file = open->file();
  *device = IoGetAttachedDevice(target);
  std::lock_guard<std::mutex> lock(kernel_opens().mutex);
  kernel_opens().by_file[open->file()] = open;
  return STATUS_SUCCESS;
}

// Closes an open made by IoGetDeviceObjectPointer at its first dereference; there is no count per
// file object. Any other object is not in the map and is left alone.
void ObDereferenceObject(PVOID object) {
  using namespace zwin::kernel;
  std::shared_ptr<OpenDevice> open;
  {
    std::lock_guard<std::mutex> lock(kernel_opens().mutex);
    auto it = kernel_opens().by_file.find(static_cast<PFILE_OBJECT>(object));
    if (it == kernel_opens().by_file.end()) return;
    // Moved out so that close runs after the lock is released: close sends requests to a driver,
    // which may call back into these functions, and this mutex is not recursive.
    open = std::move(it->second);
    kernel_opens().by_file.erase(it);
  }
  open->close();
}

}  // extern "C"

namespace zwin::kernel {
namespace {

// The base finds the kernel host's opener when it loads this library.
[[maybe_unused]] const bool installed = (set_device_opener(&open_device), true);

}  // namespace

DWORD win32_error_of(NTSTATUS status) { return error_of(status); }
}  // namespace zwin::kernel
