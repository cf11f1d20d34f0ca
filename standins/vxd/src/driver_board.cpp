// A board of the board driver behind the virtual device: each service goes
// to the driver's device "ACB<k>" as the control request of the same
// operation, with the caller's addresses unchanged and the status word in
// the device's own memory. The driver keeps the board and its OS.

#include <cstdio>
#include <cstring>
#include <string>

#include "vxd_board.h"

namespace acbvxd {
namespace {

// Passes each service on to a device of the board driver: forward() picks the control code and
// rebuilds the caller's block in the driver's layout, and call() sends it as one IRP and waits for
// the answer. The first open() attaches to the device and the last close() lets go, so serve()
// works only between them, while cfg_string() may attach for its own duration. A request the
// driver refuses outright becomes kBadParameter; otherwise the status the driver wrote is the
// answer.
DWORD timeout16(DWORD seconds) { return seconds & 0xFFFF; }

class DriverBoard : public VxdBoard {
 public:
  explicit DriverBoard(int k) : k_(k) {}
  ~DriverBoard() override {
    if (file_ != nullptr) ObDereferenceObject(file_);
  }

  // The record is not used, since the driver keeps its own. A failed attach leaves the count at 0,
  // so a later open tries again.
  DWORD open(const AcbGspDefinition&) override {
    if (opens_ == 0 && !attach()) return kNoBoard;
    ++opens_;
    return 0;
  }

  DWORD close() override {
    // Keeps the count from going below 0, which would make the next open skip attach().
    if (opens_ == 0) return kNoBoard;
    if (--opens_ == 0) detach();
    return 0;
  }

  DWORD serve(const Request& r) override {
    if (file_ == nullptr) return kNoBoard;
    return forward(r);
  }

  // The driver's string of its board k, under the engine name of board n.
  std::string cfg_string(int n) override {
    // Remembers whether this call made the attachment, so that a board already open stays attached
    // at the end.
    bool attached_here = file_ == nullptr && attach();
    std::string text;
    if (device_ == nullptr) return text;  // the driver has no such board
    const std::string wanted = "engine" + std::to_string(k_);
    // The whole table is searched because a string's index need not be its board's number; gaps
    // and refused entries are passed over.
    for (DWORD index = 0; index < ACB_CFG_TABLE_ENTRIES && text.empty(); ++index) {
      char entry[ACB_CFG_STRING_CHARS + 1] = {};
      DWORD status = 1;
      AcbCfgBlock block{&status, index, entry, 0};
      // KernelMode, because the status word and the text buffer are this function's own locals and
      // not the caller's addresses.
      if (!call(IOCTL_ACB_GET_CFG_STRING, block, KernelMode) || status != 0) continue;
      std::string s(entry);
      size_t space = s.find(' ');
      // The first space must stand right after the number: for k = 1 the wanted name has 7
      // characters, so "engine10 ..." with its space at 8 does not match. On a match only the name
      // changes: "engine1 M 280 5" asked for as board 0 becomes "engine0 M 280 5".
      if (space != std::string::npos && strncasecmp(s.c_str(), wanted.c_str(), space) == 0 && space == wanted.size())
        text = "engine" + std::to_string(n) + s.substr(space);
    }
    if (attached_here) detach();
    return text;
  }

 private:
  bool attach() {
    std::u16string name = u"\\DosDevices\\ACB";
    for (char c : std::to_string(k_)) name.push_back(static_cast<char16_t>(c));
    // The lengths are in bytes, not characters: "\DosDevices\ACB1" has 16 characters and gives 32.
    UNICODE_STRING text{static_cast<USHORT>(name.size() * 2), static_cast<USHORT>(name.size() * 2), name.data()};
    // The call leaves a reference on the file object, which detach() or the destructor must drop
    // once; the device pointer is good only as long as that reference is held.
    return NT_SUCCESS(IoGetDeviceObjectPointer(&text, 0, &file_, &device_));
  }

  void detach() {
    ObDereferenceObject(file_);
    // Both pointers are cleared together: serve() tests the one and call() the other to tell that
    // nothing is attached.
    file_ = nullptr;
    device_ = nullptr;
  }

