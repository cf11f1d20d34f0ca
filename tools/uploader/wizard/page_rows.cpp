/*
 * Describes the settings pages as constant tables, from which the page windows are built and by
 * which the key table is filled. Three small builders cover the common row shapes, and rows that
 * differ are written out in full. The rows are grouped into pages whose order the navigation
 * relies on, and a compile-time count guards the number of keys. Nothing here changes at run time,
 * so callers may keep pointers to rows.
 */
#include "page_rows.h"

#include <array>

namespace uploader {

namespace {

// The second member is the value stored for the key, not the angle: 90 degrees is stored as 1.
constexpr ListEntry kRotation[] = {{"0 degrees", 0}, {"90 degrees", 1}, {"180 degrees", 2}, {"270 degrees", 3}};
// Serves both the main and the second-region output lists, so a change shows on two pages.
constexpr ListEntry kGrayOutput[] = {
    {"Black/white output", 0}, {"Raw Data", 1}, {"Deblurred grayscale data", 2}, {"Masked", 3}};
constexpr ListEntry kDropout[] = {{"None", 0}, {"Red", 1}, {"Green", 2}, {"Blue", 3}};
constexpr ListEntry kDither[] = {{"No dither", 0},      {"Error diffusion", 1}, {"Dither table 1", 2},
                                 {"Dither table 2", 3}, {"Dither table 3", 4},  {"Dither table 4", 5},
                                 {"Dither table 5", 6}, {"Dither table 6", 7}};

// The position is the stored number: a click on the button at index 2, "Stop first page", stores
// 2.
constexpr const char* kTrapping[] = {"Stop every page", "Never stop", "Stop first page", "Stop on error"};

// The closing 0 for text_max makes the text box share the slider's upper bound; a null back_key
// has the back key derived from the front one.
constexpr RowDef number(RowSide side, const char* caption, long min, long max, const char* range, long initial,
                        const char* key, const char* back_key = nullptr) {
  return {side, caption, RowKind::kNumber, min, max, range, initial, key, back_key, {}, 0};
}
constexpr RowDef check(const char* caption, long initial, const char* key) {
  return {RowSide::kBoth, caption, RowKind::kCheck, 0, 1, nullptr, initial, key, nullptr, {}, 0};
}
// Takes the entries' values to run from 0 without gaps: eight entries give the range 0 to 7. The
// initial value is matched with an entry's value, and with no match nothing is selected.
constexpr RowDef list(const char* caption, std::span<const ListEntry> entries, long initial, const char* key) {
  return {RowSide::kBoth, caption, RowKind::kList, 0, static_cast<long>(entries.size()) - 1, nullptr, initial, key,
          nullptr, entries, 0};
}
constexpr RowSide kBoth = RowSide::kBoth;
constexpr RowSide kPage = RowSide::kPage;

constexpr RowDef kFirst[] = {
    number(kBoth, "Brightness:", 0, 255, "(0 - 255)", 128, "SPP_INI_GSL_BRIGHTNESS_FRONT"),
    number(kBoth, "Gamma value:", -100, 100, "(-100 - 100)", 0, "SPP_INI_GSL_GAMMA_FRONT"),
    number(kBoth, "Contrast:", 0, 255, "(0 - 255)", 128, "SPP_INI_GSL_CONTRAST_FRONT"),
    check("Intelligent brightness:", 1, "SPP_INI_GSL_AUTO_BRIGHTNESS_FRONT"),
    check("Intelligent contrast:", 0, "SPP_INI_GSL_AUTO_CONTRAST_FRONT"),
    check("Automatic cropping:", 0, "SPP_INI_GSL_AUTO_CROP_FRONT"),
    check("Automatic deskew:", 1, "SPP_INI_GSL_AUTO_DESKEW_FRONT"),
};

// The length sliders run 0 to 24000 and stand for a third of the value.
constexpr RowDef kSecond[] = {
    check("Auto-thresholding trap:", 0, "SPP_INI_GSL_AUTOTHRESHTRAP_FRONT"),
    list("Page rotation:", kRotation, 0, "SPP_INI_GSL_PAGE_ROTATION_FRONT"),
    number(kBoth, "Top Overscan:", -1200, 3600, "(-1200 - 3600)", 60, "SPP_INI_GSL_TOP_OVERSCAN_FRONT"),
    {kPage, "Trapping (warning) mode:", RowKind::kOptions, 0, 3, nullptr, 3, "SPP_INI_GSL_WARNINGMODE", nullptr, {},
     0},
    {kPage, "Minimum length:", RowKind::kTripled, 0, 24000, "(0-72000)", 0, "SPP_INI_GSL_MIN_LENGTH", nullptr, {},
     72000},
    {kPage, "Maximum lenght:", RowKind::kTripled, 0, 24000, "(0-72000)", 0, "SPP_INI_GSL_MAX_LENGTH", nullptr, {},
     72000},
    {kPage, "Minimum width:", RowKind::kNumber, 0, 24000, "(0-24000)", 0, "SPP_INI_GSL_MIN_WIDTH", nullptr, {}, 24000},
    {kPage, "Maximum width:", RowKind::kNumber, 0, 24000, "(0-24000)", 0, "SPP_INI_GSL_MAX_WIDTH", nullptr, {}, 24000},
};

constexpr RowDef kThird[] = {
    list("Grayscale output:", kGrayOutput, 1, "SPP_INI_GSL_GRAY_FORMAT_FRONT"),
    number(kBoth, "Gray contrast:", 0, 255, "(0 - 255)", 128, "SPP_INI_GSL_GRAYCONTRAST_FRONT"),
    number(kBoth, "Gray brightness:", 0, 255, "(0 - 255)", 128, "SPP_INI_GSL_GRAYBRIGHTNESS_FRONT"),
    number(kBoth, "Graybalance aggressiveness:", 0, 255, "(0 - 255)", 128,
           "SPP_INI_GSL_GRAYBALANCE_AGGRESSIVENESS_FRONT"),
    number(kBoth, "Dither aggressiveness:", 0, 255, "(0 - 255)", 128, "SPP_INI_GSL_DITHER_AGGRESSIVENESS_FRONT"),
};

// Accelerated Scan is written out because check() makes rows of both sides, and this key holds for
// the whole page.
constexpr RowDef kFourth[] = {
    check("DPL thresholding table:", 0, "SPP_INI_GSL_THRESHOLDTABLE_FRONT"),
    check("Automatic gray balance:", 0, "SPP_INI_GSL_AUTOGRAYBALANCE_FRONT"),
    list("Dropout color:", kDropout, 0, "SPP_INI_GSL_DROPOUT_COLOR_FRONT"),
    number(kBoth, "Camera offset:", -1200, 1200, "(-1200 - 1200)", -282, "SPP_INI_GSL_CAMERA_OFFSET_FRONT"),
    check("Mirror-image output:", 0, "SPP_INI_GSL_MIRROR_FRONT"),
    check("Reverse-video output:", 0, "SPP_INI_GSL_REVERSE_FRONT"),
    list("Dither table selection:", kDither, 0, "SPP_INI_GSL_DITHER_FRONT"),
    {kPage, "Accelerated Scan:", RowKind::kCheck, 0, 1, nullptr, 0, "SPP_INI_GSL_ACCELERATEDSCAN", nullptr, {}, 0},
};

// A maximum of 4095 also gives the coverage slider a page step of 100 instead of 10.
constexpr RowDef kFifth[] = {
    number(kBoth, "Minimum contrast:", 0, 255, "(0 - 255)", 0, "SPP_INI_GSL_MIN_CONTRAST_FRONT"),
    number(kBoth, "Maximum contrast:", 0, 255, "(0 - 255)", 0, "SPP_INI_GSL_MAX_CONTRAST_FRONT"),
    number(kBoth, "Minimum brightness:", 0, 255, "(0 - 255)", 0, "SPP_INI_GSL_MIN_BRIGHTNESS_FRONT"),
    number(kBoth, "Maximum brightness:", 0, 255, "(0 - 255)", 0, "SPP_INI_GSL_MAX_BRIGHTNESS_FRONT"),
    number(kBoth, "Minimum coverage:", 0, 4095, "(0 - 4095)", 0, "SPP_INI_GSL_MIN_TEXT_PERCENT_FRONT"),
};

// The first row names its back key because the two are spelled differently: replacing "_FRONT"
// alone would give "SPP_INI_GSL_BRIGTHNESS_REGION2_BACK", which is another key.
constexpr RowDef kSixth[] = {
    number(kBoth, "2nd region brightness:", 0, 255, "(0 - 255)", 128, "SPP_INI_GSL_BRIGTHNESS_REGION2_FRONT",
           "SPP_INI_GSL_BRIGHTNESS_REGION2_BACK"),
    number(kBoth, "2nd region contrast:", 0, 255, "(0 - 255)", 128, "SPP_INI_GSL_CONTRAST_REGION2_FRONT"),
    number(kBoth, "Output scale factor in X direction:", 50, 600, "(50 - 600)", 100, "SPP_INI_GSL_SCALEX_FRONT"),
    number(kBoth, "Output scale factor in Y direction:", 50, 600, "(50 - 600)", 100, "SPP_INI_GSL_SCALEY_FRONT"),
    list("2nd region dither:", kDither, 0, "SPP_INI_GSL_DITHER_REGION2_FRONT"),
    list("2nd region grayscale output:", kGrayOutput, 1, "SPP_INI_GSL_GRAY_FORMAT_REGION2_FRONT"),
};

// Positions must match PageIndex: the window at index 1 gets "Advanced" and "Finish", the one at
// index 5 "Finish".
constexpr std::array<PageDef, kPageCount> kPages{{
    {"Basic Settings (pg 1 of 2)", kFirst},
    {"Basic Settings (pg 2 of 2)", kSecond},
    {"Advanced Settins (pg 1 of 4)", kThird},
    {"Advanced Settings (pg 2 of 4)", kFourth},
    {"Advanced Settings (pg 3 of 4)", kFifth},
    {"Advanced Settings (pg 4 of 4)", kSixth},
}};

// Every key the pages edit: a row of both sides counts twice.
constexpr size_t edited_keys() {
  size_t n = 0;
  for (const PageDef& page : kPages) {
    for (const RowDef& row : page.rows) n += row.side == RowSide::kBoth ? 2 : 1;
  }
  return n;
}
// The pages add 14, 11, 10, 15, 10 and 12 keys. One more row of both sides makes 74 and stops the
// build until the number is changed; its keys also need rows in the key table, or their values are
// skipped when collected.
static_assert(edited_keys() == 72);

}  // namespace

std::span<const PageDef> page_defs() { return kPages; }
std::span<const char* const> trapping_options() { return kTrapping; }

}  // namespace uploader
