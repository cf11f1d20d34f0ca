// The engine's board side: the engines configured, the board script, the
// board and its serial line, board memory and the waits.

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "acb/acbldr32.h"
#include "board_command.h"
#include "download_engine.h"

namespace flashctl {
namespace {

using acbloader::BoardCommand;

constexpr WORD kCmdAllocate = 4, kCmdFree = 2, kCmdOpen = 118, kCmdWrite = 119, kCmdRead = 120, kCmdClose = 121;
constexpr DWORD kMemorySeconds = 1, kOpenSeconds = 5, kWriteSeconds = 3, kCloseSeconds = 5;
constexpr WORD kSpeedCode = 11;
constexpr size_t kNameChars = 7;
constexpr DWORD kConfigRoom = 141;
constexpr char kScriptName[] = "FlashLoadCtl.scr";
constexpr uint8_t kAck = 0xFF, kNak = 0x82;
constexpr DWORD kAckTimeout = 100;
constexpr int kWriteAttempts = 4;
constexpr DWORD kRetrySeconds = 2;
constexpr DWORD kWaitSliceMs = 50;

// The engine name of a configuration string: its first word, at most seven
// characters. A name with a control character would change the script it
// is written into: none.
std::string engine_name_of(const char* text) {
  // The length is bounded because the text may run on past seven characters. "ENGINE12" gives
  // "ENGINE1" and "AB CD" gives "AB"; without a space, find gives npos and min keeps the whole
  // length.
  std::string name(text, strnlen(text, kNameChars));
  name.resize(std::min(name.size(), name.find(' ')));
  if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) return {};
  return name;
}

bool carried_out(BoardCommand& command, DWORD board) { return command.execute(board) == 0; }

// Board memory of `bytes`; 0 when none.
DWORD allocate(DWORD board, DWORD bytes) {
  // 0 doubles as the sign of failure, so callers test the address before they use it. What is
  // allocated here has to go back through release.
  BoardCommand command(kCmdAllocate, sizeof(DWORD), kMemorySeconds);
  command.put<DWORD>(0, bytes);
  return carried_out(command, board) ? command.answer<DWORD>(0) : 0;
}

void release(DWORD board, DWORD address) {
  BoardCommand command(kCmdFree, sizeof(DWORD), kMemorySeconds);
  command.put<DWORD>(0, address);
  command.execute(board);
}

// Lets the host's messages run; a quit is posted again and ends the pump.
void pump_messages() {
  MSG msg;
  // PM_REMOVE takes the quit message off the queue, so it is posted again for the host's own loop.
  // The return is needed: going on would fetch the reposted quit over and over.
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

FirmwareDownloadEngine::FirmwareDownloadEngine(EngineHost* host, LONG parity) : host_(host), parity_(parity) {
  ReadEngines();
}

void FirmwareDownloadEngine::ReadEngines() {
  engine_count_ = 0;
  for (DWORD index = 0; index < kEngineSlots; ++index) {
    char text[kConfigRoom] = {};
    // The first gap ends the list, so entries behind it are not seen. A name that engine_name_of
    // empties still counts, which keeps the indexes equal to those of the board's configuration.
    if (AcbGetCfgString(index, text) != 0 || text[0] == '\0') break;
    engines_[index] = engine_name_of(text);
    ++engine_count_;
  }
}

std::string FirmwareDownloadEngine::EngineName(int index) const {
  return index >= 0 && index < engine_count_ ? engines_[static_cast<size_t>(index)] : std::string();
}

bool FirmwareDownloadEngine::UseEngine(int index) {
  if (index < 0 || index >= engine_count_) return false;
  engine_used_ = index;
  return true;
}

// Returns false every time, so a caller can set the text and leave in one statement. The UART
// calls set status_ themselves and do not come through here.
bool FirmwareDownloadEngine::fail(const char* text) {
  status_ = text;
  MessageBeep(MB_ICONHAND);
  return false;
}

// LoadAcbClose runs on each path, after a failed open as well, and before the status of the script
// is judged.
bool FirmwareDownloadEngine::run_script(const std::string& script) {
  LoadAcbOptions options{0, nullptr, script.c_str()};
  if (LoadAcbOpen(&options) != 0) {
    LoadAcbClose();
    return fail("ACB could not be opened");
  }
  DWORD done = 0;
  const AcbStatus status = LoadAcbExecute(0, nullptr, &done);
  LoadAcbClose();
  return status == 0 || fail("ACB execute error");
}

bool FirmwareDownloadEngine::OpenBoard() {
  char directory[MAX_PATH] = {};
  // A bare file name makes Windows look for the ini file in its own directory. A missing entry
  // leaves the folder empty.
  GetPrivateProfileStringA("Defaults", "Directory", "", directory, sizeof directory, "Zivra200.ini");
  const std::string folder = directory;
  // A backslash is added unless the folder ends in one: "C:\ACB" and "C:\ACB\" both give
  // "C:\ACB\FlashLoadCtl.scr".
  const std::string script = folder + (!folder.empty() && folder.back() == '\\' ? "" : "\\") + kScriptName;
  const std::string engine = EngineName(engine_used_);
  const std::string text = "DIR " + folder + "\r\nDIAG " + engine + " C\r\nOPEN " + engine +
                           "\r\nLOADOS\r\nSTARTOS\r\nLOADPRIM TIMER\r\nLOADPRIM CLOCK\r\nLOADPRIM UART LOG\r\n";
  HANDLE file = CreateFileA(script.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, 0);
  DWORD written = 0;
  // A short write counts as a failure, since half a script would leave the board partly loaded.
  const bool wrote = file != INVALID_HANDLE_VALUE &&
                     WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                     written == text.size();
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!wrote) return fail("Could not write SCR file");
  // The script comes before AcbOpen because it loads the OS and the UART primitive that the open
  // command further down depends on.
  if (!run_script(script)) return false;
  if (AcbOpen(engine.c_str(), &board_) != 0) return fail("Engine not found");
  board_open_ = true;
  BoardCommand open(kCmdOpen, 20, kOpenSeconds);
  // Ten words of two bytes fill the command's 20 bytes. The second one carries the parity: 7 when
  // parity_ is 1, otherwise 19.
  const WORD words[] = {1, static_cast<WORD>(parity_ == 1 ? 7 : 19), 7, 17, 0, kSpeedCode, 0, 255, 2, 0};
  for (size_t i = 0; i < std::size(words); ++i) open.put<WORD>(2 * i, words[i]);
  uart_open_ = true;
  if (!carried_out(open, board_)) uart_open_ = false;
  return uart_open_;
}

// The line goes first, as its close command needs the board still open. The flags make a second
// call do nothing, and they also let this clean up after an OpenBoard that opened the board but
// not the line.
void FirmwareDownloadEngine::CloseBoard() {
  if (uart_open_) {
    BoardCommand close(kCmdClose, 12, kCloseSeconds);
    close.put<WORD>(0, 1);
    close.execute(board_);
    uart_open_ = false;
  }
  if (board_open_) AcbClose(board_);
  board_open_ = false;
}

int FirmwareDownloadEngine::UartWrite(const uint8_t* bytes, size_t count, bool retries, bool echo) {
  // The board takes an even number of bytes: an odd count goes with a copy
  // of its last byte behind it, made here rather than read past the caller.
  std::vector<uint8_t> out(bytes, bytes + count);
  out.push_back(count % 2 != 0 ? out.back() : 0);
  const DWORD address = allocate(board_, static_cast<DWORD>(out.size()));
  if (address == 0) {
    status_ = "Memory allocate error.";
    return 1;
  }
  if (AcbWriteNByte(board_, out.data(), address, static_cast<DWORD>(out.size())) != 0) {
    release(board_, address);
    status_ = "Memory allocate error.";
    return 1;
  }
  BoardCommand write(kCmdWrite, 16, kWriteSeconds);
  write.put<WORD>(0, 1).put<WORD>(2, static_cast<WORD>(count)).put<DWORD>(4, address).put<WORD>(12, 1);
  int result = 0;
  for (int attempt = 1;; ++attempt) {
    write.execute(board_);
    // An ACK or NAK is itself an answer and gets none back, so waiting for one here would only run
    // into the timeout.
    if (count == 1 && (bytes[0] == kAck || bytes[0] == kNak)) break;
    // With echo asked for and parity 0, the acknowledgement is the two bytes 2 and 3; in the other
    // cases it is a single 0xFF.
    const bool two = echo && parity_ == 0;
    uint8_t ack[2] = {};
    const bool heard = UartRead(ack, two ? 2 : 1, kAckTimeout) == 0 &&
                       (two ? ack[0] == 2 && ack[1] == 3 : ack[0] == kAck);
    if (heard) break;
    MessageBeep(0xFFFFFFFF);
    MessageBeep(0xFFFFFFFF);
    // With retries the bytes go out at most four times with three waits of 2 seconds between;
    // without them one missed acknowledgement ends the call.
    if (!retries || attempt == kWriteAttempts) {
      status_ = "Write ACK timeout.";
      result = 1;
      break;
    }
    if (Wait(kRetrySeconds, true)) {
      result = 1;
      break;
    }
  }
  release(board_, address);
  return result;
}

int FirmwareDownloadEngine::UartRead(uint8_t* buffer, size_t count, DWORD timeout) {
  // Board memory is read in even amounts. For a count of 1, two bytes are allocated and read and
  // one is copied; for 4, five are allocated and four read. The caller's buffer changes only on
  // success.
  const size_t even = count + count % 2;
  const DWORD address = allocate(board_, static_cast<DWORD>(count + 1));
  if (address == 0) {
    status_ = "Memory allocate error.";
    return 1;
  }
  // The command must outlast the read it carries: a timeout of 100 gives it 10 seconds, 300 gives
  // 30, and anything under 10 still gets 1.
  BoardCommand read(kCmdRead, 12, std::max<DWORD>(1, timeout / 10));
  read.put<WORD>(0, 1).put<WORD>(2, static_cast<WORD>(count)).put<DWORD>(4, address).put<DWORD>(8, timeout);
  int result = 0;
  std::vector<uint8_t> in(even);
  if (!carried_out(read, board_)) {
    status_ = "ACB command failed.";
    result = 1;
  } else if (AcbReadNByte(board_, address, in.data(), static_cast<DWORD>(even)) != 0) {
    status_ = "Memory read error.";
    result = 1;
  } else {
    std::copy_n(in.begin(), count, buffer);  // never more than the caller's count
  }
  release(board_, address);
  return result;
}

int FirmwareDownloadEngine::Wait(DWORD seconds, bool pump) {
  const DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps to 0 in the middle of a wait.
  while (GetTickCount() - start < seconds * 1000) {
    if (stop_) return 1;
    if (pump) pump_messages();
    // Asked again because a handler run by the pump may have called Stop; this spares one more
    // sleep.
    if (stop_) return 1;
    Sleep(kWaitSliceMs);
  }
  return stop_ ? 1 : 0;
}

void FirmwareDownloadEngine::progress_step() {
  // The limit rounds each file down while the blocks round up. If a block holds N bytes, a file of
  // 2N + 44 adds 2 to the limit but takes 3 steps, so the count is held at the limit.
  if (count_ < limit_) ++count_;
  if (host_ != nullptr) host_->progress(limit_, count_);
  pump_messages();
}

}  // namespace flashctl