  // One control request to the driver's device; false when it refused the
  // request itself.
  template <typename Block>
  bool call(DWORD code, Block& block, KPROCESSOR_MODE mode) {
    if (device_ == nullptr) return false;
    // The IRP needs as many stack locations as the target device asks for, one for each driver it
    // passes through.
    PIRP irp = IoAllocateIrp(device_->StackSize, FALSE);
    if (irp == nullptr) return false;
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK result{};
    irp->UserEvent = &done;
    irp->UserIosb = &result;
    irp->RequestorMode = mode;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = IRP_MJ_DEVICE_CONTROL;
    next->FileObject = file_;
    next->Parameters.DeviceIoControl.IoControlCode = code;
    next->Parameters.DeviceIoControl.InputBufferLength = sizeof block;
    // The driver gets the block's own address, not a copy, so the block must stay in place until
    // the request is complete.
    next->Parameters.DeviceIoControl.Type3InputBuffer = &block;
    NTSTATUS status = IoCallDriver(device_, irp);
    if (status == STATUS_PENDING) {
      // A pending request still uses the block, the event and the result on this stack, so the
      // wait has no time limit; returning earlier would leave the driver writing into a dead
      // frame.
      KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
      status = result.Status;
    } else if (KeReadStateEvent(&done)) {
      // The event is already set when the request was completed inside IoCallDriver, and its final
      // status is then in result. With the event not set, the value IoCallDriver returned stands.
      status = result.Status;
    }
    IoFreeIrp(irp);
    return NT_SUCCESS(status);
  }

  // A request whose block starts with the address of the status word.
  template <typename Block>
  DWORD request(DWORD code, Block block, KPROCESSOR_MODE mode) {
    DWORD status = 0;
    // Callers leave the status address null, and it is filled in here, on the copy of the block
    // that lives through the call.
    block.status = &status;
    return call(code, block, mode) ? status : kBadParameter;
  }

  // A request whose block is the board's number, overwritten with the status.
  DWORD in_place(DWORD code, KPROCESSOR_MODE mode) {
    // The same field carries the board number in and the status out, so it can be read as a status
    // only after call() succeeded.
    AcbStatusBlock block{static_cast<DWORD>(k_)};
    return call(code, block, mode) ? block.status : kBadParameter;
  }

