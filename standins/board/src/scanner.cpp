// The scanner stand-in: its items, its block, and the commands it serves.

#include "acbboard/scanner.h"

#include "acbboard/scanner_firmware.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace acbboard {
namespace {

// The commands the scanner serves.
constexpr uint16_t kScannerCommands[] = {kCmdScannerBlock,   kCmdScannerModes, kCmdScannerReserve,
                                         kCmdScannerRelease, kCmdScannerAbort, kCmdScannerReset,
                                         kCmdScannerStatus,  kCmdScannerAttribute, kCmdScannerDetect,
                                         kCmdScannerVendor};
// attach registers one handler for each row. A command added here also needs its own case in
// serve, whose default branch treats the code as an attribute command.
static_assert(std::size(kScannerCommands) == 10);

// Attribute operations (classes of command 158).
enum : uint16_t {
  // The operation is the low half of the attribute command's second word. A number without a case
  // in attribute_on_item ends as kScannerNoAttribute.
  kOpValue = 1, kOpStatus = 2, kOpCapability = 3, kOpSet = 5, kOpCommit = 6, kOpOpenMaster = 7,
  kOpOpenSlave = 8, kOpClose = 9, kOpMinimum = 10, kOpMaximum = 11, kOpReadBlock = 18
};

// Handles double as bit positions in open_handles_, so they must differ and stay below 32. With
// both sides open the mask is 1<<1 | 1<<2 = 6.
constexpr uint32_t kMasterHandle = 1;
constexpr uint32_t kBackHandle = 2;
constexpr uint16_t kPause = 103;
constexpr uint16_t kBlockItem = 177;
constexpr size_t kBlockItemBytes = 48;
constexpr size_t kVendorChars = 8;
// This and kVendorChars are the least lengths the texts are padded to, not limits; identification
// lets up to 19 characters through.
constexpr size_t kProductChars = 16;

// Where the block keeps the items it shares with the attributes: item,
// offset of the value, its width, offset of the capability (0: none).
struct BlockField {
  uint16_t item;
  uint16_t value_offset;
  uint8_t width;
  uint16_t capability_offset;
};
// Item 16 has width 0, so its value is not stored and only its capability goes in, as two bytes at
// 126. The gaps at 2 to 13 and 16 to 27 hold the make and model texts, and 28 to 35 the status
// pair.
constexpr BlockField kBlockFields[] = {
    {14, 0, 2, 0},   {15, 14, 2, 0},  {3, 36, 2, 0},   {4, 38, 2, 0},   {1, 40, 4, 68},  {2, 44, 4, 72},
    {5, 48, 2, 76},  {6, 50, 2, 78},  {7, 52, 2, 80},  {8, 54, 2, 82},  {9, 56, 2, 84},  {10, 58, 2, 86},
    {11, 60, 4, 88}, {12, 64, 2, 92}, {13, 66, 2, 94}, {16, 0, 0, 126},
};
static_assert(std::size(kBlockFields) == 16);
// The vendor command's request and answer.
constexpr size_t kVendorRequestBytes = 88;
// The command's room runs from 4 to 84, exactly up to the length word, so 80 bytes is the most a
// request can carry.
constexpr size_t kVendorCommandOffset = 4;
constexpr size_t kVendorCommandBytes = 80;
constexpr size_t kVendorLengthOffset = 84;
constexpr size_t kVendorAnswerBytes = 84;
// The seven values of command 144 are the block from the resolution on.
constexpr size_t kModesOffset = 40;
// Seven values of four bytes cover offsets 40 to 67. Narrow fields share a value: the third one,
// at 48, holds item 5 in its low half and item 6 in its high half.
constexpr size_t kModesBytes = 28;
// Where the answer's status pair falls inside the block.
constexpr size_t kBlockStatusOffset = 28;

// Stores the low bytes of the value, counting on a little-endian host. The width may be 4 at most,
// the size of the value copied from; a vector that is too short grows, with zeros in any gap.
void put(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, size_t width) {
  if (bytes.size() < offset + width) bytes.resize(offset + width);
  std::memcpy(bytes.data() + offset, &value, width);
}
// A field that does not lie wholly inside the bytes reads as 0, so callers that must tell a short
// request from a zero check the size themselves.
uint32_t get(const std::vector<uint8_t>& bytes, size_t offset, size_t width) {
  uint32_t v = 0;
  if (offset + width <= bytes.size()) std::memcpy(&v, bytes.data() + offset, width);
  return v;
}

// The item's initialisers are value, capability, minimum, maximum and block. {100, 1, 25, 800, {}}
// is a value of 100 with capability 1 and a range of 25 to 800.
struct ItemRow {
  uint16_t number;
  ScannerItem item;
};

// What every scanner has.
const ItemRow kCommonItems[] = {
    {1, {0x20, 0x3F, 0, 0, {}}},       // resolution code (300) and the codes it can do
    {2, {0x1, 0xFFFF, 0, 0, {}}},      // paper size bit
    {3, {2550, 0, 0, 0, {}}},          // page width and height in pixels
    {4, {3300, 0, 0, 0, {}}},
    {5, {1, 0x7, 0, 0, {}}},           // source
    {6, {1, 0x3, 0, 0, {}}},           // destination
    {7, {1, 0x5, 0, 0, {}}},           // direction
    {8, {0x10, 0x3FF, 0, 0, {}}},      // density
    {9, {0x10, 0x3FF, 0, 0, {}}},      // contrast
    {10, {0, 0x7, 0, 0, {}}},          // data type
    {11, {0x4, 0x84C, 0, 0, {}}},      // function flags: scan modes 0x4, 0x8, 0x800, both sides 0x40
    {12, {0, 0x3, 0, 0, {}}},
    {13, {0, 0x3, 0, 0, {}}},
    {14, {2, 0, 0, 0, {}}},            // scanner type word
    {15, {1, 0, 0, 0, {}}},            // scanner kind word
    {16, {0, 0x1, 0, 0, {}}},          // board functions
};

// What an attribute scanner has besides.
const ItemRow kAttributeItems[] = {
    {18, {0, 0xFF, 0, 0, {}}},   {20, {0, 1, 0, 0, {}}},       {21, {0, 0x4, 0, 0, {}}},
    {22, {0, 0x4, 0, 0, {}}},    {23, {0, 0x4, 0, 0, {}}},     {24, {0, 0x4, 0, 0, {}}},
    {25, {0, 0x4, 0, 0, {}}},    {26, {0, 0x4, 0, 0, {}}},     {41, {0, 0xFFFF, 0, 0, {}}},
    {60, {0, 1, 0, 0, {}}},      {61, {0, 40, 1, 40, {}}},     {62, {1, 3, 1, 3, {}}},
    {63, {0, 0xF, 0, 0, {}}},    {64, {0, 0xFFFF, 0, 2000, {}}}, {65, {0, 0xFFFF, 0, 2000, {}}},
    {100, {0, 0x4, 0, 0, {}}},   {110, {0, 0xFFFF, 0, 0, {}}}, {111, {0, 0xFFFF, 0, 0, {}}},
    {112, {0, 0xFFFF, 0, 0, {}}}, {113, {0, 0xFFFF, 0, 0, {}}}, {120, {0, 0xF, 0, 0, {}}},
    {176, {0, 0xFFFF, 0, 0, {}}}, {182, {0, 1, 0, 0, {}}},     {183, {0, 1, 0, 0, {}}},
    {200, {0, 1, 0, 0, {}}},
    {201, {6, 0, 1, 9, {}}},     {202, {1, 0, 0, 999999, {}}}, {203, {1, 0x7, 0, 0, {}}},
    {204, {1, 0, 1, 100, {}}},   {205, {1, 0, 1, 100, {}}},    {206, {1, 0x7, 0, 0, {}}},
    {207, {0, 0, 0, 999999, {}}}, {208, {0, 0, 0, 100, {}}},   {209, {0, 1, 0, 0, {}}},
    {210, {0, 0x3F, 0, 0, {}}},  {211, {0, 0x3F, 0, 0, {}}},   {212, {0, 1, 0, 0, {}}},
    {350, {1, 0x7, 0, 0, {}}},   {351, {1, 0xC, 0, 0, {}}},    {352, {1, 0x4, 0, 0, {}}},
    {362, {0, 1, 0, 0, {}}},     {363, {0, 1, 0, 0, {}}},      {364, {0, 1, 0, 0, {}}},
    {365, {0, 0x3, 0, 0, {}}},   {366, {0, 1, 0, 0, {}}},      {367, {0, 1, 0, 0, {}}},
    {368, {0, 1, 0, 0, {}}},     {369, {0, 0x3, 0, 0, {}}},    {370, {0, 0xF, 0, 0, {}}},
    {371, {0, 1, 0, 0, {}}},     {372, {0, 1, 0, 0, {}}},      {373, {0, 0x7, 0, 0, {}}},
    {374, {0, 1, 0, 0, {}}},     {375, {0, 1, 0, 0, {}}},      {376, {0, 0x3F, 0, 0, {}}},
    {377, {0, 0, 0, 0, {}}},     {378, {0, 0x3F, 0, 0, {}}},   {379, {0, 0x7, 0, 0, {}}},
    {380, {0, 0, 0, 0, {}}},
};
// Item 377 has no capability: the host marks G4 pages of a scanner with one
// as coded first bit on top, while the pages of this board come coded in the
// board's own bit order.

// The image-processing option of Fujitsu scanners: items 129 to 157.
constexpr uint16_t kFujitsuFirst = 129;
// The last number is included: fill_items makes 29 items from this range.
constexpr uint16_t kFujitsuLast = 157;

// The Kodak image processing: items 170 to 181.
const ItemRow kKodakItems[] = {
    {170, {0, 1, 0, 0, {}}},   {171, {0, 0xFF, 1, 10, {}}}, {172, {0, 0x7, 0, 0, {}}},
    {173, {0, 0xFF, 0, 0, {}}}, {174, {0, 0xF, 0, 0, {}}},
    {kBlockItem, {0, 1, 0, 0, std::vector<uint8_t>(kBlockItemBytes, 0)}},
    {178, {1, 1, 0, 0, {}}},    {181, {0, 1, 0, 0, {}}},
};

// The enhancement hardware: switches with their capability, levels with
// their ranges, the detected values and the two texts.
constexpr uint32_t kNoSkew = 0xFFFF8000;  // -32768
// Signed values are held as 32-bit two's complement: the minimum of item 312, 0xFFFFFFFD, is -3,
// giving a range of -3 to 3.
const ItemRow kEnhancementItems[] = {
    {300, {0, 1, 0, 0, {}}},     {302, {0, 1, 0, 0, {}}},       {303, {0, 1, 0, 0, {}}},
    {304, {0, 1, 0, 0, {}}},     {306, {0, 1, 0, 0, {}}},       {307, {25, 0, 0, 100, {}}},
    {308, {0, 1, 0, 0, {}}},     {310, {50, 0, 0, 100, {}}},    {311, {50, 0, 0, 100, {}}},
    {312, {0, 0, 0xFFFFFFFD, 3, {}}}, {313, {50, 0, 0, 100, {}}}, {314, {50, 0, 0, 100, {}}},
    {315, {0, 0, 0, 0, {}}},     {316, {100, 0, 0, 100, {}}},   {317, {100, 0, 0, 100, {}}},
    {318, {0, 1, 0, 0, {}}},     {319, {0, 1, 0, 0, {}}},       {320, {100, 0, 0, 100, {}}},
    {321, {100, 0, 0, 100, {}}}, {322, {0, 1, 0, 0, {}}},       {323, {0, 1, 0, 0, {}}},
    {324, {128, 0, 0, 255, {}}}, {325, {128, 0, 0, 255, {}}},   {326, {kNoSkew, 0, 0, 0, {}}},
    {327, {0, 0x3, 0, 0, {}}},   {329, {0, 1, 0, 0, {}}},       {330, {0, 1, 0, 0, {}}},
    {331, {0, 1, 0, 0, {}}},     {332, {0, 1, 0, 0, {}}},       {333, {0, 0, 0, 100, {}}},
    {334, {0, 0, 0, 0, {}}},     {353, {0, 1, 0, 0, {}}},       {354, {0, 0, 0, 100, {}}},
    {355, {0, 1, 0, 0, {}}},     {356, {100, 0, 0, 200, {}}},   {357, {1, 1, 0, 0, {}}},
};
constexpr char kEnhancementVersion[] = "WREN 2.10";
constexpr char kEnhancementSerial[] = "SN 0042-1187";
constexpr size_t kVersionBytes = 48;
constexpr size_t kSerialBytes = 24;
// The scanner's own zoom, which the hardware's apply also sends.
const ItemRow kZoomItems[] = {
    {153, {0, 1, 0, 0, {}}}, {154, {100, 1, 25, 800, {}}}, {155, {0, 1, 0, 0, {}}}, {156, {100, 1, 25, 800, {}}},
};

// The enhancement hardware's detected values, which a data read answers as
// values (every other data item is a block).
bool detected_value(uint16_t item) { return item == 324 || item == 325 || item == 326 || item == 334; }

// The block has exactly the asked size, because block reads and sets move entry.block.size()
// bytes. The 9 characters of the version text leave 39 zero bytes of 48; a text as long as the
// block would have no closing zero.
std::vector<uint8_t> text_block(const char* text, size_t bytes) {
  std::vector<uint8_t> block(bytes, 0);
  std::memcpy(block.data(), text, std::min(std::strlen(text), bytes));
  return block;
}

// The sizes a measuring scanner knows: size bit, width and height in
// hundredths of an inch.
struct PaperRow {
  uint32_t size;
  uint32_t width;
  uint32_t height;
};
constexpr PaperRow kPapers[] = {
    {0x8, 1169, 1654},    {0x10, 827, 1169},   {0x20, 583, 827},     {0x2000, 693, 984},  {0x80, 850, 1100},
    {0x8000, 850, 1400},  {0x20000, 350, 600}, {0x40000, 275, 600},  {0x80000, 350, 850}, {0x400000, 1200, 1400},
    {0x2000000, 200, 200},
};

// A code is a single bit, and its position picks the row: 0x20 is bit 5, so 300. Zero, several
// bits at once or a bit past the eighth give 300 as well.
uint32_t dpi_of(uint32_t code) {
  constexpr uint32_t kDpis[] = {75, 100, 150, 200, 240, 300, 400, 600};
  for (size_t bit = 0; bit < std::size(kDpis); ++bit) {
    if (code == (1u << bit)) return kDpis[bit];
  }
  return 300;
}

}  // namespace

