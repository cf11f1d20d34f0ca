#pragma once
// Synthetic bitonal pages that reach the corners of the line codings, and
// the real page fixtures.

#include <string>
#include <vector>

#include "raw_lines.h"

namespace imgtest {

struct NamedPage {
  std::string name;
  Page page;
};

// Small pages: blank and solid lines, lines that start or end black, the
// busiest line (1-pixel checks), noise, odd widths, long runs that need
// repeated make-up codes, and the widest line.
std::vector<NamedPage> synthetic_pages();

// A page with a row for every run length 0 .. 2700 of both colours, and
// rows of runs long enough to repeat the largest make-up code.
Page every_run_page();

// A page fixture ("page-200.tif" ...), decoded by libtiff.
Page fixture_page(const std::string& name);

}  // namespace imgtest