  DWORD forward(const Request& r) {
    const KPROCESSOR_MODE m = r.mode;
    switch (r.service) {
      case ACB_VXD_WRITE_WORD:
      case ACB_VXD_WRITE_DWORD: {
        auto b = r.in<AcbVxdValueBlock>();
        DWORD code = r.service == ACB_VXD_WRITE_WORD ? IOCTL_ACB_WRITE_WORD : IOCTL_ACB_WRITE_DWORD;
        return request(code, AcbWriteValueBlock{nullptr, b.address, b.value}, m);
      }
      case ACB_VXD_READ_WORD:
      case ACB_VXD_READ_DWORD: {
        auto b = r.in<AcbVxdReadBlock>();
        DWORD code = r.service == ACB_VXD_READ_WORD ? IOCTL_ACB_READ_WORD : IOCTL_ACB_READ_DWORD;
        return request(code, AcbReadValueBlock{nullptr, b.address, b.value}, m);
      }
      case ACB_VXD_READ_NWORD:
      case ACB_VXD_WRITE_NWORD:
      case ACB_VXD_READ_NBYTE:
      case ACB_VXD_WRITE_NBYTE: {
        auto b = r.in<AcbVxdTransferBlock>();
        bool words = r.service == ACB_VXD_READ_NWORD || r.service == ACB_VXD_WRITE_NWORD;
        bool read = r.service == ACB_VXD_READ_NWORD || r.service == ACB_VXD_READ_NBYTE;
        // The driver's transfers count bytes, so word services double their count: 3 words go as 6
        // bytes. The last field is the transfer mode, 0 for these plain services.
        return request(read ? IOCTL_ACB_READ_N : IOCTL_ACB_WRITE_N,
                       AcbTransferBlock{nullptr, b.address, b.buffer, words ? b.count * 2 : b.count, 0}, m);
      }
      case ACB_VXD_QREAD_NBYTE:
      case ACB_VXD_QWRITE_NBYTE: {
        auto b = r.in<AcbVxdModeTransferBlock>();
        return request(r.service == ACB_VXD_QREAD_NBYTE ? IOCTL_ACB_READ_N : IOCTL_ACB_WRITE_N,
                       AcbTransferBlock{nullptr, b.address, b.buffer, b.count, b.mode}, m);
      }
      case ACB_VXD_READ_IMAGE:
      case ACB_VXD_WRITE_IMAGE: {
        auto b = r.in<AcbVxdImageBlock>();
        return request(r.service == ACB_VXD_READ_IMAGE ? IOCTL_ACB_READ_IMAGE : IOCTL_ACB_WRITE_IMAGE,
                       AcbImageBlock{nullptr, b.address, b.buffer, b.bytesPerRow, b.rows, b.fromPitch, b.toPitch,
                                     b.mode},
                       m);
      }
      case ACB_VXD_GET_SCB: return record(IOCTL_ACB_GET_SCB, r);
      case ACB_VXD_GET_SCB_STATE: return record(IOCTL_ACB_GET_SCB_STATE, r);
      case ACB_VXD_GET_SCB_STATUS: return record(IOCTL_ACB_GET_SCB_STATUS, r);
      case ACB_VXD_GET_OPTIONS: return record(IOCTL_ACB_GET_OPTIONS, r);
      case ACB_VXD_PUT_OPTIONS: return record(IOCTL_ACB_PUT_OPTIONS, r);
      case ACB_VXD_BIT_BYTE: return record(IOCTL_ACB_BIT_BYTE, r);
      case ACB_VXD_GET_GSP_DEFINITION: return gsp_definition(r);
      case ACB_VXD_PUT_SCB_BOARD:
        return request(IOCTL_ACB_PUT_SCB_BOARD, AcbValueBlock{nullptr, r.in<AcbVxdBoardValueBlock>().value & 0xFFFF}, m);
      case ACB_VXD_START_ACBOS: return in_place(IOCTL_ACB_START_ACBOS, m);
      case ACB_VXD_RESET_ACBOS: return in_place(IOCTL_ACB_RESET_ACBOS, m);
      case ACB_VXD_CLEAR_MEMORY: return in_place(IOCTL_ACB_CLEAR_MEMORY, m);
      case ACB_VXD_GET_MEMORY_STATS:
      case ACB_VXD_GET_FREE_MEMORY_STATS: {
        auto b = r.in<AcbVxdFourValuesBlock>();
        DWORD code = r.service == ACB_VXD_GET_MEMORY_STATS ? IOCTL_ACB_GET_MEMORY_STATS : IOCTL_ACB_GET_FREE_MEMORY_STATS;
        // The four values are the caller's addresses for the figures; they are handed on as they
        // are, and the driver fills them.
        return request(code, AcbFourValuesBlock{nullptr, {b.values[0], b.values[1], b.values[2], b.values[3]}}, m);
      }
      case ACB_VXD_EXECUTE_PCB:
      case ACB_VXD_WAIT_ON_PCB: {
        auto b = r.in<AcbVxdPcbBlock>();
        DWORD code = r.service == ACB_VXD_EXECUTE_PCB ? IOCTL_ACB_EXECUTE_PCB : IOCTL_ACB_WAIT_ON_PCB;
        // Only the low 16 bits of the timeout reach the driver: 0x10005 goes as 5.
        return request(code, AcbPcbBlock{nullptr, b.pcb, timeout16(b.timeout)}, m);
      }
      case ACB_VXD_UPDATE_PCB:
      case ACB_VXD_REMOVE_PCB: {
        auto b = r.in<AcbVxdUpdateBlock>();
        DWORD code = r.service == ACB_VXD_UPDATE_PCB ? IOCTL_ACB_UPDATE_PCB : IOCTL_ACB_REMOVE_PCB;
        return request(code, AcbPcbBlock{nullptr, b.pcb, 0}, m);
      }
      case ACB_VXD_WAIT_ON_ANY_PCB:
        // This wait names no command block, so the address stays null and the block's value serves
        // as the timeout.
        return request(IOCTL_ACB_WAIT_ON_ANY_PCB,
                       AcbPcbBlock{nullptr, nullptr, timeout16(r.in<AcbVxdBoardValueBlock>().value)}, m);
      default: return kBadParameter;
    }
  }

  DWORD record(DWORD code, const Request& r) {
    return request(code, AcbRecordBlock{nullptr, r.in<AcbVxdRecordBlock>().record}, r.mode);
  }

  // The driver's record of its board, with the device's board number in its
  // first field.
  DWORD gsp_definition(const Request& r) {
    auto b = r.in<AcbVxdRecordBlock>();
    DWORD status = request(IOCTL_ACB_GET_GSP_DEFINITION, AcbRecordBlock{nullptr, b.record}, r.mode);
    // The driver knows its board as k, but the caller must see the number it used itself, so the
    // first field is written over after the driver has filled the record. When the request failed,
    // the record is left alone.
    if (status == 0 && !write_caller(b.record, &b.board, sizeof b.board)) return kBadParameter;
    return status;
  }

  int k_;
  // Opens not yet closed; the attachment made by open() lasts while this is above 0.
  int opens_ = 0;
  PFILE_OBJECT file_ = nullptr;
  PDEVICE_OBJECT device_ = nullptr;
};

}  // namespace

// Nothing is attached here, so the object can be made before the driver's device exists; a missing
// device shows at open().
std::unique_ptr<VxdBoard> driver_board(int k) { return std::make_unique<DriverBoard>(k); }

}  // namespace acbvxd
