// A bounded mutation run: hostile scripts and hostile driver databases must
// end every run with a status (success or one with a text), never a crash,
// a hang or a write out of bounds (the sanitizers watch).

#include <random>
#include <string>
#include <vector>

#include "ini_mutation.h"
#include "loader_fixture.h"

namespace loadertest {
namespace {

constexpr char kScript[] =
    "OPEN ENGINE1\nDIR \\ACB\\BIN\nLOADOS\nSET 0 0 0 0\nSTARTOS\nLOADPRIM TIMER X,LOG2\nLOADPRIM SCSI TERM_DISABLE\n"
    "LOADPRIM COMPRESS 1F\nLOADPRIM LOG 3 ZDB MICRO\nLOADPRIM SCANNER KODAK 900 FRONT 3 BB_REM\n"
    "LOADPRIM PRINTER MONO P4 LPT1\nUNLOADPRIM PRINTER\nUNLOADPRIM SCANNER\nLOADTASK 80500001 TASK.OUT LOG\nSTARTTASK 80500001 B 12 C D\n"
    "LOADFONT 70 FONT.FNT\nLOADFILE 71 TABLE.DAT\nUNLOADPRIM TIMER\nUNLOADPRIM SPECIFIC 80400010 180\n"
    "UNLOADTASK 80500001\nUNLOADFONT 70\nUNLOADFILE 71\nSETBORDER 1F\nMINGEN 64\nACTIVE 1\nUPDATE 1\nREM\nCLEAR\n"
    "HALTOS\n";

std::string mutate_script(const std::string& text, std::mt19937& rng) {
  auto pick = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  static const char kBytes[] = {'0', '9', 'F', 'X', ' ', '\t', '\r', '\n', ',', '\\', '.', '-', 'a', '\xFF', '%'};
  std::string out = text;
  const int edits = 1 + static_cast<int>(pick(5));
  for (int e = 0; e < edits && !out.empty(); ++e) {
    const size_t at = pick(out.size());
    switch (pick(5)) {
      case 0:
        out[at] = kBytes[pick(sizeof kBytes)];
        break;
      case 1:
        out.erase(at, 1 + pick(12));
        break;
      case 2:
        out.insert(at, std::string(1 + pick(130), pick(2) ? 'Z' : '7'));
        break;
      case 3: {  // a line again somewhere else
        const size_t start = out.rfind('\n', at) == std::string::npos ? 0 : out.rfind('\n', at) + 1;
        const size_t end = out.find('\n', at);
        out.insert(pick(out.size()), out.substr(start, end == std::string::npos ? std::string::npos : end - start + 1));
        break;
      }
      default:
        out.insert(at, pick(2) ? " 4294967295" : " -1");
        break;
    }
  }
  return out;
}

class MutationTest : public LoaderTest {
 public:
  // Runs a script on a freshly opened loader; the status has a text.
  void run_hostile(const std::string& script) {
    open();
    DWORD done = 0;
    const AcbStatus status = run(script, &done);
    const std::string text = LoadAcbError(status);
    EXPECT_FALSE(text.empty()) << std::hex << status;
    if (status) {
      EXPECT_NE(text, "success") << std::hex << status;
    }
    EXPECT_LE(done, 60u);
    LoadAcbClose();
  }
};

TEST_F(MutationTest, HostileScriptsAndDatabasesEndWithAStatus) {
  primitive_board();
  open();
  ASSERT_EQ(run(kScript), 0u) << "the script itself runs through";
  LoadAcbClose();
  std::mt19937 rng(20261214);
  for (int round = 0; round < 300; ++round) run_hostile(mutate_script(kScript, rng));
  for (int round = 0; round < 120; ++round) {
    write_host_file("ACB/BIN/bpdriver.dat", ztest::mutate_ini(kDatabase, rng));
    run_hostile(kScript);
  }
}

}  // namespace
}  // namespace loadertest
