// zvstatus: reads the main INI file and explains status codes.
//
//   zvstatus [status ...]
//
// Lists the sections of "Zivra200.ini" in the Windows directory and the
// [Defaults] keys the engine reads at start-up, then prints the text of each
// status given on the command line (all statuses of the general family when
// none is given).

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "zcl310.h"

namespace {

constexpr const char* kMainIni = "Zivra200.ini";

constexpr zvcli::Usage kUsage{"zvstatus",
                              "zvstatus [STATUS...]\n"
                              "Lists the sections of Zivra200.ini in the Windows folder of the machine root\n"
                              "($ZIVRA_ROOT/c/WINDOWS) and the [Defaults] keys read at start-up, then the\n"
                              "text of each status.\n"
                              "  STATUS  a status code, decimal or 0x hexadecimal (negative for errors);\n"
                              "          without any, every status of the general family is listed"};

// False means the machine root was not ready or the sections could not be read; main still prints
// the statuses afterwards and only turns it into exit status 1.
bool show_ini() {
  if (!zvcli::machine_root_ready(kUsage)) return false;
  char sections[4096];
  DWORD count = 0, length = 0;
  ZERR status = ZCLGetProfileSections(kMainIni, sections, sizeof sections, &count, &length);
  if (status != 0) {
    char text[256];
    ZCLGetZERRStatusText(status, text, sizeof text, nullptr);
    zvcli::fail(kUsage, std::string(kMainIni) + ": " + text + " (" + std::to_string(status) + ")");
    return false;
  }
  std::printf("%s: %lu sections\n", kMainIni, static_cast<unsigned long>(count));
  // The names lie end to end, each closed by a NUL, and an empty name ends the list: in
  // "A\0BC\0\0" the steps are 2 and 3 bytes, then the loop stops.
  for (const char* name = sections; *name != '\0'; name += std::strlen(name) + 1) std::printf("  [%s]\n", name);
  for (const char* key : {"Directory", "FilterPath", "ZPMPath", "Font", "DefaultSource32"}) {
    char value[260];
    // The empty default leaves nothing after the equals sign for a key that is absent.
    ZCLGetProfileString("Defaults", key, "", value, sizeof value, kMainIni);
    std::printf("  Defaults.%s = %s\n", key, value);
  }
  return true;
}

void show_status(ZERR status) {
  char text[256];
  ZERR outcome = 0;
  ZCLGetZERRStatusText(status, text, sizeof text, &outcome);
  std::printf("%7d  %s\n", status, text);
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  std::vector<ZERR> asked;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a value left from earlier would reject
    // a good number.
    errno = 0;
    // Base 0 reads "0x10" as 16, "-5" as -5 and, with a leading zero, "010" as octal 8.
    const long status = std::strtol(argv[i], &end, 0);
    // Refuses text without digits, trailing characters as in "12x", and values the 32-bit cast
    // below would change.
    if (end == argv[i] || *end != '\0' || errno != 0 || status < INT32_MIN || status > INT32_MAX) {
      return zvcli::bad_usage(kUsage, std::string("\"") + argv[i] + "\" is no status code");
    }
    asked.push_back(static_cast<ZERR>(status));
  }
  const bool ini_read = show_ini();
  std::printf("\n");
  if (!asked.empty()) {
    for (ZERR status : asked) show_status(status);
  } else {
    // Tries 0 down to -256, 257 codes, and skips those whose lookup reports a nonzero outcome.
    for (ZERR status = 0; status >= -256; --status) {
      char text[256];
      ZERR outcome = 0;
      ZCLGetZERRStatusText(status, text, sizeof text, &outcome);
      if (outcome == 0) show_status(status);
    }
  }
  return ini_read ? 0 : 1;
}
