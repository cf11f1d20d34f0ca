// The board of a bus slot as a person configures it (its OS, the standard
// primitives and the scanner its keys name), loaded by the script the
// scanning API generates for it, through the real board loader.

#include <windows.h>

#include <cstring>
#include <map>
#include <string>

#include "board_stack_fixture.h"
#include "driver_files.h"
#include "zrq/scripts.h"

namespace zrqtest {
namespace {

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
  install_driver_files();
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
  BYTE vendor[88] = {0, 0, 0, 0, 2, 0x11};
  vendor[84] = 2;
  BYTE answer[84] = {};
  EXPECT_EQ(zrq::acb::AcbPcbCmd152(1, vendor, answer), acbboard::kNoScanner);
}

}  // namespace
}  // namespace zrqtest
