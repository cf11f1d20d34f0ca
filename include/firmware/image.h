#pragma once
// The files a scanner's loader takes: firmware images of the simulated
// scanner and binary settings files. One definition for the scanner
// stand-in, the firmware load module and the image maker.
//
// Firmware image (all numbers little-endian):
//   0   tag, 4 characters: "Code" (boot loader or firmware) or "Asi1",
//       "Asi2", "Asi3" (the front ends)
//   4   image kind, 1 byte: for "Code" 0 boot loader, 1 firmware; 0 otherwise
//   5   3 bytes 0
//   8   model text, 16 characters, zero-filled
//   24  version text, 10 characters, zero-filled
//   34  2 bytes 0
//   36  payload length, 32 bits
//   40  CRC-32 of the payload (the common polynomial 0xEDB88320, reflected,
//       starting from and finished with all ones), 32 bits
//   44  the payload
// Binary settings file (numbers big-endian): ".ini", the number 1 (4 bytes),
// then one section block or more: section id (2), block length (4, at least
// 6, at most 32767, counting the block's header and every line its section
// had, so it may be larger than its records), records of key id (2), width
// (2, 1 to 5) and a value of that width. Because a block length's high half
// is always 0, a record's width field never reads 0 where a block starts,
// so the walk is unambiguous.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace firmware {

// The scanner's stores of code, in the order of the download's file kinds
// (1 boot loader, 2 firmware, 4, 8, 16 the front ends).
enum class Store : uint8_t { kBootLoader, kFirmware, kFrontEnd1, kFrontEnd2, kFrontEnd3 };
inline constexpr size_t kStoreCount = 5;
inline constexpr std::array<const char*, kStoreCount> kStoreNames = {"bootcode", "firmware", "asic1", "asic2", "asic3"};
// The most payload bytes each store holds.
inline constexpr std::array<uint32_t, kStoreCount> kStoreCapacity = {0x10000, 0x100000, 0x40000, 0x40000, 0x40000};
inline constexpr uint32_t kMostSettingsBytes = 0x8000;
// The longest file a loader takes at all.
inline constexpr uint32_t kMostLoaderFile = 0x100000 + 44;

inline constexpr uint8_t kKindBootLoader = 0;
inline constexpr uint8_t kKindFirmware = 1;

inline constexpr size_t kImageHeaderBytes = 44;
inline constexpr size_t kTagAt = 0, kKindAt = 4, kModelAt = 8, kVersionAt = 24, kLengthAt = 36, kCrcAt = 40;
inline constexpr size_t kModelChars = 16, kVersionChars = 10;

inline constexpr char kSettingsMagic[4] = {'.', 'i', 'n', 'i'};
inline constexpr size_t kSettingsHeaderBytes = 8;

// CRC-32 of the common polynomial.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();
static_assert(kCrcTable[1] == 0x77073096u);

