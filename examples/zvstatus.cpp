// zvstatus: reads the main INI file and explains status codes.
//
//   zvstatus [status ...]
//
// Lists the sections of "Zivra200.ini" in the Windows directory and the
// [Defaults] keys the engine reads at start-up, then prints the text of each
// status given on the command line (all statuses of the general family when
// none is given).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zcl310.h"

namespace {

constexpr const char* kMainIni = "Zivra200.ini";

void show_ini() {
  char sections[4096];
  DWORD count = 0, length = 0;
  ZERR status = ZCLGetProfileSections(kMainIni, sections, sizeof sections, &count, &length);
  if (status != 0) {
    char text[256];
    ZCLGetZERRStatusText(status, text, sizeof text, nullptr);
    std::printf("%s: %s (%d)\n", kMainIni, text, status);
    return;
  }
  std::printf("%s: %lu sections\n", kMainIni, static_cast<unsigned long>(count));
  for (const char* name = sections; *name != '\0'; name += std::strlen(name) + 1) std::printf("  [%s]\n", name);
  for (const char* key : {"Directory", "FilterPath", "ZPMPath", "Font", "DefaultSource32"}) {
    char value[260];
    ZCLGetProfileString("Defaults", key, "", value, sizeof value, kMainIni);
    std::printf("  Defaults.%s = %s\n", key, value);
  }
}

void show_status(ZERR status) {
  char text[256];
  ZERR outcome = 0;
  ZCLGetZERRStatusText(status, text, sizeof text, &outcome);
  std::printf("%7d  %s\n", status, text);
}

}  // namespace

int main(int argc, char** argv) {
  show_ini();
  std::printf("\n");
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) show_status(static_cast<ZERR>(std::strtol(argv[i], nullptr, 0)));
  } else {
    for (ZERR status = 0; status >= -256; --status) {
      char text[256];
      ZERR outcome = 0;
      ZCLGetZERRStatusText(status, text, sizeof text, &outcome);
      if (outcome == 0) show_status(status);
    }
  }
  return 0;
}
