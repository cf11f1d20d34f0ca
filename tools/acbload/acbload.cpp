// acbload: runs a board command script ("LOADER.SCR") against the configured
// boards through the board loader, with the loader's messages on the
// standard output, and ends with the lines done and the status. One call of
// the loader runs at most 8,000 lines; the tool calls it again until the
// script ends, so no line after that goes unrun.
//
//   acbload SCRIPT        SCRIPT is a host file name ("C:\..." or a native path)

#include <cstdio>
#include <string>

#include "acb/acbldr32.h"
#include "command_line.h"
#include "windows.h"

namespace {
constexpr zvcli::Usage kUsage = {"acbload",
                                 "acbload SCRIPT\n"
                                 "  SCRIPT  a board command script (LOADER.SCR), as a host file name\n"
                                 "          (\"C:\\...\" under the machine root) or a native path"};
}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  if (argc != 2) return zvcli::bad_usage(kUsage, argc < 2 ? "a script is needed" : "one script only");
  if (argv[1][0] == '-') return zvcli::bad_usage(kUsage, std::string("unknown option ") + argv[1]);
  std::string script;
  if (!zvcli::input_found(kUsage, argv[1], zvcli::kBoardScript, &script)) return 1;
  LoadAcbOptions options{2, nullptr, script.c_str()};
  AcbStatus status = LoadAcbOpen(&options);
  DWORD done = 0;
  if (status == 0) {
    constexpr DWORD kLinesPerCall = 8000;  // what a line count of 0 runs
    DWORD lines = kLinesPerCall;
    while (status == 0 && lines == kLinesPerCall) {
      status = LoadAcbExecute(kLinesPerCall, nullptr, &lines);
      done += lines;
    }
    LoadAcbClose();
  }
  std::printf("\n\nacbload: %lu lines done, status 0x%08lX: %s\n", static_cast<unsigned long>(done),
              static_cast<unsigned long>(status), LoadAcbError(status));
  return status == 0 ? 0 : 1;
}
