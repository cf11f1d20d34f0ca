#pragma once
// The board's serial line (the UART primitive) and the scanner on its far
// end. Board commands of class 346, served while the UART primitive is open
// (its object loaded by "LOADPRIM UART", opened at its own base):
//   118 open: ten 16-bit words; the second is the parity setting, 7 odd,
//       19 even; the others are kept as given
//   119 write: 1, byte count (16 bits), board address (32 bits), 0, 0, 1, 0:
//       the bytes at that address go out on the line
//   120 read: 1, byte count (16 bits), board address (32 bits), time-out
//       (32 bits, in 10 ms): the next bytes that came in are put at that
//       address; when fewer came, the line waits the time-out on the
//       platform clock, puts what there is and answers kUartTimeout
//   121 close: six 16-bit words
// Commands 120 and 121 share their numbers with primitives loaded at a base
// of 120 (the timer of the example driver database): while the line is not
// open, or for a block that is not the UART's shape, the handler that
// served the number before the line was attached answers.
//
// The scanner speaks the firmware loader's protocol (include/firmware/
// loader_packets.h) over the line: a packet's first byte is its length; once
// all its bytes came, the scanner acknowledges it with 0xFF (an inquiry on
// an even-parity line with the two bytes {2, 3}) and then sends its reply,
// which the loader of its ScannerFirmware gives. After a reply a single 0xFF
// (ACK) or 0x82 (NAK) from the host is taken as such. A line opened with
// the other parity than the scanner's gets no answer at all, nor does a
// line without a scanner; a power loss in the middle of a flash leaves the
// packet without acknowledgement or reply.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "acbboard/board_os.h"

namespace acbboard {

class ScannerFirmware;

inline constexpr uint16_t kCmdUartOpen = 118;
inline constexpr uint16_t kCmdUartWrite = 119;
inline constexpr uint16_t kCmdUartRead = 120;
inline constexpr uint16_t kCmdUartClose = 121;
// The base the example driver database loads the UART primitive at.
inline constexpr uint16_t kUartPrimitive = 220;
inline constexpr uint16_t kParityOdd = 7;
inline constexpr uint16_t kParityEven = 19;
// A read that did not get all of its bytes in its time-out.
inline constexpr uint32_t kUartTimeout = 0x30761001;
// A write or read whose count is 0, over 4096, or whose buffer is not board
// memory handed out.
inline constexpr uint32_t kUartBadBuffer = 0x30761002;
inline constexpr uint32_t kUartNotOpen = 0x30761003;

enum class SerialParity { kOdd, kEven };

class UartStandIn {
 public:
  // The scanner on the line (null: nothing answers) and its parity.
  UartStandIn(std::shared_ptr<ScannerFirmware> scanner, SerialParity parity);
  // Gives the numbers back to the handlers that served them before.
  ~UartStandIn();
  UartStandIn(const UartStandIn&) = delete;
  UartStandIn& operator=(const UartStandIn&) = delete;

  // Serves 118 to 121 on that OS of that board while `primitive_open` says
  // the UART primitive is open (always, without it). The OS keeps the line
  // alive when `owner` is given.
  void attach(Board& board, StandInOs& os, std::function<bool()> primitive_open = {},
              std::shared_ptr<UartStandIn> owner = nullptr);

  // Another scanner (null: none) at the far end of the line.
  void set_scanner(std::shared_ptr<ScannerFirmware> scanner, SerialParity parity);
  // Line noise: after `skip` more replies come through whole, the next
  // `count` replies reach the host with their status byte garbled (0x82).
  void garble_replies(size_t skip, size_t count);

  bool is_open();
  // The ten words of the last open.
  std::vector<uint16_t> open_words();
  // Each write the host made, as its bytes.
  std::vector<std::vector<uint8_t>> writes();

 private:
  std::optional<OsAnswer> serve(const OsCommand& command);
  OsAnswer open(const OsCommand& command);
  OsAnswer write(const OsCommand& command);
  OsAnswer read(const OsCommand& command);
  void hear(uint8_t byte);
  void packet_complete();

  std::shared_ptr<ScannerFirmware> scanner_;
  SerialParity parity_;
  Board* board_ = nullptr;
  StandInOs* os_ = nullptr;
  bool owned_ = false;
  std::function<bool()> primitive_open_;
  std::map<uint16_t, StandInOs::Handler> before_;
  std::mutex mutex_;
  bool open_ = false;
  std::vector<uint16_t> open_words_;
  std::vector<std::vector<uint8_t>> writes_;
  std::vector<uint8_t> packet_;       // the packet coming in
  bool awaiting_answer_ = false;      // a reply went out: ACK or NAK may come
  std::deque<uint8_t> to_host_;
  size_t garble_skip_ = 0, garble_count_ = 0;
};

// The scanner's parity a slot's ScannerSerialParity key names ("odd" or
// "even", any case); nothing for any other value.
std::optional<SerialParity> serial_parity_from(const std::string& text);

}  // namespace acbboard
