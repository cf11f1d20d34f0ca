#pragma once
// The folder in which the simulated scanner keeps its stores (the board
// stand-in's `ScannerFirmware` slot key): one image file a store, a marker
// while a store is not whole, and the last accepted settings file. Read by
// the stand-in itself and by the programs that show what the scanner holds.

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "firmware/image.h"

namespace firmware {

inline constexpr char kSettingsFileName[] = "settings.bin";

inline std::string image_file_name(Store store) { return std::string(kStoreNames[static_cast<size_t>(store)]) + ".img"; }
inline std::string invalid_marker_name(Store store) {
  return std::string(kStoreNames[static_cast<size_t>(store)]) + ".invalid";
}

// The largest file the folder can hold for a store or the settings: a
// bigger one, or one that is no regular file (a FIFO, /dev/zero behind a
// link), is taken as absent rather than read.
inline constexpr size_t kMostFolderFileBytes =
    std::max<size_t>(kImageHeaderBytes + *std::max_element(kStoreCapacity.begin(), kStoreCapacity.end()),
                     kMostSettingsBytes);

inline std::vector<uint8_t> read_whole_file(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > kMostFolderFileBytes) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<uint8_t> bytes(size);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// One store as its folder holds it.
struct FolderStore {
  bool has_image = false;  // a whole image of this store is there
  ImageInfo info;          // its fields, when it is
  std::vector<uint8_t> image;
  bool marked_invalid = false;
};

inline FolderStore read_folder_store(const std::filesystem::path& folder, Store store) {
  FolderStore out;
  std::vector<uint8_t> image = read_whole_file(folder / image_file_name(store));
  if (!image.empty() && check_image(image, {}, &out.info) == ImageCheck::kGood && out.info.store == store) {
    out.has_image = true;
    out.image = std::move(image);
  }
  std::error_code error;
  out.marked_invalid = std::filesystem::exists(folder / invalid_marker_name(store), error);
  return out;
}

// The settings file of the folder and its records; false when there is none
// that walks.
inline bool read_folder_settings(const std::filesystem::path& folder, std::vector<uint8_t>* file,
                                 std::vector<SettingsRecord>* records) {
  std::vector<uint8_t> bytes = read_whole_file(folder / kSettingsFileName);
  if (!walk_settings(bytes, records)) return false;
  *file = std::move(bytes);
  return true;
}

}  // namespace firmware
