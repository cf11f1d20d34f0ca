// zpmrun: sends a process module its messages in the order given and prints
// each status and value.
//
//   zpmrun MODULE [set ID VALUE] [get ID] [cmd N] ...
//
// The module is created through the process-module frame (file name, size
// request, create) and destroyed at the end. IDs and numbers are decimal or
// hexadecimal with "0x"; a VALUE that is not a number is sent as a text. A
// get reads a text for a setting whose type is a text, else a number. The
// exit status is 0, 1 when the module was not created, 2 for a word that is
// no message (the run ends there).

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command_line.h"
#include "zcl/settings.h"
#include "zpm310.h"
#include "zpm_messages.h"

namespace {

constexpr DWORD kTextRoom = 256;

bool parse_number(const char* text, long long* value) {
  char* end = nullptr;
  *value = std::strtoll(text, &end, 0);
  return *text != '\0' && *end == '\0';
}

constexpr zvcli::Usage kUsage = {"zpmrun",
                                 "zpmrun MODULE [set ID VALUE] [get ID] [cmd N] ...\n"
                                 "  MODULE        the process module's file (found as the frame finds modules)\n"
                                 "  set ID VALUE  set a setting: a number, or else a text\n"
                                 "  get ID        read a setting and print it\n"
                                 "  cmd N         send command N\n"
                                 "  IDs and numbers are decimal or hexadecimal with 0x"};

int usage() { return zvcli::bad_usage(kUsage, "a module is needed"); }

void do_set(ZPMHandle module, DWORD id, const char* value) {
  long long number = 0;
  ZERR status = 0;
  if (parse_number(value, &number)) {
    status = ZPM_CallProcessProc(module, ZPM_MSG_SET, id, 0, static_cast<DWORD_PTR>(number), sizeof(DWORD));
  } else {
    status = ZPM_CallProcessProc(module, ZPM_MSG_SET, id, 0, reinterpret_cast<DWORD_PTR>(value),
                                 static_cast<DWORD>(std::strlen(value) + 1));
  }
  std::printf("set 0x%lX %s: %ld\n", static_cast<unsigned long>(id), value, static_cast<long>(status));
}

// A value the module answers outside its table has no type to ask: it is
// read as a text when it starts with a printable character and ends within
// the buffer, else as a number.
bool looks_like_text(const char* buffer, size_t size) {
  return std::isprint(static_cast<unsigned char>(buffer[0])) && std::memchr(buffer, '\0', size) != nullptr;
}

void do_get(ZPMHandle module, DWORD id) {
  DWORD type = 0;
  const bool typed = ZPM_CallProcessProc(module, ZPM_MSG_GET, id, ZCLSET_IDX_TYPE, reinterpret_cast<DWORD_PTR>(&type),
                                         sizeof type) == 0;
  char buffer[kTextRoom] = {};
  DWORD number = 0;
  ZERR status = 0;
  bool text = false;
  if (typed && type != ZCLSET_STRING) {
    status = ZPM_CallProcessProc(module, ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(&number), sizeof number);
  } else {
    status = ZPM_CallProcessProc(module, ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(buffer), sizeof buffer);
    text = typed || looks_like_text(buffer, sizeof buffer);
    std::memcpy(&number, buffer, sizeof number);
  }
  if (text) {
    std::printf("get 0x%lX: %ld \"%s\"\n", static_cast<unsigned long>(id), static_cast<long>(status),
                status == 0 ? buffer : "");
  } else {
    std::printf("get 0x%lX: %ld %ld\n", static_cast<unsigned long>(id), static_cast<long>(status),
                status == 0 ? static_cast<long>(static_cast<LONG>(number)) : 0L);
  }
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  if (argc < 2) return usage();
  if (argv[1][0] == '-') return zvcli::bad_usage(kUsage, std::string("unknown option ") + argv[1]);
  std::string file;
  if (!zvcli::library_found(kUsage, argv[1], &file)) return 1;
  ZPMHandle module = 0;
  const ZERR created = ZPM_ProcessCreate(file.c_str(), nullptr, &module);
  std::printf("create %s: %ld\n", argv[1], static_cast<long>(created));
  if (created != 0) return 1;
  int result = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    long long id = 0;
    if (word == "set" && i + 2 < argc && parse_number(argv[i + 1], &id)) {
      do_set(module, static_cast<DWORD>(id), argv[i + 2]);
      i += 2;
    } else if (word == "get" && i + 1 < argc && parse_number(argv[i + 1], &id)) {
      do_get(module, static_cast<DWORD>(id));
      i += 1;
    } else if (word == "cmd" && i + 1 < argc && parse_number(argv[i + 1], &id)) {
      const ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_COMMAND, static_cast<DWORD>(id), 0, 0, 0);
      std::printf("cmd %lld: %ld\n", id, static_cast<long>(status));
      i += 1;
    } else {
      std::fprintf(stderr, "zpmrun: \"%s\" is no message\n", argv[i]);
      result = 2;
      break;
    }
  }
  std::printf("destroy: %ld\n", static_cast<long>(ZPM_ProcessDestroy(module)));
  return result;
}
