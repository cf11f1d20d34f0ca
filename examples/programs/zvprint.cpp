// zvprint: prints page images on a printer through a print handle of the
// scanning API, the way an application prints: choose the printer, reserve
// it, one document, a page per image fitted to the printable area. The
// spooler writes each printed page as a PNG picture into the job's folder,
// so that a person can look at what was printed, or sends the document to a
// CUPS queue.
//
//   zvprint [--install] PRINTER PAGE...
//   zvprint --cups QUEUE [--pictures] PAGE...
//
// --install first adds PRINTER to the spooler: letter paper, 300 dpi,
// monochrome, quarter-inch margins. --cups adds the CUPS queue QUEUE as a
// printer of that name (with the queue's papers, resolutions and colour)
// and prints on it, so the pages come out on paper; --pictures also leaves
// the PNG pictures of the pages in the job's folder. The pages are read by the storage
// filters of "Zivra200.ini" (TIFF and BMP files). Exit status 0 when the job
// ended with every page printed, 1 otherwise.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "ipl/formats.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/spool.h"
#include "zcl310.h"
#include "zrq310.h"

namespace {

bool failed(const char* what, ZERR status) {
  if (status == 0) return false;
  char text[256] = {};
  ZERR outcome = 0;
  ZCLGetZERRStatusText(status, text, sizeof text, &outcome);
  std::fprintf(stderr, "zvprint: %s: %d %s\n", what, status, text);
  return true;
}

// The storage filters load from [Defaults] FilterPath; the folder of the
// system's libraries when the file names none.
void point_filter_path() {
  char path[260] = {};
  GetPrivateProfileStringA("Defaults", "FilterPath", "", path, sizeof path, "Zivra200.ini");
  if (path[0] == 0) {
    WritePrivateProfileStringA("Defaults", "FilterPath", zwin::module_directory_native().c_str(), "Zivra200.ini");
  }
}

// One page file, named `name` and read through its native path, into
// memory (run lines or packed bytes) and onto the page.
bool print_page(HANDLE print, HANDLE storage, const char* name, const std::string& native) {
  ImageDesc file = 0, memory = 0;
  if (failed(name, ZVStorageImageOpen(storage, native.c_str(), &file))) return false;
  ZERR s = ZVStorageImageCreate(storage, nullptr, "MEM", FALSE, &memory);
  ZERR bits_status = 0;
  const LPARAM bits = s == 0 ? GetImageAttr(file, 26, &bits_status) : 0;
  if (s == 0) SetImageAttr(memory, IMGATTR_COMPFORMAT, bits == 1 ? ZGCOMPREE : ZGCOMPPACKDIB, &s);
  if (s == 0) s = ZVStorageImageCopy(storage, file, memory);
  bool ok = !failed(name, s == -22 ? 0 : s);
  if (ok) ok = !failed("page start", ZVPrinterPageStart(print));
  if (ok) ok = !failed(name, ZVPrint(memory, print, nullptr, 0, 0, 0));
  if (ok) ok = !failed("page end", ZVPrinterPageEnd(print));
  if (memory != 0) ZVStorageImageClose(storage, memory);
  ZVStorageImageClose(storage, file);
  return ok;
}

constexpr zvcli::Usage kUsage{
    "zvprint",
    "zvprint [--install] PRINTER PAGE...\n"
    "       zvprint --cups QUEUE [--pictures] PAGE...\n"
    "Prints page images through a print handle, a page per image fitted to the\n"
    "printable area; the spooler leaves each printed page as a PNG picture in the\n"
    "job's folder under the Windows folder's SPOOL/PRINTERS.\n"
    "  PRINTER     a printer the spooler knows\n"
    "  --install   first add PRINTER: letter paper, 300 dpi, monochrome\n"
    "  --cups QUEUE  add the CUPS queue QUEUE as a printer of that name and print on it\n"
    "  --pictures  with --cups, also leave the PNG pictures of the pages\n"
    "  PAGE        a TIFF or BMP page image\n"
    "Exit status 0 when the job ended with every page printed, 1 otherwise, 2 for a wrong argument."};

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  int first = 1;
  const bool install = argc > 1 && std::strcmp(argv[1], "--install") == 0;
  const bool cups = argc > 1 && std::strcmp(argv[1], "--cups") == 0;
  if (install || cups) ++first;
  const bool pictures = cups && argc > first + 1 && std::strcmp(argv[first + 1], "--pictures") == 0;
  if (argc > first && argv[first][0] == '-') return zvcli::bad_usage(kUsage, std::string("unknown option ") + argv[first]);
  if (argc - first < 2 + (pictures ? 1 : 0)) return zvcli::bad_usage(kUsage, "a PRINTER and at least one PAGE are needed");
  std::vector<std::string> natives(argc);
  for (int i = first + 1 + (pictures ? 1 : 0); i < argc; ++i) {
    if (!zvcli::input_found(kUsage, argv[i], zvcli::kPageFile, &natives[i])) return 1;
  }
  const char* printer = argv[first];
  if (install || cups) {
    zwin::spool::PrinterConfig config;
    config.name = printer;
    if (cups) config.port = std::string("cups:") + printer;
    config.pictures = pictures;
    if (!zwin::spool::install_printer(config)) {
      std::fprintf(stderr, cups ? "zvprint: CUPS has no queue %s\n" : "zvprint: the printer %s cannot be added\n",
                   printer);
      return 1;
    }
  }
  if (pictures) ++first;
  point_filter_path();
  HANDLE print = 0, storage = 0;
  if (failed("print handle", ZVPrintOpen(&print)) || failed("storage", ZVStorageOpen(&storage))) return 1;
  bool ok = !failed(printer, ZVSetSetting(print, ZVP_szDevice, reinterpret_cast<DWORD_PTR>(printer), 80)) &&
            !failed("reserve", ZVPrinterReserve(print)) &&
            !failed("document", ZVSetSetting(print, ZVP_szDocName, reinterpret_cast<DWORD_PTR>("zvprint"), 32)) &&
            !failed("document start", ZVPrinterDocStart(print));
  int printed = 0;
  for (int i = first + 1; ok && i < argc; ++i) {
    ok = print_page(print, storage, argv[i], natives[i]);
    printed += ok;
  }
  if (ok) ok = !failed("document end", ZVPrinterDocEnd(print));
  ZVStorageClose(storage);
  ZVPrintClose(print);
  std::printf("zvprint: %s%d of %d pages printed on %s; the job is in %s\n", ok ? "" : "the job failed: ", printed,
              argc - first - 1, printer, (zwin::windows_directory_native() + "/SPOOL/PRINTERS").c_str());
  return ok ? 0 : 1;
}
