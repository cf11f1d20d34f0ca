// barmod.zpm through the process-module protocol: the set rules, the
// results in the settings, and pages read in one and two passes.

#include "win/module.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "engine/engine.h"
#include "module/instance.h"
#include "module/reader.h"
#include "module_fixture.h"
#include "postnet_symbols.h"
#include "processes.h"
#include "symbols.h"

namespace {

using namespace modtest;
using bartest::elements_of;
using bartest::paste;
using bartest::symbol_page;
using bartest::turned;
using ZXing::BarcodeFormat;

class BarcodeModule : public ModuleTest {
 protected:
  BarcodeModule() : ModuleTest("barmod.zpm") {}
  ZERR append(const char* text) { return ZPM_CallProcessProc(module_, ZPM_MSG_SET, bar::kAppend, 0, ptr(text), 4); }
  std::string result_text(LONG slot) {
    char text[258] = {};
    EXPECT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_GET, bar::kText, slot, ptr(text), sizeof text), 0);
    return text;
  }
  ZERR read(const Page& page, DWORD dpi = 300) {
    hold(descriptor_of(page, dpi));
    return run();
  }
};

TEST_F(BarcodeModule, SetRules) {
  EXPECT_EQ(text_of(ZPM_SET_DESCRIPTION), "Barcode Zivra Process Module DLL");
  EXPECT_EQ(value_of(bar::kWidth), 14u);
  struct Write {
    DWORD id, value;
    ZERR status;
  };
  const Write writes[] = {
      {bar::kType, 0x100, 0},
      {bar::kType, 0x101, -251},
      {bar::kType, 0x018, -251},
      {bar::kType, 0x030, -251},
      {bar::kType, 0x202, -251},
      {bar::kType, 0x400, ZERR_NOT_CAPABLE},
      {bar::kType, 0x0C7, 0},
      {bar::kWidth, 0, 0},
      {bar::kWidth, 9, ZERR_BAD_VALUE},
      {bar::kWidth, 50, 0},
      {bar::kPerPageMax, 0, ZERR_BAD_VALUE},
      {bar::kQuality, 3, 0},
      {bar::kNumFound, 3, 0},
  };
  for (const Write& w : writes) EXPECT_EQ(set(w.id, w.value), w.status) << w.id << " " << std::hex << w.value;
  ASSERT_EQ(set(bar::kNumFound, 0), 0);
  EXPECT_EQ(value_of(bar::kType), 0xC7u);
  ASSERT_EQ(set(bar::kWidth, 0), 0);
  EXPECT_EQ(value_of(bar::kWidth), 0u);
}

// The INI section: every option saved comes back, and a value the set
// message refuses is refused by the load too, leaving the options as they were.
class BarcodeIni : public BarcodeModule {
 protected:
  void SetUp() override {
    BarcodeModule::SetUp();
    ASSERT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_SET, ZPM_SET_INI_FILE, 0, ptr("bar.ini"), 8), 0);
    ASSERT_EQ(ZPM_CallProcessProc(module_, ZPM_MSG_SET, ZPM_SET_INI_SECTION, 0, ptr("Bar"), 4), 0);
    std::remove(ztest::native("C:\\WINDOWS\\bar.ini").c_str());
  }
  static void key(const char* name, const char* value) {
    ASSERT_TRUE(WritePrivateProfileStringA("Bar", name, value, "bar.ini"));
  }
};

TEST_F(BarcodeIni, TheModuleTypeReadsAndTheSectionIsSavedWhole) {
  EXPECT_EQ(value_of(ZPM_SET_TYPE), 2u);
  ASSERT_EQ(command(ZPM_CMD_SAVE), 0);
  char keys[4096] = {};
  const DWORD n = GetPrivateProfileStringA("Bar", nullptr, "", keys, sizeof keys, "bar.ini");
  std::set<std::string> written;
  for (const char* k = keys; k < keys + n && *k != 0; k += std::strlen(k) + 1) written.insert(k);
  EXPECT_EQ(written, (std::set<std::string>{"szDescription", "dwVersion", "szVersion", "dwZPMType", "uMaxSettings",
                                            "szHelpFile", "uActiveDialog", "bBarReadEnable", "bBarLearnEnable",
                                            "uBarType", "uBarWidth", "uBarHeight", "uBarLength", "uBarMinNumChar",
                                            "bBarRatio2To1", "uBarAngle", "uBarPerPageMax", "uBarPerLineMax",
                                            "uBarQuality", "ufBarQualifiers"}));
}

