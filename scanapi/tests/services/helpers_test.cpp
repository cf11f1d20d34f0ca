// The small services of the scanning API: resolution codes, clip rectangles
// between units, annotation font names and the tokenizer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zrq310.h"

namespace {

TEST(ZrqDpi, CodesAndResolutionsBothWays) {
  const std::pair<DWORD, INT> codes[] = {{1, 75},  {2, 100},  {4, 150},  {8, 200},
                                         {16, 240}, {32, 300}, {64, 400}, {128, 600}};
  for (const auto& [code, dpi] : codes) {
    EXPECT_EQ(ZRQAcbDpiToInt(code), dpi) << code;
    EXPECT_EQ(ZRQIntToAcbDpi(dpi), code) << dpi;
  }
  for (DWORD code : {0u, 3u, 256u, 0xFFFFFFFFu}) EXPECT_EQ(ZRQAcbDpiToInt(code), 300) << code;
  for (INT dpi : {0, 250, 1200, -300}) EXPECT_EQ(ZRQIntToAcbDpi(dpi), 32u) << dpi;
}

struct ClipRow {
  ZRQUnitRect source;
  DWORD firstDpi;
  DWORD secondDpi;
  LONG target;
  ZERR status;
  ZRQUnitRect expected;
};

TEST(ZrqUnitClip, ConversionsAlongTheChain) {
  const ClipRow rows[] = {
      // Same unit: copied unchanged.
      {{2, 1, 2, 3, 4}, 300, 200, 2, 0, {2, 1, 2, 3, 4}},
      // English to pixels: c1, c4 at the second resolution, c2, c3 at the first.
      {{1, 1000, 2000, 3000, 4000}, 300, 200, 4, 0, {4, 2000, 6000, 9000, 8000}},
      // Pixels to English rounds half up.
      {{4, 2000, 6000, 9000, 8000}, 300, 200, 1, 0, {1, 1000, 2000, 3000, 4000}},
      {{4, 1, 1, 2, 3}, 200, 200, 1, 0, {1, 1, 1, 1, 2}},
      // Metric to English: 254 hundredths of a centimetre are 100 of an inch.
      {{2, 254, 508, 0, 127}, 300, 300, 1, 0, {1, 100, 200, 0, 50}},
      // Metric to pixels passes through English.
      {{2, 254, 254, 254, 254}, 300, 200, 4, 0, {4, 200, 300, 300, 200}},
      // English to metric passes through pixels at the given resolutions.
      {{1, 100, 100, 100, 100}, 300, 200, 2, 0, {2, 254, 254, 254, 254}},
      {{1, 1, 1, 1, 1}, 50, 50, 2, 0, {2, 5, 5, 5, 5}},
      // Negative coordinates mirror positive ones.
      {{1, -1000, -2000, 3000, -4000}, 300, 200, 4, 0, {4, -2000, -6000, 9000, -8000}},
      // Failures leave out alone.
      {{1, 1, 1, 1, 1}, 0, 200, 4, ZERR_BAD_PARAM, {9, 9, 9, 9, 9}},
      {{1, 1, 1, 1, 1}, 300, 0, 4, ZERR_BAD_PARAM, {9, 9, 9, 9, 9}},
      {{1, 1, 1, 1, 1}, 300, 200, 3, ZERR_BAD_PARAM, {9, 9, 9, 9, 9}},
      {{8, 1, 1, 1, 1}, 300, 200, 4, ZERR_BAD_PARAM, {9, 9, 9, 9, 9}},
      {{4, 1, 1, 1, 1}, 300, 200, 4, ZERR_OK, {4, 1, 1, 1, 1}},
      // A pixel count beyond 32 bits, and an English length beyond the
      // metric conversion's limit.
      {{1, 2000000000, 1, 1, 1}, 300, 300, 4, ZERR_MUL_OVERFLOW, {9, 9, 9, 9, 9}},
      {{4, 1, 1, 1, 300000000}, 300, 300, 2, ZERR_BAD_PARAM, {9, 9, 9, 9, 9}},
  };
  for (const ClipRow& row : rows) {
    ZRQUnitRect out{9, 9, 9, 9, 9};
    const ZERR status = ZRQMakeUnitClip(&row.source, row.firstDpi, row.secondDpi, row.target, &out);
    SCOPED_TRACE(testing::Message() << "unit " << row.source.unit << " to " << row.target << " c1 " << row.source.c1);
    EXPECT_EQ(status, row.status);
    EXPECT_EQ(std::memcmp(&out, &row.expected, sizeof out), 0)
        << out.unit << " " << out.c1 << " " << out.c2 << " " << out.c3 << " " << out.c4;
  }
  ZRQUnitRect out{};
  const ZRQUnitRect source{1, 1, 1, 1, 1};
  EXPECT_EQ(ZRQMakeUnitClip(nullptr, 300, 300, 4, &out), ZERR_NULL);
  EXPECT_EQ(ZRQMakeUnitClip(&source, 300, 300, 4, nullptr), ZERR_NULL);
}

struct FontCreateRow {
  INT face;
  INT digit;
  DWORD orientation;
  INT size;
  INT bufferLength;
  ZERR status;
  const char* name;
  INT index;
};

TEST(ZrqFontName, CreateFromCodes) {
  const FontCreateRow rows[] = {
      {1, 2, 1, 1, 15, 0, "HELV3P08.BFF", 0},   {1, 2, 16, 1, 15, 0, "HELV3P08.BFF", 1},
      {2, 1, 32, 2, 20, 0, "TMRM2910.BFF", 2},  {2, 2, 128, 4, 15, 0, "TMRM3212.BFF", 3},
      {1, 2, 1, 1, 14, ZERR_BAD_PARAM, "", -1}, {3, 2, 1, 1, 15, ZERR_BAD_PARAM, "", -1},
      {1, 0, 1, 1, 15, ZERR_BAD_PARAM, "", -1}, {1, 2, 2, 1, 15, ZERR_BAD_PARAM, "", -1},
      {1, 2, 1, 3, 15, ZERR_BAD_PARAM, "", -1},
  };
  for (const FontCreateRow& row : rows) {
    // The buffer is exactly as long as the caller says, so an overrun shows.
    std::vector<char> name(static_cast<size_t>(row.bufferLength), '\0');
    INT index = -1;
    EXPECT_EQ(ZRQFontFilenameCreate(row.face, row.digit, row.orientation, row.size, row.bufferLength, name.data(),
                                    &index),
              row.status)
        << row.name;
    EXPECT_STREQ(name.data(), row.name);
    EXPECT_EQ(index, row.index) << row.name;
  }
  char name[16];
  INT index = 0;
  EXPECT_EQ(ZRQFontFilenameCreate(1, 2, 1, 1, 15, nullptr, &index), ZERR_NULL);
  EXPECT_EQ(ZRQFontFilenameCreate(1, 2, 1, 1, 15, name, nullptr), ZERR_NULL);
}

struct FontParseRow {
  const char* name;
  INT choice;
  ZERR status;
  INT face;
  INT digit;
  DWORD orientation;
  INT size;
};

TEST(ZrqFontName, ParseIgnoresCase) {
  const FontParseRow rows[] = {
      {"helv2912.bff", 0, 0, 1, 1, 32, 4},
      {"HELV3P08.BFF", 0, 0, 1, 2, 1, 1},
      {"HELV3P08.BFF", 1, 0, 1, 2, 16, 1},
      {"tmrm3210x", 7, 0, 2, 2, 128, 2},  // the choice only matters for "P"
      {"HELV3P08.BFF", 2, ZERR_BAD_PARAM, -1, -1, 0, -1},
      {"HELV3P08", 0, ZERR_BAD_PARAM, -1, -1, 0, -1},  // fewer than 9 characters
      {"ARIA3P08.BFF", 0, ZERR_BAD_PARAM, -1, -1, 0, -1},
      {"HELV4P08.BFF", 0, ZERR_BAD_PARAM, -1, -1, 0, -1},
      {"HELV3X08.BFF", 0, ZERR_BAD_PARAM, -1, -1, 0, -1},
      {"HELV3P09.BFF", 0, ZERR_BAD_PARAM, -1, -1, 0, -1},
  };
  for (const FontParseRow& row : rows) {
    INT face = -1, digit = -1, size = -1;
    DWORD orientation = 0;
    EXPECT_EQ(ZRQFontFilenameParse(row.name, row.choice, &face, &digit, &orientation, &size), row.status)
        << row.name;
    EXPECT_EQ(face, row.face) << row.name;
    EXPECT_EQ(digit, row.digit) << row.name;
    EXPECT_EQ(orientation, row.orientation) << row.name;
    EXPECT_EQ(size, row.size) << row.name;
  }
  INT a, b, c;
  DWORD d;
  EXPECT_EQ(ZRQFontFilenameParse(nullptr, 0, &a, &b, &d, &c), ZERR_NULL);
  // A short name held in a buffer of its own length is not read past its end.
  const char shortName[] = {'H', 'E', 'L', 'V', '\0'};
  EXPECT_EQ(ZRQFontFilenameParse(shortName, 0, &a, &b, &d, &c), ZERR_BAD_PARAM);
}

struct TokenRow {
  std::string text;
  INT number;
  const char* delimiters;
  ZERR status;
  const char* token;
  BOOL end;
};

TEST(ZrqToken, TokensByNumber) {
  const TokenRow rows[] = {
      {"X,Y,,Z", 3, ",", 0, "Z", FALSE},
      {"X,Y,,Z", 4, ",", ZERR_BAD_PARAM, "", TRUE},
      {",,X", 1, ",", 0, "X", FALSE},
      {"a b;c", 2, " ;", 0, "b", FALSE},
      {"a b;c", 3, " ;", 0, "c", FALSE},
      {"a", 0, ",", ZERR_BAD_PARAM, "", TRUE},
      {"", 1, ",", ZERR_BAD_PARAM, "", TRUE},
      {",,,", 1, ",", ZERR_BAD_PARAM, "", TRUE},
      {std::string(79, 'x'), 1, ",", 0, "", FALSE},
      // A text the work room cannot hold is refused, not cut.
      {std::string(80, 'x'), 1, ",", ZERR_BAD_PARAM, "", FALSE},
  };
  for (const TokenRow& row : rows) {
    char token[ZRQ_TOKEN_TEXT_MAX] = {};
    BOOL end = 7;
    EXPECT_EQ(ZRQGetNextToken(row.text.c_str(), row.number, row.delimiters, token, &end), row.status) << row.text;
    const std::string expected = row.text.size() == 79 ? row.text : row.token;
    EXPECT_EQ(std::string(token), expected) << row.text;
    EXPECT_EQ(end, row.end) << row.text;
  }
  char token[ZRQ_TOKEN_TEXT_MAX];
  BOOL end = 0;
  EXPECT_EQ(ZRQGetNextToken(nullptr, 1, ",", token, &end), ZERR_NULL);
  EXPECT_EQ(ZRQGetNextToken("a", 1, ",", token, nullptr), ZERR_NULL);
}

}  // namespace
