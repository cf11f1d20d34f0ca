// The error log of the scanning API.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "test_files.h"
#include "win/path.h"
#include "zrq310.h"

namespace {

constexpr const char* kLog = "C:\\ZIVRA\\LOGS\\zrq.log";

void log_to(const std::string& file) {
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[ErrorLog]\r\nFilename=" + file + "\r\n");
}

// The lines of the log, each without its CR LF (which every line must have).
std::vector<std::string> log_lines() {
  const std::string text = ztest::read_file(kLog);
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(ZrqLog, NoFileNameMeansNoLog) {
  EXPECT_EQ(ZRQLogMsg("nothing"), ZERR_OK) << "no Zivra200.ini";
  log_to("");
  EXPECT_EQ(ZRQLogErr("nothing", -5), ZERR_OK);
  EXPECT_FALSE(ztest::file_exists(kLog));
  EXPECT_EQ(ZRQLogMsg(nullptr), ZERR_BAD_POINTER);
  EXPECT_EQ(ZRQLogErr(nullptr, 0), ZERR_BAD_POINTER);
}

TEST(ZrqLog, LinesCarryDateTimeMessageAndStatus) {
  ztest::write_file("C:\\ZIVRA\\LOGS\\keep", "");
  log_to(kLog);
  ASSERT_EQ(ZRQLogMsg("Board opened"), ZERR_OK);
  ASSERT_EQ(ZRQLogErr("Scan failed", -1), ZERR_OK);
  ASSERT_EQ(ZRQLogErr("Status", 0x1234ABCD), ZERR_OK);
  const std::vector<std::string> lines = log_lines();
  ASSERT_EQ(lines.size(), 3u);
  const std::regex stamp(R"(\d{4}-\d{1,2}-\d{1,2} \d{1,2}:\d{1,2}:\d{1,2} (.*))");
  const char* messages[] = {"Board opened", "Scan failed 0xffffffff", "Status 0x1234abcd"};
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[i], match, stamp)) << lines[i];
    EXPECT_EQ(match[1], messages[i]);
  }
}

TEST(ZrqLog, LongMessagesAreCut) {
  ztest::write_file("C:\\ZIVRA\\LOGS\\keep", "");
  log_to(kLog);
  ASSERT_EQ(ZRQLogErr(std::string(3000, 'm').c_str(), 42), ZERR_OK);
  const std::vector<std::string> lines = log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LE(lines[0].size() + 2, 2047u);
  EXPECT_LE(std::count(lines[0].begin(), lines[0].end(), 'm'), 2035);
}

TEST(ZrqLog, AFileThatCannotBeWrittenFails) {
  log_to("C:\\NO\\SUCH\\FOLDER\\zrq.log");
  EXPECT_EQ(ZRQLogMsg("lost"), ZERR_WRITE);
}

// A folder of the host beside the test's root, removed again at the end.
class Outside {
 public:
  Outside() {
    char pattern[] = "/tmp/zivra-outside-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (dir != nullptr) path_ = dir;
  }
  ~Outside() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The log's name is read from a settings file: it never leads to the
// host's own files, whatever form it takes; a link the owner placed inside
// the root is followed.
TEST(ZrqLog, ANameOutsideTheRootIsRefused) {
  Outside outside;
  ASSERT_FALSE(outside.path().empty());
  const std::string away = std::filesystem::path(outside.path()).filename();
  const std::string root = zwin::root();
  std::filesystem::create_directory_symlink(outside.path(), ztest::native("C:\\LINKED"));
  ztest::write_file("C:\\ZIVRA\\LOGS\\keep", "");
  struct Case {
    const char* name;
    std::string file;     // what [ErrorLog] Filename says
    std::string written;  // the native file that gets the line, or none
    bool from_outside;    // run with the current folder outside the root
  } cases[] = {
      {"native path elsewhere", outside.path() + "/native.log", "", false},
      {"native path climbing out of the root", root + "/c/../../" + away + "/climb.log", "", false},
      {"relative name from a folder outside the root", "relative.log", "", true},
      {"native path inside the root", root + "/c/ZIVRA/LOGS/native.log", root + "/c/ZIVRA/LOGS/native.log", false},
      {"drive path", kLog, ztest::native(kLog), false},
      {"drive path climbing to its root", "C:\\..\\..\\up.log", root + "/c/up.log", false},
      {"link the owner placed inside the root", "C:\\LINKED\\linked.log", outside.path() + "/linked.log", false},
  };
  const std::string cwd = std::filesystem::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_to(c.file);
    if (c.from_outside) std::filesystem::current_path(outside.path());
    const ZERR status = ZRQLogMsg("line");
    std::filesystem::current_path(cwd);
    if (c.written.empty()) {
      EXPECT_EQ(status, ZERR_WRITE);
    } else {
      EXPECT_EQ(status, ZERR_OK);
      EXPECT_NE(ztest::read_file(c.written).find("line\r\n"), std::string::npos);
    }
  }
  // Nothing reached the host's folder but through the owner's link.
  std::vector<std::string> there;
  for (const auto& entry : std::filesystem::directory_iterator(outside.path()))
    there.push_back(entry.path().filename());
  EXPECT_EQ(there, std::vector<std::string>{"linked.log"});
}

}  // namespace