// Derives items 3 and 4 from the size, resolution and direction items. Size 0x80 with code 0x20
// gives 850 * 300 / 100 = 2550 by 3300 pixels; direction 2 swaps the two. A size without a row
// leaves the last width and height standing. The caller holds mutex_.
void ScannerStandIn::measure_paper() {
  for (const PaperRow& row : kPapers) {
    if (row.size != items_[2].value) continue;
    const uint32_t dpi = dpi_of(items_[1].value);
    const bool across = items_[7].value == 2;
    // Multiplying first keeps the hundredths: 850 * 75 / 100 is 637, with the half pixel cut off,
    // where dividing 75 by 100 first would give 0.
    items_[3].value = (across ? row.height : row.width) * dpi / 100;
    items_[4].value = (across ? row.width : row.height) * dpi / 100;
  }
}

ScannerStandIn::ScannerStandIn(const ScannerProfile& profile)
    : profile_(profile), firmware_make_(profile.loader_make), firmware_model_(profile.loader_model) {
  fill_items();
}

void ScannerStandIn::set_firmware(uint16_t make, uint16_t model) {
  std::lock_guard<std::mutex> lock(mutex_);
  firmware_make_ = make;
  firmware_model_ = model;
}

// The order matters, since later steps overwrite earlier ones: common items, attribute items, the
// road's changes, the enhancement items, then the profile's own. The block is built last so that
// it starts out equal to the finished items.
void ScannerStandIn::fill_items() {
  for (const ItemRow& row : kCommonItems) items_[row.number] = row.item;
  if (profile_.kind == ScannerKind::kAttribute) {
    for (const ItemRow& row : kAttributeItems) items_[row.number] = row.item;
    items_[17] = {0, profile_.back_side ? 1u : 0u, 0, 0, {}};
  }
  if (profile_.back_side) items_[11].capability |= 0x40;
  switch (profile_.road) {
    case ScannerRoad::kFujitsu:
      items_[14].value = 0;
      items_[16].capability |= 0x4;
      if (profile_.kind == ScannerKind::kAttribute) {
        // This replaces whole items, so the wider capabilities and the zoom ranges have to be set
        // after it.
        for (uint16_t n = kFujitsuFirst; n <= kFujitsuLast; ++n) items_[n] = {0, 1, 0, 0, {}};
        items_[131].capability = items_[141].capability = items_[151].capability = 0xFF;
        // The zoom percentages, 25 to 800.
        for (uint16_t n : {154, 156}) items_[n] = {100, 1, 25, 800, {}};
      }
      break;
    case ScannerRoad::kKodak:
      items_[14].value = 10;
      if (profile_.kind == ScannerKind::kAttribute) {
        for (const ItemRow& row : kKodakItems) items_[row.number] = row.item;
      }
      break;
    case ScannerRoad::kRicoh:
      items_[14].value = 3;
      items_[15].value = 1;
      break;
    case ScannerRoad::kDunmore:
      items_[14].value = 1;
      break;
    case ScannerRoad::kPanasonic:
      items_[14].value = 9;
      items_[380] = {0, 1, 0, 0, {}};
      break;
    case ScannerRoad::kPlain:
      break;
  }
  if (profile_.kind == ScannerKind::kAttribute && profile_.enhancement) add_enhancement();
  // The profile always replaces the value, but the capability and the range only when it marks
  // them as given; otherwise the built-in ones stay. A number not in the table yet gets a new
  // item.
  for (const auto& [number, item] : profile_.items) {
    ScannerItem& kept = items_[number];
    kept.value = item.value;
    if (item.capable) kept.capability = item.capability;
    if (item.ranged) {
      kept.minimum = item.minimum;
      kept.maximum = item.maximum;
    }
  }
  block_.assign(kScannerBlockBytes, 0);
  // After this the block and the item table are separate copies: modes_write changes only block_,
  // and an attribute set changes only items_.
  for (const BlockField& field : kBlockFields) {
    const ScannerItem& item = items_[field.item];
    if (field.width != 0) put(block_, field.value_offset, item.value, field.width);
    // Item 16 has no value width to borrow, so its capability takes two bytes.
    if (field.capability_offset != 0) put(block_, field.capability_offset, item.capability, field.width ? field.width : 2);
  }
  // Eleven characters from offset 2 end at 12, which leaves byte 13 as the closing zero before
  // item 15 at 14. The model text fits the same way between 16 and the status pair at 28.
  std::memcpy(block_.data() + 2, profile_.make_text.c_str(), std::min<size_t>(profile_.make_text.size(), 11));
  std::memcpy(block_.data() + 16, profile_.model_text.c_str(), std::min<size_t>(profile_.model_text.size(), 11));
}

