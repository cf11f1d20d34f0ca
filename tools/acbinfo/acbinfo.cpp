// acbinfo: lists the boards of the configuration strings with their values
// and memory figures, or runs one command block on a board and prints the
// answer.
//
//   acbinfo                          list the boards
//   acbinfo ENGINE COMMAND [VALUE...] run command COMMAND (class 346) with
//                                    the 32-bit values as its parameters

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "acb/acbwin32.h"
#include "command_line.h"
#include "acb/vxd_interface.h"
#include "win/system.h"

namespace {

constexpr AcbStatus kNoMoreStrings = 0x40001001;
constexpr WORD kClass = 346;
constexpr DWORD kTimeoutSeconds = 10;
// The block's limit is in bytes and a parameter takes four. The usage text and the message in main
// give this limit as 48 and have to change with it.
constexpr size_t kMostParameters = ACB_PCB_MAX_PARAMETERS / 4;

// Asks for the total figures first and gives up if that fails; the free figures are extra and
// their line is left out when they cannot be had. A bank 2 of size 0 is not printed.
void print_memory(DWORD board) {
  DWORD f[4] = {};
  AcbStatus status = AcbGetMemoryStats(board, &f[0], &f[1], &f[2], &f[3]);
  if (status != 0) {
    std::printf("  memory figures: status 0x%08X\n", status);
    return;
  }
  std::printf("  memory: bank 1 0x%X words at 0x%08X", f[0], f[1]);
  if (f[2] != 0) std::printf(", bank 2 0x%X words at 0x%08X", f[2], f[3]);
  std::printf("\n");
  if (AcbGetFreeMemoryStats(board, &f[0], &f[1], &f[2], &f[3]) == 0) {
    std::printf("  free:   bank 1 0x%X words at 0x%08X", f[0], f[1]);
    if (f[2] != 0) std::printf(", bank 2 0x%X words at 0x%08X", f[2], f[3]);
    std::printf("\n");
  }
}

// The configuration record at this index supplies the engine name, and that name opens the board.
// A record that does not parse therefore ends the report before any board is touched.
void print_board(DWORD index) {
  char engine[9] = {};
  AcbGspDefinition record{};
  AcbStatus status = AcbGetCFGRecord(index, engine, &record);
  if (status != 0) {
    std::printf("  does not parse: status 0x%08X\n", status);
    return;
  }
  std::printf("  engine %s, board type %u, I/O base 0x%X, IRQ %d\n", engine, record.boardType, record.ioBase,
              record.irq);
  DWORD board = 0;
  status = AcbOpen(engine, &board);
  if (status != 0) {
    std::printf("  open: status 0x%08X\n", status);
    // These two statuses end the report without a close. After another one the board is still
    // queried and closed, with board at 0 unless AcbOpen filled it.
    if (status == 0x4000300E || status == kNoMoreStrings) return;
  }
  AcbBitByteRecord units{};
  if (AcbBitByte(board, &units) == 0) std::printf("  %u address units a byte\n", units.unitsPerByte);
  print_memory(board);
  AcbClose(board);
}

// Where the boards are reached: one device per board on Windows NT, the
// virtual device of all boards on Windows 95 and 98.
void print_system() {
  OSVERSIONINFOA info{};
  // GetVersionExA needs the size filled in before the call. If the call fails, the Windows NT line
  // is printed.
  info.dwOSVersionInfoSize = sizeof info;
  if (GetVersionExA(&info) && info.dwPlatformId != VER_PLATFORM_WIN32_NT)
    std::printf("Windows %s: the boards of the virtual device %s\n", info.dwMinorVersion >= 10 ? "98" : "95",
                ACB_VXD_DEVICE_PATH);
  else
    std::printf("Windows NT: one board device each\n");
}

// Walks the indexes from 0 until a status or an empty string ends the list. The status is shown
// only when no string came before it; after at least one string it counts as the normal end and
// the result is 0.
int list_boards() {
  print_system();
  int count = 0;
  for (DWORD index = 0;; ++index) {
    char text[ACB_CFG_STRING_CHARS + 1] = {};
    AcbStatus status = AcbGetCfgString(index, text);
    if (status != 0) {
      if (count == 0) std::printf("no board: status 0x%08X\n", status);
      return count != 0 ? 0 : 1;
    }
    if (text[0] == '\0') break;
    std::printf("string %u: \"%s\"\n", index, text);
    print_board(index);
    ++count;
  }
  if (count == 0) std::printf("no configuration strings\n");
  return count != 0 ? 0 : 1;
}

// Brings the board OS up when it is not running: command blocks run only
// while it does.
AcbStatus ensure_os(DWORD board) {
  WORD state = 0;
  // Only a successful query with state 2 skips the start; a failed query leads to a reset as well.
  if (AcbGetSCBState(board, &state) == 0 && state == 2) return 0;
  std::printf("starting the board OS\n");
  // The start is two steps, and the first status other than 0 goes back to the caller, so nothing
  // is initialised after a failed reset.
  if (AcbStatus status = AcbResetACBOS(board)) return status;
  return AcbInitACBOS(board);
}

void print_answer(const BYTE* block) {
  AcbPcbHead head;
  std::memcpy(&head, block, sizeof head);
  std::printf("answer status 0x%08X, sequence %u, %u answer bytes\n", head.answerStatus, head.sequence,
              head.answerBytes);
  // Caps the answer at the room run_command's block keeps for it, whatever count the head reports.
  size_t bytes = head.answerBytes < ACB_PCB_MAX_PARAMETERS ? head.answerBytes : ACB_PCB_MAX_PARAMETERS;
  // The answer follows the parameters, not the head: with two parameters it starts 8 bytes after
  // the head.
  const BYTE* data = block + sizeof head + head.parameterBytes;
  // Sixteen bytes a row: an answer of 20 bytes prints row 0000 with 16 and row 0010 with the last
  // 4.
  for (size_t at = 0; at < bytes; at += 16) {
    std::printf("  %04zX:", at);
    for (size_t k = at; k < at + 16 && k < bytes; ++k) std::printf(" %02X", data[k]);
    std::printf("\n");
  }
}

int run_command(const char* engine, const char* command, const std::vector<DWORD>& parameters) {
  DWORD board = 0;
  AcbStatus status = AcbOpen(engine, &board);
  if (status != 0) {
    std::printf("open %s: status 0x%08X\n", engine, status);
    if (status == 0x4000300E || status == kNoMoreStrings || status == 0x40001015) return 1;
  }
  status = ensure_os(board);
  if (status == 0) {
    // Room for the head, the most parameters and the longest answer, in that order. It starts
    // zeroed, so answer fields that nothing fills print as 0.
    alignas(8) BYTE block[sizeof(AcbPcbHead) + 2 * ACB_PCB_MAX_PARAMETERS] = {};
    AcbPcbHead head{};
    head.pcbClass = kClass;
    // Base 0 takes decimal and 0x hexadecimal, and reads a leading zero as octal: 010 is 8.
    head.command = static_cast<WORD>(std::strtoul(command, nullptr, 0));
    // Counted in bytes, so three values give 12. The limit checked in main keeps the copy below
    // inside the block.
    head.parameterBytes = static_cast<WORD>(parameters.size() * 4);
    head.flags = ACB_PCB_FLAG_WAIT;
    std::memcpy(block, &head, sizeof head);
    if (!parameters.empty()) std::memcpy(block + sizeof head, parameters.data(), parameters.size() * 4);
    status = AcbExecutePCB(board, block, kTimeoutSeconds);
    std::printf("board %u command %u: status 0x%08X\n", board, head.command, status);
    // Printed even when the call failed, because the block carries an answer status of its own
    // beside the one returned.
    print_answer(block);
  } else {
    std::printf("board OS: status 0x%08X\n", status);
  }
  AcbClose(board);
  return status == 0 ? 0 : 1;
}

}  // namespace

