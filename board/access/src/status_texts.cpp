// Status texts of the board stack: exact texts by code, then texts of a
// primitive family, then of a class, then "Untranslated Error". The texts are
// the library's string table, found by string id at each call.

#include <cstdio>
#include <iterator>

#include "acb/acb_errors.h"
#include "win/export.h"

namespace {

// Turns a board status into a readable line that ends in the status in hex. The status is looked
// up first as a whole, then by family if it is of the primitive class, then by class, and is last
// given a general text. Each lookup yields a string id and a second step turns the id into text,
// with id zero standing for no match. The exported functions all end in AcbGlobalError, which
// formats into one shared buffer, so a returned pointer shows the text of the latest call.
struct ExactText {
  AcbStatus code;
  const char* text;
};

// String ids of the exact texts run from 8192 in table order; several codes
// share a text.
constexpr UINT kFirstExactId = 8192;
// A row's place decides its string id: row 0 is 8192 and row 4 (0x30011001) is 8196, so inserting
// or moving a row renumbers others. The codes are not sorted, as 0x30071003 stands before
// 0x30071002, so a lookup has to scan the rows.
constexpr ExactText kExactTexts[] = {
    {0x30071001, "Image Error: Invalid Parameters"},
    {0x30071003, "Image Error: Operational error"},
    {0x30071002, "Image Error: Reset"},
    {0x30071004, "Image Error: No resources"},
    {0x30011001, "LCA Error: LCA file not loaded"},
    {0x30011002, "LCA Error: Checksum error"},
    {0x30011003, "LCA Error: Invalid LCA file"},
    {0x30011005, "LCA Error: LCA load error"},
    {0x30011006, "LCA Error: Exceeded maximum open count"},
    {0x30011004, "LCA Error: LCA hardware not responding"},
    {0x30043001, "Printer Error: low level error"},
    {0x30043002, "Printer Error: low level error"},
    {0x30041008, "Printer Error: low level error"},
    {0x3004300B, "Printer Error: low level error"},
    {0x30041003, "Printer Error: Retry error"},
    {0x3004300F, "Printer Error: Bad printer response"},
    {0x30041004, "Printer Error: Bad printer response"},
    {0x30041005, "Printer Error: Bad parameter"},
    {0x30041006, "Printer Error: Timeout"},
    {0x30041007, "Printer Error: Operational error"},
    {0x30041009, "Printer Error: Data Underflow"},
    {0x30041010, "Printer Error: Data Underflow"},
    {0x3004100A, "Printer Error: Reset"},
    {0x3004100C, "Printer Error: Request aborted"},
    {0x3004300D, "Printer Error: Equipment error"},
    {0x30043016, "Printer Error: Mechanical error"},
    {0x30043017, "Printer Error: Electrical error"},
    {0x3004300E, "Printer Error: Temporary error"},
    {0x30041011, "Printer Error: Not ready"},
    {0x30044012, "Printer Error: Toner Low"},
    {0x30041013, "Printer Error: Cover open"},
    {0x30041014, "Printer Error: No paper"},
    {0x30041015, "Printer Error: Paper jam"},
    {0x30041018, "Printer Error: Incorrect tray size"},
    {0x30041020, "Printer Error: Stacker Full"},
    {0x300E1001, "PHL Error: Scanner Overrun"},
    {0x300E3002, "PHL Error: Internal Operation Failure"},
    {0x300D2001, "PIE Error: Engine Not Responding"},
    {0x300D1002, "PIE Error: Invalid Command"},
    {0x300D1003, "PIE Error: Insufficient Resources"},
    {0x300D1004, "PIE Error: Invalid Argument"},
    {0x300D1005, "PIE Error: Resource does not exist"},
    {0x300D1006, "PIE Error: Operational Error"},
    {0x300D1007, "PIE Error: Resource Already Reserved"},
    {0x300D1008, "PIE Error: Operation Aborted"},
    {0x300D1009, "PIE Error: Cannot Abort"},
    {0x300D100A, "PIE Error: DSP Diagnostics Failed"},
    {0x300D100B, "PIE Error: DSP Failed"},
    {0x300D100C, "PIE Error: Internal Pie Failure."},
    {0x300D100D, "PIE Error: Drivers Not Loaded"},
    {0x300D100E, "PIE Error: Internal Operation Failure"},
    {0x300D100F, "PIE Error: Invalid DSP Program Command"},
    {0x300D1010, "PIE Error: Invalid DSP Operation Command"},
    {0x300D1011, "PIE Error: DSP Compression Failed"},
    {0x300D1012, "PIE Error: DSP Decompression Failed"},
    {0x300D1013, "PIE Error: DSP Program Aborted"},
    {0x300D1014, "PIE Error: Timeout"},
    {0x300D1015, "PIE Error: Scan Underrun"},
    {0x300D1016, "PIE Error: DSP Not Responding"},
    {0x300D1017, "PIE Error: Bad DSPSCB"},
    {0x30031001, "Scanner Error: Retry transmission error"},
    {0x30031002, "Scanner Error: Invalid scanner response"},
    {0x30031003, "Scanner Error: Invalid parameter"},
    {0x30031004, "Scanner Error: Function timeout"},
    {0x30031005, "Scanner Error: Operational error"},
    {0x30031006, "Scanner Error: Insufficient resources"},
    {0x30031007, "Scanner Error: Data Overflow"},
    {0x30031008, "Scanner Error: Operation Terminated by Reset"},
    {0x3003100A, "Scanner Error: Operation Terminated by Abort"},
    {0x3003100B, "Scanner Error: Scanner operational error"},
    {0x3003100C, "Scanner Error: ADF Cover Opened"},
    {0x3003100D, "Scanner Error: No Paper"},
    {0x3003100E, "Scanner Error: Paper Jam"},
    {0x3003100F, "Scanner Error: Stop Pressed"},
    {0x30033010, "Scanner Error: Fuse Blown"},
    {0x30033011, "Scanner Error: Optics Error"},
    {0x30033012, "Scanner Error: Mechanical Error"},
    {0x30031014, "Scanner Error: No Endorser Attached"},
    {0x30031015, "Scanner Error: Number Out of Range"},
    {0x30031016, "Scanner Error: Endorser Error"},
    {0x30031018, "Scanner Error: Paper detected in ADF"},
    {0x30031019, "Scanner Error: Bad Endorser String"},
    {0x3003101A, "Scanner Error: Invalid Parameter Combination"},
    {0x3003101B, "Scanner Error: Abort or Reset in Process"},
    {0x3003101C, "Scanner Error: Scanner reports invalid state"},
    {0x3003101D, "Scanner Error: Calibration failure"},
    {0x3003101E, "Scanner Error: Front and Back image sizes are different"},
    {0x3003401F, "Scanner Error: Patch code found"},
    {0x30031020, "Scanner Error: Stop Patch code found"},
    {0x30031022, "Scanner Error: ADF error"},
    {0x30031021, "Scanner Error: ADF Miss pick error"},
    {0x30031023, "Scanner Error: Scanner not ready"},
    {0x30031024, "Scanner Error: Wrong scanner model or no scanner found"},
    {0x30031025, "Scanner Error: Invalid Scan Sequence"},
    {0x30031026, "Scanner Error: Invalid Cable ID"},
    {0x30031027, "Scanner Error: Stopped Scanning "},
    {0x30031028, "Scanner Error: Missing corner"},
    {0x30031029, "Scanner Error: Power off"},
    {0x3003102A, "Scanner Error: Wrong make"},
    {0x3003102B, "Scanner Error: Wrong model"},
    {0x3003102C, "Scanner Error: Bad clip"},
    {0x3003102D, "Scanner Error: Page not detected"},
    {0x3003102E, "Scanner Error: Side occlusion"},
    {0x3003102F, "Scanner Error: Contrast too low"},
    {0x30031030, "Scanner Error: Contrast too hi"},
    {0x30031031, "Scanner Error: Brightness too low"},
    {0x30031032, "Scanner Error: Brightness too high"},
    {0x30031033, "Scanner Error: Page too short"},
    {0x30031034, "Scanner Error: Page too long"},
    {0x30031035, "Scanner Error: Page too narrow"},
    {0x30031036, "Scanner Error: Page too wide"},
    {0x30031037, "Scanner Error: Scanner cable not connected"},
    {0x30031038, "Scanner Error: Host cable not connected"},
    {0x30031039, "Scanner Error: No image received from scanner"},
    {0x30021001, "Uart Error: Channel already opened"},
    {0x30021009, "Uart Error: Timer not initialized"},
    {0x30022002, "Uart Error: Timeout"},
    {0x30022003, "Uart Error: Power Off/Cycled"},
    {0x30021004, "Uart Error: Channel not opened"},
    {0x30022006, "Uart Error: Line error"},
    {0x30022005, "Uart Error: Low level error"},
    {0x30021007, "Uart Error: Low level error"},
    {0x30021008, "Uart Error: Low level error"},
    {0x3002200A, "Uart Error: Received break character"},
    {0x3002200B, "Uart Error: Framing error detected"},
    {0x3002200C, "Uart Error: Parity error detected"},
    {0x3002200D, "Uart Error: Hardware receive buffer overflow"},
    {0x300A3001, "SCSI Error: general error"},
    {0x300A1002, "SCSI Error: Device timeout error"},
    {0x300A2003, "SCSI Error: Bad value found in command structure"},
    {0x300A3004, "SCSI Error: I/O module not found"},
    {0x300A3005, "SCSI Error: I/O module hardware error"},
    {0x300A1006, "SCSI Error: Driver busy, try again"},
    {0x300A3007, "SCSI Error: Unknown or illegal driver state"},
    {0x300A2008, "SCSI Error: Bus reset detected"},
    {0x300A1009, "SCSI Error: Check condition"},
    {0x20001001, "ACBOS Error: Insufficient resources"},
    {0x20001002, "ACBOS Error: Unknown primitive"},
    {0x20001003, "ACBOS Error: Memory file already exists"},
    {0x20001004, "ACBOS Error: Memory file does not exist"},
    {0x20001005, "ACBOS Error: Primitive already exists"},
    {0x20001006, "ACBOS Error: Mailbox was closed"},
    {0x20001007, "ACBOS Error: Mailbox does not exist"},
    {0x20001008, "ACBOS Error: Mail entry deleted"},
    {0x20001009, "ACBOS Error: Bad parameter"},
    {0x20001012, "ACBOS Error: Bad parameter1"},
    {0x20001013, "ACBOS Error: Bad parameter2"},
    {0x20001014, "ACBOS Error: Bad parameter3"},
    {0x2000100A, "ACBOS Error: task handle already active"},
    {0x2000100B, "ACBOS Error: operational timeout"},
    {0x2000100C, "ACBOS Error: operational error"},
    {0x2000100D, "ACBOS Error: operation aborted"},
    {0x2000100E, "ACBOS Error: internal operation failure"},
    {0x2000100F, "ACBOS Error: operation too hard"},
    {0x20001010, "ACBOS Error: driver not reserved"},
    {0x20001011, "ACBOS Error: session not opened"},
    {0x20001015, "ACBOS Error: engine failure 1"},
    {0x20001016, "ACBOS Error: engine failure 2"},
    {0x20001017, "ACBOS Error: engine failure 3"},
    {0x30061001, "Compressor Error: Format not supported"},
    {0x30061003, "Compressor Error: Operational error"},
    {0x30061002, "Compressor Error: Reset"},
    {0x300B2001, "DMA Error: Timeout"},
    {0x300B1003, "DMA Error: Invalid parameter"},
    {0x300B2005, "DMA Error: Data underrun"},
    {0x300B2004, "DMA Error: Data overrun"},
    {0x300B1006, "DMA Error: Operation aborted"},
    {0x300B1007, "DMA Image Error: Timeout occured"},
    {0x300B1008, "DMA Image Error: No memory available"},
    {0x300B1009, "DMA Image Error: Incorrect data read from register"},
    {0x300B100A, "DMA Image Error: Invalid opcode in script file"},
    {0x10003007, "Fatal Error: Unexpected Interrupt"},
    {0x10003001, "Fatal Error: No GSCBs"},
    {0x10003002, "Fatal Error: Memory block overrun"},
    {0x10003003, "Fatal Error: Invalid memory block"},
    {0x10003004, "Fatal Error: Maximum outstanding PCBS"},
    {0x10003005, "Fatal Error: Exhausted initialization memory"},
    {0x10003006, "Fatal Error: Internal ACBOS error"},
    {0x10003008, "Fatal Error: Wrong board type specified"},
    {0x10003009, "Fatal Error: Illegal GSP OPCODE interrupt"},
    {0x40001001, "Host Error: Bad parameter"},
    {0x40001018, "Host Error: Internal error"},
    {0x40001019, "Host Error: Operational error"},
    {0x40003002, "Host Error: Board is not initialized"},
    {0x40003003, "Host Error: Invalid HCB"},
    {0x40003004, "Host Error: Invalid HRB"},
    {0x40001005, "Host Error: Invalid OPTIONS"},
    {0x40001006, "Host Error: Odd byte"},
    {0x40001007, "Host Error: Internal Error #1"},
    {0x40001008, "Host Error: Internal Error #2"},
    {0x40003009, "Host Error: Protocol error"},
    {0x4000100A, "Host Error: No resources"},
    {0x4000200B, "Host Error: Command timeout"},
    {0x4000300C, "Host Error: Kernel is inoperable"},
    {0x4000100D, "Host Error: ACBHANDLE is not opened"},
    {0x4000300E, "Host Error: Board does not exist"},
    {0x4000300F, "Host Error: ACBOS startup error"},
    {0x40001010, "Host Error: Cannot open file"},
    {0x40001011, "Host Error: Out of ACBOS memory"},
    {0x40001012, "Host Error: Premature EOF"},
    {0x40001013, "Host Error: Invalid COFF file"},
    {0x40001014, "Host Error: Cannot open configuration file"},
    {0x40001015, "Host Error: Bad configuration file"},
    {0x40001016, "Host Error: Illegal ACB font file"},
    {0x40001017, "Host Error: Interrupted wait"},
    {0x4000101A, "Host Error: Unsuccessful board reset action"},
    {0x4000101B, "Host Error: AMD Bootprom not responding"},
    {0x4000101C, "Host Error: Zivra VXD not loaded/responding"},
    {0x4000101D, "Host Error: PCI read error 1"},
    {0x4000101E, "Host Error: PCI read error 2"},
    {0x4000101F, "Host Error: Illegal boot prom configuration"},
};
// Stops the build when a row is added or lost, since that would shift the ids of the rows behind
// it.
static_assert(std::size(kExactTexts) == 211);
// The last row's id: rows count from 0, so it is 8192 + 211 - 1 = 8402.
static_assert(kFirstExactId + std::size(kExactTexts) - 1 == 8402);

// A text chosen by part of the status: the primitive family (bits 16 to 27)
// or the class (the top four bits).
struct KeyedText {
  // The key is the value cut out of the status. The id is written out in each row because it does
  // not follow from the key: family 0 has 4129, but family 1 has 4134.
  UINT key;
  UINT id;
  const char* text;
};

// Covers families 0 to 14: 0x30081234 is in family 8 and gives "Untranslated Gray Error". Family
// 15 and above have no row and go on to the class text. Key 0 is a real family here, not a mark
// for none.
constexpr KeyedText kFamilyTexts[] = {
    {0, 4129, "Untranslated Prim X Error"},      {2, 4130, "Untranslated Uart Error"},
    {3, 4131, "Untranslated Scanner Error"},     {4, 4132, "Untranslated Printer Error"},
    {5, 4133, "Untranslated Timer Error"},       {1, 4134, "Untranslated LCA Error"},
    {6, 4135, "Untranslated Compression Error"}, {7, 4136, "Untranslated Image Error"},
    {8, 4137, "Untranslated Gray Error"},        {9, 4138, "Untranslated Osc Error"},
    {10, 4139, "Untranslated Scsi Error"},       {11, 4140, "Untranslated DMA Error"},
    {12, 4141, "Untranslated ICP Error"},        {13, 4142, "Untranslated PIE Error"},
    {14, 4143, "Untranslated PHL Error"},
};
static_assert(std::size(kFamilyTexts) == 15);

// Classes 0, 6 and 9 to 15 have no row and end in the fallback text. Class 3 is reached here when
// its family has no row: 0x300F1001 gives "Untranslated Primitive Error". Its id, 4128, stands
// apart from the other class ids, which run from 4097 to 4102.
constexpr KeyedText kClassTexts[] = {
    {1, 4097, "Untranslated Fatal Error"},       {2, 4098, "Untranslated ACBOS Error"},
    {3, 4128, "Untranslated Primitive Error"},   {4, 4099, "Untranslated Host Error"},
    {5, 4100, "Untranslated Application Error"}, {7, 4101, "Untranslated DLL Error"},
    {8, 4102, "Untranslated PROM Error"},
};
static_assert(std::size(kClassTexts) == 7);

// Lies just below the class ids and in none of the tables, so string_by_id tests for it by itself.
constexpr UINT kFallbackId = 4096;
constexpr const char* kFallbackText = "Untranslated Error";
constexpr UINT kPrimitiveClass = 3;
// No string has id zero, so the lookups can return it for no match and load_string turns it into a
// failure.
constexpr UINT kNoText = 0;

// Strings are loaded into a buffer of this many characters.
constexpr int kStringChars = 128;

// The library's string table by id; null when there is no such string.
const char* string_by_id(UINT id) {
  // Subtracting the first id gives the row: id 8200 is row 8, "LCA Error: Exceeded maximum open
  // count". Id 8403 gives 211, one past the last row, and goes on to the searches below.
  if (id >= kFirstExactId && id - kFirstExactId < std::size(kExactTexts)) return kExactTexts[id - kFirstExactId].text;
  // The family ids, the class ids and the fallback id do not overlap, so the order of these
  // searches does not change the result.
  for (const KeyedText& t : kFamilyTexts)
    if (t.id == id) return t.text;
  for (const KeyedText& t : kClassTexts)
    if (t.id == id) return t.text;
  return id == kFallbackId ? kFallbackText : nullptr;
}

// Copies a string, cut to fit, as the resource loader does; false when the
// string does not load (no such id, or an empty string).
bool load_string(UINT id, char (&buffer)[kStringChars]) {
  // A lookup without a match arrives here as id 0, which lets load_status_text pass the lookup's
  // result straight in without a test of its own.
  const char* text = id == kNoText ? nullptr : string_by_id(id);
  // On failure the buffer is left as it was, so nothing may read it before some load has
  // succeeded.
  if (text == nullptr || *text == '\0') return false;
  // The buffer is a reference to an array, so sizeof gives 128; for a plain pointer it would give
  // the pointer's size. At most 127 characters and the terminator are written.
  std::snprintf(buffer, sizeof buffer, "%s", text);
  return true;
}

// The whole status must match: 0x30022005 has a row, while 0x30021005 has none and goes on to
// "Untranslated Uart Error".
UINT exact_id(AcbStatus status) {
  // The index of the matching row plus 8192 is the id: 0x30071002 is found at index 2 and gives
  // 8194.
  for (size_t i = 0; i < std::size(kExactTexts); ++i)
    if (kExactTexts[i].code == status) return kFirstExactId + static_cast<UINT>(i);
  return kNoText;
}

// Taking the table by reference lets the compiler work out N from the argument, so one function
// scans both the 15 families and the 7 classes without a separate length that could disagree with
// the table.
template <size_t N>
UINT keyed_id(const KeyedText (&table)[N], UINT key) {
  for (const KeyedText& t : table)
    if (t.key == key) return t.id;
  return kNoText;
}

// The shift leaves the top four bits: 0x40001012 gives 4, the key of the host text.
UINT class_of(AcbStatus status) { return status >> 28; }
// The mask drops the class digit that the shift leaves on top: 0x300D2001 shifts to 0x300D and is
// cut to 0x00D, family 13.
UINT family_of(AcbStatus status) { return (status >> 16) & 0xFFF; }

// The text of a status: exact, else family (class 3 only), else class, else
// the fallback; each step only when its string loads.
void load_status_text(AcbStatus status, char (&text)[kStringChars]) {
  if (load_string(exact_id(status), text)) return;
  // The class test is needed because statuses of other classes can have zero in the family bits.
  // Without it 0x20001099 would take family 0 and read "Untranslated Prim X Error" instead of
  // "Untranslated ACBOS Error".
  if (class_of(status) == kPrimitiveClass && load_string(keyed_id(kFamilyTexts, family_of(status)), text)) return;
  // Takes the statuses of other classes, and those of class 3 whose family has no row.
  if (load_string(keyed_id(kClassTexts, class_of(status)), text)) return;
  // The result can be ignored because the fallback id has a non-empty text, so the buffer is
  // filled on each path through this method. That must stay so if the text is changed, as
  // AcbGlobalError reads the buffer without a check.
  load_string(kFallbackId, text);
}

// The one result buffer shared by every caller: the text, " (0x", eight
// digits and ")".
char g_result[kStringChars + 16];

}  // namespace