void ScannerStandIn::add_enhancement() {
  for (const ItemRow& row : kEnhancementItems) items_[row.number] = row.item;
  // try_emplace leaves a zoom item alone when the road has already made it, while the enhancement
  // rows above replace what they find.
  for (const ItemRow& row : kZoomItems) items_.try_emplace(row.number, row.item);
  items_[336] = {0, 1, 0, 0, text_block(kEnhancementVersion, kVersionBytes)};
  items_[338] = {0, 1, 0, 0, text_block(kEnhancementSerial, kSerialBytes)};
}

// The handlers hold a bare pointer to this object, so they must be gone before it is. The OS last
// attached to has to be alive at this point.
ScannerStandIn::~ScannerStandIn() {
  if (os_ != nullptr) os_->remove_commands_of(this);
}

// May be called again to move the scanner: the handlers at the former OS are taken out first, so
// that only one OS serves this object. The board and the OS are kept as plain pointers and not
// owned.
void ScannerStandIn::attach(Board& board, StandInOs& os) {
  if (os_ != nullptr && os_ != &os) os_->remove_commands_of(this);
  board_ = &board;
  os_ = &os;
  for (uint16_t code : kScannerCommands) {
    // The last argument names this object as the owner, which is what remove_commands_of goes by.
    // The pause handler below has no owner and needs none, since it captures nothing.
    os.set_command(code, [this](const OsCommand& command) { return serve(command); }, this);
  }
  // The pause the host sends between busy answers.
  os.set_command(kPause, [](const OsCommand&) -> std::optional<OsAnswer> { return OsAnswer{}; });
  // A board OS started again has loaded its scanner program afresh: no
  // reservation and no open handle survive it.
  os.set_start_hook(
      [this] {
        // Only these two are reset. Items, the block, the records of calls and a stale connection
        // outlast the restart.
        std::lock_guard<std::mutex> lock(mutex_);
        reserved_ = false;
        open_handles_ = 0;
      },
      this);
}

