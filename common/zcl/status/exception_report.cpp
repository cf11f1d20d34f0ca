// The exception report: code, source, address, registers and call stack.
//
// Addresses are 64 bits wide here; they print with "%08llX", which gives the
// eight digits of the report's columns for any address below 4 GiB and all
// digits of a larger one.

#include <cstdarg>
#include <cstdio>

#include "status/exception_names.h"
#include "zcl/exception.h"

namespace {

// Appends the report's pieces to a caller's buffer; the first piece that does
// not fit is cut to the room left, and nothing follows it.
class Report {
 public:
  Report(char* buffer, size_t size) : out_(buffer), room_(size - 1) { out_[0] = '\0'; }

  __attribute__((format(printf, 2, 3))) bool add(const char* format, ...) {
    if (cut_) return false;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(out_ + used_, room_ - used_ + 1, format, args);
    va_end(args);
    if (n < 0) {
      out_[used_] = '\0';
      return true;
    }
    if (static_cast<size_t>(n) > room_ - used_) {
      used_ = room_;
      cut_ = true;
      return false;
    }
    used_ += static_cast<size_t>(n);
    return true;
  }

  bool cut() const { return cut_; }

 private:
  char* out_;
  size_t room_;
  size_t used_ = 0;
  bool cut_ = false;
};

struct Logical {
  char module[MAX_PATH];
  DWORD section;
  DWORD_PTR offset;
};

// The section and offset of an address and its module's file; zeros and an
// empty name for an address in no module.
Logical logical_address(DWORD64 address) {
  Logical where;
  zwin_logical_address(reinterpret_cast<LPCVOID>(static_cast<uintptr_t>(address)), where.module,
                       sizeof where.module, &where.section, &where.offset);
  return where;
}

unsigned long long wide(DWORD64 value) { return static_cast<unsigned long long>(value); }

void add_registers(Report& report, const CONTEXT& c) {
  report.add("\r\nRegisters:\r\n");
  report.add("EAX:%08X\r\nEBX:%08X\r\nECX:%08X\r\nEDX:%08X\r\nESI:%08X\r\nEDI:%08X\r\n", c.Eax, c.Ebx, c.Ecx, c.Edx,
             c.Esi, c.Edi);
  report.add("CS:EIP:%04X:%08X\r\n", c.SegCs, c.Eip);
  report.add("SS:ESP:%04X:%08X  EBP:%08X\r\n", c.SegSs, c.Esp, c.Ebp);
  report.add("DS:%04X  ES:%04X  FS:%04X  GS:%04X\r\n", c.SegDs, c.SegEs, c.SegFs, c.SegGs);
  report.add("Flags:%08X\r\n", c.EFlags);
}

// Walks the chain of saved frame pointers, each frame holding the caller's
// frame pointer and above it the return address. False when a frame could
// not be read at all, which leaves the report without its end line.
bool add_call_stack(Report& report, const EXCEPTION_POINTERS* info, const CONTEXT& c) {
  report.add("\r\nCall stack:\r\n");
  report.add("Address   Frame     Logical addr  Module\r\n");
  DWORD64 code = c.Rip;
  DWORD64 frame = c.Rbp;
  for (;;) {
    Logical where = logical_address(code);
    if (!report.add("%08llX  %08llX  %04X:%08llX %s\r\n", wide(code), wide(frame), where.section,
                    wide(where.offset), where.module)) {
      return false;
    }
    DWORD64 links[2];  // the saved frame pointer, the return address
    if (!zwin_exception_read(info, reinterpret_cast<LPCVOID>(static_cast<uintptr_t>(frame)), links, sizeof links)) {
      return false;
    }
    code = links[1];
    DWORD64 next = links[0];
    if (code == 0 || next % sizeof(void*) != 0 || next <= frame ||
        IsBadWritePtr(reinterpret_cast<LPVOID>(static_cast<uintptr_t>(next)), sizeof links)) {
      return true;
    }
    frame = next;
  }
}

}  // namespace

ZERR WINAPI ZCLExceptionReport(LPEXCEPTION_POINTERS info, LPCSTR fileName, INT line, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || IsBadWritePtr(buffer, size)) return ZERR_BAD_POINTER;
  if (info == nullptr || IsBadReadPtr(info, sizeof *info) || info->ExceptionRecord == nullptr ||
      IsBadReadPtr(info->ExceptionRecord, sizeof(EXCEPTION_RECORD))) {
    return ZERR_BAD_POINTER;
  }
  if (size == 0) return ZERR_BUFFER_SMALL;
  const EXCEPTION_RECORD& record = *info->ExceptionRecord;
  const CONTEXT* context = info->ContextRecord;
  if (context != nullptr && IsBadReadPtr(context, sizeof *context)) context = nullptr;
  if (fileName != nullptr && IsBadStringPtrA(fileName, ~UINT_PTR{0})) fileName = nullptr;

  Report report(buffer, size);
  report.add("\r\n==================== Begin Exception Report ====================\r\n");
  report.add("Exception code: %08X %s\r\n", record.ExceptionCode, zcl::exception_name(record.ExceptionCode));
  report.add("File: %s:%d\r\n", fileName != nullptr ? fileName : "", line);
  auto address = reinterpret_cast<uintptr_t>(record.ExceptionAddress);
  Logical where = logical_address(address);
  report.add("Exception address:  %08llX %02X:%08llX %s\r\n", wide(address), where.section, wide(where.offset),
             where.module);
  bool complete = true;
  if (context != nullptr) {
    add_registers(report, *context);
    complete = add_call_stack(report, info, *context);
  }
  if (complete) report.add("==================== End Exception Report ====================\r\n\r\n");
  return report.cut() ? ZERR_BUFFER_SMALL : ZERR_OK;
}
