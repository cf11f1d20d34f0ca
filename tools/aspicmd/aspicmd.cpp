// aspicmd: sends one SCSI command to the target behind a board through the
// SCSI pass-through and prints the data, the sense and the status.
//
//   aspicmd [-e ENGINE] [-c] inquiry
//   aspicmd [-e ENGINE] [-c] tur
//   aspicmd [-e ENGINE] [-c] read10 BYTES
//   aspicmd [-e ENGINE] [-c] cdb HEX... [-in BYTES | -out FILE]
//
// The board is loaded for pass-through first (TrnAspiPTOpen); -c resets it
// afterwards (TrnAspiPTClose). Without -e the library picks the engine.
// The file -out names is checked before it is read (zvcli::read_input): one
// that cannot be read, or holds more than a request carries, is named with
// what is wrong with it. Exit status: 0 when the command succeeded, 1 when
// it failed or the file cannot be read, 2 for a wrong command line.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "acb/acb_errors.h"
#include "acb/trnaspi.h"
#include "command_line.h"
#include "win/handles.h"

namespace {

constexpr BYTE kSenseRoom = 18;

struct Command {
  const char* engine = nullptr;
  bool close = false;
  std::string name;
  std::vector<uint8_t> cdb;
  BYTE flags = 0;
  std::vector<uint8_t> data;
  const char* out_file = nullptr;  // the data to send, read once the line is parsed
};

// A file of data to send: one request carries at most TRNASPI_MOST_DATA bytes.
constexpr zvcli::InputKind kDataToSend{"a file of data to send", TRNASPI_MOST_DATA};

constexpr zvcli::Usage kUsage = {
    "aspicmd",
    "aspicmd [-e ENGINE] [-c] inquiry | tur | read10 BYTES | cdb HEX... [-in BYTES | -out FILE]\n"
    "  -e ENGINE     the board to use (without it the library picks one)\n"
    "  -c            reset the board afterwards\n"
    "  inquiry       INQUIRY, its data printed\n"
    "  tur           TEST UNIT READY\n"
    "  read10 BYTES  READ(10) of BYTES bytes\n"
    "  cdb HEX...    the command block's bytes in hexadecimal; -in BYTES reads that many bytes,\n"
    "                -out FILE sends the file's bytes"};

int usage() { return zvcli::bad_usage(kUsage, "a command is needed, or an argument was wrong"); }

// A number of the command line: decimal, or hexadecimal after 0x.
bool number(const char* text, unsigned long most, unsigned long* value) {
  char* end = nullptr;
  *value = std::strtoul(text, &end, 0);
  return *text != '\0' && *end == '\0' && *text != '-' && *value <= most;
}

// The texts of the library's own statuses; board statuses have the board
// stack's texts.
std::string status_text(LONG status) {
  switch (status) {
    case 0: return "success";
    case TRNASPI_ERR_NO_SCRIPT: return "the script file cannot be created";
    case TRNASPI_ERR_LOADER: return "the board loader failed";
    case TRNASPI_ERR_NO_ADAPTER: return "the host adapter does not answer";
    case TRNASPI_ERR_NO_TARGET: return "no SCSI target answers";
    case TRNASPI_ERR_NO_BUFFER: return "no memory for the data";
    case TRNASPI_ERR_BAD_PARAM: return "bad parameter";
    case TRNASPI_ERR_BAD_POINTER: return "bad data pointer";
    default: return status < 0 ? "error" : AcbGlobalError(static_cast<AcbStatus>(status));
  }
}

void dump(const std::vector<uint8_t>& bytes) {
  for (size_t row = 0; row < bytes.size(); row += 16) {
    std::printf("%04zX:", row);
    std::string text;
    for (size_t i = row; i < row + 16 && i < bytes.size(); ++i) {
      std::printf(" %02X", bytes[i]);
      text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
    }
    std::printf("%*s  %s\n", static_cast<int>(3 * (row + 16 > bytes.size() ? row + 16 - bytes.size() : 0)), "",
                text.c_str());
  }
}

bool parse_cdb(int argc, char** argv, int at, Command* c) {
  for (; at < argc; ++at) {
    unsigned long value = 0;
    if (std::strcmp(argv[at], "-in") == 0 && at + 1 < argc) {
      if (!number(argv[++at], TRNASPI_MOST_DATA, &value)) return false;
      c->flags = TRNASPI_DATA_TO_HOST;
      c->data.assign(value, 0);
    } else if (std::strcmp(argv[at], "-out") == 0 && at + 1 < argc) {
      c->out_file = argv[++at];
      c->flags = TRNASPI_DATA_TO_DEVICE;
    } else {
      char* end = nullptr;
      value = std::strtoul(argv[at], &end, 16);
      if (*argv[at] == '\0' || *end != '\0' || value > 0xFF) return false;
      c->cdb.push_back(static_cast<uint8_t>(value));
    }
  }
  return !c->cdb.empty() && c->cdb.size() <= sizeof(TrnAspiRequest::cdb);
}

bool parse(int argc, char** argv, Command* c) {
  int at = 1;
  for (; at < argc && argv[at][0] == '-'; ++at) {
    if (std::strcmp(argv[at], "-e") == 0 && at + 1 < argc) {
      c->engine = argv[++at];
    } else if (std::strcmp(argv[at], "-c") == 0) {
      c->close = true;
    } else {
      return false;
    }
  }
  if (at >= argc) return false;
  c->name = argv[at++];
  unsigned long bytes = 0;
  if (c->name == "inquiry" && at == argc) {
    c->cdb = {0x12, 0, 0, 0, 36, 0};
    c->flags = TRNASPI_DATA_TO_HOST;
    c->data.assign(36, 0);
  } else if (c->name == "tur" && at == argc) {
    c->cdb = {0, 0, 0, 0, 0, 0};
  } else if (c->name == "read10" && at + 1 == argc && number(argv[at], TRNASPI_MOST_DATA, &bytes)) {
    c->cdb = {0x28, 0, 0, 0, 0, 0, static_cast<uint8_t>(bytes >> 16), static_cast<uint8_t>(bytes >> 8),
              static_cast<uint8_t>(bytes), 0};
    c->flags = TRNASPI_DATA_TO_HOST;
    c->data.assign(bytes, 0);
  } else if (c->name == "cdb") {
    return parse_cdb(argc, argv, at, c);
  } else {
    return false;
  }
  return true;
}

void print_inquiry(const std::vector<uint8_t>& data) {
  if (data.size() < 36) return;
  std::printf("device type %u, vendor \"%.8s\", product \"%.16s\", revision \"%.4s\"\n", data[0] & 0x1F,
              reinterpret_cast<const char*>(&data[8]), reinterpret_cast<const char*>(&data[16]),
              reinterpret_cast<const char*>(&data[32]));
}

int run(Command& c) {
  const LONG opened = TrnAspiPTOpen(c.engine);
  std::printf("open: status %d (%s)\n", opened, status_text(opened).c_str());
  if (opened != 0) return 1;

  TrnAspiRequest request{};
  request.flags = c.flags;
  request.cdbLength = static_cast<BYTE>(c.cdb.size());  // over 10 bytes the library refuses
  std::memcpy(request.cdb, c.cdb.data(), c.cdb.size());
  request.senseLength = kSenseRoom;
  request.dataLength = static_cast<DWORD>(c.data.size());
  HANDLE token = c.data.empty() ? 0 : zwin_handle_register(ZWIN_KIND_POINTER, c.data.data());
  request.data = token;
  const LONG status = TrnAspiPTSendCmd(c.engine, &request);
  if (token != 0) zwin_handle_unregister(token, ZWIN_KIND_POINTER);

  std::printf("%s: status 0x%08X (%s)\n", c.name.c_str(), static_cast<unsigned>(status), status_text(status).c_str());
  if (c.flags == TRNASPI_DATA_TO_HOST && status == 0) {
    std::printf("data (%zu bytes):\n", c.data.size());
    dump(c.data);
    if (c.name == "inquiry") print_inquiry(c.data);
  }
  const std::vector<uint8_t> sense(request.sense, request.sense + kSenseRoom);
  if (status != 0 && sense[0] != 0) {
    std::printf("sense: key 0x%X, code 0x%02X, qualifier 0x%02X\n", sense[2] & 0x0F, sense[12], sense[13]);
    dump(sense);
  }
  if (c.close) {
    const LONG closed = TrnAspiPTClose(c.engine);
    std::printf("close: status %d (%s)\n", closed, status_text(closed).c_str());
    if (closed != 0) return 1;
  }
  return status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  Command command;
  if (!parse(argc, argv, &command)) return usage();
  if (command.out_file != nullptr) {
    std::string bytes;
    if (!zvcli::read_input(kUsage, command.out_file, kDataToSend, &bytes)) return 1;
    command.data.assign(bytes.begin(), bytes.end());
  }
  return run(command);
}