TEST_F(BarcodeIni, EveryWidthClassComesBackFromTheFile) {
  ASSERT_EQ(set(bar::kWidth, 0), 0);
  ASSERT_EQ(set(bar::kPerLineMax, 5), 0);
  ASSERT_EQ(command(ZPM_CMD_SAVE), 0);
  ASSERT_EQ(command(ZPM_CMD_DEFAULTS), 0);
  ASSERT_EQ(value_of(bar::kWidth), 14u);
  ASSERT_EQ(command(ZPM_CMD_LOAD), 0);
  EXPECT_EQ(value_of(bar::kWidth), 0u);
  EXPECT_EQ(value_of(bar::kPerLineMax), 5u);
}

TEST_F(BarcodeIni, ALoadRefusesWhatASetRefuses) {
  struct Case {
    const char* key;
    const char* value;
    ZERR status;
  };
  const Case cases[] = {
      {"uBarType", "24", -251},    // EAN-13 with UPC-A
      {"uBarType", "48", -251},    // UPC-A with UPC-E
      {"uBarType", "514", -251},   // the two 2 of 5 forms
      {"uBarType", "1023", -251},  // POSTNET with others
      {"uBarType", "1024", ZERR_NOT_CAPABLE},
      {"uBarWidth", "9", ZERR_BAD_VALUE},
      {"uBarPerLineMax", "65", ZERR_BAD_VALUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    std::remove(ztest::native("C:\\WINDOWS\\bar.ini").c_str());
    key("uBarHeight", "60");  // loaded before the refused key
    key(c.key, c.value);
    EXPECT_EQ(command(ZPM_CMD_LOAD), c.status);
    EXPECT_EQ(value_of(bar::kHeight), 50u) << "a refused load changes nothing";
    EXPECT_EQ(value_of(bar::kType), 1u);
    EXPECT_EQ(value_of(bar::kWidth), 14u);
  }
  // Accepted masks load as they do by message.
  std::remove(ztest::native("C:\\WINDOWS\\bar.ini").c_str());
  key("uBarType", "199");
  ASSERT_EQ(command(ZPM_CMD_LOAD), 0);
  EXPECT_EQ(value_of(bar::kType), 0xC7u);
}

TEST_F(BarcodeModule, AppendedTextsFillTheList) {
  for (int i = 0; i < 64; ++i) ASSERT_EQ(append(("T" + std::to_string(i)).c_str()), 0);
  EXPECT_EQ(append("one too many"), ZERR_BAD_INDEX);
  EXPECT_EQ(value_of(bar::kNumFound), 64u);
  EXPECT_EQ(result_text(63), "T63");
  EXPECT_EQ(value_of(bar::kTypeOf, 63), 1u);
  EXPECT_EQ(append(nullptr), 0);
  EXPECT_EQ(value_of(bar::kNumFound), 0u);
  const std::string longText(300, 'x');
  ASSERT_EQ(append(longText.c_str()), 0);
  EXPECT_EQ(result_text(0), std::string(255, 'x'));
}

TEST_F(BarcodeModule, UnitConversions) {
  EXPECT_EQ(bar::width_in_pixels(14, 300), 4u);
  EXPECT_EQ(bar::width_from_pixels(1, 200), 10u) << "5 thousandths raised to 10";
  EXPECT_EQ(bar::width_from_pixels(0, 300), 0u);
  EXPECT_EQ(bar::width_from_pixels(30, 300), 50u);
  EXPECT_EQ(bar::height_in_pixels(50, 300, 3300), 150u);
  EXPECT_EQ(bar::height_in_pixels(125, 300, 100), 25u) << "taller than the page: a quarter of it";
  EXPECT_EQ(bar::height_in_pixels(1, 10, 100), 1u);
  EXPECT_EQ(bar::height_from_pixels(3, 300), 15u);
}

// A letter-width page with Code 39 "PAGE-1" across and Code 39 "DOWN" turned
// a quarter, and the same page turned by ImageMagick.
Page two_symbol_page() {
  Page page(1200, 900);
  const bartest::Style style{4, 3, 150};
  paste(page, symbol_page(elements_of(BarcodeFormat::Code39, "PAGE-1"), style), 150, 100);
  paste(page, turned(symbol_page(elements_of(BarcodeFormat::Code39, "DOWN"), style), 1), 900, 350);
  return page;
}

TEST_F(BarcodeModule, ResultsOfOneAndTwoPasses) {
  ASSERT_EQ(set(bar::kReadEnable, 1), 0);
  struct Case {
    DWORD angle;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {1, {"PAGE-1"}},
      {4, {"DOWN"}},
      {5, {"PAGE-1", "DOWN"}},
      {0xF, {"PAGE-1", "DOWN"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(set(bar::kAngle, c.angle), 0);
    ASSERT_EQ(read(two_symbol_page()), 0);
    ASSERT_EQ(value_of(bar::kNumFound), c.texts.size()) << c.angle;
    for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(result_text(LONG(i)), c.texts[i]) << c.angle;
  }
  // The last read: positions, symbologies and orientations.
  EXPECT_NEAR(double(value_of(bar::kX, 0)), 150, 3);
  EXPECT_EQ(value_of(bar::kAngleOf, 0), 1u);
  EXPECT_EQ(value_of(bar::kAngleOf, 1), 4u);
  EXPECT_NEAR(double(value_of(bar::kY, 1)), 350, 3);
  EXPECT_EQ(value_of(bar::kTypeOf, 1), 1u);
}

TEST_F(BarcodeModule, PerLineLimit) {
  ASSERT_EQ(set(bar::kReadEnable, 1), 0);
  // The band searched for more symbols is centred on the first one's bars
  // below the scan line that found it.
  Page page(1800, 600);
  const bartest::Style style{3, 3, 200};
  paste(page, symbol_page(elements_of(BarcodeFormat::Code39, "ONE"), style), 100, 100);
  paste(page, symbol_page(elements_of(BarcodeFormat::Code39, "TWO"), style), 700, 110);
  paste(page, symbol_page(elements_of(BarcodeFormat::Code39, "THREE"), style), 1250, 120);
  for (const auto& [perLine, found] : {std::pair{3u, 3u}, std::pair{1u, 1u}}) {
    ASSERT_EQ(set(bar::kPerLineMax, perLine), 0);
    ASSERT_EQ(read(page), 0);
    EXPECT_EQ(value_of(bar::kNumFound), found) << perLine;
    EXPECT_EQ(result_text(0), "ONE");
  }
}

// Five Code 128 symbols in one row: as many as the per-line limit allows,
// in reading order along the line.
TEST_F(BarcodeModule, FiveInARowUpToThePerLineLimit) {
  ASSERT_EQ(set(bar::kReadEnable, 1), 0);
  ASSERT_EQ(set(bar::kType, 0x004), 0);
  const std::vector<std::string> texts = {"Row-1", "Row-2", "Row-3", "Row-4", "Row-5"};
  Page page(2550, 400);
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::wstring text(texts[i].begin(), texts[i].end());
    paste(page, bartest::module_page(bartest::module_runs(BarcodeFormat::Code128, text), 4, 150), 60 + 500 * int(i),
          120);
  }
  for (const auto& [perLine, found] : {std::pair{5u, 5u}, std::pair{2u, 2u}}) {
    SCOPED_TRACE(perLine);
    ASSERT_EQ(set(bar::kPerLineMax, perLine), 0);
    ASSERT_EQ(read(page), 0);
    ASSERT_EQ(value_of(bar::kNumFound), found);
    for (DWORD i = 0; i < found; ++i) {
      EXPECT_EQ(result_text(LONG(i)), texts[i]);
      EXPECT_NEAR(double(value_of(bar::kX, LONG(i))), 60 + 500 * i, 8);
    }
  }
}

// The learn step: a symbol the set width does not read is read with the
// learned one, which the settings then keep for pages read without learning.
TEST_F(BarcodeModule, LearnedWidthAndHeightStay) {
  ASSERT_EQ(set(bar::kReadEnable, 1), 0);
  ASSERT_EQ(set(bar::kWidth, 50), 0);  // 15 pixels at 300 dpi
  ASSERT_EQ(set(bar::kHeight, 100), 0);
  Page page(1200, 500);
  paste(page, symbol_page(elements_of(BarcodeFormat::Code39, "LEARN"), {3, 3, 120}), 100, 100);
  ASSERT_EQ(read(page), 0);
  EXPECT_EQ(value_of(bar::kNumFound), 0u);
  ASSERT_EQ(set(bar::kLearnEnable, 1), 0);
  ASSERT_EQ(read(page), 0);
  ASSERT_EQ(value_of(bar::kNumFound), 1u);
  EXPECT_EQ(result_text(0), "LEARN");
  EXPECT_EQ(value_of(bar::kWidth), 10u);   // 3 pixels
  EXPECT_EQ(value_of(bar::kHeight), 40u);  // 120 pixels
  ASSERT_EQ(set(bar::kLearnEnable, 0), 0);
  ASSERT_EQ(read(page), 0);
  ASSERT_EQ(value_of(bar::kNumFound), 1u);
  EXPECT_EQ(result_text(0), "LEARN");
  // Bars under 25 lines: nothing learned, no results, the settings kept.
  Page low(1200, 300);
  paste(low, symbol_page(elements_of(BarcodeFormat::Code39, "LOW"), {3, 3, 20}), 100, 100);
  ASSERT_EQ(set(bar::kLearnEnable, 1), 0);
  ASSERT_EQ(read(low), 0);
  EXPECT_EQ(value_of(bar::kNumFound), 0u);
  EXPECT_EQ(value_of(bar::kWidth), 10u);
}

// POSTNET: one code a page, whatever the page limit says.
TEST_F(BarcodeModule, OnePostnetCodeAPage) {
  ASSERT_EQ(set(bar::kReadEnable, 1), 0);
  ASSERT_EQ(set(bar::kType, bar::kPostnet), 0);
  ASSERT_EQ(set(bar::kPerPageMax, 5), 0);
  Page page(1200, 600);
  paste(page, bartest::postnet_page(bartest::zint_postnet("12345"), {}), 100, 100);
  paste(page, bartest::postnet_page(bartest::zint_postnet("54321"), {}), 100, 400);
  ASSERT_EQ(read(page), 0);
  EXPECT_EQ(value_of(bar::kNumFound), 1u);
  EXPECT_EQ(result_text(0), "12345");
}

TEST_F(BarcodeModule, ResultsStayWhenNothingIsRead) {
  ASSERT_EQ(append("kept"), 0);
  // Both switches off.
  ASSERT_EQ(read(two_symbol_page()), 0);
  EXPECT_EQ(value_of(bar::kNumFound), 1u);
  // A grey page: -147 from the image library.
  ASSERT_EQ(set(bar::kReadEnable, 1), 0);
  hold(descriptor_of(gray_image()));
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(value_of(bar::kNumFound), 1u);
  // The append state held: the page's results follow the appended text.
  ASSERT_EQ(read(two_symbol_page()), 0);
  EXPECT_EQ(value_of(bar::kNumFound), 2u);
  EXPECT_EQ(result_text(0), "kept");
  EXPECT_EQ(result_text(1), "PAGE-1");
  // Then the next page replaces them.
  ASSERT_EQ(read(two_symbol_page()), 0);
  EXPECT_EQ(value_of(bar::kNumFound), 1u);
  EXPECT_EQ(result_text(0), "PAGE-1");
  // A count written past the slots: the results never count beyond them.
  ASSERT_EQ(set(bar::kNumFound, 1000), 0);
  EXPECT_EQ(append("late"), ZERR_BAD_INDEX);
  ASSERT_EQ(read(two_symbol_page()), 0);
  EXPECT_EQ(value_of(bar::kNumFound), 64u);
}

TEST(PageReader, DuplicatesKeepTheLongerText) {
  // "2345" read inside "12345"'s box, "12345" twice on neighbouring lines,
  // and "2345" far away.
  bar::BarReadResult results[4] = {
      {"2345", 105, 55, 1, 1}, {"12345", 100, 50, 1, 1}, {"2345", 900, 40, 1, 1}, {"12345", 100, 51, 1, 1}};
  bar::BarGeometry geometry[4] = {
      {55, 105, 450, 100, 4, 0}, {50, 100, 450, 100, 5, 0}, {40, 900, 450, 100, 4, 0}, {51, 100, 450, 100, 5, 0}};
  uint32_t count = 4;
  bar::BarDropDuplicates(results, geometry, count);
  ASSERT_EQ(count, 2u);
  EXPECT_STREQ(results[0].text, "2345");
  EXPECT_EQ(results[0].column, 900u);
  EXPECT_STREQ(results[1].text, "12345");
  EXPECT_EQ(results[1].line, 51u) << "of two equal texts the later stays";
}

}  // namespace

namespace {

// Lines of glyph-like strokes (3-pixel stems and bars, 30 lines tall) over
// the page, away from the boxes kept white for the symbols.
void text_lines(Page& page, const std::vector<std::array<int, 4>>& keep) {
  std::mt19937 rng(11);
  for (int base = 60; base + 40 < page.h; base += 50) {
    for (int x = 60; x + 30 < page.w - 60; x += 24 + int(rng() % 10)) {
      const int w = 14 + int(rng() % 8);
      bool kept = false;
      for (const auto& k : keep)
        kept = kept || (x + w > k[0] && x < k[0] + k[2] && base + 30 > k[1] && base < k[1] + k[3]);
      if (kept) continue;
      page.fill(x, base, 3, 30);
      page.fill(x, base + int(rng() % 2) * 27, w, 3);
      if (rng() % 2) page.fill(x + w - 3, base + 12, 3, 18);
    }
  }
}

std::string write_pbm(const Page& p, const std::string& path) {
  std::string out = "P4\n" + std::to_string(p.w) + " " + std::to_string(p.h) + "\n";
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; x += 8) {
      uint8_t byte = 0;
      for (int k = 0; k < 8; ++k) byte |= uint8_t(p.black(x + k, y) ? 0x80 >> k : 0);
      out.push_back(char(byte));
    }
  }
  ztest::write_file(path, out);
  return path;
}

