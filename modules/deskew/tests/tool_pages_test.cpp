// Pages turned by other programs (ImageMagick's convert and netpbm's
// pnmrotate), measured and straightened by the module, each measurement
// set beside Leptonica's skew finder on the same page.

#include <leptonica/allheaders.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "module_fixture.h"
#include "processes.h"

namespace {

using namespace skwtest;

std::string write_pbm(const Bitmap& b, const std::string& path) {
  std::ostringstream out;
  out << "P4\n" << b.width << " " << b.height << "\n";
  for (const auto& line : b.lines) out.write(reinterpret_cast<const char*>(line.data()), (b.width + 7) / 8);
  ztest::write_file(path, out.str());
  return path;
}

// A raw PBM as both programs write it: "P4", width and height, one white
// space, the lines.
Bitmap read_pbm(const std::string& path) {
  const std::string bytes = ztest::read_file(path);
  std::istringstream in(bytes);
  std::string magic;
  uint32_t w = 0, h = 0;
  in >> magic >> w >> h;
  in.get();
  EXPECT_EQ(magic, "P4") << path;
  Bitmap b(w, h);
  for (auto& line : b.lines) in.read(reinterpret_cast<char*>(line.data()), (w + 7) / 8);
  EXPECT_TRUE(in) << path << " cut short";
  return b;
}

PIX* pix_of(const Bitmap& b) {
  PIX* pix = pixCreate(int(b.width), int(b.height), 1);
  const int wpl = pixGetWpl(pix);
  l_uint32* data = pixGetData(pix);
  for (uint32_t y = 0; y < b.height; ++y) {
    auto* row = reinterpret_cast<uint8_t*>(data + size_t(y) * wpl);
    std::copy_n(b.lines[y].begin(), (b.width + 7) / 8, row);
  }
  pixEndianByteSwap(pix);  // Leptonica keeps the first pixel in the top bit of a native word
  return pix;
}

// Leptonica's skew of the page in degrees, turned to our sign (positive for
// lines falling to the right), searched over +-12 degrees; NAN when it finds
// none it is sure of.
double leptonica_skew(const Bitmap& b) {
  PIX* pix = pix_of(b);
  l_float32 angle = 0, conf = 0;
  const l_int32 failed = pixFindSkewSweepAndSearch(pix, &angle, &conf, 4, 2, 12.0f, 1.0f, 0.01f);
  pixDestroy(&pix);
  return failed != 0 || conf < 3.0f ? NAN : -angle;
}

// A page file of this process in the shared output folder: the suite run
// whole and its tests run one by one may be at the same page at once.
std::string page_file(const std::string& name) {
  std::string path = ztest::output_dir() + "/deskew-" + std::to_string(getpid());
  path += "-" + name + ".pbm";
  return path;
}

// The page turned counter-clockwise by `degrees` by one of the programs,
// white brought in, back as a bitonal PBM.
Bitmap turned_by(const std::string& tool, const std::string& straight, double degrees, uint32_t dpi) {
  char command[512];
  const std::string out = page_file(tool + "-" + std::to_string(dpi) + "-turned");
  if (tool == "convert") {
    // convert turns clockwise for positive angles.
    std::snprintf(command, sizeof command, "convert '%s' -background white -rotate %.2f -threshold 50%% 'pbm:%s'",
                  straight.c_str(), -degrees, out.c_str());
  } else {
    std::snprintf(command, sizeof command, "pnmrotate -noantialias -background=white %.2f '%s' > '%s'", degrees,
                  straight.c_str(), out.c_str());
  }
  EXPECT_EQ(ztest::run_program({"/bin/sh", "-c", command}), 0) << command;
  Bitmap page = read_pbm(out);
  std::remove(out.c_str());
  return page;
}

// Text pages at 200 and 300 dpi turned by both programs: our angle within
// 0.15 degrees and a tenth of the turn of the true one, with the sign of the
// turn, as near to Leptonica's; after correction Leptonica finds the page
// straight within 0.2 degrees. One case per resolution and program, so that
// the four run side by side.
struct ToolPages {
  uint32_t dpi;
  const char* tool;
};

void PrintTo(const ToolPages& p, std::ostream* os) { *os << p.tool << " at " << p.dpi << " dpi"; }

class DeskewToolPages : public DeskewModule, public testing::WithParamInterface<ToolPages> {};

TEST_P(DeskewToolPages, AreMeasuredAndStraightened) {
  const auto [dpi, tool] = GetParam();
  ASSERT_EQ(set(skw::kDetect, 1), 0);
  ASSERT_EQ(set(skw::kCorrect, 1), 0);
  const uint32_t w = 17 * dpi / 2, h = 11 * dpi;
  const int pitch = int(dpi * 2 / 15);  // lines of 10-point text
  const std::string straight =
      write_pbm(draw(w, h, text(w, h, 0, pitch, int(dpi))),
                page_file(std::string("straight-") + tool + "-" + std::to_string(dpi)));
  for (double degrees : {0.5, -0.5, 1.0, -1.0, 3.0, -3.0, 6.0, -6.0, 10.0, -10.0}) {
    SCOPED_TRACE(testing::Message() << tool << " " << degrees << " degrees at " << dpi << " dpi");
    const Bitmap page = turned_by(tool, straight, degrees, dpi);
    const double tolerance = 0.15 + std::abs(degrees) / 10;
    // Lines rising to the right fall to the left: a counter-clockwise
    // turn gives a negative pitch.
    const double truth = -degrees;
    const double theirs = leptonica_skew(page);
    Bitmap after(0, 0);
    ASSERT_EQ(run_on(page, &after), 0);
    ASSERT_EQ(value_of(skw::kDetected), 1u);
    const LONG p = LONG(value_of(skw::kAngle));
    const double ours = degrees_of(p);
    EXPECT_EQ(skw::angle_tenths(p), uint32_t(std::trunc(std::abs(ours) * 10)));
    EXPECT_NEAR(ours, truth, tolerance) << "P " << p;
    EXPECT_NEAR(ours, theirs, tolerance) << "Leptonica " << theirs;
    EXPECT_EQ(value_of(skw::kCorrected), 1u);
    const double residual = leptonica_skew(after);
    EXPECT_LT(std::abs(residual), 0.2) << "after correction Leptonica finds " << residual;
  }
  std::remove(straight.c_str());
}

INSTANTIATE_TEST_SUITE_P(PagesTurnedByOtherPrograms, DeskewToolPages,
                         testing::Values(ToolPages{200, "convert"}, ToolPages{200, "pnmrotate"},
                                         ToolPages{300, "convert"}, ToolPages{300, "pnmrotate"}),
                         [](const testing::TestParamInfo<ToolPages>& info) {
                           return std::string(info.param.tool) + "_" + std::to_string(info.param.dpi);
                         });

}  // namespace
