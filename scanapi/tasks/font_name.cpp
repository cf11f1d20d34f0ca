// Annotation font file names: face, digit, orientation character and point
// size, as in "HELV3P08.BFF".

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "ascii_case.h"
#include "zrq/helpers.h"

namespace {

// Translates between four codes (face, digit, orientation, size) and a font file name, in both
// directions from the same tables. Creating looks up the codes and joins their texts; parsing cuts
// the name at fixed positions and looks up the texts. Both need a hit in each table before they
// write an output, so a failure leaves the caller's values untouched. The letter "P" is ambiguous,
// so creating also gives an index that parsing takes back as its orientation choice.
struct FaceCode {
  INT code;
  std::string_view text;
};
struct DigitCode {
  INT code;
  char text;
};
struct OrientationCode {
  DWORD flag;
  char text;
  INT index;
};
struct SizeCode {
  INT code;
  std::string_view text;
};

constexpr std::array<FaceCode, 2> kFaces{{{1, "HELV"}, {2, "TMRM"}}};
constexpr std::array<DigitCode, 2> kDigits{{{1, '2'}, {2, '3'}}};
// "P" stands for two flags; the caller's orientation choice tells them apart.
constexpr std::array<OrientationCode, 4> kOrientations{{{1, 'P', 0}, {16, 'P', 1}, {32, '9', 2}, {128, '2', 3}}};
constexpr std::array<SizeCode, 3> kSizes{{{1, "08"}, {2, "10"}, {4, "12"}}};

constexpr std::string_view kExtension = ".BFF";
// A name takes 4 + 1 + 1 + 2 + 4 = 12 characters and a terminator, 13 in all, so this minimum
// covers each name the tables can make.
constexpr INT kMinBuffer = 15;
constexpr size_t kMinParsed = 9;

template <class Table, class Match>
const typename Table::value_type* find(const Table& table, Match match) {
  for (const auto& entry : table) {
    if (match(entry)) return &entry;
  }
  return nullptr;
}

}  // namespace

ZERR WINAPI ZRQFontFilenameCreate(INT face, INT digit, DWORD orientation, INT size, INT bufferLength, LPSTR name,
                                  INT* characterIndex) {
  if (name == nullptr || characterIndex == nullptr) return ZERR_NULL;
  if (bufferLength < kMinBuffer) return ZERR_BAD_PARAM;
  const auto* f = find(kFaces, [&](const FaceCode& e) { return e.code == face; });
  const auto* d = find(kDigits, [&](const DigitCode& e) { return e.code == digit; });
  const auto* o = find(kOrientations, [&](const OrientationCode& e) { return e.flag == orientation; });
  const auto* s = find(kSizes, [&](const SizeCode& e) { return e.code == size; });
  if (f == nullptr || d == nullptr || o == nullptr || s == nullptr) return ZERR_BAD_PARAM;

  char* at = name;
  // Face 1, digit 2, orientation 1 and size 1 give "HELV3P08.BFF" with index 0; orientation 16
  // gives the same name with index 1.
  at = std::copy(f->text.begin(), f->text.end(), at);
  *at++ = d->text;
  *at++ = o->text;
  at = std::copy(s->text.begin(), s->text.end(), at);
  at = std::copy(kExtension.begin(), kExtension.end(), at);
  *at = '\0';
  *characterIndex = o->index;
  return ZERR_OK;
}

ZERR WINAPI ZRQFontFilenameParse(LPCSTR name, INT orientationChoice, INT* face, INT* digit, DWORD* orientation,
                                 INT* size) {
  if (name == nullptr || face == nullptr || digit == nullptr || orientation == nullptr || size == nullptr) {
    return ZERR_NULL;
  }
  // A shorter name is refused before the view below is laid over nine bytes of it.
  if (strnlen(name, kMinParsed) < kMinParsed) return ZERR_BAD_PARAM;
  const std::string_view text(name, kMinParsed);

  const auto* f = find(kFaces, [&](const FaceCode& e) { return zv::equal_ignore_case(text.substr(0, 4), e.text); });
  const auto* d = find(kDigits, [&](const DigitCode& e) { return zv::ascii_upper(text[4]) == e.text; });
  const auto* s = find(kSizes, [&](const SizeCode& e) { return zv::equal_ignore_case(text.substr(6, 2), e.text); });
  const char mark = zv::ascii_upper(text[5]);
  const OrientationCode* o = nullptr;
  // A table search would stop at the first "P" entry, so the choice indexes the table directly,
  // and the check keeps it within the two "P" rows. Other marks ignore the choice.
  if (mark == 'P') {
    if (orientationChoice != 0 && orientationChoice != 1) return ZERR_BAD_PARAM;
    o = &kOrientations[static_cast<size_t>(orientationChoice)];
  } else {
    o = find(kOrientations, [&](const OrientationCode& e) { return e.text == mark; });
  }
  if (f == nullptr || d == nullptr || o == nullptr || s == nullptr) return ZERR_BAD_PARAM;

  *face = f->code;
  *digit = d->code;
  *orientation = o->flag;
  *size = s->code;
  return ZERR_OK;
}
