// The families of image-processing settings the test modules carry, one
// table per group. A further group adds its table function and one line to
// kFamilies (its module file must be one of the settings module's files).

#include "test_modules.h"
#include "zrq/session_settings.h"

namespace zctlmod {
namespace {

constexpr INT kInches = 1;
constexpr INT kPixels = 4;

Funit px(double v) { return funit(kPixels, v); }

std::vector<ZdtSetting> despeckle() {
  // The high word of an id is the group and the low word the setting: 0x10040001 is setting 1 of
  // group 0x1004. number takes minimum, maximum and current value; length takes the same three as
  // Funits.
  return {flag(0x10040001),
          number(0x10040004, 0, 0x7FFFFFFF, 0),
          flag(0x10040006),
          number(0x10040007, -32768, 32767, 0),
          length(0x10040009, px(1), px(32), px(32)),
          length(0x1004000A, px(1), px(32), px(32))};
}

std::vector<ZdtSetting> border() {
  return {flag(0x10050001), number(0x10050002, 0, 10, 0), flag(0x10050003)};
}

std::vector<ZdtSetting> deshade() {
  // Built as a variable and not returned at once, because the result rows are appended in a loop.
  std::vector<ZdtSetting> rows = {flag(0x10060001),
                                  flag(0x10060002),
                                  number(0x10060007, -3, 3, 0),
                                  number(0x10060008, -3, 3, 0),
                                  number(0x10060009, 0, 1000, 0),
                                  length(0x10060012, px(50), px(65535), px(65535)),
                                  length(0x10060013, px(20), px(65535), px(65535)),
                                  length(0x10060018, px(1), px(12), px(12)),
                                  length(0x10060019, px(1), px(12), px(12))};
  // The regions found: top, left, width, height, size.
  for (DWORD id : {0x10060015u, 0x10060014u, 0x10060016u, 0x10060017u, 0x1006001Au}) {
    // Both limits are 0, so these rows offer no range to choose from; they are there to be read.
    // The ids follow the order named above, which is why 0x15 comes before 0x14.
    rows.push_back(length(id, 0, 0, px(0)));
  }
  return rows;
}

// Appends the 13 rows of one kind of line: two flags, two numbers, five lengths and four results.
// lines() calls it twice with different ids, so a change here alters both blocks.
void line_rows(std::vector<ZdtSetting>& rows, DWORD enable, DWORD clean, DWORD count, DWORD first_length,
               DWORD first_result) {
  rows.push_back(flag(enable));
  // The second flag has no parameter of its own; its id must directly follow that of the first, as
  // 0x10070003 follows 0x10070002.
  rows.push_back(flag(enable + 1));  // reconstruct
  rows.push_back(number(clean, 0, 10, 0));
  rows.push_back(number(count, 0, 1000, 0));
  // Five consecutive ids: from 0x1007001E they run to 0x10070022, and the first result follows at
  // 0x10070023. Another row here would collide with it.
  for (DWORD id = first_length; id < first_length + 5; ++id) rows.push_back(length(id, px(0), px(32767), px(0)));
  for (DWORD id = first_result; id < first_result + 4; ++id) rows.push_back(length(id, 0, 0, px(0)));
}

std::vector<ZdtSetting> lines() {
  std::vector<ZdtSetting> rows;
  line_rows(rows, 0x10070002, 0x10070007, 0x1007000A, 0x1007001E, 0x10070023);
  // This block starts where the first one ends: the results there cover 0x10070023 to 0x10070026,
  // the lengths here 0x10070027 to 0x1007002B, and the results go on from 0x1007002C.
  line_rows(rows, 0x10070010, 0x10070015, 0x10070018, 0x10070027, 0x1007002C);
  return rows;
}

std::vector<ZdtSetting> deskew() {
  // The last argument is the starting value: of two settings with the range 0 to 120, one starts
  // at 1 and the other at its upper limit.
  return {flag(0x10080001), flag(0x10080002), number(0x10080003, 0, 120, 1), number(0x10080004, 0, 120, 120),
          number(0x10080007, -1000, 1000, 0)};
}

std::vector<ZdtSetting> patch() {
  return {flag(0x10090001), number(0x10090003, 0, 10000, 0), number(0x10090004, 0, 63, 0)};
}

std::vector<ZdtSetting> barcode() {
  // Where number has a fifth argument it is the capability, in this table equal to the maximum:
  // 1023 for setting 3 and 15 for setting 8.
  return {flag(0x100A0001),
          flag(0x100A0002),
          number(0x100A0003, 0, 1023, 0, 1023),
          number(0x100A0004, 0, 100000, 0),
          number(0x100A0005, 0, 10000, 0),
          flag(0x100A0007),
          number(0x100A0008, 0, 15, 1, 15),
          number(0x100A0009, 1, 64, 64),
          number(0x100A000A, 1, 64, 64),
          number(0x100A000B, 0, 64, 0),
          number(0x100A000E, 0, 255, 0),
          number(0x100A000F, 0, 32767, 0),
          number(0x100A0010, 0, 32767, 0),
          number(0x100A0011, 0, 1023, 0),
          text(0x100A0013, ""),
          number(0x100A0014, 1, 3, 1),
          number(0x100A0015, 0, 0xFFFF, 0)};
}

std::vector<ZdtSetting> filter() { return {flag(0x100B0001), number(0x100B0002, 0, 511, 0, 511)}; }

// The automatic endorse/annotate settings and counters of the test source.
std::vector<ZdtSetting> autoea() {
  // The low words run without a gap from 0x0961 to 0x0974, twenty rows. The capability need not
  // match the range: setting 0x0969 goes up to 72 with capability 1.
  return {flag(0x100E0961),
          flag(0x100E0962),
          number(0x100E0963, 0, 10000, 500),
          number(0x100E0964, 0, 10000, 500),
          number(0x100E0965, 1, 4, 1),
          number(0x100E0966, 1, 255, 1, 255),
          text(0x100E0967, ""),
          text(0x100E0968, ""),
          number(0x100E0969, 0, 72, 0, 1),
          number(0x100E096A, 1, 7, 2, 7),
          number(0x100E096B, 1, 7, 2, 7),
          number(0x100E096C, 0, 0x7FFFFFFF, 0),
          number(0x100E096D, 1, 10, 1),
          number(0x100E096E, -1000, 1000, 1),
          number(0x100E096F, 0, 1000, 1),
          number(0x100E0970, 0, 63, 2),
          number(0x100E0971, 0, 0x7FFFFFFF, 0),
          number(0x100E0972, 0, 100000, 100),
          number(0x100E0973, 0, 63, 1),
          flag(0x100E0974)};
}

}  // namespace

const std::vector<Family>& families() {
  // Built at the first call and kept until the program ends, so the pointers family() hands out
  // stay valid. A row holds the table function and not its rows, which gives each load a list of
  // its own to change. The bool decides whether chain() names the file; group 0x100E alone has
  // false, so it can be found and loaded but is left out of the chain.
  static const std::vector<Family> kFamilies = {
      {0x1004, "ZDTSPECK.ZPM", ZVS_hDespeckle, true, despeckle},
      {0x1005, "ZDTBORDR.ZPM", ZVS_hBorder, true, border},
      {0x1006, "ZDTSHADE.ZPM", ZVS_hDeshade, true, deshade},
      {0x1007, "ZDTLINES.ZPM", ZVS_hLineRemoval, true, lines},
      {0x1008, "ZDTDESKW.ZPM", ZVS_hDeskew, true, deskew},
      {0x1009, "ZDTPATCH.ZPM", ZVS_hPatchcode, true, patch},
      {0x100A, "ZDTBARCD.ZPM", ZVS_hBarcode, true, barcode},
      {0x100B, "ZDTFILTR.ZPM", ZVS_hFilter, true, filter},
      {0x100E, "ZDTENGIN.ZPM", ZVS_hSweng, false, autoea},
  };
  return kFamilies;
}

}  // namespace zctlmod
