// The loads through a board on the simulated bus, its driver and the board
// OS stand-in: the board OS image, primitives, data and logic files, fonts,
// a memory file read back, and the loader text.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "acb/acb_loads.h"
#include "access_fixture.h"
#include "link/coff_format.h"
#include "coffwrite/coff_writer.h"
#include "open_count.h"

namespace acbtest {
namespace {

namespace coff = acbaccess::coff;
using coffwrite::Object;
using coffwrite::Section;

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 13 + (i >> 7));
  return b;
}

class LoadsTest : public AccessTest {
 public:
  // Writes a file under C:\board and returns its name there.
  std::string host_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::path folder = std::filesystem::path(std::getenv("ZIVRA_ROOT")) / "c" / "board";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(coffwrite::save((folder / name).string(), bytes));
    return "C:\\board\\" + name;
  }
  std::vector<uint8_t> read_host(const std::string& name) {
    std::ifstream in(std::filesystem::path(std::getenv("ZIVRA_ROOT")) / "c" / "board" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<uint8_t> board_bytes(DWORD address, size_t n) {
    std::vector<uint8_t> out(n);
    board().read_bytes(address, out.data(), n);
    return out;
  }
  std::string text() {
    char buffer[600];
    AcbCopyDisplayBuf(buffer, sizeof buffer);
    return buffer;
  }
  std::vector<acbboard::OsCommand> taken(WORD code) {
    std::vector<acbboard::OsCommand> out;
    for (const acbboard::OsCommand& c : os().taken())
      if (c.code == code) out.push_back(c);
    return out;
  }
  // A byte-addressed primitive: code, and data with a pointer into the code.
  Object primitive(uint32_t entry = 0x10) {
    Object o;
    o.entry = entry;
    Section text{".text", 0, 0, 0, pattern(200, 1), true, {}, coffwrite::kText};
    Section data{".data", 0x100, 0x100, 0, pattern(40, 2), true, {{4, 0, 31, false}}, coffwrite::kData};
    o.sections = {text, data};
    o.symbols = {{"_start", 0, 1, 2, 0}};
    return o;
  }
};

TEST_F(LoadsTest, TheOsImageLeavesTheBoardLoadedThenRunning) {
  boards(1);
  DWORD index = 0;
  ASSERT_EQ(AcbOpen("engine1", &index), 0u);
  Object image = coffwrite::os_image(0x0305);
  std::string file = host_file("acbos.obj", coffwrite::write_object(image));
  ASSERT_EQ(AcbLoadACBOS(1, file.c_str(), 1), 0u);

  // Loaded: the loader reads the mark, the version (byte 2) and the status (byte 8).
  BYTE scb[48] = {};
  ASSERT_EQ(AcbGetSCB(1, scb), 0u);
  WORD mark, version, state, board_field;
  DWORD status;
  std::memcpy(&mark, scb, 2);
  std::memcpy(&version, scb + 2, 2);
  std::memcpy(&state, scb + 4, 2);
  std::memcpy(&board_field, scb + 6, 2);
  std::memcpy(&status, scb + 8, 4);
  EXPECT_EQ(mark, 0xAAAA);
  EXPECT_EQ(version, 0x0305);
  EXPECT_EQ(board_field, 11);  // the board type code, put by the load
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(state, 0);  // not running: no command block is executed yet
  EXPECT_TRUE(board().prom_running());
  // The relocated sections lie at the start of free memory.
  DWORD free_start = board().settings().first_free;
  EXPECT_EQ(board_bytes(free_start, 256), image.sections[0].data);
  EXPECT_NE(text().find("6 sections"), std::string::npos);

  // Running after the PROM's start: the OS serves from the image's blocks.
  ASSERT_EQ(AcbInitACBOS(1), 0u);
  ASSERT_EQ(AcbGetSCBState(1, &state), 0u);
  EXPECT_EQ(state, 2);
  coffwrite::OsImageLayout layout;
  EXPECT_EQ(os().hcb(), layout.hcb);
  DWORD address = 0;
  EXPECT_EQ(AcbAllocMem(1, &address, 64), 0u);
}

TEST_F(LoadsTest, APrimitiveIsLinkedIntoItsMemoryAndAnnounced) {
  running_board();
  Object o = primitive();
  std::string file = host_file("prim.obj", coffwrite::write_object(o));
  AcbStatus loaded = 1;
  const std::string native = std::string(std::getenv("ZIVRA_ROOT")) + "/c/board/prim.obj";
  EXPECT_EQ(ztest::opens_of(native, [&] { loaded = AcbLoadPrimitive(1, file.c_str(), 0x55, 3, 0x1234, 1); }), 1)
      << "sized and linked from one open";
  ASSERT_EQ(loaded, 0u);

  std::vector<acbboard::OsCommand> alloc = taken(acbboard::kCmdAllocate);
  ASSERT_EQ(alloc.size(), 1u);
  uint32_t needs = 0x100 + 40 + 32;
  EXPECT_EQ(alloc[0].parameter(0), needs + 16);
  auto objects = os().objects();
  ASSERT_EQ(objects.count(0x55), 1u);
  const acbboard::LoadedObject& p = objects[0x55];
  EXPECT_EQ(p.first, 3);
  EXPECT_EQ(p.second, 0x1234);
  EXPECT_EQ(p.size, needs);
  EXPECT_EQ(p.entry, p.address + 0x10);
  EXPECT_EQ(board_bytes(p.address, 200), o.sections[0].data);
  std::vector<uint8_t> data = o.sections[1].data;
  uint32_t pointer = (uint32_t(data[4]) | data[5] << 8 | data[6] << 16 | uint32_t(data[7]) << 24) + p.address;
  std::memcpy(data.data() + 4, &pointer, 4);
  EXPECT_EQ(board_bytes(p.address + 0x100, 40), data);

  // An application is a primitive with both values 0.
  std::string task = host_file("task.obj", coffwrite::write_object(primitive()));
  ASSERT_EQ(AcbLoadApplication(1, task.c_str(), 0x56, 1), 0u);
  EXPECT_EQ(os().objects()[0x56].first, 0);
  EXPECT_EQ(os().objects()[0x56].second, 0);
}

TEST_F(LoadsTest, ABitAddressedPrimitiveIsAlignedInsideItsSpareBytes) {
  running_board();
  Object o;
  o.target = coffwrite::kTargetBitAddressed;
  o.sections = {{".text", 0, 0, 4000, pattern(500, 3), true, {}, coffwrite::kText},
                {".data", 4000, 4000, 4000, pattern(500, 4), true, {}, coffwrite::kData}};
  std::string file = host_file("gsp.obj", coffwrite::write_object(o));
  ASSERT_EQ(AcbLoadPrimitive(1, file.c_str(), 0x60, 0, 0, 1), 0u);
  std::vector<acbboard::OsCommand> alloc = taken(acbboard::kCmdAllocate);
  ASSERT_EQ(alloc.size(), 1u);
  EXPECT_EQ(alloc[0].parameter(0), 1068u);  // (8000 + 32) / 8 + 64
  const acbboard::LoadedObject p = os().objects()[0x60];
  EXPECT_EQ(p.size, 1004u);
  DWORD linked = (p.address + 512) & ~511u;
  EXPECT_EQ(board_bytes(linked, 500), o.sections[0].data);
}

// The memory an object asks for covers every section where the linker puts
// it (at its virtual address), and nothing is written outside it: not past
// the block into a neighbour, not around the end of the address space.
TEST_F(LoadsTest, AnObjectIsWrittenOnlyIntoItsOwnMemory) {
  running_board();
  struct Case {
    const char* what;
    std::vector<Section> sections;
    AcbStatus status;
    uint32_t needs;  // the bytes announced
  };
  const uint32_t far = 0x01000000;
  const Case cases[] = {
      {"a section 16 MB above its physical address", {{".text", 0, far, 0, pattern(156, 5), true, {}, coffwrite::kText}},
       0, far + 156 + 32},
      {"a .bss above the highest physical address",
       {{".text", 0x100, 0, 0, pattern(64, 6), true, {}, coffwrite::kText},
        {".bss", 0, 0x40, 0x8000, {}, false, {}, coffwrite::kBss}},
       0, 0x40 + 0x8000 + 32},
      {"a .bss of 0xFFFFFF00 bytes",
       {{".text", 0x100, 0, 0, pattern(64, 7), true, {}, coffwrite::kText},
        {".bss", 0, 0x40, 0xFFFFFF00, {}, false, {}, coffwrite::kBss}},
       coff::kStatusOutOfMemory, 0},
      {"a .bss that with its spare bytes needs 4 GB",
       {{".text", 0x100, 0, 0, pattern(64, 7), true, {}, coffwrite::kText},
        {".bss", 0, 0x40, 0xFFFFFF90, {}, false, {}, coffwrite::kBss}},
       coff::kStatusInvalidObject, 0},
  };
  DWORD id = 0x90;
  for (const Case& c : cases) {
    // A free hole of 1 KB in front of a neighbour that holds a pattern: an
    // object sized too small goes into the hole and runs on into it.
    DWORD hole = 0, neighbour = 0;
    ASSERT_EQ(AcbAllocMem(1, &hole, 1024), 0u);
    ASSERT_EQ(AcbAllocMem(1, &neighbour, 0x10000), 0u);
    const std::vector<uint8_t> kept = pattern(0x10000, 9);
    ASSERT_EQ(AcbWriteNByte(1, const_cast<uint8_t*>(kept.data()), neighbour, DWORD(kept.size())), 0u);
    ASSERT_EQ(AcbReleaseMem(1, hole), 0u);
    const size_t allocations = os().allocations().size();

    Object o;
    o.sections = c.sections;
    const std::string file = host_file("placed.obj", coffwrite::write_object(o));
    EXPECT_EQ(AcbLoadPrimitive(1, file.c_str(), ++id, 0, 0, 1), c.status) << c.what;
    EXPECT_EQ(board_bytes(neighbour, kept.size()), kept) << c.what << ": the neighbour is untouched";
    if (c.status == 0) {
      const acbboard::LoadedObject p = os().objects()[id];
      EXPECT_EQ(p.size, c.needs) << c.what;
      const Section& first = c.sections[0];
      EXPECT_EQ(board_bytes(p.address + first.virtual_address, first.data.size()), first.data) << c.what;
      EXPECT_EQ(AcbDeleteFile(1, id), 0u);
    } else {
      EXPECT_EQ(os().allocations().size(), allocations) << c.what << ": nothing is left allocated";
    }
    ASSERT_EQ(AcbReleaseMem(1, neighbour), 0u);
  }
}

TEST_F(LoadsTest, AFailedPrimitiveLoadReleasesItsMemory) {
  running_board();
  struct Case {
    const char* what;
    bool bad_symbol;
    bool id_taken;
    AcbStatus status;
  };
  const Case cases[] = {
      {"the link fails", true, false, coff::kStatusInvalidObject},
      {"the announcement is refused", false, true, acbboard::kOsMemoryFileExists},
  };
  std::string taken_file = host_file("first.obj", coffwrite::write_object(primitive()));
  ASSERT_EQ(AcbLoadPrimitive(1, taken_file.c_str(), 0x70, 0, 0, 1), 0u);
  const size_t kept = os().allocations().size();
  for (const Case& c : cases) {
    Object o = primitive();
    if (c.bad_symbol) o.sections[1].relocations[0].symbol = 9;
    std::string file = host_file("bad.obj", coffwrite::write_object(o));
    EXPECT_EQ(AcbLoadPrimitive(1, file.c_str(), c.id_taken ? 0x70 : 0x71, 0, 0, 1), c.status) << c.what;
    EXPECT_EQ(os().allocations().size(), kept) << c.what;
  }
  EXPECT_EQ(AcbLoadPrimitive(1, "C:\\board\\none.obj", 0x72, 0, 0, 1), coff::kStatusCannotOpen);
  EXPECT_EQ(taken(acbboard::kCmdAllocate).size(), 3u);  // nothing allocated for a file that does not open
}

TEST_F(LoadsTest, DataAndLogicFilesAreCopiedAndReadBackWordByWord) {
  running_board();
  std::vector<uint8_t> bits = coffwrite::lca_file(5001, 9);
  std::string file = host_file("logic.bit", bits);
  ASSERT_EQ(AcbLoadLCA(1, file.c_str(), 0x33, 1), 0u);
  const acbboard::LoadedObject f = os().objects()[0x33];
  EXPECT_EQ(f.size, 5001u);
  EXPECT_EQ(board_bytes(f.address, bits.size()), bits);
  char expected[120];
  std::snprintf(expected, sizeof expected, "\n   File load address = 0x%lx\n   File load size = 0x%lx\n",
                static_cast<unsigned long>(f.address), 5001ul);
  EXPECT_EQ(text(), expected);

  // Read back: every whole word, each in host order.
  ASSERT_EQ(AcbUnloadFile(1, "C:\\board\\back.bin", 0x33), 0u);
  std::vector<uint8_t> back = read_host("back.bin");
  ASSERT_EQ(back.size(), 5000u);
  for (size_t i = 0; i < back.size(); i += 2) {
    ASSERT_EQ(back[i], bits[i + 1]) << i;
    ASSERT_EQ(back[i + 1], bits[i]) << i;
  }
  // An id the board does not know leaves an empty file.
  EXPECT_EQ(AcbUnloadFile(1, "C:\\board\\none.bin", 0x34), coff::kStatusNoMemoryFile);
  EXPECT_TRUE(read_host("none.bin").empty());
  EXPECT_EQ(AcbLoadFile(1, "C:\\board\\missing.bin", 0x35, 1), coff::kStatusCannotOpen);
}

TEST_F(LoadsTest, FontsLoadWholeWithTheirHeader) {
  running_board();
  std::vector<uint8_t> font = coffwrite::font_file(1300, 5);
  std::string file = host_file("font.fnt", font);
  ASSERT_EQ(AcbLoadFont(1, file.c_str(), 0x40, 1), 0u);
  const acbboard::LoadedObject f = os().objects()[0x40];
  EXPECT_EQ(f.size, 1300u);
  EXPECT_EQ(board_bytes(f.address, font.size()), font);
  EXPECT_NE(text().find("Font load size = 0x514"), std::string::npos);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool allocates;
  };
  std::vector<uint8_t> wrong_magic = font;
  wrong_magic[0] = 0xCC;
  std::vector<uint8_t> no_length = font;
  std::memset(no_length.data() + 4, 0, 4);
  std::vector<uint8_t> longer = font;
  longer[4] = 0xFF;  // 1535 bytes announced, 1300 there
  const Case cases[] = {
      {"wrong magic", wrong_magic, false},
      {"length 0", no_length, false},
      {"header cut short", std::vector<uint8_t>(font.begin(), font.begin() + 40), false},
      {"image shorter than its length", longer, true},
  };
  for (const Case& c : cases) {
    size_t allocations = taken(acbboard::kCmdAllocate).size();
    size_t kept = os().allocations().size();
    std::string bad = host_file("bad.fnt", c.bytes);
    EXPECT_EQ(AcbLoadFont(1, bad.c_str(), 0x41, 1), coff::kStatusBadFont) << c.what;
    EXPECT_EQ(taken(acbboard::kCmdAllocate).size(), allocations + (c.allocates ? 1 : 0)) << c.what;
    EXPECT_EQ(os().allocations().size(), kept) << c.what;
  }
}