constexpr zvcli::Usage kUsage = {"acbinfo",
                                  "acbinfo [ENGINE COMMAND [VALUE...]]\n"
                                  "  without arguments   list the boards of the configuration with their memory\n"
                                  "  ENGINE              the board's engine name (engine1, ...)\n"
                                  "  COMMAND             a command number of class 346, run on that board\n"
                                  "  VALUE               up to 48 32-bit parameters, decimal or 0x hexadecimal"};

int main(int argc, char** argv) {
  // Help is looked for first, since the check below turns away a first argument that starts with
  // '-'.
  zvcli::answer_help(argc, argv, kUsage);
  if (argc == 1) return list_boards();
  if (argv[1][0] == '-') return zvcli::bad_usage(kUsage, std::string("unknown option ") + argv[1]);
  if (argc < 3) return zvcli::bad_usage(kUsage, "a command number is needed after the engine");
  // The check above leaves argc at 3 or more, so the difference cannot be negative and wrap to a
  // huge size in the cast.
  if (static_cast<size_t>(argc - 3) > kMostParameters) return zvcli::bad_usage(kUsage, "more than 48 values");
  std::vector<DWORD> parameters;
  for (int i = 3; i < argc; ++i) parameters.push_back(static_cast<DWORD>(std::strtoul(argv[i], nullptr, 0)));
  return run_command(argv[1], argv[2], parameters);
}
