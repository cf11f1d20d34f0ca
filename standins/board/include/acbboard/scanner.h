#pragma once
// A scanner behind the board: the scanner primitive's commands as a board
// OS stand-in serves them. Attach it to a StandInOs and it answers
//   157  the 96-byte scanner status (loader make id at byte 0, loader model
//        id at byte 14) and 567 the scanner's vendor and product texts
//        (blank-padded to 8 and 16 characters, at bytes 0 and 20);
//   148  reserve (answer word 0 when this call reserved it), 149 release,
//        150 abort, 151 reset (release, and the stale state is cleared);
//   143  the 136-byte scanner block and 144 its seven mode values (block
//        scanners);
//   158  the attribute classes: 1 value, 2 status, 3 capability, 5 set,
//        6 commit, 7 and 8 open the master and the slave side, 9 close,
//        10 and 11 minimum and maximum, 18 a data block into board memory
//        (the enhancement hardware's detected values answer as values).
// Every scanner answer carries the scanner's status pair (scanner status,
// detail word): 0 normally, paper out, paper jam or a stale connection
// (0x2xxx) as a test sets them. A busy scanner answers 0x3003101B.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "acbboard/board_os.h"

namespace acbboard {

// Board commands of the scanner primitive.
inline constexpr uint16_t kCmdScannerBlock = 143;
inline constexpr uint16_t kCmdScannerModes = 144;
inline constexpr uint16_t kCmdScannerReserve = 148;
inline constexpr uint16_t kCmdScannerRelease = 149;
inline constexpr uint16_t kCmdScannerAbort = 150;
inline constexpr uint16_t kCmdScannerReset = 151;
inline constexpr uint16_t kCmdScannerStatus = 157;
inline constexpr uint16_t kCmdScannerAttribute = 158;
inline constexpr uint16_t kCmdScannerDetect = 567;
// Vendor commands the board passes to the scanner unchanged: the device
// number (16 bits), two zero bytes, the command (80 bytes, zero-filled), its
// length (16 bits) and two zero bytes; the answer's 84 bytes start with the
// scanner's reply.
inline constexpr uint16_t kCmdScannerVendor = 152;

// Statuses of its answers.
inline constexpr uint32_t kScannerBusy = 0x3003101B;
inline constexpr uint32_t kScannerPaperOut = 0x3003100D;
inline constexpr uint32_t kScannerJam = 0x3003100E;
inline constexpr uint32_t kScannerStale = 0x2103;           // status & 0xF000 == 0x2000: reopen it
inline constexpr uint32_t kScannerNoAttribute = 0x30031003; // an item or class it does not have
inline constexpr uint32_t kScannerNotOpen = 0x30031004;     // a handle it did not give out
inline constexpr uint32_t kNoScanner = 0x30031024;          // nothing on the board's scanner cable
inline constexpr uint32_t kScannerNotReady = 0x30031023;    // the scanner runs its boot loader

inline constexpr size_t kScannerBlockBytes = 136;
inline constexpr size_t kScannerStatusBytes = 96;

// One attribute: its value, capability and range.
struct ScannerItem {
  uint32_t value = 0;
  uint32_t capability = 0;
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  std::vector<uint8_t> block;  // a data-block attribute's bytes
};

// An item's value, its capability when `capable` is set and its limits
// when `ranged` is, as a slot key sets them.
struct ItemSetting {
  uint32_t value = 0;
  bool capable = false;
  uint32_t capability = 0;
  bool ranged = false;
  uint32_t minimum = 0;
  uint32_t maximum = 0;
};

// What kind of scanner and which make-specific roads it has.
enum class ScannerKind { kAttribute, kBlock };
enum class ScannerRoad { kPlain, kFujitsu, kKodak, kRicoh, kDunmore, kPanasonic };

struct ScannerProfile {
  ScannerKind kind = ScannerKind::kAttribute;
  ScannerRoad road = ScannerRoad::kPlain;
  uint16_t loader_make = 0;   // the database's TypeId
  uint16_t loader_model = 0;  // the database's ModelId
  std::string make_text;      // the database's Type
  std::string model_text;     // the database's Model
  // What the scanner says it is when asked (567): its vendor and product
  // texts; empty ones read as the database's Type and Model.
  std::string vendor_text;
  std::string product_text;
  bool back_side = false;     // a second handle for the back side (attribute 17 bit 0)
  // Items 3 and 4 (the page's pixels) follow a set of the resolution (1),
  // paper size (2) or direction (7) for the sizes the scanner knows (a
  // slot's ScannerMeasures=1); otherwise they keep what was set.
  bool measures_paper = false;
  // The enhancement hardware of boards 11 and 12 (a slot's
  // ScannerEnhancement=1): items 300 to 357 with their capabilities and
  // ranges; its detected values (class 18) brightness 324, contrast 325,
  // fold 334 and raw skew 326 (-32768: none), its version text 336 (48
  // bytes) and serial number 338 (24 bytes).
  bool enhancement = false;
  // Items set after the make's own (a slot's ScannerItems key).
  std::map<uint16_t, ItemSetting> items;
};

// The items of a ScannerItems key: "item=value", "item=value/capability"
// or "item=value/capability/minimum/maximum" separated by ";" or ",",
// numbers in C notation ("16=0/0x5;15=7;61=0/40/1/8"); an item without a
// capability keeps the one it has, one without limits its limits. False
// (nothing taken) for a part that is not of that form.
bool parse_scanner_items(const std::string& text, std::map<uint16_t, ItemSetting>* items);

// The profile of a make and model of a scanner database file (INI form:
// the section whose BasaltMake and BasaltModel match, without regard to
// case). The road follows the Type: FUJITSU, KODAK (type word 10), RICOH,
// DUNMORE (type word 1), PANASONIC (type word 9, item 380 capable). The vendor and
// product texts are those the scanners of that make give for the model
// (a Fujitsu "3096G" says "M3096G", a Kodak "900" "IL Scanner 900", a Xerox
// "620" "DocuImage620S"). False when the file has no such section.
bool profile_from_database(const std::string& file, const std::string& make, const std::string& model,
                           ScannerKind kind, ScannerProfile* profile);

// The make code (TypeId) of the database's scanner whose ModelId is `model`,
// one of make `preferred` when the file has several. False when none has it.
bool make_of_model(const std::string& file, uint16_t model, uint16_t preferred, uint16_t* make);

// The board OS stand-in of a bus slot with the scanner its keys name behind
// it: Scanner (attribute or block), ScannerMake, ScannerModel,
// ScannerDatabase (a native path), ScannerBackSide=1, ScannerEnhancement=1
// (the enhancement hardware), ScannerItems (items
// set after the make's, parse_scanner_items), ScannerMeasures=1 (the page
// size follows the paper size), and the feeder's
// ScannerPages (a folder, PageStack::add_folder_with_backs),
// ScannerJamSheet (the sheet, from 1, that jams mid-page), ScannerPace
// (sheets a minute) and ScannerStallSheet (the sheet, from 1, from which
// the scanner delivers nothing), ScannerReserveRefusals and
// ScannerReserveStatus (the first N reservations refused with that board
// status, refuse_reservations); with Primitives=1
// it serves the standard primitives. Without a Scanner key the board has no
// scanner, and asked for one (157, 567, 148, 152, 158, and the scanner
// primitive's open, 140) it answers "no scanner found" (0x30031024). A
// Scanner key whose make and model the database does not hold is said on
// the standard error, and the board has no scanner.
std::shared_ptr<StandInOs> slot_os(Board& board, const std::map<std::string, std::string>& keys);

class ScannerStandIn;
class ScannerFirmware;
// The scanner behind the OS of a slot (slot_os), null when it has none.
ScannerStandIn* slot_scanner(StandInOs& os);

// One class-158 call as the scanner received it.
struct AttributeCall {
  uint32_t handle;
  uint16_t op;
  uint16_t item;
  uint32_t value;
  bool operator==(const AttributeCall&) const = default;
};

// One vendor command (152) as the scanner received it.
struct VendorCommand {
  uint16_t device;
  std::vector<uint8_t> bytes;
  bool operator==(const VendorCommand&) const = default;
};

class ScannerStandIn {
 public:
  explicit ScannerStandIn(const ScannerProfile& profile);
  // Gives the scanner commands back to the OS it serves, which must outlive
  // it (as the board's tasks do theirs).
  ~ScannerStandIn();
  ScannerStandIn(const ScannerStandIn&) = delete;
  ScannerStandIn& operator=(const ScannerStandIn&) = delete;