// The returned pointer is to g_result, which the caller does not own and must not free. The next
// call of this function or a sibling overwrites it, so a caller that needs two texts at once must
// copy the first.
ZEXPORT LPCSTR WINAPI AcbGlobalError(AcbStatus status) {
  char text[kStringChars];
  load_status_text(status, text);
  // The text has at most 127 characters and the suffix 13, so these 140 and the terminator fit the
  // 144 bytes of g_result. The width of 8 pads with blanks, not zeros, so status 0x12 shows as six
  // blanks and 12.
  std::snprintf(g_result, sizeof g_result, "%s (0x%8lx)", text, static_cast<unsigned long>(status));
  return g_result;
}

// This function and the twelve below differ in name alone: each passes its status on unchecked and
// returns the same shared buffer.
ZEXPORT LPCSTR WINAPI AcbACBOSError(AcbStatus status) { return AcbGlobalError(status); }
ZEXPORT LPCSTR WINAPI AcbCompError(AcbStatus status) { return AcbGlobalError(status); }
ZEXPORT LPCSTR WINAPI AcbDmaError(AcbStatus status) { return AcbGlobalError(status); }
ZEXPORT LPCSTR WINAPI AcbFatalError(AcbStatus status) { return AcbGlobalError(status); }
ZEXPORT LPCSTR WINAPI AcbHostError(AcbStatus status) { return AcbGlobalError(status); }
ZEXPORT LPCSTR WINAPI AcbImageError(AcbStatus status) { return AcbGlobalError(status); }
ZEXPORT LPCSTR WINAPI AcbLCAError(AcbStatus status) { return AcbGlobalError(status); }
ZEXPORT LPCSTR WINAPI AcbPHLError(AcbStatus status) { return AcbGlobalError(status); }
ZEXPORT LPCSTR WINAPI AcbPieError(AcbStatus status) { return AcbGlobalError(status); }
ZEXPORT LPCSTR WINAPI AcbPrintError(AcbStatus status) { return AcbGlobalError(status); }
ZEXPORT LPCSTR WINAPI AcbScanError(AcbStatus status) { return AcbGlobalError(status); }
ZEXPORT LPCSTR WINAPI AcbScsiError(AcbStatus status) { return AcbGlobalError(status); }
// A status of another family is translated just the same here: 0x30031004 gives "Scanner Error:
// Function timeout (0x30031004)".
ZEXPORT LPCSTR WINAPI AcbUARTError(AcbStatus status) { return AcbGlobalError(status); }