// Reports one condition at a time, a stale connection before a jam and a jam before empty paper.
// It reads the flags without locking, so the caller must hold mutex_.
uint32_t ScannerStandIn::scanner_status() const {
  if (stale_) return kScannerStale;
  if (jam_) return kScannerJam;
  if (paper_out_) return kScannerPaperOut;
  return 0;
}

OsAnswer ScannerStandIn::status(uint32_t board_status) const {
  OsAnswer answer;
  answer.status = board_status;
  return answer;
}

// Holds mutex_ for the whole command. The mutex is not recursive, so the private methods called
// from here must not call the public ones, which lock it again.
std::optional<OsAnswer> ScannerStandIn::serve(const OsCommand& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Recorded before any check, so the list also holds commands that were answered as busy or not
  // ready.
  commands_.push_back(command.code);
  if (stuck_ || busy_ > 0) {
    // Each command uses up one busy answer: after set_busy(2) two commands get kScannerBusy and
    // the third is served. A stuck scanner stays busy whatever the count.
    if (busy_ > 0) --busy_;
    return status(kScannerBusy);
  }
  // Stands before the switch, so with firmware that is not valid even a reset or a status command
  // is answered as not ready. Without a firmware object the check is skipped.
  if (firmware_ && !firmware_->valid()) return status(kScannerNotReady);
  switch (command.code) {
    case kCmdScannerStatus: {
      OsAnswer answer;
      answer.data.assign(kScannerStatusBytes, 0);
      put(answer.data, 0, firmware_make_, 2);
      put(answer.data, 14, firmware_model_, 2);
      return answer;
    }
    case kCmdScannerDetect:
      return identification();
    case kCmdScannerReserve:
      // A refused attempt does not touch reserved_; once the count is used up, the next attempt
      // reaches reserve.
      if (refusals_ > 0) {
        --refusals_;
        return status(refusal_status_);
      }
      return reserve(command);
    // Succeeds whether or not the scanner was reserved.
    case kCmdScannerRelease:
      reserved_ = false;
      return status(0);
    // Clears the connection's state only; a jam or empty paper stays until its setter turns it
    // off.
    case kCmdScannerReset:
      reserved_ = false;
      stale_ = false;
      open_handles_ = 0;
      return status(0);
    case kCmdScannerAbort:
      return status(0);
    case kCmdScannerBlock:
      return block_read();
    case kCmdScannerModes:
      return modes_write(command);
    case kCmdScannerVendor:
      return vendor(command);
    // Of the registered commands only kCmdScannerAttribute has no case of its own and arrives
    // here.
    default:
      return attribute(command);
  }
}

