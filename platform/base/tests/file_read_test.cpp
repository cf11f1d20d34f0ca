#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_files.h"
#include "win/file_read.h"

namespace {

using zwin::FileFault;

constexpr uint64_t kBound = 1024;

std::string place(const char* name) { return ztest::native(std::string("C:\\READ\\") + name); }

// Every kind of entry a name can lead to, each refused for what it is
// before a byte is read and without waiting; a sound file is read whole.
TEST(FileRead, ChecksWhatTheOpenGaveBeforeReading) {
  ztest::write_file(place("good.txt"), std::string(kBound, 'g'));
  ztest::write_file(place("empty.txt"), "");
  std::filesystem::create_directories(place("folder"));
  ASSERT_EQ(::mkfifo(place("fifo").c_str(), 0644), 0);
  ztest::write_file(place("sparse"), "");
  ASSERT_EQ(::truncate(place("sparse").c_str(), 4LL << 30), 0);
  std::filesystem::create_symlink("/dev/zero", place("zero"));
  struct Case {
    std::string path;
    FileFault fault;
    size_t bytes;
  } cases[] = {
      {place("good.txt"), FileFault::kNone, kBound},
      {place("empty.txt"), FileFault::kNone, 0},
      {place("folder"), FileFault::kFolder, 0},
      {place("fifo"), FileFault::kFifo, 0},
      {"/dev/zero", FileFault::kDevice, 0},
      {place("zero"), FileFault::kDevice, 0},
      {place("sparse"), FileFault::kTooLarge, 0},
      {place("missing"), FileFault::kNotFound, 0},
      {place("good.txt") + "/under", FileFault::kNotFound, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(zwin::check_file_to_read(c.path, kBound).fault, c.fault);
    std::string bytes = "left over";
    const zwin::FileCheck read = zwin::read_file_checked(c.path, kBound, &bytes);
    EXPECT_EQ(read.fault, c.fault);
    EXPECT_EQ(bytes.size(), c.bytes);
  }
  EXPECT_EQ(zwin::check_file_to_read(place("sparse"), kBound).size, uint64_t{4} << 30);
}

// A file whose size says nothing (the kernel's own files say 0) is read
// only to one byte past the bound, then refused.
TEST(FileRead, AFileLongerThanItsSizeSaysStopsAtTheBound) {
  std::string bytes;
  const zwin::FileCheck read = zwin::read_file_checked("/proc/self/maps", 16, &bytes);
  EXPECT_EQ(read.fault, FileFault::kTooLarge);
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(zwin::read_file_checked("/proc/self/maps", 1 << 20, &bytes).ok());
  EXPECT_FALSE(bytes.empty());
}

}  // namespace
