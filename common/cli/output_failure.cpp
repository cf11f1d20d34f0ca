// The line that says an output could not be written, and why.

#include <string>

#include "command_line.h"
#include "win/path.h"
#include "windows.h"

namespace zvcli {

std::string unwritten(const std::string& name, const std::string& native) {
  const DWORD error = GetLastError();
  const std::string path = native.empty() ? zwin::native_path(name.c_str()) : native;
  SetLastError(error);
  return name + ": " + why_not_written(path);
}

int output_failed(const Usage& usage, const std::string& name, const std::string& native, const std::string& detail) {
  return fail(usage, unwritten(name, native) + (detail.empty() ? "" : " (" + detail + ")"));
}

}  // namespace zvcli