// The vendor and product texts, blank-padded as the scanner's inquiry data
// has them.
OsAnswer ScannerStandIn::identification() const {
  const std::string& vendor = profile_.vendor_text.empty() ? profile_.make_text : profile_.vendor_text;
  const std::string& product = profile_.product_text.empty() ? profile_.model_text : profile_.product_text;
  OsAnswer answer;
  answer.data.assign(40, 0);
  // Each text has 20 bytes, and the cut at 19 keeps the last of them zero. A vendor text of three
  // characters is padded to eight with blanks, and the rest stays zero.
  std::string text = vendor.substr(0, 19);
  text.resize(std::max<size_t>(text.size(), kVendorChars), ' ');
  std::memcpy(answer.data.data(), text.data(), text.size());
  text = product.substr(0, 19);
  text.resize(std::max<size_t>(text.size(), kProductChars), ' ');
  std::memcpy(answer.data.data() + 20, text.data(), text.size());
  return answer;
}

// A vendor command is the scanner's own business: it is kept as it came and
// answered with the scanner's reply. A length past the command's room is a
// request the board cannot frame.
OsAnswer ScannerStandIn::vendor(const OsCommand& command) {
  const uint32_t length = get(command.parameters, kVendorLengthOffset, 2);
  // The size test also guards the copy below: with 88 bytes present and a length of at most 80,
  // the command ends at 84 or before. Length 0 passes and is kept as an empty command.
  if (command.parameters.size() < kVendorRequestBytes || length > kVendorCommandBytes) return status(kOsBadParameter);
  const auto first = command.parameters.begin() + kVendorCommandOffset;
  vendor_commands_.push_back({static_cast<uint16_t>(get(command.parameters, 0, 2)),
                              std::vector<uint8_t>(first, first + length)});
  OsAnswer answer;
  answer.data.assign(kVendorAnswerBytes, 0);
  // set_vendor_answer has cut the reply to kVendorAnswerBytes, which keeps this copy inside the
  // answer; a shorter reply is followed by zeros.
  std::copy(vendor_answer_.begin(), vendor_answer_.end(), answer.data.begin());
  return answer;
}

