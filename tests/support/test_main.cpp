// Test main: each test runs with its own temporary ZIVRA_ROOT holding an
// empty Windows directory, removed again when the test ends.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class FreshRoot : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    char pattern[] = "/tmp/zivra-test-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    root_ = dir;
    std::filesystem::create_directories(root_ + "/c/WINDOWS/SYSTEM32");
    ::setenv("ZIVRA_ROOT", root_.c_str(), 1);
    ::setenv("TEMP", (root_ + "/tmp").c_str(), 1);
    std::filesystem::create_directories(root_ + "/tmp");
  }
  void OnTestEnd(const testing::TestInfo& info) override {
    if (!root_.empty() && (info.result() == nullptr || info.result()->Passed() || std::getenv("ZV_KEEP_ROOT") == nullptr)) {
      std::error_code ec;
      std::filesystem::remove_all(root_, ec);
    }
    root_.clear();
  }
  std::string root_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshRoot);
  return RUN_ALL_TESTS();
}
