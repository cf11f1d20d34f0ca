#pragma once
// Scripts run against boards on the kernel host's simulated bus, through the
// board access library and the driver, with the board OS stand-in and its
// primitives answering; files under C:\ of the test's own root.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "access_fixture.h"
#include "acb/acb_errors.h"
#include "acb/acbldr32.h"
#include "acbboard/primitives.h"
#include "coffwrite/coff_writer.h"

namespace loadertest {

namespace fs = std::filesystem;

inline fs::path host_path(const std::string& relative) { return fs::path(std::getenv("ZIVRA_ROOT")) / "c" / relative; }

inline void write_host_file(const std::string& relative, const std::string& text) {
  fs::create_directories(host_path(relative).parent_path());
  std::ofstream(host_path(relative), std::ios::binary) << text;
}

inline std::string read_host_file(const std::string& relative) {
  std::ifstream in(host_path(relative), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The driver database of the file directory C:\ACB\BIN: the test board is a
// TX3090 (engine bit 0x0400).
inline constexpr char kDatabase[] = R"([Engine1]
Processor=TX3000
Id=0x0004
[Engine2]
Processor=TX3090
Id=0x0400

[ACBOS_1]
Primitive=NotUsed
PrimitiveId=NotUsed
Engines=0x0004
DriverFile=acbos3k.out
[ACBOS_2]
Primitive=NotUsed
PrimitiveId=NotUsed
Engines=0x0600
DriverFile=acbos.out

[TIMER_1]
Primitive=120
PrimitiveId=0x80400001
Engines=0x0004
DriverFile=timer3k.o
[TIMER_2]
Primitive=120
PrimitiveId=0x80400001
Engines=0x0400
DriverFile=timer.o
[COMPRESS_1]
Primitive=180
PrimitiveId=0x80400010
Engines=0x0400
DriverFile=compress.o
[SCSI_1]
Primitive=560
PrimitiveId=0x80400003
Engines=0x0600
DriverFile=scsi.o
[LOG_1]
Primitive=900
PrimitiveId=0x80300021
Engines=0x0600
DriverFile=bplog.o
[UART_1]
Primitive=200
PrimitiveId=0x80400002
Engines=0x0200
DriverFile=uart.o
[NOFILE_1]
Primitive=220
PrimitiveId=0x80400029
Engines=0x0400
[SCANNER_1]
Primitive=140
PrimitiveId=0x80400005
Engines=0x0600
DriverFile=scanner.o
[PRINTER_1]
Primitive=160
PrimitiveId=0x80400006
Engines=0x0600
DriverFile=printer.o

[Scanner1]
Type=FUJITSU
Model=3096G
TypeId=1
ModelId=10
Scsi=Yes
DriverGroup=0x10
DeviceGroup=FujitsuGroup
[Scanner2]
Type=KODAK
Model=900
TypeId=4
ModelId=90
DriverGroup=0x20
DeviceGroup=VideoGroup
[Scanner3]
Type=XEROX
Model=620
TypeId=5
ModelId=5
DriverGroup=0x20
DeviceGroup=VideoGroup
[FujitsuGroup1]
Engines=0x0004
LcaFile=none.lca
DriverFile=fscsi3k.o
[FujitsuGroup2]
Engines=0x0400
LcaFile=none.lca
DriverFile=fscsi.o
[VideoGroup1]
Engines=0x0400
ModelId=5
LcaCount=2
LcaId1=0x80500010
LcaFile1=x1.lca
LcaId2=0x80500011
LcaFile2=x2.lca
DriverFile=video.o
[VideoGroup2]
Engines=0x0400
LcaId=0x80500020
LcaFile=video.lca
DriverFile=video.o

[Printer1]
Type=MONO
Model=P4
TypeId=4
ModelId=1
DriverGroup=0x1
DeviceGroup=PrinterGroup
[Printer2]
Type=MONO
Model=P6
TypeId=2
ModelId=6
DriverGroup=0x1
DeviceGroup=PrinterGroup
[PrinterGroup1]
Engines=0x0400
LcaId=0x80500030
LcaFile=printer.lca
DriverFile=printer.o
)";

// The timer primitive of the database beside the stand-in's own.
inline std::vector<acbboard::PrimitiveSpec> test_primitives() {
  auto specs = acbboard::standard_primitives();
  specs.push_back({120, 0x0104, "TIMER", {}, false, 0, 0, {}});
  specs.push_back({200, 0x0100, "UART", {}, false, 0, 0, {}});
  specs.push_back({220, 0x0100, "NOFILE", {}, false, 0, 0, {}});
  return specs;
}

// A small byte-addressed object file.
inline std::vector<uint8_t> object_file(uint8_t seed) { return coffwrite::code_object(seed); }

class LoaderTest : public acbtest::AccessTest {
 public:
  void SetUp() override {
    AccessTest::SetUp();
    write_host_file("ACB/BIN/bpdriver.dat", kDatabase);
  }
  void TearDown() override {
    LoadAcbClose();
    AccessTest::TearDown();
  }

  // Puts `count` boards on the bus, each with the board OS stand-in; the
  // board information carries `info_flags_` (0x1000: a SCSI interface).
  void boards(int count) {
    std::vector<zwin::kernel::pci::SlotConfig> slots(count);
    for (auto& slot : slots) {
      slot.vector = 59;
      slot.properties["PromKind"] = "0";
      slot.properties["InfoFlags"] = std::to_string(info_flags_);
    }
    zwin::kernel::configure_bus(slots);
    os_.clear();
    for (int n = 1; n <= count; ++n) {
      os_.push_back(std::make_shared<acbboard::StandInOs>(board(n).settings()));
      board(n).set_os(os_.back());
    }
  }
  acbboard::StandInOs& os(int slot = 1) { return *os_[static_cast<size_t>(slot - 1)]; }
  DWORD info_flags_ = 0;

  // Opens the loader in a mode without files.
  void open(DWORD mode = 0) {
    LoadAcbOptions options{mode, nullptr, nullptr};
    ASSERT_EQ(LoadAcbOpen(&options), 0u);
  }

  // Runs a script text; the lines done and the status.
  AcbStatus run(const std::string& script, DWORD* done = nullptr, DWORD lines = 0) {
    text_ = script;
    LPCSTR cursor = text_.c_str();
    DWORD count = 0;
    const AcbStatus status = LoadAcbExecute(lines, &cursor, &count);
    if (done) *done = count;
    consumed_ = static_cast<size_t>(cursor - text_.c_str());
    return status;
  }

  // A running board.
  void answering_board(bool deletes = true) {
    boards(1);
    // Deleting answers whatever the id, unless the OS's own object store is wanted.
    if (deletes) os().set_command(9, [](const acbboard::OsCommand&) { return acbboard::OsAnswer{}; });
  }

  // A board with the primitives of the database, the board's files in the
  // file directory, and a script's first lines that bring its OS up.
  void primitive_board(std::vector<acbboard::PrimitiveSpec> specs = test_primitives()) {
    answering_board(false);
    primitives_ = std::make_unique<acbboard::PrimitiveStandIn>(std::move(specs));
    primitives_->attach(os());
    save("acbos.out", coffwrite::write_object(coffwrite::os_image(0x0305)));
    uint8_t seed = 1;
    for (const char* name : {"timer.o", "compress.o", "scsi.o", "bplog.o", "uart.o", "task.out", "taskdb.out",
                             "fscsi.o", "video.o", "printer.o"})
      save(name, object_file(seed++));
    for (const char* name : {"video.lca", "x1.lca", "x2.lca", "printer.lca"}) save(name, coffwrite::lca_file(64, seed++));
    save("font.fnt", coffwrite::font_file(700, 3));
    save("table.dat", coffwrite::lca_file(300, 4));
  }
  static constexpr char kBringUp[] = "OPEN ENGINE1\nLOADOS\nSTARTOS\n";

  void save(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::create_directories(host_path("ACB/BIN"));
    ASSERT_TRUE(coffwrite::save(host_path("ACB/BIN/" + name).string(), bytes));
  }

  // The loader's commands the board took after the first `from` (the host
  // channel command the driver keeps on the board left out).
  std::vector<acbboard::OsCommand> commands_after(size_t from) {
    std::vector<acbboard::OsCommand> out;
    const auto all = os().taken();
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].code != kHostChannel) out.push_back(all[i]);
    return out;
  }
  std::vector<WORD> codes_after(size_t from) {
    std::vector<WORD> codes;
    for (const auto& c : commands_after(from)) codes.push_back(c.code);
    return codes;
  }
  static constexpr WORD kHostChannel = 60;

  size_t consumed_ = 0;
  std::unique_ptr<acbboard::PrimitiveStandIn> primitives_;

 private:
  std::string text_;
  std::vector<std::shared_ptr<acbboard::StandInOs>> os_;
};

}  // namespace loadertest