// Reserving an already reserved scanner answers a non-zero word.
OsAnswer ScannerStandIn::reserve(const OsCommand&) {
  OsAnswer answer;
  answer.data.assign(4, 0);
  // The word tells the state before this call: 0 for the first reservation, 1 for a repeated one.
  // The flag is set in both cases.
  put(answer.data, 0, reserved_ ? 1 : 0, 2);
  reserved_ = true;
  return answer;
}

OsAnswer ScannerStandIn::block_read() {
  OsAnswer answer;
  // The status pair is patched into this copy, so block_ never holds a status that has gone out of
  // date.
  answer.data = block_;
  put(answer.data, kBlockStatusOffset, scanner_status(), 4);
  put(answer.data, kBlockStatusOffset + 4, 0, 4);
  return answer;
}

// The seven values go into the block unless the connection is stale; the
// answer is the status pair and the page width and height.
OsAnswer ScannerStandIn::modes_write(const OsCommand& command) {
  std::vector<uint32_t> values;
  for (size_t i = 0; i < kModesBytes / 4; ++i) values.push_back(command.parameter(i * 4));
  // Kept even when the connection is stale, so the record shows what was sent rather than what
  // took effect.
  mode_writes_.push_back(values);
  if (!stale_) {
    for (size_t i = 0; i < values.size(); ++i) put(block_, kModesOffset + i * 4, values[i], 4);
  }
  OsAnswer answer;
  answer.data.assign(12, 0);
  put(answer.data, 0, scanner_status(), 4);
  // One four-byte read takes both two-byte fields: the width from 36 and the height from 38 land
  // at 8 and 10 of the answer.
  put(answer.data, 8, get(block_, 36, 4), 4);
  return answer;
}