TEST_F(LoadsTest, LinkLoadKeepsItsMessagesForTheCopy) {
  running_board();
  std::string file = host_file("plain.obj", coffwrite::write_object(primitive()));
  DWORD address = 0;
  ASSERT_EQ(AcbAllocMem(1, &address, 0x400), 0u);
  ASSERT_EQ(AcbLinkLoad(file.c_str(), address, 0, 1), 0u);
  std::string all = text();
  EXPECT_EQ(all.rfind("   2 sections, unswapped format, little-E data\n   Relocatable file\n", 0), 0u);
  char small[10];
  std::memset(small, 'X', sizeof small);
  AcbCopyDisplayBuf(small, sizeof small);
  EXPECT_EQ(std::string(small), all.substr(0, 9));
  EXPECT_EQ(AcbLinkLoad("C:\\board\\none.obj", address, 0, 1), coff::kStatusCannotOpen);
  EXPECT_EQ(AcbLinkLoad(file.c_str(), address, 0, 3), acbaccess::kBadParameter) << "a board that is not open";
}

// Names an application passes on from a script or a configuration must not
// reach the host's own files: a name that climbs out of the machine root, a
// host path and a link inside the root that points out are each refused as a
// file that does not open, before anything is allocated, read or written.
TEST_F(LoadsTest, FilesOutsideTheMachineRootAreRefused) {
  running_board();
  const std::filesystem::path root = std::getenv("ZIVRA_ROOT");
  const std::filesystem::path outside = root.parent_path() / ("outside-" + root.filename().string() + ".bin");
  const std::vector<uint8_t> kept_bytes = coffwrite::lca_file(300, 4);
  ASSERT_TRUE(coffwrite::save(outside.string(), kept_bytes));
  std::filesystem::create_directories(root / "c" / "board");
  std::filesystem::create_symlink(outside, root / "c" / "board" / "linked.bin");
  ASSERT_EQ(AcbLoadLCA(1, host_file("inside.bit", kept_bytes).c_str(), 0x50, 1), 0u);

  std::string climb;
  for (int i = 0; i < 12; ++i) climb += "..\\";  // to the host's "/" from the folder the suite runs in
  const std::string names[] = {climb + outside.relative_path().string(), outside.string(), "C:\\board\\linked.bin"};
  const size_t allocations = taken(acbboard::kCmdAllocate).size();
  for (const std::string& name : names) {
    EXPECT_EQ(AcbLoadFile(1, name.c_str(), 0x51, 1), coff::kStatusCannotOpen) << name;
    EXPECT_EQ(AcbLoadFont(1, name.c_str(), 0x52, 1), coff::kStatusCannotOpen) << name;
    EXPECT_EQ(AcbLoadPrimitive(1, name.c_str(), 0x53, 0, 0, 1), coff::kStatusCannotOpen) << name;
    EXPECT_EQ(AcbUnloadFile(1, name.c_str(), 0x50), coff::kStatusCannotOpen) << name;
  }
  EXPECT_EQ(taken(acbboard::kCmdAllocate).size(), allocations) << "nothing allocated for a refused name";
  std::ifstream in(outside, std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), kept_bytes) << "the host file is untouched";
  std::filesystem::remove(outside);
}

}  // namespace
}  // namespace acbtest
