// Pages of the widest lines a run-transition record holds, through every
// pass of the module, under the sanitizers.

#include "border_pages.h"
#include "erosion.h"
#include "straight_cut.h"

namespace {

using namespace bordertest;

TEST(BorderWidePages, EveryPassStaysInsideTheColumns) {
  // 65535 columns, the most a run-transition line holds: every column sum
  // and limit stays inside 16 bits where it is written back.
  const std::string wide = "#" + std::string(65533, '.') + "#";
  const Rows rows = {std::string(65535, '#'), wide, "##" + std::string(65531, '.') + "##", wide,
                     std::string(65535, '#')};
  for (bdr::Gap g : {bdr::Gap{0}, bdr::Gap{3}, bdr::Gap{0xFFFFFFFF}}) {
    SCOPED_TRACE(g);
    for (int order : {0, 1}) {
      bdr::Page page = page_of(rows);
      const bdr::Split s = bdr::split_bounds(page, g);
      bdr::erode_left(page, g, s.top, s.bottom, order);
      bdr::erode_right(page, g, s.top, s.bottom, order);
      for (const std::string& row : rows_of(page)) EXPECT_EQ(row.size(), 65535u);
    }
    bdr::Page page = page_of(rows);
    const IPLClipRect r = bdr::crop_rect(page, g);
    EXPECT_LE(r.left + r.width, 65535);
    ASSERT_EQ(bdr::straight_cut(page, g), 0);
    for (const std::string& row : rows_of(page)) EXPECT_EQ(row.size(), 65535u);
  }
}

}  // namespace