OsAnswer ScannerStandIn::attribute(const OsCommand& command) {
  const uint32_t handle = command.parameter(0);
  // The second word packs operation and item: setting item 100 comes as 0x00640005, with 5 in the
  // low half and 100 in the high half.
  const uint16_t op = static_cast<uint16_t>(command.parameter(4) & 0xFFFF);
  const uint16_t item = static_cast<uint16_t>(command.parameter(4) >> 16);
  const uint32_t value = command.parameter(8);
  // Recorded before the handle is checked, so failed calls are in the list too.
  // BoardTasks::stop_requests finds its stops here, as operation 5 on item 100 with value 4.
  calls_.push_back({handle, op, item, value});
  if (op == kOpOpenMaster || op == kOpOpenSlave) {
    // The second handle exists only on a scanner with a back side.
    if (op == kOpOpenSlave && !profile_.back_side) return status(kScannerNoAttribute);
    const uint32_t opened = op == kOpOpenMaster ? kMasterHandle : kBackHandle;
    // Opening a side twice sets the same bit again; there is no count, so a single close ends it.
    open_handles_ |= 1u << opened;
    OsAnswer answer;
    answer.data.assign(20, 0);
    put(answer.data, 0, opened, 4);
    put(answer.data, 12, scanner_status(), 4);
    return answer;
  }
  // The range test must come first, because shifting a 32-bit one by 32 or more is undefined.
  if (handle > 31 || (open_handles_ & (1u << handle)) == 0) return status(kScannerNotOpen);
  if (op == kOpClose) {
    open_handles_ &= ~(1u << handle);
    // Closing either handle ends the stale state, so a host recovers by closing and opening again.
    stale_ = false;
    return status(0);
  }
  // The handle is not passed on: both handles work on the same item table.
  return attribute_on_item(op, item, value);
}

// The answer of one item: a (32 bits), b (16 bits), c (32 bits), then the
// status pair.
OsAnswer ScannerStandIn::attribute_on_item(uint16_t op, uint16_t item, uint32_t value) {
  OsAnswer answer;
  answer.data.assign(20, 0);
  put(answer.data, 12, scanner_status(), 4);
  // These two ignore the item number, so they come before the lookup and succeed for an item the
  // scanner lacks. A set has already taken effect by the time of a commit, which is only counted
  // here.
  if (op == kOpStatus || op == kOpCommit) {
    if (op == kOpCommit && !stale_) ++commits_;
    return answer;
  }
  auto found = items_.find(item);
  if (found == items_.end()) return status(kScannerNoAttribute);
  ScannerItem& entry = found->second;
  switch (op) {
    case kOpValue:
      put(answer.data, 8, entry.value, 4);
      break;
    case kOpCapability:
      put(answer.data, 8, entry.capability, 4);
      break;
    case kOpMinimum:
      put(answer.data, 8, entry.minimum, 4);
      break;
    case kOpMaximum:
      put(answer.data, 8, entry.maximum, 4);
      break;
    case kOpSet:
      // A set on a stale connection changes nothing but still gets the normal answer; the host
      // learns of it from the status pair, which holds kScannerStale.
      if (stale_) break;
      // For an item with a block the value is an address in board memory, and the item's own block
      // size decides how much is read from there. The address is then kept as the item's value.
      if (!entry.block.empty() && board_ != nullptr) {
        board_->read_bytes(value, entry.block.data(), entry.block.size());
      }
      entry.value = value;
      // Has to follow the assignment, since measure_paper reads the new value from the table.
      // Resolution, size and direction are the three items it depends on.
      if (profile_.measures_paper && (item == 1 || item == 2 || item == 7)) measure_paper();
      break;
    case kOpReadBlock:
      if (entry.block.empty()) {
        // A detected value has no block and goes into the answer as a plain read would put it; for
        // other items without a block the operation fails.
        if (!detected_value(item)) return status(kScannerNoAttribute);
        put(answer.data, 8, entry.value, 4);
        break;
      }
      // Here the value is the board address to write to, not something to store.
      if (board_ != nullptr) board_->write_bytes(value, entry.block.data(), entry.block.size());
      break;
    default:
      return status(kScannerNoAttribute);
  }
  return answer;
}

