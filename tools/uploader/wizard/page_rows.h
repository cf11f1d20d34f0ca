#pragma once
// The six settings pages as data: each row's side, caption, control, range,
// default and key. A row of both sides stands in the "Front Side" frame with
// its "_FRONT" key and in the "Back Side" frame with the "_BACK" key.

#include <cstddef>
#include <span>

namespace uploader {

enum class RowKind { kNumber, kTripled, kCheck, kList, kOptions };
enum class RowSide { kBoth, kPage };

struct ListEntry {
  const char* text;
  long data;
};

struct RowDef {
  RowSide side;
  const char* caption;
  RowKind kind;
  long min = 0, max = 0;          // the slider's range (a list's or check box's values)
  const char* range_caption = nullptr;
  long initial = 0;               // a slider's and text box's value, a check box's state, a list's item data
  const char* key = nullptr;      // the front key (or the page-wide key)
  const char* back_key = nullptr; // when the back key is not the front key with "_BACK"
  std::span<const ListEntry> list = {};
  long text_max = 0;              // the text box's upper bound when it is not the slider's
};

struct PageDef {
  const char* caption;
  std::span<const RowDef> rows;
};

inline constexpr size_t kPageCount = 6;
enum PageIndex : size_t { kFirstPage, kSecondPage, kThirdPage, kFourthPage, kFifthPage, kSixthPage };

std::span<const PageDef> page_defs();
// The trapping mode's four options, in the order of their numbers.
std::span<const char* const> trapping_options();
inline constexpr long kInitialTrappingMode = 3;

}  // namespace uploader