Page read_pbm(const std::string& path) {
  const std::string bytes = ztest::read_file(path);
  std::istringstream in(bytes);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  in.get();
  EXPECT_EQ(magic, "P4") << path;
  Page p(w, h);
  std::string line((w + 7) / 8, '\0');
  for (int y = 0; y < h && in.read(line.data(), std::streamsize(line.size())); ++y)
    for (int x = 0; x < w; ++x) p.at(x, y) = (uint8_t(line[x / 8]) >> (7 - x % 8)) & 1;
  return p;
}

}  // namespace

// 300-dpi text pages with symbols in them, turned by ImageMagick: every
// symbol read, with the orientation of the turn.
TEST_F(BarcodeModule, TextPagesTurnedByImageMagick) {
  ASSERT_EQ(set(bar::kReadEnable, 1), 0);
  ASSERT_EQ(set(bar::kAngle, 0xF), 0);
  ASSERT_EQ(set(bar::kWidth, 0), 0);
  const bartest::Style style{4, 3, 120};
  struct Symbol {
    BarcodeFormat format;
    const char* encoded;
    const char* text;
  };
  const std::vector<Symbol> symbols = {{BarcodeFormat::Code39, "TURN-39", "TURN-39"},
                                       {BarcodeFormat::ITF, "00123456", "00123456"},
                                       {BarcodeFormat::Codabar, "C314159D", "314159"}};
  Page page(1275, 1650);
  std::vector<std::array<int, 4>> keep;
  for (size_t i = 0; i < symbols.size(); ++i) {
    const Page s = symbol_page(elements_of(symbols[i].format, symbols[i].encoded), style);
    const int y = 200 + 450 * int(i);
    keep.push_back({60, y - 60, s.w + 180, s.h + 120});
    paste(page, s, 150, y);
  }
  text_lines(page, keep);
  ASSERT_EQ(set(bar::kType, 0x043), 0);
  // Pictures of this process: the suite's runs side by side (each test
  // alone and the whole suite at once) share the output folder.
  const std::string name = ztest::output_dir() + "/barcode-" + std::to_string(getpid());
  const std::string straight = write_pbm(page, name + "-straight.pbm");
  constexpr DWORD kOrientation[] = {1, 4, 2, 8};
  for (int turn = 0; turn < 4; ++turn) {
    const std::string turned = name + "-turned.pbm";
    const std::string command =
        "convert '" + straight + "' -rotate " + std::to_string(90 * turn) + " 'pbm:" + turned + "'";
    ASSERT_EQ(ztest::run_program({"/bin/sh", "-c", command}), 0) << command;
    ASSERT_EQ(read(read_pbm(turned)), 0);
    SCOPED_TRACE(turn);
    ASSERT_EQ(value_of(bar::kNumFound), symbols.size());
    std::set<std::string> texts;
    for (LONG i = 0; i < LONG(symbols.size()); ++i) {
      texts.insert(result_text(i));
      EXPECT_EQ(value_of(bar::kAngleOf, i), kOrientation[turn]);
    }
    for (const Symbol& s : symbols) EXPECT_EQ(texts.count(s.text), 1u) << s.text;
  }
}

