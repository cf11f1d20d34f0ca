// The configuration table. It takes no lock: entries are made during board
// starts, which the system sends one at a time, and replaced in place.

#include "cfg_table.h"

#include <algorithm>
#include <cstdio>

#include "acb/device_interface.h"

namespace acb {
namespace {

// Keeps one text per started board in a fixed static array, where numberRecords marks how many
// entries are valid. Creating a record appends to it, while get and put work only on indexes below
// that count. Each UNICODE_STRING points into its own entry's buffer, so conversions write in
// place and allocate nothing.
struct AcbCfgString {
  UNICODE_STRING text;
  WCHAR buffer[ACB_CFG_STRING_CHARS];
};

struct CfgTable {
  AcbCfgString entries[ACB_CFG_TABLE_ENTRIES];
  ULONG numberRecords = 0;
  bool cleared = false;
};

CfgTable& AcbVcfg() {
  static CfgTable table;
  return table;
}

const char* model_name(USHORT board_type) { return board_type == 12 ? "TX3095" : "TX3090"; }

}  // namespace

bool AcbNTCreateCFGRecord(USHORT board_type, ULONG io_base, LONG irq, volatile ULONG* register_window,
                          ULONG board_number) {
  CfgTable& t = AcbVcfg();
  if (!t.cleared) {
    // Must precede the first conversion, which needs a buffer and its MaximumLength. `cleared`
    // survives cfg_clear, as the pointers stay valid for the static table.
    for (AcbCfgString& e : t.entries) e.text = {0, sizeof e.buffer, e.buffer};
    t.cleared = true;
  }
  if (t.numberRecords >= ACB_CFG_TABLE_ENTRIES) return false;
  // The shown base is printed in hex: the first entry of a board with a register window gets 301,
  // which reads 12D.
  ULONG index = t.numberRecords;
  // A board with a register window names its entry's place as its I/O base.
  ULONG shown_base = register_window != nullptr ? 301 + index : io_base;
  char irq_text[16];
  if (irq == 0) {
    std::snprintf(irq_text, sizeof irq_text, " -1");
  } else {
    std::snprintf(irq_text, sizeof irq_text, "%ld", static_cast<long>(irq));
  }
  char text[96];
  int length = std::snprintf(text, sizeof text, "engine%lu %s %lX %s", static_cast<unsigned long>(board_number),
                             model_name(board_type), static_cast<unsigned long>(shown_base), irq_text);
  // snprintf returns the untruncated length, so it is capped at what an entry can hold.
  ANSI_STRING ansi{static_cast<USHORT>(std::min<int>(length, ACB_CFG_STRING_CHARS)), sizeof text, text};
  AcbCfgString& entry = t.entries[index];
  RtlAnsiStringToUnicodeString(&entry.text, &ansi, FALSE);
  // Counted only after the text is written; the index was taken from the old count.
  ++t.numberRecords;
  return true;
}

void AcbNTGetCFGRecord(ULONG index, PANSI_STRING text) {
  CfgTable& t = AcbVcfg();
  text->Length = 0;
  if (index >= t.numberRecords) return;
  // A failed conversion, such as a text too long for the caller's buffer, reads as an empty entry.
  if (!NT_SUCCESS(RtlUnicodeStringToAnsiString(text, &t.entries[index].text, FALSE))) text->Length = 0;
}

void AcbNTPutCFGRecord(ULONG index, const ANSI_STRING* text) {
  CfgTable& t = AcbVcfg();
  if (index >= t.numberRecords || text->Length > ACB_CFG_STRING_CHARS) return;
  RtlAnsiStringToUnicodeString(&t.entries[index].text, text, FALSE);
}

ULONG cfg_record_count() { return AcbVcfg().numberRecords; }

// Old texts stay in their buffers but are out of reach until their places are filled again.
void cfg_clear() { AcbVcfg().numberRecords = 0; }

}  // namespace acb
