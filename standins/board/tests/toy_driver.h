#pragma once
// A small driver of the board for the tests: it starts the board from its
// resource lists, takes its interrupt and records what reaches it.

#include <string>
#include <vector>

#include "win/kernel/ntddk.h"

namespace toy {

struct Resources {
  PHYSICAL_ADDRESS register_physical{};
  ULONG register_length = 0;
  PHYSICAL_ADDRESS memory_physical{};
  ULONG memory_length = 0;
  ULONG vector = 0;
  KIRQL level = 0;
  KAFFINITY affinity = 0;
  bool latched = false;
  bool has_interrupt = false;
};

struct State {
  std::vector<std::string> events;  // "add", "start", "query-stop", ... in order
  Resources resources;
  volatile ULONG* registers = nullptr;
  volatile ULONG* memory = nullptr;
  PKINTERRUPT interrupt = nullptr;
  KDPC dpc{};
  KEVENT dpc_ran{};
  PDEVICE_OBJECT device = nullptr;
  PDEVICE_OBJECT lower = nullptr;
  int isr_claimed = 0;
  int isr_passed = 0;
  int dpc_count = 0;
  PKTHREAD dpc_thread = nullptr;  // where and at what level the last DPC ran
  KIRQL dpc_irql = PASSIVE_LEVEL;
  ULONG doorbell_after_isr = 0;
  NTSTATUS last_start = 0;
  bool refuse_queries = false;  // query stop and query remove fail
};

State& state();
NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING path);
inline constexpr ULONG kEchoPointer = CTL_CODE(0x8011, 2, METHOD_NEITHER, FILE_ANY_ACCESS);

}  // namespace toy
