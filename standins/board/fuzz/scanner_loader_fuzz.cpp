// Any bytes as the loader's traffic and as a file it takes: the first
// bytes cut the input into packets of the lengths they give, which go to
// the scanner's loader in turn (a reply read after each); the whole input
// is also checked as an image and walked as a settings file. Nothing may
// crash, and a transfer the loader accepted whole must check.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "acbboard/scanner_firmware.h"
#include "firmware/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  std::vector<firmware::SettingsRecord> records;
  if (firmware::walk_settings(bytes, &records) && records.size() > size / 5) std::abort();
  firmware::check_image(bytes, "M4099D", nullptr);

  acbboard::ScannerFirmware fw(acbboard::ScannerFirmwareSettings{});
  size_t at = 0;
  while (at < size) {
    const size_t n = std::min<size_t>(size - at, data[at] == 0 ? 1 : data[at]);
    fw.take_packet(bytes.subspan(at, n));
    const std::vector<uint8_t> reply = fw.read_reply(64);
    if (reply.size() != 64) std::abort();
    at += n;
  }
  const auto store = fw.store(firmware::Store::kFirmware);
  if (!store.image.empty() && firmware::check_image(store.image, "M4099D", nullptr) != firmware::ImageCheck::kGood)
    std::abort();
  return 0;
}
