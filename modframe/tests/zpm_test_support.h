#pragma once
// Helpers of the frame and scheduler tests: settings by message, the trace
// the test modules write, and modules found by name.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"
#include "zas.h"
#include "zcl310.h"
#include "zpm310.h"

namespace zpmtest {

inline DWORD_PTR ptr(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

inline ZERR get_dword(ZPMHandle module, DWORD id, DWORD* value, LONG index = 0) {
  return ZPM_CallProcessProc(module, ZPM_MSG_GET, id, index, ptr(value), sizeof *value);
}

inline DWORD dword_of(ZPMHandle module, DWORD id, LONG index = 0) {
  DWORD value = 0xDEADBEEF;
  EXPECT_EQ(get_dword(module, id, &value, index), 0) << std::hex << id;
  return value;
}

inline std::string text_of(ZPMHandle module, DWORD id, DWORD size = 256) {
  std::string text(size, '\0');
  EXPECT_EQ(ZPM_CallProcessProc(module, ZPM_MSG_GET, id, 0, ptr(text.data()), size), 0) << std::hex << id;
  return text.c_str();
}

inline ZERR set_dword(ZPMHandle module, DWORD id, DWORD value, LONG index = 0) {
  return ZPM_CallProcessProc(module, ZPM_MSG_SET, id, index, value, sizeof value);
}

inline ZERR set_text(ZPMHandle module, DWORD id, const std::string& text) {
  return ZPM_CallProcessProc(module, ZPM_MSG_SET, id, 0, ptr(text.c_str()), static_cast<DWORD>(text.size() + 1));
}

inline ZERR command(ZPMHandle module, DWORD number) {
  return ZPM_CallProcessProc(module, ZPM_MSG_COMMAND, number, 0, 0, 0);
}

// The native path of a library in the output folder.
inline std::string module_path(const std::string& name) { return ztest::output_dir() + "/" + name; }

inline ZPMHandle create(const std::string& path, const char* entry = nullptr) {
  ZPMHandle module = 0;
  EXPECT_EQ(ZPM_ProcessCreate(path.c_str(), entry, &module), 0) << path;
  return module;
}

// The number of references a store holds: it is released until it goes.
inline int drain(ZASStore store) {
  int count = 0;
  while (count < 1000 && ZAS_Release(store) == 0) ++count;
  return count;
}

// The test modules append one line per message to the trace file.
class Trace {
 public:
  Trace() : path_(ztest::native("C:\\WINDOWS\\trace.txt")) { ::setenv("ZVTEST_TRACE", path_.c_str(), 1); }
  ~Trace() { ::unsetenv("ZVTEST_TRACE"); }
  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::istringstream in(ztest::read_file(path_));
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
  // The lines holding `event` as whole words ("command 1" is not "command
  // 11"), after the module name or with it.
  std::vector<std::string> lines_of(const std::string& event) const {
    std::vector<std::string> result;
    for (const std::string& line : lines()) {
      for (size_t at = line.find(event); at != std::string::npos; at = line.find(event, at + 1)) {
        const size_t end = at + event.size();
        if ((at == 0 || line[at - 1] == ' ') && (end == line.size() || line[end] == ' ')) {
          result.push_back(line);
          break;
        }
      }
    }
    return result;
  }
  void clear() const { ztest::write_file(path_, ""); }

 private:
  std::string path_;
};

}  // namespace zpmtest