// The page buffer the engine reads: every line with its first pixel in the
// lowest bit of each byte, nothing black past the page's width, the same
// whether the image holds run-transition or raw lines, and the blank lines
// around the page left as they were. Widths that end inside a byte, a word
// and a 64-pixel word; runs that start, end and span word edges.
TEST(PageReader, CopiesRunAndRawLinesAlikeInTheEnginesBitOrder) {
  struct Case {
    int width;
    std::vector<std::array<int, 2>> runs;  // black [start, end) on the first line
  };
  const Case cases[] = {
      {1, {{0, 1}}},
      {7, {{0, 3}, {5, 7}}},
      {17, {{8, 17}}},
      {64, {{0, 64}}},
      {65, {{63, 65}}},
      {130, {{1, 2}, {60, 70}, {127, 130}}},
      {403, {{0, 1}, {64, 128}, {129, 300}, {402, 403}}},
  };
  std::mt19937 random(79);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width);
    cleantest::Page page(c.width, 6);
    for (auto [start, end] : c.runs) page.fill(start, 0, end - start, 1);
    page.fill(0, 1, c.width, 1);  // a line all black
    for (int y = 3; y < page.h; ++y) {
      for (int x = 0; x < page.w; ++x) page.at(x, y) = random() % 3 == 0;
    }
    const uint32_t pitch = (c.width + 15) / 16 * 2;
    constexpr uint32_t kMargin = 140;
    std::vector<uint8_t> want(size_t(page.h) * pitch, 0);
    for (int y = 0; y < page.h; ++y) {
      for (int x = 0; x < page.w; ++x) {
        if (page.at(x, y)) want[size_t(y) * pitch + x / 8] |= uint8_t(1u << (x % 8));
      }
    }
    for (const DWORD format : {DWORD(ZGCOMPREE), DWORD(ZGCOMPRAW)}) {
      SCOPED_TRACE(format == ZGCOMPREE ? "run-transition lines" : "raw lines");
      const HIPLIMAGE image = cleantest::image_of(page, 300);
      ASSERT_EQ(IPLImageConvert(image, format), 0);
      std::vector<uint8_t> buffer((page.h + 2 * kMargin) * size_t(pitch), 0xA5);
      ASSERT_EQ(bar::BarCopyPage(image, buffer.data(), c.width, page.h, pitch), 0);
      const auto lines = buffer.begin() + kMargin * pitch;
      EXPECT_TRUE(std::equal(want.begin(), want.end(), lines));
      EXPECT_TRUE(std::all_of(buffer.begin(), lines, [](uint8_t b) { return b == 0xA5; }));
      EXPECT_TRUE(std::all_of(lines + want.size(), buffer.end(), [](uint8_t b) { return b == 0xA5; }));
      IPLImageClose(image);
    }
  }
}

