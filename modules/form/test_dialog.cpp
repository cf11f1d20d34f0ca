// The test dialog (resource 2000, "Form Test Dialog"): page 1 of a chosen
// file recognised against the module's forms, the results listed with
// their confidence and registration, and the time it took.

#include <cstdio>

#include "dialog_access.h"
#include "dialog_ids.h"
#include "ipl/formats.h"
#include "module_wide.h"
#include "stgfilter.h"

namespace frm {
namespace {

namespace c = ids;

constexpr ZERR kCancelled = -52;
constexpr DWORD kFileSize = 256;

// One result line: the file, the confidence, and the horizontal and
// vertical registration with their half widths.
ZERR result_line(const DialogModule& m, LONG slot, char (&line)[512]) {
  char name[kNameSize] = "";
  if (ZERR status = m.file_name(slot, name)) return status;
  DWORD values[5] = {};
  const DWORD ids[5] = {kFormConfidence, kHorzRegister, kHorzRegisterErr, kVertRegister, kVertRegisterErr};
  for (int i = 0; i < 5; ++i) {
    if (ZERR status = m.number(ids[i], slot, &values[i])) return status;
  }
  std::snprintf(line, sizeof line, "%s (%d) H(%d[%d]) V(%d[%d])", name, static_cast<int>(values[0]),
                static_cast<int>(values[1]), static_cast<int>(values[2]), static_cast<int>(values[3]),
                static_cast<int>(values[4]));
  return ZERR_OK;
}

ZERR show_results(HWND dialog) {
  const DialogModule m(dialog);
  DWORD results = 0, time = 0;
  if (ZERR status = m.number(kNumResults, 0, &results)) return status;
  if (ZERR status = m.number(ZPM_SET_EXECUTE_TIME, 0, &time)) return status;
  char text[32] = "";
  std::snprintf(text, sizeof text, "%ld (ms)", static_cast<long>(time));
  ZDSetItemText(dialog, c::kTime, text);
  HWND list = GetDlgItem(dialog, c::kResults);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  ZERR status = ZERR_OK;
  for (DWORD rank = 0; rank < results && status == ZERR_OK; ++rank) {
    DWORD slot = 0;
    char line[512] = "";
    status = m.number(kResultIndeces, static_cast<LONG>(rank), &slot);
    if (status == ZERR_OK) status = result_line(m, static_cast<LONG>(slot), line);
    if (status == ZERR_OK) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  }
  InvalidateRect(list, nullptr, TRUE);
  return status;
}

// Page 1 of the file as an image of its own, in memory: its lines uncoded,
// as recognition reads them, and taken as a front page (a new image has no
// side, and a page without one is not recognised).
ZERR first_page(const char* file, ImageDesc* image) {
  const ZVStorageHandle session = FrmSession();
  DWORD pages = 0;
  DocDesc document = 0;
  ImageDesc page = 0;
  if (ZERR status = STG_DocAsImageOpen(session, file, 1, &pages, &document, &page)) return status;
  ZERR status = STG_ImageCreate(session, nullptr, "MEM", FALSE, image);
  if (status == ZERR_OK) {
    SetImageAttr(*image, IMGATTR_COMPFORMAT, ZGCOMPRAW, &status);
    if (status == ZERR_OK) status = STG_ImageCopy(session, page, *image);
    if (status == ZERR_OK) SetImageAttr(*image, kSideAttribute, 1, &status);
    if (status != ZERR_OK) STG_ImageClose(session, *image);
  }
  const ZERR closed = STG_DocAsImageClose(session, document, page);
  if (status == ZERR_OK && closed != ZERR_OK) {
    STG_ImageClose(session, *image);
    status = closed;
  }
  if (status != ZERR_OK) *image = 0;
  return status;
}

// Command 1 on the image; what hID holds afterwards is closed and hID
// cleared, whatever the command answers.
ZERR recognize(const DialogModule& m, ImageDesc image) {
  if (ZERR status = m.set(ZPM_SET_IMAGE, 0, image, sizeof(DWORD))) {
    STG_ImageClose(FrmSession(), image);
    return status;
  }
  ZERR status = m.command(ZPM_CMD_PROCESS);
  DWORD held = 0;
  const ZERR read = m.number(ZPM_SET_IMAGE, 0, &held);
  if (read == ZERR_OK && held != 0) STG_ImageClose(FrmSession(), held);
  const ZERR cleared = m.set(ZPM_SET_IMAGE, 0, 0, sizeof(DWORD));
  if (status == ZERR_OK) status = read;
  return status == ZERR_OK ? cleared : status;
}

ZERR recognize_file(HWND dialog) {
  char file[kFileSize] = "*.tif";
  char title[kFileSize] = "";
  ZERR status = ZDOpenFileDialog(dialog, file, sizeof file, title, sizeof title, nullptr, kFormFilter, "tif", 0);
  if (status == kCancelled) return ZERR_OK;
  ImageDesc image = 0;
  if (status == ZERR_OK) status = first_page(file, &image);
  if (status == ZERR_OK) status = recognize(DialogModule(dialog), image);
  if (status == ZERR_OK) status = show_results(dialog);
  return status;
}

ZERR recognize_clicked(HWND dialog, UINT, WPARAM, LPARAM, INT_PTR* result) {
  *result = 1;
  const ZERR status = recognize_file(dialog);
  if (status != ZERR_OK) {
    char text[64] = "";
    std::snprintf(text, sizeof text, "Can't add form (%d)", static_cast<int>(status));
    ZDWarningBox(text);
  }
  return status;
}

ZERR test_init(HWND dialog, UINT message, WPARAM, LPARAM, INT_PTR*) {
  return message == WM_INITDIALOG ? show_results(dialog) : ZERR_OK;
}

constexpr ZDModuleTableRow kRows[] = {
    {2, c::kRecognize, 0, ZD_ROW_NO_LOAD | ZD_ROW_NO_SAVE | ZD_ROW_DISABLED, nullptr, recognize_clicked},
    {0, 0, 0, 0, nullptr, nullptr},
};

}  // namespace

extern const ZDModuleTable kTestTable;
const ZDModuleTable kTestTable = {ZD_MODULE_TABLE_VERSION, c::kTest, 0, 0, nullptr, test_init, kRows};

}  // namespace frm
