// mkfwimage: makes a firmware image of the simulated scanner (the layout of
// include/firmware/image.h), for tests and for a person who flashes the
// stand-in.
//
//   mkfwimage [--model TEXT] [--bad-crc] KIND VERSION SIZE|FILE OUT
//
// KIND is bootcode, firmware, asic1, asic2 or asic3; VERSION the version
// text (at most 10 characters); the payload is SIZE bytes of a counting
// pattern when the argument is a decimal number, else the bytes of FILE.
// --model gives the model text (at most 16 characters; "M4099D", the
// stand-in's factory model, when not given); --bad-crc writes a CRC that
// does not match, as a damaged image has. FILE is checked before it is
// read (zvcli::read_input): a file that is no payload the store can take
// (a folder, a FIFO, a device, one larger than the store) is named with
// what is wrong with it. Exit 0, 1 when the payload cannot be read or the
// image not written, 2 for a wrong argument.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "firmware/image.h"
#include "win/file_replacement.h"

namespace {

constexpr zvcli::Usage kUsage = {
    "mkfwimage",
    "mkfwimage [--model TEXT] [--bad-crc] KIND VERSION SIZE|FILE OUT\n"
    "  KIND      bootcode, firmware, asic1, asic2 or asic3\n"
    "  VERSION   the version text, at most 10 characters\n"
    "  SIZE      payload bytes of a counting pattern (a decimal number), or\n"
    "  FILE      a file whose bytes are the payload\n"
    "  OUT       the image file to write\n"
    "  --model TEXT  the model text, at most 16 characters (default M4099D)\n"
    "  --bad-crc     write a CRC that does not match the payload"};

bool store_named(const std::string& name, firmware::Store* store) {
  for (size_t i = 0; i < firmware::kStoreCount; ++i) {
    if (name == firmware::kStoreNames[i]) {
      *store = static_cast<firmware::Store>(i);
      return true;
    }
  }
  return false;
}

bool is_size(const std::string& text) {
  return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The payload: SIZE bytes of the counting pattern, or FILE's bytes, read
// only when the file is one the store can take (at most its capacity).
bool payload_of(const std::string& kind, const std::string& source, size_t room, std::vector<uint8_t>* payload) {
  if (is_size(source)) {
    const size_t size = std::strtoul(source.c_str(), nullptr, 10);
    if (size > room) {
      zvcli::fail(kUsage, "a " + kind + " payload holds at most " + std::to_string(room) + " bytes, not " + source);
      return false;
    }
    payload->resize(size);
    for (size_t i = 0; i < payload->size(); ++i) (*payload)[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return true;
  }
  const std::string what = "a payload of the " + kind + " store";
  std::string bytes;
  if (!zvcli::read_input(kUsage, source.c_str(), {what.c_str(), room}, &bytes)) return false;
  payload->assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  std::string model = "M4099D";
  bool bad_crc = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--model" && i + 1 < argc) {
      model = argv[++i];
    } else if (arg == "--bad-crc") {
      bad_crc = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return zvcli::bad_usage(kUsage, "unknown option " + arg);
    } else {
      words.push_back(arg);
    }
  }
  firmware::Store store{};
  if (words.size() != 4) return zvcli::bad_usage(kUsage, "KIND, VERSION, SIZE or FILE, and OUT are needed");
  if (!store_named(words[0], &store)) return zvcli::bad_usage(kUsage, "no KIND " + words[0]);
  if (words[1].size() > firmware::kVersionChars || model.size() > firmware::kModelChars)
    return zvcli::bad_usage(kUsage, "the version or the model text is too long");
  std::vector<uint8_t> payload;
  if (!payload_of(words[0], words[2], firmware::kStoreCapacity[static_cast<size_t>(store)], &payload)) return 1;
  std::vector<uint8_t> image = firmware::make_image(store, model, words[1], payload);
  if (bad_crc) image[firmware::kCrcAt] ^= 0xFF;
  // The image takes the file's place whole, or the old file stays.
  const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
  if (!zwin::WriteFileReplacing(words[3].c_str(), bytes)) {
    return zvcli::output_failed(kUsage, words[3]);
  }
  std::printf("%s: %s image, model %s, version %s, %zu payload bytes%s\n", words[3].c_str(), words[0].c_str(),
              model.c_str(), words[1].c_str(), payload.size(), bad_crc ? ", CRC damaged" : "");
  return 0;
}
