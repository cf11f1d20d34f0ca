// Scanner and printer lines: the device's section and group, detection, SCSI
// addresses and checks, logic files, alignment options and printer ports, and
// what each failure unloads.

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "acbboard/scanner.h"
#include "devices.h"
#include "loader_fixture.h"

namespace loadertest {
namespace {

using Codes = std::vector<WORD>;
// These match the PrimitiveId entries of [SCANNER_1] and [PRINTER_1] in kDatabase, so holds() on
// them tells whether the primitive's own object is on the board.
constexpr DWORD kScannerObject = 0x80400005, kPrinterObject = 0x80400006;
// Board OS command codes, named so that the expected sequences read as steps. The primitives' own
// codes stay as numbers: 140 to 156 for the scanner, 160 to 162 for the printer.
constexpr WORD kAlloc = 1, kRelease = 2, kAnnounce = 8, kDelete = 9, kQuery = 10, kInfo = 56;

TEST(DetectedScanners, MakesAndModelsMapToTheDatabase) {
  struct Case {
    const char* make;
    const char* model;
    bool known;
    const char* make_used;
    const char* model_used;
  } cases[] = {
      {"FUJITSU", "M3096GX", true, "FUJITSU", "3096G"},
      {"FUJITSU ", "M3099G", true, "FUJITSU", "3099G"},  // blank padding of the make
      {"KODAK", "IL Scanner 900", true, "KODAK", "900"},
      {"XEROX", "DocuImage620S", true, "XEROX", "620"},
      {"RICOH", "IS420", true, "RICOH", "IS420"},
      {"CORVID", "M3096G", false, "", ""},
      {"FUJITSU", "M3000", false, "", ""},
      {"", "", false, "", ""},
  };
  for (const Case& c : cases) {
    // Both start empty for each row, so the refused rows also check that a failed lookup leaves
    // the two names empty.
    std::string make, model;
    EXPECT_EQ(acbloader::detected_scanner(c.make, c.model, &make, &model), c.known) << c.make << "/" << c.model;
    EXPECT_EQ(make, c.make_used);
    EXPECT_EQ(model, c.model_used);
  }
}

TEST(DeviceNames, ScsiAddressesAndPrinterPorts) {
  struct Case {
    // A function pointer lets one table drive three lookups; ID3 given to scsi_lun checks that a
    // LUN is not read from an ID name.
    bool (*lookup)(std::string_view, WORD*);
    const char* name;
    bool known;
    WORD value;
  } cases[] = {
      {acbloader::scsi_id, "ID0", true, 0},          {acbloader::scsi_id, "ID7", true, 7},
      {acbloader::scsi_id, "ID_DEFAULT", true, 0xFFFF}, {acbloader::scsi_id, "ID8", false, 0},
      {acbloader::scsi_lun, "LUN3", true, 3},        {acbloader::scsi_lun, "LUN_DEFAULT", true, 0xFFFF},
      {acbloader::scsi_lun, "ID3", false, 0},        {acbloader::printer_port, "MCA_LPT3", true, 2},
      {acbloader::printer_port, "AT_LPT3", true, 1}, {acbloader::printer_port, "0X3BC", true, 0},
      {acbloader::printer_port, "278", true, 2},     {acbloader::printer_port, "LPT4", false, 0},
  };
  for (const Case& c : cases) {
    // Zeroed for each row because refused names expect 0: ID8 must return false and must not leave
    // an 8 behind.
    WORD value = 0;
    EXPECT_EQ(c.lookup(c.name, &value), c.known) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

// Without tx309x the first align wins and a second is reported and ignored: FRONT 10 BACK 30 ends
// with side 0, front 10, back 0. With it the later one is taken too, so the same options give side
// 1, front 10, back 30. Model id 5 without tx309x refuses even a first front align, which leaves
// nothing present. Flags add up, 1 for BB_REM and 2 for BB_CHK, hence 3 for both.
TEST(Alignment, FrontAndBackByBoardAndModel) {
  struct Case {
    const char* options;
    bool tx309x;
    DWORD model_id;
    AcbStatus status;
    WORD side, front;
    LONG back;
    DWORD flags;
    bool present;
    const char* said;
  } cases[] = {
      {"FRONT 10 FRONT 20", false, 10, 0, 0, 10, 0, 0, true, "\n   ** front align illegal, ignored! **\n"},
      {"FRONT 10 FRONT 20", true, 10, 0, 0, 20, 0, 0, true, "\n   ** front align:  20 **\n"},
      {"FRONT 10 BACK 30", false, 10, 0, 0, 10, 0, 0, true, "\n   ** back align illegal, ignored! **\n"},
      {"FRONT 10 BACK 30", true, 10, 0, 1, 10, 30, 0, true, "\n   ** Back  align:  30 **\n"},
      {"BACK -4 FRONT 9", false, 10, 0, 1, 0, -4, 0, true, "\n   ** front align illegal, ignored! **\n"},
      {"FRONT 10", false, 5, 0, 0, 0, 0, 0, false, "\n   ** front align illegal, ignored! **\n"},
      {"FRONT 10", true, 5, 0, 0, 10, 0, 0, true, "\n   ** front align:  10 **\n"},
      {"BB_REM BB_CHK LOG2", false, 10, 0, 0, 0, 0, 3, true, "** Log parameter detected       **\n"},
      {"", false, 10, 0, 0, 0, 0, 0, false, ""},
      {"FRONT", false, 10, 0x70001008, 0, 0, 0, 0, false, ""},
      {"BACK X", true, 10, 0x70001008, 0, 0, 0, 0, false, ""},
      {"BB_REM SIDEWAYS", false, 10, 0x70001008, 0, 0, 0, 1, true, ""},
  };
  // Mode 2 sends the loader's messages to standard output, where the loop captures them.
  LoadAcbOptions console{2, nullptr, nullptr};
  ASSERT_EQ(LoadAcbOpen(&console), 0u);
  for (const Case& c : cases) {
    acbloader::Arguments args(c.options);
    acbloader::Alignment a;
    testing::internal::CaptureStdout();
    EXPECT_EQ(acbloader::read_alignment(args, c.tx309x, c.model_id, &a), c.status) << c.options;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(a.side, c.side) << c.options;
    EXPECT_EQ(a.front, c.front) << c.options;
    EXPECT_EQ(a.back, c.back) << c.options;
    EXPECT_EQ(a.flags, c.flags) << c.options;
    EXPECT_EQ(a.present(), c.present) << c.options;
    // An empty said is found at position 0, so those rows check the status and the fields but not
    // the output.
    EXPECT_NE(out.find(c.said), std::string::npos) << c.options << ": " << out;
  }
  LoadAcbClose();
}

// up() brings a board to the point where primitives can load; the other helpers run a script and
// read back the commands and objects it left. The code sequences come from codes_after(), which
// drops the host channel command 60, so the expected lists never show it.
class DeviceLinesTest : public LoaderTest {
 public:
  // A board with (or without) a SCSI interface, its OS up.
  void up(bool scsi_interface, DWORD mode = 0) {
    // Must come before primitive_board(), which builds the bus and copies info_flags_ into the
    // slot's settings.
    info_flags_ = scsi_interface ? 0x1000 : 0;
    primitive_board();
    open(mode);
    ASSERT_EQ(run(kBringUp), 0u);
  }
  // The board information from now on, with or without the SCSI bit.
  void scsi_interface(bool on) {
    // Replaces the answer to command 56 on the running board, so one test can switch between both
    // kinds. The 36 bytes are zero but for the dword at offset 20, and `on` is captured by value
    // because the handler outlives this call.
    os().set_command(kInfo, [on](const acbboard::OsCommand&) {
      acbboard::OsAnswer answer;
      answer.data.assign(36, 0);
      acbboard::put_dword(answer.data, 20, on ? 0x1000 : 0);
      return answer;
    });
  }
  bool holds(DWORD id) { return os().objects().count(id) == 1; }
  Codes codes_of(const std::string& script, AcbStatus expected = 0) {
    // Counted before the run, so the codes returned are those of this script and not of the
    // bring-up.
    const size_t before = os().taken().size();
    EXPECT_EQ(run(script), expected) << script;
    return codes_after(before);
  }
  acbboard::OsCommand last(WORD code) {
    const auto taken = os().taken();
    // Searches from the newest command back, since a code such as 140 may have been taken by
    // earlier lines of the same test.
    auto it = std::find_if(taken.rbegin(), taken.rend(), [&](const auto& t) { return t.code == code; });
    return it == taken.rend() ? acbboard::OsCommand{} : *it;
  }
  static uint16_t word_at(const acbboard::OsCommand& c, size_t offset) {
    // Low byte first: bytes 0C 00 read as 12. The at() calls throw past the end, so a command that
    // was never taken does not pass as zeros.
    return static_cast<uint16_t>(c.parameters.at(offset) | c.parameters.at(offset + 1) << 8);
  }
  void fail_open(WORD base, uint32_t status) {
    // Starts from a fresh copy of the spec, so the other fields keep their defaults and a status
    // of 0 makes the primitive open normally again.
    for (auto spec : test_primitives())
      if (spec.base == base) {
        spec.open_status = status;
        primitives_->set(spec);
      }
  }
};

TEST_F(DeviceLinesTest, ASCSIScannerOpensWithItsAddressAndAlignment) {
  up(true);
  // 142 asks whether the scanner primitive is there already, 140 opens it, and 156 carries the
  // alignment. It comes last and is sent only because the line has options.
  EXPECT_EQ(codes_of("LOADPRIM SCANNER FUJITSU 3096G ID3 LUN0 FRONT 12 BB_REM\n"),
            (Codes{142, kInfo, kAlloc, kAnnounce, 140, 142, 156}));
  const acbboard::OsCommand open = last(140);
  ASSERT_EQ(open.parameter_bytes, 8);
  EXPECT_EQ(word_at(open, 0), 10);  // ModelId
  EXPECT_EQ(word_at(open, 2), 3);
  EXPECT_EQ(word_at(open, 4), 0);
  const acbboard::OsCommand align = last(156);
  ASSERT_EQ(align.parameter_bytes, 24);
  EXPECT_EQ(word_at(align, 0), 0);   // front side
  EXPECT_EQ(word_at(align, 2), 12);
  EXPECT_EQ(align.parameter(4), 1u);  // black border removal
  EXPECT_EQ(align.parameter(8), 0u);
  // The same pair the golden run sees packed into one dword of the announcement, as 7 << 16 |
  // base.
  const acbboard::LoadedObject scanner = os().objects()[kScannerObject];
  EXPECT_EQ(scanner.first, 140);
  EXPECT_EQ(scanner.second, 7);
  // A lone 142 shows that a primitive which already answers ends the line with status 0, before
  // anything is allocated or opened.
  EXPECT_EQ(codes_of("LOADPRIM SCANNER FUJITSU 3096G ID3 LUN0\n"), Codes{142}) << "already loaded";
  EXPECT_EQ(codes_of("UNLOADPRIM SCANNER\n"), (Codes{141, kDelete}));
  EXPECT_FALSE(holds(kScannerObject));
  EXPECT_EQ(codes_of("LOADPRIM SCANNER FUJITSU 3096G ID_DEFAULT LUN2\n"),
            (Codes{142, kInfo, kAlloc, kAnnounce, 140, 142}))
      << "no option: no alignment";
  EXPECT_EQ(word_at(last(140), 2), 0xFFFF);
  EXPECT_EQ(word_at(last(140), 4), 0xFFFF) << "ID_DEFAULT makes the LUN default too";
}

// The scanner stand-in of the scanner database's Fujitsu says what such a
// scanner says (its inquiry texts, blank-padded).
TEST_F(DeviceLinesTest, AutoDetectionMapsWhatTheScannerReports) {
  // Mode 2, because the detected names and the driver version are checked in the console output.
  up(true, 2);
  acbboard::ScannerProfile profile;
  ASSERT_TRUE(acbboard::profile_from_database(ACB_SCANNER_DB, "Fujitsu", "M3096G", acbboard::ScannerKind::kAttribute,
                                              &profile));
  acbboard::ScannerStandIn scanner(profile);
  scanner.attach(board(), os());
  testing::internal::CaptureStdout();
  // AUTO adds command 567 before the board information is read. The reported M3096G becomes the
  // database's 3096G, which leads to [Scanner1] and its ModelId 10.
  EXPECT_EQ(codes_of("LOADPRIM SCANNER AUTO ID1 LUN0\n"), (Codes{142, 567, kInfo, kAlloc, kAnnounce, 140, 142}));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("   ** Auto detected FUJITSU  M3096G           **\n"), std::string::npos) << out;
  EXPECT_EQ(word_at(last(140), 0), 10) << "the Fujitsu 3096G section";
  EXPECT_NE(out.find("\n   Driver version is: 2.3\n"), std::string::npos) << out;
}

TEST_F(DeviceLinesTest, VideoScannersLoadTheirLogicFiles) {
  up(false);
  // Model 90 does not match the ModelId=5 of [VideoGroup1], so [VideoGroup2] applies. The query
  // looks for its logic file 0x80500020; as it is absent, a second allocation and announcement
  // load it before the scanner opens.
  EXPECT_EQ(codes_of("LOADPRIM SCANNER KODAK 900 BB_CHK\n"),
            (Codes{142, kInfo, kAlloc, kAnnounce, kQuery, kAlloc, kAnnounce, 140, 142, 156}));
  EXPECT_TRUE(holds(0x80500020));
  EXPECT_EQ(word_at(last(140), 0), 90);
  EXPECT_EQ(last(156).parameter(4), 2u);
  // Model 5 takes the group for it: two logic files, the second already there
  // (its announcement answers "exists", which counts as loaded).
  ASSERT_EQ(run("UNLOADPRIM SCANNER\nLOADFILE 80500011 X2.LCA\n"), 0u);
  // The query covers the first logic file, which is missing and gets loaded. The second is
  // allocated and announced as well, and the release gives its memory back once the announcement
  // finds 0x80500011 taken.
  EXPECT_EQ(codes_of("LOADPRIM SCANNER XEROX 620\n"),
            (Codes{142, kInfo, kAlloc, kAnnounce, kQuery, kAlloc, kAnnounce, kAlloc, kAnnounce, kRelease, 140, 142}));
  EXPECT_TRUE(holds(0x80500010));
  // The first logic file on the board already: none is loaded.
  ASSERT_EQ(run("UNLOADPRIM SCANNER\n"), 0u);
  // UNLOADPRIM SCANNER deletes the scanner object but not its logic files, so 0x80500020 is still
  // there from the first load and the query leads straight to the open.
  EXPECT_EQ(codes_of("LOADPRIM SCANNER KODAK 900\n"), (Codes{142, kInfo, kAlloc, kAnnounce, kQuery, 140, 142}));
}

// Scanner1 has Scsi=Yes and Scanner2 has not, so the first two rows pair each with the wrong kind
// of board. Model 9999 has no device section and fails before the primitive is loaded, which is
// why that row expects no delete.
TEST_F(DeviceLinesTest, ScannerFailuresUnloadWhatTheLineLoaded) {
  struct Case {
    bool scsi_interface;
    const char* line;
    AcbStatus status;
    bool unloads;  // the scanner object is deleted (command 9) before the report
  } cases[] = {
      {false, "LOADPRIM SCANNER FUJITSU 3096G ID3 LUN0\n", 0x7000101D, true},
      {true, "LOADPRIM SCANNER KODAK 900\n", 0x7000101C, true},
      {true, "LOADPRIM SCANNER FUJITSU 9999\n", 0x70001017, false},  // past the last device section
      {true, "LOADPRIM SCANNER\n", 0x70001008, true},
      {true, "LOADPRIM SCANNER FUJITSU 3096G\n", 0x70001003, true},
      {true, "LOADPRIM SCANNER FUJITSU 3096G ID9 LUN0\n", 0x70001008, true},
      {true, "LOADPRIM SCANNER FUJITSU 3096G ID3 LUN0 SIDEWAYS\n", 0x70001008, true},
      {true, "LOADPRIM SCANNER AUTO\n", 0x30031024, true},  // the scanner reports nothing known
  };
  up(true);
  acbboard::ScannerStandIn scanner(acbboard::ScannerProfile{});
  scanner.attach(board(), os());
  for (const Case& c : cases) {
    // Changes the board information only; the board and its OS keep running across the rows.
    scsi_interface(c.scsi_interface);
    const Codes codes = codes_of(c.line, c.status);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kDelete), c.unloads ? 1 : 0) << c.line;
    // Matters for the next row too: a scanner left behind would end that line early as already
    // loaded.
    EXPECT_FALSE(holds(kScannerObject)) << c.line;
  }
}

TEST_F(DeviceLinesTest, LogicFileAndOpenFailures) {
  up(false, 2);
  testing::internal::CaptureStdout();
  // The open comes after the logic file is loaded, so this failure has two objects to take back.
  fail_open(140, 0x30031001);
  EXPECT_EQ(run("LOADPRIM SCANNER KODAK 900\n"), 0x30031001u);
  EXPECT_FALSE(holds(0x80500020)) << "the logic file of a scanner that did not open is unloaded";
  EXPECT_FALSE(holds(kScannerObject));
  // Lets the scanner open again, so the next failure can come only from the missing file. That run
  // also needs 0x80500020 gone, or the query would skip the load and never look for video.lca.
  fail_open(140, 0);
  fs::remove(host_path("ACB/BIN/video.lca"));
  EXPECT_EQ(run("LOADPRIM SCANNER KODAK 900\n"), 0x40001010u);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\n   Loading LCA video.lca"), std::string::npos) << out;
  EXPECT_NE(out.find("\nCannot open file \\ACB\\BIN\\video.lca"), std::string::npos) << out;
  EXPECT_FALSE(holds(kScannerObject));
}

// Names in a script or in the driver database climb no higher than the
// drive's root: a file beside the machine's root is out of their reach. A
// name that starts with a dot is taken from the current folder, here the
// loader's file folder.
TEST_F(DeviceLinesTest, DotDotNamesStayOnTheDrive) {
  char saved[4096];
  ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(::chdir(host_path("ACB/BIN").c_str()), 0);
  // Four steps up lead from c/ACB/BIN past ACB, c and the machine's root to the folder beside it,
  // exactly where `outside` is written. The process id keeps parallel runs from sharing the file.
  const std::string name = "..\\..\\..\\..\\outside-" + std::to_string(::getpid()) + ".dat";
  // substr(12) drops the four "..\" steps of three characters each and leaves the bare file name.
  const fs::path outside = fs::path(std::getenv("ZIVRA_ROOT")).parent_path() / name.substr(12);
  // The file has to exist, so that "cannot open" proves the name stopped at the root and not that
  // nothing was there.
  ASSERT_TRUE(coffwrite::save(outside.string(), coffwrite::lca_file(64, 9)));
  std::string database = kDatabase;
  // 17 is the length of "LcaFile=video.lca", so the whole entry is replaced. The database is
  // written before up() opens the loader.
  database.replace(database.find("LcaFile=video.lca"), 17, "LcaFile=" + name);
  write_host_file("ACB/BIN/bpdriver.dat", database);
  up(false, 2);
  testing::internal::CaptureStdout();
  EXPECT_EQ(run("LOADFILE 76 " + name + "\n"), 0x40001010u);
  EXPECT_FALSE(holds(0x76));
  EXPECT_EQ(run("LOADPRIM SCANNER KODAK 900\n"), 0x40001010u);
  EXPECT_FALSE(holds(0x80500020)) << "the logic file the database names";
  EXPECT_FALSE(holds(kScannerObject));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\nCannot open file " + name), std::string::npos) << out;
  fs::remove(outside);
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  ASSERT_EQ(::chdir(saved), 0);
}

TEST_F(DeviceLinesTest, PrintersOpenWithTheirPort) {
  up(false);
  struct Case {
    const char* line;
    AcbStatus status;
    WORD model;
    WORD port;
  } cases[] = {
      {"LOADPRIM PRINTER MONO P4 LPT2\n", 0, 1, 1},
      {"LOADPRIM PRINTER MONO P4 AT_LPT3\n", 0, 1, 1},
      {"LOADPRIM PRINTER MONO P6\n", 0, 6, 0},  // type 2 model 6 needs no port
      {"LOADPRIM PRINTER MONO P4\n", 0x70001013, 0, 0},
      {"LOADPRIM PRINTER MONO P4 LPT9\n", 0x70001013, 0, 0},
      {"LOADPRIM PRINTER MONO\n", 0x70001008, 0, 0},
      {"LOADPRIM PRINTER MONO P5\n", 0x70001017, 0, 0},
  };
  // Ports are numbered from 0, so LPT2 gives 1. P6 needs no port and sends 0.
  for (const Case& c : cases) {
    const size_t before = os().taken().size();
    EXPECT_EQ(run(c.line), c.status) << c.line;
    if (c.status == 0) {
      EXPECT_EQ(word_at(last(160), 0), c.model) << c.line;
      EXPECT_EQ(word_at(last(160), 2), c.port) << c.line;
      EXPECT_EQ(last(160).parameter_bytes, 16);
      // UNLOADPRIM leaves the logic file on the board, so it is unloaded by id; otherwise the next
      // good row would skip loading it.
      ASSERT_EQ(run("UNLOADPRIM PRINTER\nUNLOADFILE 80500030\n"), 0u);
    } else {
      const Codes codes = codes_after(before);
      // Unlike the scanner, the printer primitive is loaded before its model is looked up, so even
      // the unknown P5 ends with a delete.
      EXPECT_EQ(codes.back(), kDelete) << c.line << ": the printer object is unloaded";
    }
    EXPECT_FALSE(holds(kPrinterObject)) << c.line;
  }
  // The printer's logic file already on the board: none is loaded.
  ASSERT_EQ(run("LOADFILE 80500030 PRINTER.LCA\n"), 0u);
  EXPECT_EQ(codes_of("LOADPRIM PRINTER MONO P6\n"), (Codes{162, kAlloc, kAnnounce, kQuery, 160, 162}));
  ASSERT_EQ(run("UNLOADPRIM PRINTER\nUNLOADFILE 80500030\n"), 0u);
  fail_open(160, 0x30041001);
  // No second 162 follows the failed open. The two deletes take back the logic file this line
  // loaded and the printer object.
  EXPECT_EQ(codes_of("LOADPRIM PRINTER MONO P6\n", 0x30041001),
            (Codes{162, kAlloc, kAnnounce, kQuery, kAlloc, kAnnounce, 160, kDelete, kDelete}));
  EXPECT_FALSE(holds(0x80500030));
  EXPECT_FALSE(holds(kPrinterObject));
}

}  // namespace
}  // namespace loadertest