  // Serves the scanner commands on that OS of that board (one OS at a time).
  void attach(Board& board, StandInOs& os);

  // Faults. The next `answers` scanner commands answer busy and do nothing;
  // a stuck scanner answers busy for ever.
  // The make and model codes the scanner status (157) reports: the
  // profile's until the firmware of another model is loaded.
  void set_firmware(uint16_t make, uint16_t model);
  void set_busy(int answers);
  void set_stuck(bool stuck);
  void set_paper_out(bool on);
  void set_jam(bool on);
  // The connection is stale until the scanner is reset (151) or its
  // handles are closed and opened again.
  void set_needs_reopen(bool on);
  // The next `count` reservations (148) are refused with that board status
  // and reserve nothing.
  void refuse_reservations(int count, uint32_t board_status);
  // While that firmware is not whole (scanner_firmware.h) every scanner
  // command answers "not ready" (0x30031023) and does nothing.
  void follow_firmware(std::shared_ptr<ScannerFirmware> firmware);

  // The items as the scanner keeps them; tests may change them.
  ScannerItem item(uint16_t number);
  void set_item(uint16_t number, const ScannerItem& item);
  void remove_item(uint16_t number);
  std::vector<uint8_t> block();
  void set_block(const std::vector<uint8_t>& block);

  // What the scanner received.
  std::vector<AttributeCall> attribute_calls();
  std::vector<std::vector<uint32_t>> mode_writes();  // the seven values of each 144
  std::vector<uint16_t> commands();                 // every scanner command, busy answers included
  std::vector<VendorCommand> vendor_commands();
  // What the scanner replies to every vendor command (at most 84 bytes);
  // by default four bytes: the reply's length and "N", the short good reply
  // that option pages are checked for.
  void set_vendor_answer(std::vector<uint8_t> answer);
  bool reserved();
  int commits();