// The reader on an image of its own: an engine already open gives -6; the
// widest page the image library holds (65504 pixels) is read to its edge.
TEST(PageReader, ABusyEngineAndTheWidestPage) {
  ztest::write_file(ztest::native("C:\\WINDOWS\\Zivra200.ini"), "[Defaults]\r\n");
  Page page(65504, 80);
  paste(page, symbol_page(elements_of(BarcodeFormat::Code39, "NEAR"), {3, 3, 70}), 64000, 5);
  const HIPLIMAGE image = cleantest::image_of(page, 300);
  auto request = std::make_unique<bar::BarReadRequest>();
  *request = {};
  request->readEnable = 1;
  request->symbologies = bar::kCode39;
  request->height = 60;
  request->orientations = 1;
  request->perPage = 5;
  request->perLine = 1;
  request->quality = 1;
  bar::BarOpenBlock busy{0, bar::kCode39, 0, 0, 0};
  bar::BarEngineOpen(busy);
  ASSERT_EQ(busy.status, 0u);
  EXPECT_EQ(bar::BarReadPage(image, *request), ZERR_NOT_OPEN);
  bar::BarCloseBlock close{0, 0};
  bar::BarEngineClose(close);
  ASSERT_EQ(bar::BarReadPage(image, *request), 0);
  ASSERT_EQ(request->count, 1u);
  EXPECT_STREQ(request->results[0].text, "NEAR");
  EXPECT_NEAR(double(request->results[0].column), 64000, 3);
  IPLImageClose(image);
}
