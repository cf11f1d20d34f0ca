#pragma once
// The firmware download engine: loads the board with its OS and serial-line
// primitive through a board script, opens the board's serial line (UART) to
// the scanner, asks the scanner for its model and firmware version, and
// sends up to four firmware files to the scanner's loader, packet by packet
// through board memory (include/firmware/loader_packets.h).
//
// Every operation answers true/false (the UART calls 0/1) and leaves the
// text of a failure in the status text; none throws. Waits and the block
// loop pump the thread's messages, so the host's timers and buttons run
// during a send; a Stop from there ends it at the next wait or block.

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace flashctl {

// The file slots of a send, in the order they are sent.
enum Slot { kFirmwareSlot, kFrontEnd1Slot, kFrontEnd2Slot, kFrontEnd3Slot, kSlotCount };

// What the engine tells its host as a send goes on.
class EngineHost {
 public:
  virtual ~EngineHost() = default;
  virtual void progress(LONG limit, LONG count) = 0;
};

inline constexpr size_t kEngineSlots = 4;
inline constexpr char kNoModel[] = "error";
inline constexpr char kNoVersion[] = "not available";

class FirmwareDownloadEngine {
 public:
  // `parity` 1 opens the line with odd parity, anything else even.
  FirmwareDownloadEngine(EngineHost* host, LONG parity);
  FirmwareDownloadEngine(const FirmwareDownloadEngine&) = delete;
  FirmwareDownloadEngine& operator=(const FirmwareDownloadEngine&) = delete;

  // The engines of the board configuration strings (index 0 to 3, up to the
  // first failing or empty one); run when the engine is made.
  void ReadEngines();
  int EngineCount() const { return engine_count_; }
  // An engine's name; empty outside 0 to count - 1.
  std::string EngineName(int index) const;
  // The engine OpenBoard uses (0 unless chosen); false outside the count.
  bool UseEngine(int index);

  // Writes and runs the board script, opens the board and the serial line.
  bool OpenBoard();
  // Closes the line when open, then the board.
  void CloseBoard();
  bool BoardOpen() const { return board_open_; }
  bool UartOpen() const { return uart_open_; }

  void SetFile(Slot slot, bool send, const std::string& path);
  // Checks every selected file, then sends them in slot order.
  bool SendAll();
  // Asks the scanner for its model and version (long form, then short).
  bool Inquire();
  void Stop() { stop_ = true; }
  bool Sending() const { return sending_; }

  const std::string& StatusText() const { return status_; }
  // Inquire first when no inquiry succeeded yet.
  const std::string& ModelText();
  const std::string& VersionText();

  // 0 on success, 1 on failure (status text set).
  int UartWrite(const uint8_t* bytes, size_t count, bool retries, bool echo);
  int UartRead(uint8_t* buffer, size_t count, DWORD timeout);
  // 1 when stopped, 0 when the seconds passed.
  int Wait(DWORD seconds, bool pump);

 private:
  struct Board;
  bool run_script(const std::string& script);
  bool fail(const char* text);
  bool check_files(LONG* limit);
  bool send_file(Slot slot);
  bool send_header(uint8_t kind, uint32_t length);
  bool send_blocks(const std::vector<uint8_t>& file);
  int send_block(const uint8_t* packet, size_t length, uint16_t number, bool last);
  bool answer(bool ack);
  void progress_step();
  bool inquire_form(bool short_form);

  EngineHost* host_;
  LONG parity_;
  std::string model_ = kNoModel;
  std::string version_ = kNoVersion;
  bool inquired_ = false;
  std::string status_;
  std::array<std::string, kEngineSlots> engines_;
  int engine_count_ = 0;
  int engine_used_ = 0;
  DWORD board_ = 0;
  bool board_open_ = false;
  bool uart_open_ = false;
  bool stop_ = false;
  bool sending_ = false;
  std::array<bool, kSlotCount> send_{};
  std::array<std::string, kSlotCount> paths_;
  std::array<std::vector<uint8_t>, kSlotCount> files_;
  LONG limit_ = 0, count_ = 0;
};

}  // namespace flashctl
