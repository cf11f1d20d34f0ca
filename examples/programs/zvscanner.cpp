// zvscanner: opens a scanning session on a source, opens its board and its
// scanner, and shows what they are and what the scanner can do.
//
//   zvscanner [--load SCRIPT] [SOURCE]
//   zvscanner --firmware FOLDER
//
// SOURCE is a source of "Zivra200.ini" [Sources32_200]; without it the
// session's default source ([Defaults] DefaultSource32). With --load the
// board command script SCRIPT (a file of this machine) is run through the
// board loader first, as a board that is switched on needs. The board and
// the scanner are closed again before the program ends. With --firmware it
// shows instead what the simulated scanner keeps in FOLDER (its slot's
// ScannerFirmware key): each store's model, version and state, and the
// records of the last settings file it accepted.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "board_load.h"
#include "command_line.h"
#include "firmware/store_folder.h"
#include "zcl310.h"
#include "zrq310.h"

namespace {

// A setting's value or capability; WORD settings answer only a 2-byte read.
DWORD number(HANDLE session, DWORD id, LONG selector = ZRQ_SELECT_VALUE) {
  // The 4-byte read is tried first and the 2-byte read only when it fails. A setting that answers
  // neither gives 0, so callers cannot tell a failed read from a real 0.
  DWORD value = 0;
  if (ZRQ_Get(session, id, selector, sizeof value, &value) == ZERR_OK) return value;
  WORD word = 0;
  return ZRQ_Get(session, id, selector, sizeof word, &word) == ZERR_OK ? word : 0;
}

// The buffer is emptied before the read and again after a failed one, so callers can print it
// unchecked and an empty string stands for no answer. size must be at least 1.
void text(HANDLE session, DWORD id, char* out, DWORD size) {
  out[0] = '\0';
  if (ZRQ_Get(session, id, ZRQ_SELECT_VALUE, size, out) != ZERR_OK) out[0] = '\0';
}

// Returns 1 so that a caller can report and leave in one statement, as in return failed("source",
// status). Callers that still have something to close ignore the result and go on.
int failed(const char* what, ZERR status) {
  char message[256] = {};
  ZCLGetZERRStatusText(status, message, sizeof message, nullptr);
  std::printf("%s: %s (%d)\n", what, message, status);
  return 1;
}

void show_board(HANDLE s) {
  char name[81];
  text(s, ZVS_board0_szName, name, sizeof name);
  std::printf("board: engine %s, memory 0x%X bytes\n", name, number(s, ZVS_board0_dwMemorySize));
  // Reuses the first board's buffer, which is fine because text() empties it first; a session
  // without a second board name prints no slave line.
  text(s, ZVS_board1_szName, name, sizeof name);
  if (name[0] != '\0') std::printf("slave board: engine %s, %s\n", name, number(s, ZVS_bSlaveOpen) ? "open" : "not open");
  std::printf("firmware: scanner %u, imaging %u, compression %u, barcode %u, patch %u, annotation %u, skew %u\n",
              number(s, ZVS_uACBScannerVersion), number(s, ZVS_uACBImagingVersion), number(s, ZVS_uACBCompVersion),
              number(s, ZVS_uACBBarcodeVersion), number(s, ZVS_uACBPatchVersion), number(s, ZVS_uACBAnnotateVersion),
              number(s, ZVS_uACBSkewVersion));
}

void show_scanner(HANDLE s) {
  char make[80], model[80], typeName[12], modelName[12];
  text(s, ZVS_szMakeDesc, make, sizeof make);
  text(s, ZVS_szModelDesc, model, sizeof model);
  text(s, ZVS_srGet_type_name, typeName, sizeof typeName);
  text(s, ZVS_srGet_model_name, modelName, sizeof modelName);
  std::printf("scanner: %s %s; type %u \"%s\", model %u \"%s\", board functions 0x%X\n", make, model,
              number(s, ZVS_srGet_type), typeName, number(s, ZVS_srGet_model), modelName,
              number(s, ZVS_srGet_board_functions));
  // Four bytes holding two 16-bit numbers, low byte first: 0xA0 0x06 gives 0xA0 | 0x06 << 8 =
  // 0x06A0, a width of 1696 pixels. The array starts zeroed and the read's status is not checked.
  BYTE dimensions[4] = {};
  ZRQ_Get(s, ZVS_sDim, ZRQ_SELECT_VALUE, sizeof dimensions, dimensions);
  const DWORD dpi = number(s, ZVS_srGet_modes_dpi);
  std::printf("settings: resolution code 0x%X (%d dpi), paper size 0x%X, page %u x %u pixels, scan mode %u\n", dpi,
              ZRQAcbDpiToInt(dpi), number(s, ZVS_srGet_modes_size), dimensions[0] | dimensions[1] << 8,
              dimensions[2] | dimensions[3] << 8, number(s, ZVS_uScanMode));
}

// The capabilities a person asks about first, as the session keeps them.
struct Capability {
  const char* name;
  DWORD id;
};
// Rows print in this order. Some ids also appear in show_scanner, which reads their current value,
// while these are read with the capability selector.
constexpr Capability kCapabilities[] = {
    {"resolution codes", ZVS_srGet_modes_dpi},
    {"paper sizes", ZVS_srGet_modes_size},
    {"sources", ZVS_srGet_modes_source},
    {"directions", ZVS_srGet_modes_direction},
    {"densities", ZVS_srGet_modes_density},
    {"contrasts", ZVS_srGet_modes_contrast},
    {"data types", ZVS_srGet_modes_data_type},
    {"scan modes", ZVS_uScanMode},
    {"duplex", ZVS_bDuplex},
    {"back side", ZVS_bBacksideEnable},
    {"colour resolutions", ZVS_dwfScanDPIColor},
    {"bitonal resolutions", ZVS_dwfScanDPIBitonal},
    {"bits per sample", ZVS_dwScanBitsPerSamp},
    {"samples per pixel", ZVS_dwScanSampPerPixel},
    {"scan stop", ZVS_wfScanStop},
    {"patch triggers", ZVS_dwPatchTriggers},
    {"endorser", ZVS_bAutoEAEndorse},
    {"annotation", ZVS_bAutoEAAnnotate},
    {"ACE option", ZVS_bBHAceEnable},
    {"Fujitsu option", ZVS_bFujitIPCEnable},
    {"Ricoh option", ZVS_bRicohIPEnable},
    {"Kodak processing", ZVS_bKodakATPEnable},
    {"image manager", ZVS_bScannerImageMgr},
    {"hardware convolver", ZVS_bHdwrIPConv},
    {"formats", ZVS_dwFormat},
};
// Adding or removing a row stops the build until this number is changed with it.
static_assert(std::size(kCapabilities) == 25);

void show_capabilities(HANDLE s) {
  std::printf("capabilities:\n");
  for (const Capability& c : kCapabilities) {
    // A capability that cannot be read prints as 0x0, the same as one whose answer is zero. The
    // longest label has 19 characters, so the 20-wide column keeps the values aligned.
    std::printf("  %-20s 0x%X\n", c.name, number(s, c.id, ZRQ_SELECT_CAPABILITY));
  }
}

// The steps depend on their order: source, then the optional board script, then board, then
// scanner, with closing in reverse. The caller keeps ownership of the session and closes it
// whatever is returned here.
int run(HANDLE s, const std::string* script, const char* source) {
  if (source != nullptr) {
    // The string travels as a pointer in an integer argument, and its length counts the
    // terminating zero: "AB" is passed with 3.
    const ZERR status = ZVSetSetting(s, ZVS_szActiveSource, reinterpret_cast<DWORD_PTR>(source),
                                     static_cast<DWORD>(std::strlen(source) + 1));
    if (status != ZERR_OK) return failed("source", status);
  }
  char active[80];
  // Read back from the session instead of printing the argument, so the line also names the source
  // when none was given.
  text(s, ZVS_szActiveSource, active, sizeof active);
  std::printf("source: %s\n", active);
  // Up to this point nothing but the session is open, so these early returns need no closing
  // calls.
  if (script != nullptr && load_board(s, *script) != 0) return 1;
  if (ZERR status = ZVBoardOpen(s)) return failed("board open", status);
  show_board(s);
  ZERR status = ZVScannerOpen(s);
  if (status != ZERR_OK) {
    // No return here: the board is already open and must still be closed below. status keeps the
    // error for the exit code.
    failed("scanner open", status);
  } else {
    show_scanner(s);
    show_capabilities(s);
    if ((status = ZVScannerClose(s)) != ZERR_OK) failed("scanner close", status);
  }
  const ZERR closed = ZVBoardClose(s);
  if (closed != ZERR_OK) failed("board close", closed);
  // Both the scanner's and the board's outcome count, so a failed close alone also gives 1.
  return status == ZERR_OK && closed == ZERR_OK ? 0 : 1;
}

constexpr zvcli::Usage kUsage{
    "zvscanner",
    "zvscanner [--load SCRIPT] [SOURCE]\n"
    "       zvscanner --firmware FOLDER\n"
    "Opens a scanning session on a source, its board and its scanner, and shows\n"
    "what they are and what the scanner can do.\n"
    "  --load SCRIPT  run the board command script SCRIPT (a path of the machine\n"
    "                 root, as C:\\BOARD\\START.SCR) through the board loader first\n"
    "  SOURCE         a source of Zivra200.ini's [Sources32_200]; without it the\n"
    "                 session's default source ([Defaults] DefaultSource32)\n"
    "  --firmware FOLDER  show instead what a simulated scanner keeps in its firmware\n"
    "                 folder (the board slot key ScannerFirmware)\n"
    "The machine root is $ZIVRA_ROOT (examples/simulated_board.sh makes one).\n"
    "Exit status 0, 1 on a failure, 2 for a wrong argument."};

// What the simulated scanner keeps in its folder.
int show_firmware(const char* folder) {
  // With an error_code the check reports a missing or unreadable path as false instead of
  // throwing.
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    std::printf("firmware: \"%s\" is no folder of the scanner's stores\n", folder);
    return 1;
  }
  std::printf("scanner stores in %s:\n", folder);
  // The index serves both as the Store value and as the position in kStoreNames, so the two must
  // keep the same order, starting at 0.
  for (size_t i = 0; i < firmware::kStoreCount; ++i) {
    const auto kept = firmware::read_folder_store(folder, static_cast<firmware::Store>(i));
    const char* state = kept.marked_invalid ? "not whole: the boot loader runs" : "whole";
    if (kept.has_image) {
      std::printf("  %-8s model %s, version %s, %u payload bytes, %s\n", firmware::kStoreNames[i],
                  kept.info.model.c_str(), kept.info.version.c_str(), kept.info.payload_length, state);
    } else {
      std::printf("  %-8s factory state, %s\n", firmware::kStoreNames[i], state);
    }
  }
  std::vector<uint8_t> file;
  std::vector<firmware::SettingsRecord> records;
  // Having no accepted settings is a normal state, so it ends with 0 and not as a failure.
  if (!firmware::read_folder_settings(folder, &file, &records)) {
    std::printf("  settings: none accepted\n");
    return 0;
  }
  std::printf("  settings: %zu records in %zu bytes\n", records.size(), file.size());
  for (const firmware::SettingsRecord& r : records) {
    std::printf("    section %u key %u width %u value 0x%llX\n", r.section, r.key, r.width,
                static_cast<unsigned long long>(r.value));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  // Needs exactly one folder and runs without a machine root or session. With any other argument
  // count, --firmware falls through to the unknown option message.
  if (argc == 3 && std::strcmp(argv[1], "--firmware") == 0) return show_firmware(argv[2]);
  const char* script = nullptr;
  // Index of the SOURCE argument: 1 normally, 3 after --load SCRIPT.
  int next = 1;
  if (argc > 1 && std::strcmp(argv[1], "--load") == 0) {
    if (argc < 3) return zvcli::bad_usage(kUsage, "--load needs a SCRIPT");
    script = argv[2];
    next = 3;
  }
  if (next < argc && argv[next][0] == '-') return zvcli::bad_usage(kUsage, std::string("unknown option ") + argv[next]);
  // For --load S A B, argc is 5 and next is 3, so 2 arguments remain and the call is refused.
  if (argc - next > 1) return zvcli::bad_usage(kUsage, "one SOURCE at most");
  std::string text;
  if (script != nullptr && !zvcli::read_input(kUsage, script, zvcli::kBoardScript, &text)) return 1;
  if (!zvcli::machine_root_ready(kUsage)) return 1;
  HANDLE session = 0;
  if (ZERR status = ZVOpen(&session)) return failed("session", status);
  // A null script means --load was not given, which keeps it distinct from a script that is empty.
  const int result = run(session, script != nullptr ? &text : nullptr, next < argc ? argv[next] : nullptr);
  // The session is closed even when run failed, and a failed close replaces its result with 1.
  if (ZERR status = ZVClose(session)) return failed("session close", status);
  return result;
}
