// The board of a bus slot as a person configures it (its OS, the standard
// primitives and the scanner its keys name), loaded by the script the
// scanning API generates for it, through the real board loader.

#include <windows.h>

#include <cstring>
#include <map>
#include <string>

#include "board_stack_fixture.h"
#include "coffwrite/coff_writer.h"
#include "zrq/scripts.h"

namespace zrqtest {
namespace {

// The driver database beside the scanner database: the engine of the
// board, the board OS, the primitive families of a level-1 script for the
// board's model (272: with the clock, PHL, DMA and PIE primitives, tasks in
// ".O" files) and the Corvid scanner's group with its logic file.
constexpr char kDriverSections[] = R"(
[Engine1]
Processor=TX3090
Id=0x0400
[ACBOS_1]
Primitive=NotUsed
PrimitiveId=NotUsed
Engines=0x0400
DriverFile=acbos.out
[TIMER_1]
Primitive=120
PrimitiveId=0x80400001
Engines=0x0400
DriverFile=timer.o
[CLOCK_1]
Primitive=260
PrimitiveId=0x80400027
Engines=0x0400
DriverFile=clock.o
[PHL_1]
Primitive=300
PrimitiveId=0x80400028
Engines=0x0400
DriverFile=phl.o
[DMA_1]
Primitive=320
PrimitiveId=0x80400029
Engines=0x0400
DriverFile=dma.o
[PIE_1]
Primitive=340
PrimitiveId=0x8040002A
Engines=0x0400
DriverFile=pie.o
[UART_1]
Primitive=220
PrimitiveId=0x80400002
Engines=0x0400
DriverFile=uart.o
[IMAGE_1]
Primitive=200
PrimitiveId=0x80400020
Engines=0x0400
DriverFile=image.o
[SCOMP_1]
Primitive=240
PrimitiveId=0x80400021
Engines=0x0400
DriverFile=scomp.o
[COMP_1]
Primitive=180
PrimitiveId=0x80400010
Engines=0x0400
DriverFile=comp.o
[TEXT_1]
Primitive=330
PrimitiveId=0x80400022
Engines=0x0400
DriverFile=text.o
[PATCH_1]
Primitive=540
PrimitiveId=0x80400023
Engines=0x0400
DriverFile=patch.o
[BARRD_1]
Primitive=460
PrimitiveId=0x80400024
Engines=0x0400
DriverFile=barrd.o
[SKEW_1]
Primitive=250
PrimitiveId=0x80400025
Engines=0x0400
DriverFile=skew.o
[LCA_1]
Primitive=280
PrimitiveId=0x80400026
Engines=0x0400
DriverFile=lca.o
[SCANNER_1]
Primitive=140
PrimitiveId=0x80400005
Engines=0x0400
DriverFile=scanner.o
[CorvidGroup1]
Engines=0x0400
LcaId=0x80500040
LcaFile=corvid.lca
DriverFile=corvid.o
)";

class GeneratedScriptTest : public BoardStackTest {
 protected:
  // One board on the bus made from its slot's keys, and the board's files
  // in the driver directory with the database that names them.
  void configured_board(const std::map<std::string, std::string>& keys) {
    zwin::kernel::pci::SlotConfig slot;
    slot.vector = 59;
    slot.properties = {{"PromKind", "0"}, {"Os", "1"}};
    for (const auto& [key, value] : keys) slot.properties[key] = value;
    zwin::kernel::configure_bus({slot});
    install_board_stubs(AccessStub::kReal, true, true);
    library_ = LoadLibraryA("AcbWin32.Dll");
    ASSERT_NE(library_, HMODULE{0});
  }
  acbboard::StandInOs& board_os() {
    auto& b = static_cast<acbboard::Board&>(*zwin::kernel::bus_device(1));
    return static_cast<acbboard::StandInOs&>(*b.os());
  }
  static void driver_files() {
    std::string database = ztest::read_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT");
    // The Corvid CV-20 is a video scanner of the Corvid group, aligned by the
    // loader's option.
    const size_t model = database.find("Model=CV20");
    ASSERT_NE(model, std::string::npos);
    database.insert(database.find('\n', model) + 1, "DeviceGroup=CorvidGroup\r\n");
    const size_t option = database.find("ScanOption=SIMPLEX", model);
    ASSERT_NE(option, std::string::npos);
    database.replace(option, std::strlen("ScanOption=SIMPLEX"), "ScanOption=FRONT 8");
    ztest::write_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT", database + kDriverSections);
    const std::string dir = "C:\\ZIVRA\\DRIVERS\\";
    ASSERT_TRUE(coffwrite::save(ztest::native(dir + "acbos.out"), coffwrite::write_object(coffwrite::os_image(0x0305))));
    uint8_t seed = 1;
    for (const char* name : {"timer.o", "clock.o", "phl.o", "dma.o", "pie.o", "uart.o", "image.o", "scomp.o", "comp.o",
                             "text.o", "patch.o", "barrd.o", "skew.o", "lca.o", "scanner.o", "corvid.o", "MBSCAN.O",
                             "MBROT.O", "MBCOMP.O", "MBSCALE.O", "MBDECOMP.O", "MBBAR.O", "MBSKEW.O", "MBPATCH.O"}) {
      ASSERT_TRUE(coffwrite::save(ztest::native(dir + name), coffwrite::code_object(seed++, 64)));
    }
    ASSERT_TRUE(coffwrite::save(ztest::native(dir + "corvid.lca"), coffwrite::lca_file(128, seed)));
  }
  std::map<std::string, std::string> corvid_keys() {
    return {{"Primitives", "1"},
            {"Scanner", "attribute"},
            {"ScannerMake", "Corvid"},
            {"ScannerModel", "CV-20"},
            {"ScannerDatabase", ACB_SCANNER_DB}};
  }
};

// The script the scanning API writes for its board runs to its end on the
// board: every command of it answered, its tasks started; the board then
// opens with the versions of the primitives it runs, and its scanner opens.
TEST_F(GeneratedScriptTest, AGeneratedLoaderScriptRunsToItsEnd) {
  configured_board(corvid_keys());
  if (HasFatalFailure()) return;
  driver_files();
  if (HasFatalFailure()) return;
  HANDLE s = session("Corvid", "CV-20");
  std::strcpy(record(s).szDir, "C:\\ZIVRA\\DRIVERS");
  char script[4096] = {};
  DWORD length = 0;
  ASSERT_EQ(ZVScriptGenerate(s, 1, ZV_SCRIPT_SCANNER, script, sizeof script, &length), ZERR_OK);
  for (const char* line : {"MINGEN 400\r\n", "LOADPRIM SCANNER CORVID CV20 FRONT 8\r\n",
                           "STARTTASK 80300198 8 30 2048 8\r\n", "MINGEN 0\r\n"}) {
    EXPECT_NE(std::strstr(script, line), nullptr) << line << "\n" << script;
  }
  ASSERT_EQ(ZVScriptSave("C:\\ZIVRA\\DRIVERS\\LOADER.SCR", script, length), ZERR_OK);
  char saved[4096] = {};
  DWORD read = 0;
  ASSERT_EQ(ZVScriptLoad("C:\\ZIVRA\\DRIVERS\\LOADER.SCR", saved, sizeof saved, &read), ZERR_OK);
  char failed[80] = "";
  struct Lines {
    static ZERR WINAPI step(DWORD_PTR value, LPCSTR line, DWORD) {
      *reinterpret_cast<std::string*>(value) = std::string(line, std::strcspn(line, "\r\n"));
      return ZERR_OK;
    }
  };
  std::string last;
  ASSERT_EQ(ZVBoardLoad(s, &Lines::step, reinterpret_cast<DWORD_PTR>(&last), saved, read, failed, sizeof failed),
            ZERR_OK)
      << failed << " / " << last << "\n" << saved;

  acbboard::StandInOs& os = board_os();
  EXPECT_EQ(os.started_tasks().size(), 8u) << "MBSCALE.O's first load (111) is not started";
  EXPECT_EQ(os.started_tasks()[0x80300191].values[0], 1u);
  EXPECT_EQ(os.general_minimum(), 0u) << "the script's last line";
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  const struct {
    DWORD id;
    DWORD version;
  } versions[] = {{ZVS_uACBScannerVersion, 0x0203}, {ZVS_uACBImagingVersion, 0x0402},
                  {ZVS_uACBCompVersion, 0x0100},    {ZVS_uACBBarcodeVersion, 0x0307},
                  {ZVS_uACBPatchVersion, 0x0104},   {ZVS_uACBAnnotateVersion, 0x0205},
                  {ZVS_uACBSkewVersion, 0x0110}};
  for (const auto& v : versions) EXPECT_EQ(number(s, v.id), v.version) << std::hex << v.id;
  EXPECT_EQ(ZVScannerOpen(s), ZERR_OK);
}

// A slot whose scanner the database does not hold says so, and its board
// answers that no scanner is there.
TEST_F(GeneratedScriptTest, AMissingScannerIsReported) {
  std::map<std::string, std::string> keys = corvid_keys();
  keys["ScannerModel"] = "CV-99";
  testing::internal::CaptureStderr();
  configured_board(keys);
  if (HasFatalFailure()) return;
  DWORD index = 0;
  ASSERT_EQ(entry<AcbOpenEntry>(library_, "AcbOpen")("engine1", &index), 0u);
  ASSERT_EQ(entry<AcbBoardEntry>(library_, "AcbResetACBOS")(1), 0u);
  ASSERT_EQ(entry<AcbBoardEntry>(library_, "AcbInitACBOS")(1), 0u);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("holds no scanner \"Corvid\" \"CV-99\""), std::string::npos) << said;
  ASSERT_EQ(zrq::acb::AcbDynBind(), 0u);
  BYTE status[96] = {};
  EXPECT_EQ(zrq::acb::AcbPcbCmd157(1, status), acbboard::kNoScanner);
  WORD reserved = 0;
  EXPECT_EQ(zrq::acb::AcbPcbCmd148(1, &reserved, 15), acbboard::kNoScanner);
}

}  // namespace
}  // namespace zrqtest