 private:
  std::optional<OsAnswer> serve(const OsCommand& command);
  OsAnswer status(uint32_t board_status) const;
  OsAnswer identification() const;
  OsAnswer reserve(const OsCommand& command);
  OsAnswer block_read();
  OsAnswer modes_write(const OsCommand& command);
  OsAnswer attribute(const OsCommand& command);
  OsAnswer vendor(const OsCommand& command);
  OsAnswer attribute_on_item(uint16_t op, uint16_t item, uint32_t value);
  uint32_t scanner_status() const;
  void fill_items();
  void add_enhancement();
  void measure_paper();

  ScannerProfile profile_;
  Board* board_ = nullptr;
  StandInOs* os_ = nullptr;
  std::mutex mutex_;
  std::map<uint16_t, ScannerItem> items_;
  std::vector<uint8_t> block_;
  std::vector<AttributeCall> calls_;
  std::vector<std::vector<uint32_t>> mode_writes_;
  std::vector<uint16_t> commands_;
  std::vector<VendorCommand> vendor_commands_;
  std::vector<uint8_t> vendor_answer_{4, 'N', 0, 0};
  int busy_ = 0;
  int refusals_ = 0;
  uint32_t refusal_status_ = 0;
  bool stuck_ = false;
  bool paper_out_ = false;
  bool jam_ = false;
  bool stale_ = false;
  bool reserved_ = false;
  uint16_t firmware_make_ = 0;
  uint16_t firmware_model_ = 0;
  uint32_t open_handles_ = 0;  // bit 1 master, bit 2 back side
  int commits_ = 0;
  std::shared_ptr<ScannerFirmware> firmware_;
};

}  // namespace acbboard