// Replaces what is left of an earlier count; zero or less ends the busy answers.
void ScannerStandIn::set_busy(int answers) {
  std::lock_guard<std::mutex> lock(mutex_);
  busy_ = answers;
}
void ScannerStandIn::refuse_reservations(int count, uint32_t board_status) {
  std::lock_guard<std::mutex> lock(mutex_);
  refusals_ = count;
  refusal_status_ = board_status;
}
void ScannerStandIn::set_stuck(bool stuck) {
  std::lock_guard<std::mutex> lock(mutex_);
  stuck_ = stuck;
}
void ScannerStandIn::set_paper_out(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  paper_out_ = on;
}
void ScannerStandIn::set_jam(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  jam_ = on;
}
// serve asks the firmware object anew at each command that is not answered as busy, so a later
// change in it takes effect without another call here. A null pointer turns the check off.
void ScannerStandIn::follow_firmware(std::shared_ptr<ScannerFirmware> firmware) {
  std::lock_guard<std::mutex> lock(mutex_);
  firmware_ = std::move(firmware);
}
// While this is on, sets, mode writes and commits have no effect. A close, a reset or a call with
// false ends it.
void ScannerStandIn::set_needs_reopen(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  stale_ = on;
}

// Returns a copy. An absent item gives a default one, so the result alone does not tell the two
// apart.
ScannerItem ScannerStandIn::item(uint16_t number) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = items_.find(number);
  return found == items_.end() ? ScannerItem{} : found->second;
}
// Replaces the whole item, its block included, or adds it. The width and height are not measured
// again, and block_ stays as it was.
void ScannerStandIn::set_item(uint16_t number, const ScannerItem& item) {
  std::lock_guard<std::mutex> lock(mutex_);
  items_[number] = item;
}
// Attribute calls that name the item are answered with kScannerNoAttribute from now on.
void ScannerStandIn::remove_item(uint16_t number) {
  std::lock_guard<std::mutex> lock(mutex_);
  items_.erase(number);
}
std::vector<uint8_t> ScannerStandIn::block() {
  std::lock_guard<std::mutex> lock(mutex_);
  return block_;
}
void ScannerStandIn::set_block(const std::vector<uint8_t>& block) {
  std::lock_guard<std::mutex> lock(mutex_);
  block_ = block;
  // Keeps the block at its fixed size, which the offsets rely on: a short one is filled with
  // zeros, a long one is cut.
  block_.resize(kScannerBlockBytes);
}
// Gives a copy of the record so far. BoardTasks compares the number of stops in it with the number
// it saw before, so entries must not be dropped while a job runs.
std::vector<AttributeCall> ScannerStandIn::attribute_calls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}
std::vector<std::vector<uint32_t>> ScannerStandIn::mode_writes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return mode_writes_;
}
std::vector<uint16_t> ScannerStandIn::commands() {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}
std::vector<VendorCommand> ScannerStandIn::vendor_commands() {
  std::lock_guard<std::mutex> lock(mutex_);
  return vendor_commands_;
}
void ScannerStandIn::set_vendor_answer(std::vector<uint8_t> answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only ever shortens: 100 bytes become 84, and 10 stay 10.
  answer.resize(std::min<size_t>(answer.size(), kVendorAnswerBytes));
  vendor_answer_ = std::move(answer);
}
bool ScannerStandIn::reserved() {
  std::lock_guard<std::mutex> lock(mutex_);
  return reserved_;
}
// Counts the commits that arrived while the connection was not stale.
int ScannerStandIn::commits() {
  std::lock_guard<std::mutex> lock(mutex_);
  return commits_;
}

}  // namespace acbboard
