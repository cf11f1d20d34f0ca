/*
 * Holds the fixed texts and the table of the settings pages and looks them up by number. Pages
 * count from 1, while both arrays count from 0, so each lookup subtracts one. One page number n
 * ties everything together: string_of(n) is its caption, string_of(n + kPages) its description and
 * page_of(n) its table row. A new page therefore needs an entry at the same place in all three
 * sequences, and kPages raised to match.
 */
#include "tab_pages.h"

namespace ztabbed {
namespace {

// Captions (1 to 8), then descriptions (9 to 16): a paragraph, an empty
// line, a paragraph and a closing line break.
#define DESCRIPTION(first, second) first "\r\n\r\n" second "\r\n"
// The ampersand marks the access key by Windows convention. The eight captions use D, B, S, P, I,
// L, T and E, each once, which is why "S&peckle" and "S&treak" mark a later letter: "&Shade" has
// the S.
constexpr std::string_view kStrings[] = {
    "&Deskew",
    "&Black Border Removal",
    "&Shade Removal",
    "S&peckle Removal",
    "&Image Filtering",
    "&Line Removal",
    "S&treak Removal",
    "&Endorsing",
    DESCRIPTION("Because of the mechanical feeding action of scanners, pages can get misaligned as they pass through "
                "the scanner. This produces images with varying amounts of misalignment, referred to as \"skew.\" You "
                "can straighten your images with the skew correction feature. This will make your images more "
                "readable and improve operations such as bar code recognition or OCR.",
                "To enable skew correction, check the Enable check box. Then, select the Customize button to display "
                "the Deskew Properties dialog box."),
    DESCRIPTION("Black borders appear on images as a result of capturing them on scanners with black belts or drums. "
                "If your images have black borders, you can remove the black borders with the black border removal "
                "feature. This will produce cleaner images and could reduce your compressed file sizes.",
                "To enable black border removal, check the Enable check box. Then, select the Customize button to "
                "display the Black Border Removal Properties dialog box."),
    DESCRIPTION("You can remove all the shaded areas from your images with the shade removal feature. This will make "
                "your images more readable and improve operations such as bar code recognition or OCR. It could also "
                "reduce your compressed file sizes.",
                "To enable shade removal, check the Enable check box. Then, select the Customize button to display "
                "the Deshade Properties dialog box."),
    DESCRIPTION("If your images contain unwanted speckles, you can remove the speckles with the speckle removal "
                "feature. This will produce cleaner images and improve operations such as bar code recognition or "
                "OCR. It could also reduce your compressed file sizes.",
                "To enable speckle removal, check the Enable check box. Then, select the Customize button to display "
                "the Despeckle Properties dialog box."),
    DESCRIPTION("Image filters can be used to enhance line edges, smooth characters, and remove background noise on "
                "images. This will make your images more readable and improve operations such as bar code "
                "recognition or OCR. It could also reduce your compressed file sizes.",
                "To enable image filtering, check the Enable check box. Then, select the Customize button to display "
                "the Image Filter Properties dialog box."),
    DESCRIPTION("If your images contain unwanted horizontal and/or vertical lines, you can remove the lines with the "
                "line removal feature. In addition, you can use the character reconstruction feature, which repairs "
                "characters that intersect the lines being removed. These features could make your images more "
                "readable and improve operations such as OCR.",
                "To enable line removal and character reconstruction, check the Enable check box. Then, select the "
                "Customize button to display the Line Removal Properties dialog box."),
    DESCRIPTION("Streaks might appear on images as a result of marks on the original page, dust in the scanner, a "
                "faulty scanner camera, etc. To remove these streaks, you can enable the streak removal feature. "
                "This will produce cleaner images and improve operations such as OCR.",
                "To enable streak removal, check the Enable check box. Then, select the Customize button to display "
                "the Streak Properties dialog box."),
    DESCRIPTION("If your scanner is equipped with an endorser, you can stamp your pages with a short text string as "
                "they are scanned. For example, you might want to endorse the pages with the current date, the name "
                "of the scanner operator, or other text strings.",
                "To endorse pages, check the Enable check box. Then, select the Customize button to display the  "
                "Endorse Properties dialog box."),
};
#undef DESCRIPTION
// Adjacent string literals merge, so a comma lost after "&Deskew" would quietly join two captions
// and shift every later text by one. The array would then hold 15 entries instead of 16, and the
// build stops here.
static_assert(std::size(kStrings) == 2 * kPages);

// Rows stand in page order, since page_of finds them by place. The number in a row is not the page
// number: it runs from 5 to 12, so page 3 holds 7. Deskew, shade and line removal carry two names;
// on the other pages nullptr fills the second place, so test it before use.
constexpr Page kPageTable[] = {
    {5, {"SkewDetect", "SkewCorrect"}},         // ZIDIALOGDESKEW
    {6, {"BlackBorder", nullptr}},              // ZIDIALOGBLACKBORDER
    {7, {"DeshadeDetect", "DeshadeCorrect"}},   // ZIDIALOGDESHADE
    {8, {"Despeckle", nullptr}},                // ZIDIALOGDESPECKLE
    {9, {"EdgeEnhancement", nullptr}},          // ZIDIALOGEDGEENHANCEMENT
    {10, {"HorzLineRemoval", "VertLineRemoval"}},  // ZIDIALOGLINEREMOVAL
    {11, {"StreakRemoval", nullptr}},           // ZIDIALOGSTREAKREMOVAL
    {12, {"AutoEAEndorse", nullptr}},           // ZIDIALOGAUTOENDORSEANNOTATE
};
// The array takes its size from its rows, so without this check a forgotten row would go unnoticed
// until page_of was asked for the last page.
static_assert(std::size(kPageTable) == kPages);

}  // namespace

// string_of(3) is "&Shade Removal" and string_of(11) its description. Numbers outside 1 to 16,
// such as 0 or 17, give an empty view whose data() is null, so it must not be passed on as a C
// string. The other views point at literals and stay valid for the whole run.
std::string_view string_of(int n) {
  return n >= 1 && n <= 2 * kPages ? kStrings[n - 1] : std::string_view{};
}

// n must lie in 1 to kPages, as there is no empty row to fall back on. page_of(6) is the row at
// index 5, with "HorzLineRemoval" and "VertLineRemoval". The reference is to the constant table,
// so callers may keep it.
const Page& page_of(int n) { return kPageTable[n - 1]; }

}  // namespace ztabbed
