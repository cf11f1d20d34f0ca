// Calls a careless or hostile host may make: instances that do not resolve,
// and texts that run into memory the process cannot read. Each is refused
// with a failure before the driver touches anything, and nothing faults.

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "entry_fixture.h"

namespace {

using isistest::EntryTest;

constexpr LONG encoded(SHORT code) { return static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(code)) << 16); }
constexpr LONG kBadHandle = encoded(-1016);  // the toolkit's bad handle, -16
constexpr LONG kBadParam = encoded(-4501);

// Readable memory (room for the longest text) followed by an unreadable
// page: a text placed at the end of the readable part runs into the
// unreadable page unless it ends in time.
class EdgeOfMemory {
 public:
  EdgeOfMemory() : page_(static_cast<size_t>(::sysconf(_SC_PAGESIZE))), readable_((kRoom / page_ + 1) * page_) {
    void* p = ::mmap(nullptr, readable_ + page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    if (base_ != nullptr && ::mprotect(base_ + readable_, page_, PROT_NONE) != 0) {
      ::munmap(base_, readable_ + page_);
      base_ = nullptr;
    }
  }
  ~EdgeOfMemory() {
    if (base_ != nullptr) ::munmap(base_, readable_ + page_);
  }
  EdgeOfMemory(const EdgeOfMemory&) = delete;
  EdgeOfMemory& operator=(const EdgeOfMemory&) = delete;
  bool ready() const { return base_ != nullptr; }
  // The bytes of `text` (no terminator added) as the last readable bytes.
  DWORD_PTR place(const std::string& text) {
    char* at = base_ + readable_ - text.size();
    std::memcpy(at, text.data(), text.size());
    return reinterpret_cast<DWORD_PTR>(at);
  }

 private:
  static constexpr size_t kRoom = 70000;
  size_t page_;
  size_t readable_;
  char* base_ = nullptr;
};

// The stack, page and zone starts and the data start use the instance's own
// link: one that does not resolve is refused while another instance has the
// scanner open, and neither the link record nor the next driver is touched.
TEST_F(EntryTest, StartsRefuseAnInstanceThatDoesNotResolve) {
  isishost::DriverInstance ended(library_->entry());
  ASSERT_EQ(ended.created(), 0);
  const DWORD_PTR gone = ended.link().instance;
  ASSERT_EQ(ended.end(), 0);
  isishost::DriverInstance& open = opened();
  const struct {
    const char* name;
    DWORD_PTR instance;
  } instances[] = {{"null", 0}, {"made up", 0x12345}, {"ended", gone}};
  for (const auto& i : instances) {
    for (DWORD message : {SCAN_DRV_NSTACK, SCAN_DRV_NPAGE, SCAN_DRV_NZONE, SCAN_DRV_NDATA}) {
      next_.clear();
      next_.script(message, {5});
      PixLink record{};
      EXPECT_EQ(library_->entry()(i.instance, message, 0, reinterpret_cast<DWORD_PTR>(&record)), kBadHandle)
          << i.name << " " << message;
      EXPECT_EQ(record.proc, nullptr) << i.name << " " << message;
      EXPECT_TRUE(next_.received().empty()) << i.name << " " << message;
    }
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  EXPECT_EQ(open.text(kBadHandle), "Bad handle or unable to access data with handle");
  // The open instance goes on from where it was.
  next_.script(SCAN_DRV_NSTACK, {});
  PixLink stack{};
  EXPECT_EQ(open.send(SCAN_DRV_NSTACK, 0, &stack), 0);
  EXPECT_EQ(stack.instance, open.link().instance);
}

// A text is read to its end only when it ends before unreadable memory and
// within its bound: a text value 65534 characters, a file name MAX_PATH - 1.
TEST_F(EntryTest, TextsThatRunIntoUnreadableMemoryAreRefused) {
  EdgeOfMemory memory;
  ASSERT_TRUE(memory.ready());
  isishost::DriverInstance& d = opened(false);
  const std::string longName(MAX_PATH, 'n');
  const std::string longText(65535, 't');
  const struct {
    const char* name;
    DWORD message;
    std::string section;  // the value argument; empty: the tag
    std::string text;     // the pointer argument, placed at the edge
    LONG result;
  } cases[] = {
      {"string without its end", SCAN_PARM_SET_STRING, "", "Halftone", kBadParam},
      {"string ending at the edge", SCAN_PARM_SET_STRING, "", std::string("Halftone", 9), 0},
      {"string over its bound", SCAN_PARM_SET_STRING, "", longText + '\0', kBadParam},
      {"string at its bound", SCAN_PARM_SET_STRING, "", longText.substr(1) + '\0', 0},
      {"file without its end", SCAN_PARM_SAVE_FILE, std::string("edge", 5), "edge.ini", kBadParam},
      {"file over its bound", SCAN_PARM_SAVE_FILE, std::string("edge", 5), longName + '\0', kBadParam},
      {"file ending at the edge", SCAN_PARM_SAVE_FILE, std::string("edge", 5), std::string("edge.ini", 9), 0},
      {"section without its end", SCAN_PARM_SAVE_FILE, "edge", std::string("edge.ini", 9), kBadParam},
      {"restore file without its end", SCAN_PARM_RESTORE_FILE, std::string("edge", 5), "edge.ini", kBadParam},
      {"restore section without its end", SCAN_PARM_RESTORE_FILE, "edge", std::string("edge.ini", 9), kBadParam},
      {"restore ending at the edge", SCAN_PARM_RESTORE_FILE, std::string("edge", 5), std::string("edge.ini", 9), 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(d.send(SCAN_PARM_SET_STRING, pix_value(PARM_DITHER), "None"), 0);
    std::vector<char> section(c.section.begin(), c.section.end());
    DWORD_PTR value = pix_value(PARM_DITHER);
    DWORD_PTR pointer = 0;
    if (c.section.empty()) {
      pointer = memory.place(c.text);
    } else if (c.section.back() == '\0') {
      value = reinterpret_cast<DWORD_PTR>(section.data());
      pointer = memory.place(c.text);
    } else {  // the section at the edge, the file in readable memory
      value = memory.place(c.section);
      pointer = reinterpret_cast<DWORD_PTR>(c.text.c_str());
    }
    EXPECT_EQ(d.send(c.message, value, pointer), c.result) << c.name;
    if (c.message == SCAN_PARM_SET_STRING) {
      const LONG expected = c.result == 0 ? static_cast<LONG>(std::strlen(c.text.c_str()) + 1) : 5;
      LONG length = 0;
      EXPECT_EQ(d.send(SCAN_PARM_GET_LENGTH, pix_value(PARM_DITHER), &length), 0) << c.name;
      EXPECT_EQ(length, expected) << c.name << ": a refused text sets nothing";
    }
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  // The file named at the edge holds what was saved there.
  EXPECT_NE(ztest::read_file(isistest::windows_file("edge.ini")).find("[edge]"), std::string::npos);
}

}  // namespace
