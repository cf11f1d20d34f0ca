#pragma once
// Hooks of the scanning API for tests: a printer that reports to the print
// handles what no driver of the spooler can say (bins of every kind,
// stackers, several duplex modes at once, a printable area wider than a
// short), and a session whose setting answers what no session of a
// working machine answers (a refused read or write, a value outside what
// the session can hold). Production code never calls these.

#include "win/types.h"
#include "zrq/export.h"

// Which words of a report stand in place of what the handle reads.
#define ZRQ_TEST_SRC_CAP 0x01u     // ufSrc's capability (else the driver's bins)
#define ZRQ_TEST_DST 0x02u         // ufDst (else 256)
#define ZRQ_TEST_DST_CAP 0x04u     // ufDst's capability (else 256)
#define ZRQ_TEST_DUPLEX 0x08u      // ufDuplex (else from the record's duplex)
#define ZRQ_TEST_DUPLEX_CAP 0x10u  // ufDuplex's capability (else the probe's)
#define ZRQ_TEST_PRINTABLE 0x20u   // rcPrintable (else the device context's)

typedef struct ZRQTestPrinterReport {
  DWORD fields;  // ZRQ_TEST_* bits
  DWORD ufSrcCap;
  DWORD ufDst;
  DWORD ufDstCap;
  DWORD ufDuplex;
  DWORD ufDuplexCap;
  LONG rcPrintable[4];  // left, top, right, bottom
} ZRQTestPrinterReport;

// zrq_test_printer_report: from the next reservation of the printer named
// `printer` (case does not matter) on, every print handle that reserves it
// reports the chosen words of `report`: the capabilities when it probes the
// printer, the settings whenever it reads them back (after reserving and
// after every change, as it reads the driver's). A null report ends the
// printer's report; a null printer ends every one. Handles already reserved
// keep what they read until they read again.
ZRQAPI void WINAPI zrq_test_printer_report(LPCSTR printer, const ZRQTestPrinterReport* report);

// Which answers of a setting's report stand in place of the session's.
#define ZRQ_TEST_GET_STATUS 0x01u  // a read of the value answers getStatus, nothing read
#define ZRQ_TEST_SET_STATUS 0x02u  // a write of the value answers setStatus, nothing written
#define ZRQ_TEST_VALUE 0x04u       // a read of the value that succeeds gives `value`

typedef struct ZRQTestSettingReport {
  DWORD fields;    // ZRQ_TEST_GET_STATUS, ZRQ_TEST_SET_STATUS, ZRQ_TEST_VALUE
  LONG getStatus;  // a ZERR
  LONG setStatus;  // a ZERR
  DWORD value;     // given in the width the caller reads (1, 2 or 4 bytes)
} ZRQTestSettingReport;

// zrq_test_setting_report: from now on, reads and writes of the value of
// setting `id` (selector 0: ZVGetSetting, ZVSetSetting, ZRQ_Get and ZRQ_Set)
// on `session` answer as `report` says, before any module or the session's
// table is asked; its bounds and capability answer as before. A null report
// ends the setting's report; session 0 ends every one. Closing a
// session ends its reports.
ZRQAPI void WINAPI zrq_test_setting_report(HANDLE session, DWORD id, const ZRQTestSettingReport* report);
