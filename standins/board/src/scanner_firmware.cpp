// The scanner's firmware stores and its loader.

#include "acbboard/scanner_firmware.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <utility>

#include "firmware/loader_packets.h"
#include "firmware/store_folder.h"
#include "win/file_replacement.h"

namespace acbboard {
namespace {

namespace fs = std::filesystem;
using firmware::Store;

constexpr size_t store_index(Store s) { return static_cast<size_t>(s); }

std::vector<uint8_t> reply(uint8_t status, uint8_t more) {
  // The first byte is the reply's own length. The last is 1 while a transfer is to go on and 0
  // when it has ended or was refused.
  return {static_cast<uint8_t>(firmware::kReplyBytes), firmware::kReplyMark, status, more};
}
std::vector<uint8_t> rejected() { return reply(firmware::kReplyRejected, 0); }
std::vector<uint8_t> takes_nothing() {
  return {static_cast<uint8_t>(firmware::kTakesNothingBytes), firmware::kReplyMark, 0};
}

void put_text(std::vector<uint8_t>& bytes, size_t at, const std::string& text, size_t chars) {
  // No terminator is written: longer text is cut at the field's width, and shorter text leaves the
  // bytes behind it as they were, so the caller fills them with zeros first.
  std::copy_n(text.begin(), std::min(text.size(), chars), bytes.begin() + static_cast<long>(at));
}

std::optional<std::string> key(const std::map<std::string, std::string>& keys, const char* name) {
  // The map sorts by exact spelling, so a lookup without regard to case has to walk it. An absent
  // key gives nullopt, which callers tell apart from an empty value.
  for (const auto& [k, v] : keys) {
    if (strcasecmp(k.c_str(), name) == 0) return v;
  }
  return std::nullopt;
}

// A key's number (C notation) up to `most`; said and left alone when it is
// not one.
template <typename T>
void number_key(const std::map<std::string, std::string>& keys, const char* name, uint32_t most, T* out) {
  const std::optional<std::string> text = key(keys, name);
  if (!text) return;
  char* end = nullptr;
  const unsigned long n = std::strtoul(text->c_str(), &end, 0);
  // Empty text needs its own test because strtoul reads it as 0 with nothing left over, and a
  // minus sign needs one because strtoul accepts it and wraps the number. With a limit of 0xFF,
  // "0x1F" gives 31 and "256" is refused.
  if (text->empty() || *end != '\0' || (*text)[0] == '-' || n > most) {
    std::fprintf(stderr, "simulated board: %s \"%s\" is no number from 0 to %u; ignored\n", name, text->c_str(), most);
    return;
  }
  *out = static_cast<T>(n);
}

}  // namespace

ScannerFirmwareSettings scanner_firmware_from(const std::map<std::string, std::string>& keys) {
  ScannerFirmwareSettings s;
  s.folder = key(keys, "ScannerFirmware").value_or("");
  number_key(keys, "ScannerMakerCode", 0xFF, &s.maker_code);
  number_key(keys, "ScannerModelCode", 0xFF, &s.model_code);
  if (auto text = key(keys, "ScannerModelText")) s.model_text = text->substr(0, firmware::kModelChars);
  if (auto text = key(keys, "ScannerFirmwareVersion")) s.version = text->substr(0, firmware::kVersionChars);
  uint32_t block = 0;
  if (key(keys, "ScannerPowerLoss")) {
    // The marker lies above the 0xFFFF limit, so finding it unchanged afterwards means number_key
    // refused the text, and the option stays unset. Block 0 remains a usable choice this way.
    block = UINT32_MAX;
    number_key(keys, "ScannerPowerLoss", 0xFFFF, &block);
    if (block != UINT32_MAX) s.power_loss_after = block;
  }
  if (key(keys, "ScannerLoaderReject")) {
    block = UINT32_MAX;
    number_key(keys, "ScannerLoaderReject", 0xFFFF, &block);
    if (block != UINT32_MAX) s.reject_block = block;
  }
  return s;
}

ScannerFirmware::ScannerFirmware(ScannerFirmwareSettings settings) : settings_(std::move(settings)) {
  load_stores();
}

// Each store from its file when the folder has a whole image of it, else
// its factory state; a store marked invalid stays so.
void ScannerFirmware::load_stores() {
  for (size_t i = 0; i < firmware::kStoreCount; ++i) {
    // Factory state goes in first, so a store without an image in the folder, or a scanner without
    // a folder, still has a model and a version.
    stores_[i] = {settings_.model_text, settings_.version, {}, true};
  }
  if (settings_.folder.empty()) return;
  const fs::path folder(settings_.folder);
  for (size_t i = 0; i < firmware::kStoreCount; ++i) {
    firmware::FolderStore kept = firmware::read_folder_store(folder, static_cast<Store>(i));
    if (kept.has_image) stores_[i] = {kept.info.model, kept.info.version, std::move(kept.image), true};
    // This must follow the image's assignment, which sets valid to true and would otherwise wipe
    // out the mark.
    if (kept.marked_invalid) stores_[i].valid = false;
  }
  firmware::read_folder_settings(folder, &settings_file_, &settings_records_);
}

void ScannerFirmware::save(const std::string& name, const std::vector<uint8_t>& bytes) {
  // Without a folder the stores live in memory alone, so saving and removing do nothing.
  if (settings_.folder.empty()) return;
  const fs::path folder(settings_.folder);
  std::error_code error;
  fs::create_directories(folder, error);
  // Whole, beside its place first: the scanner's store is old or new.
  zwin::WriteFileReplacing((folder / name).c_str(),
                           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void ScannerFirmware::remove(const std::string& name) {
  if (settings_.folder.empty()) return;
  std::error_code error;
  // The error code overload does not throw on a file system error, and a file that is already gone
  // is no error.
  fs::remove(fs::path(settings_.folder) / name, error);
}

void ScannerFirmware::mark_invalid(Store which) {
  // The flag serves this object; the empty marker file carries the same state to the next
  // load_stores.
  stores_[store_index(which)].valid = false;
  save(firmware::invalid_marker_name(which), {});
}

bool ScannerFirmware::code_valid() const {
  // Takes no lock, because inquiry_reply and take_packet call it with the mutex already held.
  // Calling valid() from there would lock the same non-recursive mutex twice.
  return std::all_of(std::begin(stores_), std::end(stores_), [](const StoreState& s) { return s.valid; });
}

bool ScannerFirmware::valid() {
  std::lock_guard<std::mutex> lock(mutex_);
  return code_valid();
}

// The boot loader knows the model; the version is the firmware's, and only
// running firmware tells it.
std::vector<uint8_t> ScannerFirmware::inquiry_reply(bool short_form) const {
  const size_t size = short_form ? firmware::kShortInquiryReplyBytes : firmware::kInquiryReplyBytes;
  std::vector<uint8_t> bytes(size, 0);
  bytes[0] = static_cast<uint8_t>(size);
  bytes[1] = firmware::kReplyMark;
  bytes[2] = firmware::kReplyInquiry;
  put_text(bytes, firmware::kReplyModelAt, settings_.model_text, firmware::kReplyModelChars);
  // One invalid store is enough to leave the version field as zeros, whichever store it is.
  if (code_valid()) {
    put_text(bytes, firmware::kReplyVersionAt, stores_[store_index(Store::kFirmware)].version,
             firmware::kReplyVersionChars);
  }
  if (!short_form) {
    bytes[firmware::kReplyMakerAt] = settings_.maker_code;
    bytes[firmware::kReplyModelCodeAt] = settings_.model_code;
  }
  return bytes;
}

void ScannerFirmware::take_packet(std::span<const uint8_t> transfer) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The answer starts as a rejection, so every path below that returns early has already refused
  // the packet.
  reply_ = rejected();
  // The size test comes first because the others read the leading bytes. The first byte counts the
  // whole packet, itself included, and may be less than the transfer: 64 bytes that start with 10
  // hold a packet of 10, and the rest is ignored.
  if (transfer.size() < 3 || transfer[1] != firmware::kPacketMark || transfer[0] < 3 || transfer[0] > transfer.size())
    return;
  const auto packet = transfer.first(transfer[0]);
  packets_.emplace_back(packet.begin(), packet.end());
  switch (packet[2]) {
    case firmware::kPacketInquiry:
      // With an invalid store even a long inquiry gets the short reply, which has no maker or
      // model code.
      reply_ = inquiry_reply(packet.size() == firmware::kShortInquiryPacketBytes || !code_valid());
      return;
    case firmware::kPacketHeader:
      head(packet);
      return;
    case firmware::kPacketBlock:
      block(packet);
      return;
    default:
      return;
  }
}

void ScannerFirmware::head(std::span<const uint8_t> packet) {
  if (packet.size() < firmware::kHeaderPacketBytes) return;
  const uint32_t length = firmware::le32(&packet[4]);
  // A new header drops any transfer still running. One too short to read has returned before this
  // and leaves the running transfer alone.
  transfer_ = Transfer{};
  // The refusal asked for by decline_next_head is used up by one header. A length of 0 gets the
  // same answer.
  if (decline_head_ || length == 0) {
    decline_head_ = false;
    reply_ = takes_nothing();
    return;
  }
  if (length > firmware::kMostLoaderFile) return;
  transfer_.open = true;
  transfer_.length = length;
  reply_ = reply(firmware::kReplyAccepted, 1);
}

void ScannerFirmware::block(std::span<const uint8_t> packet) {
  // A block refused by this line or the next test on its number and size changes nothing, so the
  // sender can repeat it within the same transfer.
  if (!transfer_.open || packet.size() < firmware::kBlockOverhead || !firmware::sums_to_ff(packet)) return;
  // The number is stored low byte first: 02 01 is block 258.
  const uint32_t number = packet[3] | uint32_t(packet[4]) << 8;
  const auto data = packet.subspan(5, packet.size() - firmware::kBlockOverhead);
  // Blocks must come in order without gaps or repeats. The subtraction cannot wrap, because this
  // same test keeps the staged bytes within the announced length.
  if (number != transfer_.next_block || data.size() > transfer_.length - transfer_.staged.size()) return;
  // An unset option equals no number. The request is cleared before any data is staged, so the
  // same block is taken when it is sent again.
  if (settings_.reject_block == number) {
    settings_.reject_block.reset();
    return;
  }
  transfer_.staged.insert(transfer_.staged.end(), data.begin(), data.end());
  // A failed check ends the transfer, and further blocks are rejected until a new header opens
  // another.
  if (!classify(&reply_)) {
    transfer_ = Transfer{};
    return;
  }
  ++transfer_.next_block;
  // Comes after classify, so the store is already marked invalid if the image header was complete
  // by this block. Settings transfers never trigger the loss.
  if (transfer_.content == Content::kImage && settings_.power_loss_after == number) {
    // The scanner goes dark mid-flash: the store stays as programmed so far,
    // the transfer and the reply are gone, and it comes back in its boot
    // loader.
    settings_.power_loss_after.reset();
    transfer_ = Transfer{};
    reply_.clear();
    power_lost_ = true;
    return;
  }
  if (transfer_.staged.size() == transfer_.length) {
    finish(&reply_);
    return;
  }
  reply_ = reply(firmware::kReplyAccepted, 1);
}

// What the transfer carries, once enough of it came: a settings file by its
// first bytes, an image by its header, which must fit this scanner. The
// image's store is marked invalid from its first programmed block on. False
// (rejected) for an image whose header fails.
bool ScannerFirmware::classify(std::vector<uint8_t>* answer) {
  Transfer& t = transfer_;
  *answer = rejected();
  // The kind is decided once, when enough bytes are staged; whatever is not a settings file is
  // treated as an image.
  if (t.content == Content::kUnknown && t.staged.size() >= sizeof firmware::kSettingsMagic) {
    t.content = firmware::is_settings_file(t.staged) ? Content::kSettings : Content::kImage;
  }
  if (t.content == Content::kSettings) return t.length <= firmware::kMostSettingsBytes;
  // True here means go on: either the header is not complete yet, or it passed on an earlier block
  // and need not be checked again.
  if (t.content != Content::kImage || t.programming || t.staged.size() < firmware::kImageHeaderBytes) return true;
  firmware::ImageInfo info;
  if (firmware::check_image_header(t.staged, t.length, settings_.model_text, &info) != firmware::ImageCheck::kGood)
    return false;
  t.store = info.store;
  t.programming = true;
  // From here the old image no longer counts. Only a complete, good image makes the store valid
  // again in finish.
  mark_invalid(t.store);
  return true;
}

// The last block: the whole image or settings file checked, then kept.
void ScannerFirmware::finish(std::vector<uint8_t>* answer) {
  Transfer t = std::move(transfer_);
  transfer_ = Transfer{};
  // The fresh transfer is closed, but the count is carried over so that blocks_taken still tells
  // it after the end.
  transfer_.next_block = t.next_block;
  *answer = rejected();
  if (t.content == Content::kSettings) {
    std::vector<firmware::SettingsRecord> records;
    // A settings file that fails the walk leaves the earlier records and file in place.
    if (!firmware::walk_whole_settings(t.staged, &records)) return;
    settings_records_ = std::move(records);
    settings_file_ = std::move(t.staged);
    save(firmware::kSettingsFileName, settings_file_);
    *answer = reply(firmware::kReplyAccepted, 0);
    return;
  }
  firmware::ImageInfo info;
  // An image that ended before its header was complete never began programming and is refused too.
  // After a failed check the store keeps the invalid mark that classify gave it.
  if (!t.programming || firmware::check_image(t.staged, settings_.model_text, &info) != firmware::ImageCheck::kGood)
    return;
  // The image is written before the marker goes, so a stop between the two steps leaves the store
  // marked invalid. It must also be written before the staged bytes are moved away below.
  save(firmware::image_file_name(info.store), t.staged);
  remove(firmware::invalid_marker_name(info.store));
  stores_[store_index(info.store)] = {info.model, info.version, std::move(t.staged), true};
  *answer = reply(firmware::kReplyAccepted, 0);
}

std::vector<uint8_t> ScannerFirmware::read_reply(size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The caller gets exactly the size it asked for: a 4-byte reply read as 8 ends in four zeros,
  // and a longer one is cut. Reading uses the reply up, so a second read gives only zeros.
  std::vector<uint8_t> out(bytes, 0);
  std::copy_n(reply_.begin(), std::min(bytes, reply_.size()), out.begin());
  reply_.clear();
  return out;
}

bool ScannerFirmware::take_power_loss() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Reading clears the flag, so each loss is reported once.
  return std::exchange(power_lost_, false);
}

ScannerFirmware::StoreState ScannerFirmware::store(Store which) {
  std::lock_guard<std::mutex> lock(mutex_);
  return stores_[store_index(which)];
}

std::vector<firmware::SettingsRecord> ScannerFirmware::settings() {
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_records_;
}

std::vector<uint8_t> ScannerFirmware::settings_file() {
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_file_;
}

uint32_t ScannerFirmware::blocks_taken() {
  std::lock_guard<std::mutex> lock(mutex_);
  return transfer_.next_block;
}

std::vector<std::vector<uint8_t>> ScannerFirmware::packets() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A copy of the packets that passed the length and mark checks, in order of arrival, including
  // those that were then rejected.
  return packets_;
}

void ScannerFirmware::lose_power_after(uint32_t block) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Takes effect when an image block of this number is accepted, and then clears itself.
  settings_.power_loss_after = block;
}

void ScannerFirmware::reject_once(uint32_t block) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.reject_block = block;
}

void ScannerFirmware::decline_next_head() {
  std::lock_guard<std::mutex> lock(mutex_);
  decline_head_ = true;
}

}  // namespace acbboard
