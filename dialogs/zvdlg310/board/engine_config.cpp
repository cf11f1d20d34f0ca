// Engine Configuration (dialog 4, resource 1700): edits the engine lines of
// the board configuration file. The dialog works on a copy of the records
// in its working block and writes the changes back only on OK, line by
// line; it never talks to a board.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "ascii_case.h"
#include "board/engines.h"
#include "resources/resources.h"
#include "session/session_reads.h"
#include "zcl310.h"
#include "zrq/session_settings.h"
#include "zrq310.h"

namespace zvdlg {
namespace {

using namespace engine_config;

constexpr ZERR kNoMemory = -10;
constexpr LONG kRows = 10;
constexpr LONG kMostAdded = 9;       // the add rule works while fewer rows are listed
constexpr LONG kNotInFile = -1;
constexpr DWORD kNoneValue = 0xFFFD;  // "None" in the I/O and IRQ lists: -1 in a record
constexpr DWORD kIsa = 1, kMca = 2, kNoBusType = 0xFFFF;
constexpr DWORD kTx3080 = 0x30C;
constexpr INT kNameLength = 8;
constexpr DWORD kInsertOrCreate = ZRQ_CFG_CREATE;

struct Row {
  AcbCfgRecord record;
  LONG fileLine;  // -1 for a row added in the dialog
};

// The working block of a run: the rows of the list, the file lines deleted
// until OK, and the bus type.
struct Block {
  Row rows[kRows];
  LONG count;
  LONG deleted[kRows];
  LONG deletedCount;
  DWORD busType;
};

Block* block_of(HWND dialog) {
  const ZDDialogRequest* r = request_of(dialog);
  return r != nullptr ? static_cast<Block*>(r->workingBlock) : nullptr;
}

bool software(DWORD type) { return (type & kSoftwareEngine) != 0; }

// ---- The choices of the combo boxes ---------------------------------------------

struct Choice {
  DWORD value;
  bool hex;
};

constexpr DWORD kTx3080Isa[] = {0x2D0, 0x2C0, 0x2B0, 0x2A0, 0x290, 0x280};
constexpr DWORD kTx3080Mca[] = {0x12D0, 0x22D0, 0x32D0, 0x42D0, 0x52D0, 0x12C0, 0x22C0, 0x32C0, 0x42C0, 0x52C0,
                                0x12B0, 0x22B0, 0x32B0, 0x42B0, 0x52B0, 0x12A0, 0x22A0, 0x32A0, 0x42A0, 0x52A0};
constexpr DWORD kOtherIsa[] = {0x300, 0x280, 0x2A0, 0x2C0, 0x340, 0x380, 0x3C0};
constexpr DWORD kOtherMca[] = {0x1000, 0x1100, 0x1200, 0x1300, 0x1400, 0x1500, 0x1600, 0x1700,
                               0x3000, 0x3100, 0x3200, 0x3300, 0x3400, 0x3500, 0x3600, 0x3700};
constexpr DWORD kIrqIsa[] = {11, 3, 5, 6, 9, 10, 12, 15, kNoneValue};
constexpr DWORD kIrqMca[] = {11, 9, 10, 15, kNoneValue};
constexpr DWORD kOnlyNone[] = {kNoneValue};

std::span<const DWORD> io_choices(DWORD type, DWORD bus) {
  if (software(type)) return kOnlyNone;
  if (bus == kMca) return type == kTx3080 ? std::span<const DWORD>(kTx3080Mca) : kOtherMca;
  if (bus == kIsa && type == kTx3080) return kTx3080Isa;
  return kOtherIsa;
}

std::span<const DWORD> irq_choices(DWORD type, DWORD bus) {
  if (software(type)) return kOnlyNone;
  return bus == kMca ? std::span<const DWORD>(kIrqMca) : kIrqIsa;
}

DWORD as_choice(LONG value) { return value == -1 || value == 0 ? kNoneValue : static_cast<DWORD>(value); }
LONG from_choice(DWORD value) { return value == kNoneValue ? -1 : static_cast<LONG>(value); }

std::string choice_text(DWORD value, bool hex) {
  if (value == kNoneValue) return "None";
  char text[16];
  std::snprintf(text, sizeof text, hex ? "%lX" : "%lu", static_cast<unsigned long>(value));
  return text;
}

LRESULT send(HWND dialog, INT id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

void add_choice(HWND dialog, INT id, const std::string& text, DWORD value) {
  const LRESULT index = send(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (index >= 0) send(dialog, id, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(value));
}

bool select_data(HWND dialog, INT id, DWORD value) {
  const LRESULT count = send(dialog, id, CB_GETCOUNT);
  for (LRESULT i = 0; i < count; ++i) {
    if (static_cast<DWORD>(send(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i))) == value) {
      send(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(i));
      return true;
    }
  }
  return false;
}

// Refills a combo with the choices and selects `value`. A value the lists
// do not offer (a board set up by other means) is added, so that the row
// shows what it holds and a replace keeps it.
void fill_choices(HWND dialog, INT id, std::span<const DWORD> choices, DWORD value, bool hex) {
  send(dialog, id, CB_RESETCONTENT);
  for (DWORD c : choices) add_choice(dialog, id, choice_text(c, hex), c);
  if (!select_data(dialog, id, value)) {
    add_choice(dialog, id, choice_text(value, hex), value);
    select_data(dialog, id, value);
  }
}

void fill_types(HWND dialog) {
  send(dialog, kType, CB_RESETCONTENT);
  size_t count = 0;
  const EngineType* types = engine_types(&count);
  for (size_t i = 0; i < count; ++i) add_choice(dialog, kType, types[i].text, types[i].code);
}

// ---- The controls ------------------------------------------------------------------

DWORD combo_data(HWND dialog, INT id) {
  LONG value = 0;
  ZDGetComboData(dialog, id, &value);
  return static_cast<DWORD>(value);
}

std::string trimmed(std::string text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) text.pop_back();
  size_t first = 0;
  while (first < text.size() && blank(static_cast<unsigned char>(text[first]))) ++first;
  return text.substr(first);
}

// The name of the edit: its first 8 characters without surrounding blanks.
std::string name_text(HWND dialog) {
  char text[kNameLength + 1] = "";
  GetDlgItemTextA(dialog, kName, text, sizeof text);
  return trimmed(text);
}

Row row_from_controls(HWND dialog) {
  Row row{};
  row.fileLine = kNotInFile;
  AcbCfgRecord& r = row.record;
  r.modelCode = combo_data(dialog, kType);
  r.ioBase = static_cast<DWORD>(from_choice(combo_data(dialog, kIo)));
  r.irq = from_choice(combo_data(dialog, kIrq));
  const std::string name = name_text(dialog);
  std::snprintf(r.szEngine, sizeof r.szEngine, "%s", name.c_str());
  const LPCSTR model = engine_type_text(r.modelCode);
  std::snprintf(r.szModel, sizeof r.szModel, "%s", model != nullptr ? model : "");
  return row;
}

// "NAME TYPE IO IRQ OPTIONS " (no I/O address and IRQ for a software engine).
std::string list_line(const AcbCfgRecord& r) {
  const LPCSTR type = engine_type_text(r.modelCode);
  std::string line = std::string(r.szEngine) + " " + (type != nullptr ? type : r.szModel) + " ";
  if (!software(r.modelCode)) {
    line += choice_text(r.ioBase, true) + " " + std::to_string(r.irq) + " ";
  }
  return line + r.szOptions + " ";
}

LONG selected_row(HWND dialog) { return static_cast<LONG>(send(dialog, kEngines, LB_GETCURSEL)); }

// ---- The rules ---------------------------------------------------------------------

// The type's I/O and IRQ lists with these values selected.
void show_values(HWND dialog, const Block& b, DWORD type, DWORD io, DWORD irq) {
  select_data(dialog, kType, type);
  fill_choices(dialog, kIo, io_choices(type, b.busType), io, true);
  fill_choices(dialog, kIrq, irq_choices(type, b.busType), irq, false);
}

void show_rule(HWND dialog, const Block& b) {
  const LONG index = selected_row(dialog);
  if (b.count > 0 && index >= 0 && index < b.count) {
    const AcbCfgRecord& r = b.rows[index].record;
    show_values(dialog, b, r.modelCode, as_choice(static_cast<LONG>(r.ioBase)), as_choice(r.irq));
    SetDlgItemTextA(dialog, kName, r.szEngine);
    return;
  }
  size_t count = 0;
  const DWORD first = engine_types(&count)[0].code;
  show_values(dialog, b, first, io_choices(first, b.busType)[0], irq_choices(first, b.busType)[0]);
  SetDlgItemTextA(dialog, kName, "ENGINE1");
}

// Whether a row other than `except` has the name (without regard to case).
bool name_taken(const Block& b, const std::string& name, LONG except) {
  for (LONG i = 0; i < b.count; ++i) {
    if (i != except && zv::equal_ignore_case(name, b.rows[i].record.szEngine)) return true;
  }
  return false;
}

void button_rule(HWND dialog, const Block& b) {
  const Row row = row_from_controls(dialog);
  const bool hardware = !software(row.record.modelCode);
  const bool valid = hardware || (row.record.ioBase == static_cast<DWORD>(-1) && row.record.irq == -1);
  const std::string name = row.record.szEngine;
  const bool counts = !name.empty();
  const bool isNew = !name_taken(b, name, -1);
  const bool isFree = !name_taken(b, name, selected_row(dialog));
  ZDEnableItem(dialog, kAdd, valid && counts && isNew && b.count < kMostAdded);
  ZDEnableItem(dialog, kReplace, valid && counts && isFree && b.count > 0);
  ZDEnableItem(dialog, kDelete, b.count > 0);
  ZDEnableItem(dialog, kIo, hardware);
  ZDEnableItem(dialog, kIrq, hardware);
}

void show_and_buttons(HWND dialog, const Block& b) {
  show_rule(dialog, b);
  button_rule(dialog, b);
}

void select_row(HWND dialog, LONG index) { send(dialog, kEngines, LB_SETCURSEL, static_cast<WPARAM>(index)); }

void add_rule(HWND dialog, Block& b) {
  if (b.count >= kRows) return;
  b.rows[b.count] = row_from_controls(dialog);
  const std::string line = list_line(b.rows[b.count].record);
  send(dialog, kEngines, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  select_row(dialog, b.count++);
  show_and_buttons(dialog, b);
}

void replace_rule(HWND dialog, Block& b) {
  const LONG index = selected_row(dialog);
  if (index < 0 || index >= b.count) return;
  const LONG fileLine = b.rows[index].fileLine;
  b.rows[index] = row_from_controls(dialog);
  b.rows[index].fileLine = fileLine;
  const std::string line = list_line(b.rows[index].record);
  send(dialog, kEngines, LB_DELETESTRING, static_cast<WPARAM>(index));
  send(dialog, kEngines, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line.c_str()));
  select_row(dialog, index);
  show_and_buttons(dialog, b);
}

void delete_rule(HWND dialog, Block& b) {
  const LONG index = selected_row(dialog);
  if (index < 0 || index >= b.count) return;
  if (b.rows[index].fileLine >= 0 && b.deletedCount < kRows) b.deleted[b.deletedCount++] = b.rows[index].fileLine;
  std::copy(b.rows + index + 1, b.rows + b.count, b.rows + index);
  --b.count;
  send(dialog, kEngines, LB_DELETESTRING, static_cast<WPARAM>(index));
  if (b.count > 0) select_row(dialog, std::min(index, b.count - 1));
  show_and_buttons(dialog, b);
}

// The first entries of the chosen type's lists ("None" for a software type).
void type_rule(HWND dialog, const Block& b) {
  const DWORD type = combo_data(dialog, kType);
  show_values(dialog, b, type, io_choices(type, b.busType)[0], irq_choices(type, b.busType)[0]);
}

// ENGINEn or SWENGn with the first n from 1 to 10 that no row has; -33 when
// every one is taken (the name stays).
ZERR name_rule(HWND dialog, const Block& b) {
  const char* prefix = software(combo_data(dialog, kType)) ? "SWENG" : "ENGINE";
  for (int n = 1; n <= 10; ++n) {
    const std::string name = prefix + std::to_string(n);
    if (!name_taken(b, name, -1)) {
      SetDlgItemTextA(dialog, kName, name.c_str());
      return ZERR_OK;
    }
  }
  return ZERR_NOT_CAPABLE;
}

// ---- Loading and writing ------------------------------------------------------------

// Records from index 0: each read one becomes a row with its index as file
// line, "TX460" engines and unreadable records are passed over.
ZERR read_rows(Block& b) {
  for (LONG index = 0; index < kMostRecords && b.count < kRows; ++index) {
    AcbCfgRecord record;
    const ZERR status = ZRQ_ParseAcbCFGRecord(index, &record);
    if (index == 0 && status == kNoConfigFile) return status;
    if (status == ZERR_END_OF_FILE || status == kConfigEnd) break;
    if (status != ZERR_OK || std::strcmp(record.szEngine, kTx460) == 0) continue;
    b.rows[b.count++] = Row{record, index};
  }
  return ZERR_OK;
}

ZERR load(HWND dialog, ZDDialogRequest& r) {
  ZERR status = ZERR_OK;
  auto* b = static_cast<Block*>(ZCLAlloc(sizeof(Block), ZCL_ALLOC_ZEROINIT, &status));
  if (b == nullptr) return kNoMemory;
  r.workingBlock = b;
  if (!ZDAcbCfgPresent()) return kNoConfigFile;
  DWORD bus = kNoBusType;
  if (ZERR failed = read_number(r.handle, ZVS_dwBusType, &bus)) return failed;
  b->busType = bus;
  if (r.caption[0] != '\0') ZDSetWindowText(dialog, r.caption);
  if (b->busType == kNoBusType) {
    ZDWarningId(kMissingBusType);
    b->busType = kIsa;
  }
  if (ZERR failed = read_rows(*b)) return failed;
  fill_types(dialog);
  for (LONG i = 0; i < b->count; ++i) {
    const std::string line = list_line(b->rows[i].record);
    send(dialog, kEngines, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  if (b->count > 0) select_row(dialog, b->count - 1);
  select_row(dialog, 0);
  show_rule(dialog, *b);
  send(dialog, kName, EM_LIMITTEXT, kNameLength);
  button_rule(dialog, *b);
  return ZERR_OK;
}

// Rewrites the listed file lines, deletes the removed ones from the highest
// down (so the others keep their places), then appends the new rows. The
// first failure is shown and ends the writing.
ZERR write_changes(const Block& b) {
  for (LONG i = 0; i < b.count; ++i) {
    if (b.rows[i].fileLine < 0) continue;
    if (ZERR status = ZRQ_WriteAcbCFGRecord(b.rows[i].fileLine, &b.rows[i].record, kInsertOrCreate | ZRQ_CFG_REPLACE)) {
      return status;
    }
  }
  LONG deleted[kRows];
  const LONG count = std::clamp<LONG>(b.deletedCount, 0, kRows);
  std::copy(b.deleted, b.deleted + count, deleted);
  std::sort(deleted, deleted + count, std::greater<>());
  for (LONG i = 0; i < count; ++i) {
    const ZERR status = ZRQ_WriteAcbCFGRecord(deleted[i], nullptr, kInsertOrCreate | ZRQ_CFG_DELETE);
    if (status != ZERR_OK && status != ZERR_END_OF_FILE) return status;
  }
  for (LONG i = 0; i < b.count; ++i) {
    if (b.rows[i].fileLine >= 0) continue;
    if (ZERR status = ZRQ_WriteAcbCFGRecord(0, &b.rows[i].record, kInsertOrCreate | ZRQ_CFG_APPEND)) return status;
  }
  return ZERR_OK;
}

// OK ends the dialog first, then writes: the line numbers of the block hold
// only for one writing, so a failure is shown and not retried.
BOOL finish(HWND dialog) {
  EndDialog(dialog, ZERR_OK);
  if (const Block* b = block_of(dialog)) {
    if (ZERR status = write_changes(*b)) ZDStatusBox(status);
  }
  return TRUE;
}

BOOL command(HWND dialog, WPARAM wParam) {
  Block* b = block_of(dialog);
  if (b == nullptr) return FALSE;
  const auto id = static_cast<INT>(LOWORD(wParam));
  const UINT code = HIWORD(wParam);
  switch (id) {
    case kAdd: add_rule(dialog, *b); return TRUE;
    case kReplace: replace_rule(dialog, *b); return TRUE;
    case kDelete: delete_rule(dialog, *b); return TRUE;
    case kEngines:
      if (code != LBN_SELCHANGE) return FALSE;
      show_and_buttons(dialog, *b);
      return TRUE;
    case kName:
      if (code != EN_CHANGE) return FALSE;
      button_rule(dialog, *b);
      return TRUE;
    case kIo:
    case kIrq:
      if (code != CBN_SELCHANGE) return FALSE;
      button_rule(dialog, *b);
      return TRUE;
    case kType:
      if (code != CBN_SELCHANGE) return FALSE;
      type_rule(dialog, *b);
      name_rule(dialog, *b);
      button_rule(dialog, *b);
      return TRUE;
    default: return FALSE;
  }
}

void destroy(HWND dialog) {
  ZDDialogRequest* r = request_of(dialog);
  if (r == nullptr || r->workingBlock == nullptr) return;
  ZCLFree(r->workingBlock);
  r->workingBlock = nullptr;
}

}  // namespace
}  // namespace zvdlg

INT_PTR CALLBACK EngineConfigProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvdlg;
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      handled = start(dialog, lParam, load, 0);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        handled = finish(dialog);
      } else if (LOWORD(wParam) == IDCANCEL) {
        handled = finish_cancel(dialog);
      } else {
        handled = command(dialog, wParam);
      }
      break;
    case WM_DESTROY:
      destroy(dialog);
      break;
  }
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}