inline uint32_t crc32(std::span<const uint8_t> bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

inline uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// A fixed text field without its trailing zeros and blanks.
inline std::string field_text(const uint8_t* p, size_t chars) {
  std::string text(reinterpret_cast<const char*>(p), chars);
  text.resize(std::strlen(text.c_str()));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Model texts compare without their padding.
inline bool same_model(std::string_view a, std::string_view b) {
  auto trim = [](std::string_view t) {
    t = t.substr(0, std::min(t.find('\0'), t.size()));
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
  };
  return trim(a) == trim(b);
}

// The store a tag and kind name; false for any other tag or kind.
inline bool store_of(const uint8_t* tag, uint8_t kind, Store* store) {
  if (std::memcmp(tag, "Code", 4) == 0) {
    if (kind != kKindBootLoader && kind != kKindFirmware) return false;
    *store = kind == kKindBootLoader ? Store::kBootLoader : Store::kFirmware;
    return true;
  }
  if (std::memcmp(tag, "Asi", 3) == 0 && tag[3] >= '1' && tag[3] <= '3' && kind == 0) {
    *store = static_cast<Store>(static_cast<int>(Store::kFrontEnd1) + (tag[3] - '1'));
    return true;
  }
  return false;
}

enum class ImageCheck { kGood, kTooShort, kBadTag, kBadLength, kTooLarge, kBadCrc, kOtherModel };

struct ImageInfo {
  Store store = Store::kFirmware;
  std::string model;
  std::string version;
  uint32_t payload_length = 0;
  uint32_t crc = 0;
};

// Reads an image's header (the first 44 bytes; `total` is the whole file's
// length): tag and kind, the payload length against the file and the store,
// and, when `model` is not empty, the model. The CRC is not looked at.
inline ImageCheck check_image_header(std::span<const uint8_t> head, size_t total, std::string_view model,
                                     ImageInfo* info) {
  if (head.size() < kImageHeaderBytes || total < kImageHeaderBytes) return ImageCheck::kTooShort;
  ImageInfo got;
  if (!store_of(head.data() + kTagAt, head[kKindAt], &got.store)) return ImageCheck::kBadTag;
  got.model = field_text(head.data() + kModelAt, kModelChars);
  got.version = field_text(head.data() + kVersionAt, kVersionChars);
  got.payload_length = le32(head.data() + kLengthAt);
  got.crc = le32(head.data() + kCrcAt);
  // An image of no payload carries no code: flashed, it would leave the
  // store empty but marked current.
  if (got.payload_length == 0 || got.payload_length != total - kImageHeaderBytes) return ImageCheck::kBadLength;
  if (got.payload_length > kStoreCapacity[static_cast<size_t>(got.store)]) return ImageCheck::kTooLarge;
  if (!model.empty() && !same_model(got.model, model)) return ImageCheck::kOtherModel;
  if (info != nullptr) *info = got;
  return ImageCheck::kGood;
}

// The whole image: its header as above, then the payload's CRC.
inline ImageCheck check_image(std::span<const uint8_t> image, std::string_view model, ImageInfo* info) {
  ImageInfo got;
  const ImageCheck head = check_image_header(image, image.size(), model, &got);
  if (head != ImageCheck::kGood) return head;
  if (crc32(image.subspan(kImageHeaderBytes)) != got.crc) return ImageCheck::kBadCrc;
  if (info != nullptr) *info = got;
  return ImageCheck::kGood;
}

inline bool is_settings_file(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof kSettingsMagic && std::memcmp(bytes.data(), kSettingsMagic, sizeof kSettingsMagic) == 0;
}

// One record of a settings file.
struct SettingsRecord {
  uint16_t section = 0;
  uint16_t key = 0;
  uint16_t width = 0;
  uint64_t value = 0;
  bool operator==(const SettingsRecord&) const = default;
};

inline constexpr uint32_t kLeastBlockLength = 6, kMostBlockLength = 32767;
inline constexpr uint16_t kLeastWidth = 1, kMostWidth = 5;

// Walks a settings file to its end: the header, then each block's header
// and its records. False (records untouched) when the file is not one: a
// wrong header, no block at all (a file cut before its first block would
// empty the store), a block or record cut off by the end, a width outside 1
// to 5, a block length under 6 or over 32767, smaller than the block's
// records or reaching past the end of the file.
inline bool walk_settings(std::span<const uint8_t> bytes, std::vector<SettingsRecord>* records) {
  if (bytes.size() < kSettingsHeaderBytes || !is_settings_file(bytes) || be32(bytes.data() + 4) != 1) return false;
  if (bytes.size() > kMostSettingsBytes || bytes.size() == kSettingsHeaderBytes) return false;
  std::vector<SettingsRecord> found;
  size_t at = kSettingsHeaderBytes;
  while (at < bytes.size()) {
    const size_t start = at;
    if (bytes.size() - at < kLeastBlockLength) return false;
    const uint16_t section = be16(&bytes[at]);
    const uint32_t length = be32(&bytes[at + 2]);
    if (length < kLeastBlockLength || length > kMostBlockLength || length > bytes.size() - start) return false;
    at += kLeastBlockLength;
    // Records follow while a width field of 1 to 5 stands where one would.
    while (bytes.size() - at >= 4 && be16(&bytes[at + 2]) != 0) {
      const uint16_t width = be16(&bytes[at + 2]);
      if (width < kLeastWidth || width > kMostWidth || bytes.size() - at - 4 < width) return false;
      SettingsRecord r{section, be16(&bytes[at]), width, 0};
      for (uint16_t i = 0; i < width; ++i) r.value = r.value << 8 | bytes[at + 4 + i];
      found.push_back(r);
      at += 4 + width;
    }
    if (at - start > length) return false;
  }
  if (records != nullptr) *records = std::move(found);
  return true;
}

// A whole settings file: it walks, and its last bytes are the closing block
// (section 0, length 6, no records) that every writer ends the file with. A
// file cut between blocks walks too; only the closing block tells it from a
// whole one. Those six bytes cannot be the tail of a record (its width
// field, 1 to 5, would stand where they hold 0), so once the file walks
// they are its last block.
inline bool walk_whole_settings(std::span<const uint8_t> bytes, std::vector<SettingsRecord>* records) {
  static constexpr uint8_t kClosingBlock[] = {0, 0, 0, 0, 0, kLeastBlockLength};
  if (bytes.size() < kSettingsHeaderBytes + sizeof kClosingBlock) return false;
  if (!std::equal(std::begin(kClosingBlock), std::end(kClosingBlock), bytes.end() - sizeof kClosingBlock)) return false;
  return walk_settings(bytes, records);
}

// Makes an image of a store: header, then the payload.
inline std::vector<uint8_t> make_image(Store store, std::string_view model, std::string_view version,
                                       std::span<const uint8_t> payload) {
  std::vector<uint8_t> image(kImageHeaderBytes + payload.size(), 0);
  const bool code = store == Store::kBootLoader || store == Store::kFirmware;
  const char* tag = code ? "Code" : store == Store::kFrontEnd1 ? "Asi1" : store == Store::kFrontEnd2 ? "Asi2" : "Asi3";
  std::memcpy(&image[kTagAt], tag, 4);
  image[kKindAt] = store == Store::kFirmware ? kKindFirmware : kKindBootLoader;
  std::memcpy(&image[kModelAt], model.data(), std::min(model.size(), kModelChars));
  std::memcpy(&image[kVersionAt], version.data(), std::min(version.size(), kVersionChars));
  const auto length = static_cast<uint32_t>(payload.size());
  const uint32_t crc = crc32(payload);
  for (int i = 0; i < 4; ++i) {
    image[kLengthAt + i] = static_cast<uint8_t>(length >> (8 * i));
    image[kCrcAt + i] = static_cast<uint8_t>(crc >> (8 * i));
  }
  std::copy(payload.begin(), payload.end(), image.begin() + static_cast<std::ptrdiff_t>(kImageHeaderBytes));
  return image;
}

}  // namespace firmware
